// quarn-forth at a terminal, as a person meets it: each test starts quarn-forth in a tmux
// window of 80 by 24 characters, types keys and reads the screen. The terminal's mode is read
// from the window's own pseudo-terminal, to know when the system waits for a line (the line
// editor's mode) or a key, and that it is given back as it was on every way out.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <termios.h>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "tests/support/machine_test.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::chrono::milliseconds PATIENCE = 20s; // a sanitizer build is slow to start

bool tmux_found() { return run_process("command -v tmux", ".").status == 0; }

std::string without_trailing_spaces(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A tmux server of its own, with one window running `command` (a shell command line) in
// `directory`.
class terminal {
  public:
    terminal(const std::string &command, const fs::path &directory)
        : socket_("quarn-test-" + std::to_string(getpid()) + "-" + std::to_string(serial_++)),
          directory_(directory) {
        tmux("-f /dev/null new-session -d -x 80 -y 24 -c " + shell_quote(directory.string()) + " " +
             shell_quote(command));
        tmux("set-option -g remain-on-exit on");
        tty_ = tmux("display-message -p '#{pane_tty}'");
        while (!tty_.empty() && tty_.back() == '\n')
            tty_.pop_back();
    }
    ~terminal() { tmux("kill-server"); }

    // Keys as tmux names them (Enter, Up, C-r, Tab ...).
    void press(const std::string &key) { tmux("send-keys " + key); }
    // Text, each character a key. tmux reads a ';' at the end of a word as its own.
    void type(std::string text) {
        if (!text.empty() && text.back() == ';') text.insert(text.size() - 1, "\\");
        tmux("send-keys -l -- " + shell_quote(text));
    }
    // Keys and texts: "@text" is typed, anything else is a key.
    void keys(const std::vector<std::string> &keys) {
        for (const std::string &k : keys) {
            if (!k.empty() && k[0] == '@')
                type(k.substr(1));
            else
                press(k);
        }
    }
    // Waits for the line editor, then types the line and Enter.
    void enter(const std::string &line) {
        ASSERT_TRUE(wait_for_mode(false)) << "the editor does not wait for a line\n" << screen();
        type(line);
        press("Enter");
    }

    std::string screen() const { return tmux("capture-pane -p"); }
    std::vector<std::string> rows() const { return lines_of(screen()); }

    // Waits until the screen shows `text`. The screen has no spaces at the ends of its rows,
    // nor need the text.
    bool wait_for(const std::string &text) const {
        std::string wanted = without_trailing_spaces(text);
        return eventually(
            [&] { return without_trailing_spaces(screen()).find(wanted) != std::string::npos; });
    }
    // Waits until the terminal is in a line mode (canonical) or not.
    bool wait_for_mode(bool canonical) const {
        return eventually([&] {
            termios mode;
            return read_mode(mode) && ((mode.c_lflag & ICANON) != 0) == canonical;
        });
    }
    // The process that the window's shell runs, by its id.
    void signal_program(int sig) const {
        std::string shell = tmux("display-message -p '#{pane_pid}'");
        std::ifstream children("/proc/" + std::to_string(std::stoi(shell)) + "/task/" +
                               std::to_string(std::stoi(shell)) + "/children");
        int child = 0;
        if (children >> child && child > 0) kill(child, sig);
    }
    bool read_mode(termios &mode) const {
        int fd = open(tty_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return false;
        bool read = tcgetattr(fd, &mode) == 0;
        close(fd);
        return read;
    }

  private:
    template <typename Condition> bool eventually(Condition condition) const {
        auto end = std::chrono::steady_clock::now() + PATIENCE;
        do {
            if (condition()) return true;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < end);
        return condition();
    }

    std::string tmux(const std::string &arguments) const {
        return run_process("tmux -L " + socket_ + " " + arguments, directory_).out;
    }

    static inline int serial_ = 0;
    std::string socket_;
    fs::path directory_;
    std::string tty_;
};

class forth_terminal_test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_found()) GTEST_SKIP() << "tmux is not installed (apt-get install tmux)";
        if (!fs::exists(fs::path(QUARN_BUILD_DIR) / "forth.img")) GTEST_SKIP() << "no forth.img";
    }

    // quarn-forth with its history in the test's own directory; then the shell says how it
    // ended and waits, so that the terminal stays to be looked at. The shell lives on
    // through a Ctrl-C that ends quarn-forth.
    std::string forth(const std::string &arguments = "",
                      const std::string &environment = "") const {
        return "trap : INT; HOME=" + shell_quote(dir.path().string()) +
               " XDG_STATE_HOME=" + shell_quote(state().string()) + " " + environment + " " +
               shell_quote(QUARN_FORTH_BINARY) + " " + arguments +
               "; echo \"ended with $?\"; sleep 600";
    }
    fs::path state() const { return dir.path() / "state"; }
    fs::path history_file() const { return state() / "quarn" / "forth-history"; }

    static bool editor_built() { return QUARN_LINE_EDITOR_BUILT; }

    scratch_directory dir;
};

