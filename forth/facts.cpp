// Writes the facts that the Forth kernel and the Forth sources take from the C++ tables:
// the opcodes, the word format, the gate selectors, system calls, result codes and file
// access modes, quarn-forth's host services, and the Forth system's own layout
// (forth/layout.hpp). Every fact keeps its
// C++ name.
//
//   facts.qasm  .equ NAME VALUE for the kernel, and the macro opcode_name_table, which
//               places the counted names of the opcodes that `see` prints. Gate selectors,
//               system calls and result codes are not in it: quarn-asm knows them already.
//   facts.fs    : NAME VALUE ; for the Forth sources, in a wordlist of its own at the top of
//               the heap (memory that the saved image leaves out), searched after the Forth
//               wordlist; boot.fs includes it first and runs (forget-facts) at its end, so
//               a constant compiles to its value and the system keeps none of the names.
//
// A new table is one more entry in fact_tables().
#include "core/opcodes.hpp"
#include "core/word_format.hpp"
#include "forth/host/console.hpp"
#include "forth/host/host_services.hpp"
#include "forth/layout.hpp"
#include "services/files.hpp"
#include "services/gate_table.hpp"

#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct fact {
    std::string name;
    cell value;
};

enum fact_use : unsigned { FOR_KERNEL = 1, FOR_FORTH = 2, FOR_BOTH = 3 };

struct fact_table {
    const char *title;
    unsigned use;
    std::vector<fact> facts;
};

