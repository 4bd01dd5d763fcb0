// Formatted output: the edit descriptors at their edges, the walk through a
// format (groups, reversion, positioning), format parsing and the fatal
// misuses.
#include "zept_io.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

namespace io = zept::io;

namespace {

// The records written, each ended by '|'.
template <class... A>
std::string recs(const char* format, const A&... a) {
    const io::Format f(format);
    EXPECT_TRUE(f.ok()) << format << ": " << f.error;
    std::vector<io::OutValue> v;
    io::detail::collect_out(v, a...);
    std::string out;
    io::format_write(f, v, out, "|");
    return out;
}

float sp(std::uint32_t bits) { return std::bit_cast<float>(bits); }

constexpr float inf = std::numeric_limits<float>::infinity();

}  // namespace

TEST(FormatWrite, FRoundsTheExactValueTiesToEven) {
    EXPECT_EQ(recs("(2f4.0)", 1.5F, 2.5F), "  2.  2.|");
    EXPECT_EQ(recs("(3f6.2)", 0.125F, 0.375F, -0.125F), "  0.12  0.38 -0.12|");
    // 2.675 and 9.95 are stored below their decimal texts.
    EXPECT_EQ(recs("(f5.2,f5.1)", 2.675, 9.95F), " 2.67  9.9|");
    EXPECT_EQ(recs("(f8.5)", 1.0 / 3.0), " 0.33333|");
    EXPECT_EQ(recs("(f25.20)", 0.1), "   0.10000000000000000555|");
}

TEST(FormatWrite, FDropsTheZeroOnlyWhenOneColumnShort) {
    EXPECT_EQ(recs("(f3.1,f2.1,f3.1,f2.1)", 0.5F, 0.5F, -0.5F, -0.5F), "0.5.5-.5**|");
    EXPECT_EQ(recs("(f3.1)", 12.5F), "***|");
    // Rounding up adds a digit: 9.96 no longer fits F3.1.
    EXPECT_EQ(recs("(f3.1,f4.1)", 9.96F, 9.96F), "***10.0|");
    EXPECT_EQ(recs("(f5.2)", 99.995F), "*****|");
    EXPECT_EQ(recs("(f8.2)", 1e10F), "********|");
    EXPECT_EQ(recs("(f1.0)", 0.3F), ".|");
}

TEST(FormatWrite, NegativeValuesThatRoundToZeroKeepTheirSign) {
    EXPECT_EQ(recs("(f6.2,f6.2,f6.0)", -0.001F, -0.0F, -0.4), " -0.00 -0.00   -0.|");
    EXPECT_EQ(recs("(g10.3)", -0.0F), " -0.00    |");
}

TEST(FormatWrite, InfinitiesAndNaNAreRightAligned) {
    EXPECT_EQ(recs("(f6.1,g6.1,f4.0,f3.1)", inf, -inf, std::nanf(""), inf), "  +Inf  -Inf NaN***|");
    EXPECT_EQ(recs("(f6.1)", std::numeric_limits<double>::quiet_NaN()), "   NaN|");
}

TEST(FormatWrite, IRightAlignsAndStarsOverflow) {
    EXPECT_EQ(recs("(i11,i10,i3)", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(), -99),
              "-2147483648**********-99|");
    EXPECT_EQ(recs("(i1,i2)", 0, -1), "0-1|");
}

TEST(FormatWrite, GChoosesFOrEOnTheValueRoundedOnce) {
    // Lower boundary 0.1 - 0.5e-5 for d = 4.
    EXPECT_EQ(recs("(g12.4)", 0.0999949), "  0.9999E-01|");
    EXPECT_EQ(recs("(g12.4)", 0.0999951), "  0.1000    |");
    // Upper boundary 10^4 - 0.5.
    EXPECT_EQ(recs("(g12.4)", 9999.49), "   9999.    |");
    EXPECT_EQ(recs("(g12.4)", 9999.5), "  0.1000E+05|");
    // Rounding decides the digits before the point.
    EXPECT_EQ(recs("(g12.4)", 999.9499), "   999.9    |");
    EXPECT_EQ(recs("(g12.4)", 999.95), "   1000.    |");
    // The single-precision values on either side of 0.99995.
    EXPECT_EQ(recs("(g12.4)", sp(0x3f7ffcb9)), "  0.9999    |");
    EXPECT_EQ(recs("(g12.4)", sp(0x3f7ffcba)), "   1.000    |");
    EXPECT_EQ(recs("(g10.3)", 0.0F), "  0.00    |");
}

