; The Forth kernel: the image header, start-up, the dictionary primitives, the outer
; interpreter (parse, find, number, interpret, refill, include) and the exceptions, with
; the primitives (kernel-primitives.qasm) and the native code compiler
; (kernel-compiler.qasm). Everything else of the system is Forth source compiled by this
; kernel (forth/boot.fs lists the files). The memory map is in forth/layout.hpp.

.include "facts.qasm"           ; the memory map, the word format, the opcodes ...

; the machine words that the compiler and the Forth sources place
.equ SLOT_2         (SLOT_SHIFT + SLOT_WIDTH)   ; where slots 2 and 3 of a packed word start
.equ SLOT_3         (SLOT_2 + SLOT_WIDTH)
; a packed word that only returns
.equ RETURN_WORD    (RETURN_FLAG | PACKED_BIT)
; [ 0 ]: what a jump puts before its branch word
.equ ZERO_WORD      ((OP_ZERO << SLOT_SHIFT) | PACKED_BIT)
; [ lit 0 ]: a DOES> word, a jump to its code
.equ LIT_ZERO_WORD  ((OP_ZERO << SLOT_2) | (OP_LIT << SLOT_SHIFT) | PACKED_BIT)
; [ lit ret ]: a constant, a created word
.equ LIT_RET_WORD   ((OP_LIT << SLOT_SHIFT) | RETURN_WORD)
; [ lit @ ret ]: a value
.equ LIT_FETCH_RET_WORD ((OP_FETCH << SLOT_2) | LIT_RET_WORD)
; [ lit @ >r ret ]: a deferred word
.equ LIT_FETCH_TO_R_RET_WORD ((OP_TO_R << SLOT_3) | LIT_FETCH_RET_WORD)

