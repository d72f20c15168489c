// What the three tools share on the host side: their command lines and their files.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct option_kind {
    char short_name;            // 'o' for -o, 0 for none
    std::string_view long_name; // "output" for --output
    bool takes_value;
};

struct arguments {
    std::map<std::string, std::string, std::less<>> options; // by long name, the last value given
    std::map<std::string, std::vector<std::string>, std::less<>>
        all_values; // of options given more than once
    std::vector<std::string> operands;
    std::string error; // a usage error, when not empty
    bool has(std::string_view name) const { return options.count(name) != 0; }
};

// Options before or between operands; "--" ends them; "-" alone is an operand.
// A value follows its option as the next argument, or as "-oVALUE" / "--output=VALUE".
arguments parse_arguments(int argc, char **argv, std::initializer_list<option_kind> kinds);

// The bytes of a file, or of standard input for "-"; none when it cannot be read.
std::optional<std::string> read_whole_file(const std::string &name);

// Writes a file in full or not at all: to a temporary name beside it, renamed when
// complete. False, with nothing left behind, when that fails.
bool write_whole_file(const std::string &name, std::string_view bytes);

// Whether an -o option (or none) sends a tool's output to standard output: no name, or "-".
bool is_standard_output(const std::optional<std::string> &name);

// Writes to standard output (see is_standard_output), or to the file named.
bool write_output(const std::optional<std::string> &name, std::string_view bytes);

// "quarn-asm 0.1" on standard output: the tool's name and the project's version.
void print_version(std::string_view tool);

// "quarn-asm: message" on the standard error stream.
void tool_error(std::string_view tool, std::string_view message);
