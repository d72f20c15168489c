#include "core/execute.hpp"
#include "core/machine.hpp"

void run_machine() {
    unobserved_run plain;
    execute(registers{0, INITIAL_RP, INITIAL_SP}, plain);
    __builtin_unreachable(); // the plain loop has no way out but SYS_EXIT
}