; A word's header, the code follows it: the link (the previous header of its wordlist, 0 at
; the end), the name (a count byte and the characters, padded to a cell), the inline word
; (0 for none), and the info cell (the name's length, bits 0 to 7, and the F_ bits).
; `inline` is the line that places the inline word.
.macro word_header label, link, name, inline, flags
        .align
label:  .cell link
        .byte .length
        .string name
        .equ .length ($ - label - CELL_SIZE - 1)
        .align
        inline
        .cell .length | flags
.endm

; the header of a word without an inline word: header n_x_emit, n_x_execute, "emit"
.macro header label, link, name
        word_header label, link, name, .cell 0, 0
.endm

.macro header_flags label, link, name, flags
        word_header label, link, name, .cell 0, flags
.endm

; ---- the image header (forth/layout.hpp): a jump to start, the magic cell, the host block,
; the trap entry, the protected range, the source record and the copy of the data area
        jump start
        .org MAGIC_AT
        .cell FORTH_MAGIC
        .org HOST_BLOCK_ADDRESS_AT
        .cell HOST_BLOCK_START
        .org HOST_BLOCK_SIZE_AT
        .cell HOST_BLOCK_SIZE
        .org TRAP_ENTRY_AT
        .cell x_trap
        .org PROTECTED_START_AT
        .cell 0                         ; from the header on:
        .org PROTECTED_END_AT
        .cell dictionary                ;   the kernel; (seal) moves it to the system's end
        .org SOURCE_RECORD_AT
        .cell v_src_line
        .org DATA_COPY_AT
        .cell data_copy                 ; save-image writes the image's own copy here
        .org DATA_COPY_SIZE_AT
        .cell (data_copy_end - data_copy)
        .org IMAGE_HEADER_SIZE

; ---- the system's data area (SYSTEM_DATA in forth/layout.hpp): every cell that the system
; writes while it runs lies there, out of the protected range. The kernel's cells are
; assembled here and copied to the data area at the first start; the Forth sources add
; theirs after them ((data-room)). Each name is the address of its cell in the data area.
.macro data_cell name, value
        .equ name (SYSTEM_DATA_START + $ - data_copy)
        .cell value
.endm
data_copy:
        data_cell v_started, 0          ; set at the first start
        data_cell v_dp, dictionary      ; here
        data_cell v_dict_limit, DICTIONARY_END ; here stays below it; the heap lowers it (memory.fs)
        data_cell v_output, 0           ; emit and type write to this file id, or the console (0)
        data_cell v_char, 0             ; the character that emit writes to a file
        data_cell v_data_here, (SYSTEM_DATA_START + data_copy_end - data_copy)
        data_cell v_building, 1         ; the system is being built; (seal) clears it
        data_cell v_state, 0
        data_cell v_base, 10
        data_cell v_current, forth_wordlist ; the compilation wordlist
        data_cell v_norder, 1           ; the search order: count and wordlists,
        data_cell v_order, forth_wordlist ;   first searched first
        .zero (SEARCH_ORDER_SIZE - 1) * CELL_SIZE
        data_cell forth_wordlist, LAST_WORD ; a wordlist: its latest header, the next
        .cell 0                         ;   wordlist made, the header of its name
        .cell 0
        data_cell v_wordlists, forth_wordlist ; the latest wordlist made
        data_cell v_handler, 0          ; the innermost catch frame
        data_cell v_lp, LOCALS_START    ; the locals stack pointer
        data_cell v_errword, 0          ; the word that an error names
        .cell 0
        data_cell v_srcsp, SOURCE_STACK_START
        data_cell v_delim, 0
        data_cell v_emitted, 10         ; the last character written: a message starts a line
        data_cell v_restarting, 0       ; a restart since the console last gave a line
        data_cell v_trapped, 0          ; a trap is being thrown: throw tells the host
        data_cell v_trap_pc, 0          ; where the last trap stopped the machine,
        data_cell v_trap_address, 0     ;   and the address of a memory guard
; the current input source, its cells in the order of forth/layout.hpp (SOURCE_ID ...);
; (push-source) and (pop-source) save and restore it whole
        data_cell v_src_id, 0           ; 0 user input, -1 a string, else a file id
        data_cell v_src_addr, 0
        data_cell v_src_len, 0
        data_cell v_to_in, 0
        data_cell v_src_line, 0
        data_cell v_src_name, 0         ; the file name (c-addr u) for messages
        .cell 0
        data_cell v_src_buf, LINE_BUFFERS_START ; this level's line buffer
; the compiler
        data_cell v_open, 0             ; the open packed word, or 0
        data_cell v_nslots, 0           ; slots used in the last packed word
        data_cell v_last, 0             ; the last instruction word placed
        data_cell v_lastkind, 0         ; KIND_ of it; KIND_NONE after a branch target
        data_cell v_prev, 0             ; the packed word right before the last call, or 0
        data_cell v_prevslots, 0
        data_cell v_latest_xt, 0        ; the definition being compiled or made last
        data_cell v_latest_nt, 0
        data_cell v_pending, 0          ; a header to link at ; (0 = none)
        data_cell v_def_start, 0        ; where an unfinished definition began, or 0
        data_cell v_csp, 0              ; the data stack at : (checked at ;)
        data_cell v_def_line, 0         ; the source line where the last header began
        data_cell v_services, 0         ; the probe's flags, or 0 without quarn-forth's services
data_copy_end:

; A later start is a return or a jump to address 0 (a corrupt return address, an empty
; return stack): it is fatal.
start:
        lit SP0 sp! lit RP0 rp!
        lit v_started @ 0branch first_start
        lit restart_text lit restart_text.len
; fatal ( c-addr u -- ), with the stacks reset: a condition that no catch can take is said,
; with the file and line being read, and the restart word runs; a second one before the
; console gives a line ends the run (the system cannot recover)
fatal:
        lit LOCALS_START lit v_lp ! drop 0 lit v_handler ! drop
        lit v_trapped @ 0branch fatal_say
        0 lit v_trapped ! drop lit HOST_TRAP_DONE lit GATE_HOST_SERVICE gate
fatal_say:                              ; on a line of its own
        0 lit v_output ! drop
        lit v_emitted @ lit 10 xor 0branch fatal_where
        lit 10 call x_emit
fatal_where:                            ; under quarn-forth on standard error, after the output
        lit v_services @ 0branch fatal_line
        lit HOST_STDOUT_SLOT lit HOST_FLUSH_FILE lit GATE_HOST_SERVICE gate drop
        lit (HOST_STDERR_SLOT + 1) lit v_output ! drop
fatal_line:
        call say_where call x_type lit 10 call x_emit 0 lit v_output ! drop
        lit v_restarting @ 0branch restart_run
        1 jump x_bye_status
restart_run:
        1 lit v_restarting ! drop
        lit v_restart @ >r ret
; a throw with no catch frame (an error in the reporting of an error)
no_catch:
        lit SP0 sp! lit RP0 rp!
        lit no_catch_text lit no_catch_text.len jump fatal
; the first start: the data area from the image's copy of it (memory above the image is
; zero at load, so v_started is clear)
first_start:
        lit DATA_COPY_AT @ lit SYSTEM_DATA_START lit DATA_COPY_SIZE_AT @ 0 cell um/mod swap drop
        call copy_cells
        1 lit v_started ! drop
        lit v_boot @ >r ret             ; runs the start word; it never returns
        .text restart_text "fatal: the machine returned to address 0"
        .text no_catch_text "fatal: an error that nothing catches"