// The terminal as a fresh one is: lines, echo, signals.
bool in_line_mode(const terminal &t) {
    termios mode;
    tcflag_t line_flags = ICANON | ECHO | ISIG | IEXTEN;
    return t.read_mode(mode) && (mode.c_lflag & line_flags) == line_flags;
}

#define NEEDS_EDITOR()                                                                             \
    if (!editor_built()) GTEST_SKIP() << "built without libedit: no line editor"

bool has_row(const std::vector<std::string> &rows, const std::string &row) {
    for (const std::string &r : rows)
        if (r == row) return true;
    return false;
}

// ---- the line editor

TEST_F(forth_terminal_test, AnswersStandOnTheLineOfTheInput) {
    NEEDS_EDITOR();
    terminal t(forth(), dir.path());
    t.enter("1 2 .s");
    ASSERT_TRUE(t.wait_for("1 2 .s <2> 1 2  ok")) << t.screen();
    t.enter(": sq ( n -- n*n )");
    ASSERT_TRUE(t.wait_for(": sq ( n -- n*n )  compiled")) << t.screen();
    t.enter("  dup * ;");
    ASSERT_TRUE(t.wait_for("  dup * ;  ok")) << t.screen();
    t.enter("7 sq .");
    ASSERT_TRUE(t.wait_for("7 sq . 49  ok")) << t.screen();
    t.enter("");
    ASSERT_TRUE(t.wait_for("49  ok\n ok\n")) << t.screen();
}

TEST_F(forth_terminal_test, AnErrorStandsOnLinesOfItsOwnWithTheWordMarkedAndTheBacktrace) {
    NEEDS_EDITOR();
    terminal t(forth(), dir.path());
    t.enter(": inner 1 0 / drop ; : middle inner 1 ; : outer 2 middle drop ;");
    ASSERT_TRUE(t.wait_for("drop ;  ok")) << t.screen();
    t.enter("1 2 outer 3");
    ASSERT_TRUE(t.wait_for("in: inner+8 middle outer+16\n")) << t.screen();
    std::vector<std::string> rows = t.rows();
    EXPECT_TRUE(has_row(rows, "1 2 outer 3")) << t.screen();
    EXPECT_TRUE(has_row(rows, "division by zero")) << t.screen();
    EXPECT_TRUE(has_row(rows, "1 2 >>>outer<<< 3")) << t.screen();
    EXPECT_TRUE(has_row(rows, "in: inner+8 middle outer+16")) << t.screen();
    // The prompt goes on, the stacks emptied.
    t.enter("depth .");
    EXPECT_TRUE(t.wait_for("depth . 0  ok")) << t.screen();
}

