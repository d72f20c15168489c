\ Core extension words: values, deferred words, case, :noname,
\ buffers, parsing, marker and the rest of the extension set.

\ case: value and to
10 value ten ten . 20 to ten ten .
: set ( n -- ) to ten ; 30 set ten . cr
\ > 10 20 30

\ case: defer, is, action-of, defer@ and defer!
defer greet
: hello ." hello" ; : bye-bye ." bye" ;
' hello is greet greet space
: switch ['] bye-bye is greet ; switch greet space
' hello ' greet defer! greet space
' greet defer@ ' hello = . action-of greet ' hello = .
: act action-of greet ; act ' hello = . cr
\ > hello bye hello -1 -1 -1

\ case: case of endof endcase
: kind ( n -- )
  case 1 of ." one" endof 2 of ." two" endof ." many:" dup . endcase ;
1 kind space 2 kind space 7 kind depth . cr
\ > one two many:7 0

\ case: :noname
:noname ( n -- n*n ) dup * ; constant square
9 square execute . cr
\ > 81

\ case: buffer: and pad
\ differs-from-gforth: gforth 0.7.3 has no buffer:
16 buffer: b b 16 char x fill b 16 type cr
pad 0<> . s" in pad" pad swap move pad 6 type cr
\ > xxxxxxxxxxxxxxxx
\ > -1 in pad

\ case: parse-name skips leading spaces
: t parse-name type ." |" ; t    word   cr
\ > word|

\ case: c" counted strings
: t c" hello" ; t count type t c@ . cr
\ > hello5

\ case: holds and pictured output of a double
: t 0 0 <# s" tail" holds 123 0 #s 2drop #> type ; t cr
\ differs-from-gforth: gforth 0.7.3 has no holds
\ > 123tail

\ case: the more comparison and stack words
0 0<> . 5 0<> . 5 0> . -5 0> . 3 2 u> . 2 3 u> . true . false . cr
1 2 3 2 pick . 2 roll . . . cr
\ > 0 -1 -1 0 -1 0 -1 0
\ > 1 1 3 2

\ case: again with exit and unused
: t 0 begin 1+ dup 5 = if exit then again ; t .
unused 0> . cr
\ > 5 -1

\ case: compile, and [compile]
: t [ ' dup compile, ] * ; 7 t .
: my-then [compile] then ; immediate
: t2 if ." yes" my-then ; -1 t2 cr
\ > 49 yes

\ case: marker forgets what came after it
: kept 1 ; marker forget-me : gone 2 ;
forget-me kept . s" gone" ' evaluate catch 0<> . cr
\ > 1 -1

\ case: s\" translates escapes
: .bytes ( c-addr u -- ) dup . 0 ?do dup i + c@ . loop drop ;
: t s\" a\tb\"c\\d\x41\z" ; t .bytes cr
: t2 s\" \a\b\e\f\l\m\q\r\v" ; t2 .bytes cr
\ > 9 97 9 98 34 99 92 100 65 0
\ > 10 7 8 27 12 10 13 10 34 13 11

\ case: restore-input goes back to the place save-input saved
variable count-runs 0 count-runs !
save-input 1 count-runs +! count-runs @ 2 < [if] restore-input drop [then]
count-runs @ . cr
\ > 2

\ case: source-id of an evaluated string and of a file
s" source-id ." evaluate source-id 0<> . cr
\ > -1 -1

\ case: refill reads the next line of the file
: t refill . source type ; t
space
cr
\ > -1 space
