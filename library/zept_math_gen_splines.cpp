// Cubic splines through a table, their values and the derivatives at the
// nodes; seven-point smoothing; equally spaced points on a segment.  Values
// stored in arrays are single precision, the expressions are evaluated in
// extended precision.
#include "zept_math_gen.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zept::math_general {

namespace {

using ext = long double;

// A slope above this asks for a natural end.
constexpr float natural_slope = 1.0e30f;

int limited(int n, std::initializer_list<std::size_t> sizes) {
    return n < 1 ? 0 : static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), std::min(sizes)));
}

// The elimination and the back substitution shared by the two spline
// routines, given the first row (y_second(1), u(1)) and the last (qn, un).
void solve_spline(std::span<const float> x, std::span<const float> y, int n, float first, ext u1, ext qn, ext un,
                  std::span<float> y2) {
    std::vector<float> u(static_cast<std::size_t>(n));
    y2[0] = first;
    u[0] = static_cast<float>(u1);
    for (int i = 1; i < n - 1; ++i) {
        const ext sig = (ext(x[i]) - x[i - 1]) / (ext(x[i + 1]) - x[i - 1]);
        const ext p = sig * y2[i - 1] + 2;
        y2[i] = static_cast<float>((sig - 1) / p);
        u[i] = static_cast<float>(
            (6 * ((ext(y[i + 1]) - y[i]) / (ext(x[i + 1]) - x[i]) - (ext(y[i]) - y[i - 1]) / (ext(x[i]) - x[i - 1])) /
                 (ext(x[i + 1]) - x[i - 1]) -
             sig * u[i - 1]) /
            p);
    }
    y2[n - 1] = static_cast<float>((un - qn * u[n - 2]) / (qn * y2[n - 2] + 1));
    for (int k = n - 2; k >= 0; --k) y2[k] = static_cast<float>(ext(y2[k]) * y2[k + 1] + u[k]);
}

// Slope of the chord from node i to node i + 1 (0-based).
ext chord(std::span<const float> x, std::span<const float> y, int i) {
    return (ext(y[i + 1]) - y[i]) / (ext(x[i + 1]) - x[i]);
}

}  // namespace

void spline(std::span<const float> x, std::span<const float> y, int n, float slope_1, float slope_n,
            std::span<float> y_second) {
    n = limited(n, {x.size(), y.size(), y_second.size()});
    if (n < 2) {
        if (n == 1) y_second[0] = 0.0f;
        return;
    }
    float first = 0.0f;
    ext u1 = 0, qn = 0, un = 0;
    if (!(slope_1 > natural_slope)) {
        first = -0.5f;
        u1 = (3 / (ext(x[1]) - x[0])) * (chord(x, y, 0) - slope_1);
    }
    if (!(slope_n > natural_slope)) {
        qn = 0.5L;
        un = (3 / (ext(x[n - 1]) - x[n - 2])) * (slope_n - chord(x, y, n - 2));
    }
    solve_spline(x, y, n, first, u1, qn, un, y_second);
}

void second_derivative(std::span<const float> x, std::span<const float> y, int n, std::span<float> y_second) {
    n = limited(n, {x.size(), y.size(), y_second.size()});
    if (n < 2) {
        if (n == 1) y_second[0] = 0.0f;
        return;
    }
    const ext s1 = chord(x, y, 0), sn = chord(x, y, n - 2);
    const ext u1 = (3 / (ext(x[1]) - x[0])) * (chord(x, y, 0) - s1);
    const ext un = (3 / (ext(x[n - 1]) - x[n - 2])) * (sn - chord(x, y, n - 2));
    solve_spline(x, y, n, -0.5f, u1, 0.5L, un, y_second);
}

void splint(std::span<const float> x, std::span<const float> y, std::span<const float> y_second, int n, float x_at,
            float& y_at) {
    n = limited(n, {x.size(), y.size(), y_second.size()});
    if (n < 1) {
        y_at = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    int klo = 1, khi = n;
    while (khi - klo > 1) {
        const int k = (khi + klo) / 2;
        if (x[k - 1] > x_at)
            khi = k;
        else
            klo = k;
    }
    const ext h = ext(x[khi - 1]) - x[klo - 1];
    const ext a = (ext(x[khi - 1]) - x_at) / h;
    const ext b = (ext(x_at) - x[klo - 1]) / h;
    y_at = static_cast<float>(a * y[klo - 1] + b * y[khi - 1] +
                              ((a * a * a - a) * y_second[klo - 1] + (b * b * b - b) * y_second[khi - 1]) * (h * h) /
                                  6);
}

void first_derivative(std::span<const float> x, std::span<const float> y, int n, std::span<const float> y_second,
                      std::span<float> y_first) {
    n = limited(n, {x.size(), y.size(), y_second.size(), y_first.size()});
    if (n == 1) y_first[0] = std::numeric_limits<float>::quiet_NaN();  // no step to difference over
    if (n < 2) return;
    float h = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (i < n - 1) h = x[i + 1] - x[i];
        const float xl = static_cast<float>(ext(x[i]) + ext(-0.5f) * h);
        const float xr = static_cast<float>(ext(x[i]) + ext(0.5f) * h);
        float yl = 0.0f, yr = 0.0f;
        splint(x, y, y_second, n, xl, yl);
        splint(x, y, y_second, n, xr, yr);
        y_first[i] = static_cast<float>((ext(yr) - yl) / h);
    }
}

