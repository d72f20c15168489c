// quarn-forth's floating-point services on both engines: each operation on edge operands
// (signed zeros, subnormals, infinities, NaN, the largest and smallest normals) gives the
// bits that the host's own C operators, conversions and libm give; >FLOAT and REPRESENT
// round correctly, halfway cases included; the stack's faults are noted and change
// nothing; and a definition compiled by quarn-forth is the service calls themselves.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/guard.hpp"
#include "forth/host/host_services.hpp"
#include "forth/layout.hpp"
#include "services/system_call.hpp"
#include "tests/support/machine_test.hpp"

namespace {

cell bits(double r) { return std::bit_cast<cell>(r); }

// The number cell of one call of these services, the first in the low byte.
cell joined(std::initializer_list<cell> numbers) {
    cell cell_value = 0;
    unsigned shift = 0;
    for (cell n : numbers) {
        cell_value |= n << shift;
        shift += HOST_NUMBER_BITS;
    }
    return cell_value;
}

const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double LARGEST_SUBNORMAL = DBL_MIN - DBL_TRUE_MIN;

// The edge operands, and a few ordinary ones between them.
const std::vector<double> EDGES = {
    0.0,     -0.0,     DBL_TRUE_MIN, -DBL_TRUE_MIN, LARGEST_SUBNORMAL,
    DBL_MIN, -DBL_MIN, DBL_MAX,      -DBL_MAX,      INF,
    -INF,    NaN,      -NaN,         1.0,           -1.0,
    0.5,     2.5,      -2.5,         3.0,           1e300,
    1e-300,  0.1,      M_PI};

std::string shown(double r) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g (0x%016llx)", r,
                  static_cast<unsigned long long>(bits(r)));
    return text;
}

// The stacks after a run: the data stack and the floating-point stack (bits, each with its
// top on the right), and the fault cell.
struct stacks {
    std::vector<cell> data;
    std::vector<cell> floats;
    cell fault;
};

constexpr cell TEXT_AT = 0x10000; // where a run finds its strings

class float_services_test : public machine_test, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        machine_test::SetUp();
        host_gate_extension = serve_host_gate;
    }
    void TearDown() override {
        host_gate_extension = nullptr;
        machine_test::TearDown();
    }

    // Runs the services one after another, each as [ lit lit gate ] (a number cell may join
    // several: joined), on the data stack
    // `data` and the floating-point stack `floats` (bits), with `text` at TEXT_AT.
    stacks run(std::vector<cell> services, std::vector<cell> data, std::vector<cell> floats,
               const std::string &text = "") {
        image program;
        long depth = static_cast<long>(data.size());
        for (cell s : services) {
            program.packed({OP_LIT, OP_LIT, OP_GATE}, {s, GATE_HOST_SERVICE});
            for (cell n = s; n != 0; n >>= HOST_NUMBER_BITS)
                for (const host_service_info &info : host_service_table)
                    if (info.number == (n & HOST_NUMBER_MASK))
                        depth +=
                            static_cast<long>(info.results) - static_cast<long>(info.arguments);
        }
        program.system_call(SYS_EXIT).load();
        for (std::size_t k = 0; k < text.size(); k++)
            byte_at(TEXT_AT + k) = static_cast<unsigned char>(text[k]);
        cell fp = FP0;
        for (cell x : floats) {
            fp -= CELL_SIZE;
            cell_at(fp) = x;
        }
        cell_at(FLOAT_STACK_POINTER) = fp;
        registers start{0, INITIAL_RP, put_stack(INITIAL_SP, data)};
        const run_result r = engine_run(start);
        EXPECT_TRUE(r.exited);
        stacks after;
        // The exit call's own cells are popped by the time it ends the run.
        EXPECT_EQ(r.final.sp, INITIAL_SP - CELL_SIZE * static_cast<cell>(depth)) << "data depth";
        after.data = stack_picture(r.final.sp, static_cast<std::size_t>(depth));
        for (cell a = FP0; a > cell_at(FLOAT_STACK_POINTER);) {
            a -= CELL_SIZE;
            after.floats.push_back(cell_at(a));
        }
        after.fault = cell_at(FLOAT_STACK_FAULT);
        return after;
    }

    run_result engine_run(registers start) {
#if QUARN_JIT
        if (GetParam()) return run_compiled_to_exit(start);
#endif
        return run_words(start, 100);
    }

    // The one float that a service leaves from `operands` (bits), with no fault.
    cell result_of(cell service, std::vector<cell> operands, std::vector<cell> data = {}) {
        const stacks s = run({service}, data, operands);
        EXPECT_EQ(s.fault, 0u);
        EXPECT_EQ(s.floats.size(), 1u);
        return s.floats.empty() ? 0 : s.floats[0];
    }
};

struct unary_case {
    cell service;
    const char *name;
    double (*host)(double);
};

