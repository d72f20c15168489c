// Faults a program makes, the way a person meets them: each snippet at the prompt, in a
// file that nobody catches it in, and in an included file under catch. Each must give its
// throw code and message, end a file run with status 1 (never 0, never a prompt), and leave
// the system working: a word defined before the fault still runs and `1 2 + .` prints 3.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/machine_test.hpp"

namespace {

namespace fs = std::filesystem;

struct fault {
    const char *what;
    std::string snippet; // one line
    int code;
    std::string message;   // as the report words it, after "FILE:LINE: " in a file
    bool at_prompt = true; // false: the fault is one of a file (its end)
    std::map<std::string, std::string> files = {};
    std::string where = ""; // the FILE:LINE that the report names, when not the fault's line
    bool guarded = false;   // found by the engine's guards under quarn-forth
};

void PrintTo(const fault &f, std::ostream *out) { *out << f.what; }

const std::string NESTED = "input sources nested too deeply (include, evaluate)";
const int NESTED_CODE = -259;

// A guarded run's -9 for a snippet.
fault invalid_address(const char *what, const char *snippet,
                      std::map<std::string, std::string> files = {}) {
    return {what, snippet, -9, "invalid memory address", true, std::move(files), "", true};
}
const std::map<std::string, std::string> IN_TXT = {{"in.txt", "hello\n"}};

const fault faults[] = {
    {"n>r interpreted", "1 2 2 n>r", -14, "interpreting a compile-only word: n>r"},
    {"nr> interpreted", "nr>", -14, "interpreting a compile-only word: nr>"},
    {"literal interpreted", "5 literal", -14, "interpreting a compile-only word: literal"},
    {"to on a variable", "variable v 5 to v", -32, "invalid name argument: v"},
    {"is on a colon word", ": w ; ' dup is w", -32, "invalid name argument: w"},
    {"pick beyond the stack", "1 2 3 3 pick", -4, "stack underflow"},
    {"-2 throw without abort\"", "-2 throw", -2, "aborted"},
    {"a second free of one address", "100 allocate throw dup free throw free throw", -60,
     "FREE: invalid memory address (not allocated, or freed already)"},
    {", without end", ": fill 0 begin 0 , 1+ again ; fill", -8, "dictionary overflow"},
    {"allot without end", ": a begin 4096 allot again ; a", -8, "dictionary overflow"},
    {"c, without end", ": c 0 begin 0 c, 1+ again ; c", -8, "dictionary overflow"},
    {"a definition that does not fit", ": big [ unused allot ] 1 2 3 ;", -8, "dictionary overflow"},
    {"allot below the system's words", "here 1000 - negate allot", -9, "invalid memory address"},
    {"literals without end", ": more 1 begin dup postpone literal 1+ again ; : lits [ more ] ;", -8,
     "dictionary overflow"},
    {"compiled strings without end",
     ": more begin s\" a string\" postpone sliteral again ; : strings [ more ] ;", -8,
     "dictionary overflow"},
    {"move with a length of -1", "create buf 10 allot buf here -1 move", -9,
     "invalid memory address"},
    {"erase with a length of -1", "create buf 10 allot buf -1 erase", -9, "invalid memory address"},
    {"fill beyond memory", "$F0000 $20000 0 fill", -9, "invalid memory address"},
    {"cmove> with a length of -1", "pad pad 1+ -1 cmove>", -9, "invalid memory address"},
    {"compare with lengths of -1", "pad -1 pad -1 compare", -9, "invalid memory address"},
    {"search with a length of -1", "pad -1 pad 1 search", -9, "invalid memory address"},
    {"type with a length of -1", "pad -1 type", -9, "invalid memory address"},
    {"accept with a length of -1", "pad -1 accept", -9, "invalid memory address"},
    {"substitute with a length of -1", "pad -1 pad 10 substitute", -9, "invalid memory address"},
    {"unescape with a length of -1", "pad -1 pad unescape", -9, "invalid memory address"},
    {"evaluate with a length of -1", "pad -1 evaluate", -9, "invalid memory address"},
    {"dump with a length of -1", "pad -1 dump", -9, "invalid memory address"},
    {"a file that includes itself",
     "include self.fs",
     NESTED_CODE,
     NESTED,
     true,
     {{"self.fs", "include self.fs\n"}},
     "self.fs:1"},
    {"evaluate nested without end", ": e s\" e\" evaluate ; e", NESTED_CODE, NESTED},
    {"the file ends inside a definition",
     ": half 1 2 +",
     -257,
     "the file ends inside a definition: half",
     false,
     {},
     "prog.fs:2"},
    {"the file ends inside [if]", "1 [if] 2", -261, "the file ends inside [if]", false},
    {"the file ends while [if] skips", "0 [if] 2", -261, "the file ends inside [if]", false},
    {"the trap entry entered directly", "1 2 3 0 0 -9 (trap)", -9, "invalid memory address"},
    // the engine's guards
    {"runaway recursion",
     ": deep 1 + dup recurse drop ; 0 deep",
     -5,
     "return stack overflow",
     true,
     {},
     "",
     true},
    {"runaway recursion after the call",
     ": r3 1+ recurse 1- ; 0 r3",
     -5,
     "return stack overflow",
     true,
     {},
     "",
     true},
    {"runaway recursion through defer",
     "defer d : r4 1+ d 1- ; ' r4 is d 0 r4",
     -5,
     "return stack overflow",
     true,
     {},
     "",
     true},
    {"a loop that fills the data stack",
     ": f 0 do i loop ; 50000 f",
     -3,
     "stack overflow",
     true,
     {},
     "",
     true},
    {"a loop that runs far past the data stack",
     ": p 0 do i loop ; 125000 p",
     -3,
     "stack overflow",
     true,
     {},
     "",
     true},
    {"dup on an empty stack", "dup .s", -4, "stack underflow", true, {}, "", true},
    {"a loop that drops far past the data stack",
     ": u 10000 0 do drop loop ; u",
     -4,
     "stack underflow",
     true,
     {},
     "",
     true},
    {"a fetch from an address beyond memory",
     "-1 @ .",
     -9,
     "invalid memory address",
     true,
     {},
     "",
     true},
    {"a fetch from an address above 1 MiB",
     "$200000 @ .",
     -9,
     "invalid memory address",
     true,
     {},
     "",
     true},
    {"a byte store beyond memory",
     "0 $100000 c!",
     -9,
     "invalid memory address",
     true,
     {},
     "",
     true},
    {"erasing the system's code",
     "$1000 4096 erase",
     -9,
     "invalid memory address",
     true,
     {},
     "",
     true},
    {"a store into the image header", "5 0 !", -9, "invalid memory address", true, {}, "", true},
    // a host service's fault: a trap right after the service
    {"f. on an empty floating-point stack",
     "f.",
     -45,
     "floating-point stack underflow",
     true,
     {},
     "",
     true},
    {"a word that drops from an empty floating-point stack",
     ": t fdrop 1 . ; t",
     -45,
     "floating-point stack underflow",
     true,
     {},
     "",
     true},
    // a service's memory access, checked as @ and ! check theirs
    invalid_address("a float stored into the system's code", "1e $1000 f!"),
    invalid_address("a float fetched beyond memory", "-1 f@"),
    invalid_address("a single float stored beyond memory", "1e $FFFFE sf!"),
    invalid_address("read-file into the system's code",
                    "s\" in.txt\" r/o open-file throw $1000 5 rot read-file", IN_TXT),
    invalid_address("read-line into the system's code",
                    "s\" in.txt\" r/o open-file throw $1000 5 rot read-line", IN_TXT),
    invalid_address("represent into the system's code", "1e $1000 10 represent"),
    {"a loop that fills the floating-point stack",
     ": fill begin 1e again ; fill",
     -44,
     "floating-point stack overflow",
     true,
     {},
     "",
     true},
};

// quarn-forth with a time limit and a cap on what it writes, so that a fault that hangs or
// floods the output fails its test instead of the run.
process_result quarn_forth(const std::string &arguments, const fs::path &directory,
                           const std::string &input = "") {
    return run_process("ulimit -f 4096; timeout 20 " + shell_quote(QUARN_FORTH_BINARY) + " " +
                           arguments,
                       directory, input);
}

const std::string BEFORE = ": before 42 ;\n";
const std::string CHECK = "before . 1 2 + .";

class fault_test : public ::testing::TestWithParam<fault> {
  protected:
    void SetUp() override {
        if (!fs::exists(fs::path(QUARN_BUILD_DIR) / "forth.img")) GTEST_SKIP() << "no forth.img";
        for (const auto &[name, text] : GetParam().files)
            write_text_file(dir.path() / name, text);
    }
    scratch_directory dir;
};

// At the prompt: the message, then the next line runs in the same system.
TEST_P(fault_test, AtThePrompt) {
    const fault &f = GetParam();
    if (!f.at_prompt) GTEST_SKIP() << "a fault of a file";
    process_result r = quarn_forth("", dir.path(), BEFORE + f.snippet + "\n" + CHECK + "\n");
    EXPECT_NE(r.err.find(f.message + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("42 3 "), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 0);
}

// In a file that nobody catches it in: FILE:LINE, status 1, nothing after it runs, and
// standard input is never read as Forth.
TEST_P(fault_test, EndsAFileRunWithStatus1) {
    const fault &f = GetParam();
    write_text_file(dir.path() / "prog.fs", BEFORE + f.snippet + "\n" + CHECK + "\n");
    process_result r = quarn_forth("prog.fs", dir.path(), ".( STDIN-READ)\n");
    // the fault's line, or for the end of the file its last line
    const std::string where = !f.where.empty() ? f.where : f.at_prompt ? "prog.fs:2" : "prog.fs:3";
    ASSERT_EQ(r.err.rfind(where + ": ", 0), 0u) << r.err;
    // the report's first line; the place and the way to it may follow, but no more output
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), where + ": " + f.message + "\n");
    EXPECT_EQ(r.out.find("STDIN-READ"), std::string::npos) << r.out;
    if (f.at_prompt) {
        EXPECT_EQ(r.out.find("42 3"), std::string::npos) << r.out;
    }
    EXPECT_EQ(r.status, 1);
}

