// 3x3 products, determinants, inverses, cross products, planes and lengths,
// and the state of the 3-D mathematics module.
#include "zept_math_3d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace m3 = zept::math_3d;
using zept::Mat3d;
using zept::Mat3f;
using zept::Mat3i;
using zept::Vec3d;
using zept::Vec3f;
using zept::Vec3i;

namespace {

// A quiet not-a-number, written into one matrix entry so that the finiteness check of both
// inverses is reached.
const float nan_f = std::numeric_limits<float>::quiet_NaN();

// The unit matrix in single precision: the expected inverse of itself, and a factor that must
// leave a product's rows unchanged.
Mat3f identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// Largest deviation of a.b from the identity, products in double precision.
template <class M>
double off_identity(const M& a, const M& b) {
    // Starts at zero, so an exact inverse gives exactly 0; the result is the largest absolute
    // error over all nine entries of a times b.
    double worst = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += double(a[i][k]) * double(b[k][j]);
            worst = std::max(worst, std::fabs(s - (i == j ? 1.0 : 0.0)));
        }
    return worst;
}

// The largest absolute entry. The random test multiplies it for a and for its inverse to get a
// rough condition number that scales the allowed residual.
template <class M>
double max_abs(const M& a) {
    double m = 0;
    for (const auto& row : a)
        for (auto x : row) m = std::max(m, std::fabs(double(x)));
    return m;
}

}  // namespace

// Integer and real determinants. The vector form takes the three rows, so it must match the matrix
// form, and swapping two rows must flip the sign.
TEST(Algebra3D, DeterminantsOfMatricesAndOfVectorTriples) {
    const Mat3i mi{{{2, -1, 0}, {1, 3, 4}, {0, 5, -2}}};
    // Expanding by the first row gives 2 * (3 * -2 - 4 * 5) - (-1) * (1 * -2 - 4 * 0) + 0 = -52 -
    // 2 = -54.
    EXPECT_EQ(m3::determ_a_i(mi), 2 * (-6 - 20) + 1 * (-2 - 0));  // expanded by the first row
    EXPECT_EQ(m3::determ_v_i(mi[0], mi[1], mi[2]), -54);
    EXPECT_EQ(m3::determ_v_i(mi[1], mi[0], mi[2]), 54);

    const Mat3f mr{{{0.5f, 1.25f, -2.0f}, {3.0f, 0.0f, 1.0f}, {-1.0f, 4.0f, 2.5f}}};
    const float d = m3::determ_a_r(mr);
    // First-row expansion: 0.5 * -4 - 1.25 * 8.5 - 2 * 12 = -2 - 10.625 - 24 = -36.625. Every term
    // and partial sum is exact in single precision, so exact equality is fair.
    EXPECT_EQ(d, 0.5f * (0.0f - 4.0f) - 1.25f * (7.5f + 1.0f) - 2.0f * 12.0f);
    EXPECT_EQ(m3::determ_v_r(mr[0], mr[1], mr[2]), d);
    EXPECT_EQ(m3::determ_v_r(mr[0], mr[2], mr[1]), -d);

    // One rounding at the end: in single precision 2^24 + 1 - 2^24 would give 0.
    const Mat3f cancel{{{4096, 0, 1}, {1, 4096, 4096}, {0, 1, 1}}};
    // Sarrus terms are 4096 * 4096 * 1 = 2^24, 1 * 1 * 1 = 1 and -4096 * 4096 * 1 = -2^24, and
    // their exact sum is 1.
    EXPECT_EQ(m3::determ_a_r(cancel), 1.0f);
    EXPECT_EQ(m3::determ_v_r(cancel[0], cancel[1], cancel[2]), 1.0f);

    // 32-bit arithmetic wraps instead of overflowing.
    const Mat3i huge{{{65536, 0, 0}, {0, 65536, 0}, {0, 0, 2}}};
    // 65536 * 65536 * 2 = 2^33, a multiple of 2^32, so the wrapped 32-bit result is 0.
    EXPECT_EQ(m3::determ_a_i(huge), 0);
}

