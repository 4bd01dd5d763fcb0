// The publish.fcf reader and the F or F-squared test.
#include "reflections.hpp"
#include "scratch_dir.hpp"

#include "zept_io.hpp"
#include "zept_string_util.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zept::test::Scratch_Dir;
using namespace zept::zelmor;

const std::vector<std::string> header = {
    "data_test", "loop_", "_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_F_squared_meas",
    "_refln_F_squared_calc", "_refln_F_squared_sigma", "_refln_observed_status", "_refln_refinement_weight"};

// A data record in the fixed columns of the list.
std::string row(int h, int k, int l, const char* fo, const char* fc, const char* sig, const char* flag,
                const char* w) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%4d%4d%4d%12s%12s%12s%-2s%13s", h, k, l, fo, fc, sig, flag, w);
    return buf;
}

std::vector<std::string> fcf(const std::vector<std::string>& rows) {
    auto r = header;
    r.insert(r.end(), rows.begin(), rows.end());
    return r;
}

// Reads the list into a table of nref rows; returns the console output.
std::string read_list(int nref, std::vector<Ref_Data_Type>& t) {
    t.assign(static_cast<std::size_t>(nref > 0 ? nref : 0), Ref_Data_Type{});
    const zept::Mat3f g = {{{0.01F, 0.0F, 0.0F}, {0.0F, 0.04F, 0.0F}, {0.0F, 0.0F, 0.25F}}};
    testing::internal::CaptureStdout();
    make_ref_data(nref, g, t);
    zept::io::flush_unit(zept::io::stdout_unit);
    return testing::internal::GetCapturedStdout();
}

// A death-test pattern that matches the text as written.
std::string literally(const std::string& text) {
    std::string r;
    for (char c : text) {
        if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) r += '\\';
        r += c;
    }
    return r;
}

class Reflections : public testing::Test {
protected:
    Scratch_Dir dir{ZELMOR_SCRATCH "/unit"};
};

TEST_F(Reflections, UsedRowsFillTheTableAndOthersAreReported) {
    Scratch_Dir::write("publish.fcf",
                       fcf({row(1, 2, 3, "100.00", "90.00", "10.00", " o", "0.1000E-01"),
                            row(2, 0, 0, "50.00", "40.00", "5.00", " <", "0.4000E-01"),
                            row(0, 1, 0, "40.00", "40.00", "4.00", " O", "0.1000"),
                            row(-1, -2, -3, "400.00", "410.00", "0.00", "o", "2.000"),
                            row(0, 0, 2, "8.00", "9.00", "0.00", " o", "1.000")}));
    std::vector<Ref_Data_Type> t;
    const std::string out = read_list(3, t);
    EXPECT_EQ(out,
              "  Reflection    2   0   0 omitted from refinement by the sigma cutoff condition\n"
              "  Reflection    0   1   0 omitted from refinement by a condition other than the sigma cutoff\n"
              "  Sigma for   -1  -2  -3 reset to avoid division by zero\n"
              "  Sigma for    0   0   2 reset to avoid division by zero\n");
    ASSERT_EQ(t.size(), 3U);
    EXPECT_EQ(t[0].fo, 100.0F);
    EXPECT_EQ(t[0].fc, 90.0F);
    EXPECT_EQ(t[0].sigma, 10.0F);
    EXPECT_EQ(t[0].weight, 0.01F);
    EXPECT_EQ(t[0].f_sig, 10.0F);
    EXPECT_EQ(t[0].f_pct_max, 25.0F);
    // sin(theta)/lambda = sqrt(h G h)/2 = sqrt(0.01 + 0.16 + 2.25)/2
    EXPECT_FLOAT_EQ(t[0].sth_l, std::sqrt(2.42F) / 2.0F);
    EXPECT_EQ(t[1].h, -1.0F);
    EXPECT_EQ(t[1].sigma, 0.0F);           // kept as read
    EXPECT_EQ(t[1].f_sig, 400.0F / 0.01F);  // divided by 0.01 instead
    EXPECT_EQ(t[1].f_pct_max, 100.0F);
    EXPECT_EQ(t[2].l, 2.0F);
    for (const auto& r : t) EXPECT_EQ(r.friedel_mate, 0.0F);
}

TEST_F(Reflections, SigmaIsResetUpToOneThousandth) {
    Scratch_Dir::write("publish.fcf", fcf({row(1, 0, 0, "1.00", "1.00", "0.001", " o", "1.0"),
                                           row(2, 0, 0, "1.00", "1.00", "0.0011", " o", "1.0")}));
    std::vector<Ref_Data_Type> t;
    const std::string out = read_list(2, t);
    EXPECT_EQ(out, "  Sigma for    1   0   0 reset to avoid division by zero\n");
}