; the restart word of the kernel alone (the bootstrap): the run ends with status 1
restart_exit:
        1 jump x_bye_status

; say_where ( -- ): "FILE:LINE: " of the input source being read, when its name lies in
; memory and is not too long (after a return to address 0 the cells may hold anything)
say_where:
        lit v_src_name cell + @ dup 0branch sw_none
        dup lit NAME_BUFFER_SIZE u< 0branch sw_none
        lit v_src_name @ dup lit (MEMORY_SIZE - NAME_BUFFER_SIZE) u< 0branch sw_none2
        swap call x_type
        lit 58 call x_emit lit v_src_line @ call x_udot lit 58 call x_emit lit 32 jump x_emit
sw_none2:
        drop
sw_none:
        drop ret

        opcode_name_table
.include "kernel-primitives.qasm"

; ---- the hooks that the Forth sources set while the system is built: read only after it,
; so they stay in the protected range (every other variable is in the data area, above)
        .align
v_boot:      .cell boot_quit            ; the start word; the Forth sources set their own
v_restart:   .cell restart_exit         ; the word run after a return to address 0
v_numhook:   .cell number_boot          ; ( c-addr u -- i*x true | false )
v_report:    .cell 0                    ; reports a bootstrap error ( n -- ), once there is one
v_throwhook: .cell no_action            ; runs at each throw ( n -- n )
v_console:   .cell x_read_keys          ; reads a line of the console ( c-addr u1 -- u2 true | false )
v_svchook:   .cell x_place_service      ; compiles a host service word ( xt w -- )

        header n_v_state_w, LAST_PRIMITIVE, "state"
v_state_w: lit v_state ret
        header n_v_base_w, n_v_state_w, "base"
v_base_w: lit v_base ret
        header n_v_to_in_w, n_v_base_w, ">in"
v_to_in_w: lit v_to_in ret
        header n_v_dp_w, n_v_to_in_w, "dp"
v_dp_w: lit v_dp ret
        header n_v_current_w, n_v_dp_w, "current"
v_current_w: lit v_current ret
        header n_v_norder_w, n_v_current_w, "#order"
v_norder_w: lit v_norder ret
        header n_v_order_w, n_v_norder_w, "context"
v_order_w: lit v_order ret
        header n_forth_wordlist_w, n_v_order_w, "forth-wordlist"
forth_wordlist_w: lit forth_wordlist ret
        header n_v_wordlists_w, n_forth_wordlist_w, "(wordlists)"
v_wordlists_w: lit v_wordlists ret
        header n_v_handler_w, n_v_wordlists_w, "(handler)"
v_handler_w: lit v_handler ret
        header n_v_lp_w, n_v_handler_w, "(lp)"
v_lp_w: lit v_lp ret
        header n_v_numhook_w, n_v_lp_w, "(number-hook)"
v_numhook_w: lit v_numhook ret
        header n_v_errword_w, n_v_numhook_w, "(error-word)"
v_errword_w: lit v_errword ret
        header n_v_boot_w, n_v_errword_w, "(boot)"
v_boot_w: lit v_boot ret
        header n_v_src_w, n_v_boot_w, "(source)"
v_src_w: lit v_src_id ret
        header n_v_srcsp_w, n_v_src_w, "(source-stack)"
v_srcsp_w: lit v_srcsp ret
        header n_v_lastkind_w, n_v_srcsp_w, "(lastkind)"
v_lastkind_w: lit v_lastkind ret
        header n_v_open_w, n_v_lastkind_w, "(open)"
v_open_w: lit v_open ret
        header n_v_latest_xt_w, n_v_open_w, "(latest-xt)"
v_latest_xt_w: lit v_latest_xt ret
        header n_v_latest_nt_w, n_v_latest_xt_w, "(latest-nt)"
