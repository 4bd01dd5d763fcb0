// Two-fold axes of lattices of every crystal family, the crystal family from
// the constants, and rotation matrices.
#include "zept_cryst_types.hpp"

#include "cryst_types_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace cm = zept::crystal_metrics;
using cm::Cell_Type;
using cryst_test::build;
using cm::Twofold_Axes_Type;
using zept::Mat3f;
using zept::Vec3f;
using zept::Vec3i;

namespace {

// Builds the cell through the fixture and searches it with an angular tolerance of 3 degrees, the
// value the expected counts below are written for; the frame is passed on unchanged.
Twofold_Axes_Type axes_of(const Vec3f& cell, const Vec3f& ang, std::optional<std::string_view> frame = std::nullopt) {
    Twofold_Axes_Type t;
    cm::get_twofold_axes(build(cell, ang, frame), 3.0F, t);
    return t;
}

// Groups of equal length, each as a set of direct indices (their order
// within a group is free).
std::vector<std::set<Vec3i>> groups(const Twofold_Axes_Type& t) {
    // Starts a new group whenever an axis differs in length from the one before it by more than
    // 1e-4. This works only because the axes come sorted by length, which expect_consistent
    // checks. For the cube of edge 5 it gives two groups: three axes of 5, then six of 5√2 ≈
    // 7.071.
    std::vector<std::set<Vec3i>> out;
    for (int i = 0; i < t.num_axes; ++i) {
        if (i == 0 || std::fabs(t.axis_length[i] - t.axis_length[i - 1]) > 1e-4F) out.emplace_back();
        out.back().insert(t.direct_axes[i]);
    }
    return out;
}

// Properties every stored axis has, and the zeros past the last one.
void expect_consistent(const Twofold_Axes_Type& t, const Cell_Type& c) {
    for (int i = 0; i < t.num_axes; ++i) {
        const Vec3i& u = t.direct_axes[i];
        const Vec3i& h = t.recip_axes[i];
        // index_dot must be |u·h| of the direct and reciprocal indices of the same axis. For the
        // cube's [1,1,0] with itself as reciprocal that is 2.
        EXPECT_EQ(t.index_dot[i], std::abs(u[0] * h[0] + u[1] * h[1] + u[2] * h[2]));
        EXPECT_LE(t.axis_angle[i], t.tolerance);
        for (int k = 0; k < 3; ++k) {
            // Row k of Cr_Orth_cel dotted with u gives Cartesian component k. Each stored
            // Cartesian axis must therefore be the orthogonal image of its direct indices.
            const float x = c.Cr_Orth_cel[k][0] * u[0] + c.Cr_Orth_cel[k][1] * u[1] + c.Cr_Orth_cel[k][2] * u[2];
            EXPECT_NEAR(t.cart_axes[i][k], x, 1e-4);
        }
        EXPECT_NEAR(t.axis_length[i], std::hypot(t.cart_axes[i][0], t.cart_axes[i][1], t.cart_axes[i][2]), 1e-4);
        if (i > 0) {
            // Lengths never decrease along the stored axes, the order groups depends on.
            EXPECT_LE(t.axis_length[i - 1], t.axis_length[i]);
        }
    }
    // Every one of the 12 slots past the last axis must hold zero indices and zero length, so
    // nothing is left over from an earlier search.
    for (int i = t.num_axes; i < 12; ++i) {
        EXPECT_EQ(t.direct_axes[i], (Vec3i{0, 0, 0}));
        EXPECT_EQ(t.axis_length[i], 0.0F);
    }
    // cart_b is compared exactly with the second column of Cr_Orth_cel, the Cartesian b axis of
    // the cell.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t.cart_b[k], c.Cr_Orth_cel[k][1]);
}

}  // namespace

