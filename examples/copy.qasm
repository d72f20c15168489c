; copy: copies the file input.txt to output.txt in blocks of 4096 bytes. The names are
; fixed; a file that cannot be opened, read or written is reported on standard output.
.equ BLOCK_SIZE 4096
.equ BUFFER 0x10000             ; free memory between the program and the data stack
.equ READ_BINARY 1              ; access modes: "rb" and "wb"
.equ WRITE_BINARY 3

copy:
        lit input_name lit input_name.len lit READ_BINARY sys open_file    ; ( fid ior )
        0branch .opened_input
        drop lit no_input lit no_input.len jump fail
.opened_input:
        lit input_fid ! drop
        lit output_name lit output_name.len lit WRITE_BINARY sys open_file
        0branch .opened_output
        drop lit no_output lit no_output.len jump fail
.opened_output:
        lit output_fid ! drop
.next_block:
        lit BUFFER lit BLOCK_SIZE lit input_fid @ sys read_file    ; ( u ior )
        0branch .read_ok
        drop lit no_read lit no_read.len jump fail
.read_ok:
        dup 0branch .copied                                         ; ( u )
        lit BUFFER swap lit output_fid @ sys write_file             ; ( ior )
        0branch .next_block
        lit no_write lit no_write.len jump fail
.copied:
        drop
        lit input_fid @ sys close_file drop
        lit output_fid @ sys close_file drop
        sys exit

; fail ( c-addr u -- ): says what went wrong and ends the run.
fail:
        call type call newline sys exit

input_fid: .cell 0
output_fid: .cell 0
        .text input_name "input.txt"
        .text output_name "output.txt"
        .text no_input "copy: cannot open input.txt"
        .text no_output "copy: cannot open output.txt"
        .text no_read "copy: cannot read input.txt"
        .text no_write "copy: cannot write output.txt"

.include "print.qasm"
