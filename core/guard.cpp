#include "core/guard.hpp"

#include <algorithm>
#include <initializer_list>
#include <limits>

guard_limits limits;
address_guards address_limits;
std::atomic<limits_observer> limits_changed_hook{nullptr};

static_assert(std::atomic<std::int64_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "request_interrupt writes them from a signal handler");

namespace {

constexpr std::int64_t LEAST = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t GREATEST = std::numeric_limits<std::int64_t>::max();
// The engines reach the cells of a guarded run without reducing their addresses: the bounds
// lie inside memory, with the two cells above each empty top that a run may read there.
constexpr cell HIGHEST_BOUND = MEMORY_SIZE - 2 * CELL_SIZE;
// With the stack guards off, the pointers still keep inside memory.
constexpr stack_bounds ALL_MEMORY{0, HIGHEST_BOUND};

guard_bounds bounds{};
std::atomic<bool> stacks_guarded{true};
std::atomic<bool> interrupt_pending{false};
std::atomic<bool> interrupts_held{false};
// A service's fault, which the check right after its gate takes (only the machine's thread
// sets and takes it, inside a guarded run): TRAP_SERVICE_FAULT with its code, or
// TRAP_INVALID_ADDRESS with the address of a buffer that the service may not write.
bool service_fault_pending = false;
trap_kind service_fault_kind = TRAP_SERVICE_FAULT;
cell service_fault_code = 0;
cell service_fault_address = 0;
bool run_going = false;

void write_limits(std::int64_t floor, std::int64_t ceiling) {
    for (auto &stack : limits.floor)
        for (auto &f : stack)
            f.store(floor);
    for (auto &stack : limits.ceiling)
        for (auto &c : stack)
            c.store(ceiling);
}

void tell_limits_changed() {
    if (limits_observer observer = limits_changed_hook.load()) observer();
}

// Every check fails: the next one traps.
void make_limits_impossible() {
    write_limits(GREATEST, LEAST);
    tell_limits_changed();
}

void write_stack_limits(guarded_stack stack, stack_bounds b) {
    for (unsigned n = 0; n < GUARD_REACH; n++) {
        limits.floor[stack][n].store(static_cast<std::int64_t>(b.low + CELL_SIZE * n));
        limits.ceiling[stack][n].store(static_cast<std::int64_t>(b.high) -
                                       static_cast<std::int64_t>(CELL_SIZE * n));
    }
}

// The limits for the present state. An interrupt that comes while they are written wins:
// it is looked for again after the last store.
const stack_bounds &active_bounds(guarded_stack stack) {
    if (!stacks_guarded.load()) return ALL_MEMORY;
    return stack == DATA_STACK ? bounds.data : bounds.returns;
}

void apply_limits() {
    write_stack_limits(DATA_STACK, active_bounds(DATA_STACK));
    write_stack_limits(RETURN_STACK, active_bounds(RETURN_STACK));
    tell_limits_changed();
    if (service_fault_pending || (interrupt_pending.load() && !interrupts_held.load()))
        make_limits_impossible();
}

stack_bounds kept_inside_memory(stack_bounds b) {
    b.high = std::min(b.high, HIGHEST_BOUND);
    b.low = std::min(b.low, b.high);
    return b;
}

// [start, end) as start and length, empty when end is not above start.
void set_range(cell &start, cell &length, cell from, cell to) {
    start = from;
    length = to > from ? to - from : 0;
}

} // namespace

std::string_view trap_name(trap_kind kind) {
    switch (kind) {
    case TRAP_DATA_OVERFLOW: return "data stack overflow";
    case TRAP_DATA_UNDERFLOW: return "data stack underflow";
    case TRAP_RETURN_OVERFLOW: return "return stack overflow";
    case TRAP_RETURN_UNDERFLOW: return "return stack underflow";
    case TRAP_INVALID_ADDRESS: return "invalid memory address";
    case TRAP_INTERRUPT: return "interrupt";
    case TRAP_SERVICE_FAULT: return "host service fault";
    }
    return "trap";
}

void set_guards(const guard_bounds &b) {
    bounds = b;
    bounds.data = kept_inside_memory(b.data);
    bounds.returns = kept_inside_memory(b.returns);
    // A cell store or fetch reaches a range when any byte of its cell lies in it: the
    // ranges are taken by whole cells, so that the unreduced address can be compared.
    auto cell_down = [](cell a) { return a & ~(CELL_SIZE - 1); };
    auto cell_up = [](cell a) { return (a + CELL_SIZE - 1) & ~(CELL_SIZE - 1); };
    set_range(address_limits.write_byte_start, address_limits.write_byte_length, b.protected_start,
              b.protected_end);
    set_range(address_limits.write_cell_start, address_limits.write_cell_length,
              cell_down(b.protected_start), cell_up(b.protected_end));
    set_range(address_limits.read_start, address_limits.read_length, cell_down(bounds.data.high),
              cell_up(b.underflow_end));
    stacks_guarded.store(true);
    apply_limits();
}

const guard_bounds &current_guards() { return bounds; }