v_latest_nt_w: lit v_latest_nt ret
        header n_v_def_start_w, n_v_latest_nt_w, "(def-start)"
v_def_start_w: lit v_def_start ret
        header n_v_csp_w, n_v_def_start_w, "(csp)"
v_csp_w: lit v_csp ret
        header n_v_pending_w, n_v_csp_w, "(pending)"
v_pending_w: lit v_pending ret
        header n_v_throwhook_w, n_v_pending_w, "(throw-hook)"
v_throwhook_w: lit v_throwhook ret
        header n_v_report_w, n_v_throwhook_w, "(boot-report)"
v_report_w: lit v_report ret
        header n_v_emitted_w, n_v_report_w, "(last-emit)"
v_emitted_w: lit v_emitted ret
        header n_v_restart_w, n_v_emitted_w, "(restart)"
v_restart_w: lit v_restart ret
        header n_v_started_w, n_v_restart_w, "(started)"
v_started_w: lit v_started ret
        header n_v_def_line_w, n_v_started_w, "(def-line)"
v_def_line_w: lit v_def_line ret
        header n_v_console_w, n_v_def_line_w, "(console-line)"
v_console_w: lit v_console ret

        header n_v_dict_limit_w, n_v_console_w, "(dict-limit)"
v_dict_limit_w: lit v_dict_limit ret
        header n_v_data_here_w, n_v_dict_limit_w, "(data-here)"
v_data_here_w: lit v_data_here ret
        header n_v_building_w, n_v_data_here_w, "(building)"
v_building_w: lit v_building ret
        header n_v_trap_w, n_v_building_w, "(trap-place)"
v_trap_w: lit v_trap_pc ret

        header n_v_output_w, n_v_trap_w, "(output)"
v_output_w: lit v_output ret
        header n_v_services_w, n_v_output_w, "(services)"
v_services_w: lit v_services ret
        header n_v_svchook_w, n_v_services_w, "(service-hook)"
v_svchook_w: lit v_svchook ret

; ---- the memory map, for the Forth sources
        header n_c_host_block, n_v_svchook_w, "(host-block)"
c_host_block: lit HOST_BLOCK_START ret
        header n_c_scratch, n_c_host_block, "(scratch)"
c_scratch: lit SCRATCH_START ret
        header n_c_srcstack, n_c_scratch, "(source-stack-base)"
c_srcstack: lit SOURCE_STACK_START ret
        header n_c_srccells, n_c_srcstack, "(source-cells)"
c_srccells: lit SOURCE_CELLS ret
        header n_c_linebufs, n_c_srccells, "(line-buffers)"
c_linebufs: lit LINE_BUFFERS_START ret
        header n_c_locals_base, n_c_linebufs, "(locals-base)"
c_locals_base: lit LOCALS_START ret
        header n_c_locals_end, n_c_locals_base, "(locals-end)"
c_locals_end: lit LOCALS_END ret
        header n_c_sp0, n_c_locals_end, "(sp0)"
c_sp0: lit SP0 ret
        header n_c_rp0, n_c_sp0, "(rp0)"
c_rp0: lit RP0 ret
        header n_c_opnames, n_c_rp0, "(opcode-names)"
c_opnames: lit opcode_names ret

; the machine words that the Forth sources place themselves
        header n_c_op_lit, n_c_opnames, "(op-lit)"
c_op_lit: lit OP_LIT ret
        header n_c_return_word, n_c_op_lit, "(return-word)"
c_return_word: lit RETURN_WORD ret
        header n_c_jump_word, n_c_return_word, "(jump-word)"
c_jump_word: lit ZERO_WORD ret
        header n_c_lit_ret_word, n_c_jump_word, "(lit-ret-word)"
c_lit_ret_word: lit LIT_RET_WORD ret
        header n_c_lit_zero_word, n_c_lit_ret_word, "(lit-jump-word)"
c_lit_zero_word: lit LIT_ZERO_WORD ret
        header n_c_value_word, n_c_lit_zero_word, "(value-word)"
c_value_word: lit LIT_FETCH_RET_WORD ret
        header n_c_defer_word, n_c_value_word, "(defer-word)"
c_defer_word: lit LIT_FETCH_TO_R_RET_WORD ret

; ---- console and the end of the run
        header n_x_execute, n_c_defer_word, "execute"
x_execute:
        >r ret

        header n_x_emit, n_x_execute, "emit"
