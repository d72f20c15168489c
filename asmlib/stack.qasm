; stack: room for deeper calls. The machine's return stack has 128 cells, from
; INITIAL_RP down to the first data-stack cell; deeper calls overwrite the data stack.
;
;   move_return_stack ( a -- )      moves the return stack, with what it holds, so that
;                                   it grows down from a (the first push writes the cell
;                                   at a - 8); returns to the caller on the moved stack
;
; Move it only with this routine: it keeps the bottom of the return stack in .bottom.

move_return_stack:              ; ( a )
        dup lit .to ! drop
        lit .bottom @ lit .from ! drop
        lit .bottom ! drop
.next:                          ; copies the cells from the bottom up to rp, deepest first
        lit .from @ rp@ xor 0branch .moved
        lit .from @ lit -8 + lit .from ! @ @        ; ( x ), the next cell up the stack
        lit .to @ lit -8 + lit .to ! @ ! drop       ; stored at the next cell of the new one
        jump .next
.moved:
        lit .to @ rp! ret       ; the return takes the caller's address from the new stack
.bottom: .cell INITIAL_RP
.from:  .cell 0
.to:    .cell 0
