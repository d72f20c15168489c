\ The test harness of the Forth 2012 test suite, for single-cell results:
\   T{ code -> expected results }T
\ compares the stack that the code leaves with the expected cells. A test that
\ fails prints a line "FAIL: ", its source line and the reason, and is counted;
\ REPORT-TESTS at the end of a file prints the counts and leaves the system, with
\ status 1 when a test failed.

BASE @
HEX

VARIABLE ACTUAL-DEPTH                \ stack record
CREATE ACTUAL-RESULTS 40 CELLS ALLOT
VARIABLE #TESTS    0 #TESTS !
VARIABLE #ERRORS   0 #ERRORS !

: EMPTY-STACK ( ... -- ) \ empty the stack: handles an underflowed stack too
   DEPTH ?DUP IF DUP 0< IF NEGATE 0 DO 0 LOOP ELSE 0 DO DROP LOOP THEN THEN ;

: ERROR ( c-addr u -- ) \ report the line of the failed test, then the reason
  CR ." FAIL: " SOURCE TYPE ."  -- " TYPE
  EMPTY-STACK
  1 #ERRORS +! ;

: T{ ( -- ) 1 #TESTS +! ;              \ syntactic sugar, and the count

: -> ( ... -- ) \ record depth and contents of the stack
  DEPTH DUP ACTUAL-DEPTH !
  ?DUP IF
    0 DO ACTUAL-RESULTS I CELLS + ! LOOP
  THEN ;

: }T ( ... -- ) \ compare the stack (expected) with the saved (actual) contents
  DEPTH ACTUAL-DEPTH @ = IF
    DEPTH ?DUP IF
      0 DO
        ACTUAL-RESULTS I CELLS + @
        <> IF S" INCORRECT RESULT" ERROR LEAVE THEN
      LOOP
    THEN
  ELSE
    S" WRONG NUMBER OF RESULTS" ERROR
  THEN ;

VARIABLE VERBOSE
   FALSE VERBOSE !

: TESTING ( -- ) \ talking comment
  SOURCE VERBOSE @
  IF DUP >R TYPE CR R> >IN !
  ELSE >IN ! DROP
  THEN ;

\ REPORT-TESTS ( c-addr u -- ): the counts of the word set named, then the end of
\ the run, with status 1 if a test failed
: REPORT-TESTS ( c-addr u -- )
  BASE @ >R DECIMAL
  CR TYPE ." : " #TESTS @ . ." tests, " #ERRORS @ . ." failed" CR
  R> BASE !
  #ERRORS @ 0<> [DEFINED] (bye-status) [IF] (bye-status) [ELSE] IF 1 (bye) THEN bye [THEN] ;

BASE !
