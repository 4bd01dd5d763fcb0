// Change of setting between the conventional descriptions: every space
// group into each of the four descriptions of the setting-equivalence table
// against cctbx's change of basis (tools/gen_group_transform_fixtures.py),
// round trips, and the options and failures.
#include "zept_math_3d.hpp"
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace cs = zept::crystallographic_symmetry;
namespace fx = symmetry_fixture;

namespace {

// The operators of g with translations reduced over the centring of `lattice`.
std::set<std::string> modulo_centring(const cs::Space_Group_Type& g, const cs::Space_Group_Type& lattice) {
    std::set<std::string> out;
    for (int k = 0; k < g.multiplicity; ++k) {
        std::string best;
        for (int c = 0; c < lattice.num_lattice_points; ++c) {
            cs::Space_Group_Type one;
            one.multiplicity = 1;
            one.ops[0] = g.ops[k];
            for (int i = 0; i < 3; ++i) one.ops[0].tr[i] += lattice.centring_vectors[c][i];
            const std::string code = *fx::ops_mod_cell(one).begin();
            if (best.empty() || code < best) best = code;
        }
        out.insert(best);
    }
    return out;
}

struct Change {
    zept::Text<35> equiv, extra;
};

Change change(const char* from, const char* to, cs::Space_Group_Type& g) {
    Change c;
    c.equiv = "old";
    c.extra = "old";
    cs::setting_change(from, to, g, c.equiv, c.extra);
    return c;
}

// One test for each description.
class EveryGroupInto : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryGroupInto, TheDescription) {
    const auto rows = fx::rows("symmetry_setting_changes.tsv");
    ASSERT_EQ(rows.size(), 4U * 230U);
    cs::Space_Group_Type it;
    int off_lattice = 0;
    for (const auto& f : rows) {
        if (f[1] != GetParam()) continue;
        SCOPED_TRACE(f[0] + " " + f[1] + " " + f[3]);
        cs::set_spacegroup(f[2], it, std::nullopt, std::nullopt, "HAL");
        ASSERT_FALSE(cs::err_symm);
        it.number = std::stoi(f[0]);
        cs::Space_Group_Type g = it;
        const Change c = change("IT", f[1].c_str(), g);
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(c.equiv.trimmed().substr(c.equiv.view().find_first_not_of(' ')), f[3]);
        const std::set<std::string> got = fx::ops_mod_cell(g);
        EXPECT_EQ(std::to_string(got.size()), f[4]);
        EXPECT_EQ(fx::fnv1a64(got), f[5]);
        // The texts follow the operators.
        for (int k = 0; k < g.multiplicity; ++k) {
            zept::Text<40> t;
            cs::get_symsymbi(g.ops[k].rot, g.ops[k].tr, t);
            ASSERT_EQ(g.op_symbols[k], t);
        }
        // And back: the operators of the IT description, reduced into the
        // cell.  Through a primitive cell of a centred lattice the centring
        // images have become one operator, which comes back as one of them.
        // A few texts of the rhombohedral groups describe a cell that is no
        // cell of the lattice, whose reduction into the cell cannot be undone.
        change(f[1].c_str(), "IT", g);
        ASSERT_FALSE(cs::err_symm);
        zept::Mat3i m;
        cs::read_xsym(f[3], 1, m);
        bool lattice_cell = true;
        for (int c = 1; c < it.num_lattice_points; ++c)
            for (float v : zept::math_3d::mat_vec(m, it.centring_vectors[c]))
                lattice_cell = lattice_cell && std::fabs(v - std::round(v)) < 1.0e-4F;
        if (std::abs(zept::math_3d::determ_a_i(m)) == 1) EXPECT_EQ(fx::ops_mod_cell(g), fx::ops_mod_cell(it));
        else if (lattice_cell) EXPECT_EQ(modulo_centring(g, it), modulo_centring(it, it));
        else ++off_lattice;
    }
    // KO and ZA texts of seven rhombohedral groups.
    EXPECT_EQ(off_lattice, std::string(GetParam()) == "KO" || std::string(GetParam()) == "ZA" ? 7 : 0);
}

