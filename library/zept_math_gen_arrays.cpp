// Small array operations: exchanges, traces, products and lengths in a
// metric, bisection, extreme positions and the scaled Euclidean norm.
#include "zept_math_gen.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <utility>

namespace zept::math_general {

namespace {

using ext = long double;

// The array exchanges copy a whole into a temporary, b into a, and the
// temporary into b, each copy only where the mask holds; sections of one
// array that overlap thus end as these three copies leave them.
template <class T, class Mask>
void exchange(std::span<T> a, std::span<T> b, Mask mask) {
    // Only the first n elements, n the shorter length, take part. The elements of a are copied
    // into t before anything is written, so each value of a is still available for b after a has
    // been overwritten from b.
    const std::size_t n = std::min(a.size(), b.size());
    std::vector<T> t(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        if (mask(i)) a[i] = b[i];
    for (std::size_t i = 0; i < n; ++i)
        if (mask(i)) b[i] = t[i];
}

// The matrix form works on the common r x c block. Its temporary packs that block row by row with
// stride c, so t[i * c + j] holds the old a(i, j).
template <class T, class Mask>
void exchange(MatView<T> a, MatView<T> b, Mask mask) {
    const std::size_t r = std::min(a.rows, b.rows), c = std::min(a.cols, b.cols);
    std::vector<T> t(r * c);
    for (std::size_t i = 0; i < r; ++i)
        for (std::size_t j = 0; j < c; ++j) t[i * c + j] = a(i, j);
    for (std::size_t i = 0; i < r; ++i)
        for (std::size_t j = 0; j < c; ++j)
            if (mask(i, j)) a(i, j) = b(i, j);
    for (std::size_t i = 0; i < r; ++i)
        for (std::size_t j = 0; j < c; ++j)
            if (mask(i, j)) b(i, j) = t[i * c + j];
}

// It takes any arguments, so one predicate serves both the vector mask, called with (i), and the
// matrix mask, called with (i, j).
constexpr auto everywhere = [](auto...) { return true; };

}  // namespace

void swap_i(int& a, int& b) { std::swap(a, b); }
void swap_r(float& a, float& b) { std::swap(a, b); }
void swap_c(Complex& a, Complex& b) { std::swap(a, b); }
void swap_iv(std::span<int> a, std::span<int> b) { exchange(a, b, everywhere); }
void swap_rv(std::span<float> a, std::span<float> b) { exchange(a, b, everywhere); }
void swap_cv(std::span<Complex> a, std::span<Complex> b) { exchange(a, b, everywhere); }
void swap_im(MatView<int> a, MatView<int> b) { exchange(a, b, everywhere); }
void swap_rm(MatView<float> a, MatView<float> b) { exchange(a, b, everywhere); }
void swap_cm(MatView<Complex> a, MatView<Complex> b) { exchange(a, b, everywhere); }

void masked_swap_r(float& a, float& b, bool mask) {
    if (mask) std::swap(a, b);
}

// The mask also bounds the exchange. For example, arrays of 5 elements and a mask of 3 exchange
// only positions 1 to 3.
void masked_swap_rv(std::span<float> a, std::span<float> b, std::span<const bool> mask) {
    const std::size_t n = std::min({a.size(), b.size(), mask.size()});
    exchange(a.first(n), b.first(n), [&](std::size_t i) { return mask[i]; });
}

void masked_swap_rm(MatView<float> a, MatView<float> b, MatView<const bool> mask) {
    // The views are parameters taken by value, so shrinking them here affects only this call. It
    // keeps exchange from reading the mask outside its extents.
    a.rows = b.rows = std::min({a.rows, b.rows, mask.rows});
    a.cols = b.cols = std::min({a.cols, b.cols, mask.cols});
    exchange(a, b, [&](std::size_t i, std::size_t j) { return mask(i, j); });
}

// ---------------------------------------------------------------------------

int trace_i(MatView<const int> a) {
    const std::size_t m = std::min(a.rows, a.cols);
    // The sum is kept unsigned, so it wraps modulo 2^32. Converting it back to int gives the
    // wrapped value.
    unsigned t = 0;  // wraps instead of overflowing
    for (std::size_t i = 0; i < m; ++i) t += static_cast<unsigned>(a(i, i));
    return static_cast<int>(t);
}

float trace_r(MatView<const float> a) {
    const std::size_t m = std::min(a.rows, a.cols);
    // The sum is accumulated in extended precision and rounded to single only once, on return.
    ext t = 0;
    for (std::size_t i = 0; i < m; ++i) t += a(i, i);
    return static_cast<float>(t);
}

Complex trace_c(MatView<const Complex> a) {
    const std::size_t m = std::min(a.rows, a.cols);
    ext re = 0, im = 0;
    for (std::size_t i = 0; i < m; ++i) {
        re += a(i, i).real();
        im += a(i, i).imag();
    }
    return {static_cast<float>(re), static_cast<float>(im)};
}

// ---------------------------------------------------------------------------

namespace {

// This value is returned in place of a result whenever the sizes do not agree.
constexpr float size_mismatch = FLT_MIN;  // 2^-126

bool square_of(MatView<const float> g, std::size_t n) { return g.rows == n && g.cols == n; }

// x . (g s): g s in single precision, one column of g at a time; the dot
// product in extended precision, not rounded.
ext metric_product(std::span<const float> x, std::span<const float> s, MatView<const float> g) {
    // n is taken from x. Each caller has already checked that s has n elements and that g is n by
    // n.
    const std::size_t n = x.size();
    std::vector<float> t(n, 0.0f);
    // Each t[i] sums g(i,j) s[j] over j in increasing order, in single precision. For example, x =
    // (1,0), s = (0,1) and g = [[2,3],[3,5]] give t = (3,5) and a result of 3.
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < n; ++i) t[i] += g(i, j) * s[j];
    ext d = 0;
    for (std::size_t i = 0; i < n; ++i) d += ext(x[i]) * t[i];
    return d;
}

std::vector<float> to_real(std::span<const int> v) { return {v.begin(), v.end()}; }

}  // namespace

float scalar_r(std::span<const float> x, std::span<const float> s, MatView<const float> g) {
    if (x.size() != s.size() || !square_of(g, x.size())) return size_mismatch;
    return static_cast<float>(metric_product(x, s, g));
}

float scalar_i(std::span<const int> x, std::span<const int> s, MatView<const float> g) {
    if (x.size() != s.size() || !square_of(g, x.size())) return size_mismatch;
    // The integers become floats first, so magnitudes above 2^24 are rounded before the product.
    return static_cast<float>(metric_product(to_real(x), to_real(s), g));
}

float norm_r(std::span<const float> x, MatView<const float> g) {
    if (!square_of(g, x.size())) return size_mismatch;
    // If g makes x . (g x) negative, the square root gives a not-a-number.
    return static_cast<float>(std::sqrt(metric_product(x, x, g)));
}

float norm_i(std::span<const int> x, MatView<const float> g) {
    if (!square_of(g, x.size())) return size_mismatch;
    const std::vector<float> xr = to_real(x);
    return static_cast<float>(std::sqrt(metric_product(xr, xr, g)));
}

// ---------------------------------------------------------------------------

namespace {

template <class T>
int bisect(std::span<const T> xx, int n, T x) {
    // n is clamped to 0..size, so no position beyond xx is read.
    n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), xx.size()));
    // jl and ju bracket the answer and start outside the array, at 0 and n+1. The loop stops when
    // they are adjacent.
    int jl = 0, ju = n + 1;
    while (ju - jl > 1) {
        const int jm = (ju + jl) / 2;
        // The comparison xx(n) > xx(1) picks the direction. For example, xx = (1,3,5) and x = 4
        // give jm = 2, where 4 > 3 sets jl = 2, then jm = 3, where 4 > 5 is false and sets ju = 3.
        // The result is 2.
        if ((xx[n - 1] > xx[0]) == (x > xx[jm - 1]))
            jl = jm;
        else
            ju = jm;
    }
    // For an ascending array, 0 means x <= xx(1) and n means x > xx(n).
    return jl;
}

