// The readers of design.m and normal0.m over the layouts that the number of
// parameters decides, and the free-form values they take.
#include "free_values.hpp"
#include "scratch_dir.hpp"
#include "thread_count.hpp"
#include "zelmor.hpp"

#include "zept_io.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using zept::test::Scratch_Dir;
using namespace zept::zelmor;

// A value that shows its place: row i, column k.
float value(std::size_t i, std::size_t k) { return static_cast<float>(i) * 100.0F + static_cast<float>(k) + 0.25F; }

std::string g16(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%16.8G", static_cast<double>(v));
    return buf;
}

// design.m as CRYSTALS punches it: a reflection's derivatives five to a
// record with "..." continuations, a restraint's one to a record.
std::vector<std::string> design_text(std::size_t npar, std::size_t nref, std::size_t nrestr) {
    std::vector<std::string> r = {"a=["};
    for (std::size_t i = 1; i <= nref; ++i) {
        r.push_back(" %   1   2   3");
        for (std::size_t k = 1; k <= npar; k += 5) {
            std::string rec;
            for (std::size_t c = k; c < k + 5 && c <= npar; ++c) rec += g16(value(i, c));
            r.push_back(rec + (k + 5 <= npar ? " ..." : ""));
        }
    }
    for (std::size_t i = nref + 1; i <= nref + nrestr; ++i) {
        // A record may hold further numbers: only its first is taken.
        for (std::size_t k = 1; k <= npar; ++k) r.push_back(g16(value(i, k)) + (k < npar ? " 9.0 ..." : ""));
        r.push_back(" % restraint");
    }
    r.push_back("];");
    return r;
}

// normal0.m: rows of five values, then six to a record, the rest ended by
// ";" ("];" in the last row), after the normal matrix and the marker.
std::vector<std::string> normal_text(std::size_t npar) {
    std::vector<std::string> r = {"%  " + std::to_string(npar), "N={};", "VC={};", "N{length(N)+1} = [", "  1.0 ];",
                                  "VC{length(VC)+1} = ["};
    for (std::size_t i = 1; i <= npar; ++i) {
        std::vector<std::string> recs;
        std::string rec;
        for (std::size_t k = 1; k <= npar; ++k) {
            rec += g16(value(i, k));
            if (k == 5 || (k > 5 && (k - 5) % 6 == 0)) {
                recs.push_back(rec);
                rec.clear();
            }
        }
        if (!rec.empty()) recs.push_back(rec);
        for (std::size_t p = 0; p < recs.size(); ++p)
            r.push_back(recs[p] + (p + 1 < recs.size() ? "..." : (i == npar ? "];" : ";")));
    }
    r.push_back("VC=collectBlocks(VC);");
    return r;
}

class MatrixReaders : public testing::Test {
protected:
    Scratch_Dir dir{ZELMOR_SCRATCH "/unit"};
};

TEST_F(MatrixReaders, DesignMatrixInEveryLayout) {
    for (std::size_t npar : {5U, 6U, 10U, 11U, 12U})
        for (std::size_t nrestr : {0U, 2U}) {
            const std::size_t nref = 3;
            Scratch_Dir::write("design.m", design_text(npar, nref, nrestr));
            Design_Matrix_Type a;
            a.allocate(nref + nrestr, npar);
            read_design_dot_m(static_cast<int>(npar), nref, static_cast<int>(nrestr), a);
            for (std::size_t i = 1; i <= nref + nrestr; ++i)
                for (std::size_t k = 1; k <= npar; ++k)
                    ASSERT_EQ(a(i, k), value(i, k)) << "npar " << npar << ", nrestr " << nrestr << ", A(" << i << ","
                                                    << k << ")";
        }
}

