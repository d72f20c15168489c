// Guards: limits that a host program may set on a run of the machine (quarn-forth does),
// and the traps that a run hands back when it meets one. Plain quarn, the tracer and the
// machine's own tests never set any: their loops are built without a single check.
//
// A guarded run checks, before each operation, the cells that the operation takes from
// each stack and the cells it pushes, against the bounds of that stack; before each @, c@,
// ! and c! the address; and after each gate service the two pointers. The first check that
// fails ends the run before the operation has any effect, with a trap: which guard, the
// registers at that point (pc past the running word and the literals its earlier slots
// took, as a gate service sees it) and, for an address, the address. Both engines give the
// same trap at the same operation; the native compiler checks a block's whole reach at its
// entry and falls back to these checks, operation by operation, where that fails.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/opcodes.hpp"
#include "host/memory.hpp"
#include "services/gate.hpp"

// A stack pointer may move in [low, high]: high is the pointer of the empty stack, so the
// stack's cells lie in [low, high). A push that would take the pointer below low is an
// overflow; taking a cell at or above high, or a pointer above high, an underflow. The
// bounds are kept inside memory, with two cells to spare above high (set_guards cuts them):
// the engines reach the cells of a guarded run without reducing their addresses.
struct stack_bounds {
    cell low;
    cell high;
};

struct guard_bounds {
    stack_bounds data;
    stack_bounds returns;
    // ! and c! may not write [protected_start, protected_end).
    cell protected_start = 0;
    cell protected_end = 0;
    // The cells from the empty data stack (data.high) up to here hold no stack cell: @ and
    // c@ reading them are data stack underflows (pick past the bottom of the stack).
    cell underflow_end = 0;
};

enum trap_kind : unsigned {
    TRAP_DATA_OVERFLOW = 1,
    TRAP_DATA_UNDERFLOW,
    TRAP_RETURN_OVERFLOW,
    TRAP_RETURN_UNDERFLOW,
    TRAP_INVALID_ADDRESS, // an address with a bit above the memory's 20 set, or a store into
                          // the protected range
    TRAP_INTERRUPT,       // request_interrupt
    TRAP_SERVICE_FAULT,   // request_service_trap: a fault that a gate service found
};

struct trap {
    trap_kind kind;
    registers at;
    cell address;  // the address of @ c@ ! c! that hit a guard; 0 for the others
    cell code = 0; // the code that the service gave, for TRAP_SERVICE_FAULT
};

std::string_view trap_name(trap_kind kind); // "data stack overflow" ...

// ---- Setting the guards (the host program) ------------------------------------------------

// The bounds of the next guarded runs. Stack guards start on.
void set_guards(const guard_bounds &bounds);
const guard_bounds &current_guards();

// Turns the stack guards off or back on; also from a gate service during a run, where it
// takes effect at the next check. Off, the pointers are only kept inside memory.
void guard_stacks(bool on);

// Async-signal-safe, and safe from any thread: the running guarded run (or the next one)
// traps with TRAP_INTERRUPT at its next check, also in a loop that makes no system call.
// It makes every stack limit impossible, so that no check is added for it.
void request_interrupt();

// While held, an interrupt that comes waits: it is taken when the hold ends.
void hold_interrupts(bool held);

// Forgets an interrupt not yet taken.
void cancel_interrupt();

// An interrupt has come and is neither held nor taken yet.
bool interrupt_waiting();

// From a gate service in a guarded run: the run traps with TRAP_SERVICE_FAULT and `code` (a
// number of the host's own) right after the gate that runs the service, at the check of the
// pointers that follows every gate, before any other operation. It makes the limits
// impossible, as an interrupt does, so that no check is added for it. False when no trap can
// come: no guarded run is going, or interrupts are held (a trap is being handled); the
// service then reports the fault its own way. An interrupt that waits at the same check
// wins, as it wins over a guard there: the trap is the interrupt, and the fault is dropped
// (the interrupt's throw unwinds the faulting word as the fault's would).
bool request_service_trap(cell code);

// Whether a guarded run's @ and ! would reach `length` bytes from `address` (as a program
// gave them) without a trap: all of them in memory, and for a write none in the protected
// range. A gate service that reads or writes memory of its own asks, and gives its fault
// in place of the access. While a guarded run goes, service_may_write (host/memory.hpp)
// asks it for the machine's services too, which then write nothing and fail, and the run
// traps with TRAP_INVALID_ADDRESS and the address right after their gate.
bool access_allowed(cell address, cell length, bool write);

// Called after every change of the limits, from request_interrupt too (so it must be
// async-signal-safe): the native compiler's guarded run, whose entry tests rest on ranges
// cut to the limits, empties them here.
using limits_observer = void (*)();
extern std::atomic<limits_observer> limits_changed_hook;

// ---- Guarded runs ------------------------------------------------------------------------

// Runs from `start` with the guards until one is hit: on the native compiler where quarn
// runs on it, else on the interpreter. Only a trap (or SYS_EXIT) ends it.
trap run_guarded(registers start);

// The same on the interpreter.
trap run_guarded_interpreter(registers start);

// Bounded guarded runs, for fuzz targets and tests: as above, and ended by `budget` too
// (core/execute.hpp's observer of a bounded run), before a word once its words have run or
// after a gate service whose stop test says so. A run that the budget ends gives a trap of
// kind NO_TRAP at the registers where it stopped; budget.words counts the words run, the
// one that traps included, alike on both engines.
struct word_budget;
inline constexpr trap_kind NO_TRAP = trap_kind{0};
trap run_guarded(registers start, word_budget &budget);
trap run_guarded_interpreter(registers start, word_budget &budget);

