; loops: two nested counting loops; the inner one adds i xor j to a running sum, which is
; printed in decimal at the end.
.equ OUTER 4000
.equ INNER 4000
        0 0                             ; ( sum i )
outer:
        0                               ; ( sum i j )
inner:
        over over xor >r rot r> +       ; ( i j sum+(i^j) )
        rot rot 1 +                     ; ( sum i j+1 )
        dup lit INNER u< 0= 0branch inner
        drop 1 + dup lit OUTER u< 0= 0branch outer
        drop call print_unsigned call newline
        sys exit

.include "print.qasm"
