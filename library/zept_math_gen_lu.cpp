// LU decomposition with implicit row scaling and its solution, the inverse
// and the determinants built on it, and the in-place Gauss-Jordan inverse.
// Single precision; the sums of the solution accumulate in extended
// precision.
#include "zept_math_gen.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zept::math_general {

namespace {

using ext = long double;

// Threshold of a zero row or pivot, and the value put in place of the pivot.
constexpr float tiny = 1.0e-20f;
// Magnitude of the determinant of the factors below which the inverse is
// not formed.
constexpr float tiny_determinant = 1.0e-30f;

MatView<float> row_of(MatView<float> a, std::size_t i) {
    return {&a(i, 0), 1, a.cols, a.row_stride, a.col_stride};
}

// d times the product of the diagonal of complete factors, as sign and the
// single-precision sum of the logarithms of the magnitudes.
float determinant_of_factors(MatView<const float> w, float d) {
    float logs = 0.0f;
    for (std::size_t i = 0; i < w.rows; ++i) {
        const float x = w(i, i);
        d = x < 0.0f ? -d : d;
        logs += std::log(std::fabs(x));
    }
    return d * std::exp(logs);
}

// Determinant of a square work matrix, 0 when the decomposition stops.
float determinant_of(Matrix<float>& w) {
    float d = 1.0f;
    bool singular = false;
    lu_decomp(w.view(), d, singular);
    return singular ? 0.0f : determinant_of_factors(w.view(), d);
}

std::size_t order_of(int n) { return n < 1 ? 0 : static_cast<std::size_t>(n); }

}  // namespace

void lu_decomp(MatView<float> a, float& d, bool& singular, std::optional<std::span<int>> indx) {
    const std::size_t n = a.rows;
    singular = false;
    d = 1.0f;
    if (a.cols < n) {  // no square factors to form
        singular = true;
        return;
    }
    // Row maxima; a not-a-number in a row makes its maximum one, which
    // never counts as tiny.
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        float big = 0.0f;
        for (std::size_t k = 0; k < a.cols; ++k) {
            const float x = std::fabs(a(i, k));
            if (std::isnan(x) || x > big) big = x;
        }
        s[i] = big;
    }
    for (const float big : s)
        if (big <= tiny) {
            singular = true;
            return;
        }
    for (float& x : s) x = 1.0f / x;
    std::vector<float> scaled(n);
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = j; i < n; ++i) scaled[i] = std::fabs(a(i, j)) * s[i];
        const std::size_t imax = j + static_cast<std::size_t>(imaxloc_r(std::span<const float>(scaled).subspan(j))) - 1;
        if (imax != j) {
            swap_rm(row_of(a, imax), row_of(a, j));
            d = -d;
            s[imax] = s[j];
        }
        if (indx && j < indx->size()) (*indx)[j] = static_cast<int>(imax + 1);
        if (std::fabs(a(j, j)) <= tiny) {
            a(j, j) = tiny;
            singular = true;
            return;
        }
        for (std::size_t i = j + 1; i < n; ++i) a(i, j) /= a(j, j);
        // The products of the outer update are rounded before the
        // subtraction; column j and row j are outside the updated block.
        for (std::size_t i = j + 1; i < n; ++i)
            for (std::size_t k = j + 1; k < n; ++k) {
                const float p = a(i, j) * a(j, k);
                a(i, k) -= p;
            }
    }
}

void lu_backsub(MatView<const float> a, std::span<const int> indx, std::span<float> b) {
    const std::size_t n = a.rows;
    if (a.cols < n || indx.size() < n || b.size() < n) return;
    for (std::size_t i = 0; i < n; ++i)
        if (indx[i] < 1 || static_cast<std::size_t>(indx[i]) > n) return;
    std::size_t ii = 0;  // 1-based first row with a nonzero entry, 0 while none
    for (std::size_t i = 1; i <= n; ++i) {
        const auto ll = static_cast<std::size_t>(indx[i - 1]);
        ext sum = b[ll - 1];
        b[ll - 1] = b[i - 1];
        if (ii != 0) {
            ext dot = 0;
            for (std::size_t k = ii; k <= i - 1; ++k) dot += ext(a(i - 1, k - 1)) * b[k - 1];
            sum -= dot;
        } else if (sum != 0) {
            ii = i;
        }
        b[i - 1] = static_cast<float>(sum);
    }
    for (std::size_t i = n; i >= 1; --i) {
        ext dot = 0;
        for (std::size_t k = i + 1; k <= n; ++k) dot += ext(a(i - 1, k - 1)) * b[k - 1];
        b[i - 1] = static_cast<float>((b[i - 1] - dot) / a(i - 1, i - 1));
    }
}

