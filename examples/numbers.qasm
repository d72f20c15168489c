; numbers: prints a table of numbers in decimal, one a line; um/mod does the dividing
; (see print_unsigned in print.qasm).
        lit numbers             ; ( a )
next:
        dup @ call print_unsigned call newline
        cell +
        dup lit numbers_end xor 0= 0branch next
        drop sys exit

numbers: .cell 0, 7, 42, 1000, 65536, 1234567890, 0xFFFFFFFF, 1 << 63, -1
numbers_end:

.include "print.qasm"
