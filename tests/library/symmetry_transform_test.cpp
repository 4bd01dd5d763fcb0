// Lattice type of a set of centrings, the change of basis in words, and
// groups rebuilt in a new basis and origin against cctbx's change of basis
// (tools/gen_group_transform_fixtures.py).
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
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

// "1/4" and "-1/8" as numbers.
float fraction(const std::string& s) {
    const auto slash = s.find('/');
    if (slash == std::string::npos) return std::stof(s);
    return std::stof(s.substr(0, slash)) / std::stof(s.substr(slash + 1));
}

TEST(SimilarTransfSg, AgreesWithTheChangeOfBasis) {
    // Cells the generator filters cannot serve: rhombohedral axes (the
    // 3-fold axis mixes all three coordinates), and centrings that are no
    // conventional lattice (c doubled, a C cell doubled in the ab plane).
    // The result is then reported incomplete.
    const std::set<std::string> out_of_reach = {"-R 3 2\" 2/3,1/3,1/3,-1/3,1/3,1/3,-1/3,-2/3,1/3",
                                                "P 2yb 1,0,0,0,1,0,0,0,2", "-C 2yc 1,1,0,-1,1,0,0,0,1"};
    int reached = 0;
    for (const auto& f : fx::rows("symmetry_transformed_groups.tsv")) {
        SCOPED_TRACE(f[0] + " | " + f[1] + " | " + f[2]);
        const auto m = fx::split(f[1], ',');
        const auto o = fx::split(f[2], ',');
        Mat3f mat;
        Vec3f origin;
        for (int k = 0; k < 9; ++k) mat[k / 3][k % 3] = fraction(m[k]);
        for (int k = 0; k < 3; ++k) origin[k] = fraction(o[k]);
        cs::Space_Group_Type g, t;
        cs::set_spacegroup(f[0], g, std::nullopt, std::nullopt, "HAL");
        ASSERT_FALSE(cs::err_symm);
        cs::similar_transf_sg(mat, origin, g, t);
        const auto expected = fx::split(f[3], ';');
        if (out_of_reach.count(f[0] + " " + f[1])) {
            EXPECT_TRUE(cs::err_symm);
            EXPECT_EQ(cs::err_symm_mess.view().substr(0, 30), " Transformed group incomplete:");
            EXPECT_NE(fx::ops_mod_cell(t), std::set<std::string>(expected.begin(), expected.end()));
            continue;
        }
        ++reached;
        EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(fx::ops_mod_cell(t), std::set<std::string>(expected.begin(), expected.end()))
            << t.hall_symbol.trimmed() << " " << t.hm_symbol.trimmed();
    }
    EXPECT_EQ(reached, 15);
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
    EXPECT_EQ(t.hm_symbol.trimmed(), "P 1 21/C 1");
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
    EXPECT_EQ(t.number, 0);
    EXPECT_EQ(t.setting_type.trimmed(), "a'=a, b'=b, c'=c  -> Origin: (0,1/4,1/4)");
}

TEST(SimilarTransfSg, SingularMatrixLeavesTheNewGroupAlone) {
    const cs::Space_Group_Type g = fx::built("P 1 21/c 1");
    cs::Space_Group_Type t = fx::built("P -1");
    cs::similar_transf_sg(Mat3f{}, {0, 0, 0}, g, t);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), "Inversion Matrix Failed on: similar_SG");
    EXPECT_EQ(t.hm_symbol.trimmed(), "P -1");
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
