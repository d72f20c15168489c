; lines: prints the text file input.txt line by line with SYS_READ_LINE, each line after
; its number. A line longer than LINE_MAX + 1 characters comes in pieces, one a line.
.equ LINE_BUFFER 0x10000        ; free memory between the program and the data stack
.equ LINE_MAX 4094              ; the buffer holds LINE_MAX + 2 bytes
.equ READ_TEXT 0                ; access mode "r"

lines:
        lit name lit name.len lit READ_TEXT sys open_file            ; ( fid ior )
        0branch .opened
        drop lit no_file lit no_file.len jump fail
.opened:
        lit file_id ! drop
.next_line:
        lit LINE_BUFFER lit LINE_MAX lit file_id @ sys read_line    ; ( u flag ior )
        0branch .read_ok
        drop drop lit no_read lit no_read.len jump fail
.read_ok:                       ; ( u flag ), the flag false at the end of the file
        0branch .last_piece
        call print_line
        jump .next_line
.last_piece:                    ; ( u ): a last line without a line feed, or nothing
        dup 0branch .done
        call print_line
        0
.done:
        drop
        lit file_id @ sys close_file drop
        sys exit

; print_line ( u -- ): the next line number, ": " and the u characters of the buffer.
print_line:
        lit line_number @ 1 + lit line_number ! @       ; ( u n )
        call print_unsigned
        lit separator lit separator.len call type
        lit LINE_BUFFER swap call type
        jump newline

; fail ( c-addr u -- ): says what went wrong and ends the run.
fail:
        call type call newline sys exit

file_id: .cell 0
line_number: .cell 0
        .text separator ": "
        .text name "input.txt"
        .text no_file "lines: cannot open input.txt"
        .text no_read "lines: cannot read input.txt"

.include "print.qasm"
