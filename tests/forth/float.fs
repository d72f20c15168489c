\ Floating-Point and Floating-Point Extensions: literals, output in the three notations,
\ the floating-point stack and its faults, defining words, locals, memory, conversions.

\ case: literals of the text interpreter, when BASE is decimal
1e f. 1.E f. 1.E0 f. +1.23E-1 f. -1.23E+1 f. 1.5e3 f. -0e f. cr
15. d. hex 1e . decimal cr
: t 2.5e ; t f. t f. cr
\ > 1. 1. 1. 0.123 -12.3 1500. -0.
\ > 15 1E
\ > 2.5 2.5

\ case: a literal that is not a float is not a word
1.5f
\ 2> case.fs:2: undefined word: 1.5f
\ 2> >>>1.5f<<<
\ status: 1

\ case: f. with precision significant digits, trailing zeros of the fraction left out
1e3 f. 0.1e f. 1e-10 f. 1e 3e f/ f. 123456789012345678e f. cr
5 set-precision precision . 1e 3e f/ f. 123456.7e f. 9.99999e f. cr
0 set-precision precision . 15 set-precision
1e 0e f/ f. -1e 0e f/ f. cr
\ > 1000. 0.1 0.0000000001 0.333333333333333 123456789012346000.
\ > 5 0.33333 123460. 10.
\ > 1 inf -inf

\ case: fs. and fe.
1e3 fs. 1.5e fs. 0e fs. -2e-7 fs. cr
12345e fe. 0.5e fe. 0e fe. -1e-3 fe. cr
3 set-precision 999.5e fe. 999.4e fe. 1e300 fe. 1e-300 fs. cr
\ > 1.00000000000000E3 1.50000000000000E0 0.00000000000000E0 -2.00000000000000E-7
\ > 12.3450000000000E3 500.000000000000E-3 0.00000000000000E0 -1.00000000000000E-3
\ > 1.00E3 999.E0 1.00E300 1.00E-300

\ case: represent, ties to even
create buf 10 allot
0.125e buf 2 represent . . . buf 2 type cr
2.5e buf 1 represent . . . buf 1 type cr
-0e buf 3 represent . . . buf 3 type cr
1e 0e f/ buf 3 represent . . . buf 3 type cr
\ > -1 0 0 12
\ > -1 0 1 2
\ > -1 -1 1 000
\ > 0 0 0 inf

\ case: >float takes the wider syntax of data
: .f ( c-addr u -- ) >float if f. else ." no " then ;
s" 1.5d3" .f s" 1.5+3" .f s" -.5" .f s" 1e" .f s"    " .f s" 1e3x" .f s" ." .f cr
\ > 1500. 1500. -0.5 1. 0. no no

\ case: arithmetic, comparisons and the functions
2e 3e f- f. 2e 3e f* f. 1e 4e f/ f. 2e fsqrt fs. 2e 10e f** f. cr
-2.5e fabs f. 2.5e fnegate f. -2.5e floor f. -2.5e fround f. 3.5e fround f. -2.5e ftrunc f. cr
1e 2e fmax f. 1e 2e fmin f. -0e 0e fmax f. cr
1e 2e f< . 1e 2e f> . 1e 1e f= . 1e 1e f<> . 0e f0= . -1e f0< . 1e f0> . cr
0e 0e f/ fdup f= . 0e 0e f/ 1e f< . cr
1e fexp fs. 1e fln f. 100e flog f. 2e falog f. 1e fexpm1 fs. 1e flnp1 fs. cr
0e fsin f. 0e fcos f. 1e fatan 4e f* fs. 1e 1e fatan2 4e f* fs. 0.5e fsincos f. f. cr
1e 2e 1e-6 f~ . 1e 1e 0e f~ . 0e -0e 0e f~ . 1e 1.0000001e -1e-6 f~ . cr
\ > -1. 6. 0.25 1.41421356237310E0 1024.
\ > 2.5 -2.5 -3. -2. 4. -2.
\ > 2. 1. 0.
\ > -1 0 -1 0 -1 -1 -1
\ > 0 0
\ > 2.71828182845905E0 0. 2. 100. 1.71828182845905E0 6.93147180559945E-1
\ > 0. 1. 3.14159265358979E0 3.14159265358979E0 0.877582561890373 0.479425538604203
\ > 0 -1 0 -1

\ case: conversions between floats and integers
7 s>f f. -7. d>f f. 2.9e f>s . -2.9e f>s . 1e20 f>d d. cr
\ > 7. -7. 2 -2 100000000000000000000

