// The processor: pc, sp and rp and the fetch and execute loop.
#pragma once

#include "host/memory.hpp"

// Both stacks grow down. The first push onto the data stack writes the cell at 0xFFBF8;
// the first onto the return stack writes 0xFFFF8, so 128 cells lie between the two.
inline constexpr cell INITIAL_SP = 0xFFC00;
inline constexpr cell INITIAL_RP = 0x100000;

// Starts the machine at address 0 with empty stacks and runs it until SYS_EXIT.
[[noreturn]] void run_machine();
