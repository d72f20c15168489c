// The assembler on arbitrary source. A source with errors must give no image; one that
// assembles must survive the trip through the disassembler, with its own labels as the
// symbol file: the disassembled text assembles without error to the same bytes.
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "tools/assembler.hpp"
#include "tools/disassembler.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool prepared =
        (prepare_machine_runs(), true); // includes resolve in the scratch directory
    (void)prepared;
    std::string text(reinterpret_cast<const char *>(data), size);
    assembly program = assemble({{"fuzz.qasm", text}});
    if (!program.errors.empty()) {
        check(program.bytes.empty(), "a source with errors gives no image");
        return 0;
    }
    listing_text(program);
    std::string error;
    std::optional<std::vector<symbol>> labels =
        parse_symbols(symbol_text(program.labels), "fuzz.sym", error);
    check(labels && labels->size() == program.labels.size(),
          "the symbol file of a program reads back whole");

    std::string source = disassemble(program.bytes, *labels, "fuzz.img");
    assembly again = assemble({{"disassembled.qasm", source}});
    check(again.errors.empty(), "the disassembled text assembles");
    check(again.bytes == program.bytes, "the disassembled text assembles to the same bytes");
    return 0;
}
