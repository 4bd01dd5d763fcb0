// Exchanges, traces, products in a metric, bisection, extreme positions and
// the scaled Euclidean norm.
#include "zept_math_gen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace mg = zept::math_general;
using mg::Complex;

namespace {
// Quiet NaN for the extreme-position cases, where every comparison with it is false.
const float nan_f = std::numeric_limits<float>::quiet_NaN();
}  // namespace

TEST(ArrayUtilities, ExchangesOfValuesRowsAndMatrices) {
    int i = 1, j = 2;
    mg::swap_i(i, j);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(j, 1);
    Complex c1(1, 2), c2(3, 4);
    mg::swap_c(c1, c2);
    EXPECT_EQ(c1, Complex(3, 4));

    zept::Mat3f m{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    mg::swap_rv(m[0], m[2]);
    EXPECT_EQ(m, (zept::Mat3f{{{7, 8, 9}, {4, 5, 6}, {1, 2, 3}}}));

    // Two columns of a row-by-row matrix, as strided views.
    zept::MatView<float> all(m);
    // View arguments are data, rows, columns, row stride and column stride: 3 rows of one column,
    // stepping 3 floats per row.
    zept::MatView<float> col0(&m[0][0], 3, 1, 3, 1), col2(&m[0][2], 3, 1, 3, 1);
    mg::swap_rm(col0, col2);
    EXPECT_EQ(m, (zept::Mat3f{{{9, 8, 7}, {6, 5, 4}, {3, 2, 1}}}));
    // The whole-matrix view sees the same storage, so the column exchange shows through it.
    EXPECT_EQ(all(2, 0), 3.0f);

    zept::Mat3i a{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, b{{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}};
    const zept::Mat3i a0 = a, b0 = b;
    mg::swap_im(a, b);
    EXPECT_EQ(a, b0);
    EXPECT_EQ(b, a0);

    std::vector<Complex> ca{{1, 1}}, cb{{2, 2}};
    mg::swap_cv(ca, cb);
    EXPECT_EQ(ca[0], Complex(2, 2));
    EXPECT_EQ(cb[0], Complex(1, 1));
}

// Only positions whose mask entry is true are exchanged; an all-false mask leaves both sides as
// they were.
TEST(ArrayUtilities, MaskedExchanges) {
    std::vector<float> a{1, 2, 3}, b{4, 5, 6};
    const bool mask[] = {true, false, true};
    mg::masked_swap_rv(a, b, mask);
    EXPECT_EQ(a, (std::vector<float>{4, 2, 6}));
    EXPECT_EQ(b, (std::vector<float>{1, 5, 3}));
    const bool none[] = {false, false, false};
    mg::masked_swap_rv(a, b, none);
    EXPECT_EQ(a, (std::vector<float>{4, 2, 6}));

    float x = 1, y = 2;
    mg::masked_swap_r(x, y, false);
    EXPECT_EQ(x, 1.0f);
    mg::masked_swap_r(x, y, true);
    EXPECT_EQ(x, 2.0f);

    zept::Mat<float, 2> ma{{{1, 2}, {3, 4}}}, mb{{{5, 6}, {7, 8}}};
    const zept::Mat<bool, 2> mm{{{true, false}, {false, true}}};
    mg::masked_swap_rm(ma, mb, mm);
    EXPECT_EQ(ma, (zept::Mat<float, 2>{{{5, 2}, {3, 8}}}));
    EXPECT_EQ(mb, (zept::Mat<float, 2>{{{1, 6}, {7, 4}}}));
}

TEST(ArrayUtilities, Traces) {
    const zept::Mat<float, 2, 3> r{{{1.5f, 9, 9}, {9, 2.25f, 9}}};
    // The diagonal runs over min(rows, columns) entries: 1.5 + 2.25 = 3.75. An empty view gives
    // zero.
    EXPECT_EQ(mg::trace_r(r), 3.75f);
    EXPECT_EQ(mg::trace_r(zept::MatView<const float>(nullptr, 0, 3)), 0.0f);
    EXPECT_EQ(mg::trace_i(zept::Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), 3);
    EXPECT_EQ(mg::trace_i(zept::Mat3i{{{-1, 5, 0}, {0, 1, 0}, {7, 0, -1}}}), -1);
    const zept::Mat<Complex, 2> c{{{Complex(1, 2), Complex(9, 9)}, {Complex(9, 9), Complex(3, 4)}}};
    EXPECT_EQ(mg::trace_c(c), Complex(4, 6));
    EXPECT_EQ(mg::trace_c(zept::MatView<const Complex>(nullptr, 2, 0)), Complex(0, 0));
    // One rounding of the whole sum.
    const zept::Mat3f big{{{16777216.0f, 0, 0}, {0, 1.0f, 0}, {0, 0, 1.0f}}};
    // 16777216 is 2^24, where float spacing is 2. Adding 1 twice with a rounding each time stays
    // at 2^24, so 16777218 shows that the sum is rounded once.
    EXPECT_EQ(mg::trace_r(big), 16777218.0f);
}

TEST(ArrayUtilities, ProductsAndLengthsInAMetric) {
    const zept::Mat3f g{{{4, 0, 0}, {0, 9, 0}, {0, 0, 16}}};
    using V = std::vector<float>;
    // Products are x^T g s. With this diagonal g, the norm of the second unit vector is sqrt(9) =
    // 3, and {1,1,0} with {0,1,1} picks g[1][1] = 9.
    EXPECT_EQ(mg::scalar_r(V{1, 0, 0}, V{1, 0, 0}, g), 4.0f);
    EXPECT_EQ(mg::scalar_r(V{1, 0, 0}, V{0, 1, 0}, g), 0.0f);
    EXPECT_EQ(mg::norm_r(V{0, 1, 0}, g), 3.0f);
    EXPECT_EQ(mg::norm_i(std::vector<int>{0, 0, 1}, g), 4.0f);
    EXPECT_EQ(mg::scalar_i(std::vector<int>{1, 1, 0}, std::vector<int>{0, 1, 1}, g), 9.0f);

    const zept::Mat3f metric{{{25, 5, -2}, {5, 36, 3}, {-2, 3, 49}}};
    const V x{0.25f, -0.5f, 0.125f}, s{1, 2, -3};
    double expected = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) expected += double(x[i]) * metric[i][j] * s[j];
    EXPECT_FLOAT_EQ(mg::scalar_r(x, s, metric), static_cast<float>(expected));

    // The value these routines return when the extents of the vectors and the metric do not match.
    const float failed = 1.1754944e-38f;
    EXPECT_EQ(mg::scalar_r(V{1, 2, 3}, V{1, 2}, g), failed);
    EXPECT_EQ(mg::norm_r(V{1, 2, 3}, zept::Mat<float, 2>{}), failed);
    EXPECT_EQ(mg::norm_r(V{1, 2, 3}, zept::MatView<const float>(&g[0][0], 1, 9)), failed);
    // Empty vectors with an empty metric are not a mismatch and give zero.
    EXPECT_EQ(mg::scalar_r(V{}, V{}, zept::MatView<const float>(nullptr, 0, 0)), 0.0f);
    // A negative metric entry makes the squared length negative, and its square root is NaN.
    EXPECT_TRUE(std::isnan(mg::norm_r(V{1, 0, 0}, zept::Mat3f{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}})));
}

