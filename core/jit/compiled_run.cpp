#include "core/jit/compiled_run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "core/execute.hpp"
#include "core/jit/block_compiler.hpp"
#include "services/gate_table.hpp"

namespace jit {

static bool (*stop_test)() = nullptr;

std::uint32_t code_written_from_compiled(std::uint32_t index) {
    bool hit = drop_blocks_holding(index);
    take_dropped();
    return hit ? 1 : 0;
}

// The stack cells a gate service may write, in cells from p, sp with the selector popped:
// a system call's results lie from where its deepest argument lay (above the call number
// at p) up to where the top result lands; sp@ and rp@ push one cell, at p - 8.
static constexpr int deepest_cell_written() {
    int deepest = 0;
#define X(name, number, routine, arguments, results, effect)                                       \
    if (arguments > deepest) deepest = arguments;
    QUARN_SYSTEM_CALLS(X)
#undef X
    return deepest;
}

static constexpr int highest_cell_written() {
    int highest = 1;
#define X(name, number, routine, arguments, results, effect)                                       \
    if (results - arguments - 1 > highest) highest = results - arguments - 1;
    QUARN_SYSTEM_CALLS(X)
#undef X
    return highest;
}

// The stack cells that a gate service writes and does not report: a system call's, and
// the cell that sp@ or rp@ pushes. sp! and rp! write none, and a host program's own
// services report what they write, as host windows do.
static void drop_stack_cells_written(cell selector, cell p) {
    switch (selector) {
    case GATE_SYSTEM_CALL:
        for (int k = -highest_cell_written(); k <= deepest_cell_written(); k++)
            drop_blocks_holding(cell_index(p + CELL_SIZE * static_cast<cell>(k)));
        break;
    case GATE_SP_FETCH:
    case GATE_RP_FETCH: drop_blocks_holding(cell_index(p - CELL_SIZE)); break;
    default: break;
    }
}

// Bit 0: a translated cell was written; bit 1: the run is to stop. Besides those stack
// cells the services write only the buffers of host windows, which report themselves.
std::uint32_t gate_from_compiled(cell selector) {
    cell p = machine_registers.sp;
    machine_gate(selector);
    drop_stack_cells_written(selector, p);
    std::uint32_t result = take_dropped() ? 1 : 0;
    if (stop_test && stop_test()) result |= 2;
    return result;
}

namespace {
// A stint of the interpreter in place of compiled code: from a word boundary to a word
// boundary, at least policy.least_stint words and then up to the first word outside the
// interpreted pages, at most `most` words. A guarded run's stints are guarded runs of the
// interpreter: a trap in one ends the run.
template <bool Guards> struct interpreter_stint {
    static constexpr bool observes = true;
    static constexpr bool guards = Guards;
    std::uint64_t least, most;
    std::uint64_t words = 0;
    bool stopped = false;
    trap result{}; // kind 0: no trap
    // Inlined by force: the guarded loop fetches words in so many places that the compiler
    // would call it out of line, a call and its spills before every word of a stint.
    [[gnu::always_inline]] bool before_word(const registers &r) {
        if (words >= least && (words == most || !runs_interpreted(r.pc))) return false;
        words++;
        return true;
    }
    bool after_gate() {
        stopped = stop_test && stop_test();
        return !stopped;
    }
};

std::optional<trap> stint_trap; // the trap that ended a guarded run's stint
} // namespace

// Runs the words at tables.pc on the interpreter; LEAVE_NO_BLOCK when compiled code may
// take over again. A counted run's stint takes its words from the budget.
template <bool Guards> static leave_reason run_stint(bool counted) {
    std::uint64_t most = policy.most_stint;
    if (counted && tables.budget < most) most = tables.budget;
    interpreter_stint<Guards> stint{std::min(policy.least_stint, most), most};
    registers r = execute(registers{tables.pc, tables.rp, tables.sp}, stint);
    tables.pc = r.pc;
    tables.sp = r.sp;
    tables.rp = r.rp;
    if (counted) tables.budget -= stint.words;
    after_stint(stint.words);
    if constexpr (Guards) {
        if (stint.result.kind != 0) {
            stint_trap = stint.result;
            return LEAVE_TRAP;
        }
    }
    if (stint.stopped) return LEAVE_STOP_TEST;
    if (counted && tables.budget == 0) return LEAVE_BUDGET;
    return LEAVE_NO_BLOCK;
}

static bool compile_timed(block_compiler &compiler, cell address) {
    auto begin = std::chrono::steady_clock::now();
    bool compiled = compiler.compile(address);
    auto spent = std::chrono::steady_clock::now() - begin;
    note_compile_time(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count()));
    return compiled;
}

