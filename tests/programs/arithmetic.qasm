; Arithmetic through the operations' aliases, printed in decimal.
;; stdout: "42\n18446744073709551615\n7 1\n"
        lit 40 lit 2 + call print_unsigned call newline
        0 1 negate + call print_unsigned call newline      ; -1 as an unsigned number
        lit 15 0 lit 2 um/mod                             ; ( 1 7 ): remainder and quotient
        call print_unsigned lit ' ' sys emit call print_unsigned call newline
        sys exit
.include "print.qasm"
