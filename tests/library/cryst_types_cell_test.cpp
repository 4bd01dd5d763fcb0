// The unit-cell record: construction against independent reference values,
// the identities between its matrices in both Cartesian frames, the optional
// arguments, and cells that close no lattice.
#include "zept_cryst_types.hpp"

#include "cryst_types_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>

namespace cm = zept::crystal_metrics;
using cm::Cell_Type;
using cryst_test::build;
using cryst_test::eye;
using cryst_test::mat_diff;
using cryst_test::mul;
using cryst_test::trans;
using zept::Mat3f;
using zept::Vec3f;

namespace {

bool all_finite(const Cell_Type& c) {
    // Checks each element of the six matrices, then the reciprocal lengths and angles, then both
    // volumes. A single not-finite value returns false.
    for (const Mat3f* m : {&c.GD, &c.GR, &c.Cr_Orth_cel, &c.Orth_Cr_cel, &c.BL_M, &c.BL_Minv})
        for (const auto& r : *m)
            for (float x : r)
                if (!std::isfinite(x)) return false;
    for (const Vec3f* v : {&c.rec_cell, &c.rec_angles})
        for (float x : *v)
            if (!std::isfinite(x)) return false;
    return std::isfinite(c.cell_volume) && std::isfinite(c.rec_cell_volume);
}

}  // namespace

TEST(CellConstruction, MatchesIndependentReferenceValuesForEveryFamily) {
    // Reference volumes, lengths and metric tensors are checked to a relative 2e-6, and reciprocal
    // angles to an absolute 2e-4 degrees. The Cartesian matrix is compared with the reference for
    // the frame in use, A or C.
    for (const auto& r : cryst_test::reference_cells()) {
        SCOPED_TRACE(r.family + " " + std::to_string(r.cell[0]) + " " + std::to_string(r.angles[0]));
        for (const char* frame : {"A", "C"}) {
            const Cell_Type c = build(r.cell, r.angles, frame);
            ASSERT_FALSE(cm::err_crys);
            EXPECT_NEAR(c.cell_volume, r.volume, 2e-6 * r.volume);
            EXPECT_NEAR(c.rec_cell_volume, 1.0 / r.volume, 2e-6 / r.volume);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(c.rec_cell[i], r.recip[i], 2e-6 * r.recip[i]);
                EXPECT_NEAR(c.rec_angles[i], r.recip[3 + i], 2e-4);
            }
            // sym6 expands the six stored numbers of a symmetric tensor into the full matrix.
            EXPECT_LT(mat_diff(c.GD, cryst_test::sym6(r.gd)), 2e-6);
            EXPECT_LT(mat_diff(c.GR, cryst_test::sym6(r.gr)), 4e-6);
            EXPECT_LT(mat_diff(c.Cr_Orth_cel, frame[0] == 'A' ? r.orth_a : r.orth_c), 2e-6);
        }
    }
}

TEST(CellConstruction, MatricesAgreeWithEachOtherInBothFrames) {
    for (const auto& r : cryst_test::reference_cells()) {
        // Lower case and an unknown code "x" are included so every frame code meets the same
        // identities.
        for (const char* frame : {"A", "a", "C", "c", "x"}) {
            SCOPED_TRACE(r.family + " frame " + frame);
            const Cell_Type c = build(r.cell, r.angles, frame);
            ASSERT_FALSE(cm::err_crys);
            // GD times GR is the identity, so the reciprocal metric is the inverse of the direct
            // one.
            EXPECT_LT(mat_diff(mul(c.GD, c.GR), eye()), 1e-5);
            EXPECT_LT(mat_diff(mul(c.Cr_Orth_cel, c.Orth_Cr_cel), eye()), 1e-5);
            // Cr_Orth_cel transposed times itself equals GD, which holds because its columns are
            // the Cartesian a, b and c.
            EXPECT_LT(mat_diff(mul(trans(c.Cr_Orth_cel), c.Cr_Orth_cel), c.GD), 2e-6);
            EXPECT_LT(mat_diff(mul(trans(c.BL_M), c.BL_M), c.GR), 1e-5);
            EXPECT_LT(mat_diff(mul(c.BL_M, c.BL_Minv), eye()), 1e-5);
            // cart_frame keeps the first character of the code as given, case included.
            EXPECT_EQ(c.cart_frame.view(), std::string_view(frame, 1));
        }
    }
}