// Right-handed in all three precisions: x cross y gives z, and z cross x gives y.
TEST(Algebra3D, CrossProducts) {
    EXPECT_EQ(m3::cross_product_sp(Vec3f{1, 0, 0}, Vec3f{0, 1, 0}), (Vec3f{0, 0, 1}));
    // (2 * 6 - 3 * 5, 3 * 4 - 1 * 6, 1 * 5 - 2 * 4) = (-3, 6, -3).
    EXPECT_EQ(m3::cross_product_in(Vec3i{1, 2, 3}, Vec3i{4, 5, 6}), (Vec3i{-3, 6, -3}));
    EXPECT_EQ(m3::cross_product_dp(Vec3d{0, 0, 2}, Vec3d{3, 0, 0}), (Vec3d{0, 6, 0}));
    // Each component rounded once: (1 + 2^-12)^2 - 1 keeps its 2^-24 term.
    const float e = 1.0f + 1.0f / 4096.0f;
    // Component 0 is e * e - 1 * 1 = 2^-11 + 2^-24; rounding e * e to single precision first would
    // drop the 2^-24.
    EXPECT_EQ(m3::cross_product_sp(Vec3f{0, e, 1}, Vec3f{0, 1, e})[0], 2.0f / 4096.0f + 1.0f / 16777216.0f);
}

