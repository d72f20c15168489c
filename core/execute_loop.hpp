// The execution loop, included twice by core/execute.hpp (no include guard): once as the plain loop
// (QUARN_LOOP_GUARDED 0) and once as the guarded loop (1), each a function of its own, so
// that each holds only its own labels and the plain loop has no trace of the checks.
// QUARN_LOOP_NAME names the function.

// Where the guarded loop's code lies on the lines of 64 bytes decides how fast it runs: on
// x86-64 with gcc, fib ran 5-13 % slower with the loop's start at 0, 32 or 48 past a line
// than at 16. So its place is fixed, not left to whatever code the linker puts before it:
// the function starts on a line, and 16 bytes of no-operation (run once per run) lead.
#if QUARN_LOOP_GUARDED && defined(__x86_64__) && !defined(__clang__)
#define QUARN_LOOP_PLACE __attribute__((aligned(64)))
#define QUARN_LOOP_LEAD() asm volatile(".skip 16, 0x90")
#else
#define QUARN_LOOP_PLACE
#define QUARN_LOOP_LEAD()
#endif
template <class Observer>
QUARN_LOOP_PLACE registers QUARN_LOOP_NAME(registers start, Observer &observer) {
    QUARN_LOOP_LEAD();
    static constexpr cell TRUE_FLAG = ~cell{0};
    static constexpr unsigned PAIR_WIDTH = 2 * SLOT_WIDTH;
    static constexpr cell PAIR_MASK = (cell{1} << PAIR_WIDTH) - 1;
    static_assert(PACKED_BIT == 1 && BRANCH_BIT == 2 && SLOT_SHIFT == 1,
                  "word_dispatch decodes the kind and slots 1 and 2 from the low 11 bits");

    // Labels as values. The two tables are filled on the first run, from the opcode list
    // and the list of fused pairs.
    static constexpr bool guarded = QUARN_LOOP_GUARDED;
    static void *pair_dispatch[PAIR_MASK + 1];
    static void *word_dispatch[2 * (PAIR_MASK + 1)];
#define LABEL_OF(kind, name) kind##_##name
#define ALONE_ADDRESS(name, value, alias, effect) &&LABEL_OF(alone, name),
#define LAST_ADDRESS(name, value, alias, effect) &&LABEL_OF(last, name),
#define FUSED_ADDRESS(first, second)                                                               \
    pair_dispatch[first | second << SLOT_WIDTH] = &&LABEL_OF(fused_##first, second);
#define FILL_TABLES()                                                                              \
    do {                                                                                           \
        static void *const alone[OPCODE_COUNT] = {QUARN_OPCODES(ALONE_ADDRESS)};                   \
        static void *const last[OPCODE_COUNT] = {QUARN_OPCODES(LAST_ADDRESS)};                     \
        for (cell pair = 0; pair <= PAIR_MASK; pair++)                                             \
            pair_dispatch[pair] =                                                                  \
                (pair >> SLOT_WIDTH) == 0 ? last[pair] : alone[pair & SLOT_MASK];                  \
        QUARN_FUSED_PAIRS(FUSED_ADDRESS)                                                           \
        for (cell low = 0; low < 2 * (PAIR_MASK + 1); low++)                                       \
            word_dispatch[low] = is_packed_word(low)   ? pair_dispatch[low >> SLOT_SHIFT]          \
                                 : is_branch_word(low) ? &&LABEL_OF(branch, word)                  \
                                                       : &&LABEL_OF(call, word);                   \
    } while (0)

    cell pc = start.pc, sp = start.sp, rp = start.rp;
    cell tos = cell_at(sp), nos = cell_at(sp + 8);
    cell word = 0;  // the instruction word running, for its return flag and target
    cell slots = 0; // the slots of a packed word not yet run, shifted down
    cell a = 0, b = 0, c = 0;
    double_cell d{};
    quotient_remainder qr{};
    [[maybe_unused]] unsigned guard_site = 0; // a failed check (stack_site, address_site)
    [[maybe_unused]] cell guard_address = 0;  // the address of a failed address check

#define NEXT_SLOTS() goto *pair_dispatch[slots & PAIR_MASK]
    // After a last slot: the slots beyond a word's highest slot are zero.
#define END_OR_NEXT_SLOTS()                                                                        \
    do {                                                                                           \
        if (slots != 0) NEXT_SLOTS();                                                              \
        if (has_return_flag(word)) {                                                               \
            if constexpr (guarded) GUARD_STACK(RETURN_STACK, rp, (stack_reach{1, 0}));             \
            pc = STACK_AT(rp) & TARGET_MASK;                                                       \
            rp += CELL_SIZE;                                                                       \
        }                                                                                          \
        NEXT_WORD();                                                                               \
    } while (0)

    // ---- Guards (guarded runs only) ---------------------------------------------------------

#define STACK_AT(address) stack_cell<guarded>(address)
#define MEMORY_CELL(address) memory_cell<guarded>(address)
#define MEMORY_BYTE(address) memory_byte<guarded>(address)

    // True where the pointer lacks room for reach `r` on that stack.
#define ROOM_FAILS(stack, pointer, r)                                                              \
    (((r).reads != 0 && static_cast<std::int64_t>(pointer) >                                       \
                            limits.ceiling[stack][(r).reads].load(std::memory_order_relaxed)) ||   \
     ((r).pushes != 0 && static_cast<std::int64_t>(pointer) <                                      \
                             limits.floor[stack][(r).pushes].load(std::memory_order_relaxed)))
    // The same as a jump to `target`. Built by gcc for x86-64, the check of one operation is
    // written out, a compare with the limit's cell in memory and a jump for each bound: as gcc
    // laid the test out, the loop ran fib 10-15 % slower than the loop before the guards;
    // written out, 0.95. (The pair's and the pointers' checks written out the same way ran
    // fib 1.2-1.8 ×: they stay as tests.) clang refuses these jumps: it takes every such
    // label of the loop for a target of each, and most lie inside an `if constexpr`.
#if defined(__x86_64__) && !defined(__clang__)
#define JUMP_IF(jump, pointer, limit, target)                                                      \
    asm goto("cmpq %0, %1\n\t" jump " %l2" : : "m"(limit), "r"(pointer) : "cc" : target)
#define JUMP_UNLESS_ROOM(stack, pointer, reach, target)                                            \
    do {                                                                                           \
        if constexpr ((reach).reads != 0)                                                          \
            JUMP_IF("jg", pointer, limits.ceiling[stack][(reach).reads], target);                  \
        if constexpr ((reach).pushes != 0)                                                         \
            JUMP_IF("jl", pointer, limits.floor[stack][(reach).pushes], target);                   \
    } while (0)
#else
#define JUMP_UNLESS_ROOM(stack, pointer, reach, target)                                            \
    if (ROOM_FAILS(stack, pointer, reach)) goto target
#endif
    // Leaves for the trap unless the pointer has room for `reach_value` on that stack. The
    // reach is static: the jumps into the block's own label cross no initialisation.
#define GUARD_STACK(stack, pointer, reach_value)                                                   \
    do {                                                                                           \
        __label__ fails_;                                                                          \
        static constexpr stack_reach reach_ = reach_value;                                         \
        static_assert(reach_.reads < GUARD_REACH && reach_.pushes < GUARD_REACH);                  \
        JUMP_UNLESS_ROOM(stack, pointer, reach_, fails_);                                          \
        break;                                                                                     \
        [[maybe_unused]] fails_ : guard_site = stack_site(stack, reach_);                          \
        goto guard_failed;                                                                         \
    } while (0)
    // After a gate service and at the start: both pointers inside their bounds.
#define GUARD_POINTER(stack, pointer)                                                              \
    do {                                                                                           \
        if (static_cast<std::int64_t>(pointer) <                                                   \
                limits.floor[stack][0].load(std::memory_order_relaxed) ||                          \
            static_cast<std::int64_t>(pointer) >                                                   \
                limits.ceiling[stack][0].load(std::memory_order_relaxed)) {                        \
            guard_site = stack_site(stack, stack_reach{0, 0});                                     \
            goto guard_failed;                                                                     \
        }                                                                                          \
    } while (0)
#define GUARD_OP(op)                                                                               \
    if constexpr (guarded) {                                                                       \
        GUARD_STACK(DATA_STACK, sp, data_reach(op));                                               \
        GUARD_STACK(RETURN_STACK, rp, return_reach(op));                                           \
    }
    // A pair whose reach fails runs its first operation alone, with that one's own check.
#define GUARD_PAIR(first, second)                                                                  \
    if constexpr (guarded) {                                                                       \
        static constexpr stack_reach data_ =                                                       \
            pair_reach(data_reach(first), data_drop(first), data_reach(second));                   \
        static constexpr stack_reach returns_ =                                                    \
            pair_reach(return_reach(first), return_drop(first), return_reach(second));             \
        static_assert(data_.reads < GUARD_REACH && data_.pushes < GUARD_REACH &&                   \
                      returns_.reads < GUARD_REACH && returns_.pushes < GUARD_REACH);              \
        if (ROOM_FAILS(DATA_STACK, sp, data_) || ROOM_FAILS(RETURN_STACK, rp, returns_))           \
            goto LABEL_OF(alone, first);                                                           \
    }
    // An address of @ c@ ! c!: whole, and outside the range its access may not reach.
#define GUARD_ADDRESS(address, range, is_read, is_byte)                                            \
    if constexpr (guarded) {                                                                       \
        if ((address) >= MEMORY_SIZE ||                                                            \
            (address)-address_limits.range##_start < address_limits.range##_length) {              \
            guard_address = (address);                                                             \
            guard_site = address_site(is_read, is_byte);                                           \
            goto guard_failed;                                                                     \
        }                                                                                          \
    }

    // Stack moves on the cached cells; each writes the cell it makes.
#define PUSH(x)                                                                                    \
    do {                                                                                           \
        b = (x);                                                                                   \
        nos = tos;                                                                                 \
        tos = b;                                                                                   \
        sp -= CELL_SIZE;                                                                           \
        STACK_AT(sp) = tos;                                                                        \
    } while (0)
    // Pops the top cell; the result of a two-operand operation goes into the new top.
#define POP_INTO_TOP(result)                                                                       \
    do {                                                                                           \
        tos = (result);                                                                            \
        sp += CELL_SIZE;                                                                           \
        STACK_AT(sp) = tos;                                                                        \
        nos = STACK_AT(sp + 8);                                                                    \
    } while (0)
    // After a write at address `at` that may have landed on the top two cells.
#define RELOAD_IF_HIT(at)                                                                          \
    do {                                                                                           \
        if ((((at)-sp) & ADDRESS_MASK) < 2 * CELL_SIZE) {                                          \
            tos = STACK_AT(sp);                                                                    \
            nos = STACK_AT(sp + 8);                                                                \
        }                                                                                          \
    } while (0)

    // ---- Stack, memory and literal operations --------------------------------------------

#define BODY_OP_NOP
#define BODY_OP_SWAP                                                                               \
    a = tos;                                                                                       \
    tos = nos;                                                                                     \
    nos = a;                                                                                       \
    STACK_AT(sp) = tos;                                                                            \
    STACK_AT(sp + 8) = nos;
#define BODY_OP_ROT                                                                                \
    a = STACK_AT(sp + 16);                                                                         \
    STACK_AT(sp + 16) = nos;                                                                       \
    nos = tos;                                                                                     \
    tos = a;                                                                                       \
    STACK_AT(sp + 8) = nos;                                                                        \
    STACK_AT(sp) = tos;
#define BODY_OP_C_FETCH                                                                            \
    GUARD_ADDRESS(tos, read, true, true)                                                           \
    tos = MEMORY_BYTE(tos);                                                                        \
    STACK_AT(sp) = tos;
#define BODY_OP_FETCH                                                                              \
    GUARD_ADDRESS(tos, read, true, false)                                                          \
    tos = MEMORY_CELL(tos);                                                                        \
    STACK_AT(sp) = tos;
#define BODY_OP_DROP                                                                               \
    sp += CELL_SIZE;                                                                               \
    tos = nos;                                                                                     \
    nos = STACK_AT(sp + 8);
#define BODY_OP_TO_R                                                                               \
    rp -= CELL_SIZE;                                                                               \
    STACK_AT(rp) = tos;                                                                            \
    sp += CELL_SIZE;                                                                               \
    tos = nos;                                                                                     \
    nos = STACK_AT(sp + 8);                                                                        \
    RELOAD_IF_HIT(rp);
    // The stores write the new top last: a store into that very cell is lost. nos is
    // loaded after the store, which may have written it.
#define BODY_OP_C_STORE                                                                            \
    a = tos;                                                                                       \
    GUARD_ADDRESS(a, write_byte, false, true)                                                      \
    MEMORY_BYTE(a) = static_cast<unsigned char>(nos);                                              \
    POP_INTO_TOP(a);
#define BODY_OP_STORE                                                                              \
    a = tos;                                                                                       \
    GUARD_ADDRESS(a, write_cell, false, false)                                                     \
    MEMORY_CELL(a) = nos;                                                                          \
    POP_INTO_TOP(a);
#define BODY_OP_DUP PUSH(tos);
#define BODY_OP_OVER PUSH(nos);
#define BODY_OP_R_FETCH PUSH(STACK_AT(rp));
#define BODY_OP_R_FROM                                                                             \
    a = STACK_AT(rp);                                                                              \
    rp += CELL_SIZE;                                                                               \
    PUSH(a);
#define BODY_OP_ZERO PUSH(0);
#define BODY_OP_ONE PUSH(1);
#define BODY_OP_CELL PUSH(CELL_SIZE);
#define BODY_OP_LIT                                                                                \
    a = cell_at(pc);                                                                               \
    pc += CELL_SIZE;                                                                               \
    PUSH(a);

    // ---- Arithmetic and logic -------------------------------------------------------------

#define BODY_OP_ZERO_EQUALS                                                                        \
    tos = tos == 0 ? TRUE_FLAG : 0;                                                                \
    STACK_AT(sp) = tos;
#define BODY_OP_NEGATE                                                                             \
    tos = 0 - tos;                                                                                 \
    STACK_AT(sp) = tos;
#define BODY_OP_UM_STAR                                                                            \
    d = multiply_double(nos, tos);                                                                 \
    nos = d.low;                                                                                   \
    tos = d.high;                                                                                  \
    STACK_AT(sp + 8) = nos;                                                                        \
    STACK_AT(sp) = tos;
#define BODY_OP_ADD POP_INTO_TOP(nos + tos);
#define BODY_OP_AND POP_INTO_TOP(nos &tos);
#define BODY_OP_OR POP_INTO_TOP(nos | tos);
#define BODY_OP_XOR POP_INTO_TOP(nos ^ tos);
#define BODY_OP_U_LESS POP_INTO_TOP(nos < tos ? TRUE_FLAG : 0);
#define BODY_OP_LESS                                                                               \
    POP_INTO_TOP(static_cast<std::int64_t>(nos) < static_cast<std::int64_t>(tos) ? TRUE_FLAG : 0);
#define BODY_OP_LSHIFT POP_INTO_TOP(shift_left(nos, tos));
#define BODY_OP_RSHIFT POP_INTO_TOP(shift_right(nos, tos));
    // nos is ud-high, tos the divisor. A quotient that would not fit, division by zero
    // included, gives all ones twice.
#define BODY_OP_UM_SLASH_MOD                                                                       \
    c = STACK_AT(sp + 16);                                                                         \
    qr = nos >= tos ? quotient_remainder{TRUE_FLAG, TRUE_FLAG} : divide_double(c, nos, tos);       \
    sp += CELL_SIZE;                                                                               \
    tos = qr.quotient;                                                                             \
    nos = qr.remainder;                                                                            \
    STACK_AT(sp) = tos;                                                                            \
    STACK_AT(sp + 8) = nos;
    // tos becomes the carry out.
#define BODY_OP_ADD_CARRY                                                                          \
    d = add_with_carry(STACK_AT(sp + 16), nos, tos);                                               \
    sp += CELL_SIZE;                                                                               \
    tos = d.high;                                                                                  \
    nos = d.low;                                                                                   \
    STACK_AT(sp) = tos;                                                                            \
    STACK_AT(sp + 8) = nos;
    // std::countr_zero and std::countl_zero give 64 for 0, as the machine does.
#define BODY_OP_COUNT_ZEROS                                                                        \
    c = tos != 0 ? std::countr_zero(nos) : std::countl_zero(nos);                                  \
    POP_INTO_TOP(c);

    // ---- The gate ----------------------------------------------------------------------------

    // The selector is popped before the service sees sp; all registers and both cached
    // cells are reloaded after it.
#define BODY_OP_GATE                                                                               \
    machine_registers = registers{pc, rp, sp + CELL_SIZE};                                         \
    machine_gate(tos);                                                                             \
    pc = machine_registers.pc;                                                                     \
    rp = machine_registers.rp;                                                                     \
    sp = machine_registers.sp;                                                                     \
    if constexpr (guarded) { /* checked first: then the cached cells need no reduction */          \
        GUARD_POINTER(DATA_STACK, sp);                                                             \
        GUARD_POINTER(RETURN_STACK, rp);                                                           \
    }                                                                                              \
    tos = STACK_AT(sp);                                                                            \
    nos = STACK_AT(sp + 8);                                                                        \
    if constexpr (Observer::observes) {                                                            \
        if (!observer.after_gate()) return registers{pc, rp, sp};                                  \
    }

    // ---- Words ---------------------------------------------------------------------------------

    // Fetches and decodes the next instruction word. Every label that ends a word has a
    // copy of it, so that each has its own jump to predict.
#define NEXT_WORD()                                                                                \
    do {                                                                                           \
        if constexpr (Observer::observes) {                                                        \
            if (!observer.before_word(registers{pc, rp, sp})) return registers{pc, rp, sp};        \
        }                                                                                          \
        word = cell_at(pc);                                                                        \
        pc += CELL_SIZE; /* before decoding: pc addresses the cell after the word */               \
        slots = slot_bits(word);                                                                   \
        goto *word_dispatch[word & (2 * PAIR_MASK + 1)];                                           \
    } while (0)

    // ---- The labels of every word and operation ----------------------------------------------

#define CALL_AND_BRANCH_LABELS()                                                                   \
    [[maybe_unused]] LABEL_OF(call, word)                                                          \
        : if constexpr (guarded) GUARD_STACK(RETURN_STACK, rp, (stack_reach{0, 1}));               \
    rp -= CELL_SIZE;                                                                               \
    STACK_AT(rp) = pc;                                                                             \
    RELOAD_IF_HIT(rp);                                                                             \
    pc = word_target(word);                                                                        \
    NEXT_WORD();                                                                                   \
    [[maybe_unused]] LABEL_OF(branch, word)                                                        \
        : if constexpr (guarded) GUARD_STACK(DATA_STACK, sp, (stack_reach{1, 0}));                 \
    a = tos;                                                                                       \
    tos = nos; /* popped whichever way the branch goes */                                          \
    sp += CELL_SIZE;                                                                               \
    nos = STACK_AT(sp + 8);                                                                        \
    if (a == 0) goto LABEL_OF(branch, taken);                                                      \
    NEXT_WORD();                                                                                   \
    [[maybe_unused]] LABEL_OF(branch, taken) : pc = word_target(word);                             \
    NEXT_WORD();
#define OP_LABELS(name, value, alias, effect)                                                      \
    [[maybe_unused]] LABEL_OF(alone, name) : GUARD_OP(name) slots >>= SLOT_WIDTH;                  \
    BODY_##name NEXT_SLOTS();                                                                      \
    [[maybe_unused]] LABEL_OF(last, name) : GUARD_OP(name) slots >>= PAIR_WIDTH;                   \
    BODY_##name END_OR_NEXT_SLOTS();
#define FUSED_LABEL(first, second)                                                                 \
    [[maybe_unused]] LABEL_OF(fused_##first, second)                                               \
        : GUARD_PAIR(first, second) slots >>= PAIR_WIDTH;                                          \
    BODY_##first BODY_##second END_OR_NEXT_SLOTS();

    // Each loop has labels and tables of its own: the plain loop's have no check.
    if (word_dispatch[0] == nullptr) FILL_TABLES();
    if constexpr (guarded) {
        GUARD_POINTER(DATA_STACK, sp);
        GUARD_POINTER(RETURN_STACK, rp);
    }
    NEXT_WORD();
    CALL_AND_BRANCH_LABELS()
    QUARN_OPCODES(OP_LABELS)
    QUARN_FUSED_PAIRS(FUSED_LABEL)
#undef FILL_TABLES
#undef FUSED_ADDRESS
#undef LAST_ADDRESS
#undef ALONE_ADDRESS
#undef FUSED_LABEL
#undef OP_LABELS
#undef CALL_AND_BRANCH_LABELS

    // ---- Traps (guarded runs only) ---------------------------------------------------------

    [[maybe_unused]] guard_failed : if constexpr (guarded) {
        observer.result = trap_at(registers{pc, rp, sp}, guard_site, guard_address);
        return registers{pc, rp, sp};
    }

    __builtin_unreachable(); // every label ends in a jump

#undef BODY_OP_NOP
#undef BODY_OP_SWAP
#undef BODY_OP_ROT
#undef BODY_OP_C_FETCH
#undef BODY_OP_FETCH
#undef BODY_OP_DROP
#undef BODY_OP_TO_R
#undef BODY_OP_C_STORE
#undef BODY_OP_STORE
#undef BODY_OP_DUP
#undef BODY_OP_OVER
#undef BODY_OP_R_FETCH
#undef BODY_OP_R_FROM
#undef BODY_OP_ZERO
#undef BODY_OP_ONE
#undef BODY_OP_CELL
#undef BODY_OP_LIT
#undef BODY_OP_ZERO_EQUALS
#undef BODY_OP_NEGATE
#undef BODY_OP_UM_STAR
#undef BODY_OP_ADD
#undef BODY_OP_AND
#undef BODY_OP_OR
#undef BODY_OP_XOR
#undef BODY_OP_U_LESS
#undef BODY_OP_LESS
#undef BODY_OP_LSHIFT
#undef BODY_OP_RSHIFT
#undef BODY_OP_UM_SLASH_MOD
#undef BODY_OP_ADD_CARRY
#undef BODY_OP_COUNT_ZEROS
#undef BODY_OP_GATE
#undef GUARD_ADDRESS
#undef GUARD_PAIR
#undef LABEL_OF
#undef GUARD_OP
#undef GUARD_POINTER
#undef GUARD_STACK
#undef JUMP_UNLESS_ROOM
#undef JUMP_IF
#undef ROOM_FAILS
#undef MEMORY_BYTE
#undef MEMORY_CELL
#undef STACK_AT
#undef RELOAD_IF_HIT
#undef POP_INTO_TOP
#undef PUSH
#undef END_OR_NEXT_SLOTS
#undef NEXT_WORD
#undef NEXT_SLOTS
}
#undef QUARN_LOOP_PLACE
#undef QUARN_LOOP_LEAD
