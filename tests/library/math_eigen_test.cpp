// Symmetric and Hermitian eigenproblems: the reduction, the QL iteration and
// the sort on small cases worked by hand, and the drivers against LAPACK's
// eigenvalues (numpy) with the eigenvector invariants.
#include "zept_math_gen.hpp"

#include "matrix_fixtures.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace mg = zept::math_general;
using mg::Complex;
using mg::Matrix;

namespace {

const float nan_f = std::numeric_limits<float>::quiet_NaN();

Matrix<float> from_rows(std::initializer_list<std::initializer_list<float>> rows) {
    return zept::test::from_rows<float>(rows);
}

Matrix<float> identity(std::size_t n) {
    Matrix<float> m(n, n);
    for (std::size_t i = 0; i < n; ++i) m(i, i) = 1.0f;
    return m;
}

// Eigenvalues and eigenvectors by the calling order of the drivers.
void solve(Matrix<float>& a, std::vector<float>& d) {
    const int n = static_cast<int>(a.rows);
    std::vector<float> e(a.rows);
    d.assign(a.rows, 0.0f);
    mg::tred2(a.view(), n, d, e);
    mg::tqli2(d, e, n, a.view());
    mg::eigsrt(d, a.view(), n, 1);
}

}  // namespace

TEST(SymmetricEigen, SmallCasesWorkedByHand) {
    // Order 1: nothing to reduce or iterate.
    Matrix<float> a = from_rows({{7.5f}});
    std::vector<float> d, e(1);
    mg::err_mathgen = true;
    solve(a, d);
    EXPECT_EQ(d[0], 7.5f);
    EXPECT_EQ(a(0, 0), 1.0f);
    EXPECT_FALSE(mg::err_mathgen);

    // Order 2: no Householder step, Q the identity, d the diagonal.
    a = from_rows({{2, 1}, {1, 3}});
    d.assign(2, 0.0f);
    e.assign(2, 9.0f);
    mg::tred2(a.view(), 2, d, e);
    EXPECT_EQ(d, (std::vector<float>{2, 3}));
    EXPECT_EQ(e, (std::vector<float>{0, 1}));
    EXPECT_EQ(a.v, identity(2).v);

    // A diagonal matrix: eigenvalues sorted down, unit vectors permuted.
    a = from_rows({{1, 0, 0}, {0, 5, 0}, {0, 0, -2}});
    solve(a, d);
    EXPECT_EQ(d, (std::vector<float>{5, 1, -2}));
    EXPECT_EQ(a.v, from_rows({{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}).v);

    // Off-diagonal elements whose row scale is not above 1e-12 count as zero.
    a = from_rows({{1, 0, 5.0e-13f}, {0, 5, 0}, {5.0e-13f, 0, -2}});
    solve(a, d);
    EXPECT_EQ(d, (std::vector<float>{5, 1, -2}));
    EXPECT_EQ(a.v, from_rows({{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}).v);

    // The strict upper triangle is never read.
    a = from_rows({{0, 1}, {0, 0}});
    solve(a, d);
    EXPECT_EQ(d, (std::vector<float>{0, 0}));

    // Ties in the sort move the last of the equal values forward.
    a = identity(2);
    solve(a, d);
    EXPECT_EQ(a.v, from_rows({{0, 1}, {1, 0}}).v);
    a = identity(3);
    solve(a, d);
    EXPECT_EQ(a.v, from_rows({{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}).v);  // columns e3, e1, e2
}

TEST(SymmetricEigen, SortCarriesColumnsOnlyWhenAskedWithOne) {
    for (int io : {0, 2, -1, 1}) {
        std::vector<float> d{1, 3, 2};
        Matrix<float> v = from_rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
        mg::eigsrt(d, v.view(), 3, io);
        EXPECT_EQ(d, (std::vector<float>{3, 2, 1}));
        const auto expected = io == 1 ? from_rows({{2, 3, 1}, {5, 6, 4}, {8, 9, 7}}) : from_rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
        EXPECT_EQ(v.v, expected.v) << io;
    }
}

TEST(SymmetricEigen, QlIterationWithoutCouplingAndItsFailure) {
    std::vector<float> d{4, -1, 2}, e{0, 0, 0};
    mg::err_mathgen = true;
    mg::tqli1(d, e, 3);
    EXPECT_EQ(d, (std::vector<float>{4, -1, 2}));
    EXPECT_FALSE(mg::err_mathgen);

    // A not-a-number is never negligible, so every sweep budget would run
    // out: input that is not finite is refused before any sweep and left as
    // it was.  e(1) is not read.
    const float inf_f = std::numeric_limits<float>::infinity();
    for (const auto& [d0, e0] : {std::pair{std::vector<float>{nan_f, 1, 2}, std::vector<float>{0, 1, 1}},
                                 std::pair{std::vector<float>{0, 1, 2}, std::vector<float>{0, 1, -inf_f}}}) {
        d = d0;
        e = e0;
        mg::tqli1(d, e, 3);
        EXPECT_TRUE(mg::err_mathgen);
        EXPECT_EQ(mg::err_mathgen_mess, " An element of d or e that is not finite in TQLI1");
        EXPECT_EQ(std::memcmp(d.data(), d0.data(), 3 * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(e.data(), e0.data(), 3 * sizeof(float)), 0);
    }
    d = {4, 1};
    e = {nan_f, 1};
    mg::tqli1(d, e, 2);
    EXPECT_FALSE(mg::err_mathgen);
    d = {2, 1};
    e = {0, 1};
    Matrix<float> z = identity(2);
    z(1, 0) = nan_f;
    mg::tqli2(d, e, 2, z.view());
    EXPECT_EQ(mg::err_mathgen_mess, " An element of d, e or z that is not finite in TQLI2");
    EXPECT_EQ(d, (std::vector<float>{2, 1}));

    // The drivers refuse it too, naming themselves; only the elements they
    // read count (the lower triangle of a real matrix).
    Matrix<float> a = from_rows({{nan_f, 1}, {1, 2}});
    std::vector<float> w(2, 7.0f);
    Matrix<float> v(2, 2);
    mg::diagonalize_symm(a.view(), 2, w, v.view());
    EXPECT_EQ(mg::err_mathgen_mess, " Diagonalize_SYMM: Error in input matrix: an element that is not finite ");
    EXPECT_EQ(w, (std::vector<float>{0, 0}));
    mg::diagonalize_symm(a.view(), 2, w);
    EXPECT_TRUE(mg::err_mathgen);
    a = from_rows({{3, nan_f}, {1, 2}});
    mg::diagonalize_symm(a.view(), 2, w);
    EXPECT_FALSE(mg::err_mathgen);
    Matrix<Complex> h(2, 2);
    h(0, 0) = {1, 0};
    h(1, 1) = {2, 0};
    h(0, 1) = {0, inf_f};  // the upper imaginary part is read
    mg::diagonalize_herm(h.view(), 2, w);
    EXPECT_EQ(mg::err_mathgen_mess, " Diagonalize_HERM: Error in input matrix: an element that is not finite ");
}

TEST(SymmetricEigen, DriverDimensionsAndLeadingBlock) {
    Matrix<float> a = from_rows({{2, 1, 0}, {1, 2, 0}, {0, 0, 9}});
    std::vector<float> w(5, 7.0f);
    Matrix<float> v(3, 3, -1.0f);
    mg::diagonalize_symm(a.view(), 2, w, v.view());
    EXPECT_FALSE(mg::err_mathgen);
    EXPECT_NEAR(w[0], 3.0f, 1e-6f);
    EXPECT_NEAR(w[1], 1.0f, 1e-6f);
    EXPECT_EQ(w[2], 0.0f);
    EXPECT_EQ(w[4], 0.0f);
    EXPECT_EQ(v(2, 2), -1.0f);  // outside the leading block
    EXPECT_NEAR(std::fabs(v(0, 0)), std::sqrt(0.5f), 1e-6f);

    // n equal to one extent of A is accepted; one more than either is not.
    Matrix<float> wide(2, 3);
    wide(0, 0) = 1;
    wide(1, 1) = 2;
    mg::diagonalize_symm(wide.view(), 2, w);
    EXPECT_FALSE(mg::err_mathgen);
    const std::vector<float> before = v.v;
    mg::diagonalize_symm(wide.view(), 3, w, v.view());
    EXPECT_TRUE(mg::err_mathgen);
    EXPECT_EQ(mg::err_mathgen_mess, " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n ");
    EXPECT_EQ(std::string(mg::err_mathgen_mess.view()).find_last_not_of(' '), 71u);
    EXPECT_EQ(v.v, before);
    EXPECT_EQ(w, std::vector<float>(5, 0.0f));
    Matrix<Complex> h(1, 2);
    mg::diagonalize_herm(h.view(), 2, w);
    EXPECT_EQ(mg::err_mathgen_mess, " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n ");

    // Output arrays smaller than the order are refused rather than overrun.
    std::vector<float> short_w(1);
    mg::diagonalize_symm(a.view(), 2, short_w);
    EXPECT_TRUE(mg::err_mathgen);
    Matrix<float> small_v(1, 1, 4.0f);
    mg::diagonalize_symm(a.view(), 2, w, small_v.view());
    EXPECT_TRUE(mg::err_mathgen);
    EXPECT_EQ(small_v(0, 0), 4.0f);

    // No order at all: the vector zeroed, nothing reported.
    w.assign(2, 1.0f);
    mg::diagonalize_symm(a.view(), 0, w, v.view());
    EXPECT_FALSE(mg::err_mathgen);
    EXPECT_EQ(w, std::vector<float>(2, 0.0f));
}

// The eigenvalues agree with LAPACK's within the backward error of the
// single-precision reduction, c n eps |A|; the eigenvectors are orthonormal
// and satisfy A v = lambda v to the same scale; the values alone come out
// bit for bit as with the vectors (the same arithmetic on d and e).
TEST(SymmetricEigen, AgreesWithLapack) {
    for (const auto* c : zept::test::cases_with("eigenvalues", false)) {
        SCOPED_TRACE(c->name);
        const std::size_t n = c->rows;
        const auto& ref = c->ref("eigenvalues");
        const double norm = std::max(std::fabs(ref.front()), std::fabs(ref.back()));
        const double tol = 4.0 * n * FLT_EPSILON * norm;
        std::vector<float> w(n), w_only(n);
        Matrix<float> v(n, n);
        mg::diagonalize_symm(c->re.view(), static_cast<int>(n), w, v.view());
        ASSERT_FALSE(mg::err_mathgen);
        mg::diagonalize_symm(c->re.view(), static_cast<int>(n), w_only);
        EXPECT_EQ(w, w_only);
        for (std::size_t k = 0; k < n; ++k) {
            EXPECT_NEAR(w[k], ref[k], tol) << k;
            if (k > 0) {
                EXPECT_GE(w[k - 1], w[k]);
            }
            for (std::size_t i = 0; i < n; ++i) {
                double av = 0;
                for (std::size_t j = 0; j < n; ++j) av += double(c->re(i, j)) * v(j, k);
                EXPECT_NEAR(av, double(w[k]) * v(i, k), tol) << i << "," << k;
            }
            for (std::size_t l = 0; l <= k; ++l) {
                double dot = 0;
                for (std::size_t i = 0; i < n; ++i) dot += double(v(i, k)) * v(i, l);
                EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, 4.0 * n * FLT_EPSILON) << k << "," << l;
            }
        }
    }
}

TEST(HermitianEigen, AgreesWithLapack) {
    for (const auto* c : zept::test::cases_with("eigenvalues", true)) {
        SCOPED_TRACE(c->name);
        const std::size_t n = c->rows;
        const auto a = c->complex_matrix();
        const auto& ref = c->ref("eigenvalues");
        const double norm = std::max(std::fabs(ref.front()), std::fabs(ref.back()));
        const double tol = 8.0 * n * FLT_EPSILON * norm;
        std::vector<float> w(n + 1, 5.0f), w_only(n);
        Matrix<Complex> u(n, n);
        mg::diagonalize_herm(a.view(), static_cast<int>(n), w, u.view());
        ASSERT_FALSE(mg::err_mathgen);
        EXPECT_EQ(w[n], 0.0f);
        mg::diagonalize_herm(a.view(), static_cast<int>(n), w_only);
        EXPECT_EQ(std::vector<float>(w.begin(), w.begin() + static_cast<long>(n)), w_only);
        for (std::size_t k = 0; k < n; ++k) {
            EXPECT_NEAR(w[k], ref[k], tol) << k;
            double norm2 = 0;
            for (std::size_t i = 0; i < n; ++i) {
                std::complex<double> au = 0;
                for (std::size_t j = 0; j < n; ++j)
                    au += std::complex<double>(a(i, j)) * std::complex<double>(u(j, k));
                EXPECT_NEAR(std::abs(au - double(w[k]) * std::complex<double>(u(i, k))), 0.0, tol) << i << "," << k;
                norm2 += std::norm(std::complex<double>(u(i, k)));
            }
            EXPECT_NEAR(norm2, 1.0, 8.0 * n * FLT_EPSILON);
        }
    }
}

TEST(HermitianEigen, RealMatrixGivesEachEigenvalueOnce) {
    Matrix<Complex> a(2, 2);
    a(0, 0) = 2;
    a(0, 1) = a(1, 0) = 1;
    a(1, 1) = 2;
    std::vector<float> w(2);
    Matrix<Complex> u(2, 2);
    mg::diagonalize_herm(a.view(), 2, w, u.view());
    EXPECT_NEAR(w[0], 3.0f, 1e-6f);
    EXPECT_NEAR(w[1], 1.0f, 1e-6f);
    for (std::size_t k = 0; k < 2; ++k) {
        // Either real or purely imaginary, as the doubled problem gives it.
        const bool real = u(0, k).imag() == 0 && u(1, k).imag() == 0;
        const bool imaginary = u(0, k).real() == 0 && u(1, k).real() == 0;
        EXPECT_TRUE(real || imaginary) << k;
    }
}

// The rotations of the QL iteration run down contiguous columns in double
// precision; they must give the bits of the extended-precision formula
// that any other layout uses.
TEST(SymmetricEigen, ColumnLayoutGivesTheSameBits) {
    for (const auto* c : zept::test::cases_with("eigenvalues", false)) {
        const std::size_t n = c->rows;
        Matrix<float> rows = c->re, cols(n, n);
        std::vector<float> d1(n), e1(n), d2, e2;
        mg::tred2(rows.view(), static_cast<int>(n), d1, e1);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) cols(j, i) = rows(i, j);
        d2 = d1;
        e2 = e1;
        const zept::MatView<float> by_columns(cols.v.data(), n, n, 1, static_cast<std::ptrdiff_t>(n));
        mg::tqli2(d1, e1, static_cast<int>(n), rows.view());
        mg::tqli2(d2, e2, static_cast<int>(n), by_columns);
        EXPECT_EQ(d1, d2) << c->name;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) ASSERT_EQ(rows(i, j), by_columns(i, j)) << c->name;
    }
}

TEST(SymmetricEigen, ContiguousRotationRoundsAsExtendedPrecision) {
    using ext = long double;
    auto reference = [](float s, float c, float z, float f) {
        return std::pair{static_cast<float>(ext(c) * z - ext(s) * f), static_cast<float>(ext(s) * z + ext(c) * f)};
    };
    // s z = 1 + 2^-11 + 2^-24 is a midpoint of the single grid; c f pushes the
    // exact sum past it by 2^-60, which double precision loses and extended
    // precision keeps (so the sum rounds up), or by 2^-70, which both lose
    // (so the tie goes to even).  Rows of subnormal results go with them.
    const float s = 1.0f + 0x1p-12f, z = 1.0f + 0x1p-12f;
    std::vector<std::array<float, 4>> cases = {
        {s, 0x1p-60f, z, 1.0f}, {s, 0x1p-70f, z, 1.0f}, {s, -0x1p-60f, z, 1.0f}, {0x1p-70f, 0x1p-80f, 0x1p-70f, 0x1.8p-66f}};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int k = 0; k < 2000; ++k) cases.push_back({u(rng), u(rng), u(rng), u(rng)});
    EXPECT_NE(static_cast<float>(double(s) * z + double(0x1p-60f) * 1.0f), reference(s, 0x1p-60f, z, 1.0f).second);
    for (const auto& [cs, cc, cz, cf] : cases) {
        // Each case at several rows of a long column, the others random.
        std::vector<float> zi(150), zj(150);
        for (std::size_t k = 0; k < zi.size(); ++k) {
            zi[k] = u(rng);
            zj[k] = u(rng);
        }
        zi[3] = zi[70] = zi[149] = cz;
        zj[3] = zj[70] = zj[149] = cf;
        const auto zi0 = zi, zj0 = zj;
        mg::detail::rotate_columns(zi.data(), zj.data(), zi.size(), cs, cc);
        for (std::size_t k = 0; k < zi.size(); ++k) {
            const auto [down, up] = reference(cs, cc, zi0[k], zj0[k]);
            ASSERT_EQ(zi[k], down) << k;
            ASSERT_EQ(zj[k], up) << k;
        }
    }
}