// In an included file under catch: the code, and the file that caught it goes on.
TEST_P(fault_test, IsCaughtWithItsCode) {
    const fault &f = GetParam();
    write_text_file(dir.path() / "row.fs", f.snippet + "\n");
    write_text_file(dir.path() / "prog.fs",
                    BEFORE + "s\" row.fs\" ' included catch . " + CHECK + "\n");
    process_result r = quarn_forth("prog.fs", dir.path());
    EXPECT_NE(r.out.find(std::to_string(f.code) + " 42 3 "), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(forth, fault_test, ::testing::ValuesIn(faults),
                         [](const ::testing::TestParamInfo<fault> &info) {
                             std::string name;
                             for (const char *c = info.param.what; *c; c++)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

class forth_run_test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(fs::path(QUARN_BUILD_DIR) / "forth.img")) GTEST_SKIP() << "no forth.img";
    }
    scratch_directory dir;
};

// The trap entry notes where the trap stopped the machine: its pc, which the error's way
// shows first (as the return address a call there would leave), then the address of a
// memory guard; the code thrown reaches catch with the data stack as catch had it.
TEST_F(forth_run_test, TrapEntryNotesThePlaceAndThrowsTheCode) {
    write_text_file(dir.path() / "prog.fs", "1 :noname 7 8 -4 (trap) ; catch . (error-frames) @ . "
                                            "(trap-place) cell+ @ . (trap-place) @ . . cr\n");
    process_result r = quarn_forth("prog.fs", dir.path());
    EXPECT_EQ(r.out, "-4 15 8 0 1 \n");
    EXPECT_EQ(r.status, 0);
}

// Definitions until the dictionary is full: the first that does not fit is -8 with its
// file and line; the words before it stay, and at the prompt the system goes on.
TEST_F(forth_run_test, DictionaryOverflowsAtTheFirstDefinitionThatDoesNotFit) {
    std::string definitions;
    for (int i = 0; i < 17000; i++)
        definitions += ": w" + std::to_string(i) + " " + std::to_string(i) + " ;\n";
    write_text_file(dir.path() / "defs.fs", definitions);
    write_text_file(dir.path() / "prog.fs", "include defs.fs\n");
    process_result r = quarn_forth("prog.fs", dir.path());
    ASSERT_EQ(r.err.rfind("defs.fs:", 0), 0u) << r.err;
    const int line = std::stoi(r.err.substr(8));
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
              "defs.fs:" + std::to_string(line) + ": dictionary overflow\n");
    EXPECT_GT(line, 10000);
    EXPECT_EQ(r.status, 1);

    // the last that fitted runs; the one that did not is not there
    const std::string last = "w" + std::to_string(line - 2);
    write_text_file(dir.path() / "prog.fs", "s\" defs.fs\" ' included catch . " + last +
                                                " . unused 64 < . [defined] w" +
                                                std::to_string(line - 1) + " . 1 2 + .\n");
    r = quarn_forth("prog.fs", dir.path());
    EXPECT_EQ(r.out, "-8 " + std::to_string(line - 2) + " -1 0 3 ");
    EXPECT_EQ(r.status, 0);
}

