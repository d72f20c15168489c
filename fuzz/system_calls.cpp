// The system calls driven one by one from structured input. Each step of five bytes is a
// call number, three argument cells and a stack pointer, each taken from a table of edge
// cases (names at the end of memory, lengths around 256 and 2^20, all ones, file ids 0
// to 21, stacks at both ends of memory), so the file services, the name copy and the host
// window see far more of their corners than random words reach.
//
// After each call: pc and rp are unchanged, sp is a multiple of 8, a call number moves sp
// by the same distance every time (the depth after a call does not depend on its
// success), and no cell has changed but the five around the call's arguments and results
// and, for the two reads, the cells of the buffer read into: a host window that left a
// cell reversed, or a transfer past its buffer, shows here.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

#include "core/machine.hpp"
#include "fuzz/fuzz_support.hpp"
#include "services/gate_table.hpp"

namespace {

constexpr cell ALL_ONES = ~cell{0};

// Texts placed in memory before each input, in machine byte order.
constexpr cell NAME = 0x1000;       // "data"
constexpr cell OTHER_NAME = 0x1010; // "other"
constexpr cell PATH_NAME = 0x1020;  // "a/b"
constexpr cell LINES = 0x1040;      // lines with a zero byte, a carriage return, no last line feed
constexpr cell LONG_NAME = 0x2000;  // 257 letters
constexpr cell END_NAME = 0xFFFFC;  // "tail", the last four bytes of memory

constexpr char LINES_TEXT[] = "abc\0def\nxy\r\n\nlast";

constexpr cell CALL_NUMBERS[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,          11,      12,
                                 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 0x100000002, ALL_ONES};

constexpr cell ARGUMENTS[] = {
    // file ids, access modes and small counts
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    // lengths
    sizeof LINES_TEXT - 1, 255, 256, 257, 0xFFFFF, 0x100000, 0x100001, 0x100004, ALL_ONES,
    ALL_ONES - 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x100000000, cell{1} << 63,
    // addresses
    NAME, OTHER_NAME, PATH_NAME, LINES, LONG_NAME, END_NAME, NAME | cell{1} << 40, 0xFFFF8, 0xFFFFF,
    INITIAL_SP - 64, INITIAL_SP};

constexpr cell STACK_POINTERS[] = {INITIAL_SP - 64, INITIAL_SP,        0,        8,         0x20,
                                   0xFFFE0,         0xFFFF8,           0x100000, NAME - 16, LINES,
                                   LONG_NAME - 8,   0xFFFFFFFFFFF00040};

constexpr std::size_t STEP_BYTES = 5;
constexpr std::size_t MAX_STEPS = 64;

template <class Table> cell pick(const Table &table, std::uint8_t byte) {
    return table[byte % std::size(table)];
}

void put_text(cell address, const char *text, std::size_t length) {
    for (std::size_t i = 0; i < length; i++)
        byte_at(address + i) = static_cast<unsigned char>(text[i]);
}

void prepare_texts() {
    put_text(NAME, "data", 4);
    put_text(OTHER_NAME, "other", 5);
    put_text(PATH_NAME, "a/b", 3);
    put_text(LINES, LINES_TEXT, sizeof LINES_TEXT - 1);
    for (cell i = 0; i < 257; i++)
        byte_at(LONG_NAME + i) = 'n';
    put_text(END_NAME, "tail", 4);
}

// The cells a call may change: p - 8 to p + 24 hold its arguments and results, and a read
// writes the bytes of its buffer.
struct changeable {
    cell p;
    memory_range buffer{0, 0};

    bool holds(cell address) const {
        if (((address - (p - 8)) & ADDRESS_MASK) < 5 * CELL_SIZE) return true;
        cell first = buffer.address & CELL_ADDRESS_MASK;
        return buffer.length != 0 && address >= first && address < buffer.address + buffer.length;
    }
};

changeable cells_the_call_may_change(cell number, cell p) {
    changeable c{p};
    if (number == SYS_READ_LINE) c.buffer = clamp_to_memory(cell_at(p + 24), cell_at(p + 16) + 2);
    if (number == SYS_READ_FILE) c.buffer = clamp_to_memory(cell_at(p + 24), cell_at(p + 16));
    return c;
}

cell before[MEMORY_CELLS];

void check_only_changeable_cells_changed(const changeable &allowed) {
    constexpr std::size_t CHUNK = 512;
    for (std::size_t chunk = 0; chunk < MEMORY_CELLS; chunk += CHUNK) {
        if (std::memcmp(memory + chunk, before + chunk, CHUNK * sizeof(cell)) == 0) continue;
        for (std::size_t i = chunk; i < chunk + CHUNK; i++) {
            if (memory[i] != before[i])
                check(allowed.holds(i * CELL_SIZE),
                      "a call changes only its own cells and the buffer it reads into");
        }
    }
}

std::map<cell, cell> sp_moves; // by call number: how far its first call moved sp

void run_step(const std::uint8_t *step) {
    cell number = pick(CALL_NUMBERS, step[0]);
    cell p = pick(STACK_POINTERS, step[4]);
    cell_at(p) = number;
    for (int k = 1; k <= 3; k++)
        cell_at(p + CELL_SIZE * static_cast<cell>(k)) = pick(ARGUMENTS, step[k]);
    changeable allowed = cells_the_call_may_change(number, p);
    std::memcpy(before, memory, sizeof memory);

    constexpr cell PC = 0x400, RP = 0xFFFF0;
    machine_registers = registers{PC, RP, p};
    machine_gate(GATE_SYSTEM_CALL);

    const registers &r = machine_registers;
    check(r.pc == PC && r.rp == RP, "a system call leaves pc and rp alone");
    check((r.sp & 7) == 0, "sp stays a multiple of 8");
    auto [move, first] = sp_moves.try_emplace(number, r.sp - p);
    check(first || move->second == r.sp - p, "a call number always moves sp by the same distance");
    check_only_changeable_cells_changed(allowed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool prepared = (prepare_machine_runs(), true);
    (void)prepared;
    start_machine_run();
    prepare_texts();
    std::size_t steps = std::min(size / STEP_BYTES, MAX_STEPS);
    for (std::size_t i = 0; i < steps; i++)
        run_step(data + i * STEP_BYTES);
    end_machine_run();
    return 0;
}
