// The setting-equivalence table: fill and release, the texts as stored, and
// the transformations read as operators: determinants that match the
// lattices of the groups, and Schoenflies symbols that follow the point
// groups of the settings catalogue.
#include "zept_sym_table.hpp"
#include "jones_text.hpp"
#include "table_fixtures.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

namespace st = zept::symmetry_tables;

// The helper receives the table, its fill and release functions, the row count 230 and same, which
// compares all five text fields of two rows.
TEST(SystemEquiv, FillAllocatesOnceRefillsAndReleases) {
    const auto same = [](const st::System_Equiv_Type& a, const st::System_Equiv_Type& b) {
        return a.schoenflies_symbol == b.schoenflies_symbol && a.ml_setting == b.ml_setting &&
               a.ko_setting == b.ko_setting && a.bc_setting == b.bc_setting && a.za_setting == b.za_setting;
    };
    zept::test::expect_fill_cycle(st::system_equiv, st::set_system_equiv, st::remove_system_equiv, 230, same);
}

// Row 0 is group 1. view() compares whole fields, so the Schoenflies field is six characters wide
// and the KO, BC and ZA texts begin with a blank.
TEST(SystemEquiv, TextsAsStored) {
    st::set_system_equiv();
    const auto& r1 = st::system_equiv[0];
    EXPECT_EQ(r1.schoenflies_symbol.view(), "C1_1  ");
    EXPECT_EQ(r1.ml_setting, "x,y,z");
    for (auto t : {r1.ko_setting.view(), r1.bc_setting.view(), r1.za_setting.view()}) EXPECT_EQ(zept::trim_right(t), " x,y,z");
    const auto& r230 = st::system_equiv[229];
    EXPECT_EQ(r230.schoenflies_symbol, "O10_h");
    EXPECT_EQ(r230.bc_setting, " y+z,x+z,x+y");
    // texts that fill their fields
    EXPECT_EQ(st::system_equiv[47].ml_setting.view(), "x-1/4,y-1/4,z-1/4");
    EXPECT_EQ(st::system_equiv[47].za_setting.view(), " x-1/4,y-1/4,z-1/4");
    EXPECT_EQ(st::system_equiv[69].bc_setting.view(), " x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8");
    // "C22_2v" takes the same six characters that "C1_1  " fills with two blanks.
    EXPECT_EQ(st::system_equiv[45].schoenflies_symbol.view(), "C22_2v");
    EXPECT_EQ(st::system_equiv[73].schoenflies_symbol.view(), "D28_2h");
    // a leading blank before a letter in the KO, BC and ZA columns, none in ML
    for (int n = 1; n <= 230; ++n) {
        const auto& r = st::system_equiv[n - 1];
        EXPECT_NE(r.ml_setting[0], ' ') << n;
        // Groups 38 to 41 and 57 keep the blank in the KO column even where the next character is
        // not a letter.
        const bool kept_blank = (n >= 38 && n <= 41) || n == 57;
        for (auto t : {r.ko_setting.view(), r.bc_setting.view(), r.za_setting.view()}) {
            // A blank first character is skipped, so the character after it decides whether a
            // blank was due.
            const char first = t[0] == ' ' ? t[1] : t[0];
            const bool blank_expected = std::isalpha(static_cast<unsigned char>(first)) ||
                                        (kept_blank && t.data() == r.ko_setting.data());
            EXPECT_EQ(t[0] == ' ', blank_expected) << n << " \"" << zept::trim_right(t) << '"';
        }
    }
}

TEST(SystemEquiv, TransformationsHaveTheDeterminantsOfTheirCells) {
    st::set_system_equiv();
    st::set_spgr_info();
    std::map<int, char> lattice;  // lattice letter of the standard setting
    // emplace keeps the first row met for each number, so the letter comes from the first
    // catalogue row of that number.
    for (const auto& row : st::spgr_info) lattice.emplace(row.number, row.hm_symbol[0]);
    const std::set<int> swapping_ko = {26, 30, 62, 63, 64};
    for (int n = 1; n <= 230; ++n) {
        const auto& r = st::system_equiv[n - 1];
        const char l = lattice.at(n);
        // Lattice points per cell: F gives 4, R 3, P 1, and A, B, C or I 2.
        const int centred = l == 'F' ? 4 : l == 'R' ? 3 : l == 'P' ? 1 : 2;
        // Expected determinants: ML is always 1. KO is 3 for R groups and -1 for the five listed
        // numbers, and 1 otherwise. BC is the lattice-point count. ZA is 3 for R groups and 1
        // otherwise.
        const int expected[4] = {1, l == 'R' ? 3 : swapping_ko.count(n) ? -1 : 1, centred, l == 'R' ? 3 : 1};
        const std::string_view texts[4] = {r.ml_setting, r.ko_setting, r.bc_setting, r.za_setting};
        for (int k = 0; k < 4; ++k) {
            const auto op = zept::test::read_jones(texts[k]);
            ASSERT_TRUE(op.has_value()) << n << " " << texts[k];
            EXPECT_EQ(zept::test::determinant(op->rot), expected[k]) << n << " \"" << zept::trim_right(texts[k]) << '"';
            for (int c : op->num) {
                // The numerators are over 24, so -45/24 is -15/8 and 18/24 is 3/4.
                EXPECT_GE(c, -45) << n;  // -15/8
                EXPECT_LE(c, 18) << n;   // 3/4
            }
        }
    }
}

TEST(SystemEquiv, SchoenfliesSymbolsNumberTheGroupsOfEachPointGroup) {
    st::set_system_equiv();
    st::set_spgr_info();
    // point-group index of each number's first row, with the orientations of
    // one crystal class merged
    const std::map<int, int> same_class = {{8, 7}, {9, 7}, {17, 16}, {24, 21}, {25, 22}, {26, 23}, {33, 32}};
    std::map<int, int> klass;
    for (const auto& row : st::spgr_info) {
        const int pg = row.point_group_index;
        // emplace keeps the point-group class of the first row of each number.
        klass.emplace(row.number, same_class.count(pg) ? same_class.at(pg) : pg);
    }
    std::map<std::string, int> seen;  // Schoenflies class -> last superscript
    std::map<std::string, int> class_of;
    for (int n = 1; n <= 230; ++n) {
        const std::string s(st::system_equiv[n - 1].schoenflies_symbol.trimmed());
        // the letter, the superscript, then "_" and the subscript if any
        std::size_t k = 1;
        while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
        // "C22_2v" splits into digits "22" and name "C_2v", and "C1_1" into "1" and "C_1".
        const std::string digits = s.substr(1, k - 1), name = s.substr(0, 1) + s.substr(k);
        ASSERT_FALSE(digits.empty()) << s;
        // ++seen[name] starts from 0 for a new name, so superscripts must run 1, 2, 3 and so on
        // per name in group-number order, and "C22_2v" must be the 22nd group named C_2v.
        EXPECT_EQ(std::stoi(digits), ++seen[name]) << n << " " << s;
        // emplace keeps the class of the first group with this name, and every later group with
        // that name must share it.
        const auto [it, inserted] = class_of.emplace(name, klass.at(n));
        EXPECT_EQ(it->second, klass.at(n)) << n << " " << s;
    }
    EXPECT_EQ(class_of.size(), 32u);
    std::set<int> classes;
    for (const auto& [name, c] : class_of) classes.insert(c);
    // Thirty-two names onto thirty-two distinct classes make the mapping one-to-one.
    EXPECT_EQ(classes.size(), 32u);
}
