; matrix: multiplies two N x N matrices of pseudo-random cells, REPEAT times, products
; modulo 2^64; prints the sum of c[i][j] * (i * N + j + 1) over the product (modulo 2^64).
.equ N 80
.equ ROW N*8                    ; bytes per row
.equ MA 0x20000                 ; free memory between the program and the data stack
.equ MB MA+N*ROW
.equ MC MB+N*ROW
.equ MC_END MC+N*ROW
.equ REPEAT 15
.equ SEED 12345
.equ LCG_A 6364136223846793005  ; x' = x * LCG_A + LCG_C modulo 2^64; a cell gets x' >> 40
.equ LCG_C 1442695040888963407

        lit SEED lit MA lit MC call fill drop   ; a and b lie side by side
        lit REPEAT
again:
        >r call multiply r>
        lit -1 + dup 0= 0branch again
        drop
        0 lit MC                        ; ( sum a )
check:
        dup @ over lit MC negate + lit 3 rshift 1 + um* drop  ; ( sum a c*(index+1) )
        rot + swap cell +
        dup lit MC_END u< 0= 0branch check
        drop call print_unsigned call newline
        sys exit

; fill ( x a end -- x' ): the cells from a up to end from successive steps of the generator.
fill:
        >r
fill_next:                              ; ( x a ) R: end
        swap lit LCG_A um* drop lit LCG_C +     ; ( a x' )
        dup lit 40 rshift rot ! cell +          ; ( x' a+8 )
        dup r@ u< 0= 0branch fill_next
        drop r> drop ret

; multiply ( -- ): c = a * b.
multiply:
        lit MC lit MA                   ; ( c row ), row the first cell of a row of a
next_row:
        lit MB                          ; ( c row column ), column the first cell of a column of b
next_column:
        over over 0 rot rot             ; ( c row column sum pa pb )
        over lit ROW + >r               ; R: the end of the row
inner:
        over @ over @ um* drop          ; ( sum pa pb a*b )
        >r rot r> + rot rot             ; ( sum' pa pb )
        lit ROW + swap cell + swap      ; ( sum' pa+8 pb+ROW )
        over r@ xor 0= 0branch inner
        drop drop r> drop               ; ( c row column sum )
        >r rot r> over ! drop cell + rot rot    ; ( c+8 row column )
        cell + dup lit MB+ROW xor 0= 0branch next_column
        drop lit ROW + dup lit MB xor 0= 0branch next_row
        drop drop ret

.include "print.qasm"
