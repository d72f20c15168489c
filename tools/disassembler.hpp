// The disassembler: an image as a listing that a person can read and that the assembler
// turns back into the identical image, whatever bytes it holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/symbols.hpp"

// Each cell as an item of the assembly language, its address and hex value in a comment:
// call and branch words with their targets, packed words as explicit words followed by
// their literal cells, runs of zero cells as .zero, and what has no faithful instruction
// form (a call or branch word with bit 2 set, a trailing partial cell) as data with its
// decoding in the comment. Labels come from `symbols`, and L<address> names stand for
// targets inside the image that no symbol names (a cell of 0, most often data, names
// none). The image must be at most MEMORY_SIZE bytes.
std::string disassemble(const std::vector<unsigned char> &image, const std::vector<symbol> &symbols,
                        std::string_view title);
