; read_line from the library: each line's length and text, a line longer than the buffer
; cut to its size (the rest dropped), an empty line, a last line without a line feed, and
; -1 for every read after the end of input.
;; stdin: "first\n\nlonger than eight\nlast"
;; stdout: "5 [first]\n0 []\n8 [longer t]\n4 [last]\n-1\n-1\n"
.equ BUFFER 0x10000
.equ SIZE 8
main:
        lit BUFFER lit SIZE call read_line          ; ( u )
        dup lit -1 xor 0branch .end
        dup call print_signed call space
        lit '[' sys emit lit BUFFER swap call type lit ']' sys emit call newline
        jump main
.end:
        call print_signed call newline
        lit BUFFER lit SIZE call read_line call print_signed call newline
        sys exit
.include "print.qasm"
.include "read.qasm"
