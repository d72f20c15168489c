; uppercase: copies standard input to standard output line by line, with the letters a to z
; made upper case. Lines longer than the buffer are cut to its size.
.equ LINE 0x10000               ; a line buffer in free memory
.equ LINE_SIZE 1024

uppercase:
        lit LINE lit LINE_SIZE call read_line       ; ( u ), -1 at the end of input
        dup lit -1 xor 0branch .end
        lit LINE over call upper_text
        lit LINE swap call type call newline
        jump uppercase
.end:
        drop sys exit

; upper_text ( c-addr u -- ): makes the letters a to z of the text upper case.
upper_text:
        dup 0branch .done
        over c@ lit ('a' - 1) over u<           ; ( c-addr u char flag ): char >= 'a'
        over lit ('z' + 1) u< and               ; and char <= 'z'
        0branch .next
        lit ('A' - 'a') + rot swap over c! rot swap     ; ( c-addr u c-addr )
.next:                                          ; ( c-addr u x )
        drop lit -1 + swap 1 + swap
        jump upper_text
.done:
        drop drop ret

.include "print.qasm"
.include "read.qasm"
