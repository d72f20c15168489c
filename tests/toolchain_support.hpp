// Helpers shared by the toolchain's tests.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "host/memory.hpp"
#include "tools/assembler.hpp"

inline assembly assemble_text(const std::string &text, const std::string &name = "test.qasm") {
    return assemble({{name, text}});
}

// The whole big-endian cells of an image file.
inline std::vector<cell> image_cells(const std::vector<unsigned char> &bytes) {
    std::vector<cell> cells;
    for (std::size_t at = 0; at + CELL_SIZE <= bytes.size(); at += CELL_SIZE)
        cells.push_back(big_endian_cell(&bytes[at]));
    return cells;
}

inline std::vector<unsigned char> bytes_of(const std::string &text) {
    return {text.begin(), text.end()};
}

// A test name from a case's description: its letters and digits, the rest as '_'.
inline std::string case_name(const std::string &what) {
    std::string name;
    for (char c : what)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}
