; Writes a file with SYS_WRITE_LINE, reads it back with SYS_READ_FILE and prints it.
;; stdout: "hello, file\n"
;; file out.txt: "hello, file\n"
.equ BUFFER 0x20000
        lit name lit 7 lit 2 sys open_file 0branch written_open sys exit
written_open:                                   ; ( fid )
        lit fid ! drop
        lit text lit 11 lit fid @ sys write_line drop
        lit fid @ sys close_file drop
        lit name lit 7 0 sys open_file drop lit fid ! drop
        lit BUFFER lit 100 lit fid @ sys read_file drop   ; ( u )
        lit BUFFER swap call type
        lit fid @ sys close_file drop
        sys exit
fid:    .cell 0
name:   .string "out.txt"
text:   .string "hello, file"
        .align
.include "print.qasm"