const unary_case UNARY[] = {
    {HOST_F_NEGATE, "negate", [](double a) { return -a; }},
    {HOST_F_ABS, "fabs", [](double a) { return std::fabs(a); }},
    {HOST_F_SQRT, "sqrt", [](double a) { return std::sqrt(a); }},
    {HOST_F_FLOOR, "floor", [](double a) { return std::floor(a); }},
    {HOST_F_ROUND, "nearbyint", [](double a) { return std::nearbyint(a); }},
    {HOST_F_TRUNC, "trunc", [](double a) { return std::trunc(a); }},
    {HOST_F_SIN, "sin", [](double a) { return std::sin(a); }},
    {HOST_F_COS, "cos", [](double a) { return std::cos(a); }},
    {HOST_F_TAN, "tan", [](double a) { return std::tan(a); }},
    {HOST_F_ASIN, "asin", [](double a) { return std::asin(a); }},
    {HOST_F_ACOS, "acos", [](double a) { return std::acos(a); }},
    {HOST_F_ATAN, "atan", [](double a) { return std::atan(a); }},
    {HOST_F_SINH, "sinh", [](double a) { return std::sinh(a); }},
    {HOST_F_COSH, "cosh", [](double a) { return std::cosh(a); }},
    {HOST_F_TANH, "tanh", [](double a) { return std::tanh(a); }},
    {HOST_F_ASINH, "asinh", [](double a) { return std::asinh(a); }},
    {HOST_F_ACOSH, "acosh", [](double a) { return std::acosh(a); }},
    {HOST_F_ATANH, "atanh", [](double a) { return std::atanh(a); }},
    {HOST_F_EXP, "exp", [](double a) { return std::exp(a); }},
    {HOST_F_EXPM1, "expm1", [](double a) { return std::expm1(a); }},
    {HOST_F_LN, "log", [](double a) { return std::log(a); }},
    {HOST_F_LNP1, "log1p", [](double a) { return std::log1p(a); }},
    {HOST_F_LOG, "log10", [](double a) { return std::log10(a); }},
    {HOST_F_ALOG, "pow(10, x)", [](double a) { return std::pow(10.0, a); }},
};

TEST_P(float_services_test, UnaryOperationsGiveTheHostsBits) {
    for (const unary_case &u : UNARY)
        for (double a : EDGES)
            EXPECT_EQ(result_of(u.service, {bits(a)}), bits(u.host(a)))
                << u.name << " " << shown(a);
}

struct binary_case {
    cell service;
    const char *name;
    double (*host)(double, double);
    bool commutes; // the C compiler may take the operands in either order
};

const binary_case BINARY[] = {
    {HOST_F_ADD, "+", [](double a, double b) { return a + b; }, true},
    {HOST_F_SUBTRACT, "-", [](double a, double b) { return a - b; }, false},
    {HOST_F_MULTIPLY, "*", [](double a, double b) { return a * b; }, true},
    {HOST_F_DIVIDE, "/", [](double a, double b) { return a / b; }, false},
    {HOST_F_POWER, "pow", [](double a, double b) { return std::pow(a, b); }, false},
    {HOST_F_ATAN2, "atan2", [](double a, double b) { return std::atan2(a, b); }, false},
};

// r1 is the deeper operand: f- is r1 - r2, fatan2 is atan2(r1, r2). Of two NaN operands,
// IEEE-754 leaves open whose bits the result has: for + and * either order of the
// operands gives the host's result.
TEST_P(float_services_test, BinaryOperationsGiveTheHostsBits) {
    for (const binary_case &b : BINARY)
        for (double r1 : EDGES)
            for (double r2 : EDGES) {
                const cell result = result_of(b.service, {bits(r1), bits(r2)});
                if (b.commutes && result == bits(b.host(r2, r1))) continue;
                EXPECT_EQ(result, bits(b.host(r1, r2)))
                    << b.name << " " << shown(r1) << ", " << shown(r2);
            }
}

// fmax and fmin: the greater and the lesser, +0 greater than -0; a NaN gives way to a
// number (the host's fmax and fmin leave the sign of a zero open).
TEST_P(float_services_test, MaxAndMinPreferNumbersAndPositiveZero) {
    for (double r1 : EDGES)
        for (double r2 : EDGES) {
            const cell max = result_of(HOST_F_MAX, {bits(r1), bits(r2)});
            const cell min = result_of(HOST_F_MIN, {bits(r1), bits(r2)});
            if (std::isnan(r1) && std::isnan(r2)) {
                EXPECT_TRUE(std::isnan(std::bit_cast<double>(max)));
                EXPECT_TRUE(std::isnan(std::bit_cast<double>(min)));
            } else if (r1 == 0 && r2 == 0) {
                EXPECT_EQ(max, bits(std::signbit(r1) && std::signbit(r2) ? -0.0 : 0.0));
                EXPECT_EQ(min, bits(std::signbit(r1) || std::signbit(r2) ? -0.0 : 0.0));
            } else {
                EXPECT_EQ(max, bits(std::fmax(r1, r2))) << shown(r1) << ", " << shown(r2);
                EXPECT_EQ(min, bits(std::fmin(r1, r2))) << shown(r1) << ", " << shown(r2);
            }
        }
}

