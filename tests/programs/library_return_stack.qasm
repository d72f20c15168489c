; move_return_stack from the library, one call deep: the routine that moved it returns on
; the moved stack, and calls 1000 deep (8000 bytes of return stack, far more than its 128
; cells) leave the data stack below the old return stack alone.
;; stdout: "moved\n1000\n7\n1\n"
.equ STACK_TOP 0x80000
main:
        lit 7                                       ; a mark on the data stack
        call .setup
        lit 1000 call .depth call print_unsigned call newline
        call print_unsigned call newline            ; the mark
        rp@ lit STACK_TOP xor 0= 1 and call print_unsigned call newline   ; every call returned
        sys exit
.setup:
        lit STACK_TOP call move_return_stack
        lit .moved lit .moved.len call type call newline
        ret
.depth:                                             ; ( n -- n ), n calls deep
        dup 0branch .bottom
        lit -1 + call .depth 1 + ret
.bottom:
        ret
        .text .moved "moved"
.include "print.qasm"
.include "stack.qasm"