TEST_F(forth_terminal_test, UpRecallsALineThatRunsAgain) {
    NEEDS_EDITOR();
    terminal t(forth(), dir.path());
    t.enter("variable n  5 n !");
    ASSERT_TRUE(t.wait_for("variable n  5 n !  ok")) << t.screen();
    t.enter("n @ 1+ dup n ! .");
    ASSERT_TRUE(t.wait_for("n @ 1+ dup n ! . 6  ok")) << t.screen();
    ASSERT_TRUE(t.wait_for_mode(false));
    t.press("Up");
    t.press("Enter");
    ASSERT_TRUE(t.wait_for("n @ 1+ dup n ! . 7  ok")) << t.screen();
    // The line changed at its start (Ctrl-A) is a new line.
    ASSERT_TRUE(t.wait_for_mode(false));
    t.keys({"Up", "C-a", "@100 n ! ", "Enter"});
    ASSERT_TRUE(t.wait_for("100 n ! n @ 1+ dup n ! . 101  ok")) << t.screen();
    // The line entered twice is in the history once: three lines back is the first.
    ASSERT_TRUE(t.wait_for_mode(false));
    t.keys({"Up", "Up", "Up", "Enter"});
    ASSERT_TRUE(t.wait_for("101  ok\nvariable n  5 n !  ok")) << t.screen();
    t.enter("n ?");
    ASSERT_TRUE(t.wait_for("n ? 5  ok")) << t.screen();
}

TEST_F(forth_terminal_test, TheKeysOfTheEditorMoveAndDelete) {
    NEEDS_EDITOR();
    terminal t(forth(), dir.path());
    struct edit {
        std::vector<std::string> keys;
        std::string shown; // the row after Enter
    };
    const edit edits[] = {
        {{"@11 22 33 . . .", "C-a", "M-f", "M-f", "C-k", "@ + ."}, "11 22 + . 33  ok"},
        {{"@5 6 frob", "C-w", "@* ."}, "5 6 * . 30  ok"},
        {{"@xy7 .", "C-a", "C-d", "DC"}, "7 . 7  ok"},
        {{"@8 9 .", "Home", "Right", "Right", "BSpace"}, "89 . 89  ok"},
        {{"@10 11", "C-Left", "@12 ", "End", "@ + + ."}, "10 12 11 + + . 33  ok"},
        {{"@junk", "C-u", "@13 ."}, "13 . 13  ok"},
        {{"@14 .", "Left", "Left", "C-e", "@ 15 ."}, "14 . 15 . 14 15  ok"},
    };
    for (const edit &e : edits) {
        ASSERT_TRUE(t.wait_for_mode(false)) << t.screen();
        t.keys(e.keys);
        t.press("Enter");
        EXPECT_TRUE(t.wait_for(e.shown)) << e.shown << "\n" << t.screen();
    }
    // Ctrl-R finds an earlier line by a part of it, and Enter runs the line found. (A second
    // Enter typed at once would come while that line runs, echoed by the terminal.)
    ASSERT_TRUE(t.wait_for_mode(false)) << t.screen();
    t.keys({"C-r", "@+ +", "Enter"});
    EXPECT_TRUE(t.wait_for("13 . 13  ok\n14 . 15 . 14 15  ok\n10 12 11 + + . 33  ok"))
        << t.screen();
}

TEST_F(forth_terminal_test, TabCompletesTheWordsOfTheSearchOrderAndFileNames) {
    NEEDS_EDITOR();
    write_text_file(dir.path() / "library-of-words.fs", ": from-the-library 42 . ;\n");
    terminal t(forth(), dir.path());
    t.enter(": frobnicate 17 . ;");
    ASSERT_TRUE(t.wait_for_mode(false));
    t.type("frobn");
    t.press("Tab");
    t.press("Enter");
    ASSERT_TRUE(t.wait_for("frobnicate 17  ok")) << t.screen();

    // In capitals as typed.
    ASSERT_TRUE(t.wait_for_mode(false));
    t.type("FROBN");
    t.press("Tab");
    t.press("Enter");
    ASSERT_TRUE(t.wait_for("FROBNICATE 17  ok")) << t.screen();

    // A word of a wordlist outside the search order is not offered, until it is in it.
    t.enter("wordlist constant w  w set-current : hidden-word 5 . ; forth-wordlist set-current");
    ASSERT_TRUE(t.wait_for_mode(false));
    t.type("hidden-w");
    t.press("Tab");
    t.press("Enter");
    ASSERT_TRUE(t.wait_for("undefined word: hidden-w\n")) << t.screen();
    t.enter("w >order");
    ASSERT_TRUE(t.wait_for_mode(false));
    t.type("hidden-w");
    t.press("Tab");
    t.press("Enter");
    ASSERT_TRUE(t.wait_for("hidden-word 5  ok")) << t.screen();

    // After include, a file name of the current directory; then the words it defined.
    ASSERT_TRUE(t.wait_for_mode(false));
    t.keys({"@include libr", "Tab", "Enter"});
    ASSERT_TRUE(t.wait_for("include library-of-words.fs  ok")) << t.screen();
    ASSERT_TRUE(t.wait_for_mode(false));
    t.keys({"@from-the-l", "Tab", "Enter"});
    ASSERT_TRUE(t.wait_for("from-the-library 42  ok")) << t.screen();
}

