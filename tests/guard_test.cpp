// Guards on both engines: a table of small images, each hitting one guard, gives the same
// trap (the guard, the registers before the operation that would cross it, the address)
// and leaves memory outside the stacks as it was; the same images run unguarded give the
// machine's plain results; an interrupt stops a spinning loop.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "core/execute.hpp"
#include "core/guard.hpp"
#if QUARN_JIT
#include "core/jit/code_cache.hpp"
#include "core/jit/compiled_run.hpp"
#endif
#include "services/system_call.hpp"
#include "tests/support/machine_test.hpp"

namespace {

constexpr cell CODE = 0x100;
constexpr cell PROTECTED_START = 0x1000, PROTECTED_END = 0x1100;
constexpr cell DATA_LOW = 0x8000, DATA_HIGH = 0x9000, UNDERFLOW_END = 0x9100;
constexpr cell RETURN_LOW = 0xA000, RETURN_HIGH = 0xB000;
constexpr cell MARK = 0x5EED; // in every cell the program does not place

guard_bounds test_bounds() {
    guard_bounds b;
    b.data = {DATA_LOW, DATA_HIGH};
    b.returns = {RETURN_LOW, RETURN_HIGH};
    b.protected_start = PROTECTED_START;
    b.protected_end = PROTECTED_END;
    b.underflow_end = UNDERFLOW_END;
    return b;
}

// The compiler's driver may also hand words to stints of the interpreter: `stints` starts
// with every page interpreted and moves each back to the compiler after a quiet word, so
// that a run goes from one to the other at word boundaries.
enum class engine { interpreter, compiler, stints };

// SYS_EXIT ends a guarded run as an interrupt right after its gate: the run stops there.
// An interrupt held until then is taken there too.
bool exited = false;
void exit_by_interrupt(int) {
    exited = true;
    hold_interrupts(false);
    request_interrupt();
}

class guard_test : public machine_test, public ::testing::WithParamInterface<engine> {
  protected:
    void SetUp() override {
        machine_test::SetUp();
        machine_exit = exit_by_interrupt;
        exited = false;
        set_guards(test_bounds());
        hold_interrupts(false);
        cancel_interrupt();
#if QUARN_JIT
        if (GetParam() == engine::stints) {
            jit::policy.least_stint = 1;
            jit::policy.most_stint = 2;
            jit::policy.quiet_words = 3;
            jit::policy.most_doublings = 0;
            jit::policy.all_interpreted_at_start = true;
        }
#endif
    }
    void TearDown() override {
        cancel_interrupt();
#if QUARN_JIT
        jit::policy = jit::rewrite_policy{};
#endif
        machine_test::TearDown();
    }

    trap run(registers start) {
#if QUARN_JIT
        if (GetParam() != engine::interpreter) return jit::run_compiled_guarded(start);
#endif
        return run_guarded_interpreter(start);
    }

    trap run_bounded(registers start, word_budget &budget) {
#if QUARN_JIT
        if (GetParam() != engine::interpreter) return jit::run_compiled_guarded(start, &budget);
#endif
        return run_guarded_interpreter(start, budget);
    }

