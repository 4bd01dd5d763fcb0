// General mathematics: the general tolerance and the tests built on it,
// index sorting, trigonometry in degrees, integer arithmetic and primes, and
// small vector and matrix utilities; the numerical algorithms (symmetric and
// Hermitian eigenproblems, singular values and rank, LU, inversion and
// determinants, linear dependence, splines, smoothing, Bessel functions),
// which share the module's error state.
//
// Positions are counted from 1 wherever they are values: the permutations of
// the sorts and the positions returned by the searches, the permutation
// vectors of the LU decomposition.  Element (i,j) of a matrix argument is
// a(i-1, j-1) of its view.
#pragma once

#include "zept_core.hpp"

#include <array>
#include <cmath>
#include <complex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zept::math_general {

// A complex value: a pair of single-precision reals, the real part first.
using Complex = std::complex<float>;

// ---------------------------------------------------------------------------
// State, tolerances and equality tests

// Absolute tolerance of the tests below; 1.0e-5 unless set_epsg changes it.
extern float epss;
// Error state of the module, set by the sorts and the numerical algorithms.
extern bool err_mathgen;
extern Text<150> err_mathgen_mess;

void set_epsg(float neweps);
void set_epsg_default();
void init_err_mathgen();

// A quantity q passes the tolerance test when it is not greater than epss
// (so a not-a-number passes); differences are formed in double precision.
// Up to the numerical algorithms only the sorts have an error state: in the
// other routines a value that is not finite gives a result that is not
// finite, or passes the tolerance tests (a vector with a not-a-number is
// equal and collinear to any other; zbelongn of one is true).
// None of the routines of this section and of the next three (sorting aside)
// has an error state: a value that is not finite gives a result that is not
// finite, or passes the tolerance tests (a vector with a not-a-number is
// equal and collinear to any other, zbelongn of one is true).
bool negligibler(float x);
bool negligiblec(Complex z);

// Whether a value lies within epss of an integer in the signed 32-bit range.
bool zbelongn(float x);
bool zbelongv(std::span<const float> v);
bool zbelongm(MatView<const float> a);

// Reduction into the unit cell: each element u becomes the fraction of the
// single-precision sum u + 10, so that u >= -10 lands in [0, 1).
namespace detail {
inline float modulo_lat_element(float u) {
    const float s = u + 10.0f;  // rounded to single precision first
    return s - std::trunc(s);   // exact
}
}  // namespace detail
std::vector<float> modulo_lat(std::span<const float> u);
template <std::size_t N>
Vec<float, N> modulo_lat(const Vec<float, N>& u) {
    Vec<float, N> r{};
    for (std::size_t i = 0; i < N; ++i) r[i] = detail::modulo_lat_element(u[i]);
    return r;
}

// Equality of the first n elements (vectors) or of the leading n x n blocks
// (matrices); n <= 0 gives true.  The real members use the tolerance test,
// the integer members exact equality.
bool equal_vector_r(std::span<const float> a, std::span<const float> b, int n);
bool equal_vector_i(std::span<const int> a, std::span<const int> b, int n);
bool equal_matrix_r(MatView<const float> a, MatView<const float> b, int n);
bool equal_matrix_i(MatView<const int> a, MatView<const int> b, int n);

// Whether the first n elements of a and b are proportional (the ratio may be
// negative).  Two vectors with no component above the threshold (zero
// vectors, or n <= 0) count as collinear.
bool co_linear_r(std::span<const float> a, std::span<const float> b, int n);
bool co_linear_i(std::span<const int> a, std::span<const int> b, int n);
bool co_linear_c(std::span<const Complex> a, std::span<const Complex> b, int n);

// ---------------------------------------------------------------------------
// Sorting

// The permutation that puts arr(1..n) in ascending order: on return
// arr[indx[0]-1], arr[indx[1]-1], ... ascend.  The keys are not moved and
// equal keys end in the order the quicksort leaves them.  n is limited to
// the sizes of arr and indx.  Stack exhaustion (only for n beyond 3e8) sets
// err_mathgen and leaves a partly ordered permutation.  A not-a-number key
// compares false with every key and ends where the quicksort leaves it.  A not-a-number key
// compares false with every key and ends where the quicksort leaves it.
void sort_r(std::span<const float> arr, int n, std::span<int> indx);
void sort_i(std::span<const int> arr, int n, std::span<int> indx);