// ---------------------------------------------------------------------------

namespace {

// One smoothing pass from v into w (n >= 1), in the order and grouping of the
// weighted sums that the end formulas and the interior one use.
void smoothing_pass(std::span<const float> v, std::span<float> w, int n) {
    auto V = [&](int i) { return ext(v[static_cast<std::size_t>(i - 1)]); };
    auto W = [&](int i) -> float& { return w[static_cast<std::size_t>(i - 1)]; };
    if (n < 6) {
        // Fewer values than the end formulas reach: every neighbour within
        // three positions that exists, with its weight.
        constexpr ext weight[] = {0, 10, 5, 1};
        for (int i = 1; i <= n; ++i) {
            ext sum = 0, total = 0;
            for (int d = 1; d <= 3; ++d)
                for (const int j : {i - d, i + d})
                    if (j >= 1 && j <= n) {
                        sum += weight[d] * V(j);
                        total += weight[d];
                    }
            W(i) = total > 0 ? static_cast<float>(sum / total) : v[static_cast<std::size_t>(i - 1)];
        }
        return;
    }
    W(3) = static_cast<float>((10 * (V(2) + V(4)) + 5 * (V(1) + V(5)) + V(6)) / 31);
    W(2) = static_cast<float>((10 * (V(1) + V(3)) + 5 * V(4) + V(5)) / 26);
    W(1) = static_cast<float>((10 * V(2) + 5 * V(3) + V(4)) / 16);
    for (int i = 4; i <= n - 3; ++i)
        W(i) = static_cast<float>(((V(i - 3) + V(i + 3)) + 5 * (V(i - 2) + V(i + 2)) + 10 * (V(i - 1) + V(i + 1))) / 32);
    W(n - 2) = static_cast<float>((10 * (V(n - 1) + V(n - 3)) + 5 * (V(n) + V(n - 4)) + V(n - 5)) / 31);
    W(n - 1) = static_cast<float>((10 * (V(n) + V(n - 2)) + 5 * V(n - 3) + V(n - 4)) / 26);
    W(n) = static_cast<float>((10 * V(n - 1) + 5 * V(n - 2) + V(n - 3)) / 16);
}

}  // namespace

void smoothingvec(std::span<float> values, int n, int passes, std::optional<std::span<float>> smoothed) {
    n = limited(n, {values.size(), smoothed ? smoothed->size() : values.size()});
    if (n < 1 || passes < 1) return;
    const auto un = static_cast<std::size_t>(n);
    std::vector<float> w(un);
    std::span<float> out = smoothed ? *smoothed : values;
    std::span<const float> in = values;
    for (int pass = 0; pass < passes; ++pass) {
        smoothing_pass(in, w, n);
        std::copy(w.begin(), w.end(), out.begin());
        in = out;  // later passes smooth the result of the one before
    }
}

void points_in_line2d(const Vec<float, 2>& start_point, const Vec<float, 2>& end_point, int n,
                      MatView<float> points) {
    constexpr float close = 1.0e-4f;
    for (std::size_t i = 0; i < points.rows; ++i)
        for (std::size_t j = 0; j < points.cols; ++j) points(i, j) = 0.0f;
    if (n <= 1 || points.rows < 2) return;
    const float x1 = start_point[0], y1 = start_point[1], xn = end_point[0], yn = end_point[1];
    const float dx = xn - x1, dy = yn - y1;
    const float d = static_cast<float>(std::sqrt(ext(dx) * dx + ext(dy) * dy));
    if (d <= close) return;
    const auto columns = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), points.cols));
    auto put = [&](int j, float px, float py) {  // column j, from 1
        if (j > columns) return;
        points(0, static_cast<std::size_t>(j - 1)) = px;
        points(1, static_cast<std::size_t>(j - 1)) = py;
    };
    put(1, x1, y1);
    put(n, xn, yn);
    const float steps = static_cast<float>(n - 1);
    if (std::fabs(dy) <= close) {
        const float step = std::fabs(dx) / steps;
        float px = x1;
        for (int i = 2; i <= n - 1; ++i) {
            px = xn > x1 ? px + step : px - step;
            put(i, px, y1);
        }
    } else if (std::fabs(dx) <= close) {
        const float step = std::fabs(dy) / steps;
        float py = y1;
        for (int i = 2; i <= n - 1; ++i) {
            py = yn > y1 ? py + step : py - step;
            put(i, x1, py);
        }
    } else {
        // The point at the fraction t of the way.  (Intersecting the line
        // with circles around the start point gives the same point in exact
        // arithmetic, but in single precision the discriminant cancels away
        // for a segment far from the origin compared with its length.)
        for (int i = 2; i <= n - 1; ++i) {
            const ext t = ext(static_cast<float>(i - 1) / steps);
            put(i, static_cast<float>(x1 + t * (ext(xn) - x1)), static_cast<float>(y1 + t * (ext(yn) - y1)));
        }
    }
}

}  // namespace zept::math_general
