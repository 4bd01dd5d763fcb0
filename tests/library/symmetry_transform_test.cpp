// Lattice type of a set of centrings, the change of basis in words, and
// groups rebuilt in a new basis and origin against cctbx's change of basis
// (tools/gen_group_transform_fixtures.py).
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cs = zept::crystallographic_symmetry;
namespace fx = symmetry_fixture;
using zept::Mat3f;
using zept::Vec3f;

namespace {

std::string lattice_of(const std::vector<Vec3f>& v, int n) {
    zept::Text<3> l = "xyz";
    cs::max_conv_lattice_type(n, v, l);
    return l.str();
}

TEST(MaxConvLatticeType, MostCentredLatticeAmongTheTranslations) {
    const Vec3f a{0, 0.5F, 0.5F}, b{0.5F, 0, 0.5F}, c{0.5F, 0.5F, 0}, i{0.5F, 0.5F, 0.5F};
    const Vec3f r{2.0F / 3, 1.0F / 3, 1.0F / 3};
    struct Case {
        std::vector<Vec3f> v;
        int n;
        std::string expected;
    } cases[] = {
        {{}, 0, "P  "},
        {{a}, -1, "P  "},
        {{a, b}, 2, "F  "},
        {{c, a}, 2, "F  "},
        {{i, c, a, r}, 4, "F  "},
        {{i, a}, 2, "I  "},
        {{r, i}, 2, "R  "},
        {{{0.49F, 0.51F, 0.0F}}, 1, "C  "},
        {{{1.0F / 3, 2.0F / 3, 1.0F / 3}}, 1, "P  "},
        {{{0, -0.5F, 0.5F}, {1, 0.5F, 0.5F}}, 2, "P  "},
        {{b}, 1, "B  "},
        {{a, b}, 1, "A  "},  // only the first num_vec are read
        {{a}, 5, "A  "},     // and never more than there are
    };
    for (const auto& k : cases) EXPECT_EQ(lattice_of(k.v, k.n), k.expected) << k.n;
}

std::string setting_text(const Mat3f& m, const Vec3f& o, std::optional<std::string_view> kind) {
    zept::Text<80> t;
    cs::get_setting_info(m, o, t, kind);
    return std::string(t.trimmed());
}

TEST(SettingInfo, BasisVectorsAndOrigin) {
    const Mat3f id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (auto kind : {std::optional<std::string_view>(), std::optional<std::string_view>("IT"),
                      std::optional<std::string_view>("xx")})
        EXPECT_EQ(setting_text(id, {0, 0, 0}, kind), "a'=a, b'=b, c'=c  -> Origin: (0,0,0)");
    const Mat3f m{{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}};
    EXPECT_EQ(setting_text(m, {0.5F, 0, -0.25F}, std::nullopt), "a'=a+b, b'=-a+b, c'=c  -> Origin: (1/2,0,-1/4)");
    for (const char* kind : {"IT", "it", "ITA"})
        EXPECT_EQ(setting_text(m, {0, 0, 0}, kind), "a'=a-b, b'=a+b, c'=c  -> Origin: (0,0,0)") << kind;
    for (const char* kind : {"It", "xx"})
        EXPECT_EQ(setting_text(m, {0, 0, 0}, kind), "a'=a+b, b'=-a+b, c'=c  -> Origin: (0,0,0)") << kind;
    zept::Text<12> short_text;
    cs::get_setting_info(m, {0, 0, 0}, short_text);
    // Each step cuts the text to its width, the last comma then being the
    // first one.
    EXPECT_EQ(short_text.view(), "a'=a+b, c'= ");
}

// A fixture's change of basis: nine matrix entries and three origin
// components, comma-separated fractions.
std::pair<Mat3f, Vec3f> change_of(const std::string& matrix, const std::string& shift) {
    const auto m = fx::split(matrix, ',');
    const auto o = fx::split(shift, ',');
    Mat3f mat;
    Vec3f origin;
    for (int k = 0; k < 9; ++k) mat[k / 3][k % 3] = fx::fraction(m[k]);
    for (int k = 0; k < 3; ++k) origin[k] = fx::fraction(o[k]);
    return {mat, origin};
}

TEST(SimilarTransfSg, AgreesWithTheChangeOfBasis) {
    // The orthohexagonal cell of a hexagonal group is a cell of its lattice
    // that the 6-fold axis does not keep: no group in that basis.
    const std::string not_kept = "-P 6c 2c 1,0,0,1,2,0,0,0,1";
    for (const auto& f : fx::rows("symmetry_transformed_groups.tsv")) {
        SCOPED_TRACE(f[0] + " | " + f[1] + " | " + f[2]);
        const auto [mat, origin] = change_of(f[1], f[2]);
        cs::Space_Group_Type g, t;
        cs::set_spacegroup(f[0], g, std::nullopt, std::nullopt, "HAL");
        ASSERT_FALSE(cs::err_symm);
        cs::similar_transf_sg(mat, origin, g, t);
        if (f[0] + " " + f[1] == not_kept) {
            EXPECT_TRUE(cs::err_symm);
            EXPECT_EQ(cs::err_symm_mess.trimmed(),
                      " Change of basis: an operator of the group is not integral in the new cell");
            continue;
        }
        const auto expected = fx::split(f[3], ';');
        EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(fx::ops_mod_cell(t), std::set<std::string>(expected.begin(), expected.end()))
            << t.hall_symbol.trimmed() << " " << t.hm_symbol.trimmed();
    }
}

// The operators that a Hall symbol gives, modulo whole cells.
std::set<std::string> ops_of_hall(std::string_view hall) {
    cs::Space_Group_Type h;
    cs::set_spacegroup(hall, h, std::nullopt, std::nullopt, "HAL");
    return cs::err_symm ? std::set<std::string>{} : fx::ops_mod_cell(h);
}

// Base-24 codes of tools/gen_group_transform_fixtures.py: "+0-0+000+5c0"
// is the rotation x,-y... row by row, then the translation in 24ths.
int digit24(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

std::set<std::string> expected_ops(const std::string& centrings, const std::string& ops) {
    std::set<std::string> out;
    for (const std::string& c : fx::split(centrings, ';'))
        for (const std::string& op : fx::split(ops, ';')) {
            std::string code;
            for (int k = 0; k < 9; ++k) code += std::string(op[k] == '-' ? "-1" : op[k] == '0' ? "0" : "1") + ",";
            for (int i = 0; i < 3; ++i)
                code += std::to_string((digit24(op[9 + i]) + digit24(c[i])) % 24) + (i < 2 ? "," : "");
            out.insert(code);
        }
    return out;
}

TEST(SimilarTransfSg, WholeGroupInTheNewSettingForEveryGroup) {
    // The first setting of each of the 230 groups taken to the primitive
    // cell of its centred lattice, to the axes c,a,b and b,c,a and to the
    // origin (1/4,1/4,1/4), against cctbx.  A catalogue name is kept only
    // when its Hall symbol gives the very operators of the record.
    int cases = 0, named = 0, tabulated = 0;
    for (const auto& f : fx::rows("symmetry_setting_table.tsv")) {
        SCOPED_TRACE(f[0] + " " + f[1] + " " + f[2]);
        const auto [mat, origin] = change_of(f[3], f[4]);
        cs::Space_Group_Type g, t;
        cs::set_spacegroup(f[1], g, std::nullopt, std::nullopt, "HAL");
        ASSERT_FALSE(cs::err_symm);
        cs::similar_transf_sg(mat, origin, g, t);
        ++cases;
        EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        const std::set<std::string> expected = expected_ops(f[6], f[7]);
        EXPECT_EQ(t.multiplicity, static_cast<int>(expected.size()));
        EXPECT_EQ(fx::ops_mod_cell(t), expected) << t.hall_symbol.trimmed() << " " << t.hm_symbol.trimmed();
        EXPECT_EQ(t.num_lattice_points, static_cast<int>(fx::split(f[6], ';').size()));
        if (f[5] != "-") ++tabulated;
        if (t.hall_symbol != "unknown") {
            EXPECT_EQ(ops_of_hall(t.hall_symbol.view()), expected) << t.hall_symbol.trimmed();
        }
        EXPECT_EQ(t.number, std::stoi(f[0])) << t.hm_symbol.trimmed();
        if (!t.hm_symbol.trimmed().starts_with("From(")) {
            ++named;
            EXPECT_NE(f[5], "-") << t.hm_symbol.trimmed();
        } else {
            std::string packed(g.hm_symbol.trimmed());
            std::erase(packed, ' ');
            EXPECT_EQ(t.hm_symbol.trimmed(), ("From(" + packed + ")").substr(0, 20))
                << "a record without a catalogue row keeps the name of its origin";
        }
    }
    EXPECT_EQ(cases, 764);
    std::printf("%d changes, %d catalogue settings by cctbx, %d named from the catalogue\n", cases, tabulated, named);
}

const Mat3f identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

TEST(SimilarTransfSg, SameSettingFindsTheCatalogueRow) {
    const cs::Space_Group_Type g = fx::built("P 1 21/c 1");
    cs::Space_Group_Type t;
    cs::similar_transf_sg(identity, {0, 0, 0}, g, t);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(t.lattice_letter.view(), "P");
    EXPECT_EQ(t.multiplicity, 4);
    EXPECT_EQ(t.hall_symbol.trimmed(), "-P 2ybc");
    EXPECT_EQ(t.number, 14);
    EXPECT_EQ(t.hm_symbol.trimmed(), "P 1 21/c 1");
    EXPECT_EQ(t.wyckoff.num_positions, 4);
    EXPECT_EQ(t.setting_type.trimmed(), "a'=a, b'=b, c'=c  -> Origin: (0,0,0)");
    EXPECT_EQ(fx::ops_mod_cell(t), fx::ops_mod_cell(g));
    // One record for both groups.
    cs::Space_Group_Type same = g;
    cs::similar_transf_sg(identity, {0, 0.25F, 0.25F}, same, same);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(same.hall_symbol.trimmed(), " P 2yb -1bc");
}

TEST(SimilarTransfSg, SettingOutsideTheCatalogueKeepsItsOwnName) {
    const cs::Space_Group_Type g = fx::built("P 1 21/c 1");
    cs::Space_Group_Type t;
    cs::similar_transf_sg(identity, {0, 0.25F, 0.25F}, g, t);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(t.hm_symbol.trimmed(), "From(P121/c1)");
    EXPECT_EQ(t.hall_symbol.trimmed(), " P 2yb -1bc");
    EXPECT_EQ(t.number, 14);  // the type does not change with the setting
    // The positions of P 21/c, moved with the origin.
    ASSERT_EQ(t.wyckoff.num_positions, 4);
    EXPECT_EQ(t.wyckoff.positions[0].orbit[0].trimmed(), "0,3/4,3/4");
    EXPECT_EQ(t.setting_type.trimmed(), "a'=a, b'=b, c'=c  -> Origin: (0,1/4,1/4)");
}

TEST(SimilarTransfSg, NoCellLeavesTheNewGroupAlone) {
    // A matrix or origin that is not finite, or a singular matrix, spans no
    // cell; the setting text is not written and the record not touched.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Mat3f mat;
        Vec3f origin;
        const char* message;   // of similar_transf_sg
        const char* setting;   // of get_setting_info
    } cases[] = {
        {"inf", {{{1, 0, 0}, {0, inf, 0}, {0, 0, 1}}}, {0, 0, 0},
         " Change of basis: the matrix has an entry that is not finite",
         " Change of basis: the matrix has an entry that is not finite"},
        {"nan", {{{1, 0, 0}, {0, 1, 0}, {nan, 0, 1}}}, {0, 0, 0},
         " Change of basis: the matrix has an entry that is not finite",
         " Change of basis: the matrix has an entry that is not finite"},
        {"origin", identity, {0, nan, 0}, " Change of basis: the origin has a component that is not finite",
         " Change of basis: the origin has a component that is not finite"},
        {"overflow", {{{3e38F, 3e38F, 0}, {-3e38F, 3e38F, 0}, {0, 0, 1}}}, {0, 0, 0},
         " Change of basis: the determinant of the matrix is not finite",
         " Change of basis: the determinant of the matrix is not finite"},
        {"zero", Mat3f{}, {0, 0, 0}, "Inversion Matrix Failed on: similar_SG",
         " Change of basis: the matrix is singular"},
        {"singular", {{{1, 1, 0}, {1, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, "Inversion Matrix Failed on: similar_SG",
         " Change of basis: the matrix is singular"},
    };
    const cs::Space_Group_Type g = fx::built("P 1 21/c 1");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        cs::Space_Group_Type t = fx::built("P -1");
        cs::similar_transf_sg(k.mat, k.origin, g, t);
        EXPECT_TRUE(cs::err_symm);
        EXPECT_EQ(cs::err_symm_mess.trimmed(), k.message);
        EXPECT_EQ(t.hm_symbol.trimmed(), "P -1");
        EXPECT_EQ(t.multiplicity, 2);
        cs::init_err_symm();
        zept::Text<80> text = "untouched";
        cs::get_setting_info(k.mat, k.origin, text);
        EXPECT_TRUE(cs::err_symm);
        EXPECT_EQ(cs::err_symm_mess.trimmed(), k.setting);
        EXPECT_EQ(text.trimmed(), "untouched");
    }
}

TEST(SimilarTransfSg, CellThatIsNoLatticeCellOfTheGroup) {
    const cs::Space_Group_Type g = fx::built("P 1 21/c 1");
    cs::Space_Group_Type t = fx::built("P -1");
    // Half the a edge: whole cells of it would be translations the group lacks.
    cs::similar_transf_sg({{{0.5F, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, g, t);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Change of basis: a new basis vector is no lattice translation of the group");
    EXPECT_EQ(t.hm_symbol.trimmed(), "P -1");
    // a' = 2a: a cell of the lattice that the 4-fold axis does not keep.
    cs::similar_transf_sg({{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, fx::built("P 4"), t);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Change of basis: an operator of the group is not integral in the new cell");
    EXPECT_EQ(t.hm_symbol.trimmed(), "P -1");
}

TEST(SimilarTransfSg, ScalingsFarFromACellOfTheLatticeAreRefused) {
    // a' = s a.  A cell of s cells holds s lattice points, whose
    // translations in twelfths number at most 12^3 and divide it: 1/13 and
    // 10^-7 are off twelfths, though 10^-7 would pass a test for zero.  A
    // vector of 10^-45 a, within any tolerance of the zero translation, spans
    // no cell.
    const char* const off_twelfths = " Change of basis: a translation in the new cell is not a multiple of 1/12";
    const char* const no_translation = " Change of basis: a new basis vector is no lattice translation of the group";
    const struct {
        float s;
        const char* message;
    } cases[] = {{13, off_twelfths},           {1e7F, off_twelfths},         {12000, off_twelfths},
                 {3e38F, off_twelfths},        {1e-45F, no_translation},     {1e-4F, no_translation},
                 {1e-3F, no_translation},      {0.5F, no_translation}};
    for (const char* hm : {"P 1 21/c 1", "C 1 2/c 1"}) {
        const cs::Space_Group_Type g = fx::built(hm);
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(hm) + " " + std::to_string(k.s));
            cs::Space_Group_Type t = fx::built("P -1");
            cs::similar_transf_sg({{{k.s, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, g, t);
            EXPECT_TRUE(cs::err_symm);
            EXPECT_EQ(cs::err_symm_mess.trimmed(), k.message);
            EXPECT_EQ(t.hm_symbol.trimmed(), "P -1");
            EXPECT_EQ(t.multiplicity, 2);
        }
    }
    // Scalings whose lattice points the record holds are kept.
    for (const float s : {2.0F, 3.0F, 4.0F, 6.0F, 12.0F}) {
        cs::Space_Group_Type t;
        cs::similar_transf_sg({{{s, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, fx::built("P 1 21/c 1"), t);
        EXPECT_FALSE(cs::err_symm) << s << cs::err_symm_mess.trimmed();
        EXPECT_EQ(t.multiplicity, 4 * static_cast<int>(s)) << s;
    }
}

TEST(SimilarTransfSg, OriginOfLargeDenominatorsStaysWithinExactArithmetic) {
    // Found by fuzzing: an origin of 5/1226 and 4/226 passes for twelfths
    // within the tolerance, and the positions carried into the new setting
    // took the common denominator of such fractions, whose products
    // overflowed 64 bits.  The group is still built in the new cell.
    cs::Space_Group_Type t;
    cs::similar_transf_sg({{{1, -1, 1}, {0, 0, 1}, {0, 1, -1}}}, {5.0F / 1226, 4.0F / 226, 0}, fx::built("P -2"), t);
    EXPECT_EQ(t.multiplicity, 2) << cs::err_symm_mess.trimmed();
}

TEST(SimilarTransfSg, RotationThatIsNoCrystallographicRotation) {
    // A basis so skewed (c' = 10^6 a + 10^6 b + 10^-40 c) that single
    // precision rounds the rotations of R 3 2 into integer matrices of
    // entries up to 5 x 10^5, which are no rotations of finite order: their
    // products would leave int.
    const Mat3f skewed{{{-2, 1e6F, 1e6F}, {1e6F, 1e6F, 1e6F}, {-2, -2, 1e-40F}}};
    cs::Space_Group_Type t = fx::built("P -1");
    cs::similar_transf_sg(skewed, {1, 0, 0.25F}, fx::built("R 3 2:R"), t, "IT", "F");
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(),
              " Change of basis: an operator of the group is no crystallographic rotation in the new cell");
    EXPECT_EQ(t.multiplicity, 2);
    // A cell of 19996 cells of I 4 2 2: the fractions of P^-1 R P, in units
    // of 1/19996, pass for integers, and the rotations rounded from them,
    // each of finite order, multiply into matrices outside the set.
    cs::similar_transf_sg({{{-1, 1, -10000}, {-1, 1, -2}, {-1, -1, 2}}}, {0, 0, 0}, fx::built("I 4 2 2"), t, "IT");
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Change of basis: the rotations of the group in the new cell form no group");
    EXPECT_EQ(t.multiplicity, 2);
    // b' = n a + b turns the 2-fold axis along b into a rotation with the
    // entry -2n, 10^4 at the most: a skewed basis keeps its group, one
    // beyond the bound is refused before any product.
    cs::similar_transf_sg({{{1, 0, 0}, {3, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, fx::built("P 1 2 1"), t);
    EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
    ASSERT_EQ(t.multiplicity, 2);
    EXPECT_EQ(t.ops[1].rot, (zept::Mat3i{{{-1, -6, 0}, {0, 1, 0}, {0, 0, -1}}}));
    for (const int n : {5000, 5001}) {
        cs::similar_transf_sg({{{1, 0, 0}, {static_cast<float>(n), 1, 0}, {0, 0, 1}}}, {0, 0, 0},
                              fx::built("P 1 2 1"), t);
        EXPECT_EQ(cs::err_symm_mess.trimmed() ==
                      " Change of basis: an operator of the group is no crystallographic rotation in the new cell",
                  n > 5000)
            << n;
    }
}

TEST(SimilarTransfSg, GroupThatTheRecordCannotHold) {
    // Refused before the construction, the record untouched: rounding to
    // twelfths or a cut list of operators or centrings would give another
    // group.  The 2x2x2 cell of F m -3 m also has to end at once, not after
    // closing all of its 1536 operators.
    struct Case {
        const char* hall;
        Mat3f mat;
        Vec3f origin;
        const char* message;
    } cases[] = {
        {"P 4w", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}}, {0, 0, 0},
         " Change of basis: a translation in the new cell is not a multiple of 1/12"},
        {"-P 4 2 3", identity, {0.125F, 0, 0}, " Change of basis: a translation in the new cell is not a multiple of 1/12"},
        {"-F 4 2 3", {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}}, {0, 0, 0},
         " Change of basis: the group in the new cell has more operators than a record holds"},
        {"F 2 2", {{{2, 0, 0}, {0, 2, 0}, {0, 0, 1}}}, {0, 0, 0},
         " Change of basis: the new cell holds more lattice points than a record holds"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.hall);
        cs::Space_Group_Type g;
        cs::set_spacegroup(k.hall, g, std::nullopt, std::nullopt, "HAL");
        ASSERT_FALSE(cs::err_symm);
        cs::Space_Group_Type t = fx::built("P -1");
        cs::similar_transf_sg(k.mat, k.origin, g, t);
        EXPECT_TRUE(cs::err_symm);
        EXPECT_EQ(cs::err_symm_mess.trimmed(), k.message);
        EXPECT_EQ(t.hm_symbol.trimmed(), "P -1");
        EXPECT_EQ(t.multiplicity, 2);
    }
    // An origin moved by 1/8 along the 3-fold axis of F d -3 m keeps to
    // quarters: origin choice 1.
    cs::Space_Group_Type t;
    cs::similar_transf_sg(identity, {-0.125F, -0.125F, -0.125F}, fx::built("F d -3 m"), t);
    EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
    EXPECT_EQ(t.number, 227);
    EXPECT_EQ(t.hm_symbol.trimmed(), "F d -3 m:1");
    EXPECT_EQ(t.hall_symbol.trimmed(), "F 4d 2 3 -1d");
}

TEST(SimilarTransfSg, CatalogueNameOnlyForTheSameOperators) {
    // The primitive cell of F m -3 m holds 48 operators; the symbol the
    // derivation spells from them, -P 3* 2, is R -3 m in rhombohedral axes
    // (12 operators), which the record must not be named after.
    const cs::Space_Group_Type g = fx::built("F m -3 m");
    cs::Space_Group_Type t;
    cs::similar_transf_sg({{{0, 0.5F, 0.5F}, {0.5F, 0, 0.5F}, {0.5F, 0.5F, 0}}}, {0, 0, 0}, g, t);
    EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
    EXPECT_EQ(t.multiplicity, 48);
    EXPECT_EQ(t.lattice_letter.view(), "P");
    EXPECT_EQ(t.number, 225);
    EXPECT_EQ(t.hm_symbol.trimmed(), "From(Fm-3m)");
    // The Hall symbol of F m -3 m with the change of basis into the cell.
    const std::string hall(t.hall_symbol.trimmed());
    EXPECT_TRUE(hall.starts_with("-F 4 2 3 (")) << hall;
    EXPECT_EQ(fx::ops_mod_cell(fx::built(hall)), fx::ops_mod_cell(t)) << hall;
    EXPECT_EQ(t.point_group_symbol.trimmed(), "m-3m");
    // The derivation itself refuses that symbol and stores nothing.
    cs::Space_Group_Type same = t;
    cs::get_hallsymb_from_gener(same);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Error in generators: the Hall symbol found gives another group");
    EXPECT_EQ(same.hall_symbol.trimmed(), hall);
    EXPECT_EQ(same.hm_symbol.trimmed(), "From(Fm-3m)");
}

TEST(SimilarTransfSg, ImposedLatticeLetter) {
    const cs::Space_Group_Type g = fx::built("P 21 21 21");
    cs::Space_Group_Type t;
    // The I centring joins the generators: I 21 21 21, which the group in
    // the same cell is not.
    cs::similar_transf_sg(identity, {0, 0, 0}, g, t, std::nullopt, "I");
    EXPECT_EQ(t.lattice_letter.view(), "I");
    EXPECT_EQ(t.hm_symbol.trimmed(), "I 21 21 21");
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Change of basis: the imposed lattice brings in translations the group lacks");
    // A letter whose centring the group has already changes nothing.
    cs::similar_transf_sg(identity, {0, 0, 0}, fx::built("C 1 2/c 1"), t, std::nullopt, "C");
    EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
    EXPECT_EQ(t.multiplicity, 8);
    // A lower-case letter names no centring; the symbol keeps the text.
    const cs::Space_Group_Type m = fx::built("P 1 21/c 1");
    cs::similar_transf_sg(identity, {0, 0.25F, 0.25F}, m, t, std::nullopt, "i");
    EXPECT_EQ(t.lattice_letter.view(), "P");
    EXPECT_EQ(t.hm_symbol.trimmed(), "From(P121/c1) Lat:i");
    EXPECT_FALSE(cs::err_symm);
    // The name is cut to its 20 characters.
    const cs::Space_Group_Type h = fx::built("P 63/m m c");
    cs::similar_transf_sg(identity, {0, 0, 0.25F}, h, t, std::nullopt, "P");
    EXPECT_EQ(t.hm_symbol.view(), "From(P63/mmc) Lat:P ");
}

TEST(SimilarTransfSg, ItConventionReadsTheColumns) {
    // a' = a + b, b' = b: as rows a C cell of a P monoclinic group along c,
    // as columns a' = a, b' = a + b.
    const Mat3f m{{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}};
    const cs::Space_Group_Type g = fx::built("P 1 1 2");
    cs::Space_Group_Type rows, columns;
    cs::similar_transf_sg(m, {0, 0, 0}, g, rows);
    EXPECT_EQ(rows.setting_type.trimmed(), "a'=a+b, b'=b, c'=c  -> Origin: (0,0,0)");
    cs::similar_transf_sg(m, {0, 0, 0}, g, columns, "IT");
    EXPECT_EQ(columns.setting_type.trimmed(), "a'=a, b'=a+b, c'=c  -> Origin: (0,0,0)");
    EXPECT_FALSE(cs::err_symm);
}

}  // namespace
