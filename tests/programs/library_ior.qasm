; ior from the library: the meaning of every result code, nothing from check_ior for 0,
; and for a failed open the report and the end of the run.
;; stdout: "success\ninput/output error\nbad file id\nbad file name\nbad access mode\nthe file cannot be opened\nunknown result code\nerror: the file cannot be opened (ior 200)\n"
main:
        lit .codes                                  ; ( a )
.next:
        dup @ call ior_text call type call newline
        cell + dup lit .codes_end xor 0branch .check
        jump .next
.check:
        drop
        0 call check_ior
        lit .missing lit .missing.len 0 sys open_file call check_ior    ; ( fid ior ), ior 200
        lit .wrong lit .wrong.len call type sys exit
.codes: .cell 0, IOR_IO_ERROR, IOR_BAD_FILE_ID, IOR_BAD_NAME, IOR_BAD_MODE, IOR_OPEN_FAILED, 7
.codes_end:
        .text .missing "missing.txt"
        .text .wrong "check_ior came back\n"
.include "ior.qasm"
.include "print.qasm"
