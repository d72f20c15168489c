; ior: the result codes of system calls (0 for success), in words.
;
;   check_ior ( ior -- )            nothing when ior is 0; otherwise writes
;                                   "error: MEANING (ior N)" and a line feed and ends the run
;   ior_text ( ior -- c-addr u )    the meaning of a result code, as text

.include "print.qasm"

check_ior:                      ; ( ior )
        dup 0branch .ok
        lit .error lit .error.len call type
        dup call ior_text call type
        lit .code lit .code.len call type
        call print_signed lit ')' sys emit call newline
        sys exit
.ok:
        drop ret
        .text .error "error: "
        .text .code " (ior "

ior_text:                       ; ( ior )
        dup 0branch .success
        dup lit IOR_IO_ERROR xor 0branch .io_error
        dup lit IOR_BAD_FILE_ID xor 0branch .bad_file_id
        dup lit IOR_BAD_NAME xor 0branch .bad_name
        dup lit IOR_BAD_MODE xor 0branch .bad_mode
        dup lit IOR_OPEN_FAILED xor 0branch .open_failed
        drop lit .unknown_text lit .unknown_text.len ret
.success:
        drop lit .success_text lit .success_text.len ret
.io_error:
        drop lit .io_error_text lit .io_error_text.len ret
.bad_file_id:
        drop lit .bad_file_id_text lit .bad_file_id_text.len ret
.bad_name:
        drop lit .bad_name_text lit .bad_name_text.len ret
.bad_mode:
        drop lit .bad_mode_text lit .bad_mode_text.len ret
.open_failed:
        drop lit .open_failed_text lit .open_failed_text.len ret
        .text .success_text "success"
        .text .io_error_text "input/output error"
        .text .bad_file_id_text "bad file id"
        .text .bad_name_text "bad file name"
        .text .bad_mode_text "bad access mode"
        .text .open_failed_text "the file cannot be opened"
        .text .unknown_text "unknown result code"
