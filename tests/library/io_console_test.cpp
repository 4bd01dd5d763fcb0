// The console as a calling program shares it: what the library writes to
// standard output arrives in order with what the program writes through
// printf and std::cout, on a pipe and on a terminal; console records end with
// LF alone; a prompt is visible before its answer is read; and the program
// and the library read the lines of standard input in turn.
#include "console_child.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using zept::test::Console_Child;

const std::string expected_before_answer =
    "printf 1\n"
    "library record 2\n"
    "cout 3\n"
    "library formatted 4\n"
    "printf 5, library ends line 5\n"
    " library free 6\n"
    "cout 7\n"
    "Answer? => ";
const std::string expected_after_answer =
    "printf got 42\n"
    "cout got second\n"
    "library got third\n"
    "printf 11\n";

void run_writer() { ::execl(CONSOLE_WRITER, CONSOLE_WRITER, static_cast<char*>(nullptr)); }

// Sends the answers once the prompt has arrived, then takes the rest.
void converse(const Console_Child& c) {
    ASSERT_GT(c.pid, 0);
    EXPECT_EQ(zept::test::read_until(c.from_child, expected_before_answer.size()), expected_before_answer);
    const std::string answers = "42\nsecond\nthird\n";
    ASSERT_EQ(::write(c.to_child, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    EXPECT_EQ(zept::test::read_until(c.from_child, expected_after_answer.size() + 1), expected_after_answer);
    EXPECT_EQ(zept::test::finish(c), 0);
}

TEST(Console, LibraryAndProgramShareStandardOutputAndInputOnAPipe) {
    converse(zept::test::start_on_pipes(run_writer));
}

TEST(Console, LibraryAndProgramShareStandardOutputAndInputOnATerminal) {
    converse(zept::test::start_on_terminal(run_writer));
}

}  // namespace