// The list ends at 0 0 0 (or a blank record) or at the end of the file; a
// record that cannot be read before that ends the run with its line: it
// once ended the list there, and the run went on with part of the data.
TEST_F(Reflections, TheListEndsAtZerosOrAnUnreadableRecord) {
    const std::string used = row(1, 0, 0, "1.00", "1.00", "1.00", " o", "1.0");
    const std::string after = row(2, 0, 0, "1.00", "1.00", "1.00", " o", "1.0");
    for (const std::string& end : {row(0, 0, 0, "1.00", "1.00", "1.00", " o", "1.0"), std::string()}) {
        Scratch_Dir::write("publish.fcf", fcf({used, end, after, "#END"}));
        std::vector<Ref_Data_Type> t;
        // One used reflection, as the table expects: no warning.
        EXPECT_EQ(read_list(1, t), "") << end;
    }
    const std::string bad = row(3, 0, 0, "1.00", "1.00", "x", " o", "1.0");
    struct Case {
        std::vector<std::string> rows;
        std::size_t line;
        std::string shown;
    } cases[] = {
        {{bad, used}, header.size() + 1, bad},
        {{used, after, bad}, header.size() + 3, bad},  // the last record, too
    };
    for (const auto& c : cases) {
        Scratch_Dir::write("publish.fcf", fcf(c.rows));
        std::vector<Ref_Data_Type> t;
        EXPECT_EXIT(read_list(1, t), testing::ExitedWithCode(2),
                    "publish.fcf: line " + std::to_string(c.line) + " is no reflection record of the list: '" +
                        c.shown + "'");
    }
}

// A record cut short would read its missing fields as zeros and its flag as
// blank: it ends the run with its line, the last record of a cut file with
// how far the list got.  Only trailing blanks may be missing: G13.4 writes
// a weight from 0.1 to 9999 as "0.1375" and four blanks.
TEST_F(Reflections, ARecordCutShortEndsTheRun) {
    const std::string used = row(1, 0, 0, "1.00", "1.00", "1.00", " o", "0.1333E-01");
    const std::string after = row(2, 0, 0, "1.00", "1.00", "1.00", " o", "1.0");
    const auto line = [](std::size_t n) { return "publish.fcf: line " + std::to_string(header.size() + n) + " is cut short"; };
    struct Case {
        std::vector<std::string> rows;
        std::string message;
    } cases[] = {
        {{used.substr(0, 24), after}, line(1) + ": it ends at column 24, before its weight (columns 51-63): '" +
                                          used.substr(0, 24) + "'"},
        {{used.substr(0, 50), after}, line(1) + ": it ends at column 50, before its weight"},
        {{used.substr(0, 58), after}, line(1) + ": it ends at column 58, within its weight"},
        {{used.substr(0, 62) + "  ", after}, line(1) + ": it ends at column 62, within its weight"},  // 0.1333E-0
        {{used.substr(0, 61), after}, line(1) + ": it ends at column 61"},                           // 0.1333E-
        {{"#END", after}, line(1) + ": it ends at column 4, before its weight (columns 51-63): '#END'"},
        {{after, used.substr(0, 36)},
         line(2) + ": it ends at column 36, before its weight (columns 51-63): '" + used.substr(0, 36) +
             "'; the file ends there, after 1 reflections used in the refinement, where publish.cif gives 2"},
        {{used + "5", after}, "publish.fcf: the weight on line " + std::to_string(header.size() + 1) +
                                  " runs on past column 63, where its field ends"},
    };
    for (const auto& c : cases) {
        Scratch_Dir::write("publish.fcf", fcf(c.rows));
        std::vector<Ref_Data_Type> t;
        EXPECT_EXIT(read_list(2, t), testing::ExitedWithCode(2), literally(c.message)) << c.rows[0];
    }
    // Complete records without their trailing blanks, or with more.
    Scratch_Dir::write("publish.fcf", fcf({row(1, 0, 0, "1.00", "1.00", "1.00", " o", "0.1375    ").substr(0, 59),
                                           row(2, 0, 0, "1.00", "1.00", "1.00", " o", "0.1000E-01") + "   "}));
    std::vector<Ref_Data_Type> t;
    EXPECT_EQ(read_list(2, t), "");
    EXPECT_EQ(t[0].weight, 0.1375F);
    EXPECT_EQ(t[1].weight, 0.01F);
}

