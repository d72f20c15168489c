// The Forth examples of examples/*.fs, run by quarn-forth with the built forth.img from a
// fresh directory that holds their input files, as a user runs them.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/machine_test.hpp"

namespace {

namespace fs = std::filesystem;

using file_list = std::vector<std::pair<std::string, std::string>>; // name, content

struct example_run {
    const char *name;      // the test's name
    const char *example;   // examples/NAME
    std::string arguments; // after the example's path
    std::string input;     // standard input
    file_list files;       // written before the run
    std::string expected;  // standard output
    int status;
    file_list results; // files as the run must leave them
};

const std::vector<example_run> &example_runs() {
    static const std::vector<example_run> runs = {
        {"wc_named_file",
         "wc.fs",
         "notes.txt",
         "",
         {{"notes.txt", "one two\nthree four five\n\nsix\n"}},
         "4 6 29 notes.txt\n",
         0,
         {}},
        {"wc_input_txt_by_default",
         "wc.fs",
         "",
         "",
         {{"input.txt", "a b"}},
         "0 2 3 input.txt\n",
         0,
         {}},
        {"sieve_below_100",
         "sieve.fs",
         "100",
         "",
         {},
         "25 primes below 100 \nthe last: 97 89 83 79 73 \n",
         0,
         {}},
        {"sieve_smallest_limit", "sieve.fs", "2", "", {}, "0 primes below 2 \nthe last: \n", 0, {}},
        {"guess_until_right",
         "guess.fs",
         "7",
         "50\n90\n79\n",
         {},
         "I am thinking of a number from 1 to 100.\n"
         "Guess 1: 50 is too low.\nGuess 2: 90 is too high.\nGuess 3: 79 is right!\n",
         0,
         {}},
        {"copy_byte_for_byte",
         "copy.fs",
         "from.txt to.txt",
         "",
         {{"from.txt", std::string("hello\nworld\0\xff", 13)}, {"to.txt", "an older, longer text"}},
         "13 bytes copied\n",
         0,
         {{"to.txt", std::string("hello\nworld\0\xff", 13)}}},
        {"copy_names_a_missing_source",
         "copy.fs",
         "nope.txt to.txt",
         "",
         {{"to.txt", "kept"}},
         "copy.fs: cannot open nope.txt\n",
         1,
         {{"to.txt", "kept"}}},
        {"guess_at_the_end_of_input",
         "guess.fs",
         "7",
         "50\n",
         {},
         "I am thinking of a number from 1 to 100.\nGuess 1: 50 is too low.\nGuess 2: \nIt was 79 "
         "\n",
         0,
         {}},
    };
    return runs;
}

class forth_examples_test : public ::testing::TestWithParam<example_run> {};

TEST_P(forth_examples_test, Runs) {
    const example_run &run = GetParam();
    if (!fs::exists(fs::path(QUARN_BUILD_DIR) / "forth.img")) GTEST_SKIP() << "no forth.img";
    const std::string example = std::string(QUARN_SOURCE_DIR) + "/examples/" + run.example;
    if (!fs::exists(example)) GTEST_SKIP() << "no examples/" << run.example;
    scratch_directory dir;
    for (const auto &[name, content] : run.files)
        write_text_file(dir.path() / name, content);
    process_result r = run_process(shell_quote(QUARN_FORTH_BINARY) + " " + shell_quote(example) +
                                       " " + run.arguments,
                                   dir.path(), run.input);
    EXPECT_EQ(r.out, run.expected);
    EXPECT_EQ(r.status, run.status);
    EXPECT_EQ(r.err, "");
    for (const auto &[name, content] : run.results)
        EXPECT_EQ(read_text_file(dir.path() / name), content) << name;
}

void PrintTo(const example_run &run, std::ostream *out) {
    *out << run.example << " " << run.arguments;
}

INSTANTIATE_TEST_SUITE_P(examples, forth_examples_test, ::testing::ValuesIn(example_runs()),
                         [](const ::testing::TestParamInfo<example_run> &info) {
                             return info.param.name;
                         });

} // namespace