template <bool Guards = false>
static leave_reason run_blocks(block_compiler &compiler, registers start, bool counted) {
    watch_host_writes();
    compiler.flush(); // memory may have changed since any earlier run
    reset_policy();
    tables.pc = start.pc;
    tables.sp = start.sp;
    tables.rp = start.rp;
    if (!compiler.usable()) return LEAVE_NO_CODE;
    for (;;) {
        leave_reason why = compiler.enter();
        if (why != LEAVE_NO_BLOCK) return why;
        if (!interpret_instead(tables.pc)) {
            if (!compile_timed(compiler, tables.pc)) return LEAVE_NO_CODE;
            continue;
        }
        why = run_stint<Guards>(counted);
        if (why != LEAVE_NO_BLOCK) return why;
    }
}

static block_compiler &plain_compiler() {
    static block_compiler compiler(false, false);
    return compiler;
}

// A host that refuses executable memory, at the start or later, gets the interpreter from
// the word where compiled code stopped.
void run_compiled(registers start) {
    block_compiler *compiler = nullptr;
    try {
        compiler = &plain_compiler();
    } catch (const Xbyak::Error &) {
    }
    if (compiler) {
        run_blocks(*compiler, start, false); // a plain run leaves only when code memory is refused
        start = registers{tables.pc, tables.rp, tables.sp};
    }
    unobserved_run plain;
    execute(start, plain);
    std::abort(); // a plain run has no budget and no stop test: only SYS_EXIT ends it
}

registers run_compiled_until(registers start, bool (*stop_after_gate)()) {
    stop_test = stop_after_gate;
    registers final = start;
    // After the host refused code memory, the rest of the run is the interpreter's.
    if (run_blocks(plain_compiler(), start, false) == LEAVE_NO_CODE) {
        word_budget tail{~std::uint64_t{0}, stop_test};
        final = execute(registers{tables.pc, tables.rp, tables.sp}, tail);
    } else {
        final = registers{tables.pc, tables.rp, tables.sp};
    }
    plain_compiler().flush();
    memory_written_hook = nullptr;
    stop_test = nullptr;
    return final;
}

counted_run run_compiled_words(registers start, std::uint64_t word_limit,
                               bool (*stop_after_gate)()) {
    static block_compiler compiler(true, false);
    stop_test = stop_after_gate;
    tables.budget = word_limit;
    leave_reason why = run_blocks(compiler, start, true);
    counted_run result{registers{tables.pc, tables.rp, tables.sp}, word_limit - tables.budget,
                       why == LEAVE_STOP_TEST};
    // The words after the last whole block, or after the host refused code memory, on the
    // interpreter.
    if (why == LEAVE_BUDGET || why == LEAVE_NO_CODE) {
        word_budget tail{tables.budget, stop_test};
        result.final = execute(result.final, tail);
        result.words += tail.words;
        result.stopped = tail.stopped;
    }
    compiler.flush();
    memory_written_hook = nullptr;
    stop_test = nullptr;
    return result;
}

// A host that refuses executable memory gets the interpreter's guarded run.
static block_compiler *guarded_compiler(bool counted) {
    try {
        if (counted) {
            static block_compiler counted_guarded(true, true);
            return &counted_guarded;
        }
        static block_compiler guarded(false, true);
        return &guarded;
    } catch (const Xbyak::Error &) {
        return nullptr;
    }
}

static trap guarded_interpreter_run(registers start, word_budget *budget) {
    return budget ? run_guarded_interpreter(start, *budget) : run_guarded_interpreter(start);
}

trap run_compiled_guarded(registers start, word_budget *budget) {
    block_compiler *compiler = guarded_compiler(budget != nullptr);
    if (!compiler) return guarded_interpreter_run(start, budget);
    guarded_run_going going;
    arm_guards();
    if (std::optional<trap> at_start = trap_at_start(start)) return *at_start;
    keep_clean_ranges_to_guards(true);
    stint_trap.reset();
    if (budget) {
        stop_test = budget->stop_after_gate;
        tables.budget = budget->word_limit - budget->words;
    }
    // Only a trap leaves a guarded run, or the host's refusal of code memory, after which
    // the rest of the run is the interpreter's; a bounded one also leaves at its stop test
    // and where its budget is short of the next block, whose words the interpreter runs.
    leave_reason why = run_blocks<true>(*compiler, start, budget != nullptr);
    registers at{tables.pc, tables.rp, tables.sp};
    if (budget) budget->words = budget->word_limit - tables.budget;
    trap result{NO_TRAP, at, 0};
    if (why == LEAVE_NO_CODE || why == LEAVE_BUDGET)
        result = guarded_interpreter_run(at, budget);
    else if (stint_trap)
        result = *stint_trap;
    else if (why == LEAVE_STOP_TEST && budget)
        budget->stopped = true;
    else
        result = trap_at(at, static_cast<unsigned>(tables.trap_site), tables.trap_address);
    keep_clean_ranges_to_guards(false);
    compiler->flush();
    memory_written_hook = nullptr;
    stop_test = nullptr;
    return result;
}

} // namespace jit