// Records of every form the columns may hold (numbers without a point,
// which take the decimals of their edit descriptor, blanks within a field,
// an exponent given by its sign, a weight without the blanks that end it)
// are read as the record formatter reads them with the list's format.
TEST_F(Reflections, FieldsReadAsTheFormatterReadsThem) {
    // Each field right-adjusted in its columns; a record ends after its
    // last field.
    const std::vector<std::vector<std::string>> fields = {
        {"1", "2", "3", "123456", "1.5E+02", "2.5", " o", "0.1000E-01"},
        {"-4", "+5", "- 6", "12 34.56", "100.0", "-3.25", "o ", "1.5+01"},
        {"7", "8", "9", "100.00", "99.00", "10.00", "o ", "0.1375    "},
        {"10", "11", "12", "2.0D+01", "1000", "0.5", "o ", ".25"},
        {"16", "17", "18", "0.000001", "-1234567.8", "00012.50", " o", "00000012345"},
    };
    const std::size_t widths[] = {4, 4, 4, 12, 12, 12, 2, 13};
    std::vector<std::string> records;
    for (const auto& f : fields) {
        std::string r;
        for (std::size_t c = 0; c < f.size(); ++c)
            r += c == 6 ? f[c] : std::string(widths[c] - f[c].size(), ' ') + f[c];
        records.push_back(std::string(zept::trim_right(r)));
    }
    Scratch_Dir::write("publish.fcf", fcf(records));
    std::vector<Ref_Data_Type> t;
    read_list(static_cast<int>(records.size()), t);
    static const zept::io::Format format("(3F4.0, 3F12.2,a2,G13.4)");
    std::size_t used = 0;
    for (const std::string& r : records) {
        float h = 0, k = 0, l = 0, fo = 0, fc = 0, sigma = 0, w = 0;
        zept::Text<2> flag;
        ASSERT_EQ(zept::io::read_text_fmt(r, format, h, k, l, fo, fc, sigma, flag, w), zept::io::iostat_ok) << r;
        if (adjusted(flag) != "o") continue;
        const Ref_Data_Type& got = t[used++];
        const std::vector<float> want = {h, k, l, fo, fc, sigma, w};
        const std::vector<float> have = {got.h, got.k, got.l, got.fo, got.fc, got.sigma, got.weight};
        for (std::size_t c = 0; c < want.size(); ++c)
            EXPECT_EQ(std::memcmp(&have[c], &want[c], sizeof(float)), 0)
                << r << ", column " << c + 1 << ": " << have[c] << ", not " << want[c];
    }
    EXPECT_EQ(used, 5U);
}

// Fewer used reflections than the table's rows would leave rows empty and
// pair every later row of the design matrix with the wrong reflection; more
// are counted for the warning and never stored.
TEST_F(Reflections, CountsThatDifferFromTheTable) {
    const std::vector<std::string> rows = {row(1, 0, 0, "10.00", "1.00", "1.00", " o", "1.0"),
                                           row(2, 0, 0, "20.00", "1.00", "1.00", " o", "1.0"),
                                           row(3, 0, 0, "40.00", "1.00", "1.00", " o", "1.0")};
    Scratch_Dir::write("publish.fcf", fcf(rows));
    std::vector<Ref_Data_Type> t;
    EXPECT_EXIT(read_list(5, t), testing::ExitedWithCode(2),
                "publish.fcf: the list ends with the file, after 3 reflections used in the refinement, where "
                "publish.cif gives 5");
    Scratch_Dir::write("publish.fcf", fcf({rows[0], rows[1], row(0, 0, 0, "", "", "", "", ""), rows[2]}));
    EXPECT_EXIT(read_list(3, t), testing::ExitedWithCode(2),
                "publish.fcf: the list ends at line " + std::to_string(header.size() + 3) +
                    literally(" (0 0 0), after 2 reflections used"));

    Scratch_Dir::write("publish.fcf", fcf(rows));
    const std::string out = read_list(2, t);
    EXPECT_EQ(out, "Warning: Number of reflections from cif and fcf differ:      2     3\n");
    ASSERT_EQ(t.size(), 2U);
    EXPECT_EQ(t[1].h, 2.0F);
    EXPECT_EQ(t[1].f_pct_max, 50.0F);  // of the largest Fo of every used row
}

// A header that lacks the line a scan waits for is named.
TEST_F(Reflections, MissingHeaderEndsTheRun) {
    Scratch_Dir::write("publish.fcf", {"data_test", "_refln_index_h", " _refln_refinement_weight", "   1   0   0"});
    std::vector<Ref_Data_Type> t;
    EXPECT_EXIT(read_list(1, t), testing::ExitedWithCode(2),
                "publish.fcf: the header has no line '_refln_refinement_weight': the file ends before it");
    EXPECT_EXIT(fsq_flag(), testing::ExitedWithCode(2),
                "publish.fcf: the header has no line '_refln_observed_status': the file ends before it");
}