TEST_F(MatrixReaders, InverseNormalMatrixInEveryLayout) {
    for (std::size_t npar : {5U, 6U, 10U, 11U, 12U, 17U, 37U, 70U}) {
        Scratch_Dir::write("normal0.m", normal_text(npar));
        Normal_Matrix_Type m;
        m.allocate(npar);
        read_inm(static_cast<int>(npar), m);
        for (std::size_t i = 1; i <= npar; ++i)
            for (std::size_t j = 1; j <= npar; ++j)
                ASSERT_EQ(m(i, j), value(i, j)) << "npar " << npar << ", M(" << i << "," << j << ")";
    }
}

// Fields of every form the edit descriptor G16.8 reads: the plain numbers
// that are read straight and the others (no point, blanks within, a sign
// for an exponent letter, blank fields) give what the record formatter
// gives.
TEST_F(MatrixReaders, InverseNormalMatrixFieldsReadAsTheFormatterReadsThem) {
    const std::vector<std::vector<std::string>> fields = {
        {"1.2345678E-01", "-0.98765432", "12345678", "  1.2 34", ""},
        {"1.0+05", "-7.5D-03", "+.5", "-0.", "12."},
        {"", "1.0e38", "-1E-40", "000000001.50000", "3.25   "},
        {"0.33333333", "0.66666667", "1.0000000", "1.2345678E+20", "-3"},
        {"-0.0", "1.0e-45", "9.9999999E-01", "99999999.", "-.000001"},
    };
    std::vector<std::string> rows;
    for (const auto& f : fields) {
        std::string r;
        for (const auto& x : f) r += std::string(16 - x.size(), ' ') + x;
        rows.push_back(r);
    }
    std::vector<std::string> text = {"VC{length(VC)+1} = ["};
    for (std::size_t i = 0; i < rows.size(); ++i) text.push_back(rows[i] + (i + 1 < rows.size() ? ";" : "];"));
    Scratch_Dir::write("normal0.m", text);
    Normal_Matrix_Type m;
    m.allocate(5);
    read_inm(5, m);
    static const zept::io::Format five("(5G16.8)");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<float> expected(5, 0.0F);
        ASSERT_EQ(zept::io::read_text_fmt(zept::padded(text[i + 1], 129), five, std::span<float>(expected)),
                  zept::io::iostat_ok);
        for (std::size_t j = 0; j < 5; ++j)
            EXPECT_EQ(std::memcmp(&m.v[j * 5 + i], &expected[j], sizeof(float)), 0)
                << "M(" << i + 1 << "," << j + 1 << ") = " << m(i + 1, j + 1) << ", not " << expected[j];
    }
}

TEST_F(MatrixReaders, DamagedInverseNormalMatrixStopsTheRun) {
    Normal_Matrix_Type m;
    m.allocate(4);
    Scratch_Dir::write("normal0.m", normal_text(5));
    EXPECT_EXIT(read_inm(4, m), testing::ExitedWithCode(2), "normal0.m.*at least 5");
    // A marker with a leading blank is not the marker.
    auto text = normal_text(6);
    for (auto& r : text)
        if (r.rfind("VC{", 0) == 0) r = " " + r;
    Scratch_Dir::write("normal0.m", text);
    m.allocate(6);
    EXPECT_EXIT(read_inm(6, m), testing::ExitedWithCode(2), "normal0.m: no record begins with");
    // A file that ends inside a row.
    text = normal_text(12);
    text.resize(text.size() - 3);
    Scratch_Dir::write("normal0.m", text);
    m.allocate(12);
    EXPECT_EXIT(read_inm(12, m), testing::ExitedWithCode(2), "normal0.m: end of file in row 12");
}

TEST_F(MatrixReaders, TruncatedDesignMatrixStopsTheRun) {
    auto text = design_text(7, 4, 1);
    text.resize(9);
    Scratch_Dir::write("design.m", text);
    Design_Matrix_Type a;
    a.allocate(5, 7);
    EXPECT_EXIT(read_design_dot_m(7, 4, 1, a), testing::ExitedWithCode(2), "end of file reading design.m");
}

