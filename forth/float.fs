\ Floating-Point and Floating-Point Extensions: IEEE-754 binary64 numbers, computed by
\ quarn-forth's host services (forth/host/float_services.cpp, docs/forth-host.md) on a
\ stack of their own in the machine's memory (FLOAT_STACK in forth/layout.hpp). A float is
\ a cell that holds a double's 64 bits, on the stack and in memory alike.
\
\ Each operation is a host service word: its code is a call of (service-check), which
\ throws -21 without the services (under plain quarn), then the packed word of the
\ service call [ lit lit gate ] and its literals. compile, places that packed word in a
\ definition when the services are there (the kernel's compile, and F_HOST_SERVICE), so a
\ compiled f+ is the service call alone.

\ ---- the system's variables (run-time data)
variable (precision)  15 (precision) !  \ significant digits of F. FE. FS.
variable (fvalues)  0 (fvalues) !       \ the latest fvalue's entry: link, xt, value

\ ---- host service words
: (service-check) ( -- ) (services) @ 0= if -21 throw then ;
\ (service) ( -- ): the latest definition, a call of (service-check) and one packed word
\ with its literals, becomes a host service word, whose inline word is the packed word
: (service) ( -- )
  (latest-xt) @ dup @ ['] (service-check) <> over cell+ @ PACKED_BIT and 0= or
  abort" (service): not a host service word"
  dup cell+ @ RETURN_FLAG invert and over HEADER_INLINE_BACK - !
  HEADER_INFO_BACK - dup @ F_HOST_SERVICE or swap ! ;
: (service-header) ( "name" -- ) parse-name (header) 0 (open) ! 0 (lastkind) !
  ['] (service-check) (call,) ;
: (service-end) ( -- ) (exit,) (reveal) (service) ;
: (service-call,) ( n -- ) \ compiles: host service n
  postpone literal GATE_HOST_SERVICE postpone literal ['] (gate) compile, ;
: (service:) ( n "name" -- ) (service-header) (service-call,) (service-end) ;
\ (argument:) ( x n "name" -- ): host service n with x as its argument
: (argument:) ( x n "name" -- ) (service-header) swap postpone literal (service-call,) (service-end) ;

\ ---- joined calls: compile, places a host service word's operation in the service call
\ placed right before it, when nothing was placed since and its service may follow another
\ (HOST_JOINING_SERVICES): its number goes into the next free byte of that call's number
\ cell, and one gate runs both. So fover fdup f* is one call.
variable (call-cell)  0 (call-cell) !  \ the number cell of the last service call placed
variable (call-word)                  \ the packed word of its gate
variable (call-bits)                  \   and that word's bits after the gate
variable (call-end)                   \ here after the call
OP_LIT OP_LIT SLOT_WIDTH lshift or OP_GATE 2 SLOT_WIDTH * lshift or 1 lshift PACKED_BIT or
constant (plain-call) \ the operation of a (service:) word: lit n lit GATE_HOST_SERVICE gate
: (joins?) ( n -- flag ) \ service n may follow another in one call
  HOST_FLOAT_FIRST - dup 0 [ HOST_FLOAT_LAST HOST_FLOAT_FIRST - 1+ ] literal within
  if HOST_JOINING_SERVICES swap rshift 1 and 0<> exit then drop false ;
: (call-open?) ( -- flag ) \ nothing placed since the last call, which has a byte free
  (call-cell) @ (def-start) @ u>  here (call-end) @ = and  (open) @ (call-word) @ = and
  (call-word) @ @ (call-bits) @ = and
  (call-cell) @ @ [ 64 HOST_NUMBER_BITS - ] literal rshift 0= and ;
: (join) ( n -- ) \ service n after those of the last call
  (call-cell) @ @ 0 begin 2dup rshift while HOST_NUMBER_BITS + repeat ( n numbers shift )
  rot swap lshift or (call-cell) @ ! ;
: (place-call) ( xt w -- ) \ the operation w of service word xt, its literals after xt's
  \ packed word; the number cell (the literal before lit GATE_HOST_SERVICE gate) noted
  0 (call-cell) !  swap 2 cells + swap  1 rshift SLOT_FIELD_MASK and
  begin ?dup while
    dup SLOT_MASK and ?dup if
      dup OP_LIT = if drop
        over @ dup postpone literal  HOST_FLOAT_FIRST u< 0=
        over SLOT_WIDTH rshift [ OP_LIT OP_GATE SLOT_WIDTH lshift or ] literal = and
        if here 1 cells - (call-cell) ! then  swap cell+ swap
      else (slot,) then
    then SLOT_WIDTH rshift
  repeat drop
  (open) @ dup (call-word) ! @ (call-bits) ! here (call-end) ! ;
: (compile-service) ( xt w -- ) \ compile, of a host service word
  dup (plain-call) = if
    over 2 cells + @ dup (joins?) (call-open?) and if (join) 2drop exit then drop
  then (place-call) ;
' (compile-service) (service-hook) !

\ ---- the floating-point stack
HOST_F_DEPTH (service:) fdepth ( -- +n )
HOST_F_DROP (service:) fdrop ( F: r -- )
HOST_F_DUP (service:) fdup ( F: r -- r r )
HOST_F_SWAP (service:) fswap ( F: r1 r2 -- r2 r1 )
HOST_F_OVER (service:) fover ( F: r1 r2 -- r1 r2 r1 )
HOST_F_ROT (service:) frot ( F: r1 r2 r3 -- r2 r3 r1 )
HOST_F_PICK (service:) fpick ( u -- ) ( F: ru ... r0 -- ru ... r0 ru )
HOST_F_ROLL (service:) froll ( u -- ) ( F: ru ru-1 ... r0 -- ru-1 ... r0 ru )
\ a float's bits to and from a cell
HOST_F_PUSH (service:) (cell>f) ( x -- ) ( F: -- r )
HOST_F_POP (service:) (f>cell) ( -- x ) ( F: r -- )
: (empty-fstack) ( -- ) FP0 FLOAT_STACK_POINTER ! 0 FLOAT_STACK_FAULT ! ;
\ after an error the floating-point stack is empty, as the data stack is
: (float-reset) ( -- ) [ action-of (on-reset) ] literal execute (empty-fstack) ;
' (float-reset) is (on-reset)
(empty-fstack)

\ ---- memory: a float (a double) is a cell, a single-precision float four bytes
HOST_F_FETCH (service:) f@ ( f-addr -- ) ( F: -- r )
HOST_F_STORE (service:) f! ( f-addr -- ) ( F: r -- )
HOST_F_FETCH (service:) df@ ( df-addr -- ) ( F: -- r )
HOST_F_STORE (service:) df! ( df-addr -- ) ( F: r -- )
HOST_SF_FETCH (service:) sf@ ( sf-addr -- ) ( F: -- r )
HOST_SF_STORE (service:) sf! ( sf-addr -- ) ( F: r -- )
: floats ( n1 -- n2 ) cells ;
: float+ ( f-addr1 -- f-addr2 ) cell+ ;
: faligned ( addr -- f-addr ) aligned ;
: falign ( -- ) align ;
: dfloats ( n1 -- n2 ) cells ;
: dfloat+ ( df-addr1 -- df-addr2 ) cell+ ;
: dfaligned ( addr -- df-addr ) aligned ;
: dfalign ( -- ) align ;
: sfloats ( n1 -- n2 ) 2 lshift ;
: sfloat+ ( sf-addr1 -- sf-addr2 ) 4 + ;
: sfaligned ( addr -- sf-addr ) 3 + -4 and ;
: sfalign ( -- ) here sfaligned here - allot ;
: ffield: ( n1 "name" -- n2 ) faligned 1 floats +field ;
: dffield: ( n1 "name" -- n2 ) dfaligned 1 dfloats +field ;
: sffield: ( n1 "name" -- n2 ) sfaligned 1 sfloats +field ;

\ ---- arithmetic
HOST_F_ADD (service:) f+ ( F: r1 r2 -- r3 )
HOST_F_SUBTRACT (service:) f- ( F: r1 r2 -- r3 )
HOST_F_MULTIPLY (service:) f* ( F: r1 r2 -- r3 )
HOST_F_DIVIDE (service:) f/ ( F: r1 r2 -- r3 )
HOST_F_MAX (service:) fmax ( F: r1 r2 -- r3 )
HOST_F_MIN (service:) fmin ( F: r1 r2 -- r3 )
HOST_F_NEGATE (service:) fnegate ( F: r1 -- r2 )
HOST_F_ABS (service:) fabs ( F: r1 -- r2 )
HOST_F_SQRT (service:) fsqrt ( F: r1 -- r2 )
HOST_F_FLOOR (service:) floor ( F: r1 -- r2 )
HOST_F_ROUND (service:) fround ( F: r1 -- r2 )
HOST_F_TRUNC (service:) ftrunc ( F: r1 -- r2 )
HOST_F_POWER (service:) f** ( F: r1 r2 -- r3 )
HOST_F_SIN (service:) fsin ( F: r1 -- r2 )
HOST_F_COS (service:) fcos ( F: r1 -- r2 )
HOST_F_TAN (service:) ftan ( F: r1 -- r2 )
HOST_F_SINCOS (service:) fsincos ( F: r1 -- r2 r3 )
HOST_F_ASIN (service:) fasin ( F: r1 -- r2 )
HOST_F_ACOS (service:) facos ( F: r1 -- r2 )
HOST_F_ATAN (service:) fatan ( F: r1 -- r2 )
HOST_F_ATAN2 (service:) fatan2 ( F: r1 r2 -- r3 )
HOST_F_SINH (service:) fsinh ( F: r1 -- r2 )
HOST_F_COSH (service:) fcosh ( F: r1 -- r2 )
HOST_F_TANH (service:) ftanh ( F: r1 -- r2 )
HOST_F_ASINH (service:) fasinh ( F: r1 -- r2 )
HOST_F_ACOSH (service:) facosh ( F: r1 -- r2 )
HOST_F_ATANH (service:) fatanh ( F: r1 -- r2 )
HOST_F_EXP (service:) fexp ( F: r1 -- r2 )
HOST_F_EXPM1 (service:) fexpm1 ( F: r1 -- r2 )
HOST_F_LN (service:) fln ( F: r1 -- r2 )
HOST_F_LNP1 (service:) flnp1 ( F: r1 -- r2 )
HOST_F_LOG (service:) flog ( F: r1 -- r2 )
HOST_F_ALOG (service:) falog ( F: r1 -- r2 )

\ ---- comparisons
FLOAT_LESS HOST_F_COMPARE (argument:) f< ( -- flag ) ( F: r1 r2 -- )
FLOAT_EQUAL HOST_F_COMPARE (argument:) f= ( -- flag ) ( F: r1 r2 -- )
FLOAT_GREATER HOST_F_COMPARE (argument:) f> ( -- flag ) ( F: r1 r2 -- )
FLOAT_LESS_EQUAL HOST_F_COMPARE (argument:) f<= ( -- flag ) ( F: r1 r2 -- )
FLOAT_GREATER_EQUAL HOST_F_COMPARE (argument:) f>= ( -- flag ) ( F: r1 r2 -- )
FLOAT_NOT_EQUAL HOST_F_COMPARE (argument:) f<> ( -- flag ) ( F: r1 r2 -- )
FLOAT_LESS HOST_F_COMPARE_ZERO (argument:) f0< ( -- flag ) ( F: r -- )
FLOAT_EQUAL HOST_F_COMPARE_ZERO (argument:) f0= ( -- flag ) ( F: r -- )
FLOAT_GREATER HOST_F_COMPARE_ZERO (argument:) f0> ( -- flag ) ( F: r -- )
FLOAT_LESS_EQUAL HOST_F_COMPARE_ZERO (argument:) f0<= ( -- flag ) ( F: r -- )
FLOAT_GREATER_EQUAL HOST_F_COMPARE_ZERO (argument:) f0>= ( -- flag ) ( F: r -- )
FLOAT_NOT_EQUAL HOST_F_COMPARE_ZERO (argument:) f0<> ( -- flag ) ( F: r -- )
HOST_F_PROXIMATE (service:) f~ ( -- flag ) ( F: r1 r2 r3 -- )

\ ---- integers
HOST_F_FROM_DOUBLE (service:) d>f ( d -- ) ( F: -- r )
HOST_F_TO_DOUBLE (service:) f>d ( -- d ) ( F: r -- )
HOST_F_FROM_SINGLE (service:) s>f ( n -- ) ( F: -- r )
HOST_F_TO_SINGLE (service:) f>s ( -- n ) ( F: r -- )

\ ---- defining words. A float constant is a host service word of its own: its code pushes
\ its bits, and compile, places that in a definition. So is an fvalue's fetch, whose cell
\ lies before its header, in an entry of the (fvalues) list: link, xt, the value.
: fliteral ( F: r -- ) (f>cell) postpone literal ['] (cell>f) compile, ; immediate compile-only
: fconstant ( F: r -- ) ( "name" -- )
  (f>cell) (service-header) postpone literal ['] (cell>f) compile, (service-end) ;
: fvariable ( "name" -- ) create 0 , ; \ a created word's body is cell aligned: float aligned
: fvalue ( F: r -- ) ( "name" -- )
  align here (fvalues) @ , 0 , (fvalues) ! here 1 floats allot dup f!
  (service-header) postpone literal ['] f@ compile, (service-end)
  (latest-xt) @ (fvalues) @ cell+ ! ;
: (fvalue-cell) ( xt -- f-addr | 0 ) \ the value of an fvalue, 0 for any other word
  (fvalues) @ begin dup while 2dup cell+ @ = if nip 2 cells + exit then @ repeat nip ;
' to constant (float-to-before)
: to ( i*x "name" -- ) \ for fvalues; every other name goes to the TO before
  >in @ parse-name find-name ?dup if
    name>xt (fvalue-cell) ?dup if nip state @ if postpone literal postpone f! else f! then exit then
  then >in ! state @ if postpone to else (float-to-before) execute then ; immediate
\ floating-point locals (locals.fs): the local's cell holds the float
:noname ( -- ) postpone f@ ; is (float-local@,)
:noname ( -- ) postpone f! ; is (float-local!,)

\ ---- text: >float, and floating-point numbers in the text interpreter when BASE is
\ decimal: [sign]digits[.digits0]E[sign]digits0 (E or e), 1e 1.5e3 -0e
HOST_F_FROM_TEXT (service:) >float ( c-addr u -- true | false ) ( F: -- r | )
: (skip-digits) ( c-addr u -- c-addr' u' n ) \ n digits skipped
  0 >r begin dup while over c@ [char] 0 - 10 u< while 1 /string r> 1+ >r repeat then r> ;
: (skip-sign) ( c-addr u -- c-addr' u' )
  dup if over c@ dup [char] + = swap [char] - = or if 1 /string then then ;
: (float-text?) ( c-addr u -- flag ) \ the text interpreter's form of a float
  (skip-sign) (skip-digits) 0= if 2drop false exit then
  dup if over c@ [char] . = if 1 /string (skip-digits) drop then then
  dup 0= if 2drop false exit then
  over c@ 32 or [char] e <> if 2drop false exit then 1 /string
  (skip-sign) (skip-digits) drop nip 0= ;
: (float-fault) ( -- ) \ throws the fault a service noted
  FLOAT_STACK_FAULT @ ?dup if 0 FLOAT_STACK_FAULT ! throw then ;
: (float-number) ( c-addr u -- i*x true | false )
  base @ 10 = if 2dup (float-text?) if
    >float 0= if (float-fault) false exit then
    state @ if postpone fliteral then true exit
  then then [ (number-hook) @ ] literal execute ;
' (float-number) (number-hook) !

\ ---- output: represent, and F. FE. FS. with PRECISION significant digits
HOST_F_REPRESENT (service:) represent ( c-addr u -- n flag1 flag2 ) ( F: r -- )
: precision ( -- u ) (precision) @ ;
: set-precision ( u -- ) 1 max FLOAT_DIGITS_SIZE min (precision) ! ;
: (digits) ( -- c-addr ) FLOAT_DIGITS_START ;
: (represent) ( F: r -- ) ( -- n flag1 true | flag1 false ) \ the digits at (digits)
  (digits) precision represent dup 0= if rot drop then ;
: (.sign) ( flag -- ) if [char] - emit then ;
: (.nonfinite) ( flag1 -- ) \ an infinity or a NaN, as represent names it
  (.sign) (digits) c@ [char] i = if ." inf " else ." nan " then ;
: (zeros) ( n -- ) 0 max 0 ?do [char] 0 emit loop ;
: (.exponent) ( n -- ) [char] E emit base @ >r decimal 0 .r r> base ! ;
: (significant) ( -- u ) \ the digits but for trailing zeros
  precision begin dup while dup 1- (digits) + c@ [char] 0 = while 1- repeat then ;
: f. ( F: r -- ) \ [-]digits.digits0, the zeros after the last significant digit left out
  (represent) 0= if (.nonfinite) exit then (.sign) (significant) {: n u :}
  n 0> if
    (digits) n u min type n u - (zeros) [char] . emit
    u n > if (digits) n + u n - type then
  else ." 0." n negate (zeros) (digits) u type then space ;
: fs. ( F: r -- ) \ [-]digit.digits0E[-]digits
  (represent) 0= if (.nonfinite) exit then (.sign)
  (digits) 1 type [char] . emit (digits) 1+ precision 1- type 1- (.exponent) space ;
: fe. ( F: r -- ) \ [-]digits.digits0E[-]digits, 1 to 3 digits before the point and an
  \ exponent that is a multiple of three
  (represent) 0= if (.nonfinite) exit then (.sign) 1- dup 3 mod 1+ {: e k :}
  (digits) k precision min type k precision - (zeros) [char] . emit
  precision k > if (digits) k + precision k - type then e k 1- - (.exponent) space ;
: f.s ( -- ) \ the floating-point stack, its top on the right
  ." <" fdepth 0 .r ." > " fdepth 0 ?do fdepth i - 1- fpick fs. loop ;

\ ---- environmental queries, under quarn-forth (under plain quarn there are no floats)
: environment? ( c-addr u -- false | i*x true )
  (services) @ if
    2dup s" FLOATING" (str=) if 2drop true true exit then
    2dup s" FLOATING-EXT" (str=) if 2drop true true exit then
    2dup s" FLOATING-STACK" (str=) if 2drop FLOAT_STACK_CELLS true exit then
    2dup s" MAX-FLOAT" (str=) if 2drop $7FEFFFFFFFFFFFFF (cell>f) true exit then
  then environment? ;
