// The file services. Each routine finds sp already at its final value and returns its ior
// for the common exit (system_call.hpp). Bytes move between a stream and
// memory only inside a host window, and result cells are written after the window is
// closed, so a buffer that overlaps the stack cannot reverse a result.
#include "services/files.hpp"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "services/routines.hpp"

std::FILE *file_table[FILE_TABLE_SIZE];

static_assert(sizeof(off_t) == 8, "positions and sizes use the host's 64-bit offsets");

static constexpr cell ior_of(std::int64_t code) { return static_cast<cell>(code); }

std::FILE *lookup_file(cell file_id) {
    // A cell with any of its high 32 bits set is 20 or more as well.
    return file_id < FILE_TABLE_SIZE ? file_table[file_id] : nullptr;
}

static bool is_standard_stream(std::FILE *stream) {
    return stream == stdin || stream == stdout || stream == stderr;
}

// Closes the stream of a slot being emptied: false when it lost buffered bytes.
static bool close_stream(std::FILE *stream) {
    if (is_standard_stream(stream)) return stream == stdin || std::fflush(stream) == 0;
    return std::fclose(stream) == 0;
}

// The standard streams only leave their slots: the exit settles standard output itself.
bool close_all_files() {
    bool all_closed = true;
    for (std::FILE *&stream : file_table) {
        if (stream && !is_standard_stream(stream) && std::fclose(stream) != 0) all_closed = false;
        stream = nullptr;
    }
    return all_closed;
}

// ---- Open, close, delete -----------------------------------------------------------------

static int lowest_free_slot() {
    for (unsigned i = 0; i < FILE_TABLE_SIZE; i++)
        if (!file_table[i]) return static_cast<int>(i);
    return -1;
}

static bool is_directory(std::FILE *stream) {
    struct stat status;
    return fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode);
}

// Opens a host path. "e" makes the stream close-on-exec. A read mode would open a
// directory as a stream whose reads fail and whose size is nonsense: it is refused like a
// file the host cannot open.
static std::FILE *open_stream(const char *path, cell access_mode) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%se", file_modes[access_mode]);
    std::FILE *stream = std::fopen(path, mode);
    if (stream && is_directory(stream)) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

service_result sys_open_file(cell p) {
    cell ior = copy_host_name(cell_at(p + 24), cell_at(p + 16));
    if (ior != 0) return ior;
    cell file_id = cell_at(p + 24);
    ior = open_host_path(name_buffer, cell_at(p + 8), file_id);
    cell_at(p + 24) = file_id; // a failed open names its slot too
    return ior;
}

int open_host_path_for_reading(const char *path) {
    cell file_id;
    return open_host_path(path, 0, file_id) == 0 ? static_cast<int>(file_id) : -1; // mode 0: "r"
}

cell open_host_path(const char *path, cell access_mode, cell &file_id) {
    int slot = lowest_free_slot();
    if (slot < 0) return ior_of(IOR_BAD_FILE_ID);
    if (access_mode >= ACCESS_MODE_COUNT) return ior_of(IOR_BAD_MODE);
    file_table[slot] = open_stream(path, access_mode);
    file_id = static_cast<cell>(slot);
    return file_table[slot] ? 0 : ior_of(IOR_OPEN_FAILED);
}

service_result sys_close_file(cell p) {
    cell file_id = cell_at(p + 8);
    std::FILE *stream = lookup_file(file_id);
    if (!stream) return ior_of(IOR_BAD_FILE_ID);
    // The slot is emptied even when the close lost buffered bytes.
    file_table[file_id] = nullptr;
    return close_stream(stream) ? 0 : ior_of(IOR_IO_ERROR);
}

// unlink, not remove: a program deletes files, never a directory. A name that names no
// file is already what the program asked for.
service_result sys_delete_file(cell p) {
    cell ior = copy_host_name(cell_at(p + 16), cell_at(p + 8));
    if (ior != 0) return ior;
    if (unlink(name_buffer) == 0 || errno == ENOENT) return 0;
    return ior_of(IOR_IO_ERROR);
}

// ---- Transfers ---------------------------------------------------------------------------
// The indicators are cleared before each transfer, so the error indicator afterwards
// describes that transfer alone.

static cell transfer_result(std::FILE *stream) {
    return std::ferror(stream) ? ior_of(IOR_IO_ERROR) : 0;
}

static service_result write_bytes(cell p, bool end_line) {
    std::FILE *stream = lookup_file(cell_at(p + 8));
    if (!stream) return ior_of(IOR_BAD_FILE_ID);
    std::clearerr(stream);
    {
        host_window window(cell_at(p + 24), cell_at(p + 16));
        std::fwrite(window.bytes(), 1, window.size(), stream);
    }
    if (end_line) std::fputc('\n', stream);
    return transfer_result(stream);
}

