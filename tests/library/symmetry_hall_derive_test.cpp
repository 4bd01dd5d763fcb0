// The Hall symbol spelt from the reduced operators of a group: worked cases
// of the notation, and every setting of the catalogue, whose derived symbol
// must describe the group cctbx builds for that setting
// (tools/gen_spacegroup_fixtures.py).
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include "group_from_ops.hpp"
#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace cs = zept::crystallographic_symmetry;
namespace tab = zept::symmetry_tables;
namespace fx = symmetry_fixture;

namespace {

struct Case {
    std::vector<std::string> ops;
    std::string lattice;
    int centre;
    zept::Vec3f centre_at;
    std::string hall;    // as stored, leading blank included
    std::string hm;      // the catalogue's symbol, or "" when no row holds it
};

cs::Space_Group_Type record(const Case& c) {
    cs::Space_Group_Type g = group_from_ops::group(c.ops, c.lattice, {});
    g.centre_code = c.centre;
    g.centre_at = c.centre_at;
    return g;
}

const char* const dq = "\"";

TEST(HallFromGenerators, WorkedCases) {
    const std::vector<std::string> r622 = {"x,y,z",     "x-y,x,z",  "-y,x-y,z", "-x,-y,z",  "-x+y,-x,z", "y,-x+y,z",
                                           "-y,-x,-z", "x-y,-y,-z", "x,x-y,-z", "y,x,-z",   "-x+y,y,-z", "-x,-x+y,-z"};
    const std::vector<std::string> r23 = {"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z", "z,x,y",  "z,-x,-y",
                                          "-z,-x,y", "-z,x,-y", "y,z,x", "-y,z,-x", "y,-z,-x", "-y,-z,x"};
    const std::vector<Case> cases = {
        {{"x,y,z"}, "P", 1, {}, " P 1", "P 1"},
        {{"x,y,z"}, "P", 2, {}, "-P 1", "P -1"},
        {{}, "P", 2, {}, "-P 1", "P -1"},
        {{"x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z+1/2", "x+1/2,-y+1/2,-z"}, "P", 1, {}, " P 2ac 2ab", "P 21 21 21"},
        {{"x,y,z", "-x,y+1/2,-z+1/2"}, "P", 2, {}, "-P 2ybc", "P 1 21/C 1"},
        {{"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z", "x,-y,-z", "-x,y,-z", "y,x,-z", "-y,-x,-z"},
         "P", 0, {0.25F, 0.25F, 0.25F}, " P 4 2 -1n", "P 4/N N C:1"},
        {{"x,y,z", "x-y,x,z+1/6", "-y,x-y,z+1/3", "-x,-y,z+1/2", "-x+y,-x,z+2/3", "y,-x+y,z+5/6"},
         "P", 1, {}, " P 61", "P 61"},
        {{"x,y,z", "x-y,x,z+1/2", "-y,x-y,z", "-x,-y,z+1/2", "-x+y,-x,z", "y,-x+y,z+1/2"}, "P", 1, {}, " P 6c", "P 63"},
        {{"x,y,z", "-y,x-y,z+1/3", "-x+y,-x,z+2/3"}, "P", 1, {}, " P 31", "P 31"},
        {{"x,y,z", "-y,x,z+1/4", "-x,-y,z+1/2", "y,-x,z+3/4"}, "P", 1, {}, " P 4w", "P 41"},
        {{"x,y,z", "-y,x,z+3/4", "-x,-y,z+1/2", "y,-x,z+1/4"}, "P", 1, {}, " P 4cw", "P 43"},
        {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, "P", 1, {}, " P 3 2", "P 3 1 2"},
        {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"},
         "P", 1, {}, std::string(" P 3 2") + dq, "P 3 2 1"},
        {r622, "P", 1, {}, " P 6 2", "P 6 2 2"},
        {r23, "P", 1, {}, " P 2 2 3", "P 2 3"},
        {{"x,y,z", "z,x,y", "y,z,x"}, "P", 1, {}, " P 3*", "R 3:R"},
        {{"x,y,z", "-y,x-y,z", "-x+y,-x,z"}, "R", 1, {}, " R 3", "R 3"},
        {{"x,y,z", "-y+1/2,x,z+3/4", "-x+1/2,-y+1/2,z+1/2", "y,-x+1/2,z+1/4"}, "I", 1, {}, " I 4bw", "I 41"},
        {{"x,y,z", "-x+1/2,y+1/2,-z"}, "C", 1, {}, " C 2y", "C 1 2 1"},
        {{"x,y,z", "-x,-y,z", "-x,y,z", "x,-y,z"}, "P", 1, {}, " P 2 -2", "P M M 2"},
        {{"x,y,z", "-x,-y,z", "-x,y,z", "x,-y,z"}, "P", 2, {}, "-P 2 2", "P M M M"},
        {{"x,y,z", "y,-x,-z", "-x,-y,z", "-y,x,-z"}, "P", 1, {}, " P -4", "P -4"},
        // Without the inversion the signs of two mirrors both count.
        {{"x,y,z", "-x,y,-z", "-x,y,z", "x,y,-z"}, "P", 1, {}, " P -2 -2", "P M 2 M"},
        // On rhombohedral axes the diagonal axis written is the one about z.
        {{"x,y,z", "z,x,y", "-y,-x,-z", "y,z,x", "-z,-y,-x", "-x,-z,-y"}, "P", 1, {}, " P 3* 2", "R 3 2:R"},
        {{"x,y,z", "z,x,y", "y+1/2,x+1/2,z+1/2", "y,z,x", "z+1/2,y+1/2,x+1/2", "x+1/2,z+1/2,y+1/2"}, "P", 1, {}, " P 3* -2n", "R 3 C:R"},
        {{"x,y,z"}, "P", 0, {0.25F, 0.0F, 0.0F}, " P 1 -1a", ""},
        {{"x,y,z"}, "P", 7, {}, "  1", ""},
    };
    tab::set_spgr_info();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hall);
        cs::Space_Group_Type g = record(c);
        const cs::Space_Group_Type before = g;
        zept::Text<20> text = "previous";
        cs::init_err_symm();
        cs::get_hallsymb_from_gener(g, text);
        EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(g.hall_symbol.trimmed(), c.hall);
        EXPECT_EQ(text.trimmed(), c.hall);
        if (c.hm.empty()) {
            EXPECT_EQ(g.hm_symbol, before.hm_symbol);
            EXPECT_EQ(g.number, before.number);
        } else {
            EXPECT_EQ(g.hm_symbol.trimmed(), c.hm);
        }
        // The operators themselves are never touched.
        for (int k = 0; k < g.multiplicity; ++k) EXPECT_EQ(g.ops[k].rot, before.ops[k].rot);
    }
}

