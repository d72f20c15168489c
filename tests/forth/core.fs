\ Core words: arithmetic and its signs, pictured output, memory,
\ control structures, defining words and the text interpreter.

\ case: arithmetic
2 3 + . 7 10 - . 6 -7 * . 17 negate . -5 abs . 3 9 min . 3 9 max .
cr
\ > 5 -3 -42 -17 5 3 9

\ case: division floors toward negative infinity
7 2 / . -7 2 / . 7 -2 / . -7 -2 / . cr
7 2 mod . -7 2 mod . 7 -2 mod . -7 -2 mod . cr
\ > 3 -4 -4 3
\ > 1 1 -1 -1

\ case: /mod signs
7 2 /mod . . -7 2 /mod . . 7 -2 /mod . . -7 -2 /mod . . cr
\ > 3 1 -4 1 -4 -1 3 -1

\ case: fm/mod and sm/rem differ on mixed signs
-7 s>d 2 fm/mod . . 7 s>d -2 fm/mod . . -7 s>d -2 fm/mod . . cr
-7 s>d 2 sm/rem . . 7 s>d -2 sm/rem . . -7 s>d -2 sm/rem . . cr
10 s>d 5 fm/mod . . -10 s>d 5 sm/rem . . cr
\ > -4 1 -4 -1 3 -1
\ > -3 -1 -3 1 3 -1
\ > 2 0 -2 0

\ case: um/mod divides a two-cell dividend
10 0 3 um/mod . . cr
0 1 2 um/mod u. u. cr
-1 1 3 um/mod u. u. cr
\ > 3 1
\ > 9223372036854775808 0
\ > 12297829382473034410 1

\ case: */ and */mod keep a two-cell product
-1 1 rshift 3 7 */ . cr
4611686018427387904 4 8 */ . cr
-7 3 2 */ . -7 3 2 */mod . . cr
\ > 3952873730080618203
\ > 2305843009213693952
\ > -11 -11 1

\ case: um* and m*
-1 -1 um* u. u. cr
-3 4 m* . . 3 -4 m* d. -1 1 rshift 2 m* d. cr
\ > 18446744073709551614 1
\ > -1 -12 -12 18446744073709551614

\ case: comparisons give well-formed flags
1 2 < . 2 1 < . -1 1 < . -1 1 u< . 1 2 > . 2 2 = . 2 3 <> . cr
0 0= . 5 0= . -5 0< . 5 0< . 5 0> . 0 0<> . -1 1 u> . cr
5 1 10 within . 10 1 10 within . 1 1 10 within . -1 -5 5 within . 1 5 2 within . cr
\ > -1 0 -1 0 0 -1 -1
\ > -1 0 -1 0 -1 0 -1
\ > -1 0 -1 -1 -1

\ case: bits and shifts
-1 1 rshift 1+ . 1 63 lshift 63 rshift . -8 2/ . -1 2/ . 3 2* . cr
$F0 $3C and . $F0 $0F or . $FF $0F xor . 0 invert . cr
\ > -9223372036854775808 1 -4 -1 6
\ > 48 255 240 -1

\ case: stack words
1 2 swap . . 1 2 over . . . 1 2 3 rot . . . 1 2 nip . 1 2 tuck . . . cr
1 2 3 4 2swap . . . . 1 2 3 4 2over . . . . . . 1 2 2dup . . . . cr
10 20 30 2 pick . 2drop drop 10 20 30 40 3 roll . . . . 5 ?dup . . 0 ?dup . cr
1 2 3 depth . 2drop drop depth . cr
\ > 1 2 1 2 1 1 3 2 2 2 1 2
\ > 2 1 4 3 2 1 4 3 2 1 2 1 2 1
\ > 10 10 40 30 20 5 5 0
\ > 3 0

\ case: the return stack
: t 1 2 >r >r r@ . r> . r> . 3 4 2>r 2r@ . . 2r> . . ; t cr
\ > 1 1 2 4 3 4 3

\ case: number prefixes, base and character literals
$FF . #99 . %101 . $-10 . 'a' . -7 . cr
hex ff . 10 . decimal 10 . cr
char A . : t [char] B . ; t cr
\ > 255 99 5 -16 97 -7
\ > FF 10 10
\ > 65 66

\ case: names are found in any case
: Greet ." hi" ; greet GREET gReEt cr 1 2 DUP . . 3 Swap . . cr
\ > hihihi
\ > 2 2 1 3

\ case: pictured output at base 2 and 36
-1 0 2 base ! <# #s #> decimal nip . cr
10 2 base ! . decimal 1295 36 base ! . decimal cr
36 base ! -1 0 <# #s #> type decimal cr
-5 2 base ! . decimal cr
\ > 64
\ > 1010 ZZ
\ > 3W5E11264SGSF
\ > -101

\ case: pictured output with hold, holds and sign
\ differs-from-gforth: gforth 0.7.3 has no holds
: money ( n -- ) dup abs 0 <# # # [char] . hold #s rot sign #> type ;
12345 money space -5 money space 0 money cr
: wrapped ( u -- ) 0 <# [char] ) hold #s s" n=(" holds #> type ;
42 wrapped cr
\ > 123.45 -0.05 0.00
\ > n=(42)

\ case: numbers in fields
5 4 .r -5 4 .r 123 2 .r 7 3 u.r -1 u. cr
\ >    5  -5123  718446744073709551615

