// Singular value decomposition, hypotenuse, outer product and rank: the
// small cases worked by hand, and the decomposition against LAPACK's
// singular values (numpy) with the invariants U diag(w) V^T = A, V^T V = I.
#include "zept_math_gen.hpp"

#include "matrix_fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace mg = zept::math_general;
using mg::Matrix;
using zept::test::from_rows;

namespace {

// The decomposition of a case in the precision T, checked against the
// reference singular values and the invariants, to a tolerance of a few
// units of T's precision per order times the largest singular value.
template <class T>
void check_case(const zept::test::MatrixCase& c, void (*svd)(zept::MatView<T>, std::span<T>, zept::MatView<T>)) {
    const std::size_t m = c.rows, n = c.cols;
    Matrix<T> a(m, n), v(n, n);
    for (std::size_t k = 0; k < a.v.size(); ++k) a.v[k] = c.re.v[k];
    Matrix<T> u = a;
    std::vector<T> w(n, T(-1));
    svd(u.view(), w, v.view());
    ASSERT_FALSE(mg::err_mathgen);
    const auto& ref = c.ref("singular");
    const double scale = ref.front();
    const double tol = 8.0 * double(std::max(m, n)) * std::numeric_limits<T>::epsilon() * scale;
    std::vector<T> sorted = w;
    std::sort(sorted.begin(), sorted.end(), std::greater<T>());
    for (std::size_t k = 0; k < n; ++k) {
        EXPECT_GE(w[k], T(0));
        // Beyond min(m, n) the singular values are zero.
        EXPECT_NEAR(sorted[k], k < ref.size() ? ref[k] : 0.0, tol) << k;
    }
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            double s = 0;
            for (std::size_t k = 0; k < n; ++k) s += double(u(i, k)) * w[k] * v(j, k);
            EXPECT_NEAR(s, a(i, j), tol) << i << "," << j;
        }
    const double unit = 8.0 * double(std::max(m, n)) * std::numeric_limits<T>::epsilon();
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t l = 0; l <= k; ++l) {
            double vv = 0, uu = 0;
            for (std::size_t i = 0; i < n; ++i) vv += double(v(i, k)) * v(i, l);
            EXPECT_NEAR(vv, k == l ? 1.0 : 0.0, unit) << k << "," << l;
            if (m < n) continue;
            for (std::size_t i = 0; i < m; ++i) uu += double(u(i, k)) * u(i, l);
            EXPECT_NEAR(uu, k == l ? 1.0 : 0.0, unit) << k << "," << l;
        }
}

}  // namespace

TEST(Hypotenuse, FormsAndTheSmallestNormal) {
    EXPECT_EQ(mg::pythag_sp(3, 4), 5.0f);
    EXPECT_EQ(mg::pythag_sp(0, 0), 0.0f);
    EXPECT_EQ(mg::pythag_sp(1.0e-40f, 0), 1.0e-40f);
    EXPECT_EQ(mg::pythag_sp(0, 1.0e-40f), 0.0f);
    EXPECT_EQ(mg::pythag_sp(1.0e-40f, 1.0e-40f), 0.0f);
    EXPECT_EQ(mg::pythag_sp(3.0e30f, 4.0e30f), 5.0e30f);  // no overflow on the way
    EXPECT_EQ(mg::pythag_dp(-5, 12), 13.0);
    EXPECT_EQ(mg::pythag_dp(1.0e-310, 0), 1.0e-310);
    EXPECT_EQ(mg::pythag_dp(0, 1.0e-310), 0.0);
}

TEST(OuterProduct, RowsAreMultiplesOfTheSecondVector) {
    const std::vector<float> x{1, 2}, y{3, 4, 5};
    const auto r = mg::outerprod_sp(x, y);
    ASSERT_EQ(r.rows, 2u);
    ASSERT_EQ(r.cols, 3u);
    EXPECT_EQ(r.v, (std::vector<float>{3, 4, 5, 6, 8, 10}));
    const std::vector<double> xd{0.5}, yd{2, -4};
    EXPECT_EQ(mg::outerprod_dp(xd, yd).v, (std::vector<double>{1, -2}));
}