x_emit:
        lit v_output @ 0branch em_console
        lit v_char c! drop lit v_char 1 lit v_output @ lit -1 + sys write_file drop ret
em_console:
        dup lit v_emitted ! drop sys emit ret

        header n_x_key, n_x_emit, "key"
x_key:
        sys key ret

        header n_x_type, n_x_key, "type"
x_type:
        call x_check_range
        lit v_output @ 0branch ty_loop
        lit v_output @ lit -1 + sys write_file drop ret
ty_loop:
        dup 0branch ty_done
        over c@ dup lit v_emitted ! drop sys emit swap 1 + swap lit -1 + jump ty_loop
ty_done:
        drop drop ret

; (check-range) ( addr u -- addr u ): the u bytes from addr lie in memory, else -9 (so
; that a length of -1 is an error, not a run through all memory)
        header n_x_check_range, n_x_type, "(check-range)"
x_check_range:
        dup 0branch cr_ok
        over lit MEMORY_SIZE u< 0branch cr_bad
        over negate lit MEMORY_SIZE + over u< 0branch cr_ok
cr_bad:
        lit -9 jump x_throw
cr_ok:
        ret

        header n_x_bye_status, n_x_check_range, "(bye-status)"
x_bye_status:
        lit (HOST_BLOCK_START + HOST_STATUS) ! drop sys exit

        header n_x_bye, n_x_bye_status, "bye"
x_bye:
        0 jump x_bye_status

        header n_x_udot, n_x_bye, "(u.)"
x_udot:
        0 lit 10 um/mod
        dup 0branch ud_last
        call x_udot jump ud_digit
ud_last:
        drop
ud_digit:
        lit 48 + jump x_emit

        header n_x_dot, n_x_udot, "(.)"
x_dot:
        dup 0 < 0branch x_udot
        lit 45 call x_emit negate jump x_udot

; ---- the dictionary
        header n_x_here, n_x_dot, "here"
x_here:
        lit v_dp @ ret

; , and c, (and so every header and every word that the compiler places) are checked
; against the dictionary's limit: -8 when the cell or the byte does not fit below it
        header n_x_comma, n_x_here, ","
x_comma:
        lit v_dp @ dup cell + lit v_dict_limit @ swap u< 0branch cm_store
        drop lit -8 jump x_throw
cm_store:
        ! cell + lit v_dp ! drop ret

        header n_x_ccomma, n_x_comma, "c,"
x_ccomma:
        lit v_dp @ dup lit v_dict_limit @ u< 0branch cm_full
        c! 1 + lit v_dp ! drop ret
cm_full:
        drop lit -8 jump x_throw

        header n_x_align, n_x_ccomma, "align"
x_align:
        lit v_dp @ lit (CELL_SIZE - 1) + lit -CELL_SIZE and lit v_dp ! drop ret

; ---- exceptions
; catch ( i*x xt -- j*x 0 | i*x n ); the frame on the return stack: the data stack
; pointer, the locals pointer, the floating-point stack pointer, the outer handler. A
; fault of the floating-point stack that a host service noted is the xt's throw.
        header n_x_catch, n_x_align, "catch"
x_catch:
        call x_check_rp
        sp@ >r lit v_lp @ >r lit FLOAT_STACK_POINTER @ >r lit v_handler @ >r
        rp@ lit v_handler ! drop
        call x_execute
        call float_fault
        r> lit v_handler ! drop r> drop r> drop r> drop 0 ret

        header n_x_throw, n_x_catch, "throw"
x_throw:
        dup 0branch th_zero
        lit v_throwhook @ call x_execute
x_rethrow:
        lit v_handler @ dup 0branch no_catch
        rp!
        ; the return stack is back at the catch frame, the data stack inside its bounds:
        ; the host may guard them again. An interrupt held till now is thrown to the same
        ; frame, which is still whole.
        lit v_trapped @ 0branch th_frame
        0 lit v_trapped ! drop lit HOST_TRAP_DONE lit GATE_HOST_SERVICE gate
th_frame:
        r> lit v_handler ! drop r> lit FLOAT_STACK_POINTER ! drop r> lit v_lp ! drop
        r> swap >r sp! drop
        r> ret
th_zero:
        drop ret
no_action:
        ret

; float_fault ( -- ): throws the fault of the floating-point stack that a host service
; noted in FLOAT_STACK_FAULT (-44 or -45), if any
float_fault:
        lit FLOAT_STACK_FAULT @ dup 0branch ff_none
        0 lit FLOAT_STACK_FAULT ! drop jump x_throw
