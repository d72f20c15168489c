// Placeholder until the file services land: every call keeps the result convention
// (its final sp and an ior cell) and reports that no file is open.
#include "services/files.hpp"

#include "services/gate.hpp"
#include "services/routines.hpp"

std::FILE *file_table[FILE_TABLE_SIZE];

bool close_all_files() { return true; }

static service_result no_file(cell final_sp) {
    machine_registers.sp = final_sp;
    return static_cast<cell>(IOR_BAD_FILE_ID);
}

service_result sys_open_file(cell p) { return no_file(p + 16); }
service_result sys_close_file(cell p) { return no_file(p + 8); }
service_result sys_write_line(cell p) { return no_file(p + 24); }
service_result sys_read_line(cell p) { return no_file(p + 8); }
service_result sys_write_file(cell p) { return no_file(p + 24); }
service_result sys_read_file(cell p) { return no_file(p + 16); }
service_result sys_delete_file(cell p) { return no_file(p + 16); }
service_result sys_reposition_file(cell p) { return no_file(p + 24); }
service_result sys_file_position(cell p) { return no_file(p - 8); }
service_result sys_file_size(cell p) { return no_file(p - 8); }