// The free-form values of the matrix files, one read at a time.
std::vector<float> free_read(const std::vector<std::string>& records, std::size_t n) {
    std::string text;
    for (const auto& r : records) text += r + "\r\n";
    Free_Value_Reader in;
    in.text = text;
    in.file = "values.txt";
    std::vector<float> v(n, -7.0F);
    in.read(v.data(), n);
    return v;
}

TEST_F(MatrixReaders, FreeFormValues) {
    struct Case {
        std::vector<std::string> records;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {{"  1.5  -2.25E+01 3 ..."}, {1.5F, -22.5F, 3.0F}},
        {{"1.0,2.0", "", "  3.0 4.0 5.0"}, {1.0F, 2.0F, 3.0F}},  // continues past record ends
        {{"1.0,,3.0"}, {1.0F, -7.0F, 3.0F}},                    // a null value leaves its target
        {{",2.0 3.0"}, {-7.0F, 2.0F, 3.0F}},
        {{"+1.0D2 1.0d-1 .5"}, {100.0F, 0.1F, 0.5F}},
        {{"1.0 / 9 9"}, {1.0F, -7.0F, -7.0F}},                  // a slash ends the read
        {{"1e-50 -1e-50"}, {0.0F, -0.0F}},  // below single precision: zero
    };
    for (const auto& c : cases) EXPECT_EQ(free_read(c.records, c.expected.size()), c.expected) << c.records[0];
    EXPECT_EXIT(free_read({"1.0 x2 3.0"}, 3), testing::ExitedWithCode(2), "bad value 'x2' in record 1 of values.txt");
    // As in every free-form read, a repeat count is no value and only the
    // space is a blank.
    EXPECT_EXIT(free_read({"2*4.5 1"}, 3), testing::ExitedWithCode(2), "bad value '2\\*4.5'");
    EXPECT_EXIT(free_read({"1.0\t2.0 3.0"}, 3), testing::ExitedWithCode(2), "bad value '1.0\t2.0'");
    EXPECT_EXIT(free_read({"1.0 2.0"}, 3), testing::ExitedWithCode(2), "end of file reading values.txt");
}

// Words that look like numbers but are none ("1.2.3" is 1.23 to the
// library's digit parser) are no values of the matrix files and the
// reflection list: neither the fast paths nor the record formatter's field
// reader take them, and a free-form read names them.  (Their rules are the
// record formatter's: "+4.0" and "1.5+01" are numbers there.)
TEST_F(MatrixReaders, WordsThatLookLikeNumbersAreRefused) {
    float v = 0.0F;
    EXPECT_TRUE(parse_real("+4.0", v));
    EXPECT_TRUE(read_fixed_real("          1.5+01", 8, v));
    EXPECT_EQ(v, 15.0F);
    for (const std::string w : {"1.2.3", "1..2", "0.1.", "1e", "0.1e-", "1E+", ".", "-", "+", "--1", "1.0-"}) {
        SCOPED_TRACE(w);
        EXPECT_FALSE(parse_real(w, v));
        // normal0.m (G16.8) and publish.fcf (F12.2) fields.
        EXPECT_FALSE(read_fixed_real(std::string(16 - w.size(), ' ') + w, 8, v));
        EXPECT_FALSE(read_fixed_real(std::string(12 - w.size(), ' ') + w, 2, v));
        // design.m records, read straight and by the exact reader.
        const std::string record = "  1.0 " + w + " 3.0\n" + std::string(80, ' ') + "\n";
        std::size_t pos = 0;
        float row[3] = {};
        EXPECT_FALSE(read_within_record(record, pos, row, 3));
    }
    EXPECT_EXIT(free_read({"1.0 0.1e- 3.0"}, 3), testing::ExitedWithCode(2),
                "bad value '0.1e-' in record 1 of values.txt");
    // normal0.m names the word and its line, in a record of fields and in
    // the free-form end of a row (which once said the row was short).
    Normal_Matrix_Type m;
    m.allocate(7);
    auto text = normal_text(7);
    text[7].replace(text[7].size() - 16 - 1, 16, "           1.2.3");
    Scratch_Dir::write("normal0.m", text);
    EXPECT_EXIT(read_inm(7, m), testing::ExitedWithCode(2),
                "normal0.m: bad value '1.2.3' on line 8, in row 1 of the matrix");
    text = normal_text(7);
    text[8].replace(0, 16, "           0.1e-");
    Scratch_Dir::write("normal0.m", text);
    EXPECT_EXIT(read_inm(7, m), testing::ExitedWithCode(2),
                "normal0.m: bad value '0.1e-' on line 9, in row 2 of the matrix");
    EXPECT_EXIT(free_read({"1.0 1.2.3 3.0"}, 3), testing::ExitedWithCode(2),
                "bad value '1.2.3' in record 1 of values.txt");
}