// Reorders the positions p(1..n) of id by their keys into q(1..n), stably,
// through a count table spanning the smallest to the largest key of id.
void in_sort(std::span<const int> id, int n, std::span<const int> p, std::span<int> q);

// Sorts texts of one width in place, comparing them as unsigned bytes.
void sort_strings(TextSpan str);
// Its partitioning step: marker (1-based) is the first text of the upper part
// (1 for an empty array).
void partition(TextSpan str, int& marker);

// ---------------------------------------------------------------------------
// Trigonometry in degrees
//
// The conversions use pi/180 = 0.017453292519943295 and 180/pi =
// 57.29577951308232 (double precision).  The single-precision members
// evaluate in double or extended precision and round their result to single.

float sind_sp(float x);
double sind_dp(double x);
float cosd_sp(float x);
double cosd_dp(double x);
float tand_sp(float x);
double tand_dp(double x);
float atand_sp(float x);
double atand_dp(double x);
// The angle of the point (x, y), in -180 to 180.
float atan2d_sp(float y, float x);
double atan2d_dp(double y, double x);
// Beyond +-1 the arc sine gives +-90 and the arc cosine 0 or 180.
float asind_sp(float x);
double asind_dp(double x);
float acosd_sp(float x);
double acosd_dp(double x);

// The angle of the point (x, y) in radians, or in degrees whenever deg is
// given (its value is not read); a point within 1.0e-5 of the origin in both
// coordinates gives 0, one within 1.0e-5 of the y axis an exact right angle.
void rtan_sp(float y, float x, float& ang, std::optional<std::string_view> deg = std::nullopt);
void rtan_dp(double y, double x, double& ang, std::optional<std::string_view> deg = std::nullopt);

// ---------------------------------------------------------------------------
// Integer arithmetic and primes (32-bit arithmetic that wraps on overflow)

// The first 1000 primes, 2 to 7919.
extern const std::array<int, 1000> primes;

// Factorial of |n|; exact up to 12.
int factorial(int n);
// Greatest common divisor by Euclid's remainders from the larger argument
// (negative when both are); the larger argument when the smaller is 0.
int pgcd(int a, int b);
// Least common multiple of two integers above 1; the larger argument when
// the smaller is 1 or less.
int ppcm(int a, int b);
// Whether the components share no prime factor among the primes up to the
// first one not below imax; false for a zero or empty vector.
bool co_prime(std::span<const int> v, int imax);
// cop = v divided by the common prime factors of its components (those up
// to the first tabulated prime not below the smallest nonzero magnitude),
// f = their product.  Only the elements that v and cop both have are used.
void co_prime_vector(std::span<const int> v, std::span<int> cop, int* f = nullptr);

// ---------------------------------------------------------------------------
// Vector and matrix utilities
//
// Arrays of one call are of one shape; where two differ, only the elements
// both have take part.

// Exchanges of two values or of two arrays, element by element.
void swap_i(int& a, int& b);
void swap_r(float& a, float& b);
void swap_c(Complex& a, Complex& b);
void swap_iv(std::span<int> a, std::span<int> b);
void swap_rv(std::span<float> a, std::span<float> b);
void swap_cv(std::span<Complex> a, std::span<Complex> b);
void swap_im(MatView<int> a, MatView<int> b);
void swap_rm(MatView<float> a, MatView<float> b);
void swap_cm(MatView<Complex> a, MatView<Complex> b);

// Exchanges only where mask is true.
void masked_swap_r(float& a, float& b, bool mask);
void masked_swap_rv(std::span<float> a, std::span<float> b, std::span<const bool> mask);
void masked_swap_rm(MatView<float> a, MatView<float> b, MatView<const bool> mask);

// Sum of a(1,1) ... a(m,m), m the smaller extent; real sums in extended
// precision.
int trace_i(MatView<const int> a);
float trace_r(MatView<const float> a);
Complex trace_c(MatView<const Complex> a);

