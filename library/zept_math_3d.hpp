// 3-D mathematics: 3x3 products, determinants and inverses, cross products, planes,
// spherical and cylindrical coordinates, small linear systems with free
// coordinates, the Jacobi diagonalisation of a symmetric 3x3 matrix,
// rotations about the axes, centroids and polyhedron volumes.
//
// The small formulas are evaluated in extended precision (long double) and
// rounded once to the result type for each element stored.
#pragma once

#include "zept_core.hpp"

#include <array>
#include <cstdint>
#include <numeric>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zept::math_3d {

// ---------------------------------------------------------------------------
// State

// Zero tolerance of the coordinate conversions and the small linear systems;
// 1.0e-5 unless set_eps changes it.
extern float eps;
// Error state, reset at the start of every routine that reports through it.
// Those routines refuse input that is not finite through it; the others
// have none, and give results that are not finite for such input.
extern bool err_math3d;
extern Text<150> err_math3d_mess;

void set_eps(float neweps);
void set_eps_default();
void init_err_math3d();

// ---------------------------------------------------------------------------
// Determinants, inverses, vector products

int determ_a_i(const Mat3i& a);
float determ_a_r(const Mat3f& a);
// a . (b x c)
int determ_v_i(const Vec3i& a, const Vec3i& b, const Vec3i& c);
float determ_v_r(const Vec3f& a, const Vec3f& b, const Vec3f& c);

// The plane a x + b y + c z + d = 0 through three points; (a, b, c) is the
// unnormalised normal (pt2 - pt1) x (pt3 - pt1).
void get_plane_from_points(const Vec3f& pt1, const Vec3f& pt2, const Vec3f& pt3, float& a, float& b, float& c,
                           float& d);

// Euclidean length of the product a.b.
float veclength(const Mat3f& a, const Vec3f& b);

// b = inverse of a and ifail = 0; when |det a| < 1.0e-20, or a has an element
// that is not finite, ifail = 1, the error state is set and b holds the
// adjugate of a.
void matrix_inverse(const Mat3f& a, Mat3f& b, int& ifail);
// The adjugate of an integer matrix: a adj = det(a) I, exactly.
Mat3i adjugate_i(const Mat3i& a);
// The inverse, or the zero matrix when |det a| is not above the smallest
// positive normal number of the type (a not-a-number determinant among
// them); an infinite element gives zeros and not-a-numbers.
Mat3f invert_sp(const Mat3f& a);
Mat3d invert_dp(const Mat3d& a);

Vec3f cross_product_sp(const Vec3f& u, const Vec3f& v);
Vec3i cross_product_in(const Vec3i& u, const Vec3i& v);
Vec3d cross_product_dp(const Vec3d& u, const Vec3d& v);

// ---------------------------------------------------------------------------
// Products, transposes and real copies of 3x3 matrices.  Unlike the formulas
// above, a product accumulates each element in the type of its result: from
// zero, adding the terms in the order of the inner index (a matrix times a
// vector thus one column of the matrix at a time).  An integer matrix times
// a real vector converts each matrix element first.

namespace detail {
template <class R, class M, class V>
Vec<R, 3> mat_vec(const Mat<M, 3>& m, const Vec<V, 3>& v) {
    Vec<R, 3> r{};
    for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t i = 0; i < 3; ++i) r[i] += static_cast<R>(m[i][j]) * v[j];
    return r;
}
template <class T>
Mat<T, 3> mat_mul(const Mat<T, 3>& a, const Mat<T, 3>& b) {
    Mat<T, 3> c{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}
// A matrix with its elements converted to another type.
template <class To, class From>
Mat<To, 3> converted(const Mat<From, 3>& m) {
    Mat<To, 3> c;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) c[i][j] = static_cast<To>(m[i][j]);
    return c;
}
// An integer vector divided by the greatest common divisor of its elements.
template <class T>
Vec<T, 3> without_common_factor(Vec<T, 3> v) {
    const T g = std::gcd(std::gcd(v[0], v[1]), v[2]);
    if (g > 1)
        for (T& e : v) e /= g;
    return v;
}
// Lattices of integer vectors, exactly in 64-bit integers.
// A basis of the lattice that the vectors span, in echelon form (one vector
// per column that some vector reaches first).
std::vector<Vec<std::int64_t, 3>> lattice_basis(std::vector<Vec<std::int64_t, 3>> vectors);
// The lattice vector without common factor along the axis of a proper
// rotation other than the identity (the kernel of R - I).
Vec<std::int64_t, 3> rotation_axis(const Mat<std::int64_t, 3>& r);
// A basis of the lattice vectors that a matrix of rank one sends to zero;
// false for any other matrix.
bool kernel_plane(const Mat<std::int64_t, 3>& s, Vec<std::int64_t, 3>& p1, Vec<std::int64_t, 3>& p2);
// The shortest vector of the plane lattice of a and b under the metric g.
Vec<std::int64_t, 3> shortest_in_plane(Vec<std::int64_t, 3> a, Vec<std::int64_t, 3> b,
                                       const Mat<std::int64_t, 3>& g);
