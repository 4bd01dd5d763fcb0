// Formatted input: numeric fields, texts, positioning, record ends and input
// errors, as cases of variables, format, records and the values read.
#include "io_cases.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

namespace io = zept::io;
using namespace io_cases;

namespace {

// One table row: the variables' kinds as a comma-separated list (s, d, i, tN), the format text,
// the input records each ended by '|', and the values expected after the read.
struct Case {
    const char* types;
    const char* format;
    // An empty string gives no records at all, so any read of it ends with END.
    const char* records;
    // Values as kind:value joined by ';', or the words ERROR or END for a read that fails or runs
    // out of records.
    const char* expected;
};

void run(const Case* cases, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        const Case& c = cases[k];
        std::string expected = c.expected;
        // Only value lists are normalised through decode_all and show_all, so they compare in one
        // canonical text; ERROR and END are left as they are.
        if (expected != "ERROR" && expected != "END") expected = show_all(decode_all(expected));
        // The message shows the format and records, so a failing row can be found in its table.
        EXPECT_EQ(read_formatted(c.types, c.format, c.records), expected) << c.format << " [" << c.records << "]";
    }
}

}  // namespace

TEST(FormatRead, RealFields) {
    const Case cases[] = {
        {"s", "(f5.2)", "  125|", "s:0x3fa00000"},         // last d digits are decimals
        {"s", "(f8.2)", "12e3|", "s:0x42f00000"},          // 0.12e3
        {"s", "(f8.2)", "1.5e3|", "s:0x44bb8000"},
        {"s", "(f8.2)", "1.5D3|", "s:0x44bb8000"},
        {"s", "(f8.2)", "1.5+3|", "s:0x44bb8000"},         // signed exponent without a letter
        {"s", "(f8.2)", " 1 5 E 3|", "s:0x43160000"},        // blanks ignored: 0.15e3
        {"s", "(f8.0)", "1.5E|", "ERROR"},
        {"s", "(f8.0)", "1.5E+|", "ERROR"},
        {"s", "(f4.0)", " -  |", "ERROR"},
        {"s", "(f4.0)", " .  |", "ERROR"},
        {"s", "(f4.0)", "E5|", "ERROR"},
        {"s", "(f4.0)", "1-2-|", "ERROR"},
        {"s", "(f6.1)", "  +Inf|", "s:0x7f800000"},
        {"s", "(f6.1)", "-inf|", "s:0xff800000"},
        {"s", "(f6.1)", "  NaN |", "s:0x7fc00000"},
        {"s", "(f6.1)", "  Infx|", "ERROR"},
        {"s", "(f6.0)", "  1e39|", "s:0x7f800000"},        // overflow gives an infinity
        {"s", "(f6.0)", "-1e-50|", "s:0x80000000"},        // underflow a zero of the sign
        {"s", "(f9.0)", "0.0000e99|", "s:0x00000000"},
        {"d", "(f40.0)", "0.1000000000000000055511151231257827|", "d:0x3fb999999999999a"},
        {"d", "(f20.0)", "9007199254740993|", "d:0x4340000000000000"},  // the tie goes to even
        {"s", "(f40.0)", "0.00000000000000000000000000001e-16|", "s:0x00000001"},
        {"s", "(g10.3)", "  -2.5E-1 |", "s:0xbe800000"},
    };
    run(cases, std::size(cases));
}

TEST(FormatRead, IntegerFields) {
    const Case cases[] = {
        {"i", "(i11)", "-2147483648|", "i:-2147483648"},
        {"i", "(i11)", " 2147483648|", "ERROR"},
        {"i", "(i3)", " + |", "ERROR"},
        {"i", "(i4)", "1 2 |", "i:12"},
        {"i", "(i3)", "1,2|", "ERROR"},
        {"i", "(i3)", "1e2|", "ERROR"},
        {"i", "(i3)", "|", "i:0"},
    };
    run(cases, std::size(cases));
}

