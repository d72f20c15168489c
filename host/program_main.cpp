#include <cstdio>
#include <cstdlib>

#include "core/machine.hpp"
#include "host/image.hpp"
#include "services/console.hpp"

void program_main(int argc, char **argv) {
    if (argc < 2) {
        std::fputs("Usage: quarn <filename>\n", stderr);
        std::exit(EXIT_USAGE);
    }
    load_image(argv[1]);
    prepare_console();
    run_machine();
}