void guard_stacks(bool on) {
    stacks_guarded.store(on);
    apply_limits();
}

void request_interrupt() {
    interrupt_pending.store(true);
    if (!interrupts_held.load()) make_limits_impossible();
}

void hold_interrupts(bool held) {
    interrupts_held.store(held);
    apply_limits();
}

void cancel_interrupt() {
    interrupt_pending.store(false);
    apply_limits();
}

std::optional<trap> trap_at_start(registers start) {
    for (guarded_stack stack : {DATA_STACK, RETURN_STACK}) {
        auto pointer = static_cast<std::int64_t>(stack == DATA_STACK ? start.sp : start.rp);
        if (pointer < limits.floor[stack][0].load() || pointer > limits.ceiling[stack][0].load())
            return trap_at(start, stack_site(stack, stack_reach{0, 0}), 0);
    }
    return std::nullopt;
}

bool interrupt_waiting() { return interrupt_pending.load() && !interrupts_held.load(); }

namespace {

bool request_fault(trap_kind kind, cell code, cell address) {
    if (!run_going || interrupts_held.load()) return false;
    service_fault_pending = true;
    service_fault_kind = kind;
    service_fault_code = code;
    service_fault_address = address;
    make_limits_impossible();
    return true;
}

// service_write_hook while a guarded run goes.
bool guarded_service_write(cell address, cell length) {
    if (access_allowed(address, length, true)) return true;
    request_fault(TRAP_INVALID_ADDRESS, 0, address);
    return false;
}

} // namespace

bool request_service_trap(cell code) { return request_fault(TRAP_SERVICE_FAULT, code, 0); }

bool access_allowed(cell address, cell length, bool write) {
    if (!within_memory(address, length)) return false;
    return !write || length == 0 || address + length <= bounds.protected_start ||
           address >= bounds.protected_end;
}

guarded_run_going::guarded_run_going() : outer_(run_going), outer_hook_(service_write_hook) {
    run_going = true;
    service_write_hook = guarded_service_write;
}

guarded_run_going::~guarded_run_going() {
    run_going = outer_;
    service_write_hook = outer_hook_;
}

void arm_guards() { apply_limits(); }

namespace {

// An interrupt wins over a service's fault at the same check, as it wins over a guard
// there: its throw unwinds the faulting word as the fault's would, and the fault is
// forgotten.
trap take_interrupt(registers at) {
    std::atomic_thread_fence(std::memory_order_acquire);
    interrupt_pending.store(false);
    service_fault_pending = false;
    return {TRAP_INTERRUPT, at, 0};
}

// What made the limits impossible: the interrupt, else the service's fault. None when
// neither waits.
std::optional<trap> take_request(registers at) {
    // The limits that failed were read without ordering; the fence makes the pending flag
    // that request_interrupt set before them visible here.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (interrupt_pending.load() && !interrupts_held.load()) return take_interrupt(at);
    if (!service_fault_pending) return std::nullopt;
    service_fault_pending = false;
    return trap{service_fault_kind, at, service_fault_address, service_fault_code};
}

trap stack_trap(registers at, guarded_stack stack, stack_reach reach) {
    if (std::optional<trap> requested = take_request(at)) return *requested;
    cell pointer = stack == DATA_STACK ? at.sp : at.rp;
    const stack_bounds &b = active_bounds(stack);
    bool under = pointer > b.high || b.high - pointer < CELL_SIZE * reach.reads;
    bool over = pointer < b.low || pointer - b.low < CELL_SIZE * reach.pushes;
    if (under) return {stack == DATA_STACK ? TRAP_DATA_UNDERFLOW : TRAP_RETURN_UNDERFLOW, at, 0};
    if (over) return {stack == DATA_STACK ? TRAP_DATA_OVERFLOW : TRAP_RETURN_OVERFLOW, at, 0};
    // No bound is crossed: the limits were impossible for an interrupt that another check
    // took at the same moment.
    return take_interrupt(at);
}

bool in_range(cell address, cell start, cell length) {
    return address < MEMORY_SIZE && address - start < length;
}

trap address_trap(registers at, cell address, bool read, bool byte) {
    const address_guards &a = address_limits;
    if (read && in_range(address, a.read_start, a.read_length))
        return {TRAP_DATA_UNDERFLOW, at, address};
    bool protected_cell =
        !read && (byte ? in_range(address, a.write_byte_start, a.write_byte_length)
                       : in_range(address, a.write_cell_start, a.write_cell_length));
    if (address >= MEMORY_SIZE || protected_cell) return {TRAP_INVALID_ADDRESS, at, address};
    if (std::optional<trap> requested = take_request(at)) return *requested;
    return take_interrupt(at);
}

} // namespace

trap trap_at(registers at, unsigned site, cell address) {
    if (site & SITE_ADDRESS)
        return address_trap(at, address, (site & SITE_READ) != 0, (site & SITE_BYTE) != 0);
    return stack_trap(at, static_cast<guarded_stack>(site & 15),
                      stack_reach{(site >> 4) & 255, (site >> 12) & 255});
}
