// Equality of groups by their operator texts, and the translationengleiche
// subgroups of groups of every crystal system against the complete lists
// cctbx gives (tools/gen_group_transform_fixtures.py).
#include "zept_symmetry.hpp"

#include "group_from_ops.hpp"
#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace cs = zept::crystallographic_symmetry;
namespace fx = symmetry_fixture;

namespace {

TEST(SpgrEqual, SameOperatorTextsInAnyOrder) {
    const cs::Space_Group_Type a = fx::built("P 1 21/c 1");
    EXPECT_TRUE(cs::spgr_equal(a, a));
    EXPECT_FALSE(cs::spgr_equal(cs::Space_Group_Type{}, cs::Space_Group_Type{}));
    cs::Space_Group_Type b = a;
    std::swap(b.op_symbols[1], b.op_symbols[3]);
    EXPECT_TRUE(cs::spgr_equal(a, b));
    // Equal operators written otherwise are not the same texts.
    b.op_symbols[1] = "-x+1,y+1/2,-z+1/2";
    EXPECT_FALSE(cs::spgr_equal(a, b));
    EXPECT_FALSE(cs::spgr_equal(a, fx::built("P 1 21 1")));
    EXPECT_FALSE(cs::spgr_equal(a, fx::built("P 1 2/c 1")));
}

// One test for each group of the reference.
class TSubgroupsOf : public ::testing::TestWithParam<int> {};

TEST_P(TSubgroupsOf, EverySubgroupOnce) {
    std::vector<cs::Space_Group_Type> subgroups(120);
    const auto rows = fx::rows("symmetry_t_subgroups.tsv");
    ASSERT_EQ(rows.size(), 17U);
    {
        const auto& f = rows[GetParam()];
        SCOPED_TRACE(f[0]);
        cs::Space_Group_Type g;
        cs::set_spacegroup(f[0], g, std::nullopt, std::nullopt, "HAL");
        ASSERT_FALSE(cs::err_symm);
        const auto ops = fx::split(f[1], ';');
        ASSERT_EQ(fx::ops_mod_centring(g), std::set<std::string>(ops.begin(), ops.end()));
        std::map<std::string, int> bit;
        for (std::size_t k = 0; k < ops.size(); ++k) bit[ops[k]] = static_cast<int>(k);
        std::set<std::string> expected;
        if (f.size() > 2)
            for (const auto& m : fx::split(f[2], ';')) expected.insert(m);

        int n = -1;
        cs::get_t_subgroups(g, subgroups, n);
        ASSERT_LT(n, static_cast<int>(subgroups.size()));
        // Generator pairs whose closure the construction cannot hold (all
        // 48 operators of m-3m) leave neither an entry nor an error.
        EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        std::multiset<std::string> found;
        for (int k = 0; k < n; ++k) {
            const cs::Space_Group_Type& s = subgroups[k];
            ASSERT_GT(s.multiplicity, 0) << k;
            EXPECT_EQ(s.num_lattice_points, g.num_lattice_points) << k;
            std::uint64_t mask = 0;
            for (const auto& op : fx::ops_mod_centring(s)) {
                ASSERT_TRUE(bit.count(op)) << op << " is not an operator of the group";
                mask |= std::uint64_t{1} << bit[op];
            }
            char hex[20];
            std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(mask));
            found.insert(hex);
        }
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);
        EXPECT_EQ(found.size(), expected.size()) << "a subgroup listed twice";
    }
}

INSTANTIATE_TEST_SUITE_P(Reference, TSubgroupsOf, ::testing::Range(0, 17));

TEST(TSubgroups, OrderOfDiscoveryAndCapacity) {
    std::vector<cs::Space_Group_Type> subgroups(8);
    int n = -1;
    cs::get_t_subgroups(fx::built("P 1"), subgroups, n);
    EXPECT_EQ(n, 0);
    // P -1: only itself; its extension by the inversion is no new group.
    cs::get_t_subgroups(fx::built("P -1"), subgroups, n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(subgroups[0].hall_symbol.trimmed(), "-P 1");
    // C 2: itself, from the centring and the 2-fold axis.
    cs::get_t_subgroups(fx::built("C 1 2 1"), subgroups, n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(subgroups[0].hm_symbol.trimmed(), "C 1 2 1");
    EXPECT_EQ(subgroups[0].multiplicity, 4);
    // P 21/c: P 21 (its axis off the origin, no catalogue setting) and its
    // extension P 21/c, P -1, then P c.
    cs::get_t_subgroups(fx::built("P 1 21/c 1"), subgroups, n);
    ASSERT_EQ(n, 4);
    const char* hall[] = {" P 2ybc", "-P 2ybc", "-P 1", " P -2ybc"};
    const char* hm[] = {"unknown", "P 1 21/C 1", "P -1", "unknown"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(subgroups[k].hall_symbol.trimmed(), hall[k]);
        EXPECT_EQ(subgroups[k].hm_symbol.trimmed(), hm[k]);
    }
    // A smaller list holds the first ones.
    std::vector<cs::Space_Group_Type> two(2);
    cs::get_t_subgroups(fx::built("P 1 21/c 1"), two, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(two[1].hm_symbol.trimmed(), "P 1 21/C 1");
    cs::get_t_subgroups(fx::built("P 1 21/c 1"), std::span<cs::Space_Group_Type>(), n);
    EXPECT_EQ(n, 0);
    cs::get_t_subgroups(cs::Space_Group_Type{}, subgroups, n);
    EXPECT_EQ(n, 0);
}

}  // namespace