#define FACT(name)                                                                                 \
    fact { #name, static_cast < cell>(name) }

std::vector<fact> opcode_facts() {
    std::vector<fact> facts;
    for (unsigned value = 0; value < OPCODE_COUNT; ++value)
        facts.push_back({std::string(opcode_table[value].name), value});
    return facts;
}

template <typename Row, std::size_t N>
std::vector<fact> named_values(const Row (&rows)[N], cell Row::*value) {
    std::vector<fact> facts;
    for (const Row &row : rows)
        facts.push_back({std::string(row.name), row.*value});
    return facts;
}

template <std::size_t N> std::vector<fact> region_facts(const forth_region (&regions)[N]) {
    std::vector<fact> facts;
    for (const forth_region &r : regions) {
        std::string name(r.name);
        facts.push_back({name + "_START", r.start});
        facts.push_back({name + "_END", r.end});
        facts.push_back({name + "_SIZE", r.end - r.start});
    }
    return facts;
}

std::vector<fact> host_service_facts() {
    std::vector<fact> facts{FACT(GATE_HOST_SERVICE)};
    for (const host_service_info &s : host_service_table)
        facts.push_back({std::string(s.name), s.number});
    for (fact f : {FACT(HOST_PRESENT), FACT(HOST_BATCH), FACT(HOST_STDIN_SLOT),
                   FACT(HOST_STDOUT_SLOT), FACT(HOST_STDERR_SLOT), FACT(HOST_IOR_ERRNO),
                   FACT(HOST_ERRNO_MAX), FACT(HOST_FLOAT_FIRST), FACT(HOST_FLOAT_LAST),
                   FACT(HOST_NUMBER_BITS), FACT(HOST_JOINING_SERVICES)})
        facts.push_back(f);
    for (const float_relation_info &r : float_relation_table)
        facts.push_back({std::string(r.name), r.value});
    return facts;
}

std::vector<fact> result_code_facts() {
    std::vector<fact> facts;
    for (const result_code_info &r : result_code_table)
        facts.push_back({std::string(r.name), static_cast<cell>(r.value)});
    return facts;
}

// open-file's access modes: the index of the host mode in the machine's table; binary is
// the step from each text mode to its binary one.
cell access_mode(std::string_view host_mode) {
    for (cell mode = 0; mode < ACCESS_MODE_COUNT; ++mode)
        if (host_mode == file_modes[mode]) return mode;
    return ~cell{0};
}

std::vector<fact> access_mode_facts() {
    cell binary = access_mode("rb") - access_mode("r");
    return {{"ACCESS_READ_ONLY", access_mode("r")},
            {"ACCESS_WRITE_ONLY", access_mode("w")},
            {"ACCESS_READ_WRITE", access_mode("r+")},
            {"ACCESS_BINARY", binary}};
}

bool access_modes_complete() {
    cell binary = access_mode("rb") - access_mode("r");
    return access_mode("r") != ~cell{0} && access_mode("w") + binary == access_mode("wb") &&
           access_mode("r+") + binary == access_mode("r+b");
}

std::vector<fact_table> fact_tables() {
    return {
        {"the opcodes (core/opcodes.hpp)", FOR_BOTH, opcode_facts()},
        {"the word format (core/word_format.hpp)",
         FOR_BOTH,
         {FACT(PACKED_BIT), FACT(BRANCH_BIT), FACT(TARGET_MASK), FACT(SLOT_SHIFT), FACT(SLOT_WIDTH),
          FACT(SLOT_MASK), FACT(SLOT_COUNT), FACT(SLOT_FIELD_MASK), FACT(LAST_SLOT_OPCODES),
          FACT(RETURN_FLAG_BIT), FACT(RETURN_FLAG)}},
        {"the machine's memory (host/memory.hpp)", FOR_FORTH, {FACT(MEMORY_SIZE)}},
        {"the gate selectors (services/gate_table.hpp)", FOR_FORTH,
         named_values(gate_selector_table, &gate_selector_info::value)},
        {"the system calls (services/gate_table.hpp)", FOR_FORTH,
         named_values(system_call_table, &system_call_info::number)},
        {"the result codes (services/gate_table.hpp)", FOR_FORTH, result_code_facts()},
        {"open-file's access modes (services/files.hpp)", FOR_FORTH, access_mode_facts()},
        {"quarn-forth's host services, the probe's flags and the floating-point relations "
         "(forth/host/host_services.hpp)",
         FOR_BOTH, host_service_facts()},
        {"the console services' flags, codes and keys (forth/host/console.hpp)", FOR_FORTH,
         named_values(forth_console_facts, &forth_constant::value)},
        {"the memory map (forth/layout.hpp)", FOR_BOTH, region_facts(forth_memory_map)},
        {"the buffers in scratch memory (forth/layout.hpp)", FOR_BOTH,
         region_facts(forth_scratch_buffers)},
        {"sizes and limits (forth/layout.hpp)", FOR_BOTH,
         named_values(forth_limits, &forth_constant::value)},
        {"the image header (forth/layout.hpp)", FOR_BOTH,
         named_values(forth_image_header, &forth_constant::value)},
        {"the host block (forth/layout.hpp)", FOR_BOTH,
         named_values(forth_host_block, &forth_constant::value)},
        {"the cells of an input source's record (forth/layout.hpp)", FOR_BOTH,
         named_values(forth_source_record, &forth_constant::value)},
        {"the info bits of a header (forth/layout.hpp)", FOR_BOTH,
         named_values(forth_header_bits, &forth_constant::value)},
        {"where a header's cells lie (forth/layout.hpp)", FOR_BOTH,
         named_values(forth_header_cells, &forth_constant::value)},
    };
}

// ---- facts.qasm

bool write_opcode_names(std::FILE *out) {
    std::fprintf(out, "\n; the names that `see` prints: a counted string of at most seven\n"
                      "; characters per cell, in opcode order\n"
                      ".macro opcode_name_table\n        .align\nopcode_names:\n");
    for (const opcode_info &info : opcode_table) {
        if (info.alias.size() > 7) return false;
        std::fprintf(out, "        .byte %zu, \"%.*s\"\n        .align\n", info.alias.size(),
                     static_cast<int>(info.alias.size()), info.alias.data());
    }
    std::fprintf(out, ".endm\n");
    return true;
}

bool write_kernel_facts(std::FILE *out, const std::vector<fact_table> &tables) {
    std::fprintf(out,
                 "; Generated by forth/facts.cpp from the C++ tables named below: do not edit.\n");
    for (const fact_table &table : tables) {
        if ((table.use & FOR_KERNEL) == 0) continue;
        std::fprintf(out, "\n; %s\n", table.title);
        for (const fact &f : table.facts)
            std::fprintf(out, ".equ %s 0x%" PRIX64 "\n", f.name.c_str(), f.value);
    }
    return write_opcode_names(out);
}

// ---- facts.fs, for the kernel's interpreter before core.fs: only the kernel's words, and
// numbers in decimal (the kernel reads an optional '-' and digits)

// Where the words are built: at the end of the dictionary's room, where the heap would start
// (memory that the saved image leaves out; the bootstrap allocates nothing), the saved here,
// the wordlist (its latest header, the next wordlist, its name), then the words: for each
// the link, the name, the inline and info cells and at most two cells of code, and room for
// the few words of the preamble.
constexpr cell FACTS_ROOM_MAX = DICTIONARY_SIZE / 4; // the system's own words stay below it

struct facts_area {
    cell saved_here, wordlist, words;
};

std::optional<facts_area> place_facts(const std::vector<fact_table> &tables) {
    cell room = 4 * CELL_SIZE + 1024;
    for (const fact_table &table : tables)
        for (const fact &f : table.facts)
            room += 5 * CELL_SIZE + (f.name.size() + CELL_SIZE) / CELL_SIZE * CELL_SIZE;
    if (room > FACTS_ROOM_MAX) return std::nullopt;
    const cell start = (DICTIONARY_END - room) & ~(CELL_SIZE - 1);
    return facts_area{start, start + CELL_SIZE, start + 4 * CELL_SIZE};
}

void write_forth_preamble(std::FILE *out, const facts_area &area) {
    const cell saved_here = area.saved_here, wordlist = area.wordlist, words = area.words;
    std::fprintf(out,
                 "here %" PRIu64 " ! 0 %" PRIu64 " ! 0 %" PRIu64 " ! 0 %" PRIu64 " ! %" PRIu64
                 " dp !\n",
                 saved_here, wordlist, wordlist + CELL_SIZE, wordlist + 2 * CELL_SIZE, words);
    std::fprintf(out, "%" PRIu64 " current ! %" PRIu64 " context cell+ ! 2 #order !\n", wordlist,
                 wordlist);
    std::fprintf(out, ": \\ (source) %" PRIu64 " cells + @ >in ! ; immediate\n", SOURCE_LENGTH);
    std::fprintf(out,
                 "\\ Generated by forth/facts.cpp from the C++ tables named below: do not edit.\n"
                 "\\ The words live in the heap, in a wordlist searched after the Forth wordlist,\n"
                 "\\ until (forget-facts) at the end of boot.fs.\n");
}

bool write_forth_facts(std::FILE *out, const std::vector<fact_table> &tables) {
    const std::optional<facts_area> area = place_facts(tables);
    if (!area) return false;
    write_forth_preamble(out, *area);
    for (const fact_table &table : tables) {
        if ((table.use & FOR_FORTH) == 0) continue;
        std::fprintf(out, "\n\\ %s\n", table.title);
        for (const fact &f : table.facts)
            std::fprintf(out, ": %s %" PRId64 " ;\n", f.name.c_str(),
                         static_cast<std::int64_t>(f.value));
    }
    // Every cell of the search order after the first is cleared, not only the facts' own:
    // the order may have held the facts' wordlist deeper while the sources were compiled,
    // and the saved image must not depend on where the facts lay.
    std::fprintf(out, "\n\\ the search order and here as they were; (forget-facts) drops the "
                      "wordlist\n: (forget-facts) 1 #order !");
    for (cell i = 1; i < SEARCH_ORDER_SIZE; i++)
        std::fprintf(out, " 0 context %" PRIu64 " + !", i * CELL_SIZE);
    std::fprintf(out, " ;\nforth-wordlist current ! %" PRIu64 " @ dp !\n", area->saved_here);
    return true;
}

bool write_file(const char *path, bool (*write)(std::FILE *, const std::vector<fact_table> &),
                const std::vector<fact_table> &tables) {
    std::FILE *out = std::fopen(path, "w");
    if (out == nullptr) {
        std::fprintf(stderr, "forth_facts: cannot write '%s'\n", path);
        return false;
    }
    bool written = write(out, tables);
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "forth_facts: cannot write '%s'\n", path);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: forth_facts KERNEL_FACTS.qasm FORTH_FACTS.fs\n");
        return 1;
    }
    if (!access_modes_complete()) {
        std::fprintf(stderr, "forth_facts: the access modes are not r, w and r+, each with b\n");
        return 1;
    }
    const std::vector<fact_table> tables = fact_tables();
    bool forth_written = write_file(argv[2], write_forth_facts, tables);
    return write_file(argv[1], write_kernel_facts, tables) && forth_written ? 0 : 1;
}