TEST_F(forth_terminal_test, HistoryIsKeptBetweenSessionsEachLineOnce) {
    NEEDS_EDITOR();
    {
        terminal t(forth(), dir.path());
        // Each line after the last one's answer: type-ahead is echoed by the terminal itself.
        std::string answers;
        for (auto [line, answer] : {std::pair{"111 222 + .", " 333  ok"},
                                    {"3 4 * .", " 12  ok"},
                                    {"111 222 + .", " 333  ok"}}) {
            t.enter(line);
            answers += std::string(answers.empty() ? "" : "\n") + line + answer;
            ASSERT_TRUE(t.wait_for(answers)) << t.screen();
        }
        t.enter("bye");
        ASSERT_TRUE(t.wait_for("ended with 0")) << t.screen();
    }
    EXPECT_EQ(read_text_file(history_file()), "3 4 * .\n111 222 + .\nbye\n");

    terminal again(forth(), dir.path());
    ASSERT_TRUE(again.wait_for_mode(false));
    again.press("Up");
    again.press("Up");
    again.press("Up");
    again.press("Enter");
    EXPECT_TRUE(again.wait_for("3 4 * . 12  ok")) << again.screen();
}

TEST_F(forth_terminal_test, HistoryKeepsTheLatestLinesAndCanBeTurnedOff) {
    NEEDS_EDITOR();
    fs::create_directories(history_file().parent_path());
    std::string old;
    for (int i = 0; i < 1005; i++)
        old += std::to_string(i) + " drop\n";
    write_text_file(history_file(), old);
    {
        terminal t(forth(), dir.path());
        t.enter("bye");
        ASSERT_TRUE(t.wait_for("ended with 0")) << t.screen();
    }
    std::vector<std::string> kept = lines_of(read_text_file(history_file()));
    ASSERT_EQ(kept.size(), 1000u);
    EXPECT_EQ(kept.front(), "6 drop");
    EXPECT_EQ(kept.back(), "bye");

    std::string before = read_text_file(history_file());
    for (const char *off : {"--no-history", "", "--no-editor"}) {
        std::string command = *off ? forth(off) : forth("", "QUARN_FORTH_NO_HISTORY=1");
        terminal t(command, dir.path());
        ASSERT_TRUE(t.wait_for_mode(std::string(off) == "--no-editor"));
        t.type("12345 .");
        t.press("Enter");
        ASSERT_TRUE(t.wait_for("12345")) << t.screen();
        t.type("bye");
        t.press("Enter");
        ASSERT_TRUE(t.wait_for("ended with 0")) << t.screen();
    }
    EXPECT_EQ(read_text_file(history_file()), before);
}

TEST_F(forth_terminal_test, WithoutTheEditorTheTerminalGivesItsLines) {
    terminal t(forth("", "QUARN_FORTH_NO_EDITOR=1"), dir.path());
    ASSERT_TRUE(t.wait_for_mode(true));
    t.type("2 3 + .");
    t.press("Enter");
    ASSERT_TRUE(t.wait_for("2 3 + .\n5  ok")) << t.screen();
    t.type(": x");
    t.press("Enter");
    EXPECT_TRUE(t.wait_for(": x\n compiled")) << t.screen();
}

