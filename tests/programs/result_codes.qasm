; Opening files leaves result codes: 0 for a file that is there, +200 for a missing one,
; and IOR_BAD_NAME, a predefined constant, for a name with a '/'.
;; given present.txt: "x"
;; stdout: "0\n200\nyes\n"
        lit present lit 11 0 sys open_file          ; ( fid ior )
        call print_unsigned call newline drop
        lit missing lit 11 0 sys open_file
        call print_unsigned call newline drop
        lit bad lit 5 0 sys open_file               ; ( c-addr ior ): no fid on a bad name
        lit IOR_BAD_NAME xor 0branch named
        sys exit
named:  drop lit yes lit 4 call type sys exit
present: .string "present.txt"
missing: .string "missing.txt"
bad:    .string "a/b.c"
yes:    .string "yes\n"
        .align
.include "print.qasm"