// The coefficients a, b, c are the unnormalised cross product of the edges from the first point,
// and d makes that first point satisfy a x + b y + c z + d = 0.
TEST(Algebra3D, PlaneThroughThreePoints) {
    float a, b, c, d;
    m3::get_plane_from_points({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, a, b, c, d);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(d, 0.0f);
    // Collinear points span no plane: every coefficient comes out zero.
    m3::get_plane_from_points({1, 1, 1}, {2, 2, 2}, {4, 4, 4}, a, b, c, d);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(d, 0.0f);
    // The edges (-1, 2, 0) and (-1, 0, 3) cross to (6, 3, 2), and d = -(6 * 1) = -6.
    m3::get_plane_from_points({1, 0, 0}, {0, 2, 0}, {0, 0, 3}, a, b, c, d);  // x + y/2 + z/3 = 1, times 6
    EXPECT_EQ(a, 6.0f);
    EXPECT_EQ(b, 3.0f);
    EXPECT_EQ(c, 2.0f);
    EXPECT_EQ(d, -6.0f);
}

// The length of the matrix times the vector: the cell maps (0.5, 0, 0.75) to (1, 0, 3), whose
// length is sqrt(10).
TEST(Algebra3D, LengthOfATransformedVector) {
    EXPECT_EQ(m3::veclength(identity(), {3, 4, 0}), 5.0f);
    const Mat3f cell{{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}};
    EXPECT_EQ(m3::veclength(cell, {0.5f, 0, 0.75f}), std::sqrt(10.0f));
}

TEST(Algebra3D, ProductsAccumulateInTheResultTypeInTheOrderOfTheInnerIndex) {
    // 1e8 + 1 rounds back to 1e8 in single precision: the terms added in
    // the order of the inner index cancel to zero, any other order keeps 1.
    const Mat3f m{{{1.0e8f, 1, -1.0e8f}, {0, 2, 0}, {1, 0, 0}}};
    // Row 0 summed in index order: 1e8 + 1 rounds to 1e8, and subtracting 1e8 leaves 0.
    EXPECT_EQ(m3::mat_vec(m, {1, 1, 1}), (Vec3f{0, 2, 1}));
    EXPECT_EQ(m3::mat_mul(m, identity())[0], (Vec3f{1.0e8f, 1, -1.0e8f}));
    // A first column of ones makes entry [0][0] the sum of row 0, which again cancels to 0.
    EXPECT_EQ(m3::mat_mul(m, Mat3f{{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}})[0][0], 0.0f);
    // An integer matrix times a real vector, and integer products.
    const Mat3i r{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
    // The integer matrix is applied to a real vector, so row 1 is 0.1f - 0.2f computed in single
    // precision.
    EXPECT_EQ(m3::mat_vec(r, Vec3f{0.1f, 0.2f, 0.75f}), (Vec3f{-0.2f, 0.1f - 0.2f, 0.75f}));
    EXPECT_EQ(m3::mat_vec(r, Vec3i{1, 2, 3}), (Vec3i{-2, -1, 3}));
    // r turns the xy plane by a third of a turn: r squared is [[-1, 1], [-1, 0]] in that block,
    // and one more factor of r gives the identity.
    EXPECT_EQ(m3::mat_mul(m3::mat_mul(r, r), r), (Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    EXPECT_EQ(m3::transposed(r), (Mat3i{{{0, 1, 0}, {-1, -1, 0}, {0, 0, 1}}}));
    EXPECT_EQ(m3::real_matrix(r)[1][1], -1.0f);
}

// matrix_inverse reports failure through ifail and the module-wide err_math3d flag and message,
// which each call sets again. invert_sp gives the zero matrix instead.
TEST(Algebra3D, InverseOfRegularAndSingularMatrices) {
    Mat3f b;
    int ifail = -1;
    m3::matrix_inverse(identity(), b, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(b, identity());
    EXPECT_FALSE(m3::err_math3d);

    // The first two rows are equal, so the determinant is 0.
    const Mat3f rank2{{{1, 2, 3}, {1, 2, 3}, {0, 0, 1}}};
    m3::matrix_inverse(rank2, b, ifail);
    EXPECT_EQ(ifail, 1);
    EXPECT_TRUE(m3::err_math3d);
    EXPECT_EQ(m3::err_math3d_mess, "Singular Matrix: inversion imposible");
    // On failure the adjugate is left in b without the division by the zero determinant.
    EXPECT_EQ(b, (Mat3f{{{2, -2, 0}, {-1, 1, 0}, {0, 0, 0}}}));  // the adjugate
    EXPECT_EQ(m3::invert_sp(rank2), Mat3f{});

    // det = 4 * 13 - 7 * 7 + 2 * 3 = 9. Entry [0][0] is the cofactor (6 * 3 - 1 * 5) / 9 = 13 / 9,
    // and entry [1][2] is -(4 * 1 - 2 * 3) / 9 = 2 / 9.
    const Mat3f m{{{4, 7, 2}, {3, 6, 1}, {2, 5, 3}}};  // det 9
    m3::matrix_inverse(m, b, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_FALSE(m3::err_math3d);
    // A successful call clears the message that the singular case left behind.
    EXPECT_TRUE(m3::err_math3d_mess.is_blank());
    EXPECT_EQ(b[0][0], 13.0f / 9.0f);
    EXPECT_EQ(b[1][2], 2.0f / 9.0f);
    EXPECT_EQ(m3::invert_sp(m), b);
}

TEST(Algebra3D, ThresholdsOfTheThreeInverses) {
    // matrix_inverse refuses a determinant of 1e-21, but invert_sp still inverts it, so the two
    // use different singularity tests.
    const Mat3f tiny{{{1.0e-7f, 0, 0}, {0, 1.0e-7f, 0}, {0, 0, 1.0e-7f}}};  // det 1e-21
    Mat3f b;
    int ifail = 0;
    m3::matrix_inverse(tiny, b, ifail);
    EXPECT_EQ(ifail, 1);
    EXPECT_NEAR(m3::invert_sp(tiny)[1][1], 1.0e7f, 1.0f);

    // 1e-14 * 1e-13 * 1e-13 = 1e-40 lies below the smallest normal float, so invert_sp refuses it,
    // while the same entries in double invert.
    const Mat3f below_normal{{{1.0e-14f, 0, 0}, {0, 1.0e-13f, 0}, {0, 0, 1.0e-13f}}};  // det 1e-40
    EXPECT_EQ(m3::invert_sp(below_normal), Mat3f{});
    const Mat3d below_normal_d{{{1.0e-14, 0, 0}, {0, 1.0e-13, 0}, {0, 0, 1.0e-13}}};
    EXPECT_NEAR(m3::invert_dp(below_normal_d)[0][0], 1.0e14, 1.0);
    // 1e-110 * 1e-100 * 1e-100 = 1e-310 lies below the smallest normal double, so invert_dp
    // refuses it.
    const Mat3d below_normal_dp{{{1.0e-110, 0, 0}, {0, 1.0e-100, 0}, {0, 0, 1.0e-100}}};  // det 1e-310
    EXPECT_EQ(m3::invert_dp(below_normal_dp), Mat3d{});

    // A not-a-number determinant passes the singularity test: a matrix that
    // is not finite is refused as well.
    Mat3f with_nan = identity();
    with_nan[1][2] = nan_f;
    m3::matrix_inverse(with_nan, b, ifail);
    EXPECT_EQ(ifail, 1);
    EXPECT_TRUE(m3::err_math3d);
    EXPECT_EQ(m3::err_math3d_mess.trimmed(), "Matrix not finite: inversion impossible");
    Mat3f with_inf = identity();
    with_inf[0][0] = std::numeric_limits<float>::infinity();
    m3::matrix_inverse(with_inf, b, ifail);
    EXPECT_EQ(ifail, 1);
    // Non-finite input makes invert_sp and invert_dp return the zero matrix.
    EXPECT_EQ(m3::invert_sp(with_nan), Mat3f{});
    Mat3d with_nan_d{{{1, 0, 0}, {0, 1, 0}, {0, 0, std::numeric_limits<double>::quiet_NaN()}}};
    EXPECT_EQ(m3::invert_dp(with_nan_d), Mat3d{});
}

TEST(Algebra3D, InversesOfRandomMatricesSatisfyTheIdentity) {
    // A fixed seed, so a failing trial number can be reproduced.
    std::mt19937 gen(2024);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int trial = 0; trial < 2000; ++trial) {
        Mat3f a;
        for (auto& row : a)
            for (auto& x : row) x = u(gen);
        // Every fourth matrix is ill-conditioned: its third row nearly the sum of the first two.
        const bool ill = trial % 4 == 0;
        if (ill)
            for (int j = 0; j < 3; ++j) a[2][j] = a[0][j] + a[1][j] + 1.0e-4f * u(gen);
        Mat3f b;
        int ifail = 0;
        m3::matrix_inverse(a, b, ifail);
        // Even the ill-conditioned matrices must pass the singularity test, and both inverses must
        // agree bit for bit.
        ASSERT_EQ(ifail, 0);
        const Mat3f c = m3::invert_sp(a);
        ASSERT_EQ(b, c);
        // The residual grows with the condition number, about |a| |a^-1|.
        const double cond = max_abs(a) * max_abs(b);
        // The allowance grows with cond, so the ill trials get a looser bound.
        ASSERT_LT(off_identity(a, b), 4.0e-7 * cond * 3) << trial;

        Mat3d ad;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) ad[i][j] = a[i][j];
        // The same entries widened to double, held to a bound scaled the same way.
        const Mat3d bd = m3::invert_dp(ad);
        ASSERT_LT(off_identity(ad, bd), 1.0e-15 * max_abs(ad) * max_abs(bd) * 3) << trial;
    }
}

// eps is module-wide state. Other tests assume the default, so it must be reset after each change.
TEST(Algebra3D, ToleranceSetterAndReset) {
    EXPECT_EQ(m3::eps, 1.0e-5f);
    m3::set_eps(0.001f);
    EXPECT_EQ(m3::eps, 0.001f);
    m3::set_eps_default();
    EXPECT_EQ(m3::eps, 1.0e-5f);
}
