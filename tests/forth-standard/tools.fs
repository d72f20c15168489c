\ The Programming-Tools word set: the test cases of the standard's glossary.
\ Left out: the quotations ([: ;]), which came after Forth 2012 and which this
\ system does not have. The FIND-NAME cases that compare with COMPARE run with
\ the String tests (string.fs).
INCLUDE constants.fs
DECIMAL

TESTING AHEAD
T{ : pt1 AHEAD 1111 2222 THEN 3333 ; -> }T
T{ pt1 -> 3333 }T

TESTING CS-PICK
: ?repeat
   0 CS-PICK POSTPONE UNTIL
; IMMEDIATE

VARIABLE pt4

: <= > 0= ;

T{ : pt5 ( n1 -- )
      pt4 !
      BEGIN
         -1 pt4 +!
         pt4 @ 4 <= ?repeat   \ back to BEGIN if false
         111
         pt4 @ 3 <= ?repeat
         222
         pt4 @ 2 <= ?repeat
         333
         pt4 @ 1 =
      UNTIL
   ; -> }T

T{ 6 pt5 -> 111 111 222 111 222 333 111 222 333 }T

TESTING CS-ROLL
T{ : ?DONE ( dest -- orig dest )   \ same as WHILE
      POSTPONE IF 1 CS-ROLL
   ; IMMEDIATE -> }T
T{ : pt6
      >R
      BEGIN
         R@
      ?DONE
         R@
         R> 1- >R
      REPEAT
      R> DROP
   ; -> }T

T{ 5 pt6 -> 5 4 3 2 1 }T

: mix_up 2 CS-ROLL ; IMMEDIATE   \ cs-rot

: pt7 ( f3 f2 f1 -- ? )
   IF 1111 ROT ROT         ( -- 1111 f3 f2 )       ( cs: -- o1 )
      IF 2222 SWAP         ( -- 1111 2222 f3 )     ( cs: -- o1 o2 )
         IF                                        ( cs: -- o1 o2 o3 )
            3333 mix_up    ( -- 1111 2222 3333 )   ( cs: -- o2 o3 o1 )
         THEN                                      ( cs: -- o2 o3 )
         4444   \ hence failure of first IF comes here and falls through
      THEN                                         ( cs: -- o2 )
      5555      \ failure of 3rd IF comes here
   THEN                                            ( cs: -- )
   6666         \ failure of 2nd IF comes here
;

T{ -1 -1 -1 pt7 -> 1111 2222 3333 4444 5555 6666 }T
T{  0 -1 -1 pt7 -> 1111 2222 5555 6666 }T
T{  0  0 -1 pt7 -> 1111 0    6666 }T
T{  0  0  0 pt7 -> 0    0    4444 5555 6666 }T

: [1cs-roll] 1 CS-ROLL ; IMMEDIATE

T{ : pt8
      >R
      AHEAD 111
      BEGIN 222
         [1cs-roll]
         THEN
         333
         R> 1- >R
         R@ 0<
      UNTIL
      R> DROP
   ; -> }T

T{ 1 pt8 -> 333 222 333 }T

TESTING FIND-NAME FIND-NAME-IN NAME>INTERPRET NAME>COMPILE NAME>STRING
: >lower ( c1 -- c2 )
   DUP 'A' 'Z' 1+ WITHIN BL AND OR
;

: istr= ( addr1 u1 addr2 u2 -- flag )
   ROT OVER <> IF 2DROP DROP FALSE EXIT THEN
   OVER + SWAP ?DO
      DUP C@ >lower I C@ >lower <> IF DROP FALSE UNLOOP EXIT THEN
      1+
   LOOP
   DROP TRUE
;

WORDLIST CONSTANT fntwl
GET-CURRENT fntwl SET-CURRENT
: fnt1 25 ;
: fnt2 34 ; IMMEDIATE
SET-CURRENT

T{ S" fnt1" fntwl FIND-NAME-IN NAME>INTERPRET EXECUTE -> 25 }T

