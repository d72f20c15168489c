// Descriptors 0, 1 and 2, made sure of before anything else is opened.
#pragma once

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that no file
// opened later takes its number: with standard output closed, the console's bytes would
// otherwise land in the first file a program opens. The null device is opened for reading
// only, so a write to a closed standard output or error stream still fails, and its loss is
// reported as before; a closed standard input reads as empty. quarn and every tool call it
// first thing.
void ensure_standard_streams();
