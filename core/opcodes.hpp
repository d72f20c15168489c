// The one list of the machine's operations. Everything that names an opcode (the
// execution loop's dispatch table, the assembler, the disassembler, the tracer, the
// tests) is generated from this list.
//
// X(name, value, alias, stack effect): the mnemonic is the name in lower case without
// "OP_" (OP_UM_SLASH_MOD is "um_slash_mod"); the alias is its short Forth-like spelling.
#pragma once

#include <array>
#include <string_view>

#define QUARN_OPCODES(X)                                                                           \
    X(OP_NOP, 0, "nop", "( -- )")                                                                  \
    X(OP_SWAP, 1, "swap", "( x1 x2 -- x2 x1 )")                                                    \
    X(OP_ROT, 2, "rot", "( x1 x2 x3 -- x2 x3 x1 )")                                                \
    X(OP_ZERO_EQUALS, 3, "0=", "( x -- flag )")                                                    \
    X(OP_NEGATE, 4, "negate", "( x1 -- x2 )")                                                      \
    X(OP_UM_STAR, 5, "um*", "( u1 u2 -- ud-low ud-high )")                                         \
    X(OP_C_FETCH, 6, "c@", "( a -- char )")                                                        \
    X(OP_FETCH, 7, "@", "( a -- x )")                                                              \
    X(OP_ADD, 8, "+", "( x1 x2 -- x3 )")                                                           \
    X(OP_AND, 9, "and", "( x1 x2 -- x3 )")                                                         \
    X(OP_OR, 10, "or", "( x1 x2 -- x3 )")                                                          \
    X(OP_XOR, 11, "xor", "( x1 x2 -- x3 )")                                                        \
    X(OP_U_LESS, 12, "u<", "( u1 u2 -- flag )")                                                    \
    X(OP_LESS, 13, "<", "( n1 n2 -- flag )")                                                       \
    X(OP_LSHIFT, 14, "lshift", "( x1 u -- x2 )")                                                   \
    X(OP_RSHIFT, 15, "rshift", "( x1 u -- x2 )")                                                   \
    X(OP_UM_SLASH_MOD, 16, "um/mod", "( ud-low ud-high u1 -- u2 u3 )")                             \
    X(OP_ADD_CARRY, 17, "+c", "( x1 x2 c-in -- x3 c-out )")                                        \
    X(OP_COUNT_ZEROS, 18, "ctz/clz", "( x dir -- u )")                                             \
    X(OP_GATE, 19, "gate", "( selector -- ... )")                                                  \
    X(OP_DROP, 20, "drop", "( x -- )")                                                             \
    X(OP_TO_R, 21, ">r", "( x -- ) ( R: -- x )")                                                   \
    X(OP_C_STORE, 22, "c!", "( char a -- a )")                                                     \
    X(OP_STORE, 23, "!", "( x a -- a )")                                                           \
    X(OP_DUP, 24, "dup", "( x -- x x )")                                                           \
    X(OP_OVER, 25, "over", "( x1 x2 -- x1 x2 x1 )")                                                \
    X(OP_R_FETCH, 26, "r@", "( -- x ) ( R: x -- x )")                                              \
    X(OP_R_FROM, 27, "r>", "( -- x ) ( R: x -- )")                                                 \
    X(OP_ZERO, 28, "0", "( -- 0 )")                                                                \
    X(OP_ONE, 29, "1", "( -- 1 )")                                                                 \
    X(OP_CELL, 30, "cell", "( -- 8 )")                                                             \
    X(OP_LIT, 31, "lit", "( -- x )")

enum opcode : unsigned {
#define X(name, value, alias, effect) name = value,
    QUARN_OPCODES(X)
#undef X
};

inline constexpr unsigned OPCODE_COUNT = 0
#define X(name, value, alias, effect) +1
    QUARN_OPCODES(X)
#undef X
    ;
static_assert(OPCODE_COUNT == 32, "every value of a 5-bit slot is an operation");

struct opcode_info {
    std::string_view name;   // "OP_UM_SLASH_MOD"
    std::string_view alias;  // "um/mod"
    std::string_view effect; // "( ud-low ud-high u1 -- u2 u3 )"
};

// Indexed by opcode value; the static_assert below checks that the list is in value order.
inline constexpr std::array<opcode_info, OPCODE_COUNT> opcode_table = {{
#define X(name, value, alias, effect) {#name, alias, effect},
    QUARN_OPCODES(X)
#undef X
}};

constexpr bool opcode_list_in_value_order() {
    unsigned index = 0;
#define X(name, value, alias, effect)                                                              \
    if (value != index++) return false;
    QUARN_OPCODES(X)
#undef X
    return true;
}
static_assert(opcode_list_in_value_order(), "QUARN_OPCODES must list the opcodes by value");