// The Smith normal form U M V = diag(d) of a matrix M of up to max_rows rows
// and three columns, U and V unimodular: rank pivots d (the first `rank`
// non-zero, not reduced to a divisor chain), then zero rows.
struct Smith {
    static constexpr int max_rows = 15;
    int rows = 0;
    int rank = 0;
    std::array<std::array<std::int64_t, max_rows>, max_rows> u{};
    Vec<std::int64_t, 3> d{};
    Mat<std::int64_t, 3> v{};
};
bool smith(std::vector<Vec<std::int64_t, 3>> m, Smith& s);
// The determinant and the adjugate (a adj = det I) of an integer matrix,
// exactly in its own type, which must hold the products.
template <class T>
T determinant_exact(const Mat<T, 3>& a) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}
template <class T>
Mat<T, 3> adjugate_exact(const Mat<T, 3>& a) {
    Mat<T, 3> b;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            const std::size_t r1 = (j + 1) % 3, r2 = (j + 2) % 3, c1 = (i + 1) % 3, c2 = (i + 2) % 3;
            b[i][j] = a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1];
        }
    return b;
}
template <class T>
Mat<T, 3> transposed(const Mat<T, 3>& m) {
    Mat<T, 3> t;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) t[i][j] = m[j][i];
    return t;
}
}  // namespace detail

// a - b, element by element.
inline Vec3f difference(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3f mat_vec(const Mat3f& m, const Vec3f& v) { return detail::mat_vec<float>(m, v); }
inline Vec3f mat_vec(const Mat3i& m, const Vec3f& v) { return detail::mat_vec<float>(m, v); }
inline Vec3i mat_vec(const Mat3i& m, const Vec3i& v) { return detail::mat_vec<int>(m, v); }
inline Mat3f mat_mul(const Mat3f& a, const Mat3f& b) { return detail::mat_mul(a, b); }
inline Mat3i mat_mul(const Mat3i& a, const Mat3i& b) { return detail::mat_mul(a, b); }
inline Vec3d mat_vec(const Mat3d& m, const Vec3d& v) { return detail::mat_vec<double>(m, v); }
inline Mat3d mat_mul(const Mat3d& a, const Mat3d& b) { return detail::mat_mul(a, b); }
inline Mat3f transposed(const Mat3f& m) { return detail::transposed(m); }
inline Mat3i transposed(const Mat3i& m) { return detail::transposed(m); }
inline Mat3f real_matrix(const Mat3i& m) {
    Mat3f r;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) r[i][j] = static_cast<float>(m[i][j]);
    return r;
}

// ---------------------------------------------------------------------------
// Spherical and cylindrical coordinates
//
// Angles are in radians, or in degrees when mode begins with "D" or "d".
// Spherical: distance, polar angle theta from z (0 to pi), azimuth phi from
// x (-pi to pi).  Cylindrical: distance rho from z, azimuth phi, height zeta.
// A point on the z axis (theta within eps of 0 or pi; x and y both within
// eps of 0) gets the azimuth 0.

void get_spheric_coord_sp(const Vec3f& xo, float& ss, float& theta, float& phi,
                          std::optional<std::string_view> mode = std::nullopt);
void get_spheric_coord_dp(const Vec3d& xo, double& ss, double& theta, double& phi,
                          std::optional<std::string_view> mode = std::nullopt);
