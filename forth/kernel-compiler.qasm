; The compiler of the Forth kernel: placing slots, literals, inlined words, calls,
; branches, jumps and returns, making headers, and : ; [ ] immediate. The kernel's
; variables v_open ... v_csp (kernel.qasm) hold its state; docs/forth-internals.md
; describes the machine words that it makes.

.equ KIND_NONE      0           ; what the compiler placed last
.equ KIND_PACKED    1
.equ KIND_CALL      2
.equ KIND_BRANCH    3

; (slot,) ( op -- ): one more slot; a new packed word when the open one is full
        header n_x_slot, n_x_include, "(slot,)"
x_slot:
        lit v_open @ 0branch sl_new
        dup lit OP_NEGATE xor 0branch sl_negate
sl_check:
        lit v_nslots @ lit (SLOT_COUNT - 1) u< 0branch sl_12
sl_add:
        lit v_nslots @ lit SLOT_WIDTH um* drop 1 + lshift lit v_open @ @ or lit v_open @ ! drop
        lit v_nslots @ 1 + lit v_nslots ! drop ret
sl_12:
        lit v_nslots @ lit (SLOT_COUNT - 1) xor 0branch sl_12b
        jump sl_new
sl_12b:
        dup lit LAST_SLOT_OPCODES u< 0branch sl_new
        jump sl_add
sl_negate:                              ; a negate after a lit slot negates the literal cell
        lit v_open @ @ 1 rshift
        lit v_nslots @ lit SLOT_WIDTH um* drop lit -SLOT_WIDTH + rshift lit SLOT_MASK and
        lit OP_LIT xor 0branch sl_fold
        jump sl_check
sl_fold:
        drop lit v_dp @ lit -CELL_SIZE + dup @ negate swap ! drop ret
sl_new:
        call x_here dup lit v_open ! drop lit v_last ! drop
        1 call x_comma 0 lit v_nslots ! drop
        lit KIND_PACKED lit v_lastkind ! drop
        jump sl_add

        header_flags n_x_literal, n_x_slot, "literal", F_IMMEDIATE | F_COMPILE_ONLY
x_literal:
        dup 0branch lt_zero
        dup 1 xor 0branch lt_one
        dup cell xor 0branch lt_cell
        lit OP_LIT call x_slot jump x_comma
lt_zero:
        drop lit OP_ZERO jump x_slot
lt_one:
        drop lit OP_ONE jump x_slot
lt_cell:
        drop lit OP_CELL jump x_slot

; (inline,) ( literals w -- ): the slots of the packed word w, each lit slot with the
; next cell from literals
        header n_x_inline, n_x_literal, "(inline,)"
x_inline:
        1 rshift lit SLOT_FIELD_MASK and
in_loop:
        dup 0branch in_done
        dup lit SLOT_MASK and dup 0branch in_skip
        dup lit OP_LIT xor 0branch in_lit
        call x_slot jump in_next
in_lit:
        drop swap dup @ call x_literal cell + swap jump in_next
in_skip:
        drop
in_next:
        lit SLOT_WIDTH rshift jump in_loop
in_done:
        drop drop ret

; (leaf?) ( w -- flag ): w is one packed word with the return flag whose slots touch
; neither the return stack nor the gate, so its slots can stand in place of a call
        header n_x_leaf, n_x_inline, "(leaf?)"
x_leaf:
        dup 1 and 0branch lf_no
        dup 0 < 0branch lf_no
        1 rshift lit SLOT_FIELD_MASK and
lf_loop:
        dup 0branch lf_yes
        dup lit SLOT_MASK and
        dup lit OP_GATE xor 0branch lf_no2
        dup lit OP_TO_R xor 0branch lf_no2
        dup lit OP_R_FETCH xor 0branch lf_no2
        dup lit OP_R_FROM xor 0branch lf_no2
        drop lit SLOT_WIDTH rshift jump lf_loop
lf_no2:
        drop
lf_no:
        drop 0 ret
lf_yes:
        drop 0 0= ret

; A host service word (F_HOST_SERVICE, float.fs) is a call of the check that the services
; are there, then the packed word of its operation with its literals: with the services,
; compile, places it through (service-hook) (float.fs joins it to the call before), else
; a call.
        header n_x_compile_comma, n_x_leaf, "compile,"
x_compile_comma:
        dup lit -HEADER_INLINE_BACK + @ dup 0branch cc_try
        over lit -HEADER_INFO_BACK + @ lit F_HOST_SERVICE and 0branch x_inline
        lit v_services @ 0branch cc_call
        lit v_svchook @ >r ret
cc_call:
        drop jump x_call_comma
cc_try:
        drop dup @ call x_leaf 0branch x_call_comma
        dup cell + swap @ jump x_inline

; (service-hook)'s first action ( xt w -- ): the operation and its literals, in place
x_place_service:
        swap lit 16 + swap jump x_inline

