// quarn-forth's own services for the Forth system, beside the machine's system calls and
// apart from them. forth.img reaches them through GATE_HOST_SERVICE, a gate selector that
// the machine leaves without a service: under plain quarn that gate only pops the selector,
// so the service number and the arguments stay on the stack. HOST_PROBE, number 0, thus
// leaves its 0 there under quarn and a non-zero flags cell under quarn-forth, and the
// system knows at start whether the services are there.
//
// The calling convention is the system calls' one: ( arguments... number GATE_HOST_SERVICE
// -- results... ). p is the cell of the number once the selector is popped; the dispatcher
// sets sp from the table's counts before the routine runs (the depth is the same on success
// and failure), and writes the ior that a routine returns to the cell at the final sp. A
// number without a service pops itself only, as the machine's dispatcher does.
//
// docs/forth-host.md describes every service.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "services/files.hpp"
#include "services/system_call.hpp"

inline constexpr cell GATE_HOST_SERVICE = 33;

// X(name, number, routine, arguments, results, stack effect): the routine is host_<routine>.
// Numbers by group, so that each group grows in its own range: 0-15 the session and traps,
// 16-47 files, streams and time, 48-63 the console and the line editor, 64-127 floating
// point, 128-143 blocks.
#define QUARN_HOST_SERVICES(X)                                                                     \
    X(HOST_PROBE, 0, probe, 0, 1, "( 0 -- flags )")                                                \
    X(HOST_TRAP_DONE, 1, trap_done, 0, 0, "( 1 -- )")                                              \
    X(HOST_UNCAUGHT, 2, uncaught, 1, 0, "( code 2 -- )")                                           \
    QUARN_FILE_SERVICES(X)                                                                         \
    QUARN_CONSOLE_SERVICES(X)                                                                      \
    QUARN_FLOAT_SERVICES(X)

// The files, streams and time group (forth/host/file_services.cpp): files by host path,
// what the machine's file calls cannot do, and the clock.
#define QUARN_FILE_SERVICES(X)                                                                     \
    X(HOST_OPEN_FILE, 16, open_file, 3, 2, "( c-addr u mode -- fid ior )")                         \
    X(HOST_DELETE_FILE, 17, delete_file, 2, 1, "( c-addr u -- ior )")                              \
    X(HOST_RENAME_FILE, 18, rename_file, 4, 1, "( c-addr1 u1 c-addr2 u2 -- ior )")                 \
    X(HOST_RESIZE_FILE, 19, resize_file, 3, 1, "( ud-low ud-high fid -- ior )")                    \
    X(HOST_FILE_STATUS, 20, file_status, 2, 2, "( c-addr u -- x ior )")                            \
    X(HOST_FLUSH_FILE, 21, flush_file, 1, 1, "( fid -- ior )")                                     \
    X(HOST_ERROR_TEXT, 22, error_text, 3, 1, "( ior c-addr u1 -- u2 )")                            \
    X(HOST_MS, 32, ms, 1, 0, "( u -- )")                                                           \
    X(HOST_TIME_DATE, 33, time_date, 0, 6, "( -- sec min hour day month year )")                   \
    X(HOST_UTIME, 34, utime, 0, 2, "( -- ud-low ud-high )")

// The console group (forth/host/console_services.cpp, its codes in console.hpp): the
// console's flags, a line (at a terminal from the line editor), a key, a keyboard event, and
// whether a key is waiting.
#define QUARN_CONSOLE_SERVICES(X)                                                                  \
    X(HOST_CONSOLE, 48, console, 0, 1, "( -- flags )")                                             \
    X(HOST_READ_LINE, 49, read_line, 5, 2, "( c-addr +n1 purpose wids #wids -- +n2 status )")      \
    X(HOST_KEY, 50, key, 0, 1, "( -- char )")                                                      \
    X(HOST_EKEY, 51, ekey, 0, 1, "( -- x )")                                                       \
    X(HOST_KEY_READY, 52, key_ready, 0, 1, "( -- flag )")

