#include "host/image.hpp"

int main(int argc, char **argv) { program_main(argc, argv); }