INSTANTIATE_TEST_SUITE_P(Descriptions, EveryGroupInto, ::testing::Values("ML", "KO", "BC", "ZA"));

std::string_view table_text(int number, std::string_view code) {
    const auto& row = zept::symmetry_tables::system_equiv[number - 1];
    if (code == "ML") return zept::trim_right(row.ml_setting.view());
    if (code == "KO") return zept::trim_right(row.ko_setting.view());
    if (code == "BC") return zept::trim_right(row.bc_setting.view());
    return zept::trim_right(row.za_setting.view());
}

TEST(SettingChange, BetweenTwoPublishedDescriptions) {
    // From X to Y is from X to IT, then from IT to Y; compared where X's
    // cell holds the whole lattice of the group (|det| 1).
    int compared = 0;
    for (const char* symbol : {"P 1 21/c 1", "P n m a", "I 41/a m d", "P 63/m m c", "F d -3 m", "C m c m", "R -3 c"}) {
        SCOPED_TRACE(symbol);
        const int number = fx::built(symbol).number;
        for (const char* x : {"ML", "KO", "BC", "ZA"})
            for (const char* y : {"ML", "KO", "BC", "ZA"}) {
                if (std::string(x) == y) continue;
                cs::Space_Group_Type direct = fx::built(symbol), twice = fx::built(symbol);
                change("IT", x, direct);
                const Change c = change(x, y, direct);
                ASSERT_FALSE(cs::err_symm) << x << " " << y;
                EXPECT_EQ(direct.setting_type.trimmed(), std::string("Changed from ") + x + " to " + y);
                EXPECT_EQ(c.equiv.trimmed(), table_text(number, y));
                zept::Mat3i m;
                cs::read_xsym(table_text(number, x), 1, m);
                if (std::abs(zept::math_3d::determ_a_i(m)) != 1) continue;
                change("IT", y, twice);
                EXPECT_EQ(fx::ops_mod_cell(direct), fx::ops_mod_cell(twice)) << x << " " << y;
                ++compared;
            }
    }
    EXPECT_GT(compared, 60);
}

TEST(SettingChange, TextsOfTheTransformationApplied) {
    cs::Space_Group_Type g = fx::built("P 1 21/c 1");
    Change c = change("it", "ko", g);
    EXPECT_EQ(c.equiv.trimmed(), "-z+1/4,x,-y+1/4");
    EXPECT_EQ(c.extra.trimmed(), "-z+1/4,x,-y+1/4");
    EXPECT_EQ(g.setting_type.trimmed(), "Changed from IT to KO");
    c = change("KOX", "ITA", g);
    EXPECT_EQ(c.equiv.trimmed(), "-z+1/4,x,-y+1/4");
    EXPECT_EQ(c.extra.trimmed(), "y,-z+1/4,-x+1/4");
    EXPECT_EQ(fx::ops_mod_cell(g), fx::ops_mod_cell(fx::built("P 1 21/c 1")));
    // A primitive cell of a centred lattice: the way back has halves.  The
    // table texts keep the blank some of them start with.
    cs::Space_Group_Type c2 = fx::built("C 1 2 1");
    c = change("IT", "BC", c2);
    EXPECT_EQ(c.equiv.trimmed(), " z,-x+y,-x-y");
    EXPECT_EQ(c.extra.trimmed(), "z,-x+y,-x-y");
    EXPECT_EQ(fx::op_list(c2, 4), "x,y,z; -x,-z,-y; x,y,z; -x,-z,-y");
    c = change("BC", "IT", c2);
    EXPECT_EQ(c.equiv.trimmed(), " z,-x+y,-x-y");
    EXPECT_EQ(c.extra.trimmed(), "-y/2-z/2,y/2-z/2,x");
    EXPECT_EQ(fx::op_list(c2, 4), "x,y,z; -x,y,-z; x,y,z; -x,y,-z");
}