TEST_P(float_services_test, SinCosGivesTheSineUnderTheCosine) {
    for (double a : EDGES) {
        const stacks s = run({HOST_F_SINCOS}, {}, {bits(a)});
        EXPECT_EQ(s.floats, (std::vector<cell>{bits(std::sin(a)), bits(std::cos(a))})) << shown(a);
    }
}

TEST_P(float_services_test, ComparisonsAreTheHostsWithFalseForNaN) {
    const struct {
        cell relation;
        bool (*host)(double, double);
    } relations[] = {{FLOAT_LESS, [](double a, double b) { return a < b; }},
                     {FLOAT_EQUAL, [](double a, double b) { return a == b; }},
                     {FLOAT_GREATER, [](double a, double b) { return a > b; }},
                     {FLOAT_LESS_EQUAL, [](double a, double b) { return a <= b; }},
                     {FLOAT_GREATER_EQUAL, [](double a, double b) { return a >= b; }},
                     {FLOAT_NOT_EQUAL, [](double a, double b) { return a != b; }}};
    for (const auto &rel : relations)
        for (double r1 : EDGES) {
            const stacks zero = run({HOST_F_COMPARE_ZERO}, {rel.relation}, {bits(r1)});
            EXPECT_EQ(zero.data, (std::vector<cell>{rel.host(r1, 0.0) ? ALL_ONES : 0}))
                << rel.relation << " " << shown(r1);
            EXPECT_TRUE(zero.floats.empty());
            for (double r2 : EDGES) {
                const stacks s = run({HOST_F_COMPARE}, {rel.relation}, {bits(r1), bits(r2)});
                EXPECT_EQ(s.data, (std::vector<cell>{rel.host(r1, r2) ? ALL_ONES : 0}))
                    << rel.relation << " " << shown(r1) << ", " << shown(r2);
            }
        }
    EXPECT_EQ(run({HOST_F_COMPARE}, {6}, {bits(1.0), bits(2.0)}).data, (std::vector<cell>{0}))
        << "a relation that is none of them";
}

TEST_P(float_services_test, ProximityIsAbsoluteExactOrRelative) {
    const struct {
        double r1, r2, r3;
        bool near;
    } cases[] = {{1.0, 1.05, 0.1, true},  {1.0, 1.2, 0.1, false},      {1.0, 1.0, 0.0, true},
                 {0.0, -0.0, 0.0, false}, {-0.0, -0.0, -0.0, true},    {NaN, NaN, 0.0, true},
                 {NaN, NaN, 1.0, false},  {100.0, 101.0, -0.01, true}, {100.0, 103.0, -0.01, false},
                 {1.0, 1.0, NaN, false},  {INF, INF, 1.0, false}};
    for (const auto &c : cases) {
        const stacks s = run({HOST_F_PROXIMATE}, {}, {bits(c.r1), bits(c.r2), bits(c.r3)});
        EXPECT_EQ(s.data, (std::vector<cell>{c.near ? ALL_ONES : 0}))
            << shown(c.r1) << " " << shown(c.r2) << " " << shown(c.r3);
        EXPECT_TRUE(s.floats.empty());
    }
}

TEST_P(float_services_test, IntegersConvertAsTheHostConverts) {
    for (std::int64_t n :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{9007199254740993},
          std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()})
        EXPECT_EQ(result_of(HOST_F_FROM_SINGLE, {}, {static_cast<cell>(n)}),
                  bits(static_cast<double>(n)))
            << n;
    // d>f: ( low high ), the high cell on top; 2^64 + 1 and 2^127 - 1 round to doubles
    const __int128 doubles[] = {
        0, -1, (static_cast<__int128>(1) << 64) + 1,
        static_cast<__int128>((static_cast<unsigned __int128>(1) << 127) - 1),
        -(static_cast<__int128>(1) << 100) - 12345};
    for (__int128 d : doubles) {
        const auto u = static_cast<unsigned __int128>(d);
        EXPECT_EQ(
            result_of(HOST_F_FROM_DOUBLE, {}, {static_cast<cell>(u), static_cast<cell>(u >> 64)}),
            bits(static_cast<double>(d)));
    }
    // f>s and f>d: toward zero, NaN 0, out of range the nearest end of the range
    const struct {
        double r;
        std::int64_t single;
        cell low, high;
    } to_int[] = {
        {2.9, 2, 2, 0},
        {-2.9, -2, static_cast<cell>(-2), ALL_ONES},
        {-0.0, 0, 0, 0},
        {0x1p62, std::int64_t{1} << 62, cell{1} << 62, 0},
        {0x1p64, std::numeric_limits<std::int64_t>::max(), 0, 1},
        {-0x1p63, std::numeric_limits<std::int64_t>::min(), cell{1} << 63, ALL_ONES},
        {1e300, std::numeric_limits<std::int64_t>::max(), ALL_ONES, ALL_ONES >> 1},
        {-INF, std::numeric_limits<std::int64_t>::min(), 0, cell{1} << 63},
        {NaN, 0, 0, 0},
    };
    for (const auto &c : to_int) {
        EXPECT_EQ(run({HOST_F_TO_SINGLE}, {}, {bits(c.r)}).data,
                  (std::vector<cell>{static_cast<cell>(c.single)}))
            << shown(c.r);
        EXPECT_EQ(run({HOST_F_TO_DOUBLE}, {}, {bits(c.r)}).data, (std::vector<cell>{c.low, c.high}))
            << shown(c.r);
    }
}

