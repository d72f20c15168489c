// The console services (48-63): the console's flags, a line, a key, a keyboard event, and
// whether a key is waiting. At a terminal a line comes from the line editor and a key on one
// press; elsewhere they read standard input's bytes as the machine's key call does, so that a
// pipe or a file gives exactly what it holds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string_view>
#include <unistd.h>

#include "forth/host/console.hpp"
#include "forth/host/host_services.hpp"
#include "forth/host/interrupts.hpp"
#include "forth/host/line_editor.hpp"
#include "forth/host/terminal.hpp"
#include "services/console.hpp"
#include "services/routines.hpp"

namespace {

cell flags = 0;

// ---- keyboard events -----------------------------------------------------------------------

// The rest of a key's escape sequence follows its ESC at once; ESC alone is the Escape key.
constexpr int SEQUENCE_WAIT_MS = 50;

// The sequences that terminals send for the special keys: ESC [ or ESC O, then the final
// byte, with a number before it for the keys that end in '~'.
struct sequence_key {
    char final;
    int number;
    cell key;
};

constexpr sequence_key sequence_keys[] = {
    {'A', 0, K_UP},       {'B', 0, K_DOWN},    {'C', 0, K_RIGHT},   {'D', 0, K_LEFT},
    {'H', 0, K_HOME},     {'F', 0, K_END},     {'P', 0, K_F1},      {'Q', 0, K_F1 + 1},
    {'R', 0, K_F1 + 2},   {'S', 0, K_F1 + 3},  {'~', 1, K_HOME},    {'~', 2, K_INSERT},
    {'~', 3, K_DELETE},   {'~', 4, K_END},     {'~', 5, K_PRIOR},   {'~', 6, K_NEXT},
    {'~', 7, K_HOME},     {'~', 8, K_END},     {'~', 11, K_F1},     {'~', 12, K_F1 + 1},
    {'~', 13, K_F1 + 2},  {'~', 14, K_F1 + 3}, {'~', 15, K_F1 + 4}, {'~', 17, K_F1 + 5},
    {'~', 18, K_F1 + 6},  {'~', 19, K_F1 + 7}, {'~', 20, K_F1 + 8}, {'~', 21, K_F1 + 9},
    {'~', 23, K_F1 + 10}, {'~', 24, K_F12},
};

// The modifier number of ESC [ 1 ; m X: 1 plus shift 1, alt 2, ctrl 4.
cell modifier_masks(int m) {
    if (m < 2) return 0;
    int bits = m - 1;
    return (bits & 1 ? K_SHIFT_MASK : 0) | (bits & 2 ? K_ALT_MASK : 0) |
           (bits & 4 ? K_CTRL_MASK : 0);
}

// The key of a sequence after its ESC ('[' or 'O', parameters, the final byte), or 0.
cell sequence_event(const unsigned char *bytes, std::size_t count) {
    int numbers[2] = {0, 0};
    int given = 0;
    for (std::size_t i = 1; i + 1 < count; i++) {
        unsigned char c = bytes[i];
        if (c >= '0' && c <= '9' && given < 2)
            numbers[given] = numbers[given] * 10 + (c - '0');
        else if (c == ';')
            given++;
        else
            return 0;
    }
    char final = static_cast<char>(bytes[count - 1]);
    int number = final == '~' ? numbers[0] : 0;
    if (bytes[0] == 'O' && final == '~') return 0;
    for (const sequence_key &k : sequence_keys)
        if (k.final == final && k.number == number) return k.key | modifier_masks(numbers[1]);
    return 0;
}

// A byte of the terminal, waiting past a resize or a stop of the process.
int next_byte(int timeout_ms) {
    for (;;) {
        int b = read_terminal_byte(timeout_ms);
        if (b != INPUT_RESIZED && b != INPUT_CONTINUED) return b;
    }
}

cell no_byte(int b) { return b == INPUT_INTERRUPTED ? KEY_INTERRUPTED : KEY_END; }

// One keyboard event of the terminal: a character, or a special key with its modifiers. A
// sequence that names no key gives its ESC, and its other bytes come as characters after.
cell terminal_event() {
    int b = next_byte(-1);
    if (b < 0) return no_byte(b);
    if (b != 0x1B) return static_cast<cell>(b);
    unsigned char bytes[16];
    std::size_t count = 0;
    for (;;) {
        int c = next_byte(SEQUENCE_WAIT_MS);
        if (c == INPUT_INTERRUPTED) return KEY_INTERRUPTED;
        if (c < 0 || count == sizeof bytes) break;
        bytes[count++] = static_cast<unsigned char>(c);
        if (count == 1 && c != '[' && c != 'O') break;
        if (count > 1 && c >= 0x40 && c <= 0x7E) {
            if (cell key = sequence_event(bytes, count)) return key;
            break;
        }
    }
    unread_terminal_bytes(bytes, count);
    return 0x1B;
}

bool special(cell event) {
    return event != KEY_END && event != KEY_INTERRUPTED && (event & EKEY_SPECIAL) != 0;
}

bool dumb_terminal() {
    const char *term = std::getenv("TERM");
    return term == nullptr || term[0] == '\0' || std::string_view(term) == "dumb";
}

// A line of standard input without the editor: its bytes up to the line feed, as many as
// fit, the rest of the line skipped.
cell read_plain_line(cell c_addr, cell max, cell &length) {
    length = 0;
    int c = EOF;
    flush_console();
    input_wait wait;
    if (wait.interrupted()) return LINE_END; // the trap after the call throws it away
    while ((c = std::getchar()) != EOF && c != '\n')
        if (length < max) byte_at(c_addr + length++) = static_cast<unsigned char>(c);
    note_memory_written(c_addr, length);
    return c == EOF && length == 0 ? LINE_END : LINE_ENTERED;
}

} // namespace

