// LU decomposition and solution, inverse, determinants and the Gauss-Jordan
// inverse: the pivoting and singular cases worked by hand, and solutions,
// inverses and determinants against LAPACK (numpy) within the error that
// the condition number of each matrix allows.
#include "zept_math_gen.hpp"

#include "matrix_fixtures.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace mg = zept::math_general;
using mg::Complex;
using mg::Matrix;

namespace {

Matrix<float> from_rows(std::initializer_list<std::initializer_list<float>> rows) {
    return zept::test::from_rows<float>(rows);
}

// A relative tolerance of a few units of single precision per order,
// magnified by the condition number from the reference singular values.
double tolerance(const zept::test::MatrixCase& c) {
    const auto& s = c.ref("singular");
    return 8.0 * double(c.rows) * FLT_EPSILON * s.front() / s.back();
}

}  // namespace

TEST(LuDecomposition, PivotingWorkedByHand) {
    auto a = from_rows({{5}});
    float d = 0;
    bool singular = true;
    std::vector<int> indx(1, 0);
    mg::lu_decomp(a.view(), d, singular, indx);
    EXPECT_FALSE(singular);
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(indx[0], 1);
    EXPECT_EQ(a(0, 0), 5.0f);
    std::vector<float> b{10};
    mg::lu_backsub(a.view(), indx, b);
    EXPECT_EQ(b[0], 2.0f);

    // Scaled products 0.5 and 0.75: the rows are exchanged.
    a = from_rows({{1, 2}, {3, 4}});
    indx.assign(2, 0);
    mg::lu_decomp(a.view(), d, singular, indx);
    EXPECT_FALSE(singular);
    EXPECT_EQ(d, -1.0f);
    EXPECT_EQ(indx, (std::vector<int>{2, 2}));
    EXPECT_EQ(a(0, 0), 3.0f);
    EXPECT_EQ(a(0, 1), 4.0f);
    EXPECT_FLOAT_EQ(a(1, 0), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(a(1, 1), 2.0f / 3.0f);

    // Equal scaled products keep the lower row index; the second pivot is
    // zero and becomes +1e-20.
    a = from_rows({{1, 2}, {2, 4}});
    indx.assign(2, 0);
    mg::lu_decomp(a.view(), d, singular, indx);
    EXPECT_TRUE(singular);
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(indx, (std::vector<int>{1, 2}));
    EXPECT_EQ(a.v, (std::vector<float>{1, 2, 2, 1.0e-20f}));

    // A pivot of exactly -1e-20 counts as tiny and turns positive; a third
    // column takes part in the row maxima only.
    a = from_rows({{1, 0, 0}, {0, -1.0e-20f, 1}});
    mg::lu_decomp(a.view(), d, singular);
    EXPECT_TRUE(singular);
    EXPECT_EQ(a(1, 1), 1.0e-20f);

    // A zero row: singular before any elimination, nothing changed.
    a = from_rows({{1, 2}, {0, 0}});
    indx.assign(2, 7);
    d = 3;
    mg::lu_decomp(a.view(), d, singular, indx);
    EXPECT_TRUE(singular);
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(indx, (std::vector<int>{7, 7}));
    EXPECT_EQ(a.v, (std::vector<float>{1, 2, 0, 0}));

    // No rows: nothing to do.
    Matrix<float> none(0, 0);
    mg::lu_decomp(none.view(), d, singular);
    EXPECT_FALSE(singular);
    EXPECT_EQ(d, 1.0f);
    std::vector<float> no_b;
    mg::lu_backsub(none.view(), {}, no_b);

    // Fewer columns than rows have no square factors.
    a = from_rows({{1}, {2}});
    mg::lu_decomp(a.view(), d, singular);
    EXPECT_TRUE(singular);
    EXPECT_EQ(a.v, (std::vector<float>{1, 2}));
}

TEST(LuDecomposition, SolutionSkipsLeadingZerosAndRefusesBadPermutations) {
    const auto a0 = from_rows({{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}});
    auto a = a0;
    float d = 0;
    bool singular = true;
    std::vector<int> indx(3);
    mg::lu_decomp(a.view(), d, singular, indx);
    ASSERT_FALSE(singular);
    for (const std::vector<float>& rhs : {std::vector<float>{5, -2, 9}, std::vector<float>{0, 0, 1},
                                          std::vector<float>{0, 1, 0}}) {
        std::vector<float> x = rhs;
        mg::lu_backsub(a.view(), indx, x);
        for (std::size_t i = 0; i < 3; ++i) {
            double s = 0;
            for (std::size_t j = 0; j < 3; ++j) s += double(a0(i, j)) * x[j];
            EXPECT_NEAR(s, rhs[i], 1e-5) << i;
        }
    }
    std::vector<float> x{5, -2, 9};
    mg::lu_backsub(a.view(), std::vector<int>{1, 4, 3}, x);
    EXPECT_EQ(x, (std::vector<float>{5, -2, 9}));
    mg::lu_backsub(a.view(), std::vector<int>{1, 2}, x);
    EXPECT_EQ(x, (std::vector<float>{5, -2, 9}));
}

TEST(Inverse, WorkedCasesAndSingularity) {
    auto a = from_rows({{1, 2}, {3, 4}});
    Matrix<float> b(2, 2);
    bool singular = true;
    std::vector<int> perm(2);
    mg::invert_matrix(a.view(), b.view(), singular, perm);
    EXPECT_FALSE(singular);
    EXPECT_EQ(perm, (std::vector<int>{2, 2}));
    const std::vector<float> inverse{-2, 1, 1.5f, -0.5f};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(b.v[k], inverse[k], 4e-7f) << k;

    a = from_rows({{1, 2}, {2, 4}});
    mg::invert_matrix(a.view(), b.view(), singular, perm);
    EXPECT_TRUE(singular);
    EXPECT_EQ(perm, (std::vector<int>{1, 2}));
    EXPECT_EQ(b.v, (std::vector<float>{1, 2, 2, 1.0e-20f}));

    a = from_rows({{0, 0}, {3, 4}});
    mg::invert_matrix(a.view(), b.view(), singular);
    EXPECT_TRUE(singular);
    EXPECT_EQ(b.v, a.v);

    // No pivot is tiny, but the determinant 1e-33 is.
    Matrix<float> small(3, 3), b3(3, 3);
    for (int i = 0; i < 3; ++i) small(i, i) = 1.0e-11f;
    mg::invert_matrix(small.view(), b3.view(), singular);
    EXPECT_TRUE(singular);
    EXPECT_EQ(b3.v, small.v);

    Matrix<float> none(0, 0), b0(0, 0);
    mg::invert_matrix(none.view(), b0.view(), singular);
    EXPECT_FALSE(singular);

    // A result matrix of another shape cannot hold the inverse.
    a = from_rows({{1, 2}, {3, 4}});
    Matrix<float> wrong(2, 3, 8.0f);
    mg::invert_matrix(a.view(), wrong.view(), singular);
    EXPECT_TRUE(singular);
    EXPECT_EQ(wrong.v, std::vector<float>(6, 8.0f));
}

TEST(Determinant, RealAndComplexWorkedCases) {
    auto a = from_rows({{1, 2, 9}, {3, 4, 9}, {9, 9, 9}});
    float det = 0;
    mg::determinant_r(a.view(), 2, det);
    EXPECT_FLOAT_EQ(det, -2.0f);
    mg::determinant_r(a.view(), 0, det);
    EXPECT_EQ(det, 1.0f);
    mg::determinant_r(a.view(), -3, det);
    EXPECT_EQ(det, 1.0f);
    a = from_rows({{1, 2}, {0, 0}});
    mg::determinant_r(a.view(), 2, det);
    EXPECT_EQ(det, 0.0f);
    mg::determinant_r(a.view(), 3, det);
    EXPECT_TRUE(std::isnan(det));

    Matrix<Complex> z(1, 1);
    z(0, 0) = {3, 4};
    mg::determinant_c(z.view(), 1, det);
    EXPECT_FLOAT_EQ(det, 25.0f);
    z(0, 0) = {0, 1};
    mg::determinant_c(z.view(), 1, det);
    EXPECT_EQ(det, 1.0f);
    z(0, 0) = 0;
    mg::determinant_c(z.view(), 1, det);
    EXPECT_EQ(det, 0.0f);
}

TEST(GaussJordan, WorkedCases) {
    auto a = from_rows({{4}});
    mg::matinv(a.view(), 1);
    EXPECT_EQ(a(0, 0), 0.25f);
    a = from_rows({{1, 2}, {3, 4}});
    mg::matinv(a.view(), 2);
    const std::vector<float> inverse{-2, 1, 1.5f, -0.5f};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(a.v[k], inverse[k], 4e-7f) << k;

    // The tie at the first search takes the second diagonal element; the
    // interchanges leave negative zeros off the diagonal.
    a = from_rows({{2, 0}, {0, 2}});
    mg::matinv(a.view(), 2);
    EXPECT_EQ(a(0, 0), 0.5f);
    EXPECT_EQ(a(1, 1), 0.5f);
    EXPECT_TRUE(a(0, 1) == 0.0f && std::signbit(a(0, 1)));
    EXPECT_TRUE(a(1, 0) == 0.0f && std::signbit(a(1, 0)));

    a = from_rows({{1, 2}, {3, 4}});
    for (int n : {0, -2, 3}) {
        mg::matinv(a.view(), n);
        EXPECT_EQ(a.v, (std::vector<float>{1, 2, 3, 4})) << n;
    }
    // No singularity test: a zero pivot leaves non-finite values.
    a = from_rows({{1, 2}, {2, 4}});
    mg::matinv(a.view(), 2);
    EXPECT_FALSE(std::isfinite(a(1, 1)));
}

TEST(LinearSystems, AgreeWithLapack) {
    for (const auto* c : zept::test::cases_with("solution", false)) {
        SCOPED_TRACE(c->name);
        const std::size_t n = c->rows;
        const double tol = tolerance(*c);
        const auto& x_ref = c->ref("solution");
        double x_norm = 0;
        for (double x : x_ref) x_norm = std::max(x_norm, std::fabs(x));

        auto lu = c->re;
        float d = 0;
        bool singular = true;
        std::vector<int> indx(n);
        mg::lu_decomp(lu.view(), d, singular, indx);
        ASSERT_FALSE(singular);
        std::vector<float> x(c->ref("rhs").begin(), c->ref("rhs").end());
        mg::lu_backsub(lu.view(), indx, x);
        for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(x[i], x_ref[i], tol * x_norm) << i;

        float det = 0;
        mg::determinant_r(c->re.view(), static_cast<int>(n), det);
        const double det_ref = c->ref("det")[0];
        EXPECT_NEAR(det, det_ref, tol * std::fabs(det_ref));

        // Both inverses give the identity with the matrix; a determinant
        // below 1e-30 is refused as singular.
        Matrix<float> b(n, n);
        mg::invert_matrix(c->re.view(), b.view(), singular);
        EXPECT_EQ(singular, std::fabs(det_ref) <= 1.0e-30);
        if (singular) continue;
        auto gj = c->re;
        mg::matinv(gj.view(), static_cast<int>(n));
        for (const auto* inv : {&b, &gj})
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j) {
                    double s = 0;
                    for (std::size_t k = 0; k < n; ++k) s += double(c->re(i, k)) * (*inv)(k, j);
                    EXPECT_NEAR(s, i == j ? 1.0 : 0.0, tol) << i << "," << j;
                }
    }
}

TEST(Determinant, ComplexAgreesWithLapack) {
    for (const auto* c : zept::test::cases_with("det", true)) {
        SCOPED_TRACE(c->name);
        const auto a = c->complex_matrix();
        float det = 0;
        mg::determinant_c(a.view(), static_cast<int>(c->rows), det);
        const double ref = c->ref("det")[0];
        EXPECT_NEAR(det, ref, 2 * tolerance(*c) * ref);
    }
}
