// Standard streams and output files: with a standard stream closed, no byte of the console
// or the trace lands in a file the program opened; an output given to a tool is written
// through a link, in place on a device or a FIFO, and whole or not at all on a regular
// file; and a lost output is reported with its status.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "tests/support/machine_test.hpp"
#include "tests/toolchain_support.hpp"

namespace {

namespace fs = std::filesystem;

bool running_as_root() { return geteuid() == 0; }

std::string image_of(const std::string &source) {
    assembly program = assemble_text(source);
    EXPECT_EQ(program.errors, std::vector<std::string>{}) << source;
    return std::string(program.bytes.begin(), program.bytes.end());
}

// Writes to the console, opens data.txt and writes "file" into it. The key call flushes
// the console while the file is open: with standard output closed, that "A" would land in
// the file, had the file taken descriptor 1.
const char *const CONSOLE_THEN_FILE =
    "        lit 'A' sys emit\n"
    "        lit name lit 8 lit 3 sys open_file drop lit fid ! drop\n"
    "        sys key drop\n"
    "        lit text lit 4 lit fid @ sys write_file drop\n"
    "        lit fid @ sys close_file drop\n"
    "        sys exit\n"
    "fid:    .cell 0\n"
    "name:   .string \"data.txt\"\n"
    "text:   .string \"file\"\n";

// Opens keys.txt for reading, then prints the low byte of one key.
const char *const KEY_AFTER_OPEN = "        lit name lit 8 0 sys open_file drop drop\n"
                                   "        sys key sys emit sys exit\n"
                                   "name:   .string \"keys.txt\"\n";

// A shell command that writes into every descriptor from 3 to 9 that it inherited.
const char *const WRITES_INHERITED =
    "        lit command lit (command_end - command) sys shell drop sys exit\n"
    "command: .string \"for f in 3 4 5 6 7 8 9; do eval \\\"echo leaked >&$f\\\"; done 2>&-\"\n"
    "command_end:\n";

struct stream_case {
    const char *what;
    const char *program;
    std::string command; // run in the test's directory, the image is program.img
    int status;
    std::string out;
    std::string err_start;
    std::string file_name; // a file that must hold exactly `file_text`
    std::string file_text;
};

TEST(standard_streams, NoByteReachesAFileThroughAClosedStream) {
    const std::string quarn = shell_quote(QUARN_BINARY), trace = shell_quote(QUARN_TRACE_BINARY),
                      forth = shell_quote(QUARN_FORTH_BINARY);
    // The same steps in Forth: "A" on the console, data.txt made, "A" flushed by the key,
    // "file" written.
    const std::string forth_console_then_file =
        " -e 's\" data.txt\" w/o create-file throw value f 65 emit key drop"
        " s\" file\" f write-file throw f close-file throw bye'";
    const stream_case cases[] = {
        {"closed standard output", CONSOLE_THEN_FILE, quarn + " program.img >&-", 3, "",
         "quarn: cannot write standard output.\n", "data.txt", "file"},
        {"closed standard output under quarn-forth", CONSOLE_THEN_FILE,
         forth + forth_console_then_file + " >&-", 3, "", "quarn: cannot write standard output.\n",
         "data.txt", "file"},
        {"closed standard input", KEY_AFTER_OPEN, quarn + " program.img <&-", 0, "\xFF", "",
         "keys.txt", "xyz"},
        {"closed standard error under the tracer", CONSOLE_THEN_FILE, trace + " program.img 2>&-",
         3, "A", "", "data.txt", "file"},
        {"a trace onto a full device", CONSOLE_THEN_FILE, trace + " -o /dev/full program.img", 3,
         "A", "quarn-trace: cannot write the trace to '/dev/full'\n", "data.txt", "file"},
        {"the trace file and a shell command", WRITES_INHERITED,
         trace + " -o trace.txt program.img", 0, "", "", "", ""},
    };
    for (const stream_case &c : cases) {
        scratch_directory dir;
        write_text_file("program.img", image_of(c.program));
        write_text_file("keys.txt", "xyz");
        process_result r = run_process(c.command, dir.path());
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start) << c.what;
        if (!c.file_name.empty()) {
            EXPECT_EQ(read_text_file(c.file_name), c.file_text) << c.what;
        }
        if (fs::exists("trace.txt")) {
            std::string trace_text = read_text_file("trace.txt");
            EXPECT_EQ(trace_text.find("leaked"), std::string::npos)
                << c.what << ": the command wrote into the trace";
            EXPECT_EQ(trace_text.rfind("000000  ", 0), 0u) << c.what;
        }
    }
}

// ---- Output files --------------------------------------------------------------------------