// The end of the -e code inside a definition is an error, as the end of a file is.
TEST_F(forth_run_test, EvalCodeThatEndsInsideADefinitionIsAnError) {
    process_result r = quarn_forth("-e ': half 1 2 +'", dir.path(), "half .\n");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
              "the -e text ends inside a definition: half\n");
    EXPECT_EQ(r.status, 1);
}

// A file being included counts as required: the script, and a file that it includes.
TEST_F(forth_run_test, RequireOfTheFileBeingIncludedRunsItOnce) {
    write_text_file(dir.path() / "self.fs", "require self.fs .( self) cr\n");
    write_text_file(dir.path() / "lib.fs", "require lib.fs .( lib) cr\n");
    write_text_file(dir.path() / "prog.fs", "require lib.fs require lib.fs include lib.fs\n");
    process_result r = quarn_forth("self.fs", dir.path());
    EXPECT_EQ(r.out, "self\n");
    r = quarn_forth("prog.fs", dir.path());
    EXPECT_EQ(r.out, "lib\nlib\n");
}

// Every argument is reachable with next-arg, an empty one as an empty string (its address
// is not 0, which only the end of the arguments gives).
TEST_F(forth_run_test, NextArgPassesEmptyArguments) {
    write_text_file(dir.path() / "args.fs",
                    ": args begin next-arg over while [char] [ emit type [char] ] emit repeat ;\n"
                    "args 2drop cr\n");
    process_result r = quarn_forth("args.fs 1 '' 5 ''", dir.path());
    EXPECT_EQ(r.out, "[1][][5][]\n");
    EXPECT_EQ(r.status, 0);
}

