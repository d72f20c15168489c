// The command line and image loading: the only code that writes to the standard error
// stream or ends the process before the machine runs.
#pragma once

#include "host/exit_status.hpp"

// Reads the image file into memory from address 0 and converts its cells to host order.
// Only the first MEMORY_SIZE bytes are read. Returns false when the file cannot be opened,
// reading it fails or it is empty; the machine must then not run.
bool read_image(const char *file_name);

// read_image, or "cannot open image file." and status EXIT_NO_IMAGE.
void load_image(const char *file_name);

// Checks the command line, loads the image and runs the machine; never returns.
[[noreturn]] void program_main(int argc, char **argv);