// Single-precision F and G fields are rounded by a shorter road than double
// ones: the same exact value must give the same text, wide fields or starred.
TEST(FormatWrite, FloatFieldsAreThoseOfTheSameValueInDoublePrecision) {
    std::mt19937 rng(32);
    std::uniform_int_distribution<std::uint32_t> bits(0, 0x7f7fffffU);
    std::uniform_int_distribution<std::int32_t> whole(-20000000, 20000000);
    std::vector<float> values = {0.0F, -0.0F, 0.5F, 9.5F, 99.995F, 9999.5F, 0.99995F, 1e-10F, 3e9F, 1.7e38F};
    for (int i = 0; i < 5000; ++i) {
        // Any finite value, and halves, quarters ... of integers (ties of
        // every number of decimals).
        values.push_back(std::bit_cast<float>(bits(rng) | (i % 2 == 0 ? 0x80000000U : 0U)));
        values.push_back(std::ldexp(static_cast<float>(whole(rng)), -1 - i % 24));
    }
    char fs[12], fd[12], gs[12], gd[12], ns[8], nd[8];
    for (float x : values)
        for (int d = 0; d <= 10; ++d) {
            io::detail::edit_f(fs, 12, d, x);
            io::detail::edit_f(fd, 12, d, static_cast<double>(x));
            ASSERT_EQ(std::string_view(fs, 12), std::string_view(fd, 12)) << "F12." << d << " of " << x;
            io::detail::edit_f(ns, 8, d > 7 ? 7 : d, x);
            io::detail::edit_f(nd, 8, d > 7 ? 7 : d, static_cast<double>(x));
            ASSERT_EQ(std::string_view(ns, 8), std::string_view(nd, 8)) << "F8 of " << x;
            if (d == 0) continue;
            io::detail::edit_g(gs, 12, d, x);
            io::detail::edit_g(gd, 12, d, static_cast<double>(x));
            ASSERT_EQ(std::string_view(gs, 12), std::string_view(gd, 12)) << "G12." << d << " of " << x;
            io::detail::edit_g(ns, 8, d, x);
            io::detail::edit_g(nd, 8, d, static_cast<double>(x));
            ASSERT_EQ(std::string_view(ns, 8), std::string_view(nd, 8)) << "G8." << d << " of " << x;
        }
}

TEST(FormatWrite, GFieldsThatDoNotFit) {
    // E form one column short loses its zero, as F does.
    EXPECT_EQ(recs("(g7.2,g8.2)", 0.0009995F, -0.0009995F), ".10E-02-.10E-02|");
    EXPECT_EQ(recs("(g6.2)", 0.0009995F), "******|");
    // The F part stars its w-4 columns; a field of four columns has none.
    EXPECT_EQ(recs("(g6.3,g4.1)", 12.3F, 0.3F), "**    ****|");
    // Three-digit exponents keep their letter.
    EXPECT_EQ(recs("(g12.4,g12.4)", 1e100, 1e-101), " 0.1000E+101 0.1000E-100|");
    EXPECT_EQ(recs("(g10.4,g9.4)", 1e100, 1e100), ".1000E+101*********|");
}

TEST(FormatWrite, TextsUnderAAndAw) {
    const zept::Text<5> t("ab");
    EXPECT_EQ(recs("(a,a,a7,a2,a5)", std::string_view("abc"), t, t, t, std::string_view("abc")), "abcab     ab   ab  abc|");
    EXPECT_EQ(recs("(a,a,i2,a,a)", std::string_view("x"), std::string_view("y"), 5, std::string_view(""), std::string_view("z")),
              "xy 5z|");
}

