// quarn-trace: one line per instruction word, checked line by line on a short program,
// with its limits, its start label and its output file; the program itself runs as in quarn.
#include "tests/support/machine_test.hpp"

namespace {

class tracer_command : public ::testing::Test {
  protected:
    scratch_directory dir;

    void SetUp() override {
        write_text_file("double.qasm", "start: lit 2 call double\n"
                                       "  lit '0' + sys emit sys exit\n"
                                       "double: dup + ret\n");
        process_result built = run_process(
            shell_quote(QUARN_ASM_BINARY) + " -o double.img -s double.sym double.qasm", dir.path());
        ASSERT_EQ(built.status, 0) << built.err;
    }

    process_result trace(const std::string &arguments, const std::string &input = "") {
        return run_process(shell_quote(QUARN_TRACE_BINARY) + " " + arguments, dir.path(), input);
    }
};

const std::string TRACE_LINES[] = {
    "000000  [ lit 2 ]                             sp=0FFC00 rp=100000  <0>\n",
    "000010  call 0x40                             sp=0FFBF8 rp=100000  <1> 2\n",
    "000040  [ dup + ret ]                         sp=0FFBF8 rp=0FFFF8  <1> 2\n",
    "000018  [ lit 48 + lit 2 lit 32 gate zero lit 32 gate ]  sp=0FFBF8 rp=100000  <1> 4\n"};
const std::string FULL_TRACE = TRACE_LINES[0] + TRACE_LINES[1] + TRACE_LINES[2] + TRACE_LINES[3];

TEST_F(tracer_command, WritesOneLinePerWordWhileTheProgramRuns) {
    process_result r = trace("double.img");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "4");
    EXPECT_EQ(r.err, FULL_TRACE);
}

TEST_F(tracer_command, ShowsLabelsOfASymbolFile) {
    process_result r = trace("-s double.sym double.img");
    EXPECT_EQ(
        r.err,
        "000000  start: [ lit 2 ]                      sp=0FFC00 rp=100000  <0>\n"
        "000010  call double                           sp=0FFBF8 rp=100000  <1> 2\n"
        "000040  double: [ dup + ret ]                 sp=0FFBF8 rp=0FFFF8  <1> 2\n"
        "000018  [ lit 48 + lit 2 lit 32 gate zero lit 32 gate ]  sp=0FFBF8 rp=100000  <1> 4\n");
}

TEST_F(tracer_command, LimitsStopTheRun) {
    process_result traced = trace("-n 2 double.img");
    EXPECT_EQ(traced.status, 4);
    EXPECT_EQ(traced.out, "");
    EXPECT_EQ(traced.err, TRACE_LINES[0] + TRACE_LINES[1] +
                              "quarn-trace: stopped after 2 words run, 2 traced\n");
    process_result run = trace("--run-limit=3 --from 0x40 double.img");
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err, TRACE_LINES[2] + "quarn-trace: stopped after 3 words run, 1 traced\n");
}

TEST_F(tracer_command, TracesFromALabelIntoAFile) {
    process_result r = trace("--from double -s double.sym -o trace.txt double.img");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "4");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        read_text_file(dir.path() / "trace.txt"),
        "000040  double: [ dup + ret ]                 sp=0FFBF8 rp=0FFFF8  <1> 2\n"
        "000018  [ lit 48 + lit 2 lit 32 gate zero lit 32 gate ]  sp=0FFBF8 rp=100000  <1> 4\n");
}

TEST_F(tracer_command, WritesCallWordsAsTheDisassemblerDoes) {
    write_text_file("bit2.qasm", ".cell skip + 4\n.cell 0\nskip: sys exit\n");
    ASSERT_EQ(run_process(shell_quote(QUARN_ASM_BINARY) + " -o bit2.img -s bit2.sym bit2.qasm",
                          dir.path())
                  .status,
              0);
    process_result r = trace("-s bit2.sym bit2.img");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
              "000000  call skip with bit 2 set              sp=0FFC00 rp=100000  <0>\n");
}

TEST_F(tracer_command, ReadsTheConsoleAsQuarnDoes) {
    write_text_file("key.qasm", "sys key sys emit sys key sys key sys exit\n");
    ASSERT_EQ(
        run_process(shell_quote(QUARN_ASM_BINARY) + " -o key.img key.qasm", dir.path()).status, 0);
    process_result r = trace("key.img", "z");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "z");
    // Before the exit word the stack holds the two keys read at the end of input.
    EXPECT_NE(r.err.find("<2> -1 -1\n"), std::string::npos) << r.err;
}

TEST_F(tracer_command, ShowsTheStackDepthAndItsTopFourCells) {
    write_text_file("deep.qasm", "1 1 1 1 lit 5 lit -1 lit 0x123456789\nloop: jump loop\n");
    ASSERT_EQ(
        run_process(shell_quote(QUARN_ASM_BINARY) + " -o deep.img deep.qasm", dir.path()).status,
        0);
    process_result r = trace("-n 2 deep.img");
    EXPECT_NE(r.err.find("<7> 1 5 -1 0x123456789\n"), std::string::npos) << r.err;
}

TEST_F(tracer_command, ReportsUsageAndImageErrors) {
    process_result missing = trace("missing.img");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "quarn-trace: cannot open image file 'missing.img'\n");
    for (const char *arguments :
         {"", "a.img b.img", "-n x double.img", "--from nowhere double.img", "--frob double.img",
          "--from 0x41 double.img", "--from 18446744073709551616 double.img",
          "-n 18446744073709551616 double.img", "-n -1 double.img", "--from +8 double.img"}) {
        process_result r = trace(arguments);
        EXPECT_EQ(r.status, 1) << arguments;
        EXPECT_NE(r.err.find("Usage: quarn-trace"), std::string::npos) << arguments;
    }
    EXPECT_EQ(trace("--help").status, 0);
}

} // namespace
