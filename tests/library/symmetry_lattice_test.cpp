// Lattice centrings: the module's lattice state, naming and completing sets
// of centring vectors, lattice translations and reduction into the cell.
#include "zept_symmetry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

namespace cs = zept::crystallographic_symmetry;
using zept::Text;
using zept::Vec3f;

namespace {
// EXPECT_EQ compares these single-precision values exactly with what the module stores; sums whose
// floating-point result is not exact are checked with EXPECT_NEAR instead.
constexpr float h = 0.5F;
constexpr float third = 1.0F / 3.0F;
constexpr float two_thirds = 2.0F / 3.0F;
}  // namespace

// latsym skips leading blanks and a minus sign, so the Hall symbol " -F 4 2 3" sets the F lattice,
// and it reads lower case, storing the letter in upper case. nlat counts the lattice points with
// the origin in ltr[0]: P 1, C 2, R 3, F 4. inlat is 1 for P, 4 for C, 7 for F and 6 for R.
TEST(Lattice, LatsymSetsTheConventionalLattices) {
    cs::latsym("P");
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(cs::nlat, 1);
    EXPECT_EQ(cs::inlat, 1);
    EXPECT_EQ(cs::lat_ch, "P");

    cs::latsym("c");
    EXPECT_EQ(cs::nlat, 2);
    EXPECT_EQ(cs::inlat, 4);
    EXPECT_EQ(cs::lat_ch, "C");
    EXPECT_EQ(cs::ltr[1], (Vec3f{h, h, 0}));

    cs::latsym(" -F 4 2 3");
    EXPECT_EQ(cs::nlat, 4);
    EXPECT_EQ(cs::inlat, 7);
    EXPECT_EQ(cs::ltr[1], (Vec3f{h, h, 0}));
    EXPECT_EQ(cs::ltr[2], (Vec3f{h, 0, h}));
    EXPECT_EQ(cs::ltr[3], (Vec3f{0, h, h}));

    cs::latsym(" i 4/m");
    EXPECT_EQ(cs::lat_ch, "I");
    EXPECT_EQ(cs::ltr[1], (Vec3f{h, h, h}));
    EXPECT_EQ(cs::ltr[2], (Vec3f{h, 0, h}));  // columns beyond nlat keep an earlier lattice

    cs::latsym("R");
    EXPECT_EQ(cs::nlat, 3);
    EXPECT_EQ(cs::inlat, 6);
    EXPECT_EQ(cs::ltr[1], (Vec3f{two_thirds, third, third}));
    EXPECT_EQ(cs::ltr[2], (Vec3f{third, two_thirds, two_thirds}));
    EXPECT_EQ(cs::ltr[0], (Vec3f{0, 0, 0}));
}

// With Z the caller supplies the centring vectors and their count, and vector k of the list lands
// in ltr[k+1], so a count of 3 gives nlat 4 and inlat 8.
TEST(Lattice, LatsymTakesUnconventionalVectorsForZ) {
    std::vector<Vec3f> v(15, Vec3f{0.25F, 0, 0});
    v[0] = {0.25F, 0.25F, 0.25F};
    cs::latsym("Z", 3, v);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(cs::nlat, 4);
    EXPECT_EQ(cs::inlat, 8);
    EXPECT_EQ(cs::lat_ch, "Z");
    EXPECT_EQ(cs::ltr[1], v[0]);

    v[10] = {0.1F, 0.2F, 0.3F};
    v[11] = {0.9F, 0.9F, 0.9F};
    // Fifteen vectors are asked for and eleven are kept, giving nlat 12.
    cs::latsym("Z", 15, v);
    EXPECT_EQ(cs::nlat, 12);
    EXPECT_EQ(cs::ltr[11], v[10]);  // only the first 11 vectors are used

    // A count beyond the vectors given takes only those.
    cs::latsym("Z", 5, std::span(v).first(2));
    // One origin plus the two vectors actually given makes nlat 3.
    EXPECT_EQ(cs::nlat, 3);
    EXPECT_EQ(cs::ltr[2], v[1]);
}

