// quarn-dis: prints an image as assembly source that re-assembles to the same bytes.
#include <cstdio>

#include "host/exit_status.hpp"
#include "host/memory.hpp"
#include "host/standard_streams.hpp"
#include "tools/disassembler.hpp"
#include "tools/tool_support.hpp"

static constexpr const char *USAGE = "Usage: quarn-dis [-s SYMBOLS] [-o OUTPUT] [--] IMAGE\n";

static constexpr const char *HELP =
    "Prints IMAGE (\"-\" is standard input) as assembly: each cell's address and hex value,\n"
    "decoded as a call, a branch or a packed word with its literal cells. quarn-asm turns\n"
    "the output back into the identical image.\n"
    "\n"
    "  -s, --symbols SYMBOLS   name addresses with the labels of a symbol file (quarn-asm -s)\n"
    "  -o, --output OUTPUT     write to OUTPUT (default, or \"-\": standard output)\n"
    "  -h, --help              show this help\n"
    "      --version           show the version\n";

int main(int argc, char **argv) {
    ensure_standard_streams();
    arguments args = parse_arguments(argc, argv,
                                     {{'s', "symbols", true},
                                      {'o', "output", true},
                                      {'h', "help", false},
                                      {0, "version", false}});
    if (args.error.empty() && args.has("help")) {
        std::fputs(USAGE, stdout);
        std::fputs(HELP, stdout);
        return 0;
    }
    if (args.error.empty() && args.has("version")) {
        print_version("quarn-dis");
        return 0;
    }
    if (args.error.empty() && args.operands.size() != 1)
        args.error = args.operands.empty() ? "no image" : "one image only";
    if (!args.error.empty()) {
        tool_error("quarn-dis", args.error);
        std::fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    const std::string &name = args.operands[0];
    std::optional<std::string> bytes =
        read_whole_file(name, MEMORY_SIZE + 1); // one more tells a longer file
    if (!bytes) {
        tool_error("quarn-dis", "cannot read '" + name + "'");
        return EXIT_USAGE;
    }
    if (bytes->empty()) { // quarn refuses an empty image and no source assembles to one
        tool_error("quarn-dis", "'" + name + "' is empty: it holds no program");
        return EXIT_USAGE;
    }
    if (bytes->size() > MEMORY_SIZE) {
        tool_error("quarn-dis",
                   "'" + name + "' is larger than 1 MiB: quarn loads only its first 1048576 bytes");
        return EXIT_USAGE;
    }
    std::optional<std::vector<symbol>> symbols = symbols_option(args, "quarn-dis");
    if (!symbols) return EXIT_USAGE;
    std::vector<unsigned char> image(bytes->begin(), bytes->end());
    std::optional<std::string> output;
    if (args.has("output")) output = args.options["output"];
    if (!write_output(output, disassemble(image, *symbols, name == "-" ? "<stdin>" : name))) {
        tool_error("quarn-dis", "cannot write '" +
                                    (is_standard_output(output) ? "standard output" : *output) +
                                    "'");
        return EXIT_USAGE;
    }
    return 0;
}