void invert_matrix(MatView<const float> a, MatView<float> b, bool& singular, std::optional<std::span<int>> perm) {
    const std::size_t n = a.rows;
    if (a.cols < n || b.rows != n || b.cols != n) {
        singular = true;
        return;
    }
    Matrix<float> w(a, n, n);
    std::vector<int> p(n, 0);
    float d = 1.0f;
    lu_decomp(w.view(), d, singular, p);
    if (perm) std::copy_n(p.begin(), std::min(n, perm->size()), perm->begin());
    auto copy_work = [&] {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) b(i, j) = w(i, j);
    };
    if (singular) return copy_work();
    const float det = determinant_of_factors(w.view(), d);
    if (std::fabs(det) <= tiny_determinant) {
        singular = true;
        return copy_work();
    }
    std::vector<float> column(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::fill(column.begin(), column.end(), 0.0f);
        column[i] = 1.0f;
        lu_backsub(w.view(), p, column);
        for (std::size_t k = 0; k < n; ++k) b(k, i) = column[k];
    }
}

void determinant_r(MatView<const float> a, int n, float& det) {
    const std::size_t un = order_of(n);
    if (un > a.rows || un > a.cols) {
        det = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    Matrix<float> w(a, un, un);
    det = determinant_of(w);
}

void determinant_c(MatView<const Complex> a, int n, float& det) {
    const std::size_t un = order_of(n);
    if (un > a.rows || un > a.cols) {
        det = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    Matrix<float> m = detail::real_form(a, un);
    det = determinant_of(m);
}

void matinv(MatView<float> a, int n) {
    const std::size_t un = order_of(n);
    if (un > a.rows || un > a.cols) return;
    std::vector<std::size_t> ik(un), jk(un);
    for (std::size_t k = 0; k < un; ++k) {
        float amax = 0.0f;
        for (std::size_t i = k; i < un; ++i)
            for (std::size_t j = k; j < un; ++j)
                if (!(std::fabs(amax) > std::fabs(a(i, j)))) {
                    amax = a(i, j);
                    ik[k] = i;
                    jk[k] = j;
                }
        if (const std::size_t i = ik[k]; i > k)
            for (std::size_t j = 0; j < un; ++j) {
                const float t = a(k, j);
                a(k, j) = a(i, j);
                a(i, j) = -t;
            }
        if (const std::size_t j = jk[k]; j > k)
            for (std::size_t i = 0; i < un; ++i) {
                const float t = a(i, k);
                a(i, k) = a(i, j);
                a(i, j) = -t;
            }
        for (std::size_t i = 0; i < un; ++i)
            if (i != k) a(i, k) = -a(i, k) / amax;
        for (std::size_t i = 0; i < un; ++i)
            if (i != k)
                for (std::size_t j = 0; j < un; ++j)
                    if (j != k) a(i, j) = a(i, j) + a(i, k) * a(k, j);
        for (std::size_t j = 0; j < un; ++j)
            if (j != k) a(k, j) = a(k, j) / amax;
        a(k, k) = 1.0f / amax;
    }
    for (std::size_t k = un; k-- > 0;) {
        if (const std::size_t j = ik[k]; j > k)
            for (std::size_t i = 0; i < un; ++i) {
                const float t = a(i, k);
                a(i, k) = -a(i, j);
                a(i, j) = t;
            }
        if (const std::size_t i = jk[k]; i > k)
            for (std::size_t j = 0; j < un; ++j) {
                const float t = a(k, j);
                a(k, j) = -a(i, j);
                a(i, j) = t;
            }
    }
}

}  // namespace zept::math_general