TEST(Lattice, LatsymFailures) {
    // Setting C first shows which fields keep the previous lattice on failure: inlat stays 4,
    // while nlat falls back to 1 and lat_ch records the letter as given.
    cs::latsym("C");
    cs::latsym("Z");
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), "Unconventional Lattice Symbol Z needs centring vectors");
    EXPECT_EQ(cs::nlat, 1);
    EXPECT_EQ(cs::inlat, 4);  // unchanged
    EXPECT_EQ(cs::lat_ch, "Z");

    cs::latsym("z", 2);  // a count without vectors
    EXPECT_TRUE(cs::err_symm);
    // A failed call stores the letter without changing its case.
    EXPECT_EQ(cs::lat_ch, "z");

    // A vector that is not finite is no translation; one past the count is
    // not read.
    const std::vector<Vec3f> bad{{0.5F, 0.5F, 0}, {0, INFINITY, 0.5F}};
    // With count 2 the infinite component of the second vector is read and the whole set is
    // refused, leaving nlat 1; count 1 stops before it and succeeds with nlat 2.
    cs::latsym("Z", 2, bad);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), "Unconventional Lattice Symbol Z: a centring vector is not finite");
    EXPECT_EQ(cs::nlat, 1);
    cs::latsym("Z", 1, bad);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(cs::nlat, 2);

    cs::latsym("Q 2");
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), "Wrong Lattice Symbol Q");
    EXPECT_EQ(cs::nlat, 1);
    EXPECT_EQ(cs::lat_ch, "Q");

    cs::latsym("  ");
    EXPECT_TRUE(cs::err_symm);
    // An all-blank symbol gives the message with no letter after it.
    EXPECT_EQ(cs::err_symm_mess.trimmed(), "Wrong Lattice Symbol");

    cs::latsym("p");
    // A valid lower-case symbol clears the error flag left by the failures above.
    EXPECT_FALSE(cs::err_symm);
}

// get_lattice_type names a set of centring vectors given without the origin. Both pairs of face
// vectors give F, and a set with no conventional name gives Z. Components are not folded into the
// cell first, so -1/2 gives Z. For the last case, 0.51 is 6.12 twelfths and lands on 6, hence C.
TEST(Lattice, LatticeTypeOfCentringVectors) {
    struct Case {
        std::vector<Vec3f> v;
        int count;
        const char* letter;
    };
    const Case cases[] = {
        {{}, 0, "P"},
        {{{h, h, h}}, 1, "I"},
        {{{h, h, 0}}, 1, "C"},
        {{{0.25F, 0, 0}}, 1, "Z"},
        {{{h, h, 0}, {0, h, h}}, 2, "F"},
        {{{0, h, h}, {h, 0, h}}, 2, "F"},
        {{{two_thirds, third, third}, {third, two_thirds, two_thirds}}, 2, "R"},
        {{{h, h, 0}, {h, h, h}}, 2, "I"},
        {{{h, h, 0}, {0, h, h}, {h, 0, h}, {h, h, h}}, 4, "Z"},
        {{{-h, h, 0}}, 1, "Z"},
        {{{h + 0.01F, h, 0}}, 1, "C"},  // compared in twelfths
    };
    for (const auto& c : cases) {
        Text<1> letter;
        cs::get_lattice_type(c.count, c.v, letter);
        EXPECT_EQ(letter, c.letter) << c.count << " " << (c.v.empty() ? 0.0F : c.v[0][0]);
    }
}

// get_centring_vectors adds sums of the vectors, modulo 1, until the set is closed, and updates n.
// For example, (0,1/2,1/2)+(1/2,0,1/2) = (1/2,1/2,1), which folds to (1/2,1/2,0), so n goes from 2
// to 3.
TEST(Lattice, CentringVectorsAreCompleted) {
    std::vector<Vec3f> v(12);
    v[0] = {0, h, h};
    v[1] = {h, 0, h};
    int n = 2;
    cs::get_centring_vectors(n, v);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(v[2], (Vec3f{h, h, 0}));

    // Multiples of (1/4,1/4,1/4) give 1/2, then 3/4, and then 1 folds to the origin, so n is 3.
    v[0] = {0.25F, 0.25F, 0.25F};
    n = 1;
    cs::get_centring_vectors(n, v);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(v[1], (Vec3f{h, h, h}));
    EXPECT_EQ(v[2], (Vec3f{0.75F, 0.75F, 0.75F}));

    // Twice (1/3,2/3,2/3) is (2/3,4/3,4/3), which folds to (2/3,1/3,1/3); that sum is not exact in
    // float, hence EXPECT_NEAR.
    v[0] = {third, two_thirds, two_thirds};
    n = 1;
    cs::get_centring_vectors(n, v);
    ASSERT_EQ(n, 2);
    EXPECT_NEAR(v[1][0], two_thirds, 1e-6);
    EXPECT_NEAR(v[1][1], third, 1e-6);

    // Twice (1/2,1/2,0) is a whole translation, so nothing is added.
    v[0] = {h, h, 0};
    n = 1;
    cs::get_centring_vectors(n, v);
    EXPECT_EQ(n, 1);

    // A small component gives a large order: the list fills to its capacity.
    v[0] = {0.001F, 0, 0};
    n = 1;
    cs::get_centring_vectors(n, v);
    EXPECT_EQ(n, 12);

    // The closed set has three vectors but the span holds two, so n stays 2: the output does not
    // grow beyond the storage given.
    std::vector<Vec3f> two{{0, h, h}, {h, 0, h}};
    n = 2;
    cs::get_centring_vectors(n, two);
    EXPECT_EQ(n, 2);

    // Three generators: every combination appears once.
    std::vector<Vec3f> w(12);
    w[0] = {h, 0, 0};
    w[1] = {0, h, 0};
    w[2] = {0, 0, h};
    // Three half translations along the axes give 2^3 - 1 = 7 nonzero combinations.
    n = 3;
    cs::get_centring_vectors(n, w);
    EXPECT_EQ(n, 7);
}