\ case: the floating-point stack, with f.s
1e 2e 3e f.s cr fdepth . frot f. f. f. cr
1e 2e fswap f. f. 1e 2e fover f. f. f. 1e fdup f. f. cr
1e 2e 3e 2 fpick f. 2 froll f. f. f. fdepth . cr
\ > <3> 1.00000000000000E0 2.00000000000000E0 3.00000000000000E0
\ > 3 1. 3. 2.
\ > 1. 2. 1. 2. 1. 1. 1.
\ > 1. 1. 3. 2. 0

\ case: floating-point stack underflow
1e f+
\ 2> case.fs:2: floating-point stack underflow
\ 2> 1e >>>f+<<<
\ status: 1

\ case: floating-point stack overflow
: many ( n -- ) 0 ?do 1e loop ;
1000 many fdepth . 100 many
\ > 1000
\ 2> case.fs:3: floating-point stack overflow
\ 2> 1000 many fdepth . 100 >>>many<<<
\ 2> in: many+48 22 100
\ status: 1

\ case: operations placed one after the other are one call, each run in its turn; a branch
\ target between them keeps them apart, and a fault ends the call where it comes
: t ( n -- ) 2e begin fdup f* 1- dup 0= until drop ;
3 t f. cr
: u ( flag -- ) 1e 1e if fdup then f+ ;
0 u f. fdepth . 1 u f. f. fdepth . cr
variable v  0 v !
: w ( f-addr -- ) f+ f! ;
1e v ' w catch . drop fdepth . v @ . cr
\ > 256.
\ > 2. 0 2. 1. 0
\ > -45 1 0

\ case: a fault stops the word at the operation that faults
: t ( -- ) 1 . fdrop 2 . ;
t
\ > 1
\ 2> case.fs:3: floating-point stack underflow
\ 2> >>>t<<<
\ 2> in: t+40
\ status: 1

\ case: f. on an empty stack prints nothing but the error
f. .( after)
\ 2> case.fs:2: floating-point stack underflow
\ 2> >>>f.<<< .( after)
\ status: 1

\ case: a loop that fills the stack stops at the push that finds it full
: fill ( -- ) begin 1e fdepth drop again ;
' fill catch . fdepth . cr
fill
\ > -44 0
\ 2> case.fs:4: floating-point stack overflow
\ 2> >>>fill<<<
\ 2> in: fill+32
\ status: 1

\ case: catch takes a service's fault where it comes, and the system goes on
: t ( -- ) fdrop 1 . ;
' fdrop catch . ' t catch . fdepth . 1 2 + . cr
1e ' t catch . fdepth . cr
\ > -45 -45 0 3
\ > 1 0 0

\ case: catch takes the fault of a word, and throw gives the stack its depth back
: t ( -- ) fdrop ;
1e ' t catch . fdepth . ' t catch . fdepth . cr
: u ( -- ) 1e 2e 3e 99 throw ;
' u catch . fdepth . cr
\ > 0 0 -45 0
\ > 99 0

\ case: defining words and fliteral
2.5e fconstant c  c f. : twice c c f+ ; twice f. cr
fvariable v  3.25e v f! v f@ f. v faligned v = . cr
1e fvalue fv  fv f. 5e to fv fv f. : set 7e to fv ; set fv f. cr
: lit [ 1e 3e f/ ] fliteral ; lit f. cr
\ > 2.5 5.
\ > 3.25 -1
\ > 1. 5. 7.
\ > 0.333333333333333

\ case: floating-point locals
: hyp {: F: a F: b :} a a f* b b f* f+ fsqrt ; 3e 4e hyp f. cr
: mix {: n F: x | F: y -- :} x n s>f f* to y y y f+ ; 3 1.5e mix f. cr
: order {: F: x y F: z :} x f. y . z f. ; 1e 2 3e order cr
\ > 5.
\ > 9.
\ > 1. 2 3.

\ case: memory: a double is a cell, a single four machine bytes
create m 16 allot
1e m f! m @ hex u. decimal m f@ f. cr
1.5e m sf! m c@ hex . m 1+ c@ . decimal m sf@ f. 0.1e m sf! m sf@ f. cr
2e m df! m df@ f. 1 floats . 1 sfloats . 1 dfloats . m float+ m - . m sfloat+ m - . cr
1 sfaligned . 5 sfaligned . 9 faligned . 9 dfaligned . cr
begin-structure s  ffield: s.a  sffield: s.b  dffield: s.c  end-structure
0 s.a . 0 s.b . 0 s.c . s . cr
\ > 3FF0000000000000 1.
\ > 3F C0 1.5 0.100000001490116
\ > 2. 8 4 8 8 4
\ > 4 8 16 16
\ > 0 8 16 24

\ case: environmental queries
s" FLOATING" environment? . . s" FLOATING-EXT" environment? . .
s" FLOATING-STACK" environment? . . s" MAX-FLOAT" environment? . fs. cr
\ > -1 -1 -1 -1 -1 1022 -1 1.79769313486232E308