TEST_F(Reflections, KindOfData) {
    struct Case {
        std::vector<std::string> items;
        int expected;
    };
    const std::vector<Case> cases = {
        {{"_refln_F_squared_meas"}, 1},
        {{"_refln_F_meas"}, 0},
        {{"_refln_F_meas", "_refln_F_squared_meas"}, 1},   // the later item wins
        {{"_refln_F_squared_meas", "_refln_F_meas"}, 0},
        {{"_refln_F_calc"}, 1},                           // neither: F squared
    };
    for (const auto& c : cases) {
        std::vector<std::string> text = {"data_test", "loop_"};
        text.insert(text.end(), c.items.begin(), c.items.end());
        text.push_back("_refln_observed_status");
        text.push_back("_refln_F_meas");  // after the status item: not looked at
        Scratch_Dir::write("publish.fcf", text);
        EXPECT_EQ(fsq_flag(), c.expected) << c.items.back();
    }
}

TEST(ReflectionHelpers, UpperCaseAndNearestIntegers) {
    zept::Text<12> t("friedel 1/z");
    zept::string_utilities::ucase(t);  // how the programs upper-case their answers
    EXPECT_EQ(t, "FRIEDEL 1/Z");
    EXPECT_EQ(nint(2.5F), 3);
    EXPECT_EQ(nint(-2.5F), -3);
    EXPECT_EQ(nint(-0.49F), 0);
    EXPECT_EQ(nint(NAN), 0);
    EXPECT_EQ(nint(1e20F), INT32_MAX);
    EXPECT_EQ(nint(2147483520.0F), 2147483520);  // the largest float below 2^31
    EXPECT_EQ(nint(-2147483520.0F), -2147483520);
    // Halves away from zero for every size of value: the floats on either
    // side of each half.
    for (float x : {0.5F, 1.5F, 2.5F, 1048575.5F, 4194303.5F, 8388607.5F})
        for (float y : {std::nextafter(x, 0.0F), x, std::nextafter(x, 1e30F)})
            for (float v : {y, -y}) EXPECT_EQ(nint(v), std::lround(v)) << v;
}

// The records made straight from the field editors are the formatter's, and
// whatever the direct path cannot take (groups, positioning, a count of
// values that is not the format's) goes to the formatter.
TEST(ReflectionHelpers, RowsOfAFormatAreTheFormattersRecords) {
    namespace io = zept::io;
    using V = std::vector<io::OutValue>;
    const auto i = [](int x) { return io::detail::out_value(x); };
    const auto f = [](float x) { return io::detail::out_value(x); };
    const auto d = [](double x) { return io::detail::out_value(x); };
    const struct {
        const char* format;
        V values;
    } cases[] = {
        {"(6i4,7f12.2,f12.4)", {i(1), i(-2), i(30), i(-1), i(2), i(-30), f(364.04F), f(-5054.06F), f(0.0F),
                                f(1e9F), f(-0.005F), f(NAN), f(INFINITY), f(-1.29882F)}},
        {"(3i4,6f10.2,\"  \",2f10.4)", {i(12345), i(0), i(-999), f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8)}},
        {"(3i4,2f12.2,G12.4)", {i(1), i(2), i(3), f(0.5F), f(0.25F), f(4.3680E-05F)}},
        {"(3i4,2f12.2,G12.4)", {i(1), i(2), i(3), f(0.5F), f(0.25F), f(1e12F)}},
        {"(i4,2f12.5,g12.4)", {i(7), d(0.1), d(-1e-7), d(123456.789)}},
        {"('row',i4,' end')", {i(5)}},
        {"(i4,f8.2)", {i(1)}},                          // fewer values: the record stops
        {"(i4,f8.2)", {i(1), f(2), i(3), f(4)}},        // more values: a second record
        {"(2(i4,f8.2))", {i(1), f(2), i(3), f(4)}},     // a group
        {"(i4,2x,f8.2,t2,i2)", {i(1), f(2), i(3)}},     // positioning
    };
    for (const auto& c : cases) {
        const io::Format format(c.format);
        ASSERT_TRUE(format.ok()) << c.format;
        std::string expected = "before\n";
        io::format_write(format, c.values, expected, "\n");
        std::string got = "before\n";
        format_row(format, record_fields(format), c.values, got);
        EXPECT_EQ(got, expected) << c.format;
    }
}

}  // namespace
