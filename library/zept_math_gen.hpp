// General mathematics: the general tolerance and the tests built on it,
// index sorting, trigonometry in degrees, integer arithmetic and primes, and
// small vector and matrix utilities.  The numerical algorithms of the module
// (eigenvalues, singular values, LU, splines, Bessel functions) share its
// error state.
//
// Positions are counted from 1 wherever they are values: the permutations of
// the sorts and the positions returned by the searches.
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
// err_mathgen and leaves a partly ordered permutation.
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

}  // namespace zept::math_general