service_result sys_write_line(cell p) { return write_bytes(p, true); }
service_result sys_write_file(cell p) { return write_bytes(p, false); }

service_result sys_read_file(cell p) {
    std::FILE *stream = lookup_file(cell_at(p + 8));
    if (!stream) return ior_of(IOR_BAD_FILE_ID);
    const cell buffer = cell_at(p + 24), size = cell_at(p + 16);
    if (!service_may_write(buffer, size)) {
        cell_at(p + 24) = 0;
        return ior_of(IOR_IO_ERROR);
    }
    std::clearerr(stream);
    std::size_t count;
    {
        host_window window(buffer, size);
        count = std::fread(window.bytes(), 1, window.size(), stream);
    }
    cell_at(p + 24) = count; // a failed read still reports what it moved
    return transfer_result(stream);
}

struct line_piece {
    std::size_t length; // the bytes read, zero bytes among them
    bool ends_with_line_feed;
};

// Reads as fgets does, at most size - 1 characters, up to and with a line feed, and a zero
// byte after them; but counts what it reads, so a zero byte in the line is a character
// like any other. At the end of the file it stores nothing, and a size of 0 or 1 has no
// room for a character: nothing outside the buffer is touched.
static line_piece read_piece(unsigned char *buffer, std::size_t size, std::FILE *stream) {
    std::size_t length = 0;
    int c = 0;
    while (length + 1 < size && (c = getc_unlocked(stream)) != EOF) {
        buffer[length++] = static_cast<unsigned char>(c);
        if (c == '\n') break;
    }
    if (length > 0 || size == 1) buffer[length] = '\0';
    return {length, length != 0 && buffer[length - 1] == '\n'};
}

service_result sys_read_line(cell p) {
    std::FILE *stream = lookup_file(cell_at(p + 8));
    if (!stream) return ior_of(IOR_BAD_FILE_ID);
    // Room for u1 + 1 characters and their zero byte; u1 + 2 wraps like any cell.
    const cell buffer = cell_at(p + 24), room = cell_at(p + 16) + 2;
    if (!service_may_write(buffer, room)) {
        cell_at(p + 24) = cell_at(p + 16) = 0;
        return ior_of(IOR_IO_ERROR);
    }
    std::clearerr(stream);
    line_piece piece;
    {
        host_window window(buffer, room);
        piece = read_piece(window.bytes(), window.size(), stream);
    }
    if (std::ferror(stream)) return ior_of(IOR_IO_ERROR);
    bool line_goes_on = piece.length != 0 && !std::feof(stream);
    // Only a true flag drops the line feed; a carriage return before it stays.
    if (line_goes_on && piece.ends_with_line_feed) piece.length--;
    cell_at(p + 16) = line_goes_on ? ~cell{0} : 0;
    cell_at(p + 24) = piece.length;
    return 0;
}

// ---- Position and size -------------------------------------------------------------------

// A position or size reaches the machine whole in ud-low with ud-high 0. One the host
// cannot tell is its -1, all ones, and is reported.
static cell report_offset(cell p, off_t offset) {
    cell_at(p + 8) = static_cast<cell>(offset);
    cell_at(p) = 0;
    return offset < 0 ? ior_of(IOR_IO_ERROR) : 0;
}

service_result sys_reposition_file(cell p) {
    std::FILE *stream = lookup_file(cell_at(p + 8));
    if (!stream) return ior_of(IOR_BAD_FILE_ID);
    cell offset = cell_at(p + 24); // ud-high is not read
    // An offset of 2^63 or more does not fit off_t, and the host refuses it.
    if (offset > static_cast<cell>(std::numeric_limits<off_t>::max())) return ior_of(IOR_IO_ERROR);
    return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0 ? 0 : ior_of(IOR_IO_ERROR);
}

service_result sys_file_position(cell p) {
    std::FILE *stream = lookup_file(cell_at(p + 8));
    if (!stream) return ior_of(IOR_BAD_FILE_ID);
    return report_offset(p, ftello(stream));
}

// The position at the end of the file, found by seeking there and back. A failed seek
// to the end would leave the current position in its place, so it gives -1; a failed
// seek back has moved the stream, so it is reported too.
service_result sys_file_size(cell p) {
    std::FILE *stream = lookup_file(cell_at(p + 8));
    if (!stream) return ior_of(IOR_BAD_FILE_ID);
    off_t position = ftello(stream);
    if (position < 0) return report_offset(p, -1);
    off_t size = fseeko(stream, 0, SEEK_END) == 0 ? ftello(stream) : -1;
    bool restored = fseeko(stream, position, SEEK_SET) == 0;
    cell ior = report_offset(p, size);
    return restored ? ior : ior_of(IOR_IO_ERROR);
}