// x . (g s) and sqrt(x . (g x)): g s accumulated in single precision one
// column of g at a time, the dot product in extended precision.  Sizes that
// do not agree (g not n by n, n the size of x) give 2^-126, 1.1754944e-38.
float scalar_r(std::span<const float> x, std::span<const float> s, MatView<const float> g);
float scalar_i(std::span<const int> x, std::span<const int> s, MatView<const float> g);
float norm_r(std::span<const float> x, MatView<const float> g);
float norm_i(std::span<const int> x, MatView<const float> g);

// Bisection in the monotone xx(1..n): ascending arrays (xx(n) > xx(1)) give
// the j with xx(j) < x <= xx(j+1), others the j with xx(j) >= x > xx(j+1);
// 0 to n.
int locate_r(std::span<const float> xx, int n, float x);
int locate_i(std::span<const int> xx, int n, int x);

// Position (from 1) of the first smallest or largest element; 0 when empty.
int iminloc_r(std::span<const float> arr);
int iminloc_i(std::span<const int> arr);
int imaxloc_r(std::span<const float> arr);
int imaxloc_i(std::span<const int> arr);

// Euclidean norm of x(1..n) that neither overflows nor underflows on the
// way (scaled one-pass sums); 0 for n <= 0.
float euclidean_norm(int n, std::span<const float> x);

// ---------------------------------------------------------------------------
// Numerical algorithms
//
// Orders given as arguments use the leading n x n block of a matrix and the
// first n elements of a vector.  Where the caller's arrays are smaller than
// an order asks for, a routine writes nothing outside them: what it does
// instead is said with it.

namespace detail {
// Whether a value is finite (both parts of a complex one), and whether the
// leading r x c block of a matrix (r <= rows, c <= cols) is.
inline bool finite_value(float x) { return std::isfinite(x); }
inline bool finite_value(double x) { return std::isfinite(x); }
inline bool finite_value(int) { return true; }
inline bool finite_value(Complex z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }
template <class T>
bool finite_block(MatView<const T> a, std::size_t r, std::size_t c) {
    for (std::size_t i = 0; i < r; ++i)
        for (std::size_t j = 0; j < c; ++j)
            if (!finite_value(a(i, j))) return false;
    return true;
}
}  // namespace detail

// An owned matrix of any shape, row by row; view() gives it to the routines
// that take a MatView.
template <class T>
struct Matrix {
    std::size_t rows = 0;
    std::size_t cols = 0;
    std::vector<T> v;

    Matrix() = default;
    Matrix(std::size_t r, std::size_t c, T fill = T{}) : rows(r), cols(c), v(r * c, fill) {}
    // A copy of the leading r x c block of a (which holds it).
    Matrix(MatView<const T> a, std::size_t r, std::size_t c) : rows(r), cols(c), v(r * c) {
        for (std::size_t i = 0; i < r; ++i)
            for (std::size_t j = 0; j < c; ++j) v[i * c + j] = a(i, j);
    }
    T& operator()(std::size_t i, std::size_t j) { return v[i * cols + j]; }
    const T& operator()(std::size_t i, std::size_t j) const { return v[i * cols + j]; }
    MatView<T> view() { return {v.data(), rows, cols}; }
    MatView<const T> view() const { return {v.data(), rows, cols}; }
};

// Symmetric eigenproblem in single precision, in steps.  Tridiagonal form:
// d(1..n) the diagonal, e(i) for i = 2..n the element (i, i-1), e(1) = 0.
// Zero and negligibility tests use the absolute tolerance 1.0e-12.  Only the
// diagonal and the lower triangle of a are read.  tred2 replaces a by the
// orthogonal Q of the reduction; tred1 leaves work values in it.  tqli2
// applies every rotation to the columns of z (the eigenvectors of the input
// of tred2 when z is its Q), tqli1 gives the eigenvalues alone; both clear
// the error state at entry and report an eigenvalue not found in 40 sweeps
// through it, going on with the next one; d(1..n), e(2..n) or (tqli2) the
// n x n block of z with an element that is not finite is refused through
// it before any sweep, all left as given.  eigsrt sorts d(1..n) descending
// by straight selection (ties move the last one forward) and, for io = 1
// only, carries the columns of v along.  Arrays smaller than the order:
// nothing is done (n < 1 likewise).  tred1, tred2 and eigsrt have no error
// state and carry values that are not finite along.
void tred2(MatView<float> a, int n, std::span<float> d, std::span<float> e);
void tred1(MatView<float> a, int n, std::span<float> d, std::span<float> e);
void tqli2(std::span<float> d, std::span<float> e, int n, MatView<float> z);
void tqli1(std::span<float> d, std::span<float> e, int n);
void eigsrt(std::span<float> d, MatView<float> v, int n, int io);
namespace detail {
// The plane rotation of tqli2 applied to two contiguous columns of n rows:
// (zi, zj) -> (c zi - s zj, s zi + c zj), each element rounded to single
// from its extended-precision value (declared here for its tests).
void rotate_columns(float* zi, float* zj, std::size_t n, float s, float c);
}  // namespace detail

