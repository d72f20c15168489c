\ The String word set: the test cases of the standard's glossary, in the order of
\ its test suite; then the cases of other word sets that need String words (HOLDS,
\ S\", FIND-NAME with COMPARE).
INCLUDE constants.fs
DECIMAL

\ most of the tests need a known string
T{ : s1 S" abcdefghijklmnopqrstuvwxyz" ; -> }T

TESTING /STRING
T{ s1  5 /STRING -> s1 SWAP 5 + SWAP 5 - }T
T{ s1 10 /STRING -4 /STRING -> s1 6 /STRING }T
T{ s1  0 /STRING -> s1 }T

TESTING SEARCH
T{ : s2 S" abc"   ; -> }T
T{ : s3 S" jklmn" ; -> }T
T{ : s4 S" z"     ; -> }T
T{ : s5 S" mnoq"  ; -> }T
T{ : s6 S" 12345" ; -> }T
T{ : s7 S" "      ; -> }T

T{ s1 s2 SEARCH -> s1 <TRUE> }T
T{ s1 s3 SEARCH -> s1  9 /STRING <TRUE> }T
T{ s1 s4 SEARCH -> s1 25 /STRING <TRUE> }T
T{ s1 s5 SEARCH -> s1 <FALSE> }T
T{ s1 s6 SEARCH -> s1 <FALSE> }T
T{ s1 s7 SEARCH -> s1 <TRUE> }T

TESTING -TRAILING
T{ :  s8 S" abc  " ; -> }T
T{ :  s9 S"      " ; -> }T
T{ : s10 S"    a " ; -> }T

T{  s1 -TRAILING -> s1 }T          \ "abcdefghijklmnopqrstuvwxyz"
T{  s8 -TRAILING -> s8 2 - }T      \ "abc  "
T{  s7 -TRAILING -> s7 }T          \ " "
T{  s9 -TRAILING -> s9 DROP 0 }T   \ "     "
T{ s10 -TRAILING -> s10 1- }T      \ "   a "

TESTING COMPARE
T{ s1        s1 COMPARE ->  0 }T
T{ s1  PAD SWAP CMOVE   ->    }T   \ copy s1 to PAD
T{ s1  PAD OVER COMPARE ->  0 }T
T{ s1     PAD 6 COMPARE ->  1 }T
T{ PAD 10    s1 COMPARE -> -1 }T
T{ s1     PAD 0 COMPARE ->  1 }T
T{ PAD  0    s1 COMPARE -> -1 }T
T{ s1        s6 COMPARE ->  1 }T
T{ s6        s1 COMPARE -> -1 }T

: "abdde"  S" abdde"  ;
: "abbde"  S" abbde"  ;
: "abcdf"  S" abcdf"  ;
: "abcdee" S" abcdee" ;

T{ s1 "abdde"  COMPARE -> -1 }T
T{ s1 "abbde"  COMPARE ->  1 }T
T{ s1 "abcdf"  COMPARE -> -1 }T
T{ s1 "abcdee" COMPARE ->  1 }T

: s11 S" 0abc" ;
: s12 S" 0aBc" ;

T{ s11 s12 COMPARE ->  1 }T
T{ s12 s11 COMPARE -> -1 }T

TESTING BLANK
: s13 S" aaaaa      a" ;                \ six spaces

T{ PAD 25 CHAR a FILL -> }T            \ fill PAD with 25 'a's
T{ PAD 5 CHARS + 6 BLANK -> }T         \ put 6 spaces from character 5
T{ PAD 12 s13 COMPARE -> 0 }T          \ PAD should now be same as s13

TESTING SLITERAL
T{ : s14 [ s1 ] SLITERAL ; -> }T
T{ s1 s14 COMPARE -> 0 }T
T{ s1 s14 ROT = ROT ROT = -> <TRUE> <FALSE> }T

TESTING REPLACES SUBSTITUTE UNESCAPE
30 CHARS BUFFER: subbuff    \ destination buffer

\ define a few string constants
: "hi"    S" hi"    ;
: "wld"   S" wld"   ;
: "hello" S" hello" ;
: "world" S" world" ;

\ define a few test strings
: sub1 S" Start: %hi%,%wld%! :End" ;    \ original string
: sub2 S" Start: hello,world! :End" ;   \ first target string
: sub3 S" Start: world,hello! :End" ;   \ second target string

\ define the hi and wld substitutions
T{ "hello" "hi"  REPLACES -> }T         \ replace "%hi%" with "hello"
T{ "world" "wld" REPLACES -> }T         \ replace "%wld%" with "world"

\ "%hi%,%wld%" changed to "hello,world"
T{ sub1 subbuff 30 SUBSTITUTE ROT ROT sub2 COMPARE -> 2 0 }T

\ change the hi and wld substitutions
T{ "world" "hi"  REPLACES -> }T
T{ "hello" "wld" REPLACES -> }T

\ now "%hi%,%wld%" should be changed to "world,hello"
T{ sub1 subbuff 30 SUBSTITUTE ROT ROT sub3 COMPARE -> 2 0 }T

\ where the substitution name is not defined
: sub4 S" aaa%bbb%ccc" ;
T{ sub4 subbuff 30 SUBSTITUTE ROT ROT sub4 COMPARE -> 0 0 }T

\ finally the % character itself
: sub5 S" aaa%%bbb" ;
: sub6 S" aaa%bbb" ;
T{ sub5 subbuff 30 SUBSTITUTE ROT ROT sub6 COMPARE -> 0 0 }T

T{ sub6 subbuff UNESCAPE sub5 COMPARE -> 0 }T

TESTING HOLDS (a Core extension word; its case compares with COMPARE)
T{ 0. <# S" Test" HOLDS #> S" Test" COMPARE -> 0 }T

TESTING S\" in compilation mode (the committee's Core extension cases)
T{ : SSQ1 S\" abc" S" abc" S= ; -> }T  \ no escapes
T{ SSQ1 -> TRUE }T
T{ : SSQ2 S\" " ; SSQ2 SWAP DROP -> 0 }T    \ empty string

T{ : SSQ3 S\" \a\b\e\f\l\m\q\r\t\v\x0F0\x1Fa\xaBx\z\"\\" ; -> }T
T{ SSQ3 SWAP DROP          ->  20 }T    \ string length
T{ SSQ3 DROP            C@ ->   7 }T    \ \a   BEL  Bell
T{ SSQ3 DROP  1 CHARS + C@ ->   8 }T    \ \b   BS   Backspace
T{ SSQ3 DROP  2 CHARS + C@ ->  27 }T    \ \e   ESC  Escape
T{ SSQ3 DROP  3 CHARS + C@ ->  12 }T    \ \f   FF   Form feed
T{ SSQ3 DROP  4 CHARS + C@ ->  10 }T    \ \l   LF   Line feed
T{ SSQ3 DROP  5 CHARS + C@ ->  13 }T    \ \m        CR of CR/LF pair
T{ SSQ3 DROP  6 CHARS + C@ ->  10 }T    \           LF of CR/LF pair
T{ SSQ3 DROP  7 CHARS + C@ ->  34 }T    \ \q   "    Double Quote
T{ SSQ3 DROP  8 CHARS + C@ ->  13 }T    \ \r   CR   Carriage Return
T{ SSQ3 DROP  9 CHARS + C@ ->   9 }T    \ \t   TAB  Horizontal Tab
T{ SSQ3 DROP 10 CHARS + C@ ->  11 }T    \ \v   VT   Vertical Tab
T{ SSQ3 DROP 11 CHARS + C@ ->  15 }T    \ \x0F      Given Char
T{ SSQ3 DROP 12 CHARS + C@ ->  48 }T    \ 0    0    Digit follow on
T{ SSQ3 DROP 13 CHARS + C@ ->  31 }T    \ \x1F      Given Char
T{ SSQ3 DROP 14 CHARS + C@ ->  97 }T    \ a    a    Hex follow on
T{ SSQ3 DROP 15 CHARS + C@ -> 171 }T    \ \xaB      Insensitive Given Char
T{ SSQ3 DROP 16 CHARS + C@ -> 120 }T    \ x    x    Non hex follow on
T{ SSQ3 DROP 17 CHARS + C@ ->   0 }T    \ \z   NUL  No Character
T{ SSQ3 DROP 18 CHARS + C@ ->  34 }T    \ \"   "    Double Quote
T{ SSQ3 DROP 19 CHARS + C@ ->  92 }T    \ \\   \    Back Slash

\ \n is system dependent: check it displays a new line
CR .( The next test should display:)
CR .( One line...)
CR .( another line)
T{ : SSQ4 S\" \nOne line...\nanotherLine\n" TYPE ; SSQ4 -> }T

\ bare escapable characters appear as themselves
T{ : SSQ5 S\" abeflmnqrtvxz" S" abeflmnqrtvxz" S= ; SSQ5 -> TRUE }T

T{ : SSQ6 S\" a\""2DROP 1111 ; SSQ6 -> 1111 }T \ parsing behaviour

T{ : SSQ7  S\" 111 : SSQ8 S\\\" 222\" EVALUATE ; SSQ8 333" EVALUATE ; -> }T
T{ SSQ7 -> 111 222 333 }T
T{ : SSQ9  S\" 11 : SSQ10 S\\\" \\x32\\x32\" EVALUATE ; SSQ10 33" EVALUATE ; -> }T
T{ SSQ9 -> 11 22 33 }T

TESTING S\" in interpretation mode (the committee's File-Access cases)
T{ : SSQ11 S\" \a\b\e\f\l\m\q\r\t\v\x0F0\x1Fa\xaBx\z\"\\" ; -> }T
T{ S\" \a\b\e\f\l\m\q\r\t\v\x0F0\x1Fa\xaBx\z\"\\" SSQ11 S= -> TRUE }T

\ two buffers available for S" and/or S\"
: SSQ12 S" abcd" ;   : SSQ13 S" 1234" ;
T{ S\" abcd" S\" 1234" SSQ13 S= ROT ROT SSQ12 S= -> TRUE TRUE }T
T{ S" abcd"  S\" 1234" SSQ13 S= ROT ROT SSQ12 S= -> TRUE TRUE }T
T{ S\" abcd" S" 1234" SSQ13  S= ROT ROT SSQ12 S= -> TRUE TRUE }T

TESTING FIND-NAME NAME>INTERPRET NAME>COMPILE with S\" names and COMPARE
\ (the Programming-Tools cases that compare with COMPARE)
T{ S\" s\"" FIND-NAME NAME>INTERPRET EXECUTE bla" S" bla" COMPARE -> 0 }T
T{ : fnt9 [ S\" s\"" FIND-NAME NAME>COMPILE EXECUTE ble" ] ; -> }T
T{ fnt9 S" ble" COMPARE -> 0 }T
\ Left out, open: S" looks at STATE, so the xt that NAME>INTERPRET gives for it
\ compiles when it runs while a definition is compiled:
\ : fnta FIND-NAME NAME>INTERPRET EXECUTE ; IMMEDIATE
\ T{ : fntb [ S\" s\"" ] fnta bli" 2LITERAL ; -> }T
\ T{ fntb S" bli" COMPARE -> 0 }T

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
\ fnt-interpret-words takes the rest of the line and finds no numbers: the expected
\ results go on the next line
T{ fnt-interpret-words S" yyy" : fnte S" yyy" ; fnte COMPARE
   -> 0 }T
T{ fnt-interpret-words : fntc {: xa xb :} xa xb TO xa TO xb xa xb S" xxx" ; S" xxx" SWAP fntc COMPARE
   -> 0 }T

HEX
S" string" REPORT-TESTS