TEST(Lattice, LatticeTranslations) {
    // Integer translations belong to every lattice letter tried, even the unknown x, and
    // lower-case letters name the same conventional lattices.
    for (const char* l : {"P", "p", "A", "C", "I", "R", "F", "Z", "z", "x"})
        EXPECT_TRUE(cs::lattice_trans({1, -2, 0}, l)) << l;
    EXPECT_TRUE(cs::lattice_trans({h, h, 0}, "C"));
    EXPECT_TRUE(cs::lattice_trans({h, h, 0}, "c"));
    EXPECT_FALSE(cs::lattice_trans({h, h, 0}, "A"));
    EXPECT_FALSE(cs::lattice_trans({h, h, 0}, "P"));
    EXPECT_TRUE(cs::lattice_trans({h, h, 0}, "F"));
    EXPECT_TRUE(cs::lattice_trans({h, -h, 2}, "f"));
    EXPECT_TRUE(cs::lattice_trans({h, h, h}, "I"));
    EXPECT_FALSE(cs::lattice_trans({h, h, h}, "F"));
    // A deviation of 4e-6 from 1/2 is accepted and one of 1e-4 is not; 1.5 counts as 1/2 plus a
    // whole cell.
    EXPECT_TRUE(cs::lattice_trans({h + 4.0e-6F, 1.5F, 0}, "C"));
    EXPECT_FALSE(cs::lattice_trans({h + 1.0e-4F, 0.5F, 0}, "C"));
    EXPECT_TRUE(cs::lattice_trans({two_thirds, third, third}, "R"));
    // (-2/3,-1/3,2/3) plus (1,1,0) is (1/3,2/3,2/3), the second R vector.
    EXPECT_TRUE(cs::lattice_trans({-two_thirds, -third, 2.0F / 3.0F}, "r"));
    EXPECT_FALSE(cs::lattice_trans({two_thirds, third, third}, "B"));

    // Z follows the last lattice set.
    const Vec3f q{0.25F, 0.25F, 0.25F};
    cs::latsym("Z", 1, std::span(&q, 1));
    // (1.25,0.25,-0.75) is (1/4,1/4,1/4) plus (1,0,-1). Only upper-case Z reads the stored
    // vectors, and after latsym("P") they no longer hold it.
    EXPECT_TRUE(cs::lattice_trans({1.25F, 0.25F, -0.75F}, "Z"));
    EXPECT_FALSE(cs::lattice_trans({1.25F, 0.25F, -0.75F}, "z"));
    cs::latsym("P");
    EXPECT_FALSE(cs::lattice_trans({1.25F, 0.25F, -0.75F}, "Z"));
}

TEST(Lattice, ModTransReducesIntoTheCell) {
    std::vector<Vec3f> t{{-0.25F, 1.5F, 0}, {2.75F, -3.0F, 0.5F}, {-0.5F, 0, 0}};
    int code = 9;
    // The first count vectors are folded into [0,1): -0.25 becomes 0.75, 1.5 becomes 0.5, 2.75
    // becomes 0.75 and -3 becomes 0. The code starts at 9 and comes back as 1.
    cs::mod_trans(2, 1, t, &code);
    EXPECT_EQ(t[0], (Vec3f{0.75F, 0.5F, 0}));
    EXPECT_EQ(t[1], (Vec3f{0.75F, 0, 0.5F}));
    EXPECT_EQ(t[2], (Vec3f{-0.5F, 0, 0}));  // beyond the count
    EXPECT_EQ(code, 1);
    // The code pointer may be left out; this call has no expectation and only has to run.
    cs::mod_trans(1, 0, t);
}