TEST(FormatWrite, PositioningOverwritesAndNeverPads) {
    EXPECT_EQ(recs("(i4,t2,'x')", 1234), "1x34|");
    EXPECT_EQ(recs("(t5,'ab',t1,'c')"), "c   ab|");
    EXPECT_EQ(recs("(t3,i2)", 5), "   5|");
    EXPECT_EQ(recs("('a',tr2,'b',2x,'c',x,'d')"), "a  b  c d|");
    EXPECT_EQ(recs("('a',3x,t20)"), "a|");
    EXPECT_EQ(recs("('abcdef',t3,tr1,'X')"), "abcXef|");
}

TEST(FormatWrite, RecordsAndReversion) {
    EXPECT_EQ(recs("('a',/,'b')"), "a|b|");
    EXPECT_EQ(recs("(2/)"), "|||");
    // Without a group the format starts again.
    EXPECT_EQ(recs("(i2,i3)", 1, 2, 3), " 1  2| 3|");
    // With groups it resumes at the last top-level one, with its count.
    EXPECT_EQ(recs("(i2,2(i3,'x'))", 1, 2, 3, 4, 5, 6, 7), " 1  2x  3x|  4x  5x|  6x  7x|");
    EXPECT_EQ(recs("('h',(i1),'-',2(i1,2(i1)),'e')", 1, 2, 3, 4, 5, 6, 7, 8, 9),
              "h1-234567e|89|");
    // Output stops at the first data item without a value.
    EXPECT_EQ(recs("('a',i2,'b')"), "a|");
    EXPECT_EQ(recs("('a',i2,'b',i2,'c')", 1), "a 1b|");
    EXPECT_EQ(recs("(3i2,/)", 1, 2, 3), " 1 2 3||");
}

TEST(FormatWrite, ParsingIsCaseAndBlankInsensitiveAndQuotesDouble) {
    EXPECT_EQ(recs("( 2 I 3 , F 6 . 2 , g9.2 )", 1, 2, 1.5F, 2.5F), "  1  2  1.50  2.5    |");
    EXPECT_EQ(recs("('it''s'\"a\"\"b\"'x'i1)", 7), "it'sa\"bx7|");
    EXPECT_EQ(recs("(3'-',2('=')/'z')"), "---==|z|");
    EXPECT_EQ(recs("()"), "|");
}

// Records of fields in columns: where every value fits with a blank before
// it, the record its format gives; a value that does not fit widens the
// record after one blank, never starred or cut, and the fields after it
// return to their columns where the record leaves them room.
TEST(ColumnRecords, FitsAsTheFormatWritesAndWidensOtherwise) {
    std::mt19937 g(7);
    std::uniform_real_distribution<float> d(-999.0F, 999.0F);
    const io::Format f("(a,2f9.3,i4)");
    for (int i = 0; i < 1000; ++i) {
        const float a = d(g), b = d(g);
        std::string r = "KEY";
        io::put_fixed(r, 4, 9, 3, a);
        io::put_fixed(r, 13, 9, 3, b);
        io::put_integer(r, 22, 4, i);
        EXPECT_EQ(r, io::format_line(f, "KEY", a, b, i));
    }

    std::string r;
    const float angles[] = {90.0F, 120.0F, 90.0F};
    for (std::size_t k = 0; k < 3; ++k) io::put_fixed(r, 1 + 7 * k, 7, 3, angles[k]);
    EXPECT_EQ(r, " 90.000 120.000 90.000");  // F7.3 gives " 90.000120.000 90.000"
    r.clear();
    io::put_fixed(r, 1, 5, 2, 12345.678F);
    io::put_fixed(r, 6, 5, 2, 1.5F);
    io::put_fixed(r, 11, 5, 2, -1.5F);
    EXPECT_EQ(r, "12345.68 1.50 -1.50");  // F5.2 stars the first
    r = "ZERR ";
    io::put_integer(r, 6, 3, 1000);
    EXPECT_EQ(r, "ZERR 1000");
    r = "Atom   ";
    io::put_left(r, 8, 10, "ABCDEFGHIJ");
    io::put_left(r, 18, 2, "Fe");
    io::put_left(r, 25, 14, " 0.5(1)");
    EXPECT_EQ(r, "Atom   ABCDEFGHIJ Fe     0.5(1)       ");
    r.clear();
    io::put_left(r, 1, 4, "ABCDE");
    io::put_left(r, 5, 4, " 1");
    io::put_left(r, 9, 4, "-2");
    io::put_right(r, 13, 4, "  -3");
    EXPECT_EQ(r, "ABCDE 1 -2    -3");  // back in columns 9 and 13-16
}