TEST(HallFromGenerators, CatalogueFieldsOfTheRowFound) {
    cs::Space_Group_Type g = record({{"x,y,z", "-x,y+1/2,-z+1/2"}, "P", 2, {}, "", ""});
    cs::get_hallsymb_from_gener(g);
    EXPECT_EQ(g.number, 14);
    EXPECT_EQ(g.laue_symbol.trimmed(), "2/m");
    EXPECT_EQ(g.point_group_symbol.trimmed(), "2/m");
    EXPECT_EQ(g.setting_choice.trimmed(), "b1");
    EXPECT_FLOAT_EQ(g.asym_unit[1][0], 1.0F);
    EXPECT_FLOAT_EQ(g.asym_unit[1][1], 0.25F);
    EXPECT_FALSE(cs::err_symm);
}

TEST(HallFromGenerators, FiveEntriesAreRefused) {
    cs::Space_Group_Type g = record({{"-y,x-y,z", "-x,-y,z", "x,-y,-z", "-y,-x,-z", "y,x,-z"}, "P", 1, {}, "", ""});
    const std::string hall(g.hall_symbol.trimmed());
    zept::Text<20> text = "kept";
    cs::init_err_symm();
    cs::get_hallsymb_from_gener(g, text);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Error in generators");
    EXPECT_EQ(g.hall_symbol.trimmed(), hall);
    EXPECT_EQ(text.trimmed(), "kept");
}

