; copy: copies the file input.txt to output.txt in blocks of 4096 bytes. The names are
; fixed; a file that cannot be opened, read or written is reported on standard output.
.equ BLOCK_SIZE 4096
.equ BUFFER 0x10000             ; free memory between the program and the data stack
.equ READ_BINARY 1              ; access modes: "rb" and "wb"
.equ WRITE_BINARY 3

        lit input_name lit input_name_end-input_name lit READ_BINARY sys open_file  ; ( fid ior )
        0branch opened_input
        drop lit no_input lit no_input_end-no_input jump fail
opened_input:
        lit input_fid ! drop
        lit output_name lit output_name_end-output_name lit WRITE_BINARY sys open_file
        0branch opened_output
        drop lit no_output lit no_output_end-no_output jump fail
opened_output:
        lit output_fid ! drop
next_block:
        lit BUFFER lit BLOCK_SIZE lit input_fid @ sys read_file    ; ( u ior )
        0branch read_ok
        drop lit no_read lit no_read_end-no_read jump fail
read_ok:
        dup 0branch copied                                          ; ( u )
        lit BUFFER swap lit output_fid @ sys write_file             ; ( ior )
        0branch next_block
        lit no_write lit no_write_end-no_write jump fail
copied:
        drop
        lit input_fid @ sys close_file drop
        lit output_fid @ sys close_file drop
        sys exit

; fail ( c-addr u -- ): says what went wrong and ends the run.
fail:
        call type call newline sys exit

input_fid: .cell 0
output_fid: .cell 0
input_name: .string "input.txt"
input_name_end:
output_name: .string "output.txt"
output_name_end:
no_input: .string "copy: cannot open input.txt"
no_input_end:
no_output: .string "copy: cannot open output.txt"
no_output_end:
no_read: .string "copy: cannot read input.txt"
no_read_end:
no_write: .string "copy: cannot write output.txt"
no_write_end:
.align

.include "print.qasm"