    // The unguarded machine on the same engine, for `words` instruction words.
    run_result run_plain(registers start, std::uint64_t words) {
#if QUARN_JIT
        if (GetParam() != engine::interpreter) {
            jit::counted_run r = jit::run_compiled_words(start, words, nullptr);
            return run_result{r.final, false, 0, r.words};
        }
#endif
        return run_words(start, words);
    }
};

// Memory as a test leaves it before the run: MARK in every cell that the image leaves.
void load_marked(const image &program) { program.load(MARK); }

// The cells outside both stacks' bounds that differ from `before`.
std::vector<cell> changed_outside_stacks(const std::vector<cell> &before) {
    std::vector<cell> changed;
    for (cell a = 0; a < MEMORY_SIZE; a += CELL_SIZE) {
        bool in_stacks = (a >= DATA_LOW && a < DATA_HIGH) || (a >= RETURN_LOW && a < RETURN_HIGH);
        if (!in_stacks && cell_at(a) != before[a / CELL_SIZE]) changed.push_back(a);
    }
    return changed;
}

struct trap_row {
    const char *what;
    std::function<void(image &)> program; // placed from CODE on
    std::vector<cell> stack;              // on the data stack at the start, top last
    cell sp, rp;                          // at the start; 0: the empty stack less `stack`
    trap_kind kind;                       // the trap
    registers at;                         // {pc, rp, sp} at the trap
    cell address;
    // The same image unguarded: after `plain_words` words, the registers and the top cell.
    std::uint64_t plain_words;
    registers plain;
    cell plain_top;
};

registers at(cell pc, cell sp, cell rp = RETURN_HIGH) { return registers{pc, rp, sp}; }

const trap_row trap_rows[] = {
    // ---- The data stack ----------------------------------------------------------------
    {"dup on an empty stack takes a cell that is not there",
     [](image &i) { i.packed({OP_DUP}); },
     {},
     0,
     0,
     TRAP_DATA_UNDERFLOW,
     at(CODE + 8, DATA_HIGH),
     0,
     1,
     at(CODE + 8, DATA_HIGH - 8),
     MARK},
    {"drop on an empty stack",
     [](image &i) { i.packed({OP_DROP}); },
     {},
     0,
     0,
     TRAP_DATA_UNDERFLOW,
     at(CODE + 8, DATA_HIGH),
     0,
     1,
     at(CODE + 8, DATA_HIGH + 8),
     MARK},
    {"+ with one cell",
     [](image &i) { i.packed({OP_ADD}); },
     {5},
     0,
     0,
     TRAP_DATA_UNDERFLOW,
     at(CODE + 8, DATA_HIGH - 8),
     0,
     1,
     at(CODE + 8, DATA_HIGH),
     5 + MARK},
    {"rot with two cells",
     [](image &i) { i.packed({OP_ROT}); },
     {1, 2},
     0,
     0,
     TRAP_DATA_UNDERFLOW,
     at(CODE + 8, DATA_HIGH - 16),
     0,
     1,
     at(CODE + 8, DATA_HIGH - 16),
     MARK},
    {"a cell pushed, then dropped three times: the third drop",
     [](image &i) {
         i.packed({OP_ONE, OP_DROP, OP_DROP, OP_DROP});
     },
     {7},
     0,
     0,
     TRAP_DATA_UNDERFLOW,
     at(CODE + 8, DATA_HIGH),
     0,
     1,
     at(CODE + 8, DATA_HIGH + 8),
     MARK},
    {"a pair run as one label: lit over on an empty stack stops at over",
     [](image &i) {
         i.packed({OP_LIT, OP_OVER}, {3});
     },
     {},
     0,
     0,
     TRAP_DATA_UNDERFLOW,
     at(CODE + 16, DATA_HIGH - 8),
     0,
     1,
     at(CODE + 16, DATA_HIGH - 16),
     MARK},
    {"a branch with nothing to pop",
     [](image &i) { i.branch(CODE); },
     {},
     0,
     0,
     TRAP_DATA_UNDERFLOW,
     at(CODE + 8, DATA_HIGH),
     0,
     1,
     at(CODE + 8, DATA_HIGH + 8),
     MARK},
    {"pick past the bottom: 1 2 3 3 pick reads the cell above the empty stack",
     [](image &i) {
         i.packed({OP_ZERO, OP_GATE, OP_LIT, OP_ADD, OP_FETCH}, {24}); // sp@ 24 + @
     },
     {1, 2, 3},
     0,
     0,
     TRAP_DATA_UNDERFLOW,
     at(CODE + 16, DATA_HIGH - 32),
     DATA_HIGH,
     1,
     at(CODE + 16, DATA_HIGH - 32),
     MARK},
    {"a push onto a full stack",
     [](image &i) { i.packed({OP_ONE}); },
     {},
     DATA_LOW,
     0,
     TRAP_DATA_OVERFLOW,
     at(CODE + 8, DATA_LOW),
     0,
     1,
     at(CODE + 8, DATA_LOW - 8),
     1},
    {"pushes in a loop fill the stack and stop at its limit",
     [](image &i) {
         i.packed({OP_ONE, OP_ZERO}).branch(CODE);
     },
     {},
     DATA_LOW + 24,
     0,
     TRAP_DATA_OVERFLOW,
     at(CODE + 8, DATA_LOW),
     0,
     7,
     at(CODE + 8, DATA_LOW - 16),
     0},
    {"sp! below the limit, caught right after the gate",
     [](image &i) {
         i.packed({OP_LIT, OP_ONE, OP_GATE, OP_ONE}, {DATA_LOW - 64});
     },
     {},
     0,
     0,
     TRAP_DATA_OVERFLOW,
     at(CODE + 16, DATA_LOW - 64),
     0,
     1,
     at(CODE + 16, DATA_LOW - 72),
     1},
    {"sp! above the empty top",
     [](image &i) {
         i.packed({OP_LIT, OP_ONE, OP_GATE}, {DATA_HIGH + 8});
     },
     {},
     0,
     0,
     TRAP_DATA_UNDERFLOW,
     at(CODE + 16, DATA_HIGH + 8),
     0,
     1,
     at(CODE + 16, DATA_HIGH + 8),
     MARK},
    // ---- The return stack ---------------------------------------------------------------
    {"recursion without end stops at the return stack's limit",
     [](image &i) { i.call(CODE); },
     {},
     0,
     RETURN_LOW + 16,
     TRAP_RETURN_OVERFLOW,
     at(CODE + 8, DATA_HIGH, RETURN_LOW),
     0,
     3,
     at(CODE, DATA_HIGH, RETURN_LOW - 8),
     MARK},
    {">r onto a full return stack",
     [](image &i) { i.packed({OP_TO_R}); },
     {9},
     0,
     RETURN_LOW,
     TRAP_RETURN_OVERFLOW,
     at(CODE + 8, DATA_HIGH - 8, RETURN_LOW),
     0,
     1,
     at(CODE + 8, DATA_HIGH, RETURN_LOW - 8),
     MARK},
    {"a return from an empty return stack",
     [](image &i) { i.packed_return({OP_ONE}); },
     {},
     0,
     0,
     TRAP_RETURN_UNDERFLOW,
     at(CODE + 8, DATA_HIGH - 8),
     0,
     1,
     at(MARK &TARGET_MASK, DATA_HIGH - 8, RETURN_HIGH + 8),
     1},
    {"r> from an empty return stack",
     [](image &i) { i.packed({OP_R_FROM}); },
     {},
     0,
     0,
     TRAP_RETURN_UNDERFLOW,
     at(CODE + 8, DATA_HIGH),
     0,
     1,
     at(CODE + 8, DATA_HIGH - 8, RETURN_HIGH + 8),
     MARK},
    {"r@ of an empty return stack",
     [](image &i) { i.packed({OP_R_FETCH}); },
     {},
     0,
     0,
     TRAP_RETURN_UNDERFLOW,
     at(CODE + 8, DATA_HIGH),
     0,
     1,
     at(CODE + 8, DATA_HIGH - 8),
     MARK},
    {"rp! below the limit",
     [](image &i) {
         i.packed({OP_LIT, OP_LIT, OP_GATE}, {RETURN_LOW - 8, 3});
     },
     {},
     0,
     0,
     TRAP_RETURN_OVERFLOW,
     at(CODE + 24, DATA_HIGH, RETURN_LOW - 8),
     0,
     1,
     at(CODE + 24, DATA_HIGH, RETURN_LOW - 8),
     MARK},
    // ---- Addresses ------------------------------------------------------------------------
    {"c@ of the last byte of the cells above the empty stack",
     [](image &i) {
         i.packed({OP_LIT, OP_C_FETCH}, {UNDERFLOW_END - 1});
     },
     {},
     0,
     0,
     TRAP_DATA_UNDERFLOW,
     at(CODE + 16, DATA_HIGH - 8),
     UNDERFLOW_END - 1,
     1,
     at(CODE + 16, DATA_HIGH - 8),
     MARK & 0xFF},
    {"-1 @: an address with the bits above memory set",
     [](image &i) {
         i.packed({OP_LIT, OP_FETCH}, {ALL_ONES});
     },
     {},
     0,
     0,
     TRAP_INVALID_ADDRESS,
     at(CODE + 16, DATA_HIGH - 8),
     ALL_ONES,
     1,
     at(CODE + 16, DATA_HIGH - 8),
     MARK},
    {"$200000 @: one bit above memory",
     [](image &i) {
         i.packed({OP_LIT, OP_FETCH}, {0x200000});
     },
     {},
     0,
     0,
     TRAP_INVALID_ADDRESS,
     at(CODE + 16, DATA_HIGH - 8),
     0x200000,
     1,
     at(CODE + 16, DATA_HIGH - 8),
     MARK},
    {"c@ just past memory",
     [](image &i) {
         i.packed({OP_LIT, OP_C_FETCH}, {MEMORY_SIZE});
     },
     {},
     0,
     0,
     TRAP_INVALID_ADDRESS,
     at(CODE + 16, DATA_HIGH - 8),
     MEMORY_SIZE,
     1,
     at(CODE + 16, DATA_HIGH - 8),
     0},
    {"! into the protected range",
     [](image &i) {
         i.packed({OP_LIT, OP_LIT, OP_STORE}, {42, PROTECTED_START + 0x40});
     },
     {},
     0,
     0,
     TRAP_INVALID_ADDRESS,
     at(CODE + 24, DATA_HIGH - 16),
     PROTECTED_START + 0x40,
     1,
     at(CODE + 24, DATA_HIGH - 8),
     PROTECTED_START + 0x40},
    {"c! onto the first protected byte",
     [](image &i) {
         i.packed({OP_LIT, OP_LIT, OP_C_STORE}, {42, PROTECTED_START});
     },
     {},
     0,
     0,
     TRAP_INVALID_ADDRESS,
     at(CODE + 24, DATA_HIGH - 16),
     PROTECTED_START,
     1,
     at(CODE + 24, DATA_HIGH - 8),
     PROTECTED_START},
    {"! at an address below the range whose cell holds its first byte",
     [](image &i) {
         i.packed({OP_LIT, OP_LIT, OP_STORE}, {42, PROTECTED_END - 1});
     },
     {},
     0,
     0,
     TRAP_INVALID_ADDRESS,
     at(CODE + 24, DATA_HIGH - 16),
     PROTECTED_END - 1,
     1,
     at(CODE + 24, DATA_HIGH - 8),
     PROTECTED_END - 1},
    {"! of a protected cell by its address with bits above memory",
     [](image &i) {
         i.packed({OP_LIT, OP_LIT, OP_STORE}, {42, MEMORY_SIZE + PROTECTED_START});
     },
     {},
     0,
     0,
     TRAP_INVALID_ADDRESS,
     at(CODE + 24, DATA_HIGH - 16),
     MEMORY_SIZE + PROTECTED_START,
     1,
     at(CODE + 24, DATA_HIGH - 8),
     MEMORY_SIZE + PROTECTED_START},
};

TEST_P(guard_test, EachGuardStopsBeforeTheOperationThatCrossesIt) {
    [[maybe_unused]] std::uint64_t stints = 0;
    for (const trap_row &row : trap_rows) {
        image program;
        program.org(CODE);
        row.program(program);
        load_marked(program);
        cell sp = put_stack(row.sp ? row.sp : DATA_HIGH, row.stack);
        cell rp = row.rp ? row.rp : RETURN_HIGH;
        std::vector<cell> before(memory, memory + MEMORY_CELLS);

        trap t = run(registers{CODE, rp, sp});
        EXPECT_EQ(t.kind, row.kind) << row.what << ": " << trap_name(t.kind);
        EXPECT_EQ(t.at.pc, row.at.pc) << row.what;
        EXPECT_EQ(t.at.sp, row.at.sp) << row.what;
        EXPECT_EQ(t.at.rp, row.at.rp) << row.what;
        EXPECT_EQ(t.address, row.address) << row.what;
        EXPECT_EQ(changed_outside_stacks(before), std::vector<cell>{}) << row.what;
#if QUARN_JIT
        stints += jit::policy_counts.stints;
#endif
    }
#if QUARN_JIT
    if (GetParam() == engine::stints) {
        EXPECT_GT(stints, std::size(trap_rows)) << "traps in stints";
    }
#endif
}

TEST_P(guard_test, TheSameImagesUnguardedRunAsThePlainMachine) {
    for (const trap_row &row : trap_rows) {
        image program;
        program.org(CODE);
        row.program(program);
        load_marked(program);
        cell sp = put_stack(row.sp ? row.sp : DATA_HIGH, row.stack);
        cell rp = row.rp ? row.rp : RETURN_HIGH;
        run_result r = run_plain(registers{CODE, rp, sp}, row.plain_words);
        EXPECT_EQ(r.words, row.plain_words) << row.what;
        EXPECT_EQ(r.final.pc, row.plain.pc) << row.what;
        EXPECT_EQ(r.final.sp, row.plain.sp) << row.what;
        EXPECT_EQ(r.final.rp, row.plain.rp) << row.what;
        EXPECT_EQ(cell_at(r.final.sp), row.plain_top) << row.what;
    }
}

// Inside the bounds a guarded run is the machine: the stores, the stacks' edges and the
// cells next to the protected range all go through, and the run ends at the exit call.
TEST_P(guard_test, ProgramInsideTheBoundsRunsToItsExit) {
    image program;
    program.org(CODE)
        .packed({OP_LIT, OP_LIT, OP_STORE, OP_DROP}, {11, PROTECTED_END}) // just past the range
        .packed({OP_LIT, OP_LIT, OP_C_STORE, OP_DROP}, {12, PROTECTED_START - 1}) // just before
        .packed({OP_LIT, OP_FETCH, OP_DROP}, {UNDERFLOW_END})     // past the underflow cells
        .packed({OP_LIT, OP_FETCH, OP_DROP}, {DATA_HIGH - 8})     // the bottom cell
        .packed({OP_LIT, OP_C_FETCH, OP_DROP}, {MEMORY_SIZE - 1}) // the last byte
        .packed({OP_ONE, OP_TO_R, OP_R_FROM, OP_DROP})
        .system_call(SYS_EXIT);
    load_marked(program);
    cell sp = put_stack(DATA_HIGH, {1});
    trap t = run(registers{CODE, RETURN_HIGH, sp});
    EXPECT_TRUE(exited) << trap_name(t.kind) << " at " << std::hex << t.at.pc;
    EXPECT_EQ(t.kind, TRAP_INTERRUPT);
    EXPECT_EQ(cell_at(PROTECTED_END), 11u);
    EXPECT_EQ(byte_at(PROTECTED_START - 1), 12u);
}

// A protected range from address 0 (the Forth system's, with its image header) leaves one
// interval of addresses that a store may reach: its end to the end of memory.
TEST_P(guard_test, ProtectedRangeFromZeroLeavesTheRestOfMemory) {
    guard_bounds b = test_bounds();
    b.protected_start = 0;
    set_guards(b);
    struct row {
        cell address;
        bool byte;
        bool stored;
    };
    const row rows[] = {
        {0, false, false},
        {PROTECTED_END - 1, true, false},
        {PROTECTED_END - 1, false, false},
        {PROTECTED_END, false, true},
        {PROTECTED_END, true, true},
        {MEMORY_SIZE - 1, true, true},
        {MEMORY_SIZE, true, false},
        {ALL_ONES, false, false},
        {MEMORY_SIZE + PROTECTED_END, false, false},
    };
    for (const row &r : rows) {
        image program;
        program.org(PROTECTED_END + 0x100)
            .packed({OP_LIT, OP_LIT, r.byte ? OP_C_STORE : OP_STORE, OP_DROP}, {0x7F, r.address})
            .exit_call();
        load_marked(program);
        exited = false;
        trap t = run(registers{PROTECTED_END + 0x100, RETURN_HIGH, DATA_HIGH});
        EXPECT_EQ(exited, r.stored) << std::hex << r.address << (r.byte ? " c!" : " !");
        EXPECT_EQ(t.kind, r.stored ? TRAP_INTERRUPT : TRAP_INVALID_ADDRESS)
            << std::hex << r.address;
        if (!r.stored) {
            EXPECT_EQ(t.address, r.address) << std::hex << r.address;
        }
    }
}

// The native compiler tests a block's whole reach at its entry; a block whose later words
// would take more cells than there are, on a way the run does not take, runs checked to
// the same end as on the interpreter.
TEST_P(guard_test, BlockReachingFurtherThanItsRunTakesNoTrap) {
    constexpr cell ELSEWHERE = CODE + 0x100;
    image program;
    program.org(CODE)
        .packed({OP_ZERO})
        .branch(ELSEWHERE)                            // taken: 0 is popped
        .packed({OP_DROP, OP_DROP, OP_DROP, OP_DROP}) // never run
        .org(ELSEWHERE)
        .exit_call();
    load_marked(program);
    trap t = run(registers{CODE, RETURN_HIGH, DATA_HIGH});
    EXPECT_TRUE(exited) << trap_name(t.kind) << " at " << std::hex << t.at.pc;
    EXPECT_EQ(t.kind, TRAP_INTERRUPT);
}

// With the stack guards off (while the system takes a trap) the pointers may pass the
// bounds; the addresses stay guarded.
TEST_P(guard_test, StackGuardsOffLetThePointersPassTheBounds) {
    image program;
    program.org(CODE).packed({OP_R_FROM, OP_DROP, OP_DROP, OP_LIT, OP_FETCH}, {ALL_ONES});
    load_marked(program);
    guard_stacks(false);
    trap t = run(registers{CODE, RETURN_HIGH, DATA_HIGH});
    EXPECT_EQ(t.kind, TRAP_INVALID_ADDRESS);
    EXPECT_EQ(t.at.rp, RETURN_HIGH + 8);
    EXPECT_EQ(t.at.sp, DATA_HIGH);
}

// ---- Bounded runs ----------------------------------------------------------------------------

// A loop through a called word that stores and fetches, three blocks long: a budget of any
// size stops the guarded run on every engine at the word where the plain machine stands
// after as many words.
TEST_P(guard_test, BudgetStopsTheRunWhereThePlainMachineStandsAfterItsWords) {
    constexpr cell COUNTER = 0x2000, WORKER = CODE + 0x80;
    image program;
    program.org(CODE)
        .packed({OP_LIT, OP_FETCH, OP_ONE, OP_ADD}, {COUNTER})
        .packed({OP_LIT, OP_STORE, OP_DROP}, {COUNTER})
        .call(WORKER)
        .packed({OP_ZERO})
        .branch(CODE)
        .org(WORKER)
        .packed({OP_ONE, OP_DUP, OP_ADD, OP_TO_R, OP_R_FROM, OP_DROP})
        .packed_return({OP_NOP});
    const std::uint64_t budgets[] = {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 50, 999, 1000, 4321};
    for (std::uint64_t words : budgets) {
        load_marked(program);
        run_result plain = run_words(registers{CODE, RETURN_HIGH, DATA_HIGH}, words);
        cell plain_counter = cell_at(COUNTER);
        load_marked(program);
        word_budget budget{words};
        trap t = run_bounded(registers{CODE, RETURN_HIGH, DATA_HIGH}, budget);
        EXPECT_EQ(t.kind, NO_TRAP) << words << " words: " << trap_name(t.kind);
        EXPECT_EQ(budget.words, words);
        EXPECT_EQ(t.at.pc, plain.final.pc) << words << " words";
        EXPECT_EQ(t.at.sp, plain.final.sp) << words << " words";
        EXPECT_EQ(t.at.rp, plain.final.rp) << words << " words";
        EXPECT_EQ(cell_at(COUNTER), plain_counter) << words << " words";
    }
}

// Within its budget a bounded run takes the trap that the unbounded one takes, and counts
// the words up to it as the interpreter does, the one that traps included; a budget one
// word short stops before that word.
TEST_P(guard_test, TrapsInsideTheBudgetCountTheWordsUpToThem) {
    for (const trap_row &row : trap_rows) {
        image program;
        program.org(CODE);
        row.program(program);
        cell rp = row.rp ? row.rp : RETURN_HIGH;
        auto start = [&] {
            load_marked(program);
            return registers{CODE, rp, put_stack(row.sp ? row.sp : DATA_HIGH, row.stack)};
        };
        word_budget reference{1000};
        trap expected = run_guarded_interpreter(start(), reference);
        ASSERT_EQ(expected.kind, row.kind) << row.what;

        word_budget budget{1000};
        trap t = run_bounded(start(), budget);
        EXPECT_EQ(t.kind, row.kind) << row.what << ": " << trap_name(t.kind);
        EXPECT_EQ(t.at.pc, row.at.pc) << row.what;
        EXPECT_EQ(t.at.sp, row.at.sp) << row.what;
        EXPECT_EQ(t.address, row.address) << row.what;
        EXPECT_EQ(budget.words, reference.words) << row.what;

        word_budget short_budget{reference.words - 1};
        t = run_bounded(start(), short_budget);
        EXPECT_EQ(t.kind, NO_TRAP) << row.what << ": " << trap_name(t.kind);
        EXPECT_EQ(short_budget.words, reference.words - 1) << row.what;
    }
}

// The stop test after a gate service ends the run right after the service, mid-word, at
// the same registers on every engine.
int gates_left = 0;
bool stop_when_no_gates_left() { return --gates_left <= 0; }

TEST_P(guard_test, StopTestAfterAGateEndsTheRunRightAfterIt) {
    image program;
    program.org(CODE)
        .packed({OP_ONE, OP_DROP})
        .packed({OP_LIT, OP_GATE, OP_DROP, OP_ZERO}, {GATE_SP_FETCH})
        .branch(CODE);
    for (int gates : {1, 2, 7}) {
        load_marked(program);
        gates_left = gates;
        word_budget budget{100000, stop_when_no_gates_left};
        trap t = run_bounded(registers{CODE, RETURN_HIGH, DATA_HIGH}, budget);
        EXPECT_EQ(t.kind, NO_TRAP) << gates << " gates: " << trap_name(t.kind);
        EXPECT_TRUE(budget.stopped) << gates << " gates";
        EXPECT_EQ(budget.words, 3u * gates - 1) << gates << " gates";
        EXPECT_EQ(t.at.pc, CODE + 24) << gates << " gates";
        EXPECT_EQ(t.at.sp, DATA_HIGH - 8) << "sp@'s cell, not yet dropped";
        EXPECT_EQ(cell_at(DATA_HIGH - 8), DATA_HIGH) << gates << " gates";
    }
}

// ---- Interrupts ------------------------------------------------------------------------------

// Loops that make no system call: a jump only, with nothing else to check; stack
// operations; a call; stores and fetches, whose address checks an interrupt makes fail, with
// a protected range of either form.
TEST_P(guard_test, InterruptStopsASpinningLoop) {
    struct row {
        const char *what;
        std::function<void(image &)> program;
        cell protected_start;
    };
    const row rows[] = {
        {"a jump to itself", [](image &i) { i.packed({OP_ZERO}).branch(CODE); }, PROTECTED_START},
        {"a loop of stack operations",
         [](image &i) {
             i.packed({OP_ONE, OP_DUP, OP_ADD, OP_TO_R, OP_R_FROM, OP_DROP, OP_ZERO}).branch(CODE);
         },
         PROTECTED_START},
        {"a call of a word that returns",
         [](image &i) { i.call(CODE + 24).packed({OP_ZERO}).branch(CODE).packed_return({}); },
         PROTECTED_START},
        {"a loop that stores and fetches",
         [](image &i) {
             i.packed({OP_LIT, OP_LIT, OP_STORE, OP_FETCH, OP_DROP, OP_ZERO}, {5, 0x2000})
                 .branch(CODE);
         },
         PROTECTED_START},
        {"a loop that stores, its range from 0",
         [](image &i) {
             i.packed({OP_LIT, OP_LIT, OP_C_STORE, OP_DROP, OP_ZERO}, {5, 0x2000}).branch(CODE);
         },
         0},
    };
    for (const row &r : rows) {
        guard_bounds b = test_bounds();
        b.protected_start = r.protected_start;
        set_guards(b);
        image program;
        program.org(CODE);
        r.program(program);
        load_marked(program);
        std::atomic<bool> done{false};
        std::thread interrupter([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            request_interrupt();
            while (!done.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        trap t = run(registers{CODE, RETURN_HIGH, DATA_HIGH});
        done.store(true);
        interrupter.join();
        EXPECT_EQ(t.kind, TRAP_INTERRUPT) << r.what;
        EXPECT_GE(t.at.pc, CODE) << r.what;
        EXPECT_LE(t.at.pc, CODE + 32) << r.what;
        EXPECT_LE(t.at.sp, DATA_HIGH) << r.what;
        EXPECT_GE(t.at.sp, DATA_HIGH - 16) << r.what;
    }
}

// An interrupt that comes before the run is taken at its first check; one that comes
// while interrupts are held waits for the hold to end (here at the exit call, after a
// loop of a hundred passes).
TEST_P(guard_test, InterruptWaitsWhileHeldAndIsTakenOnce) {
    constexpr cell COUNTER = 0x2000;
    image program;
    program.org(CODE)
        .packed({OP_LIT, OP_FETCH, OP_LIT, OP_ADD, OP_LIT, OP_STORE, OP_DROP},
                {COUNTER, ALL_ONES, COUNTER})
        .packed({OP_LIT, OP_FETCH, OP_ZERO_EQUALS}, {COUNTER})
        .branch(CODE)
        .system_call(SYS_EXIT);
    load_marked(program);
    cell_at(COUNTER) = 100;

    request_interrupt();
    EXPECT_TRUE(interrupt_waiting());
    trap t = run(registers{CODE, RETURN_HIGH, DATA_HIGH});
    EXPECT_EQ(t.kind, TRAP_INTERRUPT);
    EXPECT_EQ(t.at.pc, CODE) << "taken before the first word";
    EXPECT_FALSE(interrupt_waiting()) << "taken once";
    EXPECT_FALSE(exited);

    hold_interrupts(true);
    request_interrupt();
    EXPECT_FALSE(interrupt_waiting());
    t = run(registers{CODE, RETURN_HIGH, DATA_HIGH});
    EXPECT_TRUE(exited);
    EXPECT_EQ(cell_at(COUNTER), 0u) << "the loop ran to its end";
    EXPECT_EQ(t.kind, TRAP_INTERRUPT);
}

// ---- A gate service's fault ----------------------------------------------------------------

// A host program's service behind a selector of its own: it counts its calls, and from the
// call `fault_from` on it asks for a trap with FAULT_CODE (whether it got one in `granted`).
constexpr cell FAULTING_SELECTOR = 40;
constexpr cell FAULT_CODE = static_cast<cell>(-45);
unsigned service_calls = 0, fault_from = 0;
bool granted = false, interrupt_with_fault = false;
void faulting_service(cell selector) {
    if (selector != FAULTING_SELECTOR || ++service_calls < fault_from) return;
    if (interrupt_with_fault) request_interrupt();
    granted = request_service_trap(FAULT_CODE);
}

class service_fault_test : public guard_test {
  protected:
    void SetUp() override {
        guard_test::SetUp();
        host_gate_extension = faulting_service;
        service_calls = 0;
        fault_from = 1;
        granted = interrupt_with_fault = false;
    }
    void TearDown() override {
        host_gate_extension = nullptr;
        hold_interrupts(false);
        guard_test::TearDown();
    }
};

constexpr cell STORED = 0x2000; // the program's stores after the gate land here

// The trap comes at the check right after the gate, before any other operation of its word
// or the next: nothing after the service runs, on either engine, also where the gate runs
// in a loop that the compiler has made a block of before the call that faults.
TEST_P(service_fault_test, TrapsRightAfterTheGate) {
    struct row {
        const char *what;
        std::function<void(image &)> program;
        unsigned fault_from;
        registers at;
    };
    const row rows[] = {
        {"the gate inside a word: the store after it in the word",
         [](image &i) {
             i.packed({OP_LIT, OP_GATE, OP_ONE, OP_LIT, OP_STORE}, {FAULTING_SELECTOR, STORED})
                 .exit_call();
         },
         1, at(CODE + 16, DATA_HIGH)},
        {"the gate ends its word: the store in the next",
         [](image &i) {
             i.packed({OP_ONE, OP_LIT, OP_GATE}, {FAULTING_SELECTOR})
                 .packed({OP_ONE, OP_LIT, OP_STORE}, {STORED})
                 .exit_call();
         },
         1, at(CODE + 16, DATA_HIGH - 8)},
        {"the tenth pass of a loop: the store after the gate",
         [](image &i) {
             i.packed({OP_LIT, OP_GATE, OP_ONE, OP_LIT, OP_STORE, OP_DROP, OP_ZERO},
                      {FAULTING_SELECTOR, STORED})
                 .branch(CODE)
                 .exit_call();
         },
         10, at(CODE + 16, DATA_HIGH)},
    };
    for (const row &r : rows) {
        image program;
        program.org(CODE);
        r.program(program);
        load_marked(program);
        service_calls = 0;
        fault_from = r.fault_from;
        trap t = run(registers{CODE, RETURN_HIGH, DATA_HIGH});
        EXPECT_TRUE(granted) << r.what;
        EXPECT_EQ(t.kind, TRAP_SERVICE_FAULT) << r.what << ": " << trap_name(t.kind);
        EXPECT_EQ(t.code, FAULT_CODE) << r.what;
        EXPECT_EQ(t.at.pc, r.at.pc) << r.what;
        EXPECT_EQ(t.at.sp, r.at.sp) << r.what;
        EXPECT_EQ(t.at.rp, r.at.rp) << r.what;
        EXPECT_EQ(service_calls, r.fault_from) << r.what;
        EXPECT_EQ(cell_at(STORED), r.fault_from == 1 ? MARK : 1) << r.what;
        EXPECT_FALSE(exited) << r.what;

        // taken once: the same program from the start runs on, up to its next fault
        fault_from = ~0u;
        service_calls = 0;
        granted = false;
        cell_at(STORED) = MARK;
        if (r.fault_from == 1) {
            t = run(registers{CODE, RETURN_HIGH, DATA_HIGH});
            EXPECT_TRUE(exited) << r.what << ": " << trap_name(t.kind);
            EXPECT_EQ(cell_at(STORED), 1u) << r.what;
            exited = false;
        }
    }
}

// No trap can come while interrupts are held (the system takes a trap) or outside a run:
// the service is told so and the run goes on.
TEST_P(service_fault_test, NoTrapWhileHeldOrOutsideARun) {
    EXPECT_FALSE(request_service_trap(FAULT_CODE)) << "no run is going";
    image program;
    program.org(CODE)
        .packed({OP_LIT, OP_GATE, OP_ONE, OP_LIT, OP_STORE}, {FAULTING_SELECTOR, STORED})
        .exit_call();
    load_marked(program);
    hold_interrupts(true);
    trap t = run(registers{CODE, RETURN_HIGH, DATA_HIGH});
    EXPECT_FALSE(granted);
    EXPECT_TRUE(exited) << trap_name(t.kind);
    EXPECT_EQ(cell_at(STORED), 1u);
}

// A fault and an interrupt at the same check: the interrupt wins, as it does over a guard,
// and the fault is dropped: the next run goes on to the exit call.
TEST_P(service_fault_test, InterruptWinsOverAFaultAtTheSameCheck) {
    image program;
    program.org(CODE)
        .packed({OP_LIT, OP_GATE, OP_ONE, OP_LIT, OP_STORE}, {FAULTING_SELECTOR, STORED})
        .exit_call();
    load_marked(program);
    interrupt_with_fault = true;
    trap t = run(registers{CODE, RETURN_HIGH, DATA_HIGH});
    EXPECT_TRUE(granted);
    EXPECT_EQ(t.kind, TRAP_INTERRUPT) << trap_name(t.kind);
    EXPECT_EQ(t.at.pc, CODE + 16) << "right after the gate";
    EXPECT_EQ(cell_at(STORED), MARK);
    EXPECT_FALSE(interrupt_waiting());
    fault_from = ~0u;
    t = run(registers{CODE, RETURN_HIGH, DATA_HIGH});
    EXPECT_TRUE(exited) << trap_name(t.kind) << " at " << std::hex << t.at.pc;
    EXPECT_EQ(cell_at(STORED), 1u);
}

// A service that asks before it writes a buffer (as the machine's file reads do).
constexpr cell WRITING_SELECTOR = 41;
struct buffer_ask {
    cell address, length;
};
buffer_ask asked{0, 0};
bool allowed = false;
void writing_service(cell selector) {
    if (selector == WRITING_SELECTOR) allowed = service_may_write(asked.address, asked.length);
}

// In a guarded run a service may not write a buffer that reaches the protected range or
// beyond memory: it is told no, and the run traps with the buffer's address right after
// the gate. Elsewhere, and outside a run, the write is allowed.
TEST_P(service_fault_test, ABufferWriteIntoTheProtectedRangeIsRefused) {
    host_gate_extension = writing_service;
    const struct {
        buffer_ask ask;
        bool allowed;
    } rows[] = {
        {{PROTECTED_START + 8, 16}, false}, {{PROTECTED_START - 4, 5}, false},
        {{PROTECTED_END - 1, 1}, false},    {{PROTECTED_START - 4, 4}, true},
        {{PROTECTED_END, 64}, true},        {{MEMORY_SIZE - 8, 9}, false},
        {{MEMORY_SIZE + STORED, 8}, false}, {{STORED + 8, 0}, true},
    };
    for (const auto &r : rows) {
        image program;
        program.org(CODE)
            .packed({OP_LIT, OP_GATE, OP_ONE, OP_LIT, OP_STORE}, {WRITING_SELECTOR, STORED})
            .exit_call();
        load_marked(program);
        asked = r.ask;
        exited = false;
        const trap t = run(registers{CODE, RETURN_HIGH, DATA_HIGH});
        const std::string what = std::to_string(r.ask.address) + "+" + std::to_string(r.ask.length);
        EXPECT_EQ(allowed, r.allowed) << what;
        if (r.allowed) {
            EXPECT_TRUE(exited) << what << ": " << trap_name(t.kind);
            EXPECT_EQ(cell_at(STORED), 1u) << what;
            continue;
        }
        EXPECT_EQ(t.kind, TRAP_INVALID_ADDRESS) << what << ": " << trap_name(t.kind);
        EXPECT_EQ(t.address, r.ask.address) << what;
        EXPECT_EQ(t.at.pc, CODE + 16) << what << ": right after the gate";
        EXPECT_EQ(cell_at(STORED), MARK) << what;
    }
    asked = {PROTECTED_START, 8};
    EXPECT_TRUE(service_may_write(asked.address, asked.length)) << "no run is going";
}

const char *name_of(engine e) {
    switch (e) {
    case engine::compiler: return "compiler";
    case engine::stints: return "compiler_with_stints";
    default: return "interpreter";
    }
}
[[maybe_unused]] void PrintTo(engine e, std::ostream *os) { *os << name_of(e); }
std::string engine_name(const ::testing::TestParamInfo<engine> &info) {
    return name_of(info.param);
}

#if QUARN_JIT
INSTANTIATE_TEST_SUITE_P(engines, guard_test,
                         ::testing::Values(engine::interpreter, engine::compiler, engine::stints),
                         engine_name);
INSTANTIATE_TEST_SUITE_P(engines, service_fault_test,
                         ::testing::Values(engine::interpreter, engine::compiler, engine::stints),
                         engine_name);
#else
INSTANTIATE_TEST_SUITE_P(engines, guard_test, ::testing::Values(engine::interpreter), engine_name);
INSTANTIATE_TEST_SUITE_P(engines, service_fault_test, ::testing::Values(engine::interpreter),
                         engine_name);
#endif

} // namespace