; (call,) ( xt -- ): a call word
        header n_x_call_comma, n_x_compile_comma, "(call,)"
x_call_comma:
        lit v_lastkind @ lit KIND_PACKED xor 0branch cl_prev
        0 jump cl_set
cl_prev:
        lit v_last @
cl_set:
        lit v_prev ! drop lit v_nslots @ lit v_prevslots ! drop
        0 lit v_open ! drop
        call x_here lit v_last ! drop
        lit KIND_CALL lit v_lastkind ! drop
        jump x_comma

; (branch,) ( target -- ): a branch word (taken when the popped cell is zero)
        header n_x_branch_comma, n_x_call_comma, "(branch,)"
x_branch_comma:
        0 lit v_open ! drop
        call x_here lit v_last ! drop
        lit KIND_BRANCH lit v_lastkind ! drop
        lit BRANCH_BIT or jump x_comma

; (jump,) ( target -- ): a 0 slot and a branch word
        header n_x_jump_comma, n_x_branch_comma, "(jump,)"
x_jump_comma:
        lit OP_ZERO call x_slot jump x_branch_comma

; (target) ( -- a ): here becomes a branch target: a new word starts here
        header n_x_target, n_x_jump_comma, "(target)"
x_target:
        0 lit v_open ! drop 0 lit v_lastkind ! drop lit v_dp @ ret

; (exit,) ( -- ): a return: the return flag of the last packed word, a call turned into
; a jump, or a return word
        header n_x_exit_comma, n_x_target, "(exit,)"
x_exit_comma:
        lit v_lastkind @ dup lit KIND_PACKED xor 0branch ex_packed
        lit KIND_CALL xor 0branch ex_call
        lit RETURN_WORD call x_comma jump ex_done
ex_packed:
        drop lit v_last @ dup @ lit RETURN_FLAG or swap ! drop jump ex_done
ex_call:
        lit v_prev @ 0branch ex_in_place
        lit v_prevslots @ lit (SLOT_COUNT - 1) u< 0branch ex_in_place
        lit OP_ZERO lit v_prevslots @ lit SLOT_WIDTH um* drop 1 + lshift
        lit v_prev @ @ or lit v_prev @ ! drop
        lit v_last @ dup @ lit BRANCH_BIT or swap ! drop jump ex_done
ex_in_place:
        lit v_last @ dup @ lit BRANCH_BIT or call x_comma
        lit ZERO_WORD swap ! drop
ex_done:
        0 lit v_open ! drop 0 lit v_lastkind ! drop ret

        header_flags n_x_exit, n_x_exit_comma, "exit", F_IMMEDIATE | F_COMPILE_ONLY
x_exit:
        jump x_exit_comma

; (header) ( c-addr u -- ): a header for the name, linked into the current wordlist by
; (reveal)
        header n_x_header, n_x_exit, "(header)"
x_header:
        dup 0branch hd_empty
        dup lit 256 u< 0branch hd_long
        call x_align
        call x_here dup lit v_def_start ! drop dup lit v_latest_nt ! drop lit v_pending ! drop
        lit v_src_line @ lit v_def_line ! drop
        lit v_current @ @ call x_comma
        dup call x_ccomma
hd_copy:
        dup 0branch hd_done
        over c@ call x_ccomma swap 1 + swap lit -1 + jump hd_copy
hd_done:
        drop drop call x_align
        0 call x_comma lit v_latest_nt @ cell + c@ call x_comma
        call x_here lit v_latest_xt ! drop ret
hd_empty:
        lit -16 jump x_throw
hd_long:
        lit -19 jump x_throw

        header n_x_reveal, n_x_header, "(reveal)"
x_reveal:
        lit v_pending @ dup 0branch rv_none
        lit v_current @ ! drop 0 lit v_pending ! drop 0 lit v_def_start ! drop ret
rv_none:
        drop 0 lit v_def_start ! drop ret

        header n_x_immediate, n_x_reveal, "immediate"
x_immediate:
        lit v_latest_xt @ lit -HEADER_INFO_BACK + dup @ lit F_IMMEDIATE or swap ! drop ret

        header n_x_rbracket, n_x_immediate, "]"
x_rbracket:
        0 0= lit v_state ! drop ret

        header_flags n_x_lbracket, n_x_rbracket, "[", F_IMMEDIATE
x_lbracket:
        0 lit v_state ! drop ret

        header n_x_colon, n_x_lbracket, ":"
x_colon:
        call x_parse_name call x_header
        0 lit v_open ! drop 0 lit v_lastkind ! drop
        sp@ lit v_csp ! drop jump x_rbracket

        header_flags n_x_semicolon, n_x_colon, ";", F_IMMEDIATE | F_COMPILE_ONLY
x_semicolon:
        sp@ lit v_csp @ xor 0branch semi_ok
        lit -22 jump x_throw
semi_ok:
        call x_exit_comma call x_reveal jump x_lbracket
