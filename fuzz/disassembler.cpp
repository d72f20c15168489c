// The disassembler on an arbitrary image and symbol file: its text must assemble, without
// error, to the very bytes of the image. The input is a two-byte length n (low byte first),
// n bytes of symbol file, whose first line (a line feed at its start included) also serves
// as the image's name, and the image.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "host/memory.hpp"
#include "tools/assembler.hpp"
#include "tools/disassembler.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t symbol_bytes = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
    std::string symbol_file(reinterpret_cast<const char *>(data + 2), symbol_bytes);
    const std::uint8_t *image_start = data + 2 + symbol_bytes;
    std::size_t image_bytes = std::min<std::size_t>(size - 2 - symbol_bytes, MEMORY_SIZE);
    std::vector<unsigned char> image(image_start, image_start + image_bytes);
    if (image.empty()) return 0; // no program: quarn refuses it, and the assembler makes none

    std::string error;
    std::vector<symbol> symbols =
        parse_symbols(symbol_file, "fuzz.sym", error).value_or(std::vector<symbol>{});
    std::string title = symbol_file.substr(0, symbol_file.find('\n', 1));

    std::string source = disassemble(image, symbols, title);
    assembly again = assemble({{"disassembled.qasm", source}});
    check(again.errors.empty(), "the disassembled text assembles");
    check(again.bytes == image, "the disassembled text assembles to the same bytes");
    return 0;
}
