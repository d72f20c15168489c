; The return stack and the gate selectors: rp@ on an empty return stack gives INITIAL_RP,
; and >r r> carry a cell across.
;; stdout: "1048576\n5\n"
        rp@ call print_decimal call newline
        lit 5 >r r> call print_decimal call newline
        sys exit
.include "../../examples/print.qasm"