// The floating-point group (forth/host/float_services.cpp): IEEE-754 binary64 numbers on the
// floating-point stack in the machine's memory (FLOAT_STACK in forth/layout.hpp), whose
// pointer lies in the cell FLOAT_STACK_POINTER. A service that finds too few items or too
// little room changes neither stack but its result cells (0), and its fault (-45 or -44)
// is thrown right after it (FLOAT_STACK_UNDERFLOW below). The stack pictures give the data
// stack, then the floating-point stack (F:).
#define QUARN_FLOAT_SERVICES(X)                                                                    \
    X(HOST_F_DEPTH, 64, f_depth, 0, 1, "( -- +n )")                                                \
    X(HOST_F_DROP, 65, f_drop, 0, 0, "( F: r -- )")                                                \
    X(HOST_F_DUP, 66, f_dup, 0, 0, "( F: r -- r r )")                                              \
    X(HOST_F_SWAP, 67, f_swap, 0, 0, "( F: r1 r2 -- r2 r1 )")                                      \
    X(HOST_F_OVER, 68, f_over, 0, 0, "( F: r1 r2 -- r1 r2 r1 )")                                   \
    X(HOST_F_ROT, 69, f_rot, 0, 0, "( F: r1 r2 r3 -- r2 r3 r1 )")                                  \
    X(HOST_F_PICK, 70, f_pick, 1, 0, "( u -- ) ( F: ru ... r0 -- ru ... r0 ru )")                  \
    X(HOST_F_ROLL, 71, f_roll, 1, 0, "( u -- ) ( F: ru ru-1 ... r0 -- ru-1 ... r0 ru )")           \
    X(HOST_F_PUSH, 72, f_push, 1, 0, "( x -- ) ( F: -- r )")                                       \
    X(HOST_F_POP, 73, f_pop, 0, 1, "( -- x ) ( F: r -- )")                                         \
    X(HOST_F_FETCH, 74, f_fetch, 1, 0, "( f-addr -- ) ( F: -- r )")                                \
    X(HOST_F_STORE, 75, f_store, 1, 0, "( f-addr -- ) ( F: r -- )")                                \
    X(HOST_SF_FETCH, 76, sf_fetch, 1, 0, "( sf-addr -- ) ( F: -- r )")                             \
    X(HOST_SF_STORE, 77, sf_store, 1, 0, "( sf-addr -- ) ( F: r -- )")                             \
    X(HOST_F_ADD, 78, f_add, 0, 0, "( F: r1 r2 -- r3 )")                                           \
    X(HOST_F_SUBTRACT, 79, f_subtract, 0, 0, "( F: r1 r2 -- r3 )")                                 \
    X(HOST_F_MULTIPLY, 80, f_multiply, 0, 0, "( F: r1 r2 -- r3 )")                                 \
    X(HOST_F_DIVIDE, 81, f_divide, 0, 0, "( F: r1 r2 -- r3 )")                                     \
    X(HOST_F_MAX, 82, f_max, 0, 0, "( F: r1 r2 -- r3 )")                                           \
    X(HOST_F_MIN, 83, f_min, 0, 0, "( F: r1 r2 -- r3 )")                                           \
    X(HOST_F_POWER, 84, f_power, 0, 0, "( F: r1 r2 -- r3 )")                                       \
    X(HOST_F_ATAN2, 85, f_atan2, 0, 0, "( F: r1 r2 -- r3 )")                                       \
    X(HOST_F_NEGATE, 86, f_negate, 0, 0, "( F: r1 -- r2 )")                                        \
    X(HOST_F_ABS, 87, f_abs, 0, 0, "( F: r1 -- r2 )")                                              \
    X(HOST_F_SQRT, 88, f_sqrt, 0, 0, "( F: r1 -- r2 )")                                            \
    X(HOST_F_FLOOR, 89, f_floor, 0, 0, "( F: r1 -- r2 )")                                          \
    X(HOST_F_ROUND, 90, f_round, 0, 0, "( F: r1 -- r2 )")                                          \
    X(HOST_F_TRUNC, 91, f_trunc, 0, 0, "( F: r1 -- r2 )")                                          \
    X(HOST_F_SIN, 92, f_sin, 0, 0, "( F: r1 -- r2 )")                                              \
    X(HOST_F_COS, 93, f_cos, 0, 0, "( F: r1 -- r2 )")                                              \
    X(HOST_F_TAN, 94, f_tan, 0, 0, "( F: r1 -- r2 )")                                              \
    X(HOST_F_ASIN, 95, f_asin, 0, 0, "( F: r1 -- r2 )")                                            \
    X(HOST_F_ACOS, 96, f_acos, 0, 0, "( F: r1 -- r2 )")                                            \
    X(HOST_F_ATAN, 97, f_atan, 0, 0, "( F: r1 -- r2 )")                                            \
    X(HOST_F_SINH, 98, f_sinh, 0, 0, "( F: r1 -- r2 )")                                            \
    X(HOST_F_COSH, 99, f_cosh, 0, 0, "( F: r1 -- r2 )")                                            \
    X(HOST_F_TANH, 100, f_tanh, 0, 0, "( F: r1 -- r2 )")                                           \
    X(HOST_F_ASINH, 101, f_asinh, 0, 0, "( F: r1 -- r2 )")                                         \
    X(HOST_F_ACOSH, 102, f_acosh, 0, 0, "( F: r1 -- r2 )")                                         \
    X(HOST_F_ATANH, 103, f_atanh, 0, 0, "( F: r1 -- r2 )")                                         \
    X(HOST_F_EXP, 104, f_exp, 0, 0, "( F: r1 -- r2 )")                                             \
    X(HOST_F_EXPM1, 105, f_expm1, 0, 0, "( F: r1 -- r2 )")                                         \
    X(HOST_F_LN, 106, f_ln, 0, 0, "( F: r1 -- r2 )")                                               \
    X(HOST_F_LNP1, 107, f_lnp1, 0, 0, "( F: r1 -- r2 )")                                           \
    X(HOST_F_LOG, 108, f_log, 0, 0, "( F: r1 -- r2 )")                                             \
    X(HOST_F_ALOG, 109, f_alog, 0, 0, "( F: r1 -- r2 )")                                           \
    X(HOST_F_SINCOS, 110, f_sincos, 0, 0, "( F: r1 -- r2 r3 )")                                    \
    X(HOST_F_COMPARE, 111, f_compare, 1, 1, "( relation -- flag ) ( F: r1 r2 -- )")                \
    X(HOST_F_COMPARE_ZERO, 112, f_compare_zero, 1, 1, "( relation -- flag ) ( F: r -- )")          \
    X(HOST_F_PROXIMATE, 113, f_proximate, 0, 1, "( -- flag ) ( F: r1 r2 r3 -- )")                  \
    X(HOST_F_FROM_DOUBLE, 114, f_from_double, 2, 0, "( d -- ) ( F: -- r )")                        \
    X(HOST_F_TO_DOUBLE, 115, f_to_double, 0, 2, "( -- d ) ( F: r -- )")                            \
    X(HOST_F_FROM_SINGLE, 116, f_from_single, 1, 0, "( n -- ) ( F: -- r )")                        \
    X(HOST_F_TO_SINGLE, 117, f_to_single, 0, 1, "( -- n ) ( F: r -- )")                            \
    X(HOST_F_FROM_TEXT, 118, f_from_text, 2, 1, "( c-addr u -- flag ) ( F: -- r | )")              \
    X(HOST_F_REPRESENT, 119, f_represent, 2, 3, "( c-addr u -- n flag1 flag2 ) ( F: r -- )")