// A double is the cell's value; a single-precision float four machine bytes, the most
// significant first, rounded to nearest on the way out.
TEST_P(float_services_test, MemoryHoldsDoublesAsCellsAndSinglesAsFourBytes) {
    const cell a = 0x20000;
    EXPECT_EQ(run({HOST_F_STORE, HOST_F_FETCH}, {a, a}, {bits(1.5)}).floats,
              (std::vector<cell>{bits(1.5)}));
    EXPECT_EQ(cell_at(a), bits(1.5));

    EXPECT_EQ(run({HOST_F_STORE, HOST_F_FETCH}, {a + 3, a + 3}, {bits(-2.0)}).floats,
              (std::vector<cell>{bits(-2.0)}));
    EXPECT_EQ(byte_at(a + 3), 0xC0) << "an unaligned double: its bytes from the address on";
    EXPECT_EQ(cell_at(a), cell{0xC0} << 32);

    const struct {
        double r;
        std::uint32_t single;
    } singles[] = {{1.5, 0x3FC00000},        {0.1, 0x3DCCCCCD},  {-0.0, 0x80000000},
                   {1e-45, 0x00000001},      {1e39, 0x7F800000}, {-INF, 0xFF800000},
                   {16777217.0, 0x4B800000}, {DBL_TRUE_MIN, 0}};
    for (const auto &s : singles) {
        EXPECT_EQ(run({HOST_SF_STORE, HOST_SF_FETCH}, {a + 4, a + 4}, {bits(s.r)}).floats,
                  (std::vector<cell>{bits(static_cast<double>(std::bit_cast<float>(s.single)))}))
            << shown(s.r);
        EXPECT_EQ(cell_at(a), cell{s.single}) << shown(s.r);
        EXPECT_EQ(byte_at(a + 4), s.single >> 24) << shown(s.r);
    }
}

TEST_P(float_services_test, StackWordsMoveBits) {
    const cell a = 1, b = 2, c = 3, d = 4;
    EXPECT_EQ(run({HOST_F_DUP}, {}, {a, b}).floats, (std::vector<cell>{a, b, b}));
    EXPECT_EQ(run({HOST_F_DROP}, {}, {a, b}).floats, (std::vector<cell>{a}));
    EXPECT_EQ(run({HOST_F_SWAP}, {}, {a, b}).floats, (std::vector<cell>{b, a}));
    EXPECT_EQ(run({HOST_F_OVER}, {}, {a, b}).floats, (std::vector<cell>{a, b, a}));
    EXPECT_EQ(run({HOST_F_ROT}, {}, {a, b, c}).floats, (std::vector<cell>{b, c, a}));
    EXPECT_EQ(run({HOST_F_PICK}, {2}, {a, b, c, d}).floats, (std::vector<cell>{a, b, c, d, b}));
    EXPECT_EQ(run({HOST_F_ROLL}, {3}, {a, b, c, d}).floats, (std::vector<cell>{b, c, d, a}));
    EXPECT_EQ(run({HOST_F_ROLL}, {0}, {a, b}).floats, (std::vector<cell>{a, b}));
    EXPECT_EQ(run({HOST_F_DEPTH}, {}, {a, b, c}).data, (std::vector<cell>{3}));
    const stacks popped = run({HOST_F_POP, HOST_F_PUSH, HOST_F_PUSH}, {9}, {a, b});
    EXPECT_EQ(popped.floats, (std::vector<cell>{a, b, 9}));
    EXPECT_TRUE(popped.data.empty());
}

// One call runs the services of its number cell in order, each on the stacks as the one
// before left it; a service that takes a data cell takes it from there.
TEST_P(float_services_test, JoinedServicesRunInOrderInOneCall) {
    const cell a = 1, b = 2, c = 3;
    EXPECT_EQ(run({joined({HOST_F_ROT, HOST_F_OVER})}, {}, {a, b, c}).floats,
              (std::vector<cell>{b, c, a, c}));
    EXPECT_EQ(run({joined({HOST_F_PUSH, HOST_F_ADD})}, {bits(2.0)}, {bits(1.5)}).floats,
              (std::vector<cell>{bits(3.5)}));
    const stacks depth = run({joined({HOST_F_DEPTH, HOST_F_DROP, HOST_F_DROP})}, {}, {a, b, c});
    EXPECT_EQ(depth.data, (std::vector<cell>{3}));
    EXPECT_EQ(depth.floats, (std::vector<cell>{a}));
    constexpr cell STORED = 0x20000;
    const stacks stored =
        run({joined({HOST_F_SWAP, HOST_F_STORE, HOST_F_FETCH})}, {STORED + 8, STORED}, {a, b});
    EXPECT_EQ(cell_at(STORED), a);
    EXPECT_EQ(stored.floats, (std::vector<cell>{b, 0}));
    EXPECT_EQ(stored.fault, 0u);
}

