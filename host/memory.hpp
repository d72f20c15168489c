// Machine memory: 1 MiB of 64-bit cells, the only storage a machine program sees.
//
// Every cell is kept in host order. Machine bytes are numbered big-endian inside
// a cell, so byte k of a cell (k = 0 the most significant) lies at host offset
// 7 - k on a little-endian host. Only this header knows that: everything else
// reaches memory through cell_at, byte_at, swap_cells and host_window.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

using cell = std::uint64_t;

inline constexpr cell MEMORY_SIZE = 0x100000;
inline constexpr cell CELL_SIZE = 8;
inline constexpr cell ADDRESS_MASK = 0xFFFFF;      // the byte address inside memory
inline constexpr cell CELL_ADDRESS_MASK = 0xFFFF8; // the cell that holds a byte
inline constexpr std::size_t MEMORY_CELLS = MEMORY_SIZE / CELL_SIZE;

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "cells are kept in host order, which must be little- or big-endian");

// XOR of a reduced byte address that finds the machine byte inside its host-order cell.
inline constexpr cell BYTE_ORDER_XOR = std::endian::native == std::endian::little ? 7 : 0;

extern cell memory[MEMORY_CELLS];

inline unsigned char *memory_bytes() { return reinterpret_cast<unsigned char *>(memory); }

// The cell that holds machine address a; the low three bits and bits above 19 are ignored.
inline cell &cell_at(cell a) { return memory[(a & ADDRESS_MASK) / CELL_SIZE]; }

// Machine byte a; reducing first and then XOR-ing gives the same offset as the other order.
inline unsigned char &byte_at(cell a) {
    return memory_bytes()[(a & ADDRESS_MASK) ^ BYTE_ORDER_XOR];
}

// Told of every range that a host routine may have written (a host window's cells), so
// that a compiled engine can drop translations of the words there. No-op while unset.
using memory_write_observer = void (*)(cell address, cell length);
extern memory_write_observer memory_written_hook;
inline void note_memory_written(cell address, cell length) {
    if (memory_written_hook) memory_written_hook(address, length);
}

// Asked by a service before it writes a buffer, with the address and length as the program
// gave them: false refuses the write, and the service then writes nothing and fails. Set
// only while a guarded run goes (core/guard.hpp); unset, every write is allowed.
using service_write_check = bool (*)(cell address, cell length);
extern service_write_check service_write_hook;
inline bool service_may_write(cell address, cell length) {
    return !service_write_hook || service_write_hook(address, length);
}

// Reverses the bytes of each of the ceil(length / 8) cells from base on (each address reduced).
void swap_cells(cell base, cell length);

struct memory_range {
    cell address; // below MEMORY_SIZE
    cell length;  // address + length <= MEMORY_SIZE
};

// The bytes [address, address + length) all lie in memory, the address unreduced.
constexpr bool within_memory(cell address, cell length) {
    return address < MEMORY_SIZE && length <= MEMORY_SIZE - address;
}

// Turns an address cell and a length cell from a machine program into a range inside memory:
// both keep their low 20 bits, and the length is cut at the end of memory.
constexpr memory_range clamp_to_memory(cell address, cell length) {
    memory_range r{address & ADDRESS_MASK, length & ADDRESS_MASK};
    if (r.address + r.length > MEMORY_SIZE) r.length = MEMORY_SIZE - r.address;
    return r;
}

// A host window presents a clamped range as consecutive bytes (machine byte a at memory
// offset a) for one host operation, and puts every cell back in host order when it goes
// out of scope, whichever way the operation leaves.
class host_window {
  public:
    explicit host_window(memory_range range);
    host_window(cell address, cell length) : host_window(clamp_to_memory(address, length)) {}
    ~host_window();
    host_window(const host_window &) = delete;
    host_window &operator=(const host_window &) = delete;

    unsigned char *bytes() const { return memory_bytes() + range_.address; }
    std::size_t size() const { return range_.length; }

  private:
    memory_range range_;
    cell base_;
    cell span_;
};

// A cell as an image file holds it: eight bytes, the most significant first, which is also
// the order of machine byte numbering inside a cell.
constexpr cell big_endian_cell(const unsigned char *bytes) {
    cell c = 0;
    for (cell k = 0; k < CELL_SIZE; k++)
        c = c << 8 | bytes[k];
    return c;
}

constexpr void put_big_endian_cell(unsigned char *bytes, cell value) {
    for (cell k = 0; k < CELL_SIZE; k++)
        bytes[k] = static_cast<unsigned char>(value >> (56 - 8 * k));
}
