\ The File-Access word set: the test cases of the standard committee's test suite
\ (the file tests by Gerry Jackson, public domain). They create fatest1.txt,
\ fatest2.txt, fatest3.txt and two helper files in the current directory.
\ Left out, because the machine has no service for them and the system answers
\ with a non-zero ior, as it should: RESIZE-FILE, RENAME-FILE, FILE-STATUS and
\ FLUSH-FILE (their cases are kept below as comments). The S\" cases run with the
\ String tests (string.fs), where S\" comes from.
INCLUDE constants.fs

TESTING File Access word set
DECIMAL

\ $" ( "ccc<quote>" -- c-addr u ): a string parsed from the source, to compare
\ with what S" gives in interpretation mode
: $" [CHAR] " PARSE ;

TESTING CREATE-FILE CLOSE-FILE
: FN1 S" fatest1.txt" ;
VARIABLE FID1

T{ FN1 R/W CREATE-FILE SWAP FID1 ! -> 0 }T
T{ FID1 @ CLOSE-FILE -> 0 }T

TESTING OPEN-FILE W/O WRITE-LINE
: LINE1 S" Line 1" ;

T{ FN1 W/O OPEN-FILE SWAP FID1 ! -> 0 }T
T{ LINE1 FID1 @ WRITE-LINE -> 0 }T
T{ FID1 @ CLOSE-FILE -> 0 }T

TESTING R/O FILE-POSITION (simple) READ-LINE
200 CONSTANT BSIZE
CREATE BUF BSIZE ALLOT
VARIABLE #CHARS