TEST(CellConstruction, CubeOfEdgeTen) {
    for (const char* frame : {"A", "C"}) {
        const Cell_Type c = build({10, 10, 10}, {90, 90, 90}, frame);
        EXPECT_FALSE(cm::err_crys);
        EXPECT_FLOAT_EQ(c.cell_volume, 1000.0F);
        EXPECT_FLOAT_EQ(c.rec_cell_volume, 0.001F);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(c.GD[i][j], i == j ? 100.0F : 0.0F, 1e-4);
                EXPECT_NEAR(c.GR[i][j], i == j ? 0.01F : 0.0F, 1e-9);
                EXPECT_NEAR(c.Cr_Orth_cel[i][j], i == j ? 10.0F : 0.0F, 1e-5);
            }
    }
}

TEST(CellConstruction, WithoutOptionalArgumentsUsesTheZAlongCFrame) {
    Cell_Type c;
    // The preset uncertainties show that a call without them resets both triples to zero.
    c.cell_std = {1, 1, 1};
    cm::set_crystal_cell({5, 6, 7}, {80, 95, 100}, c);
    EXPECT_EQ(c.cart_frame, "C");
    EXPECT_EQ(c.cell_std, (Vec3f{0, 0, 0}));
    EXPECT_EQ(c.angles_std, (Vec3f{0, 0, 0}));
    // In frame C, BL_M equals the transpose of Orth_Cr_cel and BL_Minv that of Cr_Orth_cel,
    // exactly. Multiplying by the identity only gives both sides the same matrix type for the
    // comparison.
    EXPECT_EQ(trans(c.Orth_Cr_cel), mul(c.BL_M, eye()));
    EXPECT_EQ(trans(c.Cr_Orth_cel), mul(c.BL_Minv, eye()));
    // z along c: the matrix is lower triangular with c in its last corner.
    EXPECT_EQ(c.Cr_Orth_cel[0][1], 0.0F);
    EXPECT_EQ(c.Cr_Orth_cel[0][2], 0.0F);
    EXPECT_EQ(c.Cr_Orth_cel[1][2], 0.0F);
    EXPECT_EQ(c.Cr_Orth_cel[2][2], 7.0F);
    // x along a: upper triangular with a first.
    const Cell_Type a = build({5, 6, 7}, {80, 95, 100}, "a");
    EXPECT_EQ(a.Cr_Orth_cel[0][0], 5.0F);
    EXPECT_EQ(a.Cr_Orth_cel[1][0], 0.0F);
    EXPECT_EQ(a.Cr_Orth_cel[2][0], 0.0F);
    EXPECT_EQ(a.Cr_Orth_cel[2][1], 0.0F);
}

TEST(CellConstruction, UncertaintiesAreKeptOnlyWhenBothTriplesAreGiven) {
    const Vec3f sl{0.01F, 0.02F, 0.03F}, sa{0.1F, 0.2F, 0.3F};
    struct Case {
        const Vec3f* l;
        const Vec3f* a;
        bool kept;
    };
    // Only when both pointers are given are the triples kept. With one null, both are zeroed over
    // the preset 9s.
    for (const Case& k : {Case{&sl, &sa, true}, Case{&sl, nullptr, false}, Case{nullptr, &sa, false}}) {
        Cell_Type c;
        c.cell_std = {9, 9, 9};
        c.angles_std = {9, 9, 9};
        cm::set_crystal_cell({5, 6, 7}, {90, 100, 90}, c, "A", k.l, k.a);
        EXPECT_EQ(c.cell_std, k.kept ? sl : Vec3f{});
        EXPECT_EQ(c.angles_std, k.kept ? sa : Vec3f{});
    }
}

TEST(CellConstruction, UncertaintyThatIsNotFiniteIsRefused) {
    // It would reach every uncertainty derived from the cell.  The record
    // ends as after a cell that closes no lattice; one triple alone is not
    // kept, so it is not read.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Vec3f fine{0.01F, 0.02F, 0.03F};
    // The bad value sits in the length triple in the first pair and in the angle triple in the
    // other two; −inf is refused as well as +inf. GR is preset so its zeroing can be seen.
    for (const auto& [l, a] : {std::pair{Vec3f{nan, 0, 0}, fine}, std::pair{fine, Vec3f{0, inf, 0}},
                               std::pair{fine, Vec3f{0, 0, -inf}}}) {
        Cell_Type c;
        c.GR = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
        cm::set_crystal_cell({5, 6, 7}, {90, 100, 90}, c, "A", &l, &a);
        EXPECT_TRUE(cm::err_crys);
        EXPECT_EQ(cm::err_crys_mess, " Bad standard uncertainties of the cell parameters ");
        EXPECT_EQ(c.GR, Mat3f{});
        EXPECT_EQ(c.BL_M, Mat3f{});
    }
    const Vec3f bad{nan, 0, 0};
    Cell_Type c;
    // With the angle triple null, the length triple is not kept, so its not-a-number never
    // triggers an error.
    cm::set_crystal_cell({5, 6, 7}, {90, 100, 90}, c, "A", &bad, nullptr);
    EXPECT_FALSE(cm::err_crys);
    EXPECT_EQ(c.cell_std, Vec3f{});
}

TEST(CellConstruction, NegativeAngleIsStoredAsNinetyAndRefused) {
    // cos(-80) = cos 80 would build a cell, the mirror image of the one of
    // alpha 80 (sin(-80) flips the b axis), that passes for a cell.
    const Cell_Type c = build({5, 6, 7}, {-80, 90, 90}, "A");
    EXPECT_TRUE(cm::err_crys);
    EXPECT_EQ(c.angles, (Vec3f{90, 90, 90}));
    EXPECT_EQ(c.GD, Mat3f{});
}

TEST(CellConstruction, FrameCodeOtherThanUpperCaseCTakesTheFormulaBuiltBusingLevyMatrix) {
    const Cell_Type c = build({5, 6, 7}, {80, 95, 100}, "c");
    const Cell_Type upper = build({5, 6, 7}, {80, 95, 100}, "C");
    EXPECT_EQ(c.cart_frame, "c");
    // A lower-case c gives the same Cartesian matrix as C but a different BL_M. Here BL_M[1][0]
    // and BL_M[2][1] are zero and the last corner is 1/c = 1/7.
    EXPECT_EQ(c.Cr_Orth_cel, upper.Cr_Orth_cel);
    EXPECT_EQ(c.BL_M[1][0], 0.0F);
    EXPECT_EQ(c.BL_M[2][1], 0.0F);
    EXPECT_FLOAT_EQ(c.BL_M[2][2], 1.0F / 7.0F);
    EXPECT_NE(c.BL_M, upper.BL_M);
    const Cell_Type empty = build({5, 6, 7}, {80, 95, 100}, "");
    // An empty code is stored as a single blank.
    EXPECT_EQ(empty.cart_frame, " ");
}

TEST(CellConstruction, CellsThatCloseNoLatticeEndInTheErrorState) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vec3f cell, angles;
    };
    const Case cases[] = {
        {{0, 6, 7}, {90, 90, 90}},      // zero edge
        {{5, 6, 0}, {80, 95, 100}},     // zero edge
        {{5, 6, 7}, {60, 60, 125}},     // angles that close no cell
        {{5, 6, 7}, {30, 30, 120}},     // coplanar basis
        {{5, 6, 7}, {100, 100, 170}},   // angles that close no cell
        {{5, 6, 7}, {90, 180, 90}},     // a flat angle
        {{5, 6, 7}, {0, 90, 90}},       // zero angle, computed as given
        {{-5, 6, 7}, {90, 90, 90}},     // negative edge: volume -210, a mirrored frame
        {{5, 6, -7}, {80, 95, 100}},    // negative edge
        {{5, 6, 7}, {90, -100, 90}},    // negative angle
        {{5, 6, 7}, {270, 90, 90}},     // beyond 180: volume 210, a mirrored frame
        {{5, nan, 7}, {90, 90, 90}},
        {{5, 6, 7}, {90, nan, 90}},
    };
    // Every case is run in the three frame codes. Each must end the same way: error set, the exact
    // message, and all three tensors zero.
    for (const char* frame : {"A", "C", "c"}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(frame) + " " + std::to_string(k.cell[0]) + " " + std::to_string(k.angles[2]));
            Cell_Type c;
            c.GR = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};  // left from an earlier cell
            cm::set_crystal_cell(k.cell, k.angles, c, frame);
            ASSERT_TRUE(cm::err_crys);
            EXPECT_EQ(cm::err_crys_mess, " Bad cell parameters ");
            // No stale or not-a-number tensor is left for a caller that
            // reads it without testing the error state.
            EXPECT_EQ(c.GR, Mat3f{});
            EXPECT_EQ(c.GD, Mat3f{});
            EXPECT_EQ(c.BL_M, Mat3f{});
            EXPECT_EQ(c.cart_frame.view(), std::string_view(frame, 1));
        }
    }
}

TEST(CellConstruction, SingularMatrixLeavesItsAdjugateAndALaterCallRecovers) {
    Cell_Type c;
    // An edge of zero makes Cr_Orth_cel singular.
    cm::set_crystal_cell({0, 6, 7}, {90, 90, 90}, c);
    ASSERT_TRUE(cm::err_crys);
    // Column a is zero: the adjugate keeps the cofactors of the other two.
    EXPECT_NEAR(c.Orth_Cr_cel[0][0], 42.0F, 1e-4);
    EXPECT_EQ(c.Orth_Cr_cel[1][1], 0.0F);
    // The same record then takes a sound cell. The error flag and message must both clear, and
    // GR[0][0] becomes 1/5² = 0.04.
    cm::set_crystal_cell({5, 6, 7}, {90, 90, 90}, c);
    EXPECT_FALSE(cm::err_crys);
    EXPECT_TRUE(cm::err_crys_mess.is_blank());
    EXPECT_NEAR(c.GR[0][0], 0.04F, 1e-8);
}

TEST(CellConstruction, RandomCellsAreEitherRejectedOrEntirelyFinite) {
    std::mt19937 rng(7);
    // Lengths from −1 to 20 and angles from −10 to 200 degrees mix sound and impossible cells.
    // Frames alternate between A and C.
    std::uniform_real_distribution<float> len(-1.0F, 20.0F), ang(-10.0F, 200.0F);
    int rejected = 0, built = 0;
    for (int n = 0; n < 20000; ++n) {
        const Vec3f cell{len(rng), len(rng), len(rng)};
        const Vec3f angles{ang(rng), ang(rng), ang(rng)};
        Cell_Type c;
        cm::set_crystal_cell(cell, angles, c, n % 2 ? "A" : "C");
        if (cm::err_crys) {
            ++rejected;
        } else {
            ++built;
            ASSERT_TRUE(all_finite(c)) << cell[0] << " " << cell[1] << " " << cell[2] << " " << angles[0] << " "
                                       << angles[1] << " " << angles[2];
        }
    }
    // Both counts must pass 1000, so both branches are exercised many times.
    EXPECT_GT(rejected, 1000);
    EXPECT_GT(built, 1000);
}

TEST(CellConstruction, MetricsAndReciprocalCellOnTheirOwn) {
    // g[0][0] is a² = 4, and the tensor must be exactly symmetric.
    const Mat3f g = cm::metrics({2, 3, 4}, {90, 60, 90});
    EXPECT_FLOAT_EQ(g[0][0], 4.0F);
    EXPECT_FLOAT_EQ(g[0][2], 4.0F);  // 2 * 4 * cos 60
    EXPECT_EQ(g[0][2], g[2][0]);
    Vec3f ar, angr;
    float v = 0, vr = 0;
    // For the right-angled box 2×3×4, the volume is 24, a* = 1/2 and beta* stays 90.
    cm::recip({2, 3, 4}, {90, 90, 90}, ar, angr, v, vr);
    EXPECT_FLOAT_EQ(v, 24.0F);
    EXPECT_FLOAT_EQ(ar[0], 0.5F);
    EXPECT_FLOAT_EQ(angr[1], 90.0F);
}
