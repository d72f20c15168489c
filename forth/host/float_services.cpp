// quarn-forth's floating-point services: IEEE-754 binary64 arithmetic done by the host for
// the Forth system, on the floating-point stack that the system keeps in machine memory
// (FLOAT_STACK in forth/layout.hpp). Each item is a cell that holds a double's 64 bits; the
// stack grows down from FP0, and the cell FLOAT_STACK_POINTER holds the address of its top
// item. Every result is the host's own: its C operators and conversions, its libm, its
// strtod and printf.
//
// A service checks the depth first. With too few items (or a pointer outside the stack) its
// fault is -45, with too little room -44, and it changes neither stack but its own result
// cells, which read 0. In a guarded run the fault is a trap right after the service's gate,
// so that nothing after the faulting operation runs; where no trap can come (a run without
// guards, or while the system takes a trap) it is noted in FLOAT_STACK_FAULT, which the
// system throws after the word.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/guard.hpp"
#include "forth/host/host_services.hpp"
#include "forth/layout.hpp"
#include "services/gate.hpp"

namespace {

constexpr cell TRUE_FLAG = ~cell{0};

// The same bits as another type (std::bit_cast, which the browser build's library lacks).
template <typename To, typename From> To same_bits(From from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

double as_double(cell bits) { return same_bits<double>(bits); }
cell as_bits(double r) { return same_bits<cell>(r); }
cell flag(bool f) { return f ? TRUE_FLAG : 0; }

// A fault of the floating-point stack, or of a float's address (as @ and ! would trap).
constexpr cell INVALID_ADDRESS = static_cast<cell>(-9);

// The first fault is the one that is thrown: one noted while no trap could come goes first.
// The trap takes the code out of the cell, so that the system throws it once.
void note_fault(cell code) {
    session.service_faulted = true;
    cell &fault = cell_at(FLOAT_STACK_FAULT);
    if (fault == 0) fault = code;
    if (request_service_trap(fault)) fault = 0;
    note_memory_written(FLOAT_STACK_FAULT, CELL_SIZE);
}

// The floating-point stack as a service finds it: `pops` items taken off and `pushes` put
// on. item(0) is the top before the service, result(0) the top after it.
class float_frame {
  public:
    // False, with the fault noted, when the stack cannot give and take that many.
    bool take(unsigned pops, unsigned pushes) {
        fp_ = cell_at(FLOAT_STACK_POINTER);
        if (fp_ % CELL_SIZE != 0 || fp_ > FP0 || fp_ < FLOAT_STACK_LIMIT) {
            note_fault(fp_ < FLOAT_STACK_LIMIT ? FLOAT_STACK_OVERFLOW : FLOAT_STACK_UNDERFLOW);
            return false;
        }
        const cell depth = (FP0 - fp_) / CELL_SIZE;
        if (depth < pops) {
            note_fault(FLOAT_STACK_UNDERFLOW);
            return false;
        }
        if (depth - pops + pushes > FLOAT_STACK_CELLS) {
            note_fault(FLOAT_STACK_OVERFLOW);
            return false;
        }
        pops_ = pops;
        pushes_ = pushes;
        return true;
    }
    cell depth() const { return (FP0 - fp_) / CELL_SIZE; }
    double item(cell k) const { return as_double(cell_at(fp_ + CELL_SIZE * k)); }
    cell item_bits(cell k) const { return cell_at(fp_ + CELL_SIZE * k); }
    // The new top, once the items are read: results are written from result(0) down.
    void put_bits(cell k, cell bits) const { cell_at(new_fp() + CELL_SIZE * k) = bits; }
    void put(cell k, double r) const { put_bits(k, as_bits(r)); }
    // Moves the pointer and reports the cells written.
    void finish() const {
        cell_at(FLOAT_STACK_POINTER) = new_fp();
        note_memory_written(FLOAT_STACK_POINTER, CELL_SIZE);
        if (pushes_) note_memory_written(new_fp(), CELL_SIZE * pushes_);
    }

  private:
    cell new_fp() const { return fp_ + CELL_SIZE * pops_ - CELL_SIZE * pushes_; }
    cell fp_ = 0;
    unsigned pops_ = 0, pushes_ = 0;
};

template <typename Operation> service_result unary(Operation op) {
    float_frame f;
    if (!f.take(1, 1)) return std::nullopt;
    f.put(0, op(f.item(0)));
    f.finish();
    return std::nullopt;
}

template <typename Operation> service_result binary(Operation op) {
    float_frame f;
    if (!f.take(2, 1)) return std::nullopt;
    f.put(0, op(f.item(1), f.item(0)));
    f.finish();
    return std::nullopt;
}

// Rearranges the top `count` items: after it, result(k) is item(from[k]).
template <std::size_t N> service_result shuffle(unsigned pops, const cell (&from)[N]) {
    float_frame f;
    if (!f.take(pops, N)) return std::nullopt;
    cell bits[N];
    for (std::size_t k = 0; k < N; k++)
        bits[k] = f.item_bits(from[k]);
    for (std::size_t k = 0; k < N; k++)
        f.put_bits(k, bits[k]);
    f.finish();
    return std::nullopt;
}

// FMAX and FMIN: a NaN gives way to a number, and +0 is greater than -0, which the C
// library's fmax and fmin leave open.
double greater(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    if (a == b) return std::signbit(a) ? b : a;
    return a > b ? a : b;
}

double lesser(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    if (a == b) return std::signbit(a) ? a : b;
    return a < b ? a : b;
}

bool related(cell relation, double r1, double r2) {
    switch (relation) {
    case FLOAT_LESS: return r1 < r2;
    case FLOAT_EQUAL: return r1 == r2;
    case FLOAT_GREATER: return r1 > r2;
    case FLOAT_LESS_EQUAL: return r1 <= r2;
    case FLOAT_GREATER_EQUAL: return r1 >= r2;
    case FLOAT_NOT_EQUAL: return r1 != r2;
    default: return false;
    }
}

// ---- memory: a double is a cell (its 64 bits the cell's value), a single-precision float
// four machine bytes, the most significant first, as every machine cell's bytes lie.

cell load_bytes(cell address, unsigned count) {
    cell value = 0;
    for (unsigned k = 0; k < count; k++)
        value = value << 8 | byte_at(address + k);
    return value;
}

void store_bytes(cell address, unsigned count, cell value) {
    for (unsigned k = 0; k < count; k++)
        byte_at(address + k) = static_cast<unsigned char>(value >> (8 * (count - 1 - k)));
    // the cells that hold the bytes, an unaligned address reaching into the next one
    note_memory_written(address & ~cell{7}, 2 * CELL_SIZE);
}

cell load_double(cell address) {
    return address % CELL_SIZE == 0 ? cell_at(address) : load_bytes(address, 8);
}

// The address check of @ and ! in a guarded run, for `count` bytes from address. False,
// with -9 noted, where they would trap. A read needs only memory's end (f@ is hot).
bool address_usable(cell address, cell count, bool store) {
    const bool usable =
        store ? access_allowed(address, count, true) : within_memory(address, count);
    if (!usable) note_fault(INVALID_ADDRESS);
    return usable;
}

// ---- conversions to integers: the integer part, toward zero; a NaN gives 0 and a value
// out of range the nearest integer of the range.

std::int64_t single_of(double r) {
    if (std::isnan(r)) return 0;
    if (r >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
    if (r < -0x1p63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

__int128 double_of(double r) {
    constexpr __int128 most = static_cast<__int128>((static_cast<unsigned __int128>(1) << 127) - 1);
    if (std::isnan(r)) return 0;
    if (r >= 0x1p127) return most;
    if (r < -0x1p127) return -most - 1;
    return static_cast<__int128>(r);
}

// ---- text to a float: the syntax of >FLOAT. digits are collected with the decimal
// exponent they need, the leading zeros dropped and, past KEPT_DIGITS, the rest reduced
// to one sticky digit (enough for strtod to round as it would with all of them: no number
// halfway between two doubles has as many significant digits), then strtod converts.

constexpr unsigned KEPT_DIGITS = 800;
constexpr long long EXPONENT_CAP = 100000000; // past the range of every double, either way

struct text_cursor {
    cell at, end;
    bool done() const { return at == end; }
    unsigned char peek() const { return byte_at(at); }
    bool take(char c) {
        if (done() || peek() != static_cast<unsigned char>(c)) return false;
        at++;
        return true;
    }
    bool take_sign(bool &negative) {
        if (take('-')) {
            negative = true;
            return true;
        }
        return take('+');
    }
    bool digit_next() const { return !done() && peek() >= '0' && peek() <= '9'; }
};

class decimal_text {
  public:
    // A digit of the significand, of its fraction or of its integer part.
    void add_digit(unsigned char d, bool in_fraction) {
        if (in_fraction) exponent_--;
        if (count_ == 0 && d == '0') return;
        if (count_ < KEPT_DIGITS) {
            digits_[count_++] = static_cast<char>(d);
        } else {
            exponent_++;
            if (d != '0') sticky_ = true;
        }
    }
    void add_exponent(long long e) {
        exponent_ += e;
        if (exponent_ > EXPONENT_CAP) exponent_ = EXPONENT_CAP;
        if (exponent_ < -EXPONENT_CAP) exponent_ = -EXPONENT_CAP;
    }
    double value(bool negative) {
        char text[KEPT_DIGITS + 32];
        std::size_t n = 0;
        if (negative) text[n++] = '-';
        if (count_ == 0) text[n++] = '0';
        std::memcpy(text + n, digits_, count_);
        n += count_;
        long long e = exponent_;
        if (sticky_) {
            text[n++] = '1';
            e--;
        }
        std::snprintf(text + n, sizeof text - n, "e%lld", e);
        return std::strtod(text, nullptr);
    }

  private:
    char digits_[KEPT_DIGITS];
    unsigned count_ = 0;
    bool sticky_ = false;
    long long exponent_ = 0;
};

// <significand>[<exponent>]: [sign]{digits[.digits0] | .digits} and {e-char[sign] | sign}
// digits0, e-char one of D d E e. A string of blanks (none at all included) is zero.
bool parse_float_text(cell address, cell length, double &r) {
    const memory_range range = clamp_to_memory(address, length);
    text_cursor c{range.address, range.address + range.length};
    bool blanks = true;
    for (cell a = c.at; a != c.end && blanks; a++)
        blanks = byte_at(a) == ' ';
    if (blanks) {
        r = 0.0;
        return true;
    }
    decimal_text number;
    bool negative = false;
    c.take_sign(negative);
    unsigned significand_digits = 0;
    for (; c.digit_next(); c.at++, significand_digits++)
        number.add_digit(c.peek(), false);
    if (c.take('.'))
        for (; c.digit_next(); c.at++, significand_digits++)
            number.add_digit(c.peek(), true);
    if (significand_digits == 0) return false;
    if (!c.done()) {
        bool marker = false, exponent_negative = false;
        for (char e : {'D', 'd', 'E', 'e'})
            if (!marker && c.take(e)) marker = true;
        if (c.take_sign(exponent_negative)) marker = true;
        if (!marker) return false;
        long long e = 0;
        for (; c.digit_next(); c.at++)
            if (e < EXPONENT_CAP) e = e * 10 + (c.peek() - '0');
        if (!c.done()) return false;
        number.add_exponent(exponent_negative ? -e : e);
    }
    r = number.value(negative);
    return true;
}

// ---- a float to text: REPRESENT's digits, by printf. Past the 767 significant digits
// that a double's exact value can have, the digits are zeros.

constexpr unsigned PRINTED_DIGITS = 800;

struct representation {
    char digits[PRINTED_DIGITS + 1]; // count of them, up to PRINTED_DIGITS
    unsigned count;
    long long exponent; // of the point before the first digit
};

representation represent(double r, unsigned digits) {
    representation out{};
    const unsigned wanted = digits == 0 ? 1 : digits;
    char text[PRINTED_DIGITS + 32];
    std::snprintf(text, sizeof text, "%.*e", static_cast<int>(wanted - 1), std::fabs(r));
    const char *t = text;
    for (; *t && *t != 'e'; t++)
        if (*t != '.') out.digits[out.count++] = *t;
    out.exponent = (*t == 'e' ? std::strtoll(t + 1, nullptr, 10) : 0) + 1;
    if (digits == 0) out.count = 0;
    return out;
}

} // namespace

// ---- the stack

service_result host_f_depth(cell p) {
    const cell fp = cell_at(FLOAT_STACK_POINTER);
    const bool valid = fp % CELL_SIZE == 0 && fp <= FP0 && fp >= FLOAT_STACK_LIMIT;
    cell_at(p) = valid ? (FP0 - fp) / CELL_SIZE : 0;
    if (!valid) note_fault(fp < FLOAT_STACK_LIMIT ? FLOAT_STACK_OVERFLOW : FLOAT_STACK_UNDERFLOW);
    return std::nullopt;
}

service_result host_f_drop(cell) {
    float_frame f;
    if (f.take(1, 0)) f.finish();
    return std::nullopt;
}

service_result host_f_dup(cell) { return shuffle(1, {0, 0}); }
service_result host_f_swap(cell) { return shuffle(2, {1, 0}); }
service_result host_f_over(cell) { return shuffle(2, {1, 0, 1}); }
service_result host_f_rot(cell) { return shuffle(3, {2, 0, 1}); }

service_result host_f_pick(cell p) {
    const cell u = cell_at(p + CELL_SIZE);
    float_frame f;
    if (!f.take(0, 1)) return std::nullopt;
    if (u >= f.depth()) {
        note_fault(FLOAT_STACK_UNDERFLOW);
        return std::nullopt;
    }
    f.put_bits(0, f.item_bits(u));
    f.finish();
    return std::nullopt;
}

service_result host_f_roll(cell p) {
    const cell u = cell_at(p + CELL_SIZE);
    float_frame f;
    if (!f.take(0, 0)) return std::nullopt;
    if (u >= f.depth()) {
        note_fault(FLOAT_STACK_UNDERFLOW);
        return std::nullopt;
    }
    const cell top = cell_at(FLOAT_STACK_POINTER);
    const cell moved = cell_at(top + CELL_SIZE * u);
    for (cell k = u; k > 0; k--)
        cell_at(top + CELL_SIZE * k) = cell_at(top + CELL_SIZE * (k - 1));
    cell_at(top) = moved;
    note_memory_written(top, CELL_SIZE * (u + 1));
    return std::nullopt;
}

service_result host_f_push(cell p) {
    float_frame f;
    if (!f.take(0, 1)) return std::nullopt;
    f.put_bits(0, cell_at(p + CELL_SIZE));
    f.finish();
    return std::nullopt;
}

service_result host_f_pop(cell p) {
    float_frame f;
    cell &result = cell_at(p);
    result = 0;
    if (!f.take(1, 0)) return std::nullopt;
    result = f.item_bits(0);
    f.finish();
    return std::nullopt;
}

// ---- memory

service_result host_f_fetch(cell p) {
    const cell address = cell_at(p + CELL_SIZE);
    float_frame f;
    if (!address_usable(address, 8, false) || !f.take(0, 1)) return std::nullopt;
    f.put_bits(0, load_double(address));
    f.finish();
    return std::nullopt;
}

service_result host_f_store(cell p) {
    const cell address = cell_at(p + CELL_SIZE);
    float_frame f;
    if (!address_usable(address, 8, true) || !f.take(1, 0)) return std::nullopt;
    if (address % CELL_SIZE == 0) {
        cell_at(address) = f.item_bits(0);
        note_memory_written(address, CELL_SIZE);
    } else {
        store_bytes(address, 8, f.item_bits(0));
    }
    f.finish();
    return std::nullopt;
}

service_result host_sf_fetch(cell p) {
    const cell address = cell_at(p + CELL_SIZE);
    float_frame f;
    if (!address_usable(address, 4, false) || !f.take(0, 1)) return std::nullopt;
    const auto bits = static_cast<std::uint32_t>(load_bytes(address, 4));
    f.put(0, static_cast<double>(same_bits<float>(bits)));
    f.finish();
    return std::nullopt;
}

service_result host_sf_store(cell p) {
    const cell address = cell_at(p + CELL_SIZE);
    float_frame f;
    if (!address_usable(address, 4, true) || !f.take(1, 0)) return std::nullopt;
    const float single = static_cast<float>(f.item(0));
    store_bytes(address, 4, same_bits<std::uint32_t>(single));
    f.finish();
    return std::nullopt;
}

// ---- arithmetic

service_result host_f_add(cell) {
    return binary([](double a, double b) { return a + b; });
}
service_result host_f_subtract(cell) {
    return binary([](double a, double b) { return a - b; });
}
service_result host_f_multiply(cell) {
    return binary([](double a, double b) { return a * b; });
}
service_result host_f_divide(cell) {
    return binary([](double a, double b) { return a / b; });
}
service_result host_f_max(cell) { return binary(greater); }
service_result host_f_min(cell) { return binary(lesser); }
service_result host_f_power(cell) {
    return binary([](double a, double b) { return std::pow(a, b); });
}
service_result host_f_atan2(cell) {
    return binary([](double y, double x) { return std::atan2(y, x); });
}

service_result host_f_negate(cell) {
    return unary([](double a) { return -a; });
}
service_result host_f_abs(cell) {
    return unary([](double a) { return std::fabs(a); });
}
service_result host_f_sqrt(cell) {
    return unary([](double a) { return std::sqrt(a); });
}
service_result host_f_floor(cell) {
    return unary([](double a) { return std::floor(a); });
}
// round to nearest, ties to even: the rounding mode, which nothing changes
service_result host_f_round(cell) {
    return unary([](double a) { return std::nearbyint(a); });
}
service_result host_f_trunc(cell) {
    return unary([](double a) { return std::trunc(a); });
}

service_result host_f_sin(cell) {
    return unary([](double a) { return std::sin(a); });
}
service_result host_f_cos(cell) {
    return unary([](double a) { return std::cos(a); });
}
service_result host_f_tan(cell) {
    return unary([](double a) { return std::tan(a); });
}
service_result host_f_asin(cell) {
    return unary([](double a) { return std::asin(a); });
}
service_result host_f_acos(cell) {
    return unary([](double a) { return std::acos(a); });
}
service_result host_f_atan(cell) {
    return unary([](double a) { return std::atan(a); });
}
service_result host_f_sinh(cell) {
    return unary([](double a) { return std::sinh(a); });
}
service_result host_f_cosh(cell) {
    return unary([](double a) { return std::cosh(a); });
}
service_result host_f_tanh(cell) {
    return unary([](double a) { return std::tanh(a); });
}
service_result host_f_asinh(cell) {
    return unary([](double a) { return std::asinh(a); });
}
service_result host_f_acosh(cell) {
    return unary([](double a) { return std::acosh(a); });
}
service_result host_f_atanh(cell) {
    return unary([](double a) { return std::atanh(a); });
}
service_result host_f_exp(cell) {
    return unary([](double a) { return std::exp(a); });
}
service_result host_f_expm1(cell) {
    return unary([](double a) { return std::expm1(a); });
}
service_result host_f_ln(cell) {
    return unary([](double a) { return std::log(a); });
}
service_result host_f_lnp1(cell) {
    return unary([](double a) { return std::log1p(a); });
}
service_result host_f_log(cell) {
    return unary([](double a) { return std::log10(a); });
}
service_result host_f_alog(cell) {
    return unary([](double a) { return std::pow(10.0, a); });
}

service_result host_f_sincos(cell) {
    float_frame f;
    if (!f.take(1, 2)) return std::nullopt;
    const double r = f.item(0);
    f.put(1, std::sin(r));
    f.put(0, std::cos(r));
    f.finish();
    return std::nullopt;
}

// ---- comparisons

service_result host_f_compare(cell p) {
    cell &result = cell_at(p + CELL_SIZE);
    const cell relation = result;
    result = 0;
    float_frame f;
    if (!f.take(2, 0)) return std::nullopt;
    result = flag(related(relation, f.item(1), f.item(0)));
    f.finish();
    return std::nullopt;
}

service_result host_f_compare_zero(cell p) {
    cell &result = cell_at(p + CELL_SIZE);
    const cell relation = result;
    result = 0;
    float_frame f;
    if (!f.take(1, 0)) return std::nullopt;
    result = flag(related(relation, f.item(0), 0.0));
    f.finish();
    return std::nullopt;
}

// F~: r3 > 0, |r1 - r2| < r3; r3 zero, the same bits; r3 < 0, |r1 - r2| < |r3| (|r1| + |r2|)
service_result host_f_proximate(cell p) {
    cell &result = cell_at(p);
    result = 0;
    float_frame f;
    if (!f.take(3, 0)) return std::nullopt;
    const double r1 = f.item(2), r2 = f.item(1), r3 = f.item(0);
    bool near;
    if (r3 > 0)
        near = std::fabs(r1 - r2) < r3;
    else if (r3 == 0)
        near = f.item_bits(2) == f.item_bits(1);
    else
        near = std::fabs(r1 - r2) < std::fabs(r3) * (std::fabs(r1) + std::fabs(r2));
    result = flag(near);
    f.finish();
    return std::nullopt;
}

// ---- integers

service_result host_f_from_double(cell p) {
    float_frame f;
    if (!f.take(0, 1)) return std::nullopt;
    const auto high = static_cast<unsigned __int128>(cell_at(p + CELL_SIZE));
    const auto d = static_cast<__int128>(high << 64 | cell_at(p + 2 * CELL_SIZE));
    f.put(0, static_cast<double>(d));
    f.finish();
    return std::nullopt;
}

service_result host_f_to_double(cell p) {
    cell &high = cell_at(p - CELL_SIZE), &low = cell_at(p);
    high = low = 0;
    float_frame f;
    if (!f.take(1, 0)) return std::nullopt;
    const auto d = static_cast<unsigned __int128>(double_of(f.item(0)));
    low = static_cast<cell>(d);
    high = static_cast<cell>(d >> 64);
    f.finish();
    return std::nullopt;
}

service_result host_f_from_single(cell p) {
    float_frame f;
    if (!f.take(0, 1)) return std::nullopt;
    f.put(0, static_cast<double>(static_cast<std::int64_t>(cell_at(p + CELL_SIZE))));
    f.finish();
    return std::nullopt;
}

service_result host_f_to_single(cell p) {
    cell &result = cell_at(p);
    result = 0;
    float_frame f;
    if (!f.take(1, 0)) return std::nullopt;
    result = static_cast<cell>(single_of(f.item(0)));
    f.finish();
    return std::nullopt;
}

// ---- text

service_result host_f_from_text(cell p) {
    cell &result = cell_at(p + 2 * CELL_SIZE);
    const cell length = cell_at(p + CELL_SIZE), address = result;
    result = 0;
    double r;
    if (!parse_float_text(address, length, r)) return std::nullopt;
    float_frame f;
    if (!f.take(0, 1)) return std::nullopt;
    f.put(0, r);
    f.finish();
    result = TRUE_FLAG;
    return std::nullopt;
}

// The u most significant digits at c-addr, and the exponent n of the point before them;
// an infinity or a NaN gives "inf" or "nan", padded with spaces, n 0 and flag2 false.
service_result host_f_represent(cell p) {
    const cell length = cell_at(p + CELL_SIZE), address = cell_at(p + 2 * CELL_SIZE);
    cell &n = cell_at(p + 2 * CELL_SIZE), &negative = cell_at(p + CELL_SIZE), &valid = cell_at(p);
    n = negative = valid = 0;
    float_frame f;
    if (!address_usable(address, length, true) || !f.take(1, 0)) return std::nullopt;
    const double r = f.item(0);
    f.finish();
    const memory_range range = clamp_to_memory(address, length);
    negative = flag(std::signbit(r));
    if (!std::isfinite(r)) {
        const char *name = std::isnan(r) ? "nan" : "inf";
        for (cell k = 0; k < range.length; k++)
            byte_at(range.address + k) = k < 3 ? name[k] : ' ';
    } else {
        const representation text =
            represent(r, static_cast<unsigned>(range.length < PRINTED_DIGITS ? range.length
                                                                             : PRINTED_DIGITS));
        for (cell k = 0; k < range.length; k++)
            byte_at(range.address + k) = k < text.count ? text.digits[k] : '0';
        n = static_cast<cell>(text.exponent);
        valid = TRUE_FLAG;
    }
    note_memory_written(range.address & ~cell{7}, range.length + CELL_SIZE);
    return std::nullopt;
}