void get_cart_from_spher_sp(float ss, float theta, float phi, Vec3f& xo,
                            std::optional<std::string_view> mode = std::nullopt);
void get_cart_from_spher_dp(double ss, double theta, double phi, Vec3d& xo,
                            std::optional<std::string_view> mode = std::nullopt);
void get_cylindr_coord_sp(const Vec3f& xo, float& rho, float& phi, float& zeta,
                          std::optional<std::string_view> mode = std::nullopt);
void get_cylindr_coord_dp(const Vec3d& xo, double& rho, double& phi, double& zeta,
                          std::optional<std::string_view> mode = std::nullopt);
void get_cart_from_cylin_sp(float rho, float phi, float zeta, Vec3f& xo,
                            std::optional<std::string_view> mode = std::nullopt);
void get_cart_from_cylin_dp(double rho, double phi, double zeta, Vec3d& xo,
                            std::optional<std::string_view> mode = std::nullopt);

// ---------------------------------------------------------------------------
// Small linear systems w.u = t with free coordinates
//
// w is an integer matrix of one to three rows and two or three columns and
// may be singular.  The whole solution set comes back in parametric form:
// coordinate i is ts(i) + x(i) p(ix(i)) when ix(i) is not 0 and ts(i) when
// it is, each free parameter p(j) standing for coordinate j.  A free
// coordinate has ix(i) = i, ts(i) = 0, x(i) = 1; a fixed one ix(i) = 0,
// x(i) = 0.  An inconsistent system sets the error state; an equation with
// three non-zero coefficients is not solved (it is reported as
// inconsistent).  eps is the zero tolerance of the right-hand sides; one
// that is not finite sets the error state as well.

void resolv_sist_1x2(const Vec<int, 2>& w, float t, Vec<float, 2>& ts, Vec<float, 2>& x, Vec<int, 2>& ix);
void resolv_sist_2x2(const Mat<int, 2>& w, const Vec<float, 2>& t, Vec<float, 2>& ts, Vec<float, 2>& x,
                     Vec<int, 2>& ix);
void resolv_sist_1x3(const Vec3i& w, float t, Vec3f& ts, Vec3f& x, Vec3i& ix);
void resolv_sist_2x3(const Mat<int, 2, 3>& w, const Vec<float, 2>& t, Vec3f& ts, Vec3f& x, Vec3i& ix);
void resolv_sist_3x3(const Mat3i& w, const Vec3f& t, Vec3f& ts, Vec3f& x, Vec3i& ix);

// ---------------------------------------------------------------------------
// Eigenvalues and eigenvectors of a symmetric 3x3 matrix (cyclic Jacobi)

// Reads the upper triangle of a.  v holds the eigenvalues, unsorted; column
// k of c the eigenvector of v(k).  After 50 sweeps without convergence the
// error state is set and v and c hold the last sweep's values; an upper
// triangle that is not finite sets it before any sweep, with the diagonal in
// v and the identity in c.
void matrix_diageigen(const Mat3f& a, Vec3f& v, Mat3f& c);

// ---------------------------------------------------------------------------
// Rotations about the axes, centroid and polyhedron volume
//
// Points are Cartesian (an orthonormal frame); a vertex set is a list of
// points of which the first nv are used.

// vec rotated counterclockwise about x, y or z by angle degrees.
Vec3f rotate_ox(const Vec3f& vec, float angle);
Vec3f rotate_oy(const Vec3f& vec, float angle);
Vec3f rotate_oz(const Vec3f& vec, float angle);

// The centre of the circle through three vertices, or of the sphere fitted
// by least squares to four or more, and the mean of the vertices; both zero
// with the error state set when the centre is not defined or a vertex is not
// finite.
void get_centroid_coord(int nv, std::span<const Vec3f> cord, Vec3f& centroid, Vec3f& baryc);

// Volume of the convex polyhedron spanned by the vertices, as the sum of the
// pyramids from cent over its triangular faces (faces of three or four
// vertices are exact); cent should lie inside.  Triangles of collinear or
// coincident vertices are no faces and are passed over.  Fewer than four
// vertices, or a vertex or centre that is not finite, give 0 and the error
// state.
float polyhedron_volume(int nv, std::span<const Vec3f> cord, const Vec3f& cent);

}  // namespace zept::math_3d