// The record formatter's reader takes "Inf", "NaN" and a decimal beyond
// single precision (as an infinity), so that written records read back; no
// value of the matrix files or the reflection list is one, and each would
// pass into every sum of the run.
TEST_F(MatrixReaders, ValuesThatAreNotFiniteAreRefused) {
    float v = 7.0F;
    // (A field without a point has its d decimals: 1E+40 in G16.8 is 1E+32.)
    for (const std::string w : {"NaN", "nan", "Inf", "-Infinity", "1.e39", "-1.0E+40", "3.5D+38", ".1E+40"}) {
        SCOPED_TRACE(w);
        EXPECT_FALSE(parse_real(w, v));
        EXPECT_FALSE(read_fixed_real(std::string(16 - w.size(), ' ') + w, 8, v));
        EXPECT_FALSE(read_fixed_real(std::string(13 - w.size(), ' ') + w, 4, v));
        const std::string record = "  1.0 " + w + " 3.0\n" + std::string(80, ' ') + "\n";
        std::size_t pos = 0;
        float row[3] = {};
        EXPECT_FALSE(read_within_record(record, pos, row, 3));
    }
    EXPECT_EQ(v, 7.0F);
    EXPECT_TRUE(read_fixed_real("  3.4E+38", 4, v));  // the largest decimals still read
    EXPECT_EXIT(free_read({"1.0 1e39 3.0"}, 3), testing::ExitedWithCode(2), "bad value '1e39' in record 1 of values.txt");
    // normal0.m, in a record of fields and in the free-form end of a row.
    Normal_Matrix_Type m;
    m.allocate(7);
    auto text = normal_text(7);
    text[8].replace(0, 16, "         -1.E+45");
    Scratch_Dir::write("normal0.m", text);
    EXPECT_EXIT(read_inm(7, m), testing::ExitedWithCode(2),
                "normal0.m: bad value '-1.E\\+45' on line 9, in row 2 of the matrix");
    text = normal_text(7);
    text[7].replace(text[7].size() - 16 - 1, 16, "             NaN");
    Scratch_Dir::write("normal0.m", text);
    EXPECT_EXIT(read_inm(7, m), testing::ExitedWithCode(2),
                "normal0.m: bad value 'NaN' on line 8, in row 1 of the matrix");
}

}  // namespace

namespace {

// The fast path of the number parser agrees with std::from_chars, the
// correctly rounded conversion, including texts near half-way between two
// floats.
TEST(FreeFormNumbers, AgreeWithCorrectRounding) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> power(-40, 38);
    const char* formats[] = {"%.8G", "%.9g", "%.7E", "%.6f", "%.17g", "%.19g"};
    char buf[64];
    int checked = 0;
    for (int n = 0; n < 200000; ++n) {
        double x = mantissa(rng) * std::pow(10.0, power(rng));
        if (n % 3 == 0) {
            // half-way between a float and the next one
            const auto f = static_cast<float>(x);
            x = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, INFINITY))) / 2.0;
        }
        if (n % 2) x = -x;
        std::snprintf(buf, sizeof buf, formats[n % 6], x);
        float expected = 0.0F;
        const auto r = std::from_chars(buf, buf + std::strlen(buf), expected);
        // Out of range, or an infinity the readers refuse: not this comparison.
        if (r.ec != std::errc() || !std::isfinite(expected)) continue;
        float got = 0.0F;
        ASSERT_TRUE(parse_real(buf, got)) << buf;
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << buf << " gives " << got << ", not " << expected;
        ++checked;
    }
    EXPECT_GT(checked, 150000);
}

}  // namespace