TEST_F(forth_terminal_test, AcceptGetsTheEditorAfterTheProgramsText) {
    NEEDS_EDITOR();
    write_text_file(dir.path() / "ask.fs",
                    ".\" Name? \" pad 40 accept .\" Hello, \" pad swap type cr\n");
    terminal t(forth("ask.fs"), dir.path());
    ASSERT_TRUE(t.wait_for("Name? ")) << t.screen();
    ASSERT_TRUE(t.wait_for_mode(false));
    t.type("Bob");
    t.press("C-a");
    t.type("X");
    t.press("End");
    t.type("!");
    t.press("Enter");
    ASSERT_TRUE(t.wait_for("ended with 0")) << t.screen();
    std::vector<std::string> rows = t.rows();
    EXPECT_TRUE(has_row(rows, "Name? XBob!")) << t.screen();
    EXPECT_TRUE(has_row(rows, "Hello, XBob!")) << t.screen();
}

// ---- keys

TEST_F(forth_terminal_test, KeyReturnsOnOneKeypressWithoutEcho) {
    terminal t(forth("-e '.( ready) key . key . cr'"), dir.path());
    ASSERT_TRUE(t.wait_for("ready")) << t.screen();
    ASSERT_TRUE(t.wait_for_mode(false)) << "not in key mode";
    t.type("x");
    ASSERT_TRUE(t.wait_for("ready120 ")) << t.screen();
    t.type("y");
    ASSERT_TRUE(t.wait_for("ready120 121 \nended with 0")) << t.screen();
    termios mode;
    ASSERT_TRUE(t.read_mode(mode));
    EXPECT_NE(mode.c_lflag & ICANON, 0u);
    EXPECT_NE(mode.c_lflag & ECHO, 0u);
}

TEST_F(forth_terminal_test, EkeyNamesTheSpecialKeys) {
    const char *program =
        ": k ( -- ) ekey ekey>fkey if case k-up of .\" up\" endof k-left of .\" left\" endof "
        "k-home of .\" home\" endof k-delete of .\" delete\" endof k-f1 of .\" f1\" endof "
        "k-f12 of .\" f12\" endof k-right k-ctrl-mask or of .\" ctrl-right\" endof dup . endcase "
        "space "
        "else ekey>char drop . then ;\n"
        ".( ready) k k k k k k k k k cr\n";
    write_text_file(dir.path() / "keys.fs", program);
    terminal t(forth("keys.fs"), dir.path());
    ASSERT_TRUE(t.wait_for("ready")) << t.screen();
    for (const char *key : {"Up", "Left", "Home", "DC", "F1", "F12", "C-Right", "a", "Escape"}) {
        ASSERT_TRUE(t.wait_for_mode(false));
        t.press(key);
    }
    ASSERT_TRUE(t.wait_for("ended with 0")) << t.screen();
    EXPECT_TRUE(has_row(t.rows(), "readyup left home delete f1 f12 ctrl-right 97 27"))
        << t.screen();
}

TEST_F(forth_terminal_test, KeyQuestionTellsWhetherAKeyIsWaiting) {
    const char *program = ": wait ( -- ) begin key? until ;\n"
                          ".( ready) key? . key drop wait key? . key . cr\n";
    write_text_file(dir.path() / "wait.fs", program);
    terminal t(forth("wait.fs"), dir.path());
    ASSERT_TRUE(t.wait_for("ready0 ")) << t.screen();
    t.type("a");
    ASSERT_TRUE(t.wait_for_mode(false));
    t.type("b");
    ASSERT_TRUE(t.wait_for("ready0 -1 98 \nended with 0")) << t.screen();
}