TEST(SettingChange, NonUnimodularDescriptionsGiveTheGroupInThePrimitiveCell) {
    // F 2 2 2 in the BC description: a primitive cell of a quarter of the
    // volume, so the sixteen operators fall on four modulo whole cells.
    cs::Space_Group_Type g = fx::built("F 2 2 2");
    change("IT", "BC", g);
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
    EXPECT_EQ(g.multiplicity, 16);
    EXPECT_EQ(fx::ops_mod_cell(g).size(), 4U);
    for (int k = 0; k < g.multiplicity; ++k) EXPECT_NE(zept::math_3d::determ_a_i(g.ops[k].rot), 0);
}

TEST(SettingChange, OptionsAndFailures) {
    const cs::Space_Group_Type original = fx::built("P 1 21/c 1");
    cs::Space_Group_Type g = original;
    // The same description changes only the setting text.
    Change c = change("KO", "ko", g);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(g.setting_type.trimmed(), "Changed from KO to KO");
    EXPECT_TRUE(c.equiv.trimmed().empty());
    EXPECT_TRUE(c.extra.trimmed().empty());
    EXPECT_EQ(fx::ops_mod_cell(g), fx::ops_mod_cell(original));
    // A description whose text for the group is x,y,z: the operators stay,
    // their texts are rewritten.
    cs::Space_Group_Type p1 = fx::built("P -1");
    p1.op_symbols[1] = "stale";
    change("IT", "ML", p1);
    EXPECT_EQ(p1.op_symbols[1].trimmed(), "-x,-y,-z");
    // A code that names no description after a known one: nothing moves.
    g = original;
    c = change("ML", "QQ", g);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(c.equiv.trimmed(), "z,x,y");
    EXPECT_EQ(c.extra.trimmed(), "x,y,z");
    EXPECT_EQ(fx::ops_mod_cell(g), fx::ops_mod_cell(original));
    // From IT to an unknown code: the blank text has no inverse.
    g = original;
    change("IT", "QQ", g);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), "Inversion Matrix Failed");
    EXPECT_EQ(g.setting_type.trimmed(), "Changed from IT to QQ");
    EXPECT_EQ(fx::ops_mod_cell(g), fx::ops_mod_cell(original));
    // An operator whose translation is not finite: an error, the operators
    // left as they were.
    for (float bad : {std::nanf(""), INFINITY}) {
        g = original;
        g.ops[1].tr[2] = bad;
        const cs::Space_Group_Type before = g;
        change("IT", "ML", g);
        EXPECT_TRUE(cs::err_symm);
        EXPECT_EQ(cs::err_symm_mess.trimmed(), " Setting change: operator 2 has a translation that is not finite");
        for (int k = 0; k < g.multiplicity; ++k) {
            EXPECT_EQ(g.ops[k].rot, before.ops[k].rot);
            EXPECT_EQ(g.op_symbols[k], before.op_symbols[k]);
        }
    }
    // A record whose operators are not the setting its number tabulates:
    // P 41 21 2 with its 4-fold axis along a (cctbx's c,a,b setting), which
    // the KO shift (0,-1/2,1/8) moves onto translations of 1/8 that a record
    // does not hold.  The operators are left as they were.
    const std::vector<zept::Text<40>> p41212 = {"x+1/4,-z+1/2,y+1/2", "-x,z,y"};
    cs::Space_Group_Type along_a;
    cs::set_spacegroup("", along_a, zept::CTextSpan(p41212), 2, "GEN");
    ASSERT_EQ(along_a.multiplicity, 8);
    along_a.number = 92;
    const cs::Space_Group_Type before = along_a;
    change("IT", "KO", along_a);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Setting change: operator 2 gets a translation that is not a multiple of "
                                           "1/12, which a record cannot hold");
    EXPECT_EQ(fx::ops_mod_cell(along_a), fx::ops_mod_cell(before));
    // Blank options, and groups never built.
    g = original;
    c = change("  ", "ML", g);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Blank Option");
    EXPECT_TRUE(c.equiv.trimmed().empty());
    EXPECT_EQ(g.setting_type, original.setting_type);
    for (int number : {0, 231}) {
        g.number = number;
        change("IT", "ML", g);
        EXPECT_TRUE(cs::err_symm);
        EXPECT_EQ(cs::err_symm_mess.trimmed(), " Space Group Not Defined...");
        EXPECT_EQ(g.setting_type, original.setting_type);
    }
}

}  // namespace
