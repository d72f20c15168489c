; bubble: fills COUNT cells with pseudo-random numbers, sorts them by bubble sort in
; ascending order, and prints the sum of a[i] * (i + 1) over the sorted cells (modulo 2^64).
.equ ARRAY 0x20000              ; free memory between the program and the data stack
.equ COUNT 4000
.equ END ARRAY+COUNT*8
.equ SEED 12345
.equ LCG_A 6364136223846793005  ; x' = x * LCG_A + LCG_C modulo 2^64; a cell gets x' >> 33
.equ LCG_C 1442695040888963407

        lit SEED lit ARRAY              ; ( x a )
fill:
        swap lit LCG_A um* drop lit LCG_C +     ; ( a x' )
        dup lit 33 rshift rot ! cell +          ; ( x' a+8 )
        dup lit END u< 0= 0branch fill
        drop drop

        lit END-8                       ; ( last ): each pass ends at last
pass:
        lit ARRAY                       ; ( last p )
step:
        dup @ over cell + @             ; ( last p x y )
        over over swap u< 0branch keep
        >r over cell + ! drop r> over ! drop    ; y < x: y at p, x at p+8
        jump next
keep:
        drop drop
next:
        cell + over over swap u< 0= 0branch step
        drop lit -8 + dup lit ARRAY xor 0= 0branch pass
        drop

        0 lit ARRAY                     ; ( sum a )
check:
        dup @ over lit ARRAY negate + lit 3 rshift 1 + um* drop  ; ( sum a a[i]*(i+1) )
        rot + swap cell +
        dup lit END u< 0= 0branch check
        drop call print_unsigned call newline
        sys exit

.include "print.qasm"