ff_none:
        drop ret

        header n_x_rethrow_w, n_x_throw, "(rethrow)"
x_rethrow_w:
        jump x_rethrow

; (trap) ( trap-pc address code -- ): the trap entry of the image header. After a trap
; quarn-forth enters the system here (docs/forth-host.md): the place is noted and the
; code thrown, so that catch sees it; throw tells the host when the trap is handled.
        header n_x_trap, n_x_rethrow_w, "(trap)"
x_trap:
        swap lit v_trap_address ! drop swap lit v_trap_pc ! drop
        1 lit v_trapped ! drop jump x_throw

        header n_same_chars, n_x_trap, "(same-chars)"
x_same_chars:
        jump same_chars

; ---- parsing
; (source-rest) ( -- a end ): the unparsed part of the input as an address range
source_rest:
        lit v_src_addr @ dup lit v_to_in @ + swap lit v_src_len @ + ret

        header n_x_parse_name, n_same_chars, "parse-name"
x_parse_name:
        call source_rest
pn_skip:
        over over u< 0branch pn_start
        over c@ lit 33 u< 0branch pn_start
        swap 1 + swap jump pn_skip
pn_start:
        over >r
pn_scan:
        over over u< 0branch pn_at_end
        over c@ lit 33 u< 0= 0branch pn_delim
        swap 1 + swap jump pn_scan
pn_delim:                               ; ( a end ) R: start
        drop dup 1 + jump pn_set
pn_at_end:
        drop dup
pn_set:                                 ; ( word-end next ) R: start
        lit v_src_addr @ negate + lit v_to_in ! drop
        r> swap over negate + ret

        header n_x_parse, n_x_parse_name, "parse"
x_parse:
        lit v_delim ! drop
        call source_rest over >r
p_scan:
        over over u< 0branch pn_at_end
        over c@ lit v_delim @ xor 0branch pn_delim
        swap 1 + swap jump p_scan