// A fault ends the call: the services joined after it do not run. A cell with a service
// that may not follow another (one that pushes a data cell), or no service at all, runs
// nothing and only pops itself.
TEST_P(float_services_test, JoinedServicesStopAtAFaultAndRunOnlyWhenValid) {
    const stacks fault = run({joined({HOST_F_ADD, HOST_F_DROP})}, {}, {bits(1.0)});
    EXPECT_EQ(fault.fault, static_cast<cell>(-45));
    EXPECT_EQ(fault.floats, (std::vector<cell>{bits(1.0)})) << "the fdrop after the fault ran";
    for (cell numbers : {joined({HOST_F_DUP, HOST_F_DEPTH}), joined({HOST_F_DUP, HOST_PROBE, 7}),
                         joined({HOST_F_DUP, 255}), joined({HOST_F_DUP, HOST_TRAP_DONE})}) {
        image()
            .packed({OP_LIT, OP_LIT, OP_GATE}, {numbers, GATE_HOST_SERVICE})
            .system_call(SYS_EXIT)
            .load();
        cell_at(FP0 - CELL_SIZE) = 5;
        cell_at(FLOAT_STACK_POINTER) = FP0 - CELL_SIZE;
        const run_result r = engine_run(registers{0, INITIAL_RP, INITIAL_SP});
        EXPECT_EQ(r.final.sp, INITIAL_SP) << std::hex << numbers;
        EXPECT_EQ(cell_at(FLOAT_STACK_POINTER), FP0 - CELL_SIZE) << std::hex << numbers;
    }
}

// Too few items or too little room: -45 or -44 in the fault cell, the first one kept, and
// neither stack changed but for the service's own result cells, which read 0.
TEST_P(float_services_test, FaultsAreNotedAndChangeNothing) {
    stacks s = run({HOST_F_ADD}, {}, {bits(1.0)});
    EXPECT_EQ(s.fault, static_cast<cell>(-45));
    EXPECT_EQ(s.floats, (std::vector<cell>{bits(1.0)}));

    s = run({HOST_F_PICK}, {2}, {1, 2});
    EXPECT_EQ(s.fault, static_cast<cell>(-45));
    EXPECT_EQ(s.floats, (std::vector<cell>{1, 2}));

    s = run({HOST_F_COMPARE, HOST_F_TO_DOUBLE}, {FLOAT_LESS}, {});
    EXPECT_EQ(s.fault, static_cast<cell>(-45));
    EXPECT_EQ(s.data, (std::vector<cell>{0, 0, 0}));

    std::vector<cell> full(FLOAT_STACK_CELLS, bits(2.0));
    s = run({HOST_F_DUP, HOST_F_DROP, HOST_F_DROP}, {}, full);
    EXPECT_EQ(s.fault, static_cast<cell>(-44)) << "the first fault is the one kept";
    EXPECT_EQ(s.floats.size(), FLOAT_STACK_CELLS - 2);

    // a pointer outside the stack: depth 0, and a fault by the side it lies on
    const struct {
        cell fp, fault;
    } pointers[] = {{FP0 + CELL_SIZE, static_cast<cell>(-45)},
                    {FP0 - 4, static_cast<cell>(-45)},
                    {FLOAT_STACK_LIMIT - CELL_SIZE, static_cast<cell>(-44)}};
    for (const auto &p : pointers) {
        image()
            .packed({OP_LIT, OP_LIT, OP_GATE}, {HOST_F_DEPTH, GATE_HOST_SERVICE})
            .system_call(SYS_EXIT)
            .load();
        cell_at(FLOAT_STACK_POINTER) = p.fp;
        const run_result r = engine_run(registers{0, INITIAL_RP, INITIAL_SP});
        EXPECT_EQ(r.final.sp, INITIAL_SP - CELL_SIZE);
        EXPECT_EQ(cell_at(r.final.sp), 0u) << p.fp;
        EXPECT_EQ(cell_at(FLOAT_STACK_FAULT), p.fault) << p.fp;
        EXPECT_EQ(cell_at(FLOAT_STACK_POINTER), p.fp);
    }
}

