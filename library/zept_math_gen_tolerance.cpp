// The general tolerance, the error state and the tests built on them.
#include "zept_math_gen.hpp"

#include <algorithm>
#include <cmath>

namespace zept::math_general {

namespace {
constexpr float default_eps = 1.0e-5f;
}  // namespace

float epss = default_eps;
bool err_mathgen = false;
Text<150> err_mathgen_mess;

void set_epsg(float neweps) { epss = neweps; }
void set_epsg_default() { epss = default_eps; }

void init_err_mathgen() {
    err_mathgen = false;
    err_mathgen_mess.clear();
}

namespace {

// The tolerance test: q passes unless it is greater than epss, so a
// not-a-number passes.
bool passes(double q) { return !(q > static_cast<double>(epss)); }

// Modulus of a complex value without overflow for large parts, rounded to
// single precision.
float modulus(double re, double im) {
    const double a = std::fabs(re), b = std::fabs(im);
    const double g = std::max(a, b), h = std::min(a, b);
    if (std::isnan(a) || std::isnan(b)) return NAN;
    if (g == 0.0) return 0.0f;
    if (std::isinf(g)) return INFINITY;
    const double r = h / g;
    return static_cast<float>(g * std::sqrt(1.0 + r * r));
}

// Distance to the nearest integer, or +inf when that integer lies outside
// the signed 32-bit range (infinities included); not-a-number stays so.
double distance_to_integer(float x) {
    if (std::isnan(x)) return NAN;
    const double r = std::round(static_cast<double>(x));  // halves away from zero
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INFINITY;
    return std::fabs(static_cast<double>(x) - r);
}

std::size_t clamp_count(int n, std::size_t a, std::size_t b) {
    if (n <= 0) return 0;
    return std::min({static_cast<std::size_t>(n), a, b});
}

}  // namespace

bool negligibler(float x) { return passes(std::fabs(static_cast<double>(x))); }

bool negligiblec(Complex z) { return passes(modulus(z.real(), z.imag())); }

bool zbelongn(float x) { return passes(distance_to_integer(x)); }

bool zbelongv(std::span<const float> v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return zbelongn(x); });
}

bool zbelongm(MatView<const float> a) {
    for (std::size_t i = 0; i < a.rows; ++i)
        for (std::size_t j = 0; j < a.cols; ++j)
            if (!zbelongn(a(i, j))) return false;
    return true;
}

std::vector<float> modulo_lat(std::span<const float> u) {
    std::vector<float> r(u.size());
    std::transform(u.begin(), u.end(), r.begin(), detail::modulo_lat_element);
    return r;
}

bool equal_vector_r(std::span<const float> a, std::span<const float> b, int n) {
    const std::size_t m = clamp_count(n, a.size(), b.size());
    for (std::size_t i = 0; i < m; ++i)
        if (!passes(std::fabs(static_cast<double>(a[i]) - b[i]))) return false;
    return true;
}

bool equal_vector_i(std::span<const int> a, std::span<const int> b, int n) {
    const std::size_t m = clamp_count(n, a.size(), b.size());
    return std::equal(a.begin(), a.begin() + m, b.begin());
}

bool equal_matrix_r(MatView<const float> a, MatView<const float> b, int n) {
    const std::size_t m = clamp_count(n, std::min(a.rows, a.cols), std::min(b.rows, b.cols));
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < m; ++j)
            if (!passes(std::fabs(static_cast<double>(a(i, j)) - b(i, j)))) return false;
    return true;
}

bool equal_matrix_i(MatView<const int> a, MatView<const int> b, int n) {
    const std::size_t m = clamp_count(n, std::min(a.rows, a.cols), std::min(b.rows, b.cols));
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < m; ++j)
            if (a(i, j) != b(i, j)) return false;
    return true;
}

namespace {

// Index of the first element whose size is above the threshold, or m when
// there is none.
template <class T, class Above>
std::size_t first_above(std::span<const T> v, std::size_t m, Above above) {
    std::size_t k = 0;
    while (k < m && !above(v[k])) ++k;
    return k;
}

// The collinearity test common to the three members: the first components
// above the threshold must stand at the same index; their ratio then scales
// b onto a, and every residual must pass.
template <class T, class Above, class Residual>
bool collinear(std::span<const T> a, std::span<const T> b, int n, Above above, Residual residual_passes) {
    const std::size_t m = clamp_count(n, a.size(), b.size());
    const std::size_t ka = first_above(a, m, above);
    const std::size_t kb = first_above(b, m, above);
    if (ka != kb) return false;
    if (ka == m) return true;  // both vectors negligible over the compared elements
    for (std::size_t i = 0; i < m; ++i)
        if (!residual_passes(a[i], b[i], a[ka], b[ka])) return false;
    return true;
}

}  // namespace

bool co_linear_r(std::span<const float> a, std::span<const float> b, int n) {
    return collinear(
        a, b, n, [](float x) { return std::fabs(x) > epss; },
        [](float ai, float bi, float ak, float bk) {
            const double c = static_cast<double>(ak) / bk;
            return passes(std::fabs(ai - c * bi));
        });
}

bool co_linear_i(std::span<const int> a, std::span<const int> b, int n) {
    return collinear(
        a, b, n, [](int x) { return x != 0; },
        [](int ai, int bi, int ak, int bk) {
            const double c = static_cast<double>(ak) / bk;
            return passes(std::fabs(ai - c * bi));
        });
}

bool co_linear_c(std::span<const Complex> a, std::span<const Complex> b, int n) {
    using C = Complex;
    return collinear(
        a, b, n, [](C z) { return modulus(z.real(), z.imag()) > epss; },
        [](C ai, C bi, C ak, C bk) {
            const std::complex<double> c = std::complex<double>(ak) / std::complex<double>(bk);
            const std::complex<double> r = std::complex<double>(ai) - c * std::complex<double>(bi);
            return passes(modulus(static_cast<float>(r.real()), static_cast<float>(r.imag())));
        });
}

}  // namespace zept::math_general
