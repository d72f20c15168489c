\ The Memory-Allocation word set: the test cases of the standard's glossary.
INCLUDE constants.fs
DECIMAL

\ a variable to hold the address of the allocated memory, and helpers to fill
\ the allocated memory and to check it
VARIABLE addr

: write-cell-mem ( addr n -- )
   1+ 1 DO I OVER ! CELL+ LOOP DROP
;

: check-cell-mem ( addr n -- )
   1+ 1 DO
      I SWAP >R >R
      T{ R> ( I ) -> R@ ( addr ) @ }T
      R> CELL+
   LOOP DROP
;

: write-char-mem ( addr n -- )
   1+ 1 DO I OVER C! CHAR+ LOOP DROP
;

: check-char-mem ( addr n -- )
   1+ 1 DO
      I SWAP >R >R
      T{ R> ( I ) -> R@ ( addr ) C@ }T
      R> CHAR+
   LOOP DROP
;

\ RESIZE's cases fill and check address units: the character helpers
: writemem write-char-mem ;
: checkmem check-char-mem ;

TESTING ALLOCATE FREE
VARIABLE datsp

HERE datsp !
T{ 100 ALLOCATE SWAP addr ! -> 0 }T
T{ addr @ ALIGNED -> addr @ }T     \ test address is aligned
T{ HERE -> datsp @ }T              \ check data space pointer is unchanged
T{ addr @ FREE -> 0 }T

T{ 99 ALLOCATE SWAP addr ! -> 0 }T
T{ addr @ ALIGNED -> addr @ }T     \ test address is aligned

T{ addr @ FREE -> 0 }T
T{ -1 ALLOCATE SWAP DROP 0= -> <FALSE> }T   \ memory allocate failed

TESTING the allocated memory holds cells and characters
T{ 20 CELLS ALLOCATE SWAP addr ! -> 0 }T
addr @ 20 write-cell-mem addr @ 20 check-cell-mem
T{ addr @ FREE -> 0 }T

TESTING RESIZE
T{ 50 ALLOCATE SWAP addr ! -> 0 }T
addr @ 50 writemem addr @ 50 checkmem

T{ addr @ 28 RESIZE SWAP addr ! -> 0 }T
addr @ 28 checkmem

T{ addr @ 200 RESIZE SWAP addr ! -> 0 }T
addr @ 28 checkmem

T{ addr @ -1 RESIZE 0= -> addr @ <FALSE> }T
T{ addr @ FREE -> 0 }T

HEX
S" memory" REPORT-TESTS