\ case: move handles overlap both ways
create buf 8 allot
: reset ( -- ) s" ABCDEFGH" buf swap move ;
reset buf buf 2 + 4 move buf 8 type cr
reset buf 2 + buf 4 move buf 8 type cr
reset buf 3 char * fill buf 8 type cr
reset buf 5 + 2 erase buf 5 type buf 5 + c@ . buf 7 + c@ emit cr
\ > ABABCDGH
\ > CDEFEFGH
\ > ***DEFGH
\ > ABCDE0 H

\ case: data space
create a 1 , 2 , 3 c, a cell+ @ . a 2 cells + c@ . cr
here 5 allot here swap - . 1 cells . 1 chars . 3 cell+ . 3 char+ . cr
0 aligned . 1 aligned . 9 aligned . cr
variable v 5 v ! v @ . 3 v +! v @ . v ? cr
\ > 2 3
\ > 5 8 1 11 4
\ > 0 8 16
\ > 5 8 8

\ case: counted loops
: t1 5 0 do i . loop ; t1 cr
: t2 10 0 do i . 3 +loop ; t2 cr
: t3 0 10 do i . -3 +loop ; t3 cr
: t4 0 4 do i . -1 +loop ; t4 cr
: t5 3 0 do 2 0 do j 10 * i + . loop loop ; t5 cr
\ > 0 1 2 3 4
\ > 0 3 6 9
\ > 10 7 4 1
\ > 4 3 2 1 0
\ > 0 1 10 11 20 21

\ case: ?do with equal bounds does not run
: t 5 5 ?do i . loop ." done" ; t cr
: t2 -1 -1 ?do i . 1 +loop ." done" ; t2 cr
\ > done
\ > done

\ case: leave and unloop
: t1 10 0 do i 3 = if leave then i . loop ." after" ; t1 cr
: t2 10 0 do i 2 = if unloop ." out" exit then i . loop ." never" ; t2 cr
\ > 0 1 2 after
\ > 0 1 out

\ case: begin loops
: t1 0 begin dup . 1+ dup 3 = until drop ; t1 cr
: t2 0 begin dup 3 < while dup . 1+ repeat drop ; t2 cr
: t3 0 begin 1+ dup 4 = if exit then dup . again ; t3 cr
\ > 0 1 2
\ > 0 1 2
\ > 1 2 3

\ case: if else then
: t ( n -- ) dup 0< if ." neg" else dup 0= if ." zero" else ." pos" then then drop space ;
-3 t 0 t 3 t cr
\ > neg zero pos

\ case: recursion
: fact ( n -- n! ) dup 1 > if dup 1- recurse * then ; 10 fact . 20 fact . cr
\ > 3628800 2432902008176640000

\ case: create does>
: const ( x "name" -- ) create , does> @ ;
42 const answer answer .
: counter ( "name" -- ) create 0 , does> 1 over +! @ ;
counter c1 c1 . c1 . c1 . cr
create q 7 , ' q >body @ . cr
\ > 42 1 2 3
\ > 7

\ case: immediate and postpone
: my-if postpone if ; immediate
: my-then postpone then ; immediate
: t 0= my-if ." zero" my-then ; 0 t 1 t cr
: compile-dup postpone dup ; immediate
: t2 5 compile-dup + . ; t2 cr
: lit5 5 postpone literal ; immediate
: t3 lit5 1+ . ; t3 cr
\ > zero
\ > 10
\ > 6

\ case: the compiler's state words
: t [ 2 3 + ] literal . ; t cr
: s? state @ 0<> . ; immediate
s? : t2 s? ; cr
\ > 5
\ > 0 -1

\ case: execution tokens
5 ' dup execute . . ' + 1 2 rot execute . cr
: t ['] * ; 6 7 t execute . cr
\ > 5 5 3
\ > 42

\ case: find
: t c" dup" find nip . c" if" find nip . c" no-such-word" find nip . ; t cr
\ > -1 1 0

\ case: evaluate
s" 2 3 +" evaluate . cr
s" : sq dup * ;" evaluate 7 sq . cr
: t s" 10 20" evaluate + ; t . cr
\ > 5
\ > 49
\ > 30

\ case: strings in definitions
: t ." printed" s"  and typed" type ; t cr
: t2 c" counted" count type ; t2 cr
.( at once) cr
\ > printed and typed
\ > counted
\ > at once

\ case: parsing
: t [char] ) parse type ; t hello) cr
: t2 bl word count type ; t2 wordy cr
\ > hello
\ > wordy

\ case: >number converts and stops at a non-digit
: t 0 0 s" 123x" >number . drop d. ; t cr
: t2 0 0 s" 77" >number . drop d. ; t2 cr
\ > 1 123
\ > 0 77

\ case: accept reads a line of input
create line 80 allot
line 80 accept line swap type ." |" cr
\ differs-from-gforth: gforth echoes what accept reads from a pipe
line 3 accept . cr
\ stdin: hello world
\ stdin: abcdef
\ > hello world|
\ > 3

\ case: key reads characters
key . key . cr
\ stdin: AB
\ > 65 66

\ case: environment queries
s" MAX-N" environment? . . cr
s" MAX-U" environment? . u. cr
s" MAX-D" environment? . d. cr
s" MAX-UD" environment? . <# #s #> type cr
s" ADDRESS-UNIT-BITS" environment? . . cr
s" FLOORED" environment? . . cr
s" MAX-CHAR" environment? . . cr
s" NO-SUCH-QUERY" environment? . cr
\ > -1 9223372036854775807
\ > -1 18446744073709551615
\ > -1 170141183460469231731687303715884105727
\ > -1 340282366920938463463374607431768211455
\ > -1 8
\ > -1 -1
\ > -1 255
\ > 0