// After a return to address 0 the run says where it was; a second one before the console
// gives a line ends the run, so that a system whose memory is wrecked cannot loop. An error
// that no catch frame takes is fatal in the same way.
TEST_F(forth_run_test, ReturnToAddressZeroSaysWhereAndCannotLoop) {
    write_text_file(dir.path() / "prog.fs", ": t 0 >r ;\n1 . t\n");
    process_result r = quarn_forth("prog.fs", dir.path());
    EXPECT_EQ(r.out, "1 \n");
    EXPECT_EQ(r.err, "prog.fs:2: fatal: the machine returned to address 0\n");
    EXPECT_EQ(r.status, 1);

    r = quarn_forth("", dir.path(), ": t 0 >r ;\nt\nt\n1 2 + .\n");
    EXPECT_EQ(r.err, "fatal: the machine returned to address 0\n"
                     "fatal: the machine returned to address 0\n");
    EXPECT_NE(r.out.find("3 "), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 0);

    // an error while an error is reported: at the prompt it is reported in its place (a
    // Ctrl-C while a report is written is one); in a file no catch is left to take it
    r = quarn_forth("", dir.path(), "-1 -1 (abort-message) 2! -2 throw\n1 2 + .\n");
    EXPECT_EQ(r.err, "invalid memory address\n");
    EXPECT_NE(r.out.find("3 "), std::string::npos) << r.out;
    write_text_file(dir.path() / "prog.fs", "-1 -1 (abort-message) 2! -2 throw\n1 2 + .\n");
    r = quarn_forth("prog.fs", dir.path());
    EXPECT_NE(r.err.find("fatal: an error that nothing catches\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("3 "), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 1);

    // the restart word itself returning to address 0 (plain quarn: no guard refuses the store,
    // and the status is the machine's own 0)
    r = run_process("timeout 20 " + shell_quote(QUARN_BINARY) + " " +
                        shell_quote((fs::path(QUARN_BUILD_DIR) / "forth.img").string()),
                    dir.path(), ": t 0 >r ; ' t (restart) ! t\n1 2 + .\n");
    const std::string restarted = "fatal: the machine returned to address 0\n";
    EXPECT_EQ(r.out, restarted + restarted);
}

// The error's way shows a definition only for a return address, the cell after a call word:
// a loop's limit that points into a definition (here past w's first packed word) is a number.
TEST_F(forth_run_test, LoopCellsInsideADefinitionShowAsNumbers) {
    write_text_file(dir.path() / "prog.fs", ": w 1 2 3 drop drop drop ;\n"
                                            ": t ( limit -- ) 0 do i 0 / loop ;\n"
                                            "' w cell+ dup 0 .r cr t\n");
    process_result r = quarn_forth("prog.fs", dir.path());
    const std::string limit = r.out.substr(0, r.out.find('\n'));
    ASSERT_FALSE(limit.empty()) << r.out;
    EXPECT_EQ(r.err, "prog.fs:3: division by zero\n"
                     "' w cell+ dup 0 .r cr >>>t<<<\n"
                     "in: t+16 0 " +
                         limit + "\n")
        << r.err;
    EXPECT_EQ(r.status, 1);
}

} // namespace
