; fib: fib(35) by the doubly recursive definition, printed in decimal.
.equ N 35
        lit N call fib
        call print_unsigned call newline
        sys exit

; fib ( n -- fib(n) ): n itself below 2, else fib(n-1) + fib(n-2).
fib:
        dup lit 2 u< 0branch fib_recurse
        ret
fib_recurse:
        dup lit -1 + call fib           ; ( n fib(n-1) )
        swap lit -2 + call fib          ; ( fib(n-1) fib(n-2) )
        + ret

.include "print.qasm"
