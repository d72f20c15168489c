\ Exception words: catch and throw, the stacks they restore, and the
\ standard codes of abort, abort" and the system's own errors.

\ case: catch without a throw gives 0 and keeps the results
: t 1 2 ; ' t catch . . . cr
\ > 0 2 1

\ case: throw 0 does nothing
: t 0 throw 5 ; t . cr
\ > 5

\ case: catch restores the data stack depth
: bad ( -- ) 1 2 3 99 throw ;
: t 10 20 ['] bad catch . depth . . . ; t cr
\ > 99 2 20 10

\ case: catch restores the return stack
: bad ( -- ) 1 >r 2 >r 3 >r 7 throw ;
: t 5 ['] bad catch . . ; t cr
\ > 7 5

\ case: nested catches and a rethrow
: inner ( -- ) 11 throw ;
: middle ( -- ) ['] inner catch ." middle got " . 22 throw ;
: outer ( -- ) ['] middle catch ." outer got " . ; outer cr
\ > middle got 11 outer got 22

\ case: a throw leaves recursion and loops
: deep ( n -- ) dup 0= if 33 throw then 1- recurse ;
: loops ( -- ) 10 0 do 10 0 do j 5 = i 5 = and if 44 throw then loop loop ;
100 ' deep catch . depth . drop ' loops catch . cr
\ > 33 1 44

\ case: abort and abort" throw -1 and -2
' abort catch .
: t ( flag -- ) abort" failed" ." passed" ;
0 ' t catch . 1 ' t catch . cr
\ > -1 passed0 -2

\ case: the system throws standard codes
: undefined s" no-such-word-here" evaluate ; ' undefined catch .
: tick s" ' no-such-word-here" evaluate ; ' tick catch . cr
\ > -13 -13

\ case: evaluate gives back its input after a throw
: t s" 1 2 no-such-word-here" evaluate ; ' t catch . 5 . cr
\ > -13 5

\ case: a caught error inside an included file closes it
\ file: bad.fs 1 2 +
\ file: bad.fs no-such-word-here
: t s" bad.fs" included ; ' t catch . 6 . cr
\ > -13 6

\ case: runaway recursion with locals is caught as -5 with the stacks intact
: r ( n -- ) {: a :} a recurse ;
7 ' r catch . . depth . cr
\ > -5 7 0
