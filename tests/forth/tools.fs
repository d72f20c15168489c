\ Programming-Tools words: .s and ?, conditional compilation with
\ [if] [else] [then] [defined] [undefined], and n>r nr>.

\ case: .s shows the stack without changing it
1 2 3 .s depth . 2drop drop cr
.s cr
\ > <3> 1 2 3 3
\ > <0>

\ case: ? shows a variable
variable v 42 v ! v ? cr
\ > 42

\ case: [if] [else] [then]
1 [if] .( yes ) [else] .( no ) [then]
0 [if] .( yes ) [else] .( no ) [then] cr
\ > yes no

\ case: nested [if] skips whole inner parts
0 [if] 1 [if] .( a ) [else] .( b ) [then] [else] .( c ) [then]
1 [if] 0 [if] .( d ) [else] .( e ) [then] [then] cr
\ > c e

\ case: [if] across lines
0 [if]
  .( skipped )
  this line is not interpreted
[else]
  .( taken )
[then] cr
\ > taken

\ case: the words of conditional compilation in any case
0 [IF] .( no ) [ELSE] .( yes ) [THEN] cr
\ > yes

\ case: [defined] and [undefined]
[defined] dup . [defined] no-such-word . [undefined] no-such-word . cr
[undefined] square [if] : square dup * ; [then] 5 square . cr
\ > -1 0 -1
\ > 25

\ case: n>r and nr> move a counted group
\ differs-from-gforth: gforth 0.7.3 has no n>r
: t 1 2 3 3 n>r 99 nr> . . . . . ; t cr
\ > 3 3 2 1 99

\ case: n>r with nothing
\ differs-from-gforth: gforth 0.7.3 has no n>r
: t 0 n>r nr> . ; t cr
\ > 0

\ case: name>interpret gives the interpretation of ." and to, even while compiling
: interp ( "name" -- ) parse-name find-name name>interpret execute ; immediate
0 value v
: t interp ." during " [ 5 ] interp to v 2 ; t . v . cr
\ > during 2 5

\ case: words lists the user's words, those named in parentheses too
wordlist >order definitions
: (mine) ; : visible ;
words
\ > visible (mine)

\ case: a user's word named like a library helper leaves the library alone
: heap-base 42 ; : sub-step 7 ; : to-before 9 ;
heap-base . sub-step . to-before . cr
100 allocate . dup 100 65 fill dup 99 + c@ emit free . cr
1 2 2value w 3 4 to w w . . cr
s" X" s" x" replaces s" a%x%b" pad 10 substitute . type cr
\ > 42 7 9
\ > 0 A0
\ > 4 3
\ > 1 aXb
