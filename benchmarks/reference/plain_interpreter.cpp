// The plain interpreter: the machine's fetch and execute loop written the most direct way,
// a `switch` on each slot and every stack cell read from and written to memory, with no
// register caching, no threading and no fused slots. It is the yardstick of the benchmarks:
// quarn's own loop is measured against it. It shares only the host and the services (image
// loading, memory, the gate and the system calls) with quarn.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/opcodes.hpp"
#include "host/image.hpp"
#include "host/memory.hpp"
#include "services/console.hpp"
#include "services/gate.hpp"

namespace {

constexpr cell START_SP = 0xFFC00;
constexpr cell START_RP = 0x100000;
constexpr cell TRUE_FLAG = ~cell{0};

// The 128-bit product by four 32-bit partial products.
void um_star(cell a, cell b, cell &low, cell &high) {
    cell al = a & 0xFFFFFFFF, ah = a >> 32, bl = b & 0xFFFFFFFF, bh = b >> 32;
    if (ah == 0 && bh == 0) {
        low = al * bl;
        high = 0;
        return;
    }
    cell p0 = al * bl, p1 = ah * bl, p2 = al * bh, p3 = ah * bh;
    low = p0;
    cell next = low + (p1 << 32);
    cell c1 = next < low;
    low = next;
    next = low + (p2 << 32);
    cell c2 = next < low;
    low = next;
    high = p3 + c1 + (p1 >> 32) + (p2 >> 32) + c2;
}

// The 128 by 64-bit division by shifts and subtractions.
void um_slash_mod(cell low, cell high, cell divisor, cell &quotient, cell &remainder) {
    if (high >= divisor) {
        quotient = remainder = TRUE_FLAG;
        return;
    }
    if (high == 0) {
        quotient = low / divisor;
        remainder = low % divisor;
        return;
    }
    cell r = high, q = low;
    for (int step = 0; step < 64; step++) {
        cell k = r >> 63;
        r = (r << 1) | (q >> 63);
        q <<= 1;
        if (k == 1 || r >= divisor) {
            r -= divisor;
            q |= 1;
        }
    }
    quotient = q;
    remainder = r;
}

cell count_zeros(cell x, cell dir) {
    cell n = 0;
    if (dir != 0) {
        while (n < 64 && (x & 1) == 0) {
            x >>= 1;
            n++;
        }
    } else {
        while (n < 64 && (x >> 63) == 0) {
            x <<= 1;
            n++;
        }
    }
    return n;
}

// The registers are locals of the loop, as in quarn.
[[noreturn]] void run() {
    cell pc = 0, sp = START_SP, rp = START_RP;
    auto push = [&](cell x) {
        sp -= 8;
        cell_at(sp) = x;
    };
    auto pop = [&]() {
        cell x = cell_at(sp);
        sp += 8;
        return x;
    };
    auto push_return = [&](cell x) {
        rp -= 8;
        cell_at(rp) = x;
    };
    auto pop_return = [&]() {
        cell x = cell_at(rp);
        rp += 8;
        return x;
    };

    for (;;) {
        cell w = cell_at(pc);
        pc += 8;
        if ((w & 1) == 0) {
            cell target = w & ~cell{7};
            if ((w & 2) != 0) {
                if (pop() == 0) pc = target;
            } else {
                push_return(pc);
                pc = target;
            }
            continue;
        }
        cell r = w >> 63;
        cell s = (w >> 1) & ((cell{1} << 62) - 1);
        for (;;) {
            cell a, b, c;
            switch (static_cast<unsigned>(s & 31)) {
            case OP_NOP: break;
            case OP_SWAP:
                a = cell_at(sp);
                cell_at(sp) = cell_at(sp + 8);
                cell_at(sp + 8) = a;
                break;
            case OP_ROT:
                a = cell_at(sp + 16);
                cell_at(sp + 16) = cell_at(sp + 8);
                cell_at(sp + 8) = cell_at(sp);
                cell_at(sp) = a;
                break;
            case OP_ZERO_EQUALS: cell_at(sp) = cell_at(sp) == 0 ? TRUE_FLAG : 0; break;
            case OP_NEGATE: cell_at(sp) = 0 - cell_at(sp); break;
            case OP_UM_STAR:
                um_star(cell_at(sp + 8), cell_at(sp), a, b);
                cell_at(sp + 8) = a;
                cell_at(sp) = b;
                break;
            case OP_C_FETCH: cell_at(sp) = byte_at(cell_at(sp)); break;
            case OP_FETCH: cell_at(sp) = cell_at(cell_at(sp) & CELL_ADDRESS_MASK); break;
            case OP_ADD:
                a = pop();
                cell_at(sp) = cell_at(sp) + a;
                break;
            case OP_AND:
                a = pop();
                cell_at(sp) = cell_at(sp) & a;
                break;
            case OP_OR:
                a = pop();
                cell_at(sp) = cell_at(sp) | a;
                break;
            case OP_XOR:
                a = pop();
                cell_at(sp) = cell_at(sp) ^ a;
                break;
            case OP_U_LESS:
                a = pop();
                cell_at(sp) = cell_at(sp) < a ? TRUE_FLAG : 0;
                break;
            case OP_LESS:
                a = pop();
                cell_at(sp) = static_cast<std::int64_t>(cell_at(sp)) < static_cast<std::int64_t>(a)
                                  ? TRUE_FLAG
                                  : 0;
                break;
            case OP_LSHIFT:
                a = pop() & 0xFF;
                cell_at(sp) = a >= 64 ? 0 : cell_at(sp) << a;
                break;
            case OP_RSHIFT:
                a = pop() & 0xFF;
                cell_at(sp) = a >= 64 ? 0 : cell_at(sp) >> a;
                break;
            case OP_UM_SLASH_MOD:
                um_slash_mod(cell_at(sp + 16), cell_at(sp + 8), cell_at(sp), a, b);
                sp += 8;
                cell_at(sp) = a;
                cell_at(sp + 8) = b;
                break;
            case OP_ADD_CARRY:
                c = cell_at(sp) != 0 ? 1 : 0;
                b = cell_at(sp + 8);
                a = cell_at(sp + 16) + b + c; // the sum
                sp += 8;
                cell_at(sp) = c == 1 ? (a <= b ? 1 : 0) : (a < b ? 1 : 0);
                cell_at(sp + 8) = a;
                break;
            case OP_COUNT_ZEROS:
                a = count_zeros(cell_at(sp + 8), cell_at(sp));
                sp += 8;
                cell_at(sp) = a;
                break;
            case OP_GATE:
                a = pop();
                machine_registers.pc = pc;
                machine_registers.rp = rp;
                machine_registers.sp = sp;
                machine_gate(a);
                pc = machine_registers.pc;
                rp = machine_registers.rp;
                sp = machine_registers.sp;
                break;
            case OP_DROP: sp += 8; break;
            case OP_TO_R: push_return(pop()); break;
            case OP_C_STORE:
                a = cell_at(sp);
                b = cell_at(sp + 8);
                byte_at(a) = static_cast<unsigned char>(b);
                sp += 8;
                cell_at(sp) = a;
                break;
            case OP_STORE:
                a = cell_at(sp);
                b = cell_at(sp + 8);
                cell_at(a & CELL_ADDRESS_MASK) = b;
                sp += 8;
                cell_at(sp) = a;
                break;
            case OP_DUP: push(cell_at(sp)); break;
            case OP_OVER: push(cell_at(sp + 8)); break;
            case OP_R_FETCH: push(cell_at(rp)); break;
            case OP_R_FROM: push(pop_return()); break;
            case OP_ZERO: push(0); break;
            case OP_ONE: push(1); break;
            case OP_CELL: push(8); break;
            case OP_LIT:
                a = cell_at(pc);
                pc += 8;
                push(a);
                break;
            }
            s >>= 5;
            if (s == 0) break;
        }
        if (r == 1) pc = pop_return() & ~cell{7};
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fputs("Usage: plain_interpreter <filename>\n", stderr);
        return EXIT_USAGE;
    }
    load_image(argv[1]);
    prepare_console();
    run();
}
