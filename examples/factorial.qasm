; factorial: prints n! for n from 0 to 20, computed by a recursive routine of call words.
        0                       ; ( n )
next:
        dup call print_unsigned
        lit equals lit equals.len call type
        dup call factorial call print_unsigned call newline
        1 + dup lit 21 xor 0= 0branch next
        drop sys exit

; factorial ( n -- n! ): 0! is 1, and n! is n times (n-1)!. um* leaves the product in two
; cells; up to 20! the high one is 0.
factorial:
        dup 0branch base                ; ( n )
        dup lit -1 + call factorial     ; ( n (n-1)! )
        um* drop ret
base:
        drop 1 ret

        .text equals "! = "

.include "print.qasm"