// Eigenvalues in descending order (the whole vector zeroed first) and, when
// asked for, the unit eigenvectors as columns, of the symmetric a(1..n,1..n)
// (lower triangle read) or the Hermitian one (solved as the real symmetric
// problem of order 2n: of the real part the lower triangle is read, of the
// imaginary part every element).  n beyond the extents of a is an error of
// dimension; so is an eigenvalue vector or eigenvector matrix smaller than
// the order, and an element read that is not finite (nothing but the
// zeroing is then written).
void diagonalize_symm(MatView<const float> a, int n, std::span<float> eigenvalues,
                      std::optional<MatView<float>> eigenvectors = std::nullopt);
void diagonalize_herm(MatView<const Complex> a, int n, std::span<float> eigenvalues,
                      std::optional<MatView<Complex>> eigenvectors = std::nullopt);
namespace detail {
// The real 2n x 2n form [[Re a, -Im a], [Im a, Re a]] of a(1..n,1..n).
Matrix<float> real_form(MatView<const Complex> a, std::size_t n);
}  // namespace detail

// sqrt(a^2 + b^2) without squaring the larger operand (in extended
// precision); 0 when the larger magnitude is below the smallest normal.
// This and outerprod have no error state: values that are not finite give
// results that are not finite.
float pythag_sp(float a, float b);
double pythag_dp(double a, double b);
// R(i,j) = x(i) y(j).
Matrix<float> outerprod_sp(std::span<const float> x, std::span<const float> y);
Matrix<double> outerprod_dp(std::span<const double> x, std::span<const double> y);

// a (m x n) = U diag(w) V^T: U overwrites a, w gets the n singular values
// (non-negative, unsorted, w(j) belonging to column j of U and of V), v gets
// V.  v must be n x n and w of n elements, else an error of dimension with
// everything untouched; so is a matrix with an element that is not finite;
// a singular value not converged in 500 sweeps is an error with the
// intermediate state left.
void svdcmp_sp(MatView<float> a, std::span<float> w, MatView<float> v);
void svdcmp_dp(MatView<double> a, std::span<double> w, MatView<double> v);

// Number of singular values of a above the absolute tolerance tol; 0 with
// the error state of the decomposition when it fails, or of its own when
// tol is not finite.
void rank_sp(MatView<const float> a, float tol, int& r);
void rank_dp(MatView<const double> a, double tol, int& r);

// LU decomposition with partial pivoting on implicitly scaled rows, in place
// (n the number of rows; more columns take part in the row maxima and the
// exchanges only).  d is the parity of the interchanges; indx(j) the row
// exchanged with row j at step j (the first entries only, when indx is
// shorter).  A row or pivot of magnitude at most 1.0e-20 is singular: at a
// row nothing changes, at a pivot it becomes +1.0e-20 and the decomposition
// stops there.  A matrix with fewer columns than rows is singular untouched.
// These routines down to matinv have no error state: a not-a-number makes
// no row or pivot tiny, and the factors, inverse or determinant carry it.
void lu_decomp(MatView<float> a, float& d, bool& singular, std::optional<std::span<int>> indx = std::nullopt);
// Solves A x = b in place with the factors and the permutation vector of one
// complete decomposition; a vector shorter than the order, or a permutation
// entry outside 1..n, leaves b unchanged.
void lu_backsub(MatView<const float> a, std::span<const int> indx, std::span<float> b);