// Position of the first element that no later one beats; a comparison with
// a not-a-number is false.
template <class T, class Beats>
int extreme(std::span<const T> arr, Beats beats) {
    if (arr.empty()) return 0;
    // The comparison is strict, so ties keep the earlier position: iminloc of (2,1,1) is 2. A
    // not-a-number in position 1 is never beaten and is returned.
    std::size_t k = 0;
    for (std::size_t i = 1; i < arr.size(); ++i)
        if (beats(arr[i], arr[k])) k = i;
    return static_cast<int>(k) + 1;
}

}  // namespace

int locate_r(std::span<const float> xx, int n, float x) { return bisect(xx, n, x); }
int locate_i(std::span<const int> xx, int n, int x) { return bisect(xx, n, x); }

int iminloc_r(std::span<const float> arr) { return extreme(arr, std::less<float>()); }
int iminloc_i(std::span<const int> arr) { return extreme(arr, std::less<int>()); }
int imaxloc_r(std::span<const float> arr) { return extreme(arr, std::greater<float>()); }
int imaxloc_i(std::span<const int> arr) { return extreme(arr, std::greater<int>()); }

// ---------------------------------------------------------------------------

float euclidean_norm(int n, std::span<const float> x) {
    constexpr float rdwarf = 3.834e-20f;
    constexpr float rgiant = 1.304e19f;
    n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), x.size()));
    if (n == 0) return 0.0f;
    ext s1 = 0, s2 = 0, s3 = 0, x1max = 0, x3max = 0;
    // The mid-range limit is divided by n, so the unscaled sum of up to n squares stays below
    // rgiant^2 / n.
    const float agiant = static_cast<float>(ext(rgiant) / n);
    for (int i = 0; i < n; ++i) {
        const float xabs = std::fabs(x[static_cast<std::size_t>(i)]);
        // Each magnitude falls into one of three classes. Mid-range values are summed directly in
        // s2. Large ones go into s1 and small ones into s3, each scaled by its running maximum.
        if (xabs > rdwarf && xabs < agiant) {
            s2 += ext(xabs) * xabs;
        } else if (xabs > rdwarf) {
            // When a new maximum arrives, the old sum is rescaled, so s1 stays the sum of
            // (x/x1max)^2. For example, with n = 1, 2e19 gives s1 = 1; then 4e19 gives s1 = 1 +
            // 0.25 = 1.25, and the norm is 4e19 * sqrt(1.25) = 4.472e19.
            if (xabs > x1max) {
                const ext r = x1max / xabs;
                s1 = 1 + s1 * (r * r);
                x1max = xabs;
            } else {
                const ext r = xabs / x1max;
                s1 += r * r;
            }
        } else if (xabs > x3max) {
            const ext r = x3max / xabs;
            s3 = 1 + s3 * (r * r);
            x3max = xabs;
        } else if (xabs != 0.0f) {
            const ext r = xabs / x3max;
            s3 += r * r;
        }
    }
    ext norm;
    // When any large value is present, the small ones are dropped and s2 is folded in scaled by
    // x1max.
    if (s1 != 0)
        norm = x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
    else if (s2 != 0)
        norm = s2 >= x3max ? std::sqrt(s2 * (1 + (x3max / s2) * (x3max * s3)))
                           : std::sqrt(x3max * ((s2 / x3max) + x3max * s3));
    else
        norm = x3max * std::sqrt(s3);
    return static_cast<float>(norm);
}

}  // namespace zept::math_general