T{ : fnt3
      [ S" fnt1" fntwl FIND-NAME-IN NAME>COMPILE EXECUTE ]
   ; fnt3 -> 25 }T
T{ S" fnt1" fntwl FIND-NAME-IN NAME>STRING S" fnt1" istr= -> TRUE }T

T{ S" fnt2" fntwl FIND-NAME-IN NAME>INTERPRET EXECUTE -> 34 }T
T{ S" fnt2" fntwl FIND-NAME-IN NAME>COMPILE   EXECUTE -> 34 }T

: fnt4 fntwl FIND-NAME-IN NAME>COMPILE EXECUTE ; IMMEDIATE

T{ S" fnt2" ] fnt4 [ -> 34 }T

T{ S" fnt0" fntwl FIND-NAME-IN -> 0 }T

: fnt5 42 ;
: fnt6 51 ; IMMEDIATE

T{ S" fnt5" FIND-NAME NAME>INTERPRET EXECUTE -> 42 }T

T{ : fnt7
      [ S" fnt5" FIND-NAME NAME>COMPILE EXECUTE ]
   ; fnt7 -> 42 }T

T{ S" fnt5" FIND-NAME NAME>STRING S" fnt5" istr= -> TRUE }T

T{ S" fnt6" FIND-NAME NAME>INTERPRET EXECUTE -> 51 }T
T{ S" fnt6" FIND-NAME NAME>COMPILE   EXECUTE -> 51 }T

: fnt8 FIND-NAME NAME>COMPILE EXECUTE ; IMMEDIATE

T{ S" fnt6" ] fnt8 [ -> 51 }T
T{ S" fnt0hfshkshdfskl" FIND-NAME -> 0 }T


T{ fnt-interpret-words fnt5 VALUE fntd fnt6 TO fntd
   fntd -> fnt6 }T

TESTING N>R NR>
: TNR1 N>R SWAP NR> ;
T{ 1 2 10 20 30 3 TNR1 -> 2 1 10 20 30 3 }T

: TNR2 N>R N>R SWAP NR> NR> ;
T{ 1 2 10 20 30 3 40 50 2 TNR2 -> 2 1 10 20 30 3 40 50 2 }T

TESTING [IF] [ELSE] [THEN]
T{ <TRUE>  [IF] 111 [ELSE] 222 [THEN] -> 111 }T
T{ <FALSE> [IF] 111 [ELSE] 222 [THEN] -> 222 }T

\ check words are immediate
: tfind BL WORD FIND ;
T{ tfind [IF]   NIP -> 1 }T
T{ tfind [ELSE] NIP -> 1 }T
T{ tfind [THEN] NIP -> 1 }T

T{ : pt2 [  0 ] [IF] 1111 [ELSE] 2222 [THEN] ; pt2 -> 2222 }T
T{ : pt3 [ -1 ] [IF] 3333 [ELSE] 4444 [THEN] ; pt3 -> 3333 }T

\ code spread over more than 1 line
T{ <TRUE> [IF] 1
              2
          [ELSE]
              3
              4
          [THEN] -> 1 2 }T
T{ <FALSE> [IF]
              1 2
          [ELSE]
              3 4
          [THEN] -> 3 4 }T

\ nested (the standard's text ends <F> with a colon: a misprint for ;)
: <T> <TRUE> ;
: <F> <FALSE> ;
T{ <T> [IF] 1 <T> [IF] 2 [ELSE] 3 [THEN] [ELSE] 4 [THEN] -> 1 2 }T
T{ <F> [IF] 1 <T> [IF] 2 [ELSE] 3 [THEN] [ELSE] 4 [THEN] -> 4 }T
T{ <T> [IF] 1 <F> [IF] 2 [ELSE] 3 [THEN] [ELSE] 4 [THEN] -> 1 3 }T
T{ <F> [IF] 1 <F> [IF] 2 [ELSE] 3 [THEN] [ELSE] 4 [THEN] -> 4 }T

HEX
S" tools" REPORT-TESTS