namespace {

// A random number text of one of the forms a matrix file may hold, with the
// text that std::from_chars reads for it (no '+' sign, no D exponent).
struct Number_Text {
    std::string text;
    std::string plain;
};

Number_Text random_number(std::mt19937& rng) {
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> power(-40, 38);
    std::uniform_int_distribution<int> pick(0, 99);
    const char* formats[] = {"%16.8G", "%.8G", "%.9g", "%.7E", "%.6f", "%.12f", "%.17g", "%.19g", "%#.0f", "%.3e"};
    double x = mantissa(rng) * std::pow(10.0, pick(rng) < 70 ? power(rng) / 4 : power(rng));
    // Beyond single precision a value is refused, which is tested apart.
    if (x >= 3.4e38) x /= 10.0;
    if (pick(rng) < 30 && x < 1e38) {
        // half-way between a float and the next one
        const auto f = static_cast<float>(x);
        x = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, INFINITY))) / 2.0;
    }
    if (pick(rng) < 50) x = -x;
    char buf[96];
    std::snprintf(buf, sizeof buf, formats[pick(rng) % 10], x);
    std::string t = buf;
    t.erase(0, t.find_first_not_of(' '));
    Number_Text n{t, t};
    const int change = pick(rng);
    if (change < 8 && t[0] != '-') {
        n.text = "+" + t;
    } else if (change < 16) {
        const auto e = t.find_first_of("eE");
        if (e != std::string::npos) n.text[e] = change < 12 ? 'D' : 'd';
    } else if (change < 22) {
        // leading zeros
        const std::size_t at = t[0] == '-' ? 1 : 0;
        n.text.insert(at, "000");
        n.plain.insert(at, "000");
    }
    return n;
}

// Every path of the value reader (the direct reading of a record, with its
// vector and word-at-a-time parsers, and the exact record scan) gives the
// correctly rounded value of every number, near half-way too.
TEST(FreeFormNumbers, EveryPathGivesTheCorrectlyRoundedValue) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> gap(1, 4);
    std::string text;
    std::vector<float> expected;
    std::vector<bool> known;
    for (int r = 0; r < 20000; ++r) {
        std::string record;
        for (int v = 0; v < 5; ++v) {
            const Number_Text n = random_number(rng);
            record += std::string(static_cast<std::size_t>(gap(rng)), ' ') + n.text;
            float f = 0.0F;
            const auto res = std::from_chars(n.plain.data(), n.plain.data() + n.plain.size(), f);
            known.push_back(res.ec == std::errc() && res.ptr == n.plain.data() + n.plain.size());
            expected.push_back(f);
        }
        text += record + (r % 3 == 0 ? "\n" : r % 3 == 1 ? " ...\r\n" : "\r\n");
    }
    std::vector<float> exact(expected.size(), -7.0F);
    Free_Value_Reader in;
    in.text = text;
    in.file = "values";
    for (std::size_t r = 0; r < expected.size() / 5; ++r) in.read(exact.data() + 5 * r, 5);
    for (Instruction_Set set : usable_instruction_sets()) {
        std::vector<float> direct(expected.size(), -7.0F);
        std::size_t pos = 0;
        for (std::size_t r = 0; r < expected.size() / 5; ++r)
            ASSERT_TRUE(read_within_record(text, pos, direct.data() + 5 * r, 5, set))
                << "record " << r + 1 << ": [" << text.substr(pos, text.find('\n', pos) - pos) << "]";
        EXPECT_EQ(pos, text.size());
        int checked = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(std::memcmp(&direct[i], &exact[i], sizeof(float)), 0) << "value " << i + 1;
            if (!known[i]) continue;
            ASSERT_EQ(std::memcmp(&direct[i], &expected[i], sizeof(float)), 0)
                << "set " << static_cast<int>(set) << ", value " << i + 1 << ": " << direct[i] << ", not "
                << expected[i];
            ++checked;
        }
        EXPECT_GT(checked, 90000);
    }
}

