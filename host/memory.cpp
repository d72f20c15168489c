#include "host/memory.hpp"

alignas(64) cell memory[MEMORY_CELLS];

memory_write_observer memory_written_hook = nullptr;
service_write_check service_write_hook = nullptr;

static cell reverse_bytes(cell x) {
    if constexpr (std::endian::native == std::endian::little) {
        return __builtin_bswap64(x);
    } else {
        return x;
    }
}

void swap_cells(cell base, cell length) {
    // i < length in 64 bits: a length of 1 to 8 reverses one cell, 9 to 16 two.
    for (cell i = 0; i < length; i += CELL_SIZE) {
        cell &c = cell_at(base + i);
        c = reverse_bytes(c);
    }
}

static cell window_base(memory_range range) { return range.address & CELL_ADDRESS_MASK; }

// L + 7 reaches every byte of the range whatever its offset in the first cell, and the span
// stops at the end of memory, so no cell is reversed twice.
static cell window_span(memory_range range) {
    cell base = window_base(range);
    cell span = range.length + 7;
    return span < MEMORY_SIZE - base ? span : MEMORY_SIZE - base;
}

host_window::host_window(memory_range range)
    : range_(range), base_(window_base(range)), span_(window_span(range)) {
    swap_cells(base_, span_);
}

host_window::~host_window() {
    swap_cells(base_, span_);
    note_memory_written(base_, span_);
}
