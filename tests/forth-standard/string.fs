\ The String word set: the test cases of the standard's glossary, in the order of
\ its test suite; then the cases of other word sets that need String words (HOLDS,
\ FIND-NAME with COMPARE).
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

TESTING FIND-NAME NAME>INTERPRET NAME>COMPILE with S\" names and COMPARE
\ (the Programming-Tools cases that compare with COMPARE)
T{ S\" s\"" FIND-NAME NAME>INTERPRET EXECUTE bla" S" bla" COMPARE -> 0 }T
T{ : fnt9 [ S\" s\"" FIND-NAME NAME>COMPILE EXECUTE ble" ] ; -> }T
T{ fnt9 S" ble" COMPARE -> 0 }T
: fnta FIND-NAME NAME>INTERPRET EXECUTE ; IMMEDIATE
T{ : fntb [ S\" s\"" ] fnta bli" 2LITERAL ; -> }T
T{ fntb S" bli" COMPARE -> 0 }T

\ fnt-interpret-words takes the rest of the line and finds no numbers: the expected
\ results go on the next line
T{ fnt-interpret-words S" yyy" : fnte S" yyy" ; fnte COMPARE
   -> 0 }T
T{ fnt-interpret-words : fntc {: xa xb :} xa xb TO xa TO xb xa xb S" xxx" ; S" xxx" SWAP fntc COMPARE
   -> 0 }T

HEX
S" string" REPORT-TESTS