void start_console() {
    if (!start_terminal()) return;
    flags = CONSOLE_TERMINAL;
    if (session.editor && isatty(STDOUT_FILENO) && line_editor_available() && !dumb_terminal() &&
        start_line_editor(session.history))
        flags |= CONSOLE_EDITOR;
}

cell console_flags() { return flags; }

service_result host_console(cell) { return flags; }

// ( c-addr +n1 purpose wids #wids -- +n2 status ): p + 40 becomes +n2.
service_result host_read_line(cell p) {
    cell c_addr = cell_at(p + 40), max = cell_at(p + 32);
    cell purpose = cell_at(p + 24);
    search_order order{cell_at(p + 16), cell_at(p + 8)};
    cell length = 0;
    if (!service_may_write(c_addr, max)) {
        cell_at(p + 40) = 0;
        return LINE_END;
    }
    if ((flags & CONSOLE_EDITOR) == 0) {
        cell status = read_plain_line(c_addr, max, length);
        cell_at(p + 40) = length;
        return status;
    }
    edited_line line =
        edit_line(purpose == LINE_FOR_ACCEPT ? line_purpose::accept : line_purpose::prompt, order);
    length = std::min<cell>(line.text.size(), clamp_to_memory(c_addr, max).length);
    if (length > 0) {
        host_window window(c_addr, length);
        std::memcpy(window.bytes(), line.text.data(), length);
    }
    cell_at(p + 40) = length;
    return line.status;
}

// A key: a character; at the terminal the special keys are passed over, as key does.
service_result host_key(cell p) {
    if (!terminal_present()) return sys_key(p);
    terminal_key_mode();
    cell event;
    do
        event = terminal_event();
    while (special(event));
    return event;
}

service_result host_ekey(cell p) {
    if (!terminal_present()) return sys_key(p);
    terminal_key_mode();
    return terminal_event();
}

// A key is waiting, or the input has ended (so that key would not wait either).
service_result host_key_ready(cell) {
    if (terminal_present()) {
        terminal_key_mode();
        return terminal_input_waiting() ? ~cell{0} : 0;
    }
    if (console_input_buffered()) return ~cell{0};
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) != 0) return ~cell{0};
    // Nothing yet: whoever is to answer sees what the program has written so far.
    flush_console();
    return 0;
}