TEST(HallFromGenerators, TranslationsTheLettersCannotWriteAreRefused) {
    // P 31 1 2: the diagonal axis has the translation 2/3 along z, which no
    // letter sum makes ("c" would say 1/2).
    cs::Space_Group_Type g = record({{"x,y,z", "-y,x-y,z+1/3", "-x+y,-x,z+2/3", "-y,-x,-z+2/3", "-x+y,y,-z+1/3",
                                      "x,x-y,-z"},
                                     "P", 1, {}, "", ""});
    g.hall_symbol = "kept";
    cs::init_err_symm();
    cs::get_hallsymb_from_gener(g);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(g.hall_symbol.trimmed(), "kept");
    EXPECT_EQ(g.number, 0);
}

TEST(HallFromGenerators, SymbolThatCannotBeReadBackIsRefused) {
    // A lone diagonal 2-fold axis is spelt " P 2\"", which the interpreter
    // does not read: the symbol cannot be checked, and the message says so
    // rather than that it names another group.
    cs::Space_Group_Type g = record({{"x,y,z", "y,x,-z"}, "P", 1, {}, "", ""});
    g.hall_symbol = "kept";
    zept::Text<20> text = "kept";
    cs::init_err_symm();
    cs::get_hallsymb_from_gener(g, text);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Error in generators: the Hall symbol found cannot be read back");
    EXPECT_EQ(g.hall_symbol.trimmed(), "kept");
    EXPECT_EQ(text.trimmed(), "kept");
}

TEST(HallFromGenerators, ErrorStateIsLeftAloneWithoutCatalogueRow) {
    cs::Space_Group_Type g = record({{"x,y,z"}, "P", 0, {0.25F, 0.0F, 0.0F}, "", ""});
    cs::init_err_symm();
    cs::detail::set_error(" earlier");
    cs::get_hallsymb_from_gener(g);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " earlier");
}

// The catalogue in four parts, to keep each test short.
class HallOfEverySetting : public ::testing::TestWithParam<int> {};

TEST_P(HallOfEverySetting, GivesItsGroupBack) {
    const auto rows = fx::rows("symmetry_spacegroups.tsv");
    ASSERT_EQ(rows.size(), 612U);
    std::map<std::string, std::set<std::string>> by_hall;  // cctbx's group of each catalogue symbol
    for (const auto& f : rows) {
        const auto ops = fx::split(f[9], ';');
        by_hall.emplace(f[3], std::set<std::string>(ops.begin(), ops.end()));
    }
    int in_catalogue = 0;
    const std::size_t part = rows.size() / 4;
    for (std::size_t r = GetParam() * part; r < (GetParam() == 3 ? rows.size() : (GetParam() + 1) * part); ++r) {
        const auto& f = rows[r];
        SCOPED_TRACE(f[0] + " " + f[2]);
        const std::set<std::string>& expected = by_hall.at(f[3]);
        cs::Space_Group_Type g;
        cs::set_spacegroup(f[3], g, std::nullopt, std::nullopt, "HAL");
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        cs::get_hallsymb_from_gener(g);
        // Settings whose symbol needs an origin shift ("P 31 2c (0 0 1)")
        // have a translation that the symbol's letters cannot write.
        if (f[3].find('(') != std::string::npos) {
            EXPECT_TRUE(cs::err_symm);
            EXPECT_EQ(g.hall_symbol.trimmed(), f[3]);
            continue;
        }
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        std::string hall(g.hall_symbol.trimmed());
        hall.erase(0, hall.find_first_not_of(' '));
        // A catalogue symbol names cctbx's group of that symbol; any other
        // is read back by the Hall interpreter.
        if (const auto row = by_hall.find(hall); row != by_hall.end()) {
            ++in_catalogue;
            EXPECT_EQ(row->second, expected) << hall;
        }
        cs::Space_Group_Type again;
        cs::set_spacegroup(hall, again, std::nullopt, std::nullopt, "HAL");
        ASSERT_FALSE(cs::err_symm) << hall << ": " << cs::err_symm_mess.trimmed();
        EXPECT_EQ(fx::ops_mod_centring(again), expected) << hall;
    }
    EXPECT_GT(in_catalogue, 120);
}

INSTANTIATE_TEST_SUITE_P(Quarters, HallOfEverySetting, ::testing::Range(0, 4));

}  // namespace
