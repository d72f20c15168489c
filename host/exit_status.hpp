// Every exit status of quarn and its tools. A machine program that makes the exit call
// ends the process with 0.
#pragma once

// A bad command line; for the tools, also input they refuse or a file they cannot use.
inline constexpr int EXIT_USAGE = 1;
// The image file cannot be opened or read (for quarn-forth also: not a Forth image, or a
// FILE to run that cannot be opened).
inline constexpr int EXIT_NO_IMAGE = 2;
// The program exited, but output it wrote was lost.
inline constexpr int EXIT_LOST_OUTPUT = 3;
// quarn-trace: a limit ended the run before the exit call.
inline constexpr int EXIT_STOPPED = 4;