TEST(FormatRead, TextsPositionsAndRecords) {
    const Case cases[] = {
        {"t3", "(a5)", "abcde|", "t3:cde"},                   // rightmost characters
        {"t3", "(a6)", "ab|", "t3:   "},                      // ... of a field padded with blanks
        {"t5", "(a3)", "abcdefgh|", "t5:abc  "},
        {"t4", "(a)", "ab|", "t4:ab  "},
        {"t2,t2", "(2a)", "abcd|", "t2:ab;t2:cd"},
        {"i", "(tr2,i2)", "xx12|", "i:12"},
        {"i,i", "(i2,t1,i4)", "1234|", "i:12;i:1234"},
        {"i", "(t5,i2)", "abc|", "i:0"},                      // past the end: blanks
        {"i", "('ab',i2)", "xx12|", "i:12"},                  // a quoted text skips its columns
        {"i,i,i", "(i2,(i1))", "12|3|4|", "i:12;i:0;i:3"},    // reversion reads the next record
        {"i,i", "(i1/i1)", "1|2|", "i:1;i:2"},
        {"i,i", "(i3)", "  1|", "END"},
        {"i", "(i1/)", "1|2|", "i:1"},                        // a slash after the last value still reads
        {"i", "(i1/)", "1|", "END"},
        {"i", "(/i1)", "1|", "END"},
        {"i", "(i3)", "", "END"},
    };
    run(cases, std::size(cases));
}

TEST(FormatRead, ValuesBeforeAnErrorAreKeptAndTheFrontEndsReportStatus) {
    std::int32_t a = 7, b = 7;
    // The first I2 field takes "12" and the second, " x", is no integer, so the status is positive
    // while a already holds 12.
    EXPECT_GT(io::read_text_fmt("12 x", io::Format("(2i2)"), a, b), 0);
    EXPECT_EQ(a, 12);
    zept::Text<4> name;
    float x = 0;
    // A4 takes "C12 " and F5.0 takes " 1.25", whose explicit point overrides the zero decimals.
    EXPECT_EQ(io::read_text_fmt("C12  1.25", io::Format("(a4,f5.0)"), name, x), io::iostat_ok);
    EXPECT_EQ(name, "C12");
    EXPECT_EQ(x, 1.25F);
}

TEST(FormatReadDeath, MisusesAreFatalInputOutputErrors) {
    // With the threadsafe style each death test re-runs the test binary, so the exit code 2 and
    // the message come from a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(read_formatted("i", "(i3", "1|"), testing::ExitedWithCode(2), "invalid format");
    EXPECT_EXIT(read_formatted("s", "(i3)", "1|"), testing::ExitedWithCode(2), "cannot take a real");
    EXPECT_EXIT(read_formatted("i", "(f3.0)", "1|"), testing::ExitedWithCode(2), "cannot take an integer");
    EXPECT_EXIT(read_formatted("i", "(a)", "1|"), testing::ExitedWithCode(2), "cannot take an integer");
    EXPECT_EXIT(read_formatted("i,i", "('x')", "1|2|"), testing::ExitedWithCode(2), "no edit descriptor");
}

TEST(FormatFrontEnds, RecordsWrittenToAFileReadBack) {
    const std::string path = testing::TempDir() + "zept_format_front_ends.txt";
    const io::Format row("(a4,3f8.3,i5)");
    const zept::Text<4> label("O1");
    const std::array<float, 3> xyz{0.125F, -0.5F, 1.0F / 3.0F};
    io::open_file(31, path, io::Access::replace);
    // The array fills the three F8.3 fields in order, then 42 goes to I5.
    io::write_fmt(31, row, label, xyz, 42);
    io::write_free(31, std::string_view("end"), 2.5F);
    io::close_unit(31);

    zept::Text<4> got_label;
    std::array<float, 3> got{};
    std::int32_t n = 0;
    std::string word(3, ' ');
    float x = 0;
    io::open_file(31, path, io::Access::read);
    // Reading with the same format brings back the third coordinate as 0.333, the three decimals
    // F8.3 wrote.
    io::read_fmt(31, row, got_label, got, n);
    io::read_free(31, word, x);
    // Both records are used up, so a further free read reports end instead of stopping the test.
    EXPECT_EQ(io::try_read_free(31, x), io::iostat_end);
    io::close_unit(31);
    EXPECT_EQ(got_label, "O1");
    EXPECT_EQ(got, (std::array<float, 3>{0.125F, -0.5F, 0.333F}));
    EXPECT_EQ(n, 42);
    EXPECT_EQ(word, "end");
    EXPECT_EQ(x, 2.5F);
    // format_line builds the same record as text: "O1" padded to A4, three F8.3 fields, and 42
    // right-aligned in I5.
    EXPECT_EQ(io::format_line(row, label, xyz, 42), "O1     0.125  -0.500   0.333   42");
    std::remove(path.c_str());
}
