; file_size: writes a line to the file size.txt, opens it again, and prints its size
; in bytes; every result code is checked.
.equ WRITE_TEXT 2               ; access modes: "w" and "r"
.equ READ_TEXT 0

file_size:
        lit name lit name.len lit WRITE_TEXT sys open_file call check_ior  ; ( fid )
        dup lit line lit line.len rot sys write_line call check_ior
        sys close_file call check_ior
        lit name lit name.len lit READ_TEXT sys open_file call check_ior   ; ( fid )
        dup sys file_size call check_ior drop                               ; ( fid u )
        lit size lit size.len call type call print_unsigned call newline
        sys close_file call check_ior
        sys exit

        .text name "size.txt"
        .text line "hello, file"
        .text size "size.txt holds "

.include "print.qasm"
.include "ior.qasm"
