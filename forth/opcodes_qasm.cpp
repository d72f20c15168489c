// Writes the assembler side of the machine's opcode list for the Forth kernel: a constant
// OPV_NAME for each opcode value and the table of opcode names that `see` prints, one
// counted string of at most seven characters per cell, in opcode order.
#include "core/opcodes.hpp"

#include <cstdio>
#include <string>

namespace {

std::string constant_name(std::string_view op_name) {
    return "OPV_" + std::string(op_name.substr(3)); // OP_UM_STAR -> OPV_UM_STAR
}

bool write_table(std::FILE *out) {
    std::fprintf(out, "; Generated from core/opcodes.hpp by forth/opcodes_qasm.cpp\n");
    for (unsigned value = 0; value < OPCODE_COUNT; ++value)
        std::fprintf(out, ".equ %s %u\n", constant_name(opcode_table[value].name).c_str(), value);
    std::fprintf(out, "        .align\nopcode_names:\n");
    for (const opcode_info &info : opcode_table) {
        if (info.alias.size() > 7) return false;
        std::fprintf(out, "        .byte %zu, \"%.*s\"\n        .align\n", info.alias.size(),
                     static_cast<int>(info.alias.size()), info.alias.data());
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: opcodes_qasm OUTPUT\n");
        return 1;
    }
    std::FILE *out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "opcodes_qasm: cannot write '%s'\n", argv[1]);
        return 1;
    }
    const bool fits = write_table(out);
    if (std::fclose(out) != 0 || !fits) {
        std::fprintf(stderr, "opcodes_qasm: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
