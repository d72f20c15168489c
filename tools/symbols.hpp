// Symbol files: one label a line, its name and its address ("loop 0x00040"), written by
// the assembler and read by the disassembler and the tracer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/memory.hpp"
#include "tools/tool_support.hpp"

struct symbol {
    std::string name;
    cell address;
};

// "name 0xADDRESS" per line, in the order given.
std::string symbol_text(const std::vector<symbol> &labels);

// The symbols of a symbol file; blank lines and ';' comments are skipped. On a bad line,
// none, and `error` says "FILE:LINE: error: ...".
std::optional<std::vector<symbol>> parse_symbols(std::string_view text,
                                                 const std::string &file_name, std::string &error);

// The symbols of the symbol file `name`; none when it cannot be read or parsed, and
// `error` says why.
std::optional<std::vector<symbol>> read_symbol_file(const std::string &name, std::string &error);

// The symbols of a tool's -s option: none given, an empty list; none when the file cannot
// be read or parsed, after the tool has said why.
std::optional<std::vector<symbol>> symbols_option(const arguments &args, std::string_view tool);

// The first symbol at an address, if any.
const symbol *symbol_at(const std::vector<symbol> &symbols, cell address);
