; count_to_ten: prints the numbers from 1 to 10, one a line.
        1                               ; ( n )
next:
        dup call print_unsigned call newline
        1 + dup lit 11 xor 0branch done ; on while n is not 11
        jump next
done:
        drop sys exit

.include "print.qasm"
