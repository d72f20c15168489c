; read: reading a line from the console (standard input).
;
;   read_line ( c-addr u1 -- u2 )   reads keys up to a line feed or the end of input and
;                                   stores the first u1 characters at c-addr, without the
;                                   line feed; u2 is the number stored, or -1 when the
;                                   input had ended before the first character.
;
; Characters past u1 are read and dropped, so that the next call starts on the next line.
; A last line without a line feed counts as a line; the call after it gives -1.

read_line:                      ; ( c-addr u1 )
        lit .room ! drop lit .buffer ! drop
        0 lit .count ! drop     ; the characters read, stored or not
.next:
        sys key                 ; ( char ), -1 at the end of input
        dup lit -1 xor 0branch .end
        dup lit '\n' xor 0branch .line_end
        lit .count @ lit .room @ u< 0branch .drop    ; no room left: the character is dropped
        lit .buffer @ lit .count @ + c!     ; ( a )
.drop:                          ; ( a ) or ( char )
        drop lit .count @ 1 + lit .count ! drop
        jump .next
.end:
        lit .count @ 0branch .nothing
.line_end:                      ; ( char )
        drop jump .stored
.nothing:                       ; ( -1 ), the end of input itself
        ret
.stored:                        ; ( -- u ): the smaller of .count and .room
        lit .count @ lit .room @ over over u< 0branch .full
        drop ret
.full:
        swap drop ret
.buffer: .cell 0
.room:  .cell 0
.count: .cell 0