struct output_case {
    const char *what;
    std::string output;       // the -o argument
    std::string (*prepare)(); // in the test's directory; gives a reason to skip, or ""
    int status;
    void (*check)(const std::string &image); // what holds afterwards
    bool unprivileged = false;               // permissions must stop the tool: never run it as root
};

void PrintTo(const output_case &c, std::ostream *out) { *out << c.what; }

std::vector<std::string> entries(const fs::path &directory) {
    std::vector<std::string> names;
    for (const fs::directory_entry &e : fs::directory_iterator(directory))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

const output_case output_cases[] = {
    {"a regular file is replaced whole and keeps its mode", "out.img",
     [] {
         write_text_file("out.img", "old");
         fs::permissions("out.img", fs::perms(0640));
         return std::string();
     },
     0,
     [](const std::string &image) {
         EXPECT_EQ(read_text_file("out.img"), image);
         EXPECT_EQ(fs::status("out.img").permissions(), fs::perms(0640));
         EXPECT_EQ(entries("."), (std::vector<std::string>{"out.img", "program.qasm"}));
     }},
    {"a symbolic link is written through", "link.img",
     [] {
         write_text_file("real.img", "old");
         fs::create_symlink("real.img", "link.img");
         return std::string();
     },
     0,
     [](const std::string &image) {
         EXPECT_TRUE(fs::is_symlink("link.img"));
         EXPECT_EQ(read_text_file("real.img"), image);
     }},
    {"a link to no file makes its target", "link.img",
     [] {
         fs::create_symlink("new.img", "link.img");
         return std::string();
     },
     0,
     [](const std::string &image) {
         EXPECT_TRUE(fs::is_symlink("link.img"));
         EXPECT_EQ(read_text_file("new.img"), image);
     }},
    {"a device node is written in place", "node",
     [] {
         if (mknod("node", S_IFCHR | 0666, makedev(1, 3)) != 0)
             return std::string("cannot make a device node (that needs root)");
         return std::string();
     },
     0, [](const std::string &) { EXPECT_TRUE(fs::is_character_file("node")); }},
    {"a FIFO is written in place", "fifo",
     [] {
         mkfifo("fifo", 0666);
         return std::string();
     },
     0,
     [](const std::string &image) {
         EXPECT_TRUE(fs::is_fifo("fifo"));
         EXPECT_EQ(read_text_file("got"), image);
     }},
    {"a read-only directory leaves the old file", "ro/out.img",
     [] {
         fs::create_directory("ro");
         write_text_file("ro/out.img", "old");
         fs::permissions("ro", fs::perms(0555));
         return std::string();
     },
     1,
     [](const std::string &) {
         EXPECT_EQ(read_text_file("ro/out.img"), "old");
         EXPECT_EQ(entries("ro"), std::vector<std::string>{"out.img"});
         fs::permissions("ro", fs::perms(0755));
     },
     true},
    // A node of its own where it can be made: a tool that replaced its output by a file
    // would otherwise replace /dev/full itself when run as root.
    {"a full device reports the failure", "full",
     [] {
         if (mknod("full", S_IFCHR | 0666, makedev(1, 7)) != 0)
             fs::create_symlink("/dev/full", "full");
         return std::string();
     },
     1, [](const std::string &) { EXPECT_TRUE(fs::is_character_file("full")); }},
};

class tool_output : public ::testing::TestWithParam<output_case> {};

TEST_P(tool_output, IsWrittenWholeAndInItsPlace) {
    const output_case &c = GetParam();
    scratch_directory dir;
    const std::string source = "lit 'A' sys emit sys exit\n";
    write_text_file("program.qasm", source);
    std::string skip = c.prepare();
    if (!skip.empty()) GTEST_SKIP() << skip;
    // Root passes every permission check: the tool then runs as the user nobody.
    std::string user;
    if (c.unprivileged && running_as_root()) {
        if (run_process("command -v setpriv", dir.path()).status != 0)
            GTEST_SKIP() << "permissions do not stop root, and setpriv is missing";
        user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    // A FIFO needs a reader before anything can be written into it; one that never gets a
    // writer (the FIFO replaced by a file) gives up.
    std::string reader = fs::is_fifo(c.output) ? "timeout 10 cat " + c.output + " > got & " : "";
    process_result r = run_process(reader + user + shell_quote(QUARN_ASM_BINARY) + " -o " +
                                       c.output + " program.qasm; s=$?; wait; exit $s",
                                   dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status != 0) {
        EXPECT_EQ(r.err, "quarn-asm: cannot write '" + c.output + "'\n");
    }
    c.check(image_of(source));
}

INSTANTIATE_TEST_SUITE_P(cases, tool_output, ::testing::ValuesIn(output_cases),
                         [](const ::testing::TestParamInfo<output_case> &info) {
                             return case_name(info.param.what);
                         });

} // namespace
