// The fetch and execute loop, built once per kind of run: plain for quarn, observed for
// the tracer and for in-process runs that stop, guarded for quarn-forth.
//
// Rules for editing the loop:
//  1. pc, sp and rp live in locals; they meet machine_registers only around OP_GATE.
//  2. Every address is reduced at its access (cell_at, byte_at), never tested; a guarded run,
//     whose checks keep its pointers and addresses inside memory, reaches them directly.
//  3. An operation reads all of its input cells before it writes any.
//  4. An observer's hooks sit behind `if constexpr`: the plain loop pays nothing for them.
//  5. All locals are declared before the first label, so no jump crosses an initialisation.
//  6. The top two stack cells are cached: tos is always the cell at sp and nos the cell at
//     sp + 8. The cache is written through: every operation still writes its cells into
//     memory, where a program may read them with @ or find them after moving sp, and
//     reads them from the two locals instead. A write that may land on either cell (a
//     return-stack push, a store by address) is followed by reloading what it may have
//     hit, and so is every gate service. sp, sp + 8 and sp + 16 never share a cell.
//  7. Dispatch looks at two slots at a time and has no test on its way. Each operation has
//     one body (BODY_OP_...) and three kinds of label: alone (it consumes one slot), last
//     (it consumes its slot and the zero slot after it), and fused with the operation
//     after it for the pairs in QUARN_FUSED_PAIRS. pair_dispatch, indexed by the next two
//     slots, picks one of them; word_dispatch, indexed by the low 11 bits of an
//     instruction word, picks the call or the branch or the label for the first two slots
//     of a packed word. A last or fused label ends the word when no higher slot is set.
//  8. Every label that ends a word fetches the next one itself, and the branch has one
//     fetch for each way, so that each jump has its own history to be predicted from.
//  9. A guarded run's checks (core/guard.hpp) sit behind `if constexpr` as the hooks do, at
//     the head of each label, before anything of the operation happens: a check that fails
//     leaves with the registers as they are. A fused label checks the reach of its pair
//     once and, where that fails, runs its first operation alone, so that the trap comes
//     at the very operation that crosses a bound.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "core/arithmetic.hpp"
#include "core/guard.hpp"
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
// An observed run returns the registers it stopped with. A hook may read memory but must
// not change it: the loop holds the top two stack cells across it (rule 6).

// A guarded run has `static constexpr bool guards = true` and a member `trap result`: the
// run ends at the first guard it meets (core/guard.hpp), with the trap there.
template <class Observer> constexpr bool is_guarded_run() {
    if constexpr (requires { Observer::guards; })
        return Observer::guards;
    else
        return false;
}

// The cells a guarded run reaches through its pointers, and the addresses of @ c@ ! c! that
// pass its checks, lie inside memory (core/guard.hpp keeps the bounds so): they need no
// reduction. Every other run reduces them, as the machine does.
template <bool direct> inline cell &stack_cell(cell a) {
    if constexpr (direct)
        return *reinterpret_cast<cell *>(memory_bytes() + a);
    else
        return cell_at(a);
}
template <bool direct> inline cell &memory_cell(cell a) {
    if constexpr (direct)
        return *reinterpret_cast<cell *>(memory_bytes() + (a & ~(CELL_SIZE - 1)));
    else
        return cell_at(a);
}
template <bool direct> inline unsigned char &memory_byte(cell a) {
    if constexpr (direct)
        return memory_bytes()[a ^ BYTE_ORDER_XOR];
    else
        return byte_at(a);
}

// What a pair of operations run by one label reaches, from the pointer before the first:
// the second runs where the first has moved the pointer.
constexpr stack_reach pair_reach(stack_reach first, int first_drop, stack_reach second) {
    int reads = std::max<int>(first.reads, first_drop + static_cast<int>(second.reads));
    int pushes = std::max<int>(first.pushes, static_cast<int>(second.pushes) - first_drop);
    return {static_cast<unsigned>(std::max(reads, 0)), static_cast<unsigned>(std::max(pushes, 0))};
}

constexpr int data_drop(unsigned op) {
    return static_cast<int>(operation_stack_use[op].data_in) -
           static_cast<int>(operation_stack_use[op].data_out);
}
constexpr int return_drop(unsigned op) {
    return static_cast<int>(operation_stack_use[op].return_in) -
           static_cast<int>(operation_stack_use[op].return_out);
}
// The observer of a bounded run, for tests, fuzz targets and the native compiler's counted
// runs: at most `word_limit` instruction words; stopped after a gate service when
// `stop_after_gate` says so, and before a word when `check_word` says no (either may be
// null). `words` counts the words run.
struct word_budget {
    static constexpr bool observes = true;
    std::uint64_t word_limit;
    bool (*stop_after_gate)() = nullptr;
    bool (*check_word)(const registers &) = nullptr;
    std::uint64_t words = 0;
    bool stopped = false; // by stop_after_gate
    bool before_word(const registers &r) {
        if (words == word_limit || (check_word && !check_word(r))) return false;
        words++;
        return true;
    }
    bool after_gate() {
        stopped = stop_after_gate && stop_after_gate();
        return !stopped;
    }
};

