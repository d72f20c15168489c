// The fetch and execute loop, built once per kind of run: plain for quarn, observed for
// the tracer and for in-process runs that stop.
//
// Rules for editing the loop:
//  1. pc, sp and rp live in locals; they meet machine_registers only around OP_GATE.
//  2. Every address is reduced at its access (cell_at, byte_at), never tested.
//  3. An operation reads all of its input cells before it writes any.
//  4. An observer's hooks sit behind `if constexpr`: the plain loop pays nothing for them.
//  5. All locals are declared before the first label, so no jump crosses an initialisation.
//  6. The top two stack cells are cached: tos is always the cell at sp and nos the cell at
//     sp + 8. The cache is written through: every operation still writes its cells into
//     memory, where a program may read them with @ or find them after moving sp, and
//     reads them from the two locals instead. A write that may land on either cell (a
//     return-stack push, a store by address) is followed by reloading what it may have
//     hit, and so is every gate service. sp, sp + 8 and sp + 16 never share a cell.
//  7. Dispatch has no test on its way: a word's kind and its first slot are decoded by one
//     jump through word_dispatch; each slot ends by jumping through slot_dispatch to the
//     next. Slot value 0 is the only place that tests for the end of the word: a zero
//     slot with no higher slot set ends it.
#pragma once

#include <bit>

#include "core/arithmetic.hpp"
#include "core/opcodes.hpp"
#include "core/word_format.hpp"
#include "services/gate.hpp"

// The plain run: no hooks, no way out but SYS_EXIT.
struct unobserved_run {
    static constexpr bool observes = false;
};