// A pipe that is open and holds nothing has no key waiting; once written to, it has.
TEST(forth_console, KeyQuestionOnAnOpenPipeAnswersWhatIsThere) {
    scratch_directory dir;
    fs::path out = dir.path() / "out.txt";
    std::string command = shell_quote(QUARN_FORTH_BINARY) +
                          " -e ': wait begin key? until ; key? . cr wait key? . key emit cr' > " +
                          shell_quote(out.string());
    std::FILE *input = popen(command.c_str(), "w");
    ASSERT_NE(input, nullptr);
    auto end = std::chrono::steady_clock::now() + PATIENCE;
    while (read_text_file(out).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(read_text_file(out), "0 \n");
    std::fputs("z", input);
    std::fflush(input);
    EXPECT_EQ(pclose(input), 0);
    EXPECT_EQ(read_text_file(out), "0 \n-1 z\n");
}

// ---- the terminal given back

TEST_F(forth_terminal_test, CtrlCWhileWaitingForAKeyGivesTheTerminalBack) {
    terminal t(forth("-e '.( ready) key drop'"), dir.path());
    ASSERT_TRUE(t.wait_for("ready")) << t.screen();
    ASSERT_TRUE(t.wait_for_mode(false)) << "not in key mode";
    t.press("C-c");
    ASSERT_TRUE(t.wait_for("user interrupt")) << t.screen();
    ASSERT_TRUE(t.wait_for("ended with")) << t.screen();
    EXPECT_TRUE(in_line_mode(t));
}

TEST_F(forth_terminal_test, CtrlCWhileALineIsEditedIsAUserInterrupt) {
    NEEDS_EDITOR();
    terminal t(forth(), dir.path());
    ASSERT_TRUE(t.wait_for_mode(false));
    t.keys({"@1 2 3", "C-c"});
    ASSERT_TRUE(t.wait_for("1 2 3\nuser interrupt\n")) << t.screen();
    t.enter("depth .");
    EXPECT_TRUE(t.wait_for("depth . 0  ok")) << t.screen();
    t.enter("bye");
    ASSERT_TRUE(t.wait_for("ended with 0")) << t.screen();
    EXPECT_TRUE(in_line_mode(t));
}

// Keys read, then the program ends by itself, by bye-status, or on a TERM signal.
TEST_F(forth_terminal_test, TheTerminalIsGivenBackAtTheEndAndOnASignal) {
    for (const char *program : {"key drop key drop", "key drop 0 (bye-status)"}) {
        terminal t(forth("-e '.( ready) " + std::string(program) + "'"), dir.path());
        ASSERT_TRUE(t.wait_for("ready")) << t.screen();
        ASSERT_TRUE(t.wait_for_mode(false));
        t.type("ab");
        ASSERT_TRUE(t.wait_for("ended with 0")) << t.screen();
        EXPECT_TRUE(in_line_mode(t)) << program;
    }
    terminal t(forth("-e ': spin begin key? drop again ; .( ready) key drop spin'"), dir.path());
    ASSERT_TRUE(t.wait_for("ready")) << t.screen();
    ASSERT_TRUE(t.wait_for_mode(false));
    t.type("a");
    t.signal_program(SIGTERM);
    ASSERT_TRUE(t.wait_for("ended with 143")) << t.screen();
    EXPECT_TRUE(in_line_mode(t));
}

TEST_F(forth_terminal_test, AFileRunShowsTheErrorsLineAndBacktrace) {
    write_text_file(dir.path() / "prog.fs", ": inner ( -- ) 1 0 / drop ;\n"
                                            ": outer ( -- ) inner 1 drop ;\n"
                                            "1 2 + . outer\n");
    terminal t(forth("prog.fs"), dir.path());
    ASSERT_TRUE(t.wait_for("ended with 1")) << t.screen();
    std::vector<std::string> rows = t.rows();
    EXPECT_EQ(rows[0], "3");
    EXPECT_EQ(rows[1], "prog.fs:3: division by zero");
    EXPECT_EQ(rows[2], "1 2 + . >>>outer<<<");
    EXPECT_EQ(rows[3], "in: inner+8 outer");
}

} // namespace