// A cube gives the three edges, with index_dot 1 and reciprocal indices equal to the direct ones.
// It also gives the six face diagonals, with index_dot 2.
TEST(TwofoldAxes, CubicCell) {
    const Twofold_Axes_Type t = axes_of({5, 5, 5}, {90, 90, 90});
    ASSERT_EQ(t.num_axes, 9);
    EXPECT_EQ(t.tolerance, 3.0F);
    const auto g = groups(t);
    ASSERT_EQ(g.size(), 2U);
    EXPECT_EQ(g[0], (std::set<Vec3i>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(g[1], (std::set<Vec3i>{{1, 1, 0}, {1, 0, 1}, {1, 0, -1}, {1, -1, 0}, {0, 1, 1}, {0, 1, -1}}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(t.axis_length[i], 5.0F);
        EXPECT_EQ(t.index_dot[i], 1);
        EXPECT_EQ(t.recip_axes[i], t.direct_axes[i]);
    }
    for (int i = 3; i < 9; ++i) {
        EXPECT_NEAR(t.axis_length[i], 5 * std::sqrt(2.0), 1e-5);
        EXPECT_EQ(t.index_dot[i], 2);
    }
    expect_consistent(t, build({5, 5, 5}, {90, 90, 90}));
}

// With gamma 120, |a+b| = 5, so a, b and a+b form the shortest group, then c of 7, then three axes
// of 5√3 ≈ 8.660. For [0,1,0] the reciprocal row (1,-2,0) gives u·h = -2, stored as 2.
TEST(TwofoldAxes, HexagonalCell) {
    const Twofold_Axes_Type t = axes_of({5, 5, 7}, {90, 90, 120});
    ASSERT_EQ(t.num_axes, 7);
    const auto g = groups(t);
    ASSERT_EQ(g.size(), 3U);
    EXPECT_EQ(g[0], (std::set<Vec3i>{{0, 1, 0}, {1, 0, 0}, {1, 1, 0}}));
    EXPECT_EQ(g[1], (std::set<Vec3i>{{0, 0, 1}}));
    EXPECT_EQ(g[2], (std::set<Vec3i>{{1, 2, 0}, {1, -1, 0}, {2, 1, 0}}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.index_dot[i], 2);
        const Vec3i& u = t.direct_axes[i];
        const Vec3i want = u == Vec3i{0, 1, 0} ? Vec3i{1, -2, 0} : u == Vec3i{1, 0, 0} ? Vec3i{2, -1, 0} : Vec3i{1, 1, 0};
        EXPECT_EQ(t.recip_axes[i], want);
    }
    EXPECT_FLOAT_EQ(t.axis_length[3], 7.0F);
    EXPECT_NEAR(t.axis_length[6], 5 * std::sqrt(3.0), 1e-5);
}

// Each case is built in both frames and must give the same count. The counts are: tetragonal 5,
// orthorhombic 3, monoclinic 1, triclinic 0, a rhombohedral cell of 70 degrees 3, and one of 60
// degrees 9, the count of the cube.
TEST(TwofoldAxes, CountsOfEveryFamily) {
    struct Case {
        Vec3f cell, angles;
        int n;
    };
    const Case cases[] = {
        {{5, 5, 7}, {90, 90, 90}, 5},  {{4, 5, 7}, {90, 90, 90}, 3},    {{4, 5, 7}, {90, 100, 90}, 1},
        {{4, 5, 7}, {80, 100, 110}, 0}, {{5, 5, 5}, {70, 70, 70}, 3},   {{5, 5, 5}, {60, 60, 60}, 9},
    };
    for (const Case& k : cases) {
        for (const char* frame : {"A", "C"}) {
            const Cell_Type c = build(k.cell, k.angles, frame);
            Twofold_Axes_Type t;
            cm::get_twofold_axes(c, 3.0F, t);
            EXPECT_EQ(t.num_axes, k.n) << k.cell[0] << " " << k.angles[0] << " " << frame;
            expect_consistent(t, c);
        }
    }
    // Tetragonal order: the two edges of 5, then c of 7, then the two diagonals of 5√2 ≈ 7.071 in
    // the ab plane.
    const auto tetra = axes_of({5, 5, 7}, {90, 90, 90});
    const float lengths[] = {5, 5, 7, 5 * std::sqrt(2.0F), 5 * std::sqrt(2.0F)};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(tetra.axis_length[i], lengths[i], 1e-5);
    EXPECT_EQ(axes_of({4, 5, 7}, {90, 100, 90}).direct_axes[0], (Vec3i{0, 1, 0}));
    EXPECT_EQ(groups(axes_of({4, 5, 7}, {90, 90, 90})),
              (std::vector<std::set<Vec3i>>{{{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}}));
    // At 70 degrees each difference of two edges has length √(50 − 50 cos 70) ≈ 5.74, so the three
    // fall in one group.
    EXPECT_EQ(groups(axes_of({5, 5, 5}, {70, 70, 70})),
              (std::vector<std::set<Vec3i>>{{{1, 0, -1}, {1, -1, 0}, {0, 1, -1}}}));
}

// beta 91.5 departs from 90 by 1.5 degrees. That passes a tolerance of 3, giving all three axes,
// but not a tolerance of 1, leaving only b. The same record is reused, so the second call must
// overwrite the count and the stored tolerance.
TEST(TwofoldAxes, ToleranceDecides) {
    // beta 91.5: within 3 degrees of orthorhombic, not within 1.
    const Cell_Type c = build({4, 5, 7}, {90, 91.5F, 90});
    Twofold_Axes_Type t;
    cm::get_twofold_axes(c, 3.0F, t);
    EXPECT_EQ(t.num_axes, 3);
    cm::get_twofold_axes(c, 1.0F, t);
    EXPECT_EQ(t.num_axes, 1);
    EXPECT_EQ(t.tolerance, 1.0F);
}

// num_axes is preset to 5 to show that a refusal resets it to 0. init_err_crys clears the error
// state before each call, so the error flag seen comes from that call.
TEST(TwofoldAxes, CellWithoutALatticeGivesNoneAndTheError) {
    // Records that set_crystal_cell refused: their not-a-number angles would
    // pass the tolerance test as 12 axes.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vec3f lengths[] = {{nan, 5, 7}, {4, inf, 7}, {4, 5, 0}, {-4, 5, 7}};
    for (const Vec3f& l : lengths) {
        const Cell_Type c = build(l, {90, 90, 90});
        cm::init_err_crys();
        Twofold_Axes_Type t;
        t.num_axes = 5;
        cm::get_twofold_axes(c, 3.0F, t);
        EXPECT_EQ(t.num_axes, 0) << l[0] << " " << l[1] << " " << l[2];
        EXPECT_EQ(t.axis_angle[0], 0.0F);
        EXPECT_TRUE(cm::err_crys);
        EXPECT_EQ(cm::err_crys_mess.trimmed(),
                  " No two-fold axes: the cell has a length of zero or below, or a value that is not finite");
    }
    // Sound lengths whose record carries a not-finite volume.
    Cell_Type c = build({4, 5, 7}, {90, 90, 90});
    // Lengths and angles are sound here; only the volume field is made not-a-number, and that
    // alone must cause the refusal.
    c.cell_volume = nan;
    cm::init_err_crys();
    Twofold_Axes_Type t;
    cm::get_twofold_axes(c, 3.0F, t);
    EXPECT_EQ(t.num_axes, 0);
    EXPECT_TRUE(cm::err_crys);
    // A tolerance that is not a number would pass every row as an axis.
    for (const float tol : {nan, inf}) {
        cm::init_err_crys();
        cm::get_twofold_axes(build({4, 5, 7}, {90, 90, 90}), tol, t);
        EXPECT_EQ(t.num_axes, 0);
        EXPECT_TRUE(cm::err_crys);
        EXPECT_EQ(cm::err_crys_mess.trimmed(), " No two-fold axes: the angular tolerance is not finite");
    }
}

// Each output text starts as "x" to show the call overwrites it. The rhombohedral cell of 80
// degrees is in the hexagonal family but the trigonal system. Lengths 4,5,6 with only alpha at 100
// are expected to be triclinic, while only beta at 100 gives monoclinic. An angle 0.00005 off 90
// still counts as 90.
TEST(CrystalFamily, Table) {
    struct Case {
        Vec3f cell, angles;
        const char *family, *symbol, *system;
    };
    const Case cases[] = {
        {{5, 5, 5}, {90, 90, 90}, "Cubic", "c", "Cubic"},
        {{5, 5, 7}, {90, 90, 120}, "Hexagonal", "h", "Hexagonal"},
        {{5, 5, 5}, {80, 80, 80}, "Hexagonal", "h", "Trigonal"},
        {{5, 5, 7}, {90, 90, 90}, "Tetragonal", "t", "Tetragonal"},
        {{4, 5, 6}, {90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
        {{4, 5, 6}, {90, 100, 90}, "Monoclinic", "m", "Monoclinic"},
        {{4, 5, 6}, {80, 80, 100}, "Monoclinic", "m", "Monoclinic"},
        {{4, 5, 6}, {100, 90, 90}, "Triclinic", "a", "Triclinic"},
        {{4, 5, 6}, {90.00005F, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
    };
    for (const Case& k : cases) {
        zept::Text<12> family = "x", symbol = "x", system = "x";
        cm::init_err_crys();
        cm::get_cryst_family(build(k.cell, k.angles), family, symbol, system);
        EXPECT_FALSE(cm::err_crys);
        EXPECT_EQ(family, k.family);
        EXPECT_EQ(symbol, k.symbol);
        EXPECT_EQ(system, k.system);
    }
}

// None of these five cells fits a family: a equal to c but not b at right angles, two equal
// lengths with angles 70,80,90, three unequal lengths with gamma 120, a not-a-number length and an
// infinite angle. Each failure must blank all three outputs and set the exact message.
TEST(CrystalFamily, UnclassifiedCellsAreFailures) {
    // A constant that is not a number equals none, as in a triclinic cell.
    const Vec3f bad[][2] = {{{5, 6, 5}, {90, 90, 90}}, {{5, 5, 6}, {70, 80, 90}}, {{5, 6, 7}, {90, 90, 120}},
                            {{5, NAN, 7}, {80, 95, 100}}, {{5, 6, 7}, {80, INFINITY, 100}}};
    for (const auto& k : bad) {
        zept::Text<12> family = "x", symbol = "x", system = "x";
        const Cell_Type c = build(k[0], k[1]);
        cm::get_cryst_family(c, family, symbol, system);
        EXPECT_TRUE(cm::err_crys);
        EXPECT_EQ(cm::err_crys_mess, " Error obtaining Crystal Familiy");
        EXPECT_TRUE(family.is_blank() && symbol.is_blank() && system.is_blank());
    }
    // A later success leaves the error state as it was.
    const Cell_Type cube = build({5, 5, 5}, {90, 90, 90});
    // The error flag is set by hand before a cube that classifies. Afterwards it must still be
    // set, so a success never clears an earlier error.
    cm::err_crys = true;
    zept::Text<12> family, symbol, system;
    cm::get_cryst_family(cube, family, symbol, system);
    EXPECT_EQ(family, "Cubic");
    EXPECT_TRUE(cm::err_crys);
}

TEST(RotationMatrix, ZeroAxisTurnsAboutZ) {
    // An all-zero axis is expected to be taken as z. A turn of 90 degrees then sends x to y and y
    // to −x.
    const Mat3f r = cm::rot_matrix({0, 0, 0}, 90);
    const Mat3f want{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[i][j], want[i][j], 1e-7);
}

TEST(RotationMatrix, ThreefoldAxisOfAHexagonalCellTakesAIntoB) {
    for (const char* frame : {"A", "C"}) {
        const Cell_Type c = build({5, 5, 7}, {90, 90, 120}, frame);
        // The axis [0,0,1] is given in crystal coordinates of the hexagonal cell. Turning the
        // Cartesian a axis, the first column of Cr_Orth_cel, by 120 degrees must give the
        // Cartesian b axis, in both frames.
        const Mat3f r = cm::rot_matrix({0, 0, 1}, 120, &c);
        const auto ra = cryst_test::mul(r, c.Cr_Orth_cel);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(ra[k][0], c.Cr_Orth_cel[k][1], 1e-5);
    }
}

TEST(RotationMatrix, RandomRotationsAreProperAndFixTheirAxis) {
    // The fixed seed makes the 200 cases the same on every run. Axes are not normalised and angles
    // cover −180 to 180.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-1.0F, 1.0F);
    for (int n = 0; n < 200; ++n) {
        const Vec3f u{d(rng), d(rng), d(rng)};
        const float phi = 180.0F * d(rng);
        const Mat3f r = cm::rot_matrix(u, phi);
        EXPECT_LT(cryst_test::mat_diff(cryst_test::mul(r, cryst_test::trans(r)), cryst_test::eye()), 1e-6);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(r[i][0] * u[0] + r[i][1] * u[1] + r[i][2] * u[2], u[i], 1e-6);
        const double trace = double(r[0][0]) + r[1][1] + r[2][2];
        EXPECT_NEAR(trace, 1 + 2 * std::cos(phi * M_PI / 180), 1e-6);
    }
}