// An observer has `static constexpr bool observes = true` and two hooks:
//   bool before_word(const registers &)  called before each fetch; false stops the run
//   bool after_gate()                    called after each gate service; false stops it
// An observed run returns the registers it stopped with. A hook may change memory.
template <class Observer> registers execute(registers start, Observer &observer) {
    static constexpr cell TRUE_FLAG = ~cell{0};

    // Labels as values, generated from the opcode list. slot_dispatch is indexed by a slot
    // value. word_dispatch by the low six bits of an instruction word: bit 0 clear is a
    // call or a branch word (bit 1), bit 0 set a packed word whose slot 1 is bits 1 to 5.
    static void *const slot_dispatch[OPCODE_COUNT] = {
#define X(name, value, alias, effect) &&do_##name,
        QUARN_OPCODES(X)
#undef X
    };
    static void *const word_dispatch[2 * OPCODE_COUNT] = {
#define X(name, value, alias, effect) ((value) & 1) ? &&do_branch_word : &&do_call_word, &&do_##name,
        QUARN_OPCODES(X)
#undef X
    };
    static_assert(PACKED_BIT == 1 && BRANCH_BIT == 2 && SLOT_SHIFT == 1,
                  "word_dispatch decodes the kind and slot 1 from the low six bits");

    cell pc = start.pc, sp = start.sp, rp = start.rp;
    cell tos = cell_at(sp), nos = cell_at(sp + 8);
    cell word = 0;  // the instruction word running, for its return flag and target
    cell slots = 0; // the slots of a packed word not yet run, shifted down
    cell a = 0, b = 0, c = 0;
    double_cell d{};
    quotient_remainder qr{};

    // Runs the next slot. The slot values beyond a word's highest slot are zero, so a word
    // ends in OP_NOP, which tests for it.
#define NEXT_SLOT()                                                                                \
    do {                                                                                           \
        a = slots & SLOT_MASK;                                                                     \
        slots >>= SLOT_WIDTH;                                                                      \
        goto *slot_dispatch[a];                                                                    \
    } while (0)

    // Stack moves on the cached cells; each writes the cell it makes.
#define PUSH(x)                                                                                    \
    do {                                                                                           \
        b = (x);                                                                                   \
        nos = tos;                                                                                 \
        tos = b;                                                                                   \
        sp -= CELL_SIZE;                                                                           \
        cell_at(sp) = tos;                                                                         \
    } while (0)
    // Pops the top cell; the result of a two-operand operation goes into the new top.
#define POP_INTO_TOP(result)                                                                       \
    do {                                                                                           \
        tos = (result);                                                                            \
        sp += CELL_SIZE;                                                                           \
        cell_at(sp) = tos;                                                                         \
        nos = cell_at(sp + 8);                                                                     \
    } while (0)
    // After a write at address `at` that may have landed on the top two cells.
#define RELOAD_IF_HIT(at)                                                                          \
    do {                                                                                           \
        if ((((at) - sp) & ADDRESS_MASK) < 2 * CELL_SIZE) {                                        \
            tos = cell_at(sp);                                                                     \
            nos = cell_at(sp + 8);                                                                 \
        }                                                                                          \
    } while (0)

next_word:
    if constexpr (Observer::observes) {
        if (!observer.before_word(registers{pc, rp, sp})) return registers{pc, rp, sp};
        tos = cell_at(sp);
        nos = cell_at(sp + 8);
    }
    word = cell_at(pc);
    pc += CELL_SIZE; // before decoding: pc addresses the cell after the word
    slots = slot_bits(word) >> SLOT_WIDTH;
    goto *word_dispatch[word & (2 * OPCODE_COUNT - 1)];

do_call_word:
    rp -= CELL_SIZE;
    cell_at(rp) = pc;
    RELOAD_IF_HIT(rp);
    pc = word_target(word);
    goto next_word;

do_branch_word:
    a = tos;
    tos = nos; // popped whichever way the branch goes
    sp += CELL_SIZE;
    nos = cell_at(sp + 8);
    if (a == 0) pc = word_target(word);
    goto next_word;

    // A zero slot: nothing, or the end of the word when no higher slot is set.
do_OP_NOP:
    if (slots != 0) NEXT_SLOT();
    if (has_return_flag(word)) {
        pc = cell_at(rp) & TARGET_MASK;
        rp += CELL_SIZE;
    }
    goto next_word;

    // ---- Stack, memory and literal operations --------------------------------------------

do_OP_SWAP:
    a = tos;
    tos = nos;
    nos = a;
    cell_at(sp) = tos;
    cell_at(sp + 8) = nos;
    NEXT_SLOT();
do_OP_ROT:
    a = cell_at(sp + 16);
    cell_at(sp + 16) = nos;
    nos = tos;
    tos = a;
    cell_at(sp + 8) = nos;
    cell_at(sp) = tos;
    NEXT_SLOT();
do_OP_C_FETCH:
    tos = byte_at(tos);
    cell_at(sp) = tos;
    NEXT_SLOT();
do_OP_FETCH:
    tos = cell_at(tos);
    cell_at(sp) = tos;
    NEXT_SLOT();
do_OP_DROP:
    sp += CELL_SIZE;
    tos = nos;
    nos = cell_at(sp + 8);
    NEXT_SLOT();
do_OP_TO_R:
    rp -= CELL_SIZE;
    cell_at(rp) = tos;
    sp += CELL_SIZE;
    tos = nos;
    nos = cell_at(sp + 8);
    RELOAD_IF_HIT(rp);
    NEXT_SLOT();
do_OP_C_STORE:
    a = tos;
    byte_at(a) = static_cast<unsigned char>(nos);
    POP_INTO_TOP(a); // written last: a store into this very cell is lost; nos reloaded after
    NEXT_SLOT();
do_OP_STORE:
    a = tos;
    cell_at(a) = nos;
    POP_INTO_TOP(a); // written last: a store into this very cell is lost; nos reloaded after
    NEXT_SLOT();
do_OP_DUP:
    PUSH(tos);
    NEXT_SLOT();
do_OP_OVER:
    PUSH(nos);
    NEXT_SLOT();
do_OP_R_FETCH:
    PUSH(cell_at(rp));
    NEXT_SLOT();
do_OP_R_FROM:
    a = cell_at(rp);
    rp += CELL_SIZE;
    PUSH(a);
    NEXT_SLOT();
do_OP_ZERO:
    PUSH(0);
    NEXT_SLOT();
do_OP_ONE:
    PUSH(1);
    NEXT_SLOT();
do_OP_CELL:
    PUSH(CELL_SIZE);
    NEXT_SLOT();
do_OP_LIT:
    a = cell_at(pc);
    pc += CELL_SIZE;
    PUSH(a);
    NEXT_SLOT();

    // ---- Arithmetic and logic -------------------------------------------------------------

do_OP_ZERO_EQUALS:
    tos = tos == 0 ? TRUE_FLAG : 0;
    cell_at(sp) = tos;
    NEXT_SLOT();
do_OP_NEGATE:
    tos = 0 - tos;
    cell_at(sp) = tos;
    NEXT_SLOT();
do_OP_UM_STAR:
    d = multiply_double(nos, tos);
    nos = d.low;
    tos = d.high;
    cell_at(sp + 8) = nos;
    cell_at(sp) = tos;
    NEXT_SLOT();
do_OP_ADD:
    POP_INTO_TOP(nos + tos);
    NEXT_SLOT();
do_OP_AND:
    POP_INTO_TOP(nos & tos);
    NEXT_SLOT();
do_OP_OR:
    POP_INTO_TOP(nos | tos);
    NEXT_SLOT();
do_OP_XOR:
    POP_INTO_TOP(nos ^ tos);
    NEXT_SLOT();
do_OP_U_LESS:
    POP_INTO_TOP(nos < tos ? TRUE_FLAG : 0);
    NEXT_SLOT();
do_OP_LESS:
    POP_INTO_TOP(static_cast<std::int64_t>(nos) < static_cast<std::int64_t>(tos) ? TRUE_FLAG : 0);
    NEXT_SLOT();
do_OP_LSHIFT:
    POP_INTO_TOP(shift_left(nos, tos));
    NEXT_SLOT();
do_OP_RSHIFT:
    POP_INTO_TOP(shift_right(nos, tos));
    NEXT_SLOT();
do_OP_UM_SLASH_MOD:
    c = cell_at(sp + 16); // ud-low; nos is ud-high, tos the divisor
    // A quotient that would not fit, division by zero included, gives all ones twice.
    qr = nos >= tos ? quotient_remainder{TRUE_FLAG, TRUE_FLAG} : divide_double(c, nos, tos);
    sp += CELL_SIZE;
    tos = qr.quotient;
    nos = qr.remainder;
    cell_at(sp) = tos;
    cell_at(sp + 8) = nos;
    NEXT_SLOT();
do_OP_ADD_CARRY:
    d = add_with_carry(cell_at(sp + 16), nos, tos);
    sp += CELL_SIZE;
    tos = d.high; // the carry out
    nos = d.low;
    cell_at(sp) = tos;
    cell_at(sp + 8) = nos;
    NEXT_SLOT();
do_OP_COUNT_ZEROS:
    // std::countr_zero and std::countl_zero give 64 for 0, as the machine does.
    b = tos != 0 ? std::countr_zero(nos) : std::countl_zero(nos);
    POP_INTO_TOP(b);
    NEXT_SLOT();

    // ---- The gate ----------------------------------------------------------------------------

do_OP_GATE:
    machine_registers = registers{pc, rp, sp + CELL_SIZE}; // the selector popped
    machine_gate(tos);
    pc = machine_registers.pc;
    rp = machine_registers.rp;
    sp = machine_registers.sp;
    tos = cell_at(sp);
    nos = cell_at(sp + 8);
    if constexpr (Observer::observes) {
        if (!observer.after_gate()) return registers{pc, rp, sp};
    }
    NEXT_SLOT();

    __builtin_unreachable(); // every label ends in a jump

#undef RELOAD_IF_HIT
#undef POP_INTO_TOP
#undef PUSH
#undef NEXT_SLOT
}
