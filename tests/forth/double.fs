\ Double-Number words and their extensions: literals, arithmetic,
\ comparison, scaling and output of cell pairs.

\ case: double literals
1. d. -1. d. 12345678901234567890123. d. 0. . . cr
\ > 1 -1 12345678901234567890123 0 0

\ case: d+ and d- carry between the cells
-1 0 1 0 d+ . . 0 1 1 0 d- . . 5. 7. d- d. cr
\ > 1 0 0 -1 -2

\ case: m+ adds a single to a double
-1 0 1 m+ . . 5. -7 m+ d. cr
\ > 1 0 -2

\ case: dnegate and dabs
5. dnegate d. -5. dabs d. 0. dnegate d. 1 0 dnegate . . cr
\ > -5 5 0 -1 -1

\ case: d2* and d2/ shift across the cells
-1 0 d2* . . 1. d2* d. -1. d2* d.
-1 0 d2/ . . 0 1 d2/ u. . -4. d2/ d. -1. d2/ d. cr
\ > 1 -2 2 -2 0 9223372036854775807 0 -9223372036854775808 -2 -1

\ case: comparisons
1. 2. d< . 2. 1. d< . -1. 1. d< . 0 1 -1 0 d< . 0 0 -1 0 d< . -1 0 0 0 d< . cr
1. -1. du< . -1. 1. du< . 3. 3. d= . 3. 4. d= . 0. d0= . 1. d0= . -1. d0< . 1. d0< . cr
\ > -1 0 -1 0 -1 0
\ > -1 0 -1 0 -1 0 -1 0

\ case: dmax and dmin
1. 2. dmax d. 1. 2. dmin d. -3. 2. dmax d. -3. 2. dmin d. cr
\ > 2 1 2 -3

\ case: d>s
-7. d>s . 7. d>s . cr
\ > -7 7

\ case: m*/ keeps a three-cell product and floors
5. 7 3 m*/ d. -5. 7 3 m*/ d. 5. -7 3 m*/ d. -7. 1 2 m*/ d. cr
-1 1 rshift s>d -1 1 rshift 2 m*/ d. cr
12345678901234567890. 1000000 1000000 m*/ d. cr
\ > 11 -12 -12 -4
\ > 42535295865117307923698453892116250624
\ > 12345678901234567890

\ case: d. and d.r
-12345. d. 0. d. cr
12345. 10 d.r -12345. 10 d.r 123. 2 d.r cr
\ > -12345 0
\ >      12345    -12345123

\ case: 2constant 2variable 2literal
1 2 2constant pair pair . . 2variable v 3 4 v 2! v 2@ . .
: t [ 7 8 ] 2literal ; t . . cr
\ > 2 1 4 3 8 7

\ case: 2rot
1 2 3 4 5 6 2rot . . . . . . cr
\ > 2 1 6 5 4 3

\ case: 2value and to
\ differs-from-gforth: gforth 0.7.3 has no 2value (checked with --lib)
1 2 2value pv pv . . 5 6 to pv pv . .
: set ( x1 x2 -- ) to pv ; 9 10 set pv . . cr
0 value single 7 to single single . cr
\ > 2 1 6 5 10 9
\ > 7

\ case: du< and d< near the limits
-1 -1 1 rshift 2dup 1. d+ d< . 0 $8000000000000000 -1 $7FFFFFFFFFFFFFFF du< .
0 $8000000000000000 -1 $7FFFFFFFFFFFFFFF d< . cr
\ > 0 0 -1
