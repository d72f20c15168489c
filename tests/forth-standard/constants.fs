\ The constants and helpers of the Core tests that the other word sets' tests use
\ (core.fs defines them as it tests the words they are made of).
HEX
0 CONSTANT 0S
0 INVERT CONSTANT 1S
1S 1 RSHIFT INVERT CONSTANT MSB
0 INVERT                 CONSTANT MAX-UINT
0 INVERT 1 RSHIFT        CONSTANT MAX-INT
0 INVERT 1 RSHIFT INVERT CONSTANT MIN-INT
0 INVERT 1 RSHIFT        CONSTANT MID-UINT
0 INVERT 1 RSHIFT INVERT CONSTANT MID-UINT+1
0S CONSTANT <FALSE>
1S CONSTANT <TRUE>
24 CONSTANT MAX-BASE

: S= \ ( ADDR1 C1 ADDR2 C2 -- T/F ) COMPARE TWO STRINGS.
   >R SWAP R@ = IF
      R> ?DUP IF
         0 DO
            OVER C@ OVER C@ - IF 2DROP <FALSE> UNLOOP EXIT THEN
            SWAP CHAR+ SWAP CHAR+
         LOOP
      THEN
      2DROP <TRUE>
   ELSE
      R> DROP 2DROP <FALSE>
   THEN ;

: IFFLOORED [ -3 2 / -2 = INVERT ] LITERAL IF POSTPONE \ THEN ;
: IFSYM     [ -3 2 / -1 = INVERT ] LITERAL IF POSTPONE \ THEN ;

\ interprets the rest of the line through FIND-NAME, NAME>INTERPRET and NAME>COMPILE
\ (the Programming-Tools cases; the String cases use it with COMPARE)
BASE @ DECIMAL
: fnt-interpret-words ( ... "rest-of-line" -- ... )
   BEGIN
      PARSE-NAME DUP
   WHILE
      2DUP FIND-NAME DUP 0= -13 AND THROW
      NIP NIP STATE @ IF
         NAME>COMPILE
      ELSE
         NAME>INTERPRET
      THEN EXECUTE
   REPEAT 2DROP
;
BASE !