TEST(SingularValues, SmallCasesWorkedByHand) {
    // diag(1, 2): no sorting, U and V minus the identity.
    auto a = from_rows<float>({{1, 0}, {0, 2}});
    Matrix<float> v(2, 2);
    std::vector<float> w(2);
    mg::svdcmp_sp(a.view(), w, v.view());
    EXPECT_FALSE(mg::err_mathgen);
    EXPECT_EQ(w, (std::vector<float>{1, 2}));
    for (const auto* m : {&a, &v}) {
        EXPECT_EQ((*m)(0, 0), -1.0f);
        EXPECT_EQ((*m)(1, 1), -1.0f);
        EXPECT_EQ((*m)(0, 1), 0.0f);
        EXPECT_EQ((*m)(1, 0), 0.0f);
    }

    // (-3): w = 3, U = -1, V = 1.
    a = from_rows<float>({{-3}});
    v = Matrix<float>(1, 1);
    w.assign(1, 0.0f);
    mg::svdcmp_sp(a.view(), w, v.view());
    EXPECT_EQ(w[0], 3.0f);
    EXPECT_EQ(a(0, 0), -1.0f);
    EXPECT_EQ(v(0, 0), 1.0f);

    // A zero matrix: w zero, V the identity, U the leading columns of the
    // identity.
    Matrix<double> z(3, 2), vz(2, 2, 9.0);
    std::vector<double> wz(2, 9.0);
    mg::svdcmp_dp(z.view(), wz, vz.view());
    EXPECT_EQ(wz, (std::vector<double>{0, 0}));
    EXPECT_EQ(vz.v, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(z.v, (std::vector<double>{1, 0, 0, 1, 0, 0}));

    // No rows: w zero and V the identity; no columns: nothing at all.
    Matrix<float> none(0, 3), v3(3, 3, 9.0f);
    std::vector<float> w3(3, 9.0f);
    mg::svdcmp_sp(none.view(), w3, v3.view());
    EXPECT_FALSE(mg::err_mathgen);
    EXPECT_EQ(w3, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(v3.v, (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    Matrix<float> empty(2, 0), v0(0, 0);
    std::vector<float> w0;
    mg::svdcmp_sp(empty.view(), w0, v0.view());
    EXPECT_FALSE(mg::err_mathgen);
}

TEST(SingularValues, DimensionAndConvergenceFailures) {
    auto a = from_rows<float>({{1, 2}, {3, 4}});
    const auto a0 = a;
    Matrix<float> v(3, 2, 7.0f);
    std::vector<float> w(2, 7.0f);
    mg::svdcmp_sp(a.view(), w, v.view());
    EXPECT_TRUE(mg::err_mathgen);
    EXPECT_EQ(mg::err_mathgen_mess, " => Physical dimensions of arguments in SVDcmp_sp are not compatible ");
    EXPECT_EQ(a.v, a0.v);
    EXPECT_EQ(v.v, std::vector<float>(6, 7.0f));
    EXPECT_EQ(w, std::vector<float>(2, 7.0f));
    Matrix<double> ad(2, 2), vd(2, 2);
    std::vector<double> wd(1);
    mg::svdcmp_dp(ad.view(), wd, vd.view());
    EXPECT_EQ(mg::err_mathgen_mess, " => Physical dimensions of arguments in SVDcmp_dp are not compatible ");

    // A not-a-number is never negligible, so the sweeps would run out: an
    // element that is not finite is refused before any, the matrix as given.
    a(0, 0) = std::numeric_limits<float>::quiet_NaN();
    const Matrix<float> given = a;
    Matrix<float> v2(2, 2);
    mg::svdcmp_sp(a.view(), w, v2.view());
    EXPECT_TRUE(mg::err_mathgen);
    EXPECT_EQ(mg::err_mathgen_mess, " => SVDcmp_sp: an element of the matrix is not finite ! ");
    EXPECT_EQ(std::memcmp(a.v.data(), given.v.data(), a.v.size() * sizeof(float)), 0);
    int r = 5;
    mg::rank_sp(a.view(), 1.0e-6f, r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(mg::err_mathgen_mess, " => SVDcmp_sp: an element of the matrix is not finite ! ");
    auto nd = from_rows<double>({{1, 2}, {3, 4}});
    nd(1, 0) = -std::numeric_limits<double>::infinity();
    mg::rank_dp(nd.view(), 1.0e-6, r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(mg::err_mathgen_mess, " => SVDcmp_dp: an element of the matrix is not finite ! ");
    // A tolerance that every singular value compares false with, or that
    // says nothing of the matrix.
    const auto fine = from_rows<float>({{1, 2}, {3, 4}});
    for (const float tol : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        r = 5;
        mg::rank_sp(fine.view(), tol, r);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(mg::err_mathgen_mess, " => Rank_sp: the tolerance is not finite ! ");
    }
    mg::rank_dp(from_rows<double>({{1, 2}, {3, 4}}).view(), -std::numeric_limits<double>::infinity(), r);
    EXPECT_EQ(mg::err_mathgen_mess, " => Rank_dp: the tolerance is not finite ! ");
    mg::rank_sp(fine.view(), 1.0e-6f, r);
    EXPECT_FALSE(mg::err_mathgen);
    EXPECT_EQ(r, 2);
}

TEST(SingularValues, AgreesWithLapackInBothPrecisions) {
    for (const auto* c : zept::test::cases_with("singular", false)) {
        SCOPED_TRACE(c->name);
        check_case<float>(*c, mg::svdcmp_sp);
        check_case<double>(*c, mg::svdcmp_dp);
    }
}

TEST(Rank, ThresholdIsStrictAndAbsolute) {
    Matrix<float> eye(3, 3);
    for (int i = 0; i < 3; ++i) eye(i, i) = 1;
    const auto eye0 = eye;
    int r = -1;
    mg::rank_sp(eye.view(), 1.0e-6f, r);
    EXPECT_EQ(r, 3);
    mg::rank_sp(eye.view(), 1.0f, r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(eye.v, eye0.v);
    Matrix<float> zero(2, 3);
    mg::rank_sp(zero.view(), 0.0f, r);
    EXPECT_EQ(r, 0);
    mg::rank_sp(zero.view(), -1.0f, r);
    EXPECT_EQ(r, 3);
    const auto twice = from_rows<double>({{1, 1}, {2, 2}, {3, 3}});
    mg::rank_dp(twice.view(), 1.0e-6, r);
    EXPECT_EQ(r, 1);
    Matrix<double> no_columns(3, 0);
    mg::rank_dp(no_columns.view(), 1.0e-6, r);
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(mg::err_mathgen);
}

TEST(Rank, AgreesWithLapack) {
    for (const auto* c : zept::test::cases_with("rank6", false)) {
        SCOPED_TRACE(c->name);
        int r = -1;
        const auto d = c->as_double();
        mg::rank_dp(d.view(), 1.0e-6, r);
        EXPECT_EQ(r, c->ref("rank6")[0]);
        mg::rank_sp(c->re.view(), 1.0e-3f, r);
        EXPECT_EQ(r, c->ref("rank3")[0]);
    }
}
