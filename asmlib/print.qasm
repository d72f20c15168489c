; print: writing text and numbers on standard output.
;
;   type ( c-addr u -- )        writes the u characters at c-addr
;   count ( c-addr -- c-addr+1 u )  the text of a counted string (.counted)
;   newline ( -- )              writes a line feed
;   space ( -- )                writes a space
;   print_unsigned ( u -- )     writes u in decimal, as an unsigned number
;   print_signed ( n -- )       writes n in decimal, with a '-' when it is negative
;   print_hex ( x -- )          writes x as 16 hex digits, upper case

type:                           ; ( c-addr u )
        dup 0branch .done
        over c@ sys emit
        lit -1 + swap 1 + swap  ; ( c-addr+1 u-1 )
        jump type
.done:
        drop drop ret

count:                          ; ( c-addr )
        dup 1 + swap c@ ret

newline:
        lit '\n' sys emit ret

space:
        lit ' ' sys emit ret

; Each um/mod by 10 leaves the next digit, from the last one, as its remainder; the digits
; are stored downwards from .digits_end and then typed.
print_unsigned:                 ; ( u )
        lit .digits_end lit .cursor ! drop
.next_digit:                    ; ( u )
        0 lit 10 um/mod         ; ( remainder quotient )
        swap lit '0' +          ; ( quotient char )
        lit .cursor @ lit -1 +  ; ( quotient char a )
        c! lit .cursor ! drop   ; ( quotient ), the digit at a and a in .cursor
        dup 0= 0branch .next_digit
        drop
        lit .cursor @ lit .digits_end over negate +    ; ( a u )
        jump type
.cursor: .cell 0
.digits: .zero 24               ; 2^64 - 1 has 20 digits
.digits_end:

print_signed:                   ; ( n )
        dup 0 < 0branch .positive
        lit '-' sys emit negate ; -2^63 stays itself and prints as 9223372036854775808
.positive:
        jump print_unsigned

print_hex:                      ; ( x )
        lit 16                  ; ( x digits-left )
.next:
        over lit 60 rshift call .digit
        swap lit 4 lshift swap lit -1 +
        dup 0branch .done
        jump .next
.done:
        drop drop ret
.digit:                         ; ( nibble ): writes its hex digit
        dup lit 10 u< 0branch .letter
        lit '0' + sys emit ret
.letter:
        lit ('A' - 10) + sys emit ret
