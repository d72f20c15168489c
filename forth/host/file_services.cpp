// quarn-forth's services for files by path, the standard streams and time (numbers 16 to
// 47). Files opened by path go into the machine's own file table, so that every file
// service of the machine works on them; a name is any host path, of any directory, but
// never one with a zero byte, which the host would cut short. A host failure is reported
// as HOST_IOR_ERRNO - errno, whose message HOST_ERROR_TEXT gives.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "forth/host/host_services.hpp"
#include "services/gate.hpp"
#include "services/gate_table.hpp"

namespace {

constexpr std::size_t PATH_CHARS_MAX = 4095;

// A path taken out of the machine's memory, with its terminating zero.
struct host_path {
    char text[PATH_CHARS_MAX + 1];
};

// Copies the name (c-addr, u) into `path`: IOR_BAD_NAME when it is empty, longer than a host
// path may be, or holds a zero byte.
cell copy_path(cell c_addr, cell u, host_path &path) {
    if (u == 0 || u > PATH_CHARS_MAX) return static_cast<cell>(IOR_BAD_NAME);
    host_window window(c_addr, u);
    if (window.size() != u) return static_cast<cell>(IOR_BAD_NAME); // past the end of memory
    const unsigned char *name = window.bytes();
    if (std::memchr(name, 0, window.size())) return static_cast<cell>(IOR_BAD_NAME);
    std::memcpy(path.text, name, window.size());
    path.text[window.size()] = '\0';
    return 0;
}

cell errno_ior() {
    int e = errno > 0 && static_cast<cell>(errno) <= HOST_ERRNO_MAX ? errno : EIO;
    return HOST_IOR_ERRNO - static_cast<cell>(e);
}

host_path first_path, second_path; // rename takes two; no allocation while the machine runs

} // namespace

void place_standard_streams() {
    file_table[HOST_STDIN_SLOT] = stdin;
    file_table[HOST_STDOUT_SLOT] = stdout;
    file_table[HOST_STDERR_SLOT] = stderr;
}

// ---- Files by path -----------------------------------------------------------------------

service_result host_open_file(cell p) {
    cell ior = copy_path(cell_at(p + 24), cell_at(p + 16), first_path);
    if (ior != 0) return ior;
    cell file_id = cell_at(p + 24);
    ior = open_host_path(first_path.text, cell_at(p + 8), file_id);
    cell_at(p + 24) = file_id;
    return ior;
}

// unlink, not remove: a program deletes files, never a directory. A missing file is an
// error here, as the standard's DELETE-FILE has it.
service_result host_delete_file(cell p) {
    cell ior = copy_path(cell_at(p + 16), cell_at(p + 8), first_path);
    if (ior != 0) return ior;
    return unlink(first_path.text) == 0 ? 0 : errno_ior();
}

// rename replaces a file that has the new name, as the host does.
service_result host_rename_file(cell p) {
    cell ior = copy_path(cell_at(p + 32), cell_at(p + 24), first_path);
    if (ior == 0) ior = copy_path(cell_at(p + 16), cell_at(p + 8), second_path);
    if (ior != 0) return ior;
    return std::rename(first_path.text, second_path.text) == 0 ? 0 : errno_ior();
}

// The stream's buffer goes to the file first; after the cut the stream seeks to where it
// was, so that it reads nothing it had buffered from before.
service_result host_resize_file(cell p) {
    std::FILE *stream = lookup_file(cell_at(p + 8));
    if (!stream) return static_cast<cell>(IOR_BAD_FILE_ID);
    cell size = cell_at(p + 24);
    if (cell_at(p + 16) != 0 || size > static_cast<cell>(std::numeric_limits<off_t>::max()))
        return HOST_IOR_ERRNO - EFBIG;
    if (std::fflush(stream) != 0) return errno_ior();
    off_t position = ftello(stream);
    if (ftruncate(fileno(stream), static_cast<off_t>(size)) != 0) return errno_ior();
    if (position >= 0 && fseeko(stream, position, SEEK_SET) != 0) return errno_ior();
    return 0;
}

// x is the file's mode bits (its type and permissions, as stat gives them).
service_result host_file_status(cell p) {
    cell ior = copy_path(cell_at(p + 16), cell_at(p + 8), first_path);
    if (ior != 0) return ior;
    struct stat status;
    if (stat(first_path.text, &status) != 0) return errno_ior();
    cell_at(p + 16) = static_cast<cell>(status.st_mode);
    return 0;
}

service_result host_flush_file(cell p) {
    std::FILE *stream = lookup_file(cell_at(p + 8));
    if (!stream) return static_cast<cell>(IOR_BAD_FILE_ID);
    return std::fflush(stream) == 0 ? 0 : errno_ior();
}

// The host's message for an ior of HOST_IOR_ERRNO - errno, cut to u1 characters; u2 is 0
// for any other ior.
service_result host_error_text(cell p) {
    cell ior = cell_at(p + 24);
    cell errno_value = HOST_IOR_ERRNO - ior;
    if (errno_value == 0 || errno_value > HOST_ERRNO_MAX) return 0;
    const char *text = std::strerror(static_cast<int>(errno_value));
    std::size_t length = std::strlen(text);
    const cell buffer = cell_at(p + 16), size = cell_at(p + 8);
    if (!service_may_write(buffer, size)) return 0;
    {
        host_window window(buffer, size);
        if (length > window.size()) length = window.size();
        std::memcpy(window.bytes(), text, length);
    }
    return static_cast<cell>(length);
}

// ---- Time ----------------------------------------------------------------------------------

// Waits u milliseconds; an interrupt (Ctrl-C) ends the wait, so that its trap comes at once.
service_result host_ms(cell p) {
    cell ms = cell_at(p + 8);
#if defined(__EMSCRIPTEN__)
    emscripten_sleep(static_cast<unsigned>(ms > 0xFFFFFFFF ? 0xFFFFFFFF : ms));
#else
    constexpr cell MS_MAX = cell{1} << 40; // far beyond any wait; keeps the seconds in range
    if (ms > MS_MAX) ms = MS_MAX;
    timespec wait{static_cast<std::time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
#endif
    return std::nullopt;
}

// The local time: seconds, minutes, hours, day 1 to 31, month 1 to 12, year.
service_result host_time_date(cell p) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    cell sp = machine_registers.sp; // the deepest result, sec, at sp + 40
    const int fields[] = {local.tm_sec,  local.tm_min,     local.tm_hour,
                          local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
    for (int i = 0; i < 6; i++)
        cell_at(sp + CELL_SIZE * (5 - i)) = static_cast<cell>(fields[i]);
    (void)p;
    return std::nullopt;
}

// Microseconds since 1970-01-01 UTC, as a double number (its high cell 0).
service_result host_utime(cell) {
    auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count();
    cell sp = machine_registers.sp;
    cell_at(sp + CELL_SIZE) = static_cast<cell>(us);
    cell_at(sp) = 0;
    return std::nullopt;
}
