; The printing routines of the library: signed and unsigned decimal at both ends of their
; range, hex cells, a counted string, a space, a text by the print_text macro.
;; stdout: "0 -1 42 -9223372036854775808 9223372036854775807\n0 18446744073709551615\n0000000000000000 0123456789ABCDEF FFFFFFFFFFFFFFFF\ncounted\ntext\n"
.include "macros.qasm"
main:
        0 call print_signed call space
        lit -1 call print_signed call space
        lit 42 call print_signed call space
        lit (1 << 63) call print_signed call space
        lit ~(1 << 63) call print_signed call newline
        0 call print_unsigned call space
        lit -1 call print_unsigned call newline
        0 call print_hex call space
        lit 0x0123456789ABCDEF call print_hex call space
        lit -1 call print_hex call newline
        lit .word call count call type call newline
        print_text .text
        call newline
        sys exit
.word:  .counted "counted"
        .text .text "text"
.include "print.qasm"
