#include "host/image.hpp"

#include <cstdio>
#include <cstdlib>

#include "host/memory.hpp"

bool read_image(const char *file_name) {
    std::FILE *image = std::fopen(file_name, "rbe");
    if (!image) return false;
    std::size_t n = std::fread(memory_bytes(), 1, MEMORY_SIZE, image);
    // A directory opens for reading on this host and only fails here. An empty file holds
    // no program: its zero cells would call address 0 for ever.
    bool failed = std::ferror(image) != 0 || n == 0;
    std::fclose(image);
    if (failed) return false;
    swap_cells(0, n);
    return true;
}

void load_image(const char *file_name) {
    if (!read_image(file_name)) {
        std::fputs("cannot open image file.\n", stderr);
        std::exit(EXIT_NO_IMAGE);
    }
}