// b = inverse of a(1..n,1..n), n the rows of a, through its LU factors (a
// with fewer columns, or b not n x n: singular, b untouched); singular when the
// decomposition stops or the determinant of the factors is at most 1.0e-30
// in magnitude, and b then holds the working copy as the decomposition left
// it.  perm receives the permutation vector (0 where the decomposition did
// not reach).
void invert_matrix(MatView<const float> a, MatView<float> b, bool& singular,
                   std::optional<std::span<int>> perm = std::nullopt);
// Determinant of a(1..n,1..n) (0 when singular), and the determinant of the
// real 2n x 2n form [[Re a, -Im a], [Im a, Re a]] of a complex a, which is
// |det a|^2.  n below 1 acts as 0; n beyond the extents gives not-a-number.
void determinant_r(MatView<const float> a, int n, float& det);
void determinant_c(MatView<const Complex> a, int n, float& det);
// In-place Gauss-Jordan inverse of a(1..n,1..n) with full pivoting; no
// singularity test (a zero pivot leaves infinities and not-a-numbers).
// n beyond the extents of a leaves a unchanged.
void matinv(MatView<float> a, int n);

// Whether a(1..na) with the mb rows (na = nb) or the nb columns (na = mb) of
// b forms a linearly dependent set, by the double-precision rank at 1.0e-6;
// the complex variant over the complex numbers.  Errors of dimension (a
// negative count among them), of incompatible sizes and an element read
// that is not finite set the error state; dependent is then true.
void linear_dependentr(std::span<const float> a, int na, MatView<const float> b, int mb, int nb, bool& dependent);
void linear_dependenti(std::span<const int> a, int na, MatView<const int> b, int mb, int nb, bool& dependent);
void linear_dependentc(std::span<const Complex> a, int na, MatView<const Complex> b, int mb, int nb,
                       bool& dependent);

// Cubic splines through x(1..n) (strictly increasing), y(1..n).  spline: a
// slope above 1.0e30 asks for a natural end; second_derivative clamps both
// ends to the slopes of the end chords.  splint evaluates the spline at x_at
// (the end cubics extrapolate); first_derivative differentiates it at every
// node by a central difference over the neighbouring step.  n is limited to
// the sizes of the arrays; a single point gives a zero second derivative, a
// not-a-number value from splint and first_derivative, and none at all
// (n < 1) leaves everything unchanged (splint: not-a-number).  Down to the
// Bessel functions no routine has an error state: values that are not finite
// give results that are not finite.
void spline(std::span<const float> x, std::span<const float> y, int n, float slope_1, float slope_n,
            std::span<float> y_second);
void second_derivative(std::span<const float> x, std::span<const float> y, int n, std::span<float> y_second);
void splint(std::span<const float> x, std::span<const float> y, std::span<const float> y_second, int n, float x_at,
            float& y_at);
void first_derivative(std::span<const float> x, std::span<const float> y, int n, std::span<const float> y_second,
                      std::span<float> y_first);

// passes of a seven-point smoothing with weights 1, 5, 10, 0, 10, 5, 1 over
// values(1..n), the neighbours that do not exist dropped with their weights;
// in place, or into smoothed (the passes then chain through it and values is
// unchanged).  n is limited to the arrays; a single value stays as it is.
void smoothingvec(std::span<float> values, int n, int passes, std::optional<std::span<float>> smoothed = std::nullopt);
// n points equally spaced from start_point to end_point, both included, in
// the columns of the 2-row points (every other element zeroed); all zero for
// n <= 1 or points within 1.0e-4 of each other.  Columns beyond those of
// points are not written.
void points_in_line2d(const Vec<float, 2>& start_point, const Vec<float, 2>& end_point, int n,
                      MatView<float> points);

// Bessel functions of the first kind J0, J1 and Jn (any integer order; a
// negative order gives (-1)^n J|n|).  Jn of order 2 or more takes the power
// series below |x| = 1.0e-5 and is 0 where (|x|/2)^n / n!, its bound, is
// below half the smallest single-precision number.  A not-a-number or
// infinite argument gives a not-a-number.
float bessj0(float x);
float bessj1(float x);
float bessj(int n, float x);

}  // namespace zept::math_general