// The faults of the floating-point stack, as the system throws them. In a guarded run the
// service traps with its fault right after its gate (request_service_trap); else it notes
// the fault in FLOAT_STACK_FAULT, which the system throws after the word.
inline constexpr cell FLOAT_STACK_OVERFLOW = static_cast<cell>(-44);
inline constexpr cell FLOAT_STACK_UNDERFLOW = static_cast<cell>(-45);

// HOST_F_COMPARE's and HOST_F_COMPARE_ZERO's relations: X(NAME, value), r1 to r2 (or r to 0).
#define QUARN_FLOAT_RELATIONS(X)                                                                   \
    X(FLOAT_LESS, 0)                                                                               \
    X(FLOAT_EQUAL, 1)                                                                              \
    X(FLOAT_GREATER, 2)                                                                            \
    X(FLOAT_LESS_EQUAL, 3)                                                                         \
    X(FLOAT_GREATER_EQUAL, 4)                                                                      \
    X(FLOAT_NOT_EQUAL, 5)

// HOST_PROBE's flags; never 0, which is what the probe leaves under plain quarn.
inline constexpr cell HOST_PRESENT = 1;
inline constexpr cell HOST_BATCH = 2; // the host's own record that this is a batch run

// The standard streams in the machine's file table, where quarn-forth puts them before the
// run: the three highest slots, so that the files a program opens keep the ids they have
// under plain quarn.
inline constexpr cell HOST_STDIN_SLOT = FILE_TABLE_SIZE - 3;
inline constexpr cell HOST_STDOUT_SLOT = FILE_TABLE_SIZE - 2;
inline constexpr cell HOST_STDERR_SLOT = FILE_TABLE_SIZE - 1;