// The expected values encode the rule, counting from 1. When xx(n) > xx(1) the result is j with
// xx(j) < x <= xx(j+1). Otherwise the series is taken as descending and j satisfies xx(j) >= x >
// xx(j+1). Results of 0 and n fall outside. This is why the constant {2,2,2} gives 3 for x = 2.
TEST(ArrayUtilities, Bisection) {
    using V = std::vector<float>;
    struct Case { V xx; float x; int expected; };
    const Case cases[] = {
        {V{1, 2, 3, 4, 5}, 0.5f, 0}, {V{1, 2, 3, 4, 5}, 1, 0},   {V{1, 2, 3, 4, 5}, 1.5f, 1},
        {V{1, 2, 3, 4, 5}, 3, 2},    {V{1, 2, 3, 4, 5}, 5, 4},   {V{1, 2, 3, 4, 5}, 6, 5},
        {V{5, 4, 3, 2, 1}, 6, 0},    {V{5, 4, 3, 2, 1}, 5, 1},   {V{5, 4, 3, 2, 1}, 4.5f, 1},
        {V{5, 4, 3, 2, 1}, 3, 3},    {V{5, 4, 3, 2, 1}, 1, 5},   {V{5, 4, 3, 2, 1}, 0, 5},
        {V{1, 2, 2, 2, 3}, 2, 1},    {V{3, 2, 2, 2, 1}, 2, 4},   {V{7}, 7, 1},
        {V{7}, 6, 1},                {V{7}, 8, 0},               {V{2, 2, 2}, 2, 3},
        {V{2, 2, 2}, 1, 3},          {V{2, 2, 2}, 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mg::locate_r(c.xx, static_cast<int>(c.xx.size()), c.x), c.expected) << c.x;
        std::vector<int> xi(c.xx.begin(), c.xx.end());
        // The integer version is only checked where x is whole, so both versions share the same
        // expected value.
        if (c.x == std::floor(c.x)) {
            EXPECT_EQ(mg::locate_i(xi, static_cast<int>(xi.size()), static_cast<int>(c.x)), c.expected) << c.x;
        }
    }
    EXPECT_EQ(mg::locate_r(V{}, 0, 1.0f), 0);
    // With n = 3 only 1, 2, 3 are searched; 4 lies beyond the third element, giving 3.
    EXPECT_EQ(mg::locate_r(V{1, 2, 3, 4, 5}, 3, 4.0f), 3);  // only xx(1..n) count
}

