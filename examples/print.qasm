; print: routines for the examples that print text and numbers (included, not run alone).
;
;   type ( c-addr u -- )        writes the u characters at c-addr
;   newline ( -- )              writes a line feed
;   print_decimal ( u -- )      writes u in decimal, as an unsigned number

type:                           ; ( c-addr u )
        dup 0branch type_done
        over c@ sys emit
        lit -1 + swap 1 + swap  ; ( c-addr+1 u-1 )
        jump type
type_done:
        drop drop ret

newline:
        lit '\n' sys emit ret

; Each um/mod by 10 leaves the next digit, from the last one, as its remainder; the digits
; are stored downwards from digits_end and then typed.
print_decimal:                  ; ( u )
        lit digits_end lit cursor ! drop
next_digit:                     ; ( u )
        0 lit 10 um/mod         ; ( remainder quotient )
        swap lit '0' +          ; ( quotient char )
        lit cursor @ lit -1 +   ; ( quotient char a )
        c! lit cursor ! drop    ; ( quotient ), the digit at a and a in cursor
        dup 0= 0branch next_digit
        drop
        lit cursor @ lit digits_end over negate +   ; ( a u )
        jump type

cursor: .cell 0
digits: .zero 24                ; 2^64 - 1 has 20 digits
digits_end:
