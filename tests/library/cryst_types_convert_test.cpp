// Displacement-parameter conversions, the equivalent isotropic U, Cartesian
// vectors and the derivatives of the orthogonalisation matrix, against
// independent reference values and round trips.
#include "zept_cryst_types.hpp"

#include "cryst_types_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace cm = zept::crystal_metrics;
using cm::Adp6;
using cm::Cell_Type;
using cryst_test::build;
using zept::Mat3f;
using zept::Vec3f;

namespace {

// The absolute floor of 1e-12 lets zero components compare, where a purely relative tolerance
// would be zero.
void expect_adp_near(const Adp6& a, const Adp6& b, double rel) {
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], b[i], rel * std::fabs(b[i]) + 1e-12) << "component " << i;
}

}  // namespace

TEST(AdpConversions, MatchIndependentReferenceValues) {
    for (const auto& r : cryst_test::reference_cells()) {
        SCOPED_TRACE(r.family);
        const Cell_Type c = build(r.cell, r.angles);
        const Adp6 beta = cm::convert_u_betas(r.u, c);
        // The floor of 1e-11 covers the off-diagonal beta values that are zero or very small.
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(beta[i], r.beta[i], 1e-5 * std::fabs(r.beta[i]) + 1e-11);
        EXPECT_NEAR(cm::u_equiv(c, r.u), r.ueq, 2e-6 * r.ueq);
        // B carries the same tensor as beta.
        expect_adp_near(cm::convert_b_betas(cm::convert_u_b(r.u), c), beta, 1e-5);
    }
}

TEST(AdpConversions, EveryPairRoundTrips) {
    for (const auto& r : cryst_test::reference_cells()) {
        SCOPED_TRACE(r.family);
        const Cell_Type c = build(r.cell, r.angles, "A");
        const Adp6& u = r.u;
        // Each conversion must invert its partner: U to beta and back, U to B and back, and B to
        // beta and back.
        expect_adp_near(cm::convert_betas_u(cm::convert_u_betas(u, c), c), u, 1e-6);
        expect_adp_near(cm::convert_b_u(cm::convert_u_b(u)), u, 1e-6);
        const Adp6 b = cm::convert_u_b(u);
        expect_adp_near(cm::convert_betas_b(cm::convert_b_betas(b, c), c), b, 1e-6);
        // U -> B -> beta -> U
        expect_adp_near(cm::convert_betas_u(cm::convert_b_betas(cm::convert_u_b(u), c), c), u, 2e-6);
    }
}

TEST(AdpConversions, CubeOfEdgeTen) {
    const Cell_Type c = build({10, 10, 10}, {90, 90, 90});
    const Adp6 u{0.01F, 0.01F, 0.01F, 0, 0, 0};
    const Adp6 beta = cm::convert_u_betas(u, c);
    // With an edge of 10 the reciprocal length is 0.1, so a* squared is 0.01. Each diagonal beta
    // is then the fixed factor times U (0.01) times 0.01.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(beta[i], 19.739208F * 0.01F * 0.01F);
    // U has no off-diagonal terms and the cell has no oblique angles, so no cross terms can arise.
    for (int i = 3; i < 6; ++i) EXPECT_EQ(beta[i], 0.0F);
    // For a cube with equal diagonal U, the equivalent isotropic value is that common U.
    EXPECT_FLOAT_EQ(cm::u_equiv(c, u), 0.01F);
    // B depends on U alone, not on the cell: it is U times a fixed factor.
    EXPECT_FLOAT_EQ(cm::convert_u_b(u)[0], 0.7895683F);
}

TEST(CartesianVectors, DirectAndReciprocalVectors) {
    for (const auto& r : cryst_test::reference_cells()) {
        SCOPED_TRACE(r.family);
        const Cell_Type c = build(r.cell, r.angles, "A");
        const Vec3f x{0.25F, -0.5F, 0.75F};
        const Vec3f d = cm::cart_vector("D", x, c);
        // The upper-case and lower-case codes must give the same vector.
        EXPECT_EQ(d, cm::cart_vector("d", x, c));
        for (int i = 0; i < 3; ++i) {
            double ref = 0;
            // The reference vector is the record's orthogonalisation matrix times x. The tolerance
            // scales with the first cell length, times 3 for the three terms of each sum.
            for (int j = 0; j < 3; ++j) ref += r.orth_a[i][j] * x[j];
            EXPECT_NEAR(d[i], ref, 1e-5 * r.cell[0] * 3);
        }
        // A reciprocal vector: its length is 1/d = sqrt(h GR h), and it is
        // perpendicular to the lattice plane, so its dot product with a
        // direct vector is the integer h . x.
        const Vec3f h{1, -2, 3};
        const Vec3f s = cm::cart_vector("r", h, c);
        EXPECT_EQ(s, cm::cart_vector("R", h, c));
        double hgh = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) hgh += h[i] * double(c.GR[i][j]) * h[j];
        const double len = std::sqrt(double(s[0]) * s[0] + double(s[1]) * s[1] + double(s[2]) * s[2]);
        EXPECT_NEAR(len, std::sqrt(hgh), 1e-5 * len);
        const Vec3f e{1, 0, 0};
        const Vec3f a = cm::cart_vector("D", e, c);
        EXPECT_NEAR(double(a[0]) * s[0] + double(a[1]) * s[1] + double(a[2]) * s[2], 1.0, 1e-5);
        const Vec3f u = cm::cart_u_vector("R", h, c);
        // The unit form of the reciprocal vector must have a length of 1 to within 1e-6.
        EXPECT_NEAR(std::hypot(u[0], u[1], u[2]), 1.0, 1e-6);
    }
}

TEST(CartesianVectors, ZeroVectorAndUnknownCode) {
    const Cell_Type c = build({5, 6, 7}, {80, 95, 100});
    // A zero vector has no direction: its unit vector comes back as zero.
    EXPECT_EQ(cm::cart_u_vector("D", {0, 0, 0}, c), (Vec3f{0, 0, 0}));
    // An unknown code and an empty code both give a zero vector.
    EXPECT_EQ(cm::cart_vector("X", {1, 2, 3}, c), (Vec3f{0, 0, 0}));
    EXPECT_EQ(cm::cart_u_vector("", {1, 2, 3}, c), (Vec3f{0, 0, 0}));
}

TEST(OrthogonalisationDerivatives, MatchCentralDifferencesInBothFrames) {
    for (const auto& r : cryst_test::reference_cells()) {
        SCOPED_TRACE(r.family);
        // The record's frame is never read: only the code chooses.
        const Cell_Type c = build(r.cell, r.angles, "A");
        std::array<Mat3f, 6> da, da_lower, dc;
        cm::get_deriv_orth_cell(c, da, "A");
        cm::get_deriv_orth_cell(c, da_lower, "a");
        cm::get_deriv_orth_cell(c, dc);
        // The frame code is read without regard to case.
        EXPECT_EQ(da, da_lower);
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE("constant " + std::to_string(k + 1));
            // The first three constants keep an absolute tolerance of 2e-5. For the last three,
            // the tolerance grows with the sum of the three lengths, because those derivatives
            // carry a factor of length.
            const double scale = k < 3 ? 1.0 : r.cell[0] + r.cell[1] + r.cell[2];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    EXPECT_NEAR(da[k][i][j], r.d_a[k][i][j], 2e-5 * scale);
                    EXPECT_NEAR(dc[k][i][j], r.d_c[k][i][j], 2e-5 * scale);
                }
        }
    }
}
