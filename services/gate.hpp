// The machine-control gate: the one seam between the execution core and the host.
// OP_GATE writes the core's registers here, calls machine_gate, and reloads all three.
#pragma once

#include "host/memory.hpp"

struct registers {
    cell pc;
    cell rp;
    cell sp;
};

extern registers machine_registers;

// Runs the gate service of a selector on machine_registers and memory.
void machine_gate(cell selector);