// ---- What the engines check against -----------------------------------------------------

// The cells that an operation takes from and leaves on each stack, read from its stack
// effect in QUARN_OPCODES ("( x1 x2 -- x2 x1 )", "( x -- ) ( R: -- x )"; the gate's "..."
// counts as nothing: its service is checked after it runs).
struct stack_use {
    unsigned data_in, data_out;
    unsigned return_in, return_out;
};

constexpr stack_use stack_use_of(std::string_view effect) {
    stack_use use{0, 0, 0, 0};
    bool returns = false, after = false, in_item = false;
    for (std::size_t i = 0; i < effect.size(); i++) {
        char c = effect[i];
        if (c == '(') {
            returns = after = false;
        } else if (c == 'R' && i + 1 < effect.size() && effect[i + 1] == ':') {
            returns = true;
            i++;
        } else if (c == '-' && i + 1 < effect.size() && effect[i + 1] == '-' &&
                   (i + 2 == effect.size() || effect[i + 2] == ' ')) {
            after = true;
            i++;
        } else if (c != ' ' && c != ')' && !in_item && effect.substr(i, 3) != "...") {
            unsigned &count = returns ? (after ? use.return_out : use.return_in)
                                      : (after ? use.data_out : use.data_in);
            count++;
        }
        in_item = c != ' ' && c != '(' && c != ')';
    }
    return use;
}

inline constexpr stack_use operation_stack_use[OPCODE_COUNT] = {
#define X(name, value, alias, effect) stack_use_of(effect),
    QUARN_OPCODES(X)
#undef X
};

static_assert(operation_stack_use[OP_ROT].data_in == 3 &&
              operation_stack_use[OP_ROT].data_out == 3);
static_assert(operation_stack_use[OP_TO_R].data_in == 1 &&
              operation_stack_use[OP_TO_R].return_out == 1);
static_assert(operation_stack_use[OP_R_FETCH].return_in == 1 &&
              operation_stack_use[OP_R_FETCH].return_out == 1);
static_assert(operation_stack_use[OP_GATE].data_in == 1 &&
              operation_stack_use[OP_GATE].data_out == 0);

// What one check covers: `reads` cells taken from the pointer up, `pushes` cells written
// below it.
struct stack_reach {
    unsigned reads, pushes;
};

constexpr stack_reach data_reach(unsigned op) {
    stack_use u = operation_stack_use[op];
    return {u.data_in, u.data_out > u.data_in ? u.data_out - u.data_in : 0};
}
constexpr stack_reach return_reach(unsigned op) {
    stack_use u = operation_stack_use[op];
    return {u.return_in, u.return_out > u.return_in ? u.return_out - u.return_in : 0};
}

// Checks cover up to this many cells each way at once.
inline constexpr unsigned GUARD_REACH = 8;

enum guarded_stack : unsigned { DATA_STACK = 0, RETURN_STACK = 1 };

// The limits every check compares the pointer with, as signed numbers: a push of p cells
// traps when the pointer is below floor[p], a read of k cells when it is above ceiling[k].
// floor[0] and ceiling[0] are the bounds themselves (with the stack guards off, those of
// all memory). For an interrupt the floors are the greatest number and the ceilings the
// least, so that every check fails.
struct guard_limits {
    std::atomic<std::int64_t> floor[2][GUARD_REACH];
    std::atomic<std::int64_t> ceiling[2][GUARD_REACH];
};
extern guard_limits limits;

// The address guards, fixed for a run: an address is valid below MEMORY_SIZE; reads and
// writes of the ranges [start, start + length) are not (unsigned, address - start < length).
struct address_guards {
    cell read_start, read_length;             // the underflow range, by cell
    cell write_cell_start, write_cell_length; // the protected range, for a cell store
    cell write_byte_start, write_byte_length; // and for a byte store
};
extern address_guards address_limits;

// A failed check, in one number: a stack check (its stack and reach) or an address check
// (a read or a write), as both engines hand it to trap_at.
inline constexpr unsigned SITE_ADDRESS = 1u << 24;
inline constexpr unsigned SITE_READ = 1u << 25;
inline constexpr unsigned SITE_BYTE = 1u << 26;
constexpr unsigned stack_site(guarded_stack stack, stack_reach r) {
    return stack | r.reads << 4 | r.pushes << 12;
}
constexpr unsigned address_site(bool read, bool byte) {
    return SITE_ADDRESS | (read ? SITE_READ : 0) | (byte ? SITE_BYTE : 0);
}

// The trap of a failed check at the registers `at` (the address for an address check):
// the guard that the check found crossed, or, where it crossed none (the limits were made
// impossible), the interrupt, which it takes.
trap trap_at(registers at, unsigned site, cell address);

// The check a guarded run makes before its first word: both pointers inside their bounds.
// A trap when one is not (or an interrupt waits).
std::optional<trap> trap_at_start(registers start);

// A guarded run starts: the limits again from the bounds, the state of the stacks' guards
// and a pending interrupt.
void arm_guards();

// A guarded run is going while one lives (each engine's guarded run makes one): only then
// can a service trap come.
class guarded_run_going {
  public:
    guarded_run_going();
    ~guarded_run_going();
    guarded_run_going(const guarded_run_going &) = delete;
    guarded_run_going &operator=(const guarded_run_going &) = delete;

  private:
    bool outer_; // a run that this one runs inside
    service_write_check outer_hook_;
};