; ---- finding words
; lower ( char -- char' ): A to Z become a to z
lower:
        dup lit -65 + lit 26 u< lit 32 and + ret

; (name=) ( a1 u a2 -- flag ): the u characters at a1 and a2 are equal but for case
same_chars:
        over 0branch sc_true
        rot dup c@ call lower rot dup c@ call lower rot xor 0branch sc_next
        drop drop drop 0 ret
sc_next:
        1 + rot lit -1 + swap rot 1 + rot rot jump same_chars
sc_true:
        drop drop drop 0 0= ret

        header n_x_find_in, n_x_parse, "find-name-in"
x_find_in:
        @
fi_loop:
        dup 0branch fi_none
        over over cell + c@ xor 0branch fi_cmp
        @ jump fi_loop
fi_cmp:
        >r over over r@ lit (HEADER_NAME + 1) + call same_chars r> swap 0branch fi_next
        swap drop swap drop ret
fi_next:
        @ jump fi_loop
fi_none:
        drop drop drop 0 ret

        header n_x_find_name, n_x_find_in, "find-name"
x_find_name:
        lit v_order
fn_loop:
        dup lit -v_order + lit v_norder @ cell um* drop u< 0branch fn_none
        >r over over r@ @ call x_find_in
        dup 0branch fn_next
        r> drop swap drop swap drop ret
fn_next:
        drop r> cell + jump fn_loop
fn_none:
        drop drop drop 0 ret

        header n_x_name_to_xt, n_x_find_name, "name>xt"
x_name_to_xt:
        cell + dup c@ 1 + lit (CELL_SIZE - 1) + lit -CELL_SIZE and + lit HEADER_INLINE_BACK + ret

; ---- numbers (the bootstrap's own: an optional '-' and digits in base; the Forth
; sources install the full conversion through (number-hook))
        header n_x_digit, n_x_name_to_xt, "digit?"
x_digit:
        call lower
        dup lit 58 u< 0branch dg_alpha
        lit -48 + jump dg_check
dg_alpha:
        lit -87 +
dg_check:
        dup lit v_base @ u< ret

number_boot:
        0 lit v_delim ! drop
        over c@ lit 45 xor 0branch nb_minus
nb_start:
        dup 0branch nb_fail
        0 rot rot
nb_loop:
        dup 0branch nb_done
        over c@ call x_digit 0branch nb_fail4
        >r rot lit v_base @ um* drop r> + rot rot
        swap 1 + swap lit -1 + jump nb_loop
nb_minus:
        0 0= lit v_delim ! drop swap 1 + swap lit -1 + jump nb_start
nb_done:
        drop drop lit v_delim @ 0branch nb_positive
        negate
nb_positive:
        lit v_state @ 0branch nb_true
        call x_literal
nb_true:
        0 0= ret
nb_fail4:
        drop drop drop drop 0 ret
nb_fail:
        drop drop 0 ret

; ---- the outer interpreter
        header n_x_check_stacks, n_x_digit, "(check-stacks)"
x_check_stacks:
        call float_fault
        sp@ lit SP0 swap u< 0branch cs_over
        lit -4 jump x_throw
cs_over:
        sp@ lit DATA_STACK_LIMIT u< 0branch x_check_rp
        lit -3 jump x_throw

; (check-rp) ( -- ): the return stack below its limit is a return stack overflow (-5);
; catch and the interpreter check it. (check-lp) ( -- ): so is a locals stack with less
; room than the largest frame; recurse in a definition with locals checks it before the
; call (reading the locals pointer costs no gate call, unlike reading rp).
        header n_x_check_rp, n_x_check_stacks, "(check-rp)"
x_check_rp:
        rp@ lit RETURN_STACK_LIMIT u< 0branch x_check_lp
        lit -5 jump x_throw

        header n_x_check_lp, n_x_check_rp, "(check-lp)"
x_check_lp:
        lit v_lp @ lit (LOCALS_END - LOCALS_GUARD) u< 0branch clp_over
        ret
clp_over:
        lit -5 jump x_throw

        header n_x_interpret, n_x_check_lp, "interpret"
x_interpret:
int_loop:
        call x_parse_name
        dup 0branch int_done
        over over lit v_errword cell + ! drop lit v_errword ! drop
        over over call x_find_name
        dup 0branch int_number
        swap drop swap drop call x_name_to_xt
        lit v_state @ 0branch int_interp
        dup lit -HEADER_INFO_BACK + @ lit F_IMMEDIATE and 0branch int_compile
        call x_execute jump int_check
int_compile:
        call x_compile_comma jump int_loop
int_interp:
        dup lit -HEADER_INFO_BACK + @ lit F_COMPILE_ONLY and 0branch int_exec
        lit -14 jump x_throw
int_exec:
        call x_execute
int_check:
        call x_check_stacks jump int_loop
int_number:
        drop lit v_numhook @ call x_execute 0branch int_undefined
        jump int_check
int_undefined:
        lit -13 jump x_throw
int_done:
        drop drop ret

        header n_x_push_source, n_x_interpret, "(push-source)"
x_push_source:
        lit v_srcsp @ dup lit (SOURCE_STACK_END - SOURCE_CELLS * CELL_SIZE) u< 0branch ps_full
        lit v_src_id swap lit SOURCE_CELLS call copy_cells
        lit v_srcsp @ lit SOURCE_CELLS cell um* drop + lit v_srcsp ! drop
        ; the new level's line buffer
        lit v_srcsp @ lit -SOURCE_STACK_START +
        lit (LINE_BUFFER_SIZE / (SOURCE_CELLS * CELL_SIZE)) um* drop lit LINE_BUFFERS_START +
        lit v_src_buf ! drop ret
ps_full:                                ; -259: input sources nested too deeply
        drop lit -259 jump x_throw

        header n_x_pop_source, n_x_push_source, "(pop-source)"
x_pop_source:
        lit v_srcsp @ lit SOURCE_CELLS cell um* drop negate + dup lit v_srcsp ! drop
        lit v_src_id lit SOURCE_CELLS jump copy_cells

; copy-cells ( from to n -- )
copy_cells:
        dup 0branch cpc_done
        >r over @ over ! drop cell + swap cell + swap r> lit -1 + jump copy_cells
cpc_done:
        drop drop drop ret

        header n_x_refill, n_x_pop_source, "refill"
x_refill:
        lit v_src_id @ dup 0branch rf_stdin
        dup 1 + 0branch rf_none
        lit v_src_buf @ lit LINE_LENGTH_MAX rot lit -1 + sys read_line
        0= 0branch rf_ioerr
        over or 0branch rf_eof
rf_line:                                ; ( u ) up to LINE_LENGTH_MAX + 1 characters
        lit v_src_line @ 1 + lit v_src_line ! drop
        dup 0branch rf_set
        dup lit v_src_buf @ + lit -1 + c@ lit 13 xor 0branch rf_cr
        jump rf_set
rf_cr:
        lit -1 +
rf_set:
        dup lit (LINE_LENGTH_MAX + 1) u< 0branch rf_long
        lit v_src_len ! drop lit v_src_buf @ lit v_src_addr ! drop 0 lit v_to_in ! drop
        0 0= ret
; a line longer than LINE_LENGTH_MAX is an error (-256), not pieces of words; the console
; has skipped the rest of it, so the next line starts afresh
rf_long:
        drop 0 lit v_src_len ! drop 0 lit v_to_in ! drop
        lit -256 jump x_throw
rf_eof:
        drop 0 ret
rf_ioerr:
        drop drop lit -37 jump x_throw
rf_none:
        drop 0 ret
rf_stdin:                               ; the console's line, as (console-line) reads it
        drop 0 lit v_restarting ! drop
        lit v_src_buf @ lit (LINE_LENGTH_MAX + 1) lit v_console @ call x_execute
        0branch rs_none
        jump rf_line
rs_none:
        0 ret

; (read-keys) ( c-addr u1 -- u2 true | false ): a line of standard input through the
; machine's key call, up to its line feed; false at the end of input with nothing read. A
; line of u1 characters or more gives u1, and the rest of it is skipped.
        header n_x_read_keys, n_x_refill, "(read-keys)"
x_read_keys:
        over + over                     ; ( start end a )
rk_loop:
        over over swap u< 0branch rk_full
        sys key
        dup lit 10 xor 0branch rk_lf
        dup 1 + 0branch rk_eof
        over c! drop 1 + jump rk_loop
rk_lf:
        drop swap drop swap negate + 0 0= ret
rk_eof:                                 ; the last line may lack its line feed
        drop swap drop over over xor 0branch rk_none
        swap negate + 0 0= ret
rk_none:
        drop drop 0 ret
rk_full:
        swap drop swap negate +
rk_skip:
        sys key dup lit 10 xor 0branch rk_skipped
        dup 1 + 0branch rk_skipped
        drop jump rk_skip
rk_skipped:
        drop 0 0= ret

; (run-source) ( -- ): interprets the current source to its end
        header n_x_run_source, n_x_read_keys, "(run-source)"
x_run_source:
        call x_refill 0branch rsrc_done
        call x_interpret jump x_run_source
rsrc_done:
        ret

        header n_x_include_named, n_x_run_source, "(include-named)"
x_include_named:
        call x_push_source
        lit v_src_id ! drop lit v_src_name cell + ! drop lit v_src_name ! drop
        0 lit v_src_line ! drop 0 lit v_src_len ! drop 0 lit v_to_in ! drop
        call x_run_source
        lit v_src_id @ lit -1 + sys close_file drop
        jump x_pop_source

        header n_x_included, n_x_include_named, "included"
x_included:
        over over 0 sys open_file 0branch inc_opened
        drop drop drop lit -38 jump x_throw
inc_opened:
        1 + jump x_include_named

        header n_x_include, n_x_included, "include"
x_include:
        call x_parse_name jump x_included

; the start word of the kernel alone: interprets standard input; an error prints
; FILE:LINE: error N WORD and ends the run (the bootstrap then has no image)
boot_quit:
        lit SOURCE_STACK_START lit v_srcsp ! drop
        0 lit v_src_id ! drop lit LINE_BUFFERS_START lit v_src_buf ! drop
bq_loop:
        lit bq_line call x_catch
        dup 0branch bq_next
        lit v_report @ dup 0branch bq_plain
        call x_execute 1 jump x_bye_status
bq_plain:
        drop lit v_src_name @ lit v_src_name cell + @ call x_type
        lit 58 sys emit lit v_src_line @ call x_udot lit 58 sys emit
        lit bq_text lit 8 call x_type call x_dot lit 32 sys emit
        lit v_errword @ lit v_errword cell + @ call x_type lit 10 sys emit
        1 jump x_bye_status
bq_next:
        drop jump bq_loop
bq_line:
        call x_refill 0branch x_bye
        jump x_interpret
bq_text:
        .string " error: "
        .align

.include "kernel-compiler.qasm"

        .align
dictionary:

.equ LAST_WORD n_x_semicolon
