// The double-width arithmetic of the machine, in plain 64-bit operations.
#pragma once

#include "host/memory.hpp"

struct double_cell {
    cell low;
    cell high;
};

// The exact 128-bit product; one partial product when both operands fit in 32 bits.
constexpr double_cell multiply_double(cell a, cell b) {
    cell al = a & 0xFFFFFFFF, ah = a >> 32;
    cell bl = b & 0xFFFFFFFF, bh = b >> 32;
    if (ah == 0 && bh == 0) return {al * bl, 0};
    cell p0 = al * bl, p1 = ah * bl, p2 = al * bh, p3 = ah * bh;
    cell low = p0 + (p1 << 32);
    cell c1 = low < p0;
    cell low2 = low + (p2 << 32);
    cell c2 = low2 < low;
    return {low2, p3 + c1 + (p1 >> 32) + (p2 >> 32) + c2};
}

struct quotient_remainder {
    cell quotient;
    cell remainder;
};

// (high:low) / divisor for high < divisor, so the quotient fits in one cell.
constexpr quotient_remainder divide_double(cell low, cell high, cell divisor) {
    if (high == 0) return {low / divisor, low % divisor};
    cell r = high, q = low;
    for (int step = 0; step < 64; step++) {
        cell carry = r >> 63;
        r = (r << 1) | (q >> 63);
        q <<= 1;
        // With the carry set the partial remainder is 2^64 + r; the difference is below
        // the divisor, so taking it modulo 2^64 is exact.
        if (carry || r >= divisor) {
            r -= divisor;
            q |= 1;
        }
    }
    return {q, r};
}

// x1 + x2 + carry in; the carry out is 1 when the sum reached 2^64.
constexpr double_cell add_with_carry(cell x1, cell x2, cell carry_in) {
    cell k = carry_in != 0;
    cell sum = x1 + x2 + k;
    return {sum, k ? cell{sum <= x2} : cell{sum < x2}};
}

// A shift count keeps the low 8 bits of its cell; 64 and more shift every bit out.
constexpr cell shift_left(cell x, cell count) {
    count &= 0xFF;
    return count >= 64 ? 0 : x << count;
}

constexpr cell shift_right(cell x, cell count) {
    count &= 0xFF;
    return count >= 64 ? 0 : x >> count;
}

static_assert(divide_double(0, 1, 2).quotient == cell{1} << 63);
static_assert(divide_double(0, 1, (cell{1} << 63) + 1).remainder == (cell{1} << 63) - 1);
static_assert(multiply_double(~cell{0}, ~cell{0}).high == ~cell{1});
