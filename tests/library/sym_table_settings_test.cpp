// The space-group settings catalogue: fill and release, every row against
// the operator set that an independent implementation builds from its Hall
// symbol (tests/data/sym_table_settings_reference.tsv, written by
// tools/sym_table_settings_reference.py), and lookups that take the first
// matching row.
#include "zept_sym_table.hpp"
#include "table_fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace st = zept::symmetry_tables;

static_assert(std::is_trivially_copyable_v<st::Spgr_Info_Type>, "a row is a plain value");

namespace {

struct Reference {
    int row = 0;
    std::string hall;
    int number = 0;
    int order = 0;  // operators, centring included
    bool centric = false;
    std::string point_group;
    std::string laue_class;
    std::string hm_symbol;  // same / differs / unknown
};

std::vector<Reference> read_reference() {
    std::vector<Reference> refs;
    for (const auto& f : zept::test::read_tsv("sym_table_settings_reference.tsv")) {
        if (f.size() != 8) continue;
        refs.push_back({std::stoi(f[0]), f[1], std::stoi(f[2]), std::stoi(f[3]), f[4] == "1", f[5], f[6], f[7]});
    }
    return refs;
}

std::string upper(std::string_view s) {
    std::string u(s);
    for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// First row (1-based) whose key matches, scanning from row 1; 0 when none.
template <class Key>
int first_row(Key key) {
    for (std::size_t i = 0; i < st::spgr_info.size(); ++i)
        if (key(st::spgr_info[i])) return static_cast<int>(i) + 1;
    return 0;
}

int row_of_hm(std::string_view hm) {
    return first_row([&](const st::Spgr_Info_Type& r) { return r.hm_symbol == std::string_view(upper(hm)); });
}
int row_of_hall(std::string_view hall) {
    return first_row([&](const st::Spgr_Info_Type& r) { return upper(r.hall_symbol.trimmed()) == upper(hall); });
}
int row_of_number(int n) {
    return first_row([&](const st::Spgr_Info_Type& r) { return r.number == n; });
}

bool same_row(const st::Spgr_Info_Type& a, const st::Spgr_Info_Type& b) {
    return a.number == b.number && a.hm_symbol == b.hm_symbol && a.hall_symbol == b.hall_symbol &&
           a.laue_index == b.laue_index && a.point_group_index == b.point_group_index && a.asu == b.asu &&
           a.setting_choice == b.setting_choice;
}

}  // namespace

TEST(SpgrInfo, FillAllocatesOnceRefillsAndReleases) {
    zept::test::expect_fill_cycle(st::spgr_info, st::set_spgr_info, st::remove_spgr_info, 612, same_row);
}

TEST(SpgrInfo, RowsAtTheEndsAndTheirTexts) {
    st::set_spgr_info();
    const auto& r1 = st::spgr_info[0];
    EXPECT_EQ(r1.number, 1);
    EXPECT_EQ(r1.hm_symbol.view(), "P 1         ");
    EXPECT_EQ(r1.hall_symbol.view(), "P 1             ");
    EXPECT_EQ(r1.setting_choice.view(), "     ");
    EXPECT_EQ(r1.asu, (std::array<std::int32_t, 6>{0, 0, 0, 24, 24, 24}));
    const auto& r611 = st::spgr_info[610];
    EXPECT_EQ(r611.number, 230);
    EXPECT_EQ(r611.hm_symbol, "I A -3 D");
    EXPECT_EQ(r611.hall_symbol, "-I 4bd 2c 3");
    EXPECT_EQ(r611.asu, (std::array<std::int32_t, 6>{-3, -3, 0, 3, 3, 6}));
    EXPECT_EQ(st::spgr_info[611].hm_symbol, "I A 3 D");
    EXPECT_EQ(st::spgr_info[611].hall_symbol, "-I 4bd 2c 3");
    // texts that carry a double quote, an origin shift or fill their field
    EXPECT_EQ(st::spgr_info[503].hall_symbol, "P 3 2\"");
    EXPECT_EQ(st::spgr_info[row_of_hm("P 32 1 2") - 1].hall_symbol, "P 32 2c (0 0 -1)");
    EXPECT_EQ(st::spgr_info[row_of_hm("R -3 C:R") - 1].asu, (std::array<std::int32_t, 6>{6, 6, 6, 30, 30, 18}));
}

TEST(SpgrInfo, LookupsTakeTheFirstMatchingRow) {
    st::set_spgr_info();
    struct Case { std::string key; int row; };
    for (const auto& c : std::vector<Case>{{"I 1 2/C 1", 113}, {"i 1 2/c 1", 113}, {"P 21/C", 126}, {"P 1 21/C 1", 125},
                                           {"R 3", 498}, {"R 3:R", 499}, {"P N N N:1", 283}, {"P N N N", 284},
                                           {"P M 3", 560}, {"P 21 / C", 0}})
        EXPECT_EQ(row_of_hm(c.key), c.row) << c.key;
    for (const auto& c : std::vector<Case>{{"-I 2yc", 113}, {"C 2 2 -1bc", 382}, {"A 2 2 -1ac", 386},
                                           {"B 2 2 -1bc", 390}, {"-p 2ybc", 125}, {"P 3*", 499}})
        EXPECT_EQ(row_of_hall(c.key), c.row) << c.key;
    EXPECT_EQ(st::spgr_info[row_of_number(48) - 1].hm_symbol, "P N N N:1");
    EXPECT_EQ(st::spgr_info[row_of_number(146) - 1].hm_symbol, "R 3");
    EXPECT_EQ(st::spgr_info[row_of_number(146) - 1].setting_choice, "H");
    // every number has rows, in ascending order
    std::set<int> numbers;
    for (std::size_t i = 0; i < st::spgr_info.size(); ++i) {
        numbers.insert(st::spgr_info[i].number);
        if (i > 0) {
            EXPECT_LE(st::spgr_info[i - 1].number, st::spgr_info[i].number) << i + 1;
        }
    }
    EXPECT_EQ(numbers.size(), 230u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 230);
}

// Rows where the catalogue keeps a value that the operator set of its Hall
// symbol does not give; the catalogue's value stands.
//  113: "I 1 2/C 1" is listed under number 13 with the Hall symbol "-I 2yc",
//       whose operators form a setting of number 15.
//  457, 463: the point group of the type (-4m2 for 117, -42m for 122), while
//       the C and F cells turn the axes by 45 degrees.
//  458, 541: boxes smaller than an asymmetric unit of their group ("P -4 N 2"
//       and "P 63 2 2"; the boxes of rows 362, 400, 429 and 477 are large
//       enough but miss part of the cell all the same).
const std::map<int, std::string> catalogue_over_reference = {
    {113, "number"}, {457, "point_group"}, {458, "asu"}, {463, "point_group"}, {541, "asu"}};

TEST(SpgrInfo, EveryRowAgreesWithTheOperatorSetOfItsHallSymbol) {
    st::set_spgr_info();
    const auto refs = read_reference();
    ASSERT_EQ(refs.size(), 612u);
    const std::set<std::string> centric_groups = {"-1", "2/m", "mmm", "4/m", "4/mmm", "-3", "-3m", "-31m",
                                                  "m-3", "6/m", "6/mmm", "m-3m"};
    for (const auto& ref : refs) {
        const auto& row = st::spgr_info[ref.row - 1];
        const auto exception = catalogue_over_reference.find(ref.row);
        const std::string skip = exception == catalogue_over_reference.end() ? "" : exception->second;
        SCOPED_TRACE("row " + std::to_string(ref.row) + " " + std::string(row.hm_symbol.trimmed()));
        ASSERT_EQ(row.hall_symbol.trimmed(), ref.hall);
        if (skip != "number") {
            EXPECT_EQ(row.number, ref.number);
        } else {
            EXPECT_NE(row.number, ref.number);
        }

        ASSERT_GE(row.laue_index, 1);
        ASSERT_LE(row.laue_index, 14);
        ASSERT_GE(row.point_group_index, 1);
        ASSERT_LE(row.point_group_index, 39);
        const std::string laue(st::laue_class[row.laue_index - 1].trimmed());
        const std::string pg(st::point_group[row.point_group_index - 1].trimmed());
        EXPECT_EQ(laue, ref.laue_class);
        if (skip != "point_group") {
            EXPECT_EQ(pg, ref.point_group);
        } else {
            EXPECT_NE(pg, ref.point_group);
        }
        EXPECT_EQ(centric_groups.count(pg) == 1, ref.centric);

        // the Hermann-Mauguin symbol names the same operators where the
        // reference reads it
        EXPECT_NE(ref.hm_symbol, "differs");

        // a box that holds an asymmetric unit has at least 1/order of the cell
        const auto& b = row.asu;
        const long volume = long(b[3] - b[0]) * (b[4] - b[1]) * (b[5] - b[2]);
        if (skip != "asu") {
            EXPECT_GE(volume * ref.order, 24L * 24 * 24);
        } else {
            EXPECT_LT(volume * ref.order, 24L * 24 * 24);
        }
    }
}

TEST(SpgrInfo, ShortSymbolAndCubicTwinsRepeatTheRowBefore) {
    st::set_spgr_info();
    int twins = 0;
    for (std::size_t i = 1; i < st::spgr_info.size(); ++i) {
        const auto& prev = st::spgr_info[i - 1];
        const auto& row = st::spgr_info[i];
        if (row.hall_symbol != prev.hall_symbol || row.number != prev.number) continue;
        ++twins;
        EXPECT_EQ(row.laue_index, prev.laue_index) << i + 1;
        EXPECT_EQ(row.point_group_index, prev.point_group_index) << i + 1;
        EXPECT_EQ(row.asu, prev.asu) << i + 1;
        EXPECT_EQ(row.setting_choice, prev.setting_choice) << i + 1;
    }
    EXPECT_GT(twins, 0);
}
