// Bessel functions of the first kind of integer order: rational
// approximations below 8 and asymptotic forms above for J0 and J1, and the
// recurrences from them for higher orders (upward above the order, Miller's
// downward recurrence with normalisation below it).
#include "zept_math_gen.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace zept::math_general {

namespace {

using ext = long double;

// Horner's rule from the highest power, in extended precision.
template <std::size_t N>
ext horner(const double (&c)[N], ext y) {
    ext r = c[N - 1];
    for (std::size_t i = N - 1; i-- > 0;) r = r * y + c[i];
    return r;
}

constexpr double n0[] = {57568490574.0, -13362590354.0, 651619640.7, -11214424.18, 77392.33017, -184.9052456};
constexpr double d0[] = {57568490411.0, 1029532985.0, 9494680.718, 59272.64853, 267.8532712, 1.0};
constexpr double n1[] = {72362614232.0, -7895059235.0, 242396853.1, -2972611.439, 15704.4826, -30.16036606};
constexpr double d1[] = {144725228442.0, 2300535178.0, 18583304.74, 99447.43394, 376.9991397, 1.0};
constexpr double p0[] = {1.0, -0.001098628627, 2.734510407e-05, -2.073370639e-06, 2.093887211e-07};
constexpr double q0[] = {-0.01562499995, 0.0001430488765, -6.911147651e-06, 7.621095161e-07, -9.34945152e-08};
constexpr double p1[] = {1.0, 0.00183105, -3.516396496e-05, 2.457520174e-06, -2.40337019e-07};
constexpr double q1[] = {0.04687499995, -0.0002002690873, 8.449199096e-06, -8.8228987e-07, 1.05787412e-07};

constexpr float small_argument = 1.0e-5f;
constexpr float two_over_pi = 0.63661975f;

// The asymptotic form for |x| >= 8 with the phase |x| - shift.
ext asymptotic(float ax, float shift, const double (&p)[5], const double (&q)[5]) {
    const ext z = 8 / ext(ax), y = z * z;
    const float xx = ax - shift;
    return std::sqrt(two_over_pi / ext(ax)) * (std::cos(xx) * horner(p, y) - z * std::sin(xx) * horner(q, y));
}

// log(2^-150): a value below it rounds to zero in single precision, with a
// margin for the rounding of the logarithms.
constexpr double zero_bound = -150.0 * 0.6931471805599453 - 1.0;

// The power series of Jn(x), x > 0, summed in extended precision until a
// term no longer changes the sum.
float series(int n, float ax) {
    const ext h = ext(ax) / 2;
    ext term = 1;
    for (int j = 1; j <= n; ++j) term *= h / j;
    const ext q = -h * h;
    ext sum = term;
    for (int k = 1;; ++k) {
        term *= q / (ext(k) * (ext(n) + k));
        if (sum + term == sum) break;
        sum += term;
    }
    return static_cast<float>(sum);
}

}  // namespace

float bessj0(float x) {
    const float ax = std::fabs(x);
    if (ax < small_argument) return 1.0f;
    if (ax < 8.0f) {
        const ext y = ext(x) * x;
        return static_cast<float>(horner(n0, y) / horner(d0, y));
    }
    return static_cast<float>(asymptotic(ax, 0.7853982f, p0, q0));
}

float bessj1(float x) {
    const float ax = std::fabs(x);
    if (ax < small_argument) return 0.0f;
    if (ax < 8.0f) {
        const ext y = ext(x) * x;
        return static_cast<float>(x * horner(n1, y) / horner(d1, y));
    }
    return static_cast<float>(std::copysign(1.0f, x) * asymptotic(ax, 2.3561945f, p1, q1));
}

float bessj(int n, float x) {
    // A negative order: J(-n) = (-1)^n J(n); no float argument makes
    // J of order 2^31 differ from zero.
    if (n == std::numeric_limits<int>::min()) return 0.0f;
    if (n < 0) {
        const float j = bessj(-n, x);
        return (n % 2 != 0) ? -j : j;
    }
    if (n == 0) return bessj0(x);
    if (n == 1) return bessj1(x);
    const float ax = std::fabs(x);
    if (ax == 0.0f) return 0.0f;
    constexpr float big = 1.0e10f, small = 1.0e-10f;
    float value;
    const float tox = 2.0f / ax;
    if (ax <= static_cast<float>(n)) {
        // |Jn(x)| <= (|x|/2)^n / n!: below half the smallest subnormal the
        // value is zero, where the downward recurrence would overflow and
        // lose its normalisation.
        if (static_cast<double>(n) * std::log(0.5 * ax) - std::lgamma(n + 1.0) < zero_bound) return 0.0f;
        // For small arguments the recurrence also overflows; there the series
        // (|x|/2)^n / n! (1 - (x/2)^2 / (n+1) + ...) is good in a few terms.
        if (ax < small_argument) return (x < 0.0f && n % 2 == 1) ? -series(n, ax) : series(n, ax);
    }
    if (ax > static_cast<float>(n)) {
        float bjm = bessj0(ax), bj = bessj1(ax);
        for (int j = 1; j < n; ++j) {
            const float bjp = static_cast<float>(j * ext(tox) * bj - bjm);
            bjm = bj;
            bj = bjp;
        }
        value = bj;
    } else {
        const int k = static_cast<int>(std::sqrt(40.0f * static_cast<float>(n)));
        // In 64 bits: for the largest orders n + k is beyond the int range.
        const std::int64_t m = 2 * ((std::int64_t{n} + k) / 2);
        float bjp = 0.0f, bj = 1.0f, sum = 0.0f;
        bool even = false;
        value = 0.0f;
        for (std::int64_t j = m; j >= 1; --j) {
            const float bjm = static_cast<float>(j * ext(tox) * bj - bjp);
            bjp = bj;
            bj = bjm;
            if (std::fabs(bj) > big) {
                bj *= small;
                bjp *= small;
                value *= small;
                sum *= small;
            }
            if (even) sum += bj;
            even = !even;
            if (j == n) value = bjp;
        }
        value = static_cast<float>(value / (2 * ext(sum) - bj));
    }
    return (x < 0.0f && n % 2 == 1) ? -value : value;
}

}  // namespace zept::math_general