// In a guarded run (quarn-forth's) a fault is a trap right after the service's gate, with
// the fault's code, before the next operation; the trap takes the code out of the fault
// cell, so that the system throws it once. A fault noted while no trap could come is the
// one the trap takes. With interrupts held (the system takes a trap) the fault is noted.
TEST_P(float_services_test, FaultIsATrapRightAfterTheServiceInAGuardedRun) {
    constexpr cell STORED = 0x20000;
    const std::vector<cell> full(FLOAT_STACK_CELLS, bits(2.0));
    struct row {
        const char *what;
        cell service;
        std::vector<cell> floats;
        cell noted; // in the fault cell before the run
        bool held;
        cell code; // the trap's, or the cell's after the run
    };
    const row rows[] = {
        {"fdrop on an empty stack", HOST_F_DROP, {}, 0, false, FLOAT_STACK_UNDERFLOW},
        {"fdup on a full stack", HOST_F_DUP, full, 0, false, FLOAT_STACK_OVERFLOW},
        {"a fault noted before",
         HOST_F_DROP,
         {},
         FLOAT_STACK_OVERFLOW,
         false,
         FLOAT_STACK_OVERFLOW},
        {"interrupts held", HOST_F_DROP, {}, 0, true, FLOAT_STACK_UNDERFLOW},
        {"a joined service after the fault",
         joined({HOST_F_ADD, HOST_F_DROP}),
         {bits(1.0)},
         0,
         false,
         FLOAT_STACK_UNDERFLOW},
    };
    set_guards(guard_bounds{{DATA_STACK_LIMIT, SP0}, {RETURN_STACK_LIMIT, RP0}});
    // The exit call ends a guarded run as an interrupt right after its gate, held or not.
    const exit_handler plain_exit = machine_exit;
    machine_exit = [](int) {
        hold_interrupts(false);
        request_interrupt();
    };
    for (const row &r : rows) {
        image()
            .packed({OP_LIT, OP_LIT, OP_GATE, OP_ONE, OP_LIT, OP_STORE},
                    {r.service, GATE_HOST_SERVICE, STORED})
            .system_call(SYS_EXIT)
            .load();
        cell fp = FP0 - CELL_SIZE * static_cast<cell>(r.floats.size());
        for (std::size_t k = 0; k < r.floats.size(); k++)
            cell_at(fp + CELL_SIZE * k) = r.floats[k];
        cell_at(FLOAT_STACK_POINTER) = fp;
        cell_at(FLOAT_STACK_FAULT) = r.noted;
        hold_interrupts(r.held);
#if QUARN_JIT
        const trap t = GetParam() ? run_guarded(registers{0, RP0, SP0})
                                  : run_guarded_interpreter(registers{0, RP0, SP0});
#else
        const trap t = run_guarded_interpreter(registers{0, RP0, SP0});
#endif
        if (r.held) {
            EXPECT_EQ(t.kind, TRAP_INTERRUPT) << r.what << ": the exit call's";
            EXPECT_EQ(cell_at(FLOAT_STACK_FAULT), r.code) << r.what;
            EXPECT_EQ(cell_at(STORED), 1u) << r.what;
            continue;
        }
        EXPECT_EQ(t.kind, TRAP_SERVICE_FAULT) << r.what << ": " << trap_name(t.kind);
        EXPECT_EQ(t.code, r.code) << r.what;
        EXPECT_EQ(t.at.pc, 3 * CELL_SIZE) << r.what << ": past the word and its two literals";
        EXPECT_EQ(cell_at(FLOAT_STACK_FAULT), 0u) << r.what;
        EXPECT_EQ(cell_at(STORED), 0u) << r.what << ": nothing after the service runs";
        EXPECT_EQ(cell_at(FLOAT_STACK_POINTER), fp) << r.what;
    }
    machine_exit = plain_exit;
}

// ---- >FLOAT

struct text_case {
    std::string text;
    bool valid;
    double value; // when valid
};

std::string repeated(char c, std::size_t n) { return std::string(n, c); }

// halfway between 1 and the next double, 1 + 2^-53, exactly
const std::string HALF_ABOVE_ONE = "1.00000000000000011102230246251565404236316680908203125";
// halfway between 0 and the least subnormal, 2^-1075, exactly
const std::string HALF_LEAST_SUBNORMAL =
    "2.470328229206232720882843964341106861825299013071623822127928412503377536351043759326499181"
    "808179961898982823477228588654633283551779698981993873980053909390631503565951557022639229"
    "085839244910518443593180284993653615250031937045767824921936562366986365848075700158576926"
    "990370631192827955855133292783433840935197801553124659726357957462276646527282722005637400"
    "648549997709659947045402082816622623785739345073633900796776193057750674017632467360096895"
    "134053553745851666113422376667860416215968046191446729184030053005753084904876539171138659"
    "164623952491262365388187963623937328042389101867234849766823508986338858792562830275599565"
    "752445550725518931369083625477918694866799496832404970582102851318545139621383772282614543"
    "7693412532098591327667236328125e-324";