// A failure that the host reports with an errno is the ior HOST_IOR_ERRNO - errno, so
// -514 is ENOENT's; HOST_ERROR_TEXT gives its message. Below the system's own codes (-256
// and on) and the machine's (-200 to -203), and apart from both.
inline constexpr cell HOST_IOR_ERRNO = static_cast<cell>(-512);
inline constexpr cell HOST_ERRNO_MAX = 255; // the highest errno that has an ior

enum float_relation : cell {
#define X(name, value) name = value,
    QUARN_FLOAT_RELATIONS(X)
#undef X
};

struct float_relation_info {
    std::string_view name; // "FLOAT_LESS"
    cell value;
};

inline constexpr float_relation_info float_relation_table[] = {
#define X(name, value) {#name, value},
    QUARN_FLOAT_RELATIONS(X)
#undef X
};

enum host_service_number : cell {
#define X(name, number, routine, arguments, results, effect) name = number,
    QUARN_HOST_SERVICES(X)
#undef X
};

struct host_service_info {
    std::string_view name;    // "HOST_PROBE"
    cell number;              // 0
    std::string_view routine; // "probe"
    unsigned arguments;
    unsigned results;
    std::string_view effect; // "( 0 -- flags )"
};

inline constexpr host_service_info host_service_table[] = {
#define X(name, number, routine, arguments, results, effect)                                       \
    {#name, number, #routine, arguments, results, effect},
    QUARN_HOST_SERVICES(X)
#undef X
};

// The floating-point group's numbers.
inline constexpr cell HOST_FLOAT_FIRST = 64;
inline constexpr cell HOST_FLOAT_LAST = 127;

// One call may run several services: its number cell holds the first one's number in its
// low byte, and in each byte above it the number of a service to run after it (a 0 byte
// ends them). The system joins the floating-point operations that it compiles one after
// the other (float.fs); a service may follow another when it pushes nothing on the data
// stack (HOST_JOINING_SERVICES).
inline constexpr unsigned HOST_NUMBER_BITS = 8;
inline constexpr cell HOST_NUMBER_MASK = (cell{1} << HOST_NUMBER_BITS) - 1;

// One above the highest service number.
inline constexpr cell HOST_SERVICE_LIMIT = [] {
    cell limit = 0;
    for (const host_service_info &s : host_service_table)
        if (s.number >= limit) limit = s.number + 1;
    return limit;
}();

static_assert(HOST_SERVICE_LIMIT <= HOST_NUMBER_MASK + 1, "a service number fits a byte");

// Bit n - HOST_FLOAT_FIRST for each service n that may follow another in one call: in the
// floating-point group, and nothing pushed on the data stack.
inline constexpr cell HOST_JOINING_SERVICES = [] {
    cell mask = 0;
    for (const host_service_info &s : host_service_table)
        if (s.number >= HOST_FLOAT_FIRST && s.number <= HOST_FLOAT_LAST && s.results == 0)
            mask |= cell{1} << (s.number - HOST_FLOAT_FIRST);
    return mask;
}();

#define X(name, number, routine, arguments, results, effect) service_result host_##routine(cell p);
QUARN_HOST_SERVICES(X)
#undef X

// What the services answer from, set by quarn-forth before the run and kept out of the
// machine's memory, where no program can change it.
struct host_session {
    bool batch = false;           // FILE or -e was given
    bool editor = true;           // the line editor may read the console's lines (--no-editor)
    bool history = true;          // the prompt's lines are kept in the history file (--no-history)
    bool handling_trap = false;   // from a trap until HOST_TRAP_DONE
    bool service_faulted = false; // the running service noted a fault: no joined one runs
    std::optional<std::int64_t> uncaught; // the throw code of the last error nobody caught
};
extern host_session session;

// Puts standard input, output and error into their slots of the machine's file table, so
// that every file service works on them; the machine never closes them (files.hpp).
void place_standard_streams();

// Serves GATE_HOST_SERVICE (the host_gate_extension of quarn-forth): runs the host service
// whose number is the cell at machine_registers.sp. Other selectors only pop themselves.
void serve_host_gate(cell selector);