TEST(FormatParse, RejectsMalformedFormats) {
    const char* bad[] = {"",        "i3",      "(i3",     "(i3,)",  "(,i3)",   "(i)",      "(i0)",
                         "(f8)",    "(f8.)",   "(g8.0)",  "(q3)",   "(e10.3)", "(3t5)",    "(t0)",
                         "(0i3)",   "(i3 i4)", "('abc)",  "(i3))",  "(i3)x",   "(i1000)",  "(f9.1000)",
                         "(0(i2))", "(tl2)",   "(a0)",    "(i3,,i4)", "(l3)"};
    for (const char* text : bad) {
        const io::Format f(text);
        EXPECT_FALSE(f.ok()) << text;
        EXPECT_TRUE(f.items.empty()) << text;
    }
    std::string deep(33, '(');
    deep += "i1" + std::string(33, ')');
    EXPECT_FALSE(io::Format("(" + deep + ")").ok());
    EXPECT_TRUE(io::Format("(" + deep.substr(1, deep.size() - 2) + ")").ok());

    // Repeat counts multiply through nested groups: a pass that would run
    // without end, or make a record of gigabytes, is no format.
    for (const char* huge : {"(99999(99999X),I5)", "(99999(99999(99999())))", "(99999(99999/))",
                             "(99999(99999'ab'))", "(2(99999(99999A5)))", "(99999(t99999,i1))",
                             // found by the fuzz target of record formats: a writer that never ended
                             "(/428(8('x'(/4(8('x;'/428(8('x'(/4(8('x;')/)))/))/)))/))"}) {
        const io::Format f(huge);
        EXPECT_FALSE(f.ok()) << huge;
        EXPECT_TRUE(f.items.empty()) << huge;
    }
    EXPECT_EQ(io::Format("(1001(1000X))").error, "one pass over the format spans more than 1000000 columns");
    EXPECT_EQ(io::Format("(1000(999()))").error, "one pass over the format runs more than 1000000 items");
    // Up to the limits a format is a format.
    EXPECT_TRUE(io::Format("(999(999X),I1)").ok());
    EXPECT_TRUE(io::Format("(99999I5,50000(9X))").ok());
    EXPECT_TRUE(io::Format("(1000(1000X))").ok());
    EXPECT_TRUE(io::Format("(999(499()))").ok());
}

TEST(FormatWriteDeath, MisusesAreFatalInputOutputErrors) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(recs("(i3"), testing::ExitedWithCode(2), "invalid format");
    EXPECT_EXIT(recs("(f8.2)", 3), testing::ExitedWithCode(2), "cannot take an integer");
    EXPECT_EXIT(recs("(i8)", 3.0F), testing::ExitedWithCode(2), "cannot take a real");
    EXPECT_EXIT(recs("(g8.2)", std::string_view("x")), testing::ExitedWithCode(2), "cannot take a text");
    EXPECT_EXIT(recs("(a)", 3.0), testing::ExitedWithCode(2), "cannot take a double");
    // Values left and no edit descriptor to take them: no endless loop.
    EXPECT_EXIT(recs("('x')", 1), testing::ExitedWithCode(2), "no edit descriptor");
    EXPECT_EXIT(recs("(i1,('x'))", 1, 2), testing::ExitedWithCode(2), "no edit descriptor");
}