TEST_P(float_services_test, ToFloatTakesItsSyntaxAndRoundsCorrectly) {
    const text_case cases[] = {
        {"1.5e3", true, 1500.0},
        {"1.5E+3", true, 1500.0},
        {"1.5d3", true, 1500.0},
        {"1.5D-3", true, 1.5e-3},
        {"1.5+3", true, 1500.0},
        {"1.5-3", true, 1.5e-3},
        {"-.5", true, -0.5},
        {"+5.", true, 5.0},
        {"1e", true, 1.0},
        {"1e+", true, 1.0},
        {"-0e", true, -0.0},
        {"", true, 0.0},
        {"   ", true, 0.0},
        {".", false, 0},
        {"e3", false, 0},
        {"-", false, 0},
        {"1.5e3x", false, 0},
        {"1.5 ", false, 0},
        {" 1.5", false, 0},
        {"1..5", false, 0},
        {"1e3.5", false, 0},
        {"1e+-3", false, 0},
        {"inf", false, 0},
        {"0x1p3", false, 0},
        // round to nearest, ties to even
        {"9007199254740993", true, 9007199254740992.0},
        {"9007199254740995", true, 9007199254740996.0},
        {"9007199254740993.000000000000000000001", true, 9007199254740994.0},
        {HALF_ABOVE_ONE, true, 1.0},
        {HALF_ABOVE_ONE + "1", true, 1.0000000000000002},
        {HALF_ABOVE_ONE + repeated('0', 900), true, 1.0},
        {HALF_ABOVE_ONE + repeated('0', 900) + "1", true, 1.0000000000000002},
        {HALF_LEAST_SUBNORMAL, true, 0.0},
        {HALF_LEAST_SUBNORMAL.substr(0, HALF_LEAST_SUBNORMAL.size() - 5) + "1e-324", true,
         DBL_TRUE_MIN},
        {"1.7976931348623157e308", true, DBL_MAX},
        {"1.7976931348623159e308", true, INF},
        {"1e400", true, INF},
        {"-1e400", true, -INF},
        {"1e-400", true, 0.0},
        {"2.2250738585072011e-308", true, LARGEST_SUBNORMAL},
        {"1e99999999999999999999999", true, INF},
        {"1e-99999999999999999999999", true, 0.0},
        {"0e99999999999999999999999", true, 0.0},
        {repeated('0', 1000) + "1.5", true, 1.5},
        {"0." + repeated('0', 1000) + "15e1001", true, 1.5},
        {"1" + repeated('0', 1000) + "e-1000", true, 1.0},
    };
    for (const text_case &c : cases) {
        const stacks s = run({HOST_F_FROM_TEXT}, {TEXT_AT, c.text.size()}, {}, c.text);
        EXPECT_EQ(s.data, (std::vector<cell>{c.valid ? ALL_ONES : 0})) << '"' << c.text << '"';
        if (c.valid) {
            EXPECT_EQ(s.floats, (std::vector<cell>{bits(c.value)})) << '"' << c.text << '"';
            // where the host's strtod reads the same text whole, its result
            char *end = nullptr;
            const double host = std::strtod(c.text.c_str(), &end);
            if (!c.text.empty() && end == c.text.c_str() + c.text.size()) {
                EXPECT_EQ(s.floats, (std::vector<cell>{bits(host)})) << "strtod: " << c.text;
            }
        } else {
            EXPECT_TRUE(s.floats.empty()) << '"' << c.text << '"';
        }
    }
}

// ---- REPRESENT

struct represent_case {
    double r;
    std::size_t u;
    std::string digits;
    cell n;
    bool negative, valid;
};

TEST_P(float_services_test, RepresentRoundsToNearestTiesToEven) {
    const represent_case cases[] = {
        {1.5, 5, "15000", 1, false, true},
        {0.125, 2, "12", 0, false, true},
        {0.375, 2, "38", 0, false, true},
        {2.5, 1, "2", 1, false, true},
        {3.5, 1, "4", 1, false, true},
        {9.5, 1, "1", 2, false, true},
        {999.5, 3, "100", 4, false, true},
        {0.1, 20, "10000000000000000555", 0, false, true},
        {-1234.5678, 6, "123457", 4, true, true},
        {0.0, 3, "000", 1, false, true},
        {-0.0, 3, "000", 1, true, true},
        {1e-310, 5, "10000", static_cast<cell>(-309), false, true},
        {DBL_MAX, 17, "17976931348623157", 309, false, true},
        {DBL_TRUE_MIN, 3, "494", static_cast<cell>(-323), false, true},
        {INF, 5, "inf  ", 0, false, false},
        {-INF, 2, "in", 0, true, false},
        {NaN, 4, "nan ", 0, false, false},
    };
    for (const represent_case &c : cases) {
        const stacks s = run({HOST_F_REPRESENT}, {TEXT_AT, c.u}, {bits(c.r)});
        EXPECT_EQ(s.data,
                  (std::vector<cell>{c.n, c.negative ? ALL_ONES : 0, c.valid ? ALL_ONES : 0}))
            << shown(c.r) << " " << c.u;
        std::string written;
        for (std::size_t k = 0; k < c.u; k++)
            written += static_cast<char>(byte_at(TEXT_AT + k));
        EXPECT_EQ(written, c.digits) << shown(c.r) << " " << c.u;
        EXPECT_TRUE(s.floats.empty());
    }
}

