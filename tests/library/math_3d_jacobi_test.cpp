// Jacobi diagonalisation of a symmetric 3x3 matrix: worked cases and the
// eigen-equations on random matrices.
#include "zept_math_3d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace m3 = zept::math_3d;
using zept::Mat3f;
using zept::Vec3f;

namespace {

// Single-precision 1/sqrt(2), the entry of eigenvectors rotated by 45 degrees.
const float h = 0.70710677f;

// Entry-by-entry comparison within 2e-7, since exact equality fails on rotated vectors.
void expect_matrix(const Mat3f& actual, const Mat3f& expected) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(actual[i][j], expected[i][j], 2e-7f) << i << "," << j;
}

}  // namespace

TEST(Jacobi, WorkedCases) {
    struct Case { Mat3f a; Vec3f v; };
    // Eigenvalues are expected in the order the routine returns them, not sorted: [[2,1],[1,2]]
    // beside 5 gives 3, 1, 5.
    const Case cases[] = {
        {{{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}}, {1, 2, 3}},
        {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 1, 1}},
        {{{{2, 1, 0}, {1, 2, 0}, {0, 0, 1}}}, {3, 1, 1}},
        {{{{2, 1, 0}, {1, 2, 0}, {0, 0, 5}}}, {3, 1, 5}},
        {{{{1, 2, 0}, {0, 1, 0}, {0, 0, 1}}}, {3, -1, 1}},  // the lower triangle is not read
        {{{{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}}, {1, -1, 0}},
    };
    for (const Case& c : cases) {
        Vec3f v;
        Mat3f vec;
        m3::matrix_diageigen(c.a, v, vec);
        EXPECT_FALSE(m3::err_math3d);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(v[k], c.v[k]) << k;
    }
}

TEST(Jacobi, EigenvectorsOfTheWorkedCases) {
    Vec3f v;
    Mat3f c;
    // Eigenvectors are the columns of c. A diagonal matrix needs no rotation, so c stays the
    // identity.
    m3::matrix_diageigen({{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}}, v, c);
    EXPECT_EQ(c, (Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));

    m3::matrix_diageigen({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, v, c);
    // For the identity any orthonormal basis is valid; this pins the basis the sweeps actually
    // produce.
    expect_matrix(c, {{{0.5f, (1 + h) / 2, (1 - h) / 2}, {0.5f, -(1 - h) / 2, -(1 + h) / 2}, {h, -0.5f, 0.5f}}});

    m3::matrix_diageigen({{{2, 1, 0}, {1, 2, 0}, {0, 0, 1}}}, v, c);
    // The columns are (h, h, 0) for eigenvalue 3 and (h, -h, 0) for eigenvalue 1.
    expect_matrix(c, {{{h, h, 0}, {h, -h, 0}, {0, 0, 1}}});
}

TEST(Jacobi, TheZeroMatrixNeverConverges) {
    Vec3f v{9, 9, 9};
    Mat3f c;
    m3::matrix_diageigen(Mat3f{}, v, c);
    EXPECT_TRUE(m3::err_math3d);
    EXPECT_EQ(m3::err_math3d_mess, " Convergence not reached in diagonalization ");
    // On non-convergence the eigenvalues are left as the zero diagonal. The next good call at 699
    // clears the flag.
    EXPECT_EQ(v, (Vec3f{0, 0, 0}));
    m3::matrix_diageigen({{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}}, v, c);
    EXPECT_FALSE(m3::err_math3d);
}

TEST(Jacobi, MatrixThatIsNotFiniteIsRefused) {
    // Not-a-numbers fail every convergence test: refused before any sweep,
    // the diagonal given standing for the eigenvalues.  The lower triangle
    // is not read.
    const float nan = std::nanf("");
    Vec3f v;
    Mat3f c;
    m3::matrix_diageigen({{{1, nan, 0}, {0, 2, 0}, {0, 0, 3}}}, v, c);
    EXPECT_TRUE(m3::err_math3d);
    EXPECT_EQ(m3::err_math3d_mess, " Matrix not finite in diagonalization ");
    // The refused matrix gives its diagonal as eigenvalues and the identity as eigenvectors.
    EXPECT_EQ(v, (Vec3f{1, 2, 3}));
    EXPECT_EQ(c, (Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    // The infinity sits in the lower triangle, which is never read, so no error is raised.
    m3::matrix_diageigen({{{1, 0, 0}, {INFINITY, 2, 0}, {0, 0, 3}}}, v, c);
    EXPECT_FALSE(m3::err_math3d);
}

TEST(Jacobi, EigenEquationsHoldOnRandomSymmetricMatrices) {
    // A fixed seed; each trial fills the upper triangle and mirrors it to keep the matrix
    // symmetric.
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int trial = 0; trial < 1000; ++trial) {
        Mat3f a;
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j) a[i][j] = a[j][i] = u(gen);
        if (trial % 3 == 0) {  // nearly degenerate: two eigenvalues within 1e-4
            const float base = u(gen);
            // Two eigenvalues lie near base and base + 1e-4, coupled only by a 1e-5 off-diagonal
            // term.
            a = {{{base, 1.0e-5f * u(gen), 0.5f}, {0, base + 1.0e-4f, 0}, {0, 0, base}}};
            a[1][0] = a[0][1];
            a[2][0] = a[0][2];
        }
        Vec3f v;
        Mat3f c;
        m3::matrix_diageigen(a, v, c);
        ASSERT_FALSE(m3::err_math3d) << trial;
        double scale = 0;
        for (const auto& row : a)
            for (float x : row) scale = std::max(scale, std::fabs(double(x)));
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i) {
                double av = 0;
                for (int j = 0; j < 3; ++j) av += double(a[i][j]) * c[j][k];
                // A times column k must equal v[k] times column k, within a tolerance scaled by
                // the largest entry.
                ASSERT_NEAR(av, double(v[k]) * c[i][k], 1e-5 * (scale + 1)) << trial;
            }
        for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) {
                double dot = 0;
                for (int i = 0; i < 3; ++i) dot += double(c[i][k]) * c[i][l];
                // The columns must also be orthonormal.
                ASSERT_NEAR(dot, k == l ? 1.0 : 0.0, 1e-6) << trial;
            }
    }
}