TEST(ArrayUtilities, ExtremePositions) {
    using V = std::vector<float>;
    // Positions count from 1, the first of equal extremes wins, and an empty vector gives 0.
    EXPECT_EQ(mg::iminloc_r(V{3, 1, 2, 1}), 2);
    EXPECT_EQ(mg::imaxloc_r(V{1, 3, 3, 2}), 2);
    EXPECT_EQ(mg::imaxloc_i(std::vector<int>{5}), 1);
    EXPECT_EQ(mg::iminloc_i(std::vector<int>{4, -2, 7, -2}), 2);
    EXPECT_EQ(mg::iminloc_r(V{}), 0);
    EXPECT_EQ(mg::imaxloc_i(std::vector<int>{}), 0);
    // A NaN in the first position is kept because no comparison with it succeeds; a NaN later
    // never wins.
    EXPECT_EQ(mg::iminloc_r(V{nan_f, 1, 2}), 1);
    EXPECT_EQ(mg::iminloc_r(V{2, nan_f, 1}), 3);
    EXPECT_EQ(mg::imaxloc_r(V{2, nan_f, 1}), 1);
}

TEST(ArrayUtilities, EuclideanNormWithoutOverflowOrUnderflow) {
    using V = std::vector<float>;
    // Only the first n components count. The scaling keeps squares of 1e30 from overflowing and
    // squares of 1e-30 from underflowing to zero.
    EXPECT_EQ(mg::euclidean_norm(2, V{3, 4}), 5.0f);
    EXPECT_FLOAT_EQ(mg::euclidean_norm(2, V{1e30f, 1e30f}), std::sqrt(2.0f) * 1e30f);
    EXPECT_FLOAT_EQ(mg::euclidean_norm(2, V{1e-30f, 1e-30f}), std::sqrt(2.0f) * 1e-30f);
    EXPECT_EQ(mg::euclidean_norm(2, V{1e-30f, 1}), 1.0f);
    EXPECT_EQ(mg::euclidean_norm(2, V{0, 0}), 0.0f);
    EXPECT_EQ(mg::euclidean_norm(0, V{3, 4}), 0.0f);
    EXPECT_EQ(mg::euclidean_norm(1, V{3, 4}), 3.0f);
    EXPECT_FLOAT_EQ(mg::euclidean_norm(3, V{1e25f, 3e-25f, -1e25f}), std::sqrt(2.0f) * 1e25f);
    EXPECT_FLOAT_EQ(mg::euclidean_norm(3, V{1e-25f, 3.0f, 4.0f}), 5.0f);
    // Components equal to the small and large bounds, and beyond single precision.
    EXPECT_FLOAT_EQ(mg::euclidean_norm(1, V{3.834e-20f}), 3.834e-20f);
    EXPECT_FLOAT_EQ(mg::euclidean_norm(1, V{1.304e19f}), 1.304e19f);
    // The true length, about 4.2e38, exceeds the float range, so infinity is the expected result.
    EXPECT_FLOAT_EQ(mg::euclidean_norm(2, V{3e38f, 3e38f}), INFINITY);
}