// The digits are printf's, correctly rounded, for every edge operand and many counts; past
// the 767 significant digits that a double can have they are zeros.
TEST_P(float_services_test, RepresentGivesPrintfsDigits) {
    for (double r : EDGES) {
        if (!std::isfinite(r)) continue;
        for (std::size_t u : {1, 2, 7, 15, 17, 20, 40, 800, 1000}) {
            const stacks s = run({HOST_F_REPRESENT}, {TEXT_AT, u}, {bits(r)});
            std::vector<char> text(820);
            const std::size_t printed = u < 800 ? u : 800;
            std::snprintf(text.data(), text.size(), "%.*e", static_cast<int>(printed - 1),
                          std::fabs(r));
            std::string expected;
            const char *t = text.data();
            for (; *t != 'e'; t++)
                if (*t != '.') expected += *t;
            expected += repeated('0', u - printed);
            std::string written;
            for (std::size_t k = 0; k < u; k++)
                written += static_cast<char>(byte_at(TEXT_AT + k));
            EXPECT_EQ(written, expected) << shown(r) << " " << u;
            ASSERT_EQ(s.data.size(), 3u);
            EXPECT_EQ(static_cast<long long>(s.data[0]), std::strtoll(t + 1, nullptr, 10) + 1)
                << shown(r) << " " << u;
        }
    }
    // u = 0 writes nothing
    const stacks s = run({HOST_F_REPRESENT}, {TEXT_AT, 0}, {bits(9.7)}, "#");
    EXPECT_EQ(byte_at(TEXT_AT), '#');
    EXPECT_EQ(s.data, (std::vector<cell>{2, 0, ALL_ONES}));
}

std::string engine_name(const ::testing::TestParamInfo<bool> &info) {
    return info.param ? "compiler" : "interpreter";
}

#if QUARN_JIT
INSTANTIATE_TEST_SUITE_P(engines, float_services_test, ::testing::Values(false, true), engine_name);
#else
INSTANTIATE_TEST_SUITE_P(engines, float_services_test, ::testing::Values(false), engine_name);
#endif

// quarn-forth compiles a definition of float words into the service calls themselves: a
// literal is its bits and HOST_F_PUSH, f+ is HOST_F_ADD. Operations placed one after the
// other are one call (its number cell joins them) where each after the first pushes no data
// cell, up to eight to a cell; a branch target, a literal or any other operation between
// them ends the call.
TEST(float_compiled_form, IsTheServiceCallsThemselvesJoined) {
    const cell G = GATE_HOST_SERVICE;
    const struct {
        const char *body;
        std::vector<cell> cells;
    } cases[] = {
        {"1e f+",
         {make_packed_word({OP_LIT, OP_LIT, OP_LIT, OP_GATE}, true), bits(1.0),
          joined({HOST_F_PUSH, HOST_F_ADD}), G}},
        {"fover fdup f* fdepth fdrop",
         {make_packed_word({OP_LIT, OP_LIT, OP_GATE, OP_LIT, OP_LIT, OP_GATE}, true),
          joined({HOST_F_OVER, HOST_F_DUP, HOST_F_MULTIPLY}), G,
          joined({HOST_F_DEPTH, HOST_F_DROP}), G}},
        {"fdup dup fdrop",
         {make_packed_word({OP_LIT, OP_LIT, OP_GATE, OP_DUP, OP_LIT, OP_LIT, OP_GATE}, true),
          HOST_F_DUP, G, HOST_F_DROP, G}},
        {"fdup fdup fdup fdup fdup fdup fdup fdup fdup",
         {make_packed_word({OP_LIT, OP_LIT, OP_GATE, OP_LIT, OP_LIT, OP_GATE}, true),
          joined({HOST_F_DUP, HOST_F_DUP, HOST_F_DUP, HOST_F_DUP, HOST_F_DUP, HOST_F_DUP,
                  HOST_F_DUP, HOST_F_DUP}),
          G, HOST_F_DUP, G}},
    };
    scratch_directory dir;
    std::string source =
        ": .cells ( xt n -- ) base @ >r hex 0 do dup i cells + @ u. loop drop cr r> base ! ;\n";
    for (const auto &c : cases)
        source += ": it " + std::string(c.body) + " ; ' it " + std::to_string(c.cells.size()) +
                  " .cells\n";
    write_text_file(dir.path() / "it.fs", source + "bye\n");
    const process_result r = run_process(shell_quote(QUARN_FORTH_BINARY) + " it.fs", dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::istringstream lines(r.out);
    for (const auto &c : cases) {
        std::string line;
        std::getline(lines, line);
        std::istringstream words(line);
        std::vector<cell> cells;
        for (std::string word; words >> word;)
            cells.push_back(std::stoull(word, nullptr, 16));
        EXPECT_EQ(cells, c.cells) << c.body << ": " << line;
    }
}

// At the prompt an error empties the floating-point stack, as it empties the data stack,
// and a fault of the stack is reported as its throw code's message.
TEST(float_prompt, AnErrorEmptiesTheStackAndAFaultIsReported) {
    scratch_directory dir;
    const process_result r = run_process(shell_quote(QUARN_FORTH_BINARY), dir.path(),
                                         "1e 2e frob\nfdepth .\nfdrop\n1e f.\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0  ok\n1.  ok\n");
    EXPECT_EQ(r.err, "undefined word: frob\nfloating-point stack underflow\n");
}

} // namespace
