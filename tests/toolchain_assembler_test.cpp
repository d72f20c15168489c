// The assembler: how source becomes cells (the packing rules, data, expressions), each
// error with its message, and quarn-asm as a command.
#include <fstream>

#include "tests/support/machine_test.hpp"
#include "tests/toolchain_support.hpp"
#include "tools/assembler.hpp"

namespace {

struct encoding_case {
    std::string what;
    std::string source;
    std::vector<cell> cells;
};

// How a failure names a case: its source, not the bytes of the struct.
void PrintTo(const encoding_case &c, std::ostream *os) { *os << c.what << ": " << ::testing::PrintToString(c.source); }

cell word(std::initializer_list<unsigned> ops) { return make_packed_word(ops, false); }
cell returning(std::initializer_list<unsigned> ops) { return make_packed_word(ops, true); }

// Twelve dups, and `last` in slot 13.
cell twelve_dups_and(unsigned last) {
    unsigned ops[SLOT_COUNT] = {OP_DUP, OP_DUP, OP_DUP, OP_DUP, OP_DUP, OP_DUP,
                                OP_DUP, OP_DUP, OP_DUP, OP_DUP, OP_DUP, OP_DUP, last};
    return make_packed_word(ops, SLOT_COUNT, false);
}

const std::string TWELVE_DUPS = "dup dup dup dup dup dup dup dup dup dup dup dup";

class assembler_encoding : public ::testing::TestWithParam<encoding_case> {};
std::string encoding_name(const ::testing::TestParamInfo<encoding_case> &info) { return case_name(info.param.what); }

TEST_P(assembler_encoding, PlacesTheseCells) {
    assembly program = assemble_text(GetParam().source);
    ASSERT_EQ(program.errors, std::vector<std::string>{});
    EXPECT_EQ(image_cells(program.bytes), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(
    packing, assembler_encoding,
    ::testing::Values(
        encoding_case{"hello", "lit 65 sys emit sys exit",
                      {0x00000009FF93FFFF, 65, SYS_EMIT, GATE_SYSTEM_CALL, GATE_SYSTEM_CALL}},
        encoding_case{"thirteen slots, swap in slot 13", TWELVE_DUPS + " swap",
                      {twelve_dups_and(OP_SWAP)}},
        encoding_case{"an opcode above 3 does not fit slot 13",
                      TWELVE_DUPS + " drop",
                      {twelve_dups_and(OP_NOP), word({OP_DROP})}},
        encoding_case{"a literal where slot 13 would be starts a new word",
                      TWELVE_DUPS + " lit 5",
                      {twelve_dups_and(OP_NOP), word({OP_LIT}), 5}},
        encoding_case{"a fourteenth operation starts a new word", TWELVE_DUPS + " rot 0=",
                      {twelve_dups_and(OP_ROT), word({OP_ZERO_EQUALS})}},
        encoding_case{"literals follow the word in slot order", "lit 1 dup lit -2 + lit 'A'",
                      {word({OP_LIT, OP_DUP, OP_LIT, OP_ADD, OP_LIT}), 1, ALL_ONES - 1, 65}},
        encoding_case{"ret sets the return flag of the word just packed", "dup + ret drop",
                      {returning({OP_DUP, OP_ADD}), word({OP_DROP})}},
        encoding_case{"ret after a literal keeps the literal after the word", "lit 7 ret",
                      {returning({OP_LIT}), 7}},
        encoding_case{"ret with no word packed is a plain return", "start: ret",
                      {returning({})}},
        encoding_case{"ret after a call is a plain return word", "f: call f ret",
                      {make_call_word(0), returning({})}},
        encoding_case{"a label ends the word", "dup here: drop call here",
                      {word({OP_DUP}), word({OP_DROP}), make_call_word(8)}},
        encoding_case{"names and aliases of the same opcodes", "um_slash_mod um/mod c_fetch c@ zero 0 one 1",
                      {word({OP_UM_SLASH_MOD, OP_UM_SLASH_MOD, OP_C_FETCH, OP_C_FETCH, OP_ZERO,
                             OP_ZERO, OP_ONE, OP_ONE})}},
        encoding_case{"call, branch and jump to labels", "top: call end 0branch top jump top end: ret",
                      {make_call_word(32), make_branch_word(0), word({OP_ZERO}), make_branch_word(0),
                       returning({})}},
        encoding_case{"jump packs its zero into the open word", "lit 3 jump 0",
                      {word({OP_LIT, OP_ZERO}), 3, make_branch_word(0)}},
        encoding_case{"system calls by name, '-' for '_'", "sys key sys open-file sys open_file",
                      {word({OP_ONE, OP_LIT, OP_GATE, OP_LIT, OP_LIT, OP_GATE, OP_LIT, OP_LIT, OP_GATE}),
                       GATE_SYSTEM_CALL, SYS_OPEN_FILE, GATE_SYSTEM_CALL, SYS_OPEN_FILE, GATE_SYSTEM_CALL}},
        encoding_case{"gate selectors by name", "sp@ rp! syscall",
                      {word({OP_ZERO, OP_GATE, OP_LIT, OP_GATE, OP_LIT, OP_GATE}), GATE_RP_STORE,
                       GATE_SYSTEM_CALL}},
        encoding_case{"an explicit word keeps zero slots and places no literal",
                      "[ nop lit nop + ret ] .cell 9",
                      {make_packed_word({OP_NOP, OP_LIT, OP_NOP, OP_ADD}, true), 9}},
        encoding_case{"an explicit word is not joined by what follows", "[ dup ] dup [ ] ret",
                      {word({OP_DUP}), word({OP_DUP}), word({}), returning({})}},
        encoding_case{"an explicit word with slot 13",
                      "[ nop nop nop nop nop nop nop nop nop nop nop nop 0= ]",
                      {0x6000000000000001}}), encoding_name);

INSTANTIATE_TEST_SUITE_P(
    data, assembler_encoding,
    ::testing::Values(
        encoding_case{"cells", ".cell 1, -1, 0x8000000000000000", {1, ALL_ONES, cell{1} << 63}},
        encoding_case{"bytes in machine byte order", ".byte 1, 2, 3, 4, 5, 6, 7, 8",
                      {0x0102030405060708}},
        encoding_case{"a string with escapes", ".string \"AB\\n\\x7f\\0\\\"\\\\;\"",
                      {0x41420A7F00225C3B}},
        encoding_case{"a string after bytes", ".byte 'A', -1\n.string \"BCDEFG\"",
                      {0x41FF424344454647}},
        encoding_case{"align pads with zero bytes", ".byte 1\n.align\ndup",
                      {0x0100000000000000, word({OP_DUP})}},
        encoding_case{"align to 16", "dup\n.align 16\ndrop", {word({OP_DUP}), 0, word({OP_DROP})}},
        encoding_case{"org leaves zero cells", ".org 0x10\ndup", {0, 0, word({OP_DUP})}},
        encoding_case{"zero places zero bytes", ".zero 16\n.cell 3", {0, 0, 3}}), encoding_name);

INSTANTIATE_TEST_SUITE_P(
    values, assembler_encoding,
    ::testing::Values(
        encoding_case{"constants and precedence", ".equ N 3 * 4 + 1\n.cell N, N << 2, (N - 1) / 4, -N, ~0 & 0xF0 | 1",
                      {13, 52, 3, 0 - cell{13}, 0xF1}},
        encoding_case{"shifts past 63 give 0", ".cell 1 << 64, -1 >> 65, 7 % 4, 2 ^ 3", {0, 0, 3, 1}},
        encoding_case{"a constant defined after its use", ".cell LATER + 1\n.equ LATER, 41", {42}},
        encoding_case{"labels in expressions", "a: .cell b - a, b\nb: .cell $", {16, 16, 16}},
        encoding_case{"characters", ".cell 'A', '\\n', ' ', ';'", {65, 10, 32, 59}},
        encoding_case{"parenthesised lit values and numbers", "lit (1 + 2) lit 0b101 lit 0XfF",
                      {word({OP_LIT, OP_LIT, OP_LIT}), 3, 5, 255}},
        encoding_case{"predefined constants", ".cell IOR_BAD_NAME, SYS_READ_LINE, GATE_RP_FETCH, INITIAL_SP, CELL_SIZE",
                      {static_cast<cell>(IOR_BAD_NAME), SYS_READ_LINE, GATE_RP_FETCH, INITIAL_SP, CELL_SIZE}},
        encoding_case{"comments and blank lines", "; a comment\n  dup ; drop\n\n  + ; end",
                      {word({OP_DUP, OP_ADD})}}), encoding_name);

TEST(assembler, ImageEndsAtItsLastByteAndLabelsAreListed) {
    assembly program = assemble_text("start: dup\ntext: .string \"abc\"\n.org 0x40\n");
    ASSERT_EQ(program.errors, std::vector<std::string>{});
    EXPECT_EQ(program.bytes.size(), 11u); // .org alone places nothing
    EXPECT_EQ(symbol_text(program.labels), "start 0x00000\ntext 0x00008\n");
    EXPECT_EQ(listing_text(program), "000000  0000000000000031  test.qasm:1  start: dup\n"
                                     "000008  616263            test.qasm:2  text: .string \"abc\"\n");
}

TEST(assembler, ImageMayFillAllOfMemory) {
    assembly program = assemble_text(".org MEMORY_SIZE - 8\nlast: .cell 5");
    ASSERT_EQ(program.errors, std::vector<std::string>{});
    EXPECT_EQ(program.bytes.size(), MEMORY_SIZE);
}

TEST(assembler, IncludesAreFoundBesideTheIncludingFile) {
    scratch_directory dir;
    std::filesystem::create_directories("lib/deeper");
    write_text_file("lib/one.qasm", "one: .include \"deeper/two.qasm\"\n");
    write_text_file("lib/deeper/two.qasm", ".cell TWO\n.equ TWO 2\n");
    assembly program = assemble({{"main.qasm", ".include \"lib/one.qasm\"\n.cell one"}});
    ASSERT_EQ(program.errors, std::vector<std::string>{});
    EXPECT_EQ(image_cells(program.bytes), (std::vector<cell>{2, 0}));
}

TEST(assembler, SourcesAreOneProgram) {
    assembly program = assemble({{"a.qasm", "call b_start"}, {"b.qasm", "b_start: ret"}});
    ASSERT_EQ(program.errors, std::vector<std::string>{});
    EXPECT_EQ(image_cells(program.bytes), (std::vector<cell>{make_call_word(8), returning({})}));
}

// ---- Errors -------------------------------------------------------------------------------

struct error_case {
    std::string source;
    std::string message; // the whole first line reported
};

void PrintTo(const error_case &c, std::ostream *os) { *os << ::testing::PrintToString(c.source); }

class assembler_error : public ::testing::TestWithParam<error_case> {};
std::string error_name(const ::testing::TestParamInfo<error_case> &info) {
    std::string message = info.param.message;
    return "line_" + std::to_string(info.index) + "_" + case_name(message.substr(message.find("error: ") + 7));
}

TEST_P(assembler_error, IsReportedWithItsPlace) {
    assembly program = assemble_text(GetParam().source);
    ASSERT_FALSE(program.errors.empty());
    EXPECT_EQ(program.errors[0], GetParam().message);
    EXPECT_TRUE(program.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    messages, assembler_error,
    ::testing::Values(
        error_case{"dup frob", "test.qasm:1:5: error: unknown mnemonic 'frob'"},
        error_case{"\n  call nowhere", "test.qasm:2:8: error: undefined symbol 'nowhere'"},
        error_case{"x: dup\nx: drop", "test.qasm:2:1: error: duplicate label 'x' (first defined at test.qasm:1:1)"},
        error_case{".equ N 1\n.equ N 2", "test.qasm:2:6: error: duplicate symbol 'N' (first defined at test.qasm:1:6)"},
        error_case{"SYS_EXIT: dup", "test.qasm:1:1: error: 'SYS_EXIT' is predefined"},
        error_case{".byte 1, 256", "test.qasm:1:10: error: value out of range for a byte: 256"},
        error_case{"lit 18446744073709551616", "test.qasm:1:5: error: value out of range: 18446744073709551616 does not fit 64 bits"},
        error_case{".org MEMORY_SIZE - 8\nlit 1", "test.qasm:2:1: error: image past 1 MiB: this item would end at 0x100008"},
        error_case{".org 0x100008", "test.qasm:1:6: error: image past 1 MiB: '.org' 0x100008"},
        error_case{"[ nop nop nop nop nop nop nop nop nop nop nop nop lit ]",
                   "test.qasm:1:51: error: 'lit' cannot stand in slot 13, which holds only nop, swap, rot, 0="},
        error_case{"[ nop nop nop nop nop nop nop nop nop nop nop nop nop nop ]",
                   "test.qasm:1:55: error: an explicit word holds at most 13 slots"},
        error_case{"[ dup", "test.qasm:1:1: error: missing ']'"},
        error_case{"dup ]", "test.qasm:1:5: error: ']' without '['"},
        error_case{".byte 1\ndup", "test.qasm:2:1: error: an instruction at 0x1 is not on a cell boundary (use .align)"},
        error_case{"call 12", "test.qasm:1:6: error: a call target 0xC is not a multiple of 8"},
        error_case{"lit", "test.qasm:1:1: error: 'lit' needs a value"},
        error_case{"sys frobnicate", "test.qasm:1:5: error: unknown system call 'frobnicate'"},
        error_case{".org LATER\nLATER: dup",
                   "test.qasm:1:6: error: '.org' needs a value known where it stands, not one defined further on"},
        error_case{".zero 8\n.org 0", "test.qasm:2:6: error: '.org' cannot move back from 0x8 to 0x0"},
        error_case{".align 3", "test.qasm:1:1: error: '.align' needs a power of two up to 1 MiB, not 3"},
        error_case{".cell 1 / 0", "test.qasm:1:9: error: division by zero"},
        error_case{".cell 'ab'", "test.qasm:1:7: error: a character constant holds one character"},
        error_case{".string \"open", "test.qasm:1:9: error: missing closing quote"},
        error_case{".string \"\\q\"", "test.qasm:1:10: error: unknown escape '\\q'"},
        error_case{".frob", "test.qasm:1:1: error: unknown directive '.frob'"},
        error_case{".include \"missing.qasm\"", "test.qasm:1:10: error: cannot find include file 'missing.qasm' (searched .)"},
        error_case{"9lives: dup", "test.qasm:1:1: error: '9lives' is not a valid name"},
        error_case{"lit " + std::string(5000, '(') + "1" + std::string(5000, ')'),
                   "test.qasm:1:105: error: expression nested too deeply"}),
    error_name);

TEST(assembler, ReportsEveryBadLineUpToALimit) {
    std::string source;
    for (int i = 0; i < 30; i++) source += "frob\n";
    assembly program = assemble_text("dup\nfrob\ndup\nfrob");
    EXPECT_EQ(program.errors, (std::vector<std::string>{"test.qasm:2:1: error: unknown mnemonic 'frob'",
                                                        "test.qasm:4:1: error: unknown mnemonic 'frob'"}));
    EXPECT_EQ(assemble_text(source).errors.size(), MAX_REPORTED_ERRORS);
}

// ---- quarn-asm as a command --------------------------------------------------------------

class asm_command : public ::testing::Test {
  protected:
    scratch_directory dir;
    std::string quarn_output(const std::string &image_name) {
        return run_process(shell_quote(QUARN_BINARY) + " " + image_name, dir.path()).out;
    }
    process_result asm_run(const std::string &arguments, const std::string &input = "") {
        return run_process(shell_quote(QUARN_ASM_BINARY) + " " + arguments, dir.path(), input);
    }
};

TEST_F(asm_command, WritesImageListingAndSymbols) {
    write_text_file("hello.qasm", "start: lit 65 sys emit sys exit\n");
    process_result r = asm_run("-o hello.img -l hello.lst --symbols=hello.sym hello.qasm");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_text_file("hello.img").size(), 40u);
    EXPECT_EQ(read_text_file("hello.sym"), "start 0x00000\n");
    EXPECT_EQ(read_text_file("hello.lst").substr(0, 50), "000000  00000009FF93FFFF  hello.qasm:1  start: lit");
    EXPECT_EQ(quarn_output("hello.img"), "A");
}

TEST_F(asm_command, ReadsStandardInputAndWritesStandardOutput) {
    process_result r = asm_run("-", ".cell 0x4142434445464748");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ABCDEFGH");
}

TEST_F(asm_command, ErrorsLeaveNoImageBehind) {
    write_text_file("bad.qasm", "dup\ncall nowhere\n");
    process_result r = asm_run("-o bad.img -l bad.lst -s bad.sym bad.qasm");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bad.qasm:2:6: error: undefined symbol 'nowhere'\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1); // bad.qasm alone
}

TEST_F(asm_command, UsageErrorsAndHelp) {
    process_result help = asm_run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: quarn-asm"), std::string::npos);
    for (const char *arguments : {"", "-o", "--frob x.qasm", "-h=1"}) {
        process_result r = asm_run(arguments);
        EXPECT_EQ(r.status, 1) << arguments;
        EXPECT_NE(r.err.find("Usage: quarn-asm"), std::string::npos) << arguments;
    }
    process_result missing = asm_run("-o x.img missing.qasm");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "quarn-asm: cannot read 'missing.qasm'\n");
}

TEST_F(asm_command, DoubleDashEndsOptions) {
    write_text_file("-o", "dup\n");
    process_result r = asm_run("-o x.img -- -o");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_text_file("x.img").size(), 8u);
}

} // namespace
