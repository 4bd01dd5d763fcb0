// The table of special Wyckoff positions: fill and release, the keys and
// their numbers of positions (tests/data/sym_table_wyckoff_counts.tsv), and
// the text form of every representative and its reading by the operator-text
// reader.
#include "zept_sym_table.hpp"
#include "table_fixtures.hpp"
#include "jones_text.hpp"
#include "zept_symmetry.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>

namespace st = zept::symmetry_tables;

// Fails the build if a row stops being trivially copyable, for instance by gaining a member with
// its own copy or destructor.
static_assert(std::is_trivially_copyable_v<st::Wyckoff_Info_Type>, "a row is a plain value");

namespace {

// Rows match only when key, count and the whole array of representative slots are equal; the
// fill-cycle fixture uses this as its row comparison.
bool same_row(const st::Wyckoff_Info_Type& a, const st::Wyckoff_Info_Type& b) {
    return a.hm_symbol == b.hm_symbol && a.num_positions == b.num_positions && a.representatives == b.representatives;
}

// Row (1-based) of the first key equal to the symbol, compared exactly; 0 when none.
int row_of(std::string_view symbol) {
    // Scans in row order, so a repeated key would give its first row; 1-based so that 0 can mean
    // absent, and callers subtract 1 before indexing.
    for (std::size_t i = 0; i < st::wyckoff_info.size(); ++i)
        if (st::wyckoff_info[i].hm_symbol == symbol) return static_cast<int>(i) + 1;
    return 0;
}

int gcd(int a, int b) { return std::gcd(a, b); }

// One component: a constant in [0, 1) in lowest terms, or a variable with an
// optional sign and multiplier, optionally followed by "+" and such a constant.
bool component_ok(const std::string& c) {
    // Constants use single digits, so 1/12 fails. A constant has no sign and may only follow the
    // variable, so -1/2, +x and 1/2+x fail. For "-2x+1/4", group 4 holds -2x and groups 5 and 6
    // hold 1 and 4.
    static const std::regex form(R"(^(?:(0)|([1-8])/([2-8])|(-?[2]?[xyz])(?:\+([1-8])/([2-8]))?)$)");
    std::smatch m;
    if (!std::regex_match(c, m, form)) return false;
    // Groups 2 and 5 hold the numerators of a lone constant and of an added one, and the next
    // group holds each denominator; 2/4 fails on gcd 2, and 3/2 fails on num >= den.
    for (int k : {2, 5}) {
        if (!m[k].matched) continue;
        const int num = std::stoi(m[k].str()), den = std::stoi(m[k + 1].str());
        if (num >= den || gcd(num, den) != 1) return false;
    }
    return true;
}

bool text_form_ok(std::string_view text) {
    std::vector<std::string> parts;
    std::stringstream ss{std::string(text)};
    for (std::string p; std::getline(ss, p, ',');) parts.push_back(p);
    // getline yields no empty field after a trailing comma, so "x,x,1/2," splits into three parts
    // and only the last-character check rejects it.
    if (parts.size() != 3 || text.back() == ',') return false;
    for (const auto& p : parts)
        if (!component_ok(p)) return false;
    return true;
}

}  // namespace

// Passes the shared fixture the table, its fill and release functions, the expected 273 rows and
// same_row.
TEST(WyckoffInfo, FillAllocatesOnceRefillsAndReleases) {
    zept::test::expect_fill_cycle(st::wyckoff_info, st::set_wyckoff_info, st::remove_wyckoff_info, 273, same_row);
}

TEST(WyckoffInfo, KeysAndCountsInRowOrder) {
    st::set_wyckoff_info();
    std::size_t row = 0;
    for (const auto& f : zept::test::read_tsv("sym_table_wyckoff_counts.tsv")) {
        ASSERT_EQ(f.size(), 2u);
        // Stops before indexing past the table when the file has more records than rows; the final
        // row check catches a file with fewer.
        ASSERT_LT(row, st::wyckoff_info.size());
        const auto& r = st::wyckoff_info[row++];
        // Keys are compared trimmed, so padding in the stored field does not count.
        EXPECT_EQ(r.hm_symbol.trimmed(), f[0]) << row;
        EXPECT_EQ(r.num_positions, std::stoi(f[1])) << row;
    }
    EXPECT_EQ(row, 273u);
}

TEST(WyckoffInfo, KeysAreDistinctCatalogueSymbols) {
    st::set_wyckoff_info();
    st::set_spgr_info();
    std::set<std::string> keys, catalogue;
    for (const auto& r : st::spgr_info) catalogue.emplace(r.hm_symbol.trimmed());
    int previous_number = 0;
    for (const auto& r : st::wyckoff_info) {
        const std::string key(r.hm_symbol.trimmed());
        EXPECT_TRUE(keys.insert(key).second) << key;
        EXPECT_EQ(catalogue.count(key), 1u) << key;
        // rows follow the space-group numbers
        int number = 0;
        // The first catalogue row with the key gives the number; it stays 0 if none matches.
        for (const auto& c : st::spgr_info)
            if (c.hm_symbol == std::string_view(key)) {
                number = c.number;
                break;
            }
        // Non-decreasing rather than strictly increasing, since several settings share one number.
        EXPECT_GE(number, previous_number) << key;
        previous_number = number;
    }
    // The sum is 273, the table's row count, so every row has its own key.
    EXPECT_EQ(keys.size(), 230u + 12u + 24u + 7u);
}