T{ FN1 R/O OPEN-FILE SWAP FID1 ! -> 0 }T
T{ FID1 @ FILE-POSITION -> 0 0 0 }T
T{ BUF 100 FID1 @ READ-LINE ROT DUP #CHARS ! -> TRUE 0 LINE1 SWAP DROP }T
T{ BUF #CHARS @ LINE1 S= -> TRUE }T
T{ FID1 @ CLOSE-FILE -> 0 }T

\ test with buffer shorter than the line including zero length buffer
T{ FN1 R/O OPEN-FILE SWAP FID1 ! -> 0 }T
T{ FID1 @ FILE-POSITION -> 0 0 0 }T
T{ BUF 0 FID1 @ READ-LINE ROT DUP #CHARS ! -> TRUE 0 0 }T
T{ BUF 3 FID1 @ READ-LINE ROT DUP #CHARS ! -> TRUE 0 3 }T
T{ BUF #CHARS @ LINE1 DROP 3 S= -> TRUE }T
T{ BUF 100 FID1 @ READ-LINE ROT DUP #CHARS ! -> TRUE 0 LINE1 NIP 3 - }T
T{ BUF #CHARS @ LINE1 3 /STRING S= -> TRUE }T
T{ FID1 @ CLOSE-FILE -> 0 }T

\ test with buffer exactly as long as the line
T{ FN1 R/O OPEN-FILE SWAP FID1 ! -> 0 }T
T{ FID1 @ FILE-POSITION -> 0 0 0 }T
T{ BUF LINE1 NIP FID1 @ READ-LINE ROT DUP #CHARS ! -> TRUE 0 LINE1 NIP }T
T{ BUF #CHARS @ LINE1 S= -> TRUE }T
T{ FID1 @ CLOSE-FILE -> 0 }T

TESTING S" in interpretation mode (compile mode tested in Core tests)
T{ S" abcdef" $" abcdef" S= -> TRUE }T
T{ S" " $" " S= -> TRUE }T
T{ S" ghi"$" ghi" S= -> TRUE }T

TESTING R/W WRITE-FILE REPOSITION-FILE READ-FILE FILE-POSITION S"
: LINE2 S" Line 2 blah blah blah" ;
: RL1 BUF 100 FID1 @ READ-LINE ;
CREATE FP 0 , 0 ,    \ don't use 2VARIABLE
: DEQ ( d -- f ) ROT = >R = R> AND ;  \ same as D= in Double Number word set

T{ FN1 R/W OPEN-FILE SWAP FID1 ! -> 0 }T
T{ FID1 @ FILE-SIZE DROP FID1 @ REPOSITION-FILE -> 0 }T
T{ FID1 @ FILE-SIZE -> FID1 @ FILE-POSITION }T
T{ LINE2 FID1 @ WRITE-FILE -> 0 }T
T{ 10 0 FID1 @ REPOSITION-FILE -> 0 }T
T{ FID1 @ FILE-POSITION -> 10 0 0 }T
T{ 0 0 FID1 @ REPOSITION-FILE -> 0 }T
T{ RL1 -> LINE1 SWAP DROP TRUE 0 }T
T{ RL1 ROT DUP #CHARS ! -> TRUE 0 LINE2 SWAP DROP }T
T{ BUF #CHARS @ LINE2 S= -> TRUE }T
T{ RL1 -> 0 FALSE 0 }T
T{ FID1 @ FILE-POSITION ROT ROT FP 2! -> 0 }T
T{ FP 2@ FID1 @ FILE-SIZE DROP DEQ -> TRUE }T
T{ S" " FID1 @ WRITE-LINE -> 0 }T
T{ S" " FID1 @ WRITE-LINE -> 0 }T
T{ FP 2@ FID1 @ REPOSITION-FILE -> 0 }T
T{ RL1 -> 0 TRUE 0 }T
T{ RL1 -> 0 TRUE 0 }T
T{ RL1 -> 0 FALSE 0 }T
T{ FID1 @ CLOSE-FILE -> 0 }T

TESTING BIN READ-FILE FILE-SIZE
: CBUF BUF BSIZE 0 FILL ;
: FN2 S" FATEST2.TXT" ;
VARIABLE FID2
: SETPAD PAD 50 0 DO I OVER C! CHAR+ LOOP DROP ;

SETPAD   \ if anything else is defined setpad must be called again
         \ as pad may move

T{ FN2 R/W BIN CREATE-FILE SWAP FID2 ! -> 0 }T
\ Left out: T{ PAD 50 FID2 @ WRITE-FILE FID2 @ FLUSH-FILE -> 0 0 }T (no FLUSH-FILE)
T{ PAD 50 FID2 @ WRITE-FILE -> 0 }T
T{ FID2 @ FILE-SIZE -> 50 0 0 }T
T{ 0 0 FID2 @ REPOSITION-FILE -> 0 }T
T{ CBUF BUF 29 FID2 @ READ-FILE -> 29 0 }T
T{ PAD 29 BUF 29 S= -> TRUE }T
T{ PAD 30 BUF 30 S= -> FALSE }T
T{ CBUF BUF 29 FID2 @ READ-FILE -> 21 0 }T
T{ PAD 29 + 21 BUF 21 S= -> TRUE }T
T{ FID2 @ FILE-SIZE DROP FID2 @ FILE-POSITION DROP DEQ -> TRUE }T
T{ BUF 10 FID2 @ READ-FILE -> 0 0 }T
T{ FID2 @ CLOSE-FILE -> 0 }T

\ TESTING RESIZE-FILE -- left out: the machine cannot resize a file
\ T{ FN2 R/W BIN OPEN-FILE SWAP FID2 ! -> 0 }T
\ T{ 37 0 FID2 @ RESIZE-FILE -> 0 }T
\ T{ FID2 @ FILE-SIZE -> 37 0 0 }T
\ T{ 0 0 FID2 @ REPOSITION-FILE -> 0 }T
\ T{ CBUF BUF 100 FID2 @ READ-FILE -> 37 0 }T
\ T{ PAD 37 BUF 37 S= -> TRUE }T
\ T{ PAD 38 BUF 38 S= -> FALSE }T
\ T{ 500 0 FID2 @ RESIZE-FILE -> 0 }T
\ T{ FID2 @ FILE-SIZE -> 500 0 0 }T
\ T{ 0 0 FID2 @ REPOSITION-FILE -> 0 }T
\ T{ CBUF BUF 100 FID2 @ READ-FILE -> 100 0 }T
\ T{ PAD 37 BUF 37 S= -> TRUE }T
\ T{ FID2 @ CLOSE-FILE -> 0 }T

TESTING DELETE-FILE
T{ FN2 DELETE-FILE -> 0 }T
T{ FN2 R/W BIN OPEN-FILE SWAP DROP 0= -> FALSE }T
T{ FN2 DELETE-FILE 0= -> FALSE }T

TESTING multi-line ( comments
T{ ( 1 2 3
4 5 6
7 8 9 ) 11 22 33 -> 11 22 33 }T

TESTING SOURCE-ID (can only test it does not return 0 or -1)
T{ SOURCE-ID DUP -1 = SWAP 0= OR -> FALSE }T

\ TESTING RENAME-FILE FILE-STATUS FLUSH-FILE -- left out: the machine has no
\ service to rename a file, query it or flush it
\ : FN3 S" fatest3.txt" ;
\ : >END FID1 @ FILE-SIZE DROP FID1 @ REPOSITION-FILE ;
\ T{ FN3 DELETE-FILE DROP -> }T
\ T{ FN1 FN3 RENAME-FILE 0= -> TRUE }T
\ T{ FN1 FILE-STATUS SWAP DROP 0= -> FALSE }T
\ T{ FN3 FILE-STATUS SWAP DROP 0= -> TRUE }T  \ return value is undefined
\ T{ FN3 R/W OPEN-FILE SWAP FID1 ! -> 0 }T
\ T{ >END -> 0 }T
\ T{ S" Final line" fid1 @ WRITE-LINE -> 0 }T
\ T{ FID1 @ FLUSH-FILE -> 0 }T      \ can only test FLUSH-FILE doesn't fail
\ T{ FID1 @ CLOSE-FILE -> 0 }T
\ T{ fn3 DELETE-FILE DROP -> }T
\ instead: the honest failures
T{ FN1 S" fatest3.txt" RENAME-FILE 0= -> FALSE }T
T{ FN1 FILE-STATUS NIP 0= -> FALSE }T
T{ FN1 R/W OPEN-FILE SWAP FID1 ! -> 0 }T
T{ FID1 @ FLUSH-FILE 0= -> FALSE }T
T{ 0 0 FID1 @ RESIZE-FILE 0= -> FALSE }T
T{ FID1 @ CLOSE-FILE -> 0 }T

\ tidy the test folder
T{ FN1 DELETE-FILE -> 0 }T

TESTING REQUIRED REQUIRE INCLUDED
\ the two helper files each add one to the number on the stack
: WRITE-HELPER ( c-addr u -- )
   W/O CREATE-FILE THROW >R S" 1+" R@ WRITE-LINE THROW R> CLOSE-FILE THROW ;
S" required-helper1.fth" WRITE-HELPER
S" required-helper2.fth" WRITE-HELPER

T{ 0
  S" required-helper1.fth" REQUIRED
  REQUIRE required-helper1.fth
  INCLUDE required-helper1.fth
  -> 2 }T

T{ 0
  INCLUDE required-helper2.fth
  S" required-helper2.fth" REQUIRED
  REQUIRE required-helper2.fth
  S" required-helper2.fth" INCLUDED
  -> 2 }T

TESTING two buffers available for S"
: SSQ12 S" abcd" ;   : SSQ13 S" 1234" ;
T{ S" abcd"  S" 1234" SSQ13  S= ROT ROT SSQ12 S= -> TRUE TRUE }T

TESTING SAVE-INPUT and RESTORE-INPUT with a file source
VARIABLE SIV -1 SIV !

: NEVEREXECUTED
   CR ." This should never be executed" CR
;

T{ 11111 SAVE-INPUT

SIV @

[IF]
   0 SIV !
   RESTORE-INPUT
   NEVEREXECUTED
   33333
[ELSE]

   \ TESTING the -[ELSE]- part is executed
   22222

[THEN]

   -> 11111 0 22222 }T   \ 0 comes from RESTORE-INPUT

TESTING nested SAVE-INPUT, RESTORE-INPUT and REFILL from a file
\ (si_inc and s$ as in the Core extension tests)
VARIABLE SI_INC
: SI1 SI_INC @ >IN +! 15 SI_INC ! ;
: S$ S" SAVE-INPUT SI1 RESTORE-INPUT 12345" ;

: READ_A_LINE
   REFILL 0=
   ABORT" REFILL FAILED"
;

0 SI_INC !

CREATE 2RES -1 , -1 ,   \ don't use 2VARIABLE from Double number word set

: SI2
   READ_A_LINE
   READ_A_LINE
   SAVE-INPUT
   READ_A_LINE
   READ_A_LINE
   S$ EVALUATE 2RES 2!
   RESTORE-INPUT
;

\ WARNING: do not delete or insert lines of text after si2 is called
\ otherwise the next test will fail

T{ SI2
33333               \ This line should be ignored
2RES 2@ 44444      \ RESTORE-INPUT should return to this line

55555
TESTING the nested results
 -> 0 0 2345 44444 55555 }T

\ end of warning

HEX
S" file" REPORT-TESTS
