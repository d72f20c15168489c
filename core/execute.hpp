// The fetch and execute loop, built once per kind of run: plain for quarn, observed for
// the tracer and for in-process runs that stop.
//
// Rules for editing the loop:
//  1. pc, sp and rp live in locals; they meet machine_registers only around OP_GATE.
//  2. Every address is reduced at its access (cell_at, byte_at), never tested.
//  3. An operation reads all of its input cells before it writes any.
//  4. An observer's hooks sit behind `if constexpr`: the plain loop pays nothing for them.
//  5. All locals are declared before the first label, so no jump crosses an initialisation.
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
// An observed run returns the registers it stopped with.
template <class Observer> registers execute(registers start, Observer &observer) {
    static constexpr cell TRUE_FLAG = ~cell{0};

    // Labels as values: the table indexed by slot value, generated from the opcode list.
    static void *const dispatch[OPCODE_COUNT] = {
#define X(name, value, alias, effect) &&do_##name,
        QUARN_OPCODES(X)
#undef X
    };

    cell pc = start.pc, sp = start.sp, rp = start.rp;
    cell word = 0; // the packed word running, for its return flag
    cell slots = 0; // its slots not yet run, slot bits shifted down
    cell a = 0, b = 0, c = 0;
    double_cell d{};
    quotient_remainder qr{};
    unsigned op = 0;

    // Runs the next non-zero slot, or ends the word when no higher slot is set. A zero
    // slot below the highest one is skipped without a table lookup.
#define NEXT_SLOT()                                                                                \
    for (;;) {                                                                                     \
        if (slots == 0) goto word_done;                                                            \
        op = static_cast<unsigned>(slots & SLOT_MASK);                                             \
        slots >>= SLOT_WIDTH;                                                                      \
        if (op != OP_NOP) goto *dispatch[op];                                                      \
    }

next_word:
    if constexpr (Observer::observes) {
        if (!observer.before_word(registers{pc, rp, sp})) return registers{pc, rp, sp};
    }
    word = cell_at(pc);
    pc += CELL_SIZE; // before decoding: pc addresses the cell after the word
    if (!is_packed_word(word)) {
        if (is_branch_word(word)) {
            a = cell_at(sp);
            sp += CELL_SIZE; // popped whichever way the branch goes
            if (a == 0) pc = word_target(word);
        } else {
            rp -= CELL_SIZE;
            cell_at(rp) = pc;
            pc = word_target(word);
        }
        goto next_word;
    }
    slots = slot_bits(word);
    NEXT_SLOT();

word_done:
    if (has_return_flag(word)) {
        pc = cell_at(rp) & TARGET_MASK;
        rp += CELL_SIZE;
    }
    goto next_word;

    // ---- Stack, memory and literal operations --------------------------------------------

do_OP_NOP:
    NEXT_SLOT();
do_OP_SWAP:
    a = cell_at(sp);
    cell_at(sp) = cell_at(sp + 8);
    cell_at(sp + 8) = a;
    NEXT_SLOT();
do_OP_ROT:
    a = cell_at(sp + 16);
    cell_at(sp + 16) = cell_at(sp + 8);
    cell_at(sp + 8) = cell_at(sp);
    cell_at(sp) = a;
    NEXT_SLOT();
do_OP_C_FETCH:
    cell_at(sp) = byte_at(cell_at(sp));
    NEXT_SLOT();
do_OP_FETCH:
    cell_at(sp) = cell_at(cell_at(sp));
    NEXT_SLOT();
do_OP_DROP:
    sp += CELL_SIZE;
    NEXT_SLOT();
do_OP_TO_R:
    rp -= CELL_SIZE;
    cell_at(rp) = cell_at(sp);
    sp += CELL_SIZE;
    NEXT_SLOT();
do_OP_C_STORE:
    a = cell_at(sp);
    byte_at(a) = static_cast<unsigned char>(cell_at(sp + 8));
    sp += CELL_SIZE;
    cell_at(sp) = a; // written last: a store into this very cell is lost
    NEXT_SLOT();
do_OP_STORE:
    a = cell_at(sp);
    cell_at(a) = cell_at(sp + 8);
    sp += CELL_SIZE;
    cell_at(sp) = a; // written last: a store into this very cell is lost
    NEXT_SLOT();
do_OP_DUP:
    a = cell_at(sp);
    sp -= CELL_SIZE;
    cell_at(sp) = a;
    NEXT_SLOT();
do_OP_OVER:
    a = cell_at(sp + 8);
    sp -= CELL_SIZE;
    cell_at(sp) = a;
    NEXT_SLOT();
do_OP_R_FETCH:
    a = cell_at(rp);
    sp -= CELL_SIZE;
    cell_at(sp) = a;
    NEXT_SLOT();
do_OP_R_FROM:
    a = cell_at(rp);
    rp += CELL_SIZE;
    sp -= CELL_SIZE;
    cell_at(sp) = a;
    NEXT_SLOT();
do_OP_ZERO:
    sp -= CELL_SIZE;
    cell_at(sp) = 0;
    NEXT_SLOT();
do_OP_ONE:
    sp -= CELL_SIZE;
    cell_at(sp) = 1;
    NEXT_SLOT();
do_OP_CELL:
    sp -= CELL_SIZE;
    cell_at(sp) = CELL_SIZE;
    NEXT_SLOT();
do_OP_LIT:
    a = cell_at(pc);
    pc += CELL_SIZE;
    sp -= CELL_SIZE;
    cell_at(sp) = a;
    NEXT_SLOT();

    // ---- Arithmetic and logic -------------------------------------------------------------

do_OP_ZERO_EQUALS:
    cell_at(sp) = cell_at(sp) == 0 ? TRUE_FLAG : 0;
    NEXT_SLOT();
do_OP_NEGATE:
    cell_at(sp) = 0 - cell_at(sp);
    NEXT_SLOT();
do_OP_UM_STAR:
    d = multiply_double(cell_at(sp + 8), cell_at(sp));
    cell_at(sp + 8) = d.low;
    cell_at(sp) = d.high;
    NEXT_SLOT();
do_OP_ADD:
    cell_at(sp + 8) += cell_at(sp);
    sp += CELL_SIZE;
    NEXT_SLOT();
do_OP_AND:
    cell_at(sp + 8) &= cell_at(sp);
    sp += CELL_SIZE;
    NEXT_SLOT();
do_OP_OR:
    cell_at(sp + 8) |= cell_at(sp);
    sp += CELL_SIZE;
    NEXT_SLOT();
do_OP_XOR:
    cell_at(sp + 8) ^= cell_at(sp);
    sp += CELL_SIZE;
    NEXT_SLOT();
do_OP_U_LESS:
    cell_at(sp + 8) = cell_at(sp + 8) < cell_at(sp) ? TRUE_FLAG : 0;
    sp += CELL_SIZE;
    NEXT_SLOT();
do_OP_LESS:
    cell_at(sp + 8) = static_cast<std::int64_t>(cell_at(sp + 8)) <
                              static_cast<std::int64_t>(cell_at(sp))
                          ? TRUE_FLAG
                          : 0;
    sp += CELL_SIZE;
    NEXT_SLOT();
do_OP_LSHIFT:
    cell_at(sp + 8) = shift_left(cell_at(sp + 8), cell_at(sp));
    sp += CELL_SIZE;
    NEXT_SLOT();
do_OP_RSHIFT:
    cell_at(sp + 8) = shift_right(cell_at(sp + 8), cell_at(sp));
    sp += CELL_SIZE;
    NEXT_SLOT();
do_OP_UM_SLASH_MOD:
    a = cell_at(sp);      // divisor
    b = cell_at(sp + 8);  // ud-high
    c = cell_at(sp + 16); // ud-low
    // A quotient that would not fit, division by zero included, gives all ones twice.
    qr = b >= a ? quotient_remainder{TRUE_FLAG, TRUE_FLAG} : divide_double(c, b, a);
    sp += CELL_SIZE;
    cell_at(sp) = qr.quotient;
    cell_at(sp + 8) = qr.remainder;
    NEXT_SLOT();
do_OP_ADD_CARRY:
    d = add_with_carry(cell_at(sp + 16), cell_at(sp + 8), cell_at(sp));
    sp += CELL_SIZE;
    cell_at(sp) = d.high; // the carry out
    cell_at(sp + 8) = d.low;
    NEXT_SLOT();
do_OP_COUNT_ZEROS:
    a = cell_at(sp + 8);
    // std::countr_zero and std::countl_zero give 64 for 0, as the machine does.
    b = cell_at(sp) != 0 ? std::countr_zero(a) : std::countl_zero(a);
    sp += CELL_SIZE;
    cell_at(sp) = b;
    NEXT_SLOT();

    // ---- The gate ----------------------------------------------------------------------------

do_OP_GATE:
    a = cell_at(sp); // the selector, popped before the service sees sp
    machine_registers = registers{pc, rp, sp + CELL_SIZE};
    machine_gate(a);
    pc = machine_registers.pc;
    rp = machine_registers.rp;
    sp = machine_registers.sp;
    if constexpr (Observer::observes) {
        if (!observer.after_gate()) return registers{pc, rp, sp};
    }
    NEXT_SLOT();

#undef NEXT_SLOT
}
