#include "host/image.hpp"
#include "host/standard_streams.hpp"

int main(int argc, char **argv) {
    ensure_standard_streams();
    program_main(argc, argv);
}