// A design matrix of many rows as CRYSTALS writes it, with `edit` applied
// to the records of some rows.
std::vector<std::string> large_design(std::size_t npar, std::size_t nref, std::size_t nrestr,
                                      const std::function<void(std::size_t, std::vector<std::string>&)>& edit) {
    std::mt19937 rng(5);
    std::normal_distribution<double> value(0.0, 300.0);
    std::vector<std::string> r = {"a=["};
    char buf[32];
    for (std::size_t i = 1; i <= nref + nrestr; ++i) {
        std::vector<std::string> row;
        if (i <= nref) row.push_back(" %   1   2   3");
        std::string rec;
        for (std::size_t k = 1; k <= npar; ++k) {
            std::snprintf(buf, sizeof buf, "%16.8G", value(rng));
            rec += buf;
            if (i > nref) {
                row.push_back(rec + (k < npar ? " ..." : ""));
                rec.clear();
            } else if (k % 5 == 0 || k == npar) {
                row.push_back(rec + (k < npar ? " ..." : ""));
                rec.clear();
            }
        }
        if (i > nref) row.push_back(" % restraint");
        edit(i, row);
        r.insert(r.end(), row.begin(), row.end());
    }
    r.push_back("];");
    return r;
}

// The matrix as the exact reader alone reads it, record by record.
Design_Matrix_Type read_exactly(const std::string& text, std::size_t npar, std::size_t nref, std::size_t nrestr) {
    Design_Matrix_Type a;
    a.allocate(nref + nrestr, npar);
    Free_Value_Reader in;
    in.text = text;
    in.file = "design.m";
    in.skip_record();
    for (std::size_t i = 1; i <= nref; ++i) {
        in.skip_record();
        std::size_t k = 0;
        for (; k + 5 <= npar; k += 5) in.read(a.row(i) + k, 5);
        if (k < npar) in.read(a.row(i) + k, npar - k);
    }
    for (std::size_t i = nref + 1; i <= nref + nrestr; ++i) {
        for (std::size_t k = 0; k < npar; ++k) in.read(a.row(i) + k, 1);
        in.skip_record();
    }
    return a;
}

// The design matrix is read in pieces by several threads, each value
// directly where the layout allows; wherever a file departs from the layout
// the exact reader takes over, and the matrix is the same for any number of
// threads.
TEST_F(MatrixReaders, LargeDesignMatrixReadsAsTheExactReaderDoes) {
    constexpr std::size_t npar = 37, nref = 2500, nrestr = 4;
    using Edit = std::function<void(std::size_t, std::vector<std::string>&)>;
    const std::vector<std::pair<std::string, Edit>> cases = {
        {"layout", [](std::size_t, std::vector<std::string>&) {}},
        {"values over two records", [](std::size_t i, std::vector<std::string>& row) {
             if (i == 1700) {
                 row.insert(row.begin() + 2, row[1].substr(48));
                 row[1].resize(48);
             }
         }},
        {"null values and a slash", [](std::size_t i, std::vector<std::string>& row) {
             if (i == 900) row[3] = "   1.5,,2.5 ,   4.5   5.5 ...";
             if (i == 901) row[2] = "   7.25  / 8.0";
         }},
        {"more values than read", [](std::size_t i, std::vector<std::string>& row) {
             if (i % 97 == 0) row[4] += "  9.0  10.0";
         }},
        {"restraint values over two records", [](std::size_t i, std::vector<std::string>& row) {
             if (i == nref + 2) row.insert(row.begin() + 5, "");
         }},
    };
    for (const auto& [name, edit] : cases) {
        const auto records = large_design(npar, nref, nrestr, edit);
        std::string text;
        for (const auto& r : records) text += r + "\r\n";
        const Design_Matrix_Type expected = read_exactly(text, npar, nref, nrestr);
        Scratch_Dir::write("design.m", records);
        for (int threads : {1, 2, 3, 8}) {
            const zept::test::Thread_Count count(threads);
            Design_Matrix_Type a;
            a.allocate(nref + nrestr, npar);
            read_design_dot_m(npar, nref, nrestr, a);
            ASSERT_EQ(std::memcmp(a.v.data(), expected.v.data(), a.v.size() * sizeof(float)), 0)
                << name << ", " << threads << " threads";
        }
    }
}