TEST(WyckoffInfo, RepresentativesAreInTheTextFormAndBlankBeyondTheCount) {
    st::set_wyckoff_info();
    int zero_rows = 0;
    for (const auto& r : st::wyckoff_info) {
        SCOPED_TRACE(std::string(r.hm_symbol.trimmed()));
        // Counts must lie in 0..26 because each row has 26 representative slots.
        ASSERT_GE(r.num_positions, 0);
        ASSERT_LE(r.num_positions, 26);
        zero_rows += r.num_positions == 0;
        for (int k = 0; k < 26; ++k) {
            const auto& t = r.representatives[k];
            // Slots past the count must be blank; filled ones start in the first column, and
            // text_form_ok sees only trimmed text.
            if (k >= r.num_positions) {
                EXPECT_TRUE(t.is_blank()) << k + 1;
                continue;
            }
            EXPECT_NE(t[0], ' ');
            EXPECT_TRUE(text_form_ok(t.trimmed())) << '"' << t.trimmed() << '"';
        }
    }
    EXPECT_EQ(zero_rows, 13);
    // -x+1/2 is a signed variable with an added constant, and 2x is a multiplied variable.
    EXPECT_TRUE(text_form_ok("x,-x+1/2,1/4"));
    EXPECT_TRUE(text_form_ok("x,2x,1/4"));
    // A bare 1 matches no branch, x+0 fails because 0 cannot be added, and "x, 0,0" fails on its
    // space.
    for (const char* bad : {"x,x,1/2,", "1/2,0", "0,0,2/4", "0,0,1", "x+0,0,0", "1/2+x,0,0", "+x,0,0", "0,0,-1/2",
                            "x, 0,0", "0,0,1/12"})
        EXPECT_FALSE(text_form_ok(bad)) << bad;
}

TEST(WyckoffInfo, LookupsByKeyAreExact) {
    st::set_wyckoff_info();
    EXPECT_EQ(row_of("P 1"), 1);
    EXPECT_EQ(st::wyckoff_info[0].num_positions, 0);
    // P M M M fills all 26 slots.
    const int pmmm = row_of("P M M M");
    ASSERT_GT(pmmm, 0);
    EXPECT_EQ(st::wyckoff_info[pmmm - 1].num_positions, 26);
    EXPECT_EQ(st::wyckoff_info[pmmm - 1].representatives[25], "x,y,1/2");
    // Colon-suffixed settings are keys of their own, separate from the plain symbol.
    for (const char* key : {"C 2/M", "A 2/M", "I 2/M", "P N N N:1", "P N N N", "R 3 2", "R 3 2:R"})
        EXPECT_GT(row_of(key), 0) << key;
    EXPECT_NE(row_of("R 3 2"), row_of("R 3 2:R"));
    EXPECT_EQ(st::wyckoff_info[row_of("R 3:R") - 1].representatives[0], "x,x,x");
    EXPECT_EQ(st::wyckoff_info[row_of("R 3") - 1].representatives[0], "0,0,z");
    // Matching is exact, so a full monoclinic symbol, lowercase or a doubled space finds no row,
    // while the short P 21/C does.
    for (const char* key : {"P 1 21/C 1", "P 21 2 2", "p 21/c", "P  21/C"}) EXPECT_EQ(row_of(key), 0) << key;
    EXPECT_EQ(st::wyckoff_info[row_of("P 21/C") - 1].num_positions, 4);
    EXPECT_EQ(st::wyckoff_info[row_of("I 2/M") - 1].representatives[4], "3/4,1/4,3/4");
}

TEST(WyckoffInfo, TheOperatorTextReaderReadsEveryRepresentative) {
    namespace cs = zept::crystallographic_symmetry;
    st::set_wyckoff_info();
    for (const auto& r : st::wyckoff_info) {
        for (int k = 0; k < r.num_positions; ++k) {
            const auto text = r.representatives[k].view();
            SCOPED_TRACE(std::string(zept::trim_right(text)));
            zept::Mat3i rot{};
            zept::Vec3f tr{};
            cs::read_xsym(text, 1, rot, &tr);
            // a special position reads as an operator with a singular matrix,
            // which the reader reports; nothing else may fail
            EXPECT_TRUE(cs::err_symm);
            // The report starts with a space, so 28 characters reach "wrong"; the rest of the
            // message is not checked.
            EXPECT_EQ(cs::err_symm_mess.view().substr(0, 28), " The above operator is wrong");
            // The fixture's Jones reader gives the reference rotation and the translation in
            // 24ths, so 1/4 reads as 6 and is compared with 0.25.
            const auto expected = zept::test::read_jones(text);
            ASSERT_TRUE(expected.has_value());
            EXPECT_EQ(rot, expected->rot);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(tr[i], expected->num[i] / 24.0, 1e-6);
        }
    }
    // Runs after the loop, which leaves err_symm set in shared state that later tests read.
    cs::init_err_symm();
}
