#include "forth/host/host_services.hpp"

#include "core/guard.hpp"
#include "services/gate.hpp"

host_session session;

namespace {

struct host_service {
    service_routine routine;
    cell final_offset; // of sp from p
    unsigned results;
};

// Every number once, and each group's in its own range.
constexpr bool numbers_in_their_groups() {
    bool seen[HOST_SERVICE_LIMIT] = {};
    for (const host_service_info &s : host_service_table) {
        if (seen[s.number]) return false;
        seen[s.number] = true;
    }
#define X(name, number, routine, arguments, results, effect)                                       \
    if (number < HOST_FLOAT_FIRST || number > HOST_FLOAT_LAST) return false;
    QUARN_FLOAT_SERVICES(X)
#undef X
    return true;
}
static_assert(numbers_in_their_groups(), "a host service number twice, or out of its group");

constexpr std::array<host_service, HOST_SERVICE_LIMIT> services = [] {
    std::array<host_service, HOST_SERVICE_LIMIT> table{};
#define X(name, number, routine, arguments, results, effect)                                       \
    table[number] = {host_##routine, service_final_offset(arguments, results), results};
    QUARN_HOST_SERVICES(X)
#undef X
    return table;
}();

constexpr bool joins(cell number) {
    return number >= HOST_FLOAT_FIRST && number <= HOST_FLOAT_LAST &&
           (HOST_JOINING_SERVICES >> (number - HOST_FLOAT_FIRST) & 1) != 0;
}

// A number cell whose every service is there, and each after the first may follow another.
bool valid_numbers(cell numbers) {
    if ((numbers & HOST_NUMBER_MASK) >= HOST_SERVICE_LIMIT) return false;
    if (!services[numbers & HOST_NUMBER_MASK].routine) return false;
    for (cell rest = numbers >> HOST_NUMBER_BITS; rest != 0; rest >>= HOST_NUMBER_BITS)
        if (!joins(rest & HOST_NUMBER_MASK)) return false;
    return true;
}

// Runs one service with p the cell of its number.
void serve(cell number, cell p) {
    const host_service &s = services[number];
    machine_registers.sp = p + s.final_offset;
    service_result ior = s.routine(p);
    if (ior) cell_at(machine_registers.sp) = *ior;
    // The result cells may hold translated words; buffers report themselves (host windows).
    if (s.results) note_memory_written(machine_registers.sp, CELL_SIZE * s.results);
}

} // namespace

void serve_host_gate(cell selector) {
    if (selector != GATE_HOST_SERVICE) return;
    cell p = machine_registers.sp;
    cell numbers = cell_at(p);
    machine_registers.sp = p + CELL_SIZE;
    if (!valid_numbers(numbers)) return;
    session.service_faulted = false;
    serve(numbers & HOST_NUMBER_MASK, p);
    // Each joined service finds the data stack as the one before left it, as if its
    // number had been pushed and popped; a fault ends the call where it comes.
    for (cell rest = numbers >> HOST_NUMBER_BITS; rest != 0 && !session.service_faulted;
         rest >>= HOST_NUMBER_BITS)
        serve(rest & HOST_NUMBER_MASK, machine_registers.sp - CELL_SIZE);
}

service_result host_probe(cell p) {
    cell_at(p) = HOST_PRESENT | (session.batch ? HOST_BATCH : 0);
    return std::nullopt;
}

// The system has taken the trap: its stacks are inside their bounds again.
service_result host_trap_done(cell) {
    session.handling_trap = false;
    guard_stacks(true);
    hold_interrupts(false);
    return std::nullopt;
}

service_result host_uncaught(cell p) {
    session.uncaught = static_cast<std::int64_t>(cell_at(p + CELL_SIZE));
    return std::nullopt;
}
