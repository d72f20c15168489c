; The return stack and the gate selectors: rp@ on an empty return stack gives INITIAL_RP,
; and >r r> carry a cell across.
;; stdout: "1048576\n5\n"
        rp@ call print_unsigned call newline
        lit 5 >r r> call print_unsigned call newline
        sys exit
.include "print.qasm"