// Slot pairs run by one label, the first operation in the lower slot: common pairs of
// Forth-like code (a constant or a copy and the operation that consumes it, address
// arithmetic and its access, stack shuffles, subtraction as negate +), taken from the
// examples, the benchmark programs and the Forth system's kernel.
#define QUARN_FUSED_PAIRS(P)                                                                       \
    P(OP_LIT, OP_ADD)                                                                              \
    P(OP_LIT, OP_U_LESS)                                                                           \
    P(OP_LIT, OP_LESS)                                                                             \
    P(OP_LIT, OP_AND)                                                                              \
    P(OP_LIT, OP_XOR)                                                                              \
    P(OP_LIT, OP_FETCH)                                                                            \
    P(OP_LIT, OP_STORE)                                                                            \
    P(OP_LIT, OP_RSHIFT)                                                                           \
    P(OP_LIT, OP_LSHIFT)                                                                           \
    P(OP_LIT, OP_SWAP)                                                                             \
    P(OP_LIT, OP_OVER)                                                                             \
    P(OP_LIT, OP_LIT)                                                                              \
    P(OP_ONE, OP_ADD)                                                                              \
    P(OP_ONE, OP_SWAP)                                                                             \
    P(OP_CELL, OP_ADD)                                                                             \
    P(OP_ZERO, OP_OVER)                                                                            \
    P(OP_ZERO, OP_SWAP)                                                                            \
    P(OP_DUP, OP_LIT)                                                                              \
    P(OP_DUP, OP_FETCH)                                                                            \
    P(OP_DUP, OP_ZERO_EQUALS)                                                                      \
    P(OP_DUP, OP_R_FETCH)                                                                          \
    P(OP_DUP, OP_DUP)                                                                              \
    P(OP_OVER, OP_OVER)                                                                            \
    P(OP_OVER, OP_FETCH)                                                                           \
    P(OP_OVER, OP_ADD)                                                                             \
    P(OP_OVER, OP_CELL)                                                                            \
    P(OP_OVER, OP_R_FETCH)                                                                         \
    P(OP_OVER, OP_SWAP)                                                                            \
    P(OP_SWAP, OP_LIT)                                                                             \
    P(OP_SWAP, OP_ONE)                                                                             \
    P(OP_SWAP, OP_CELL)                                                                            \
    P(OP_SWAP, OP_U_LESS)                                                                          \
    P(OP_SWAP, OP_DROP)                                                                            \
    P(OP_SWAP, OP_OVER)                                                                            \
    P(OP_ROT, OP_ROT)                                                                              \
    P(OP_ROT, OP_ADD)                                                                              \
    P(OP_ROT, OP_R_FROM)                                                                           \
    P(OP_ROT, OP_ONE)                                                                              \
    P(OP_ADD, OP_DUP)                                                                              \
    P(OP_ADD, OP_SWAP)                                                                             \
    P(OP_ADD, OP_ROT)                                                                              \
    P(OP_ADD, OP_FETCH)                                                                            \
    P(OP_ADD, OP_C_FETCH)                                                                          \
    P(OP_ADD, OP_STORE)                                                                            \
    P(OP_ADD, OP_C_STORE)                                                                          \
    P(OP_XOR, OP_ZERO_EQUALS)                                                                      \
    P(OP_XOR, OP_TO_R)                                                                             \
    P(OP_U_LESS, OP_ZERO_EQUALS)                                                                   \
    P(OP_FETCH, OP_ADD)                                                                            \
    P(OP_FETCH, OP_OVER)                                                                           \
    P(OP_FETCH, OP_SWAP)                                                                           \
    P(OP_R_FETCH, OP_ADD)                                                                          \
    P(OP_R_FROM, OP_ADD)                                                                           \
    P(OP_R_FROM, OP_OVER)                                                                          \
    P(OP_TO_R, OP_OVER)                                                                            \
    P(OP_TO_R, OP_ROT)                                                                             \
    P(OP_STORE, OP_DROP)                                                                           \
    P(OP_C_STORE, OP_DROP)                                                                         \
    P(OP_C_STORE, OP_ONE)                                                                          \
    P(OP_DROP, OP_DROP)                                                                            \
    P(OP_DROP, OP_ONE)                                                                             \
    P(OP_NEGATE, OP_ADD)                                                                           \
    P(OP_ONE, OP_NEGATE)                                                                           \
    P(OP_DUP, OP_ONE)                                                                              \
    P(OP_R_FROM, OP_ONE)                                                                           \
    P(OP_OVER, OP_XOR)                                                                             \
    P(OP_SWAP, OP_TO_R)                                                                            \
    P(OP_R_FETCH, OP_OVER)                                                                         \
    P(OP_R_FETCH, OP_CELL)                                                                         \
    P(OP_TO_R, OP_ZERO_EQUALS)                                                                     \
    P(OP_CELL, OP_UM_STAR)                                                                         \
    P(OP_UM_STAR, OP_DROP)

// The two loops, from one text.
#define QUARN_LOOP_GUARDED 0
#define QUARN_LOOP_NAME execute_plain_loop
#include "core/execute_loop.hpp"
#undef QUARN_LOOP_NAME
#undef QUARN_LOOP_GUARDED
#define QUARN_LOOP_GUARDED 1
#define QUARN_LOOP_NAME execute_guarded_loop
#include "core/execute_loop.hpp"
#undef QUARN_LOOP_NAME
#undef QUARN_LOOP_GUARDED

template <class Observer> registers execute(registers start, Observer &observer) {
    if constexpr (is_guarded_run<Observer>())
        return execute_guarded_loop(start, observer);
    else
        return execute_plain_loop(start, observer);
}
