// The assembler: source text to an image of big-endian cells loaded at address 0.
// docs/assembly.md describes the language.
#pragma once

#include <string>
#include <vector>

#include "host/memory.hpp"
#include "tools/symbols.hpp"

struct source_text {
    std::string name; // for messages, and the directory that its includes are found in
    std::string text;
};

struct listing_entry {
    cell address;
    std::string source; // "file:line" and the text of that line
};

struct assembly {
    std::vector<unsigned char> bytes; // the image, up to its last byte placed
    std::vector<symbol> labels;       // by address
    std::vector<listing_entry> listing;
    std::vector<std::string> errors; // "FILE:LINE:COLUMN: error: message"
};

inline constexpr unsigned MAX_REPORTED_ERRORS = 20;

// Assembles the sources in order, as one program. An included file is looked for beside
// the file that includes it, then in each directory of `include_path` in order. On any
// error `bytes` is empty.
assembly assemble(const std::vector<source_text> &sources,
                  const std::vector<std::string> &include_path = {});

// The names that every program knows (SYS_EXIT, GATE_SYSTEM_CALL, MEMORY_SIZE, ...), with
// their values; a program cannot define them again.
std::vector<symbol> predefined_constants();

// Address, cell in hex and source line of every item placed.
std::string listing_text(const assembly &program);