// publish.cif may count fewer reflections than design.m holds: the rows
// counted are read, and the pieces of the file beyond them write nothing,
// also when a row departs from the layout (found by fuzzing: the rows read
// ahead were cleared past the end of the matrix).
TEST_F(MatrixReaders, DesignMatrixLongerThanItsCountsReadsTheRowsCounted) {
    constexpr std::size_t npar = 37, nref = 300;
    const auto records = large_design(npar, 2500, 0, [](std::size_t i, std::vector<std::string>& row) {
        if (i == 100) {
            row.insert(row.begin() + 2, row[1].substr(48));
            row[1].resize(48);
        }
    });
    std::string text;
    for (const auto& r : records) text += r + "\r\n";
    const Design_Matrix_Type expected = read_exactly(text, npar, nref, 0);
    Scratch_Dir::write("design.m", records);
    for (int threads : {1, 2, 8}) {
        const zept::test::Thread_Count count(threads);
        Design_Matrix_Type a;
        a.allocate(nref, npar);
        read_design_dot_m(npar, nref, 0, a);
        ASSERT_EQ(std::memcmp(a.v.data(), expected.v.data(), a.v.size() * sizeof(float)), 0) << threads << " threads";
    }
}

// A count of reflections that design.m does not hold reads its rows out of
// step until a value is no number or the file ends; the run then stops on
// that disagreement, which once was "bad value '...' in record N of
// design.m".
TEST_F(MatrixReaders, CountsThatDisagreeWithTheRowsStopTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto records = large_design(12, 40, 3, [](std::size_t, std::vector<std::string>&) {});
    Scratch_Dir::write("design.m", records);
    for (const auto& [nref, nrestr] : {std::pair{41, 3}, std::pair{39, 3}, std::pair{40, 5}}) {
        Design_Matrix_Type a;
        a.allocate(static_cast<std::size_t>(nref + nrestr), 12);
        EXPECT_EXIT(read_design_dot_m(12, nref, nrestr, a), testing::ExitedWithCode(2),
                    "the numbers of reflections and restraints \\(" + std::to_string(nref) + " and " +
                        std::to_string(nrestr) +
                        ", from publish.cif or the answers\\) disagree with the rows of design.m \\(40 and 3\\)");
    }
}

// A design.m cut short stops the run with the message of its last record:
// a large one, read in parallel, and one with restraints, whose counts are
// then not taken to disagree with its rows.
TEST_F(MatrixReaders, DesignMatrixEndingEarlyStopsTheRun) {
    // The threads of the reader do not survive a fork: the run that dies
    // starts afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::size_t nref, nrestr, cut;  // cut: the records left out at the end
    } cases[] = {{3000, 0, 40}, {40, 3, 10}};
    for (const Case& c : cases) {
        auto records = large_design(12, c.nref, c.nrestr, [](std::size_t, std::vector<std::string>&) {});
        records.resize(records.size() - c.cut);
        Scratch_Dir::write("design.m", records);
        Design_Matrix_Type a;
        a.allocate(c.nref + c.nrestr, 12);
        EXPECT_EXIT(read_design_dot_m(12, static_cast<int>(c.nref), static_cast<int>(c.nrestr), a),
                    testing::ExitedWithCode(2),
                    "end of file reading design.m after record " + std::to_string(records.size()));
    }
}

}  // namespace
