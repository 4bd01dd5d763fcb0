// Eigenvalues and eigenvectors of real symmetric and complex Hermitian
// matrices: Householder reduction to tridiagonal form, QL iteration with
// implicit shifts, and a descending sort.  Every stored value is single
// precision; the expressions are evaluated in extended precision and the
// sums over a row or column of the reduction accumulate in it.
#include "zept_math_gen.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace zept::math_general {

namespace {

using ext = long double;

// Absolute zero and negligibility tolerance of the reduction and of the QL
// iteration (not relative: the callers' matrices are of moderate scale).
constexpr float tol = 1.0e-12f;
constexpr int max_sweeps = 40;

// 1-based element access to a view, as the algorithms are written.
struct At {
    MatView<float> a;
    float& operator()(int i, int j) const { return a(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - 1)); }
};

bool holds(MatView<float> a, int n) {
    return n >= 1 && a.rows >= static_cast<std::size_t>(n) && a.cols >= static_cast<std::size_t>(n);
}
bool holds(std::span<float> v, int n) { return n >= 1 && v.size() >= static_cast<std::size_t>(n); }

// Rows n down to 2 of the Householder reduction; with Q the vectors u / h
// are kept in the upper triangle for the accumulation.
template <bool Q>
void reduce_rows(MatView<float> av, int n, std::span<float> d, std::span<float> e) {
    const At a{av};
    for (int i = n; i >= 2; --i) {
        const int l = i - 1;
        float h = 0.0f;
        if (l > 1) {
            ext sum = 0;
            for (int k = 1; k <= l; ++k) sum += std::fabs(a(i, k));
            const float scale = static_cast<float>(sum);
            if (std::fabs(scale) <= tol) {
                e[i - 1] = a(i, l);
            } else {
                sum = 0;
                for (int k = 1; k <= l; ++k) {
                    a(i, k) /= scale;
                    sum += ext(a(i, k)) * a(i, k);
                }
                h = static_cast<float>(sum);
                float f = a(i, l);
                float g = -std::copysign(std::sqrt(h), f);
                e[i - 1] = scale * g;
                h = static_cast<float>(ext(h) - ext(f) * g);
                a(i, l) = f - g;
                f = 0.0f;
                for (int j = 1; j <= l; ++j) {
                    if constexpr (Q) a(j, i) = a(i, j) / h;
                    ext gs = 0;
                    for (int k = 1; k <= j; ++k) gs += ext(a(j, k)) * a(i, k);
                    for (int k = j + 1; k <= l; ++k) gs += ext(a(k, j)) * a(i, k);
                    e[j - 1] = static_cast<float>(gs) / h;
                    f = static_cast<float>(ext(f) + ext(e[j - 1]) * a(i, j));
                }
                const float hh = f / (h + h);
                for (int j = 1; j <= l; ++j) {
                    f = a(i, j);
                    g = static_cast<float>(ext(e[j - 1]) - ext(hh) * f);
                    e[j - 1] = g;
                    for (int k = 1; k <= j; ++k)
                        a(j, k) = static_cast<float>(ext(a(j, k)) - ext(f) * e[k - 1] - ext(g) * a(i, k));
                }
            }
        } else {
            e[i - 1] = a(i, l);
        }
        d[i - 1] = h;
    }
}

// One plane rotation of a pair of elements, (z, f) -> (c z - s f, s z + c f),
// each value formed in extended precision and rounded to single.
inline void rotate_pair(float& z, float& f, float s, float c) {
    const float old = f;
    f = static_cast<float>(ext(s) * z + ext(c) * old);
    z = static_cast<float>(ext(c) * z - ext(s) * old);
}

// Whether rounding the double h to single may differ from rounding the
// extended-precision value that h was rounded from.  Both are roundings of
// one exact sum of two products of singles (exact in double), and a
// midpoint of the single grid is representable in double and in extended
// precision alike, so the two roundings to single agree unless h itself is
// such a midpoint (the 29 bits below single precision are 1 then 28 zeros),
// or lies below the normal range of single precision, where that grid is
// coarser.  Tested on the two 32-bit halves, which vectorises well.
inline std::int32_t rounding_in_doubt(double h) {
    const auto bits = std::bit_cast<std::uint64_t>(h);
    const auto low = static_cast<std::uint32_t>(bits) << 3;
    const auto high = static_cast<std::uint32_t>(bits >> 32) & 0x7fffffffU;  // zero only for a zero h
    constexpr std::uint32_t single_normal = 0x38100000U;                      // high half of 2^-126
    return static_cast<std::int32_t>(low == 0x80000000U) | static_cast<std::int32_t>(high - 1U < single_normal - 1U);
}

}  // namespace

// rotate_pair over two contiguous columns: evaluated in double, several
// rows at a time, each block redone in extended precision in the rare case
// that a rounding is in doubt, so that the result is the same.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void detail::rotate_columns(
    float* zi, float* zj, std::size_t n, float s, float c) {
    constexpr std::size_t block = 64;
    float old_i[block], old_j[block];
    const double sd = s, cd = c;
    for (std::size_t k0 = 0; k0 < n; k0 += block) {
        const std::size_t len = std::min(block, n - k0);
        float* a = zi + k0;
        float* b = zj + k0;
        std::int32_t doubt = 0;
        for (std::size_t k = 0; k < len; ++k) {
            const float z = a[k], f = b[k];
            old_i[k] = z;
            old_j[k] = f;
            const double up = sd * z + cd * f;
            const double down = cd * z - sd * f;
            b[k] = static_cast<float>(up);
            a[k] = static_cast<float>(down);
            doubt |= rounding_in_doubt(up) | rounding_in_doubt(down);
        }
        if (doubt == 0) continue;
        for (std::size_t k = 0; k < len; ++k) {
            a[k] = old_i[k];
            b[k] = old_j[k];
            rotate_pair(a[k], b[k], s, c);
        }
    }
}

namespace {

// The QL iteration; with Z every plane rotation is applied to z.
template <bool Z>
void ql_iterate(std::span<float> d, std::span<float> e, int n, MatView<float> zv, const char* message) {
    const At z{zv};
    init_err_mathgen();
    // Not-a-numbers fail every convergence test: the iteration would run out
    // its sweeps and report them as too many.
    bool finite = true;
    for (int i = 1; i <= n; ++i) finite = finite && std::isfinite(d[i - 1]) && (i == 1 || std::isfinite(e[i - 1]));
    if (Z) finite = finite && detail::finite_block(MatView<const float>(zv), static_cast<std::size_t>(n), static_cast<std::size_t>(n));
    if (!finite) {
        err_mathgen = true;
        set_message(err_mathgen_mess, Z ? " An element of d, e or z that is not finite in TQLI2"
                                        : " An element of d or e that is not finite in TQLI1");
        return;
    }
    for (int i = 2; i <= n; ++i) e[i - 2] = e[i - 1];
    e[n - 1] = 0.0f;
    for (int l = 1; l <= n; ++l) {
        int sweeps = 0;
        for (;;) {
            int m = l;
            for (; m <= n - 1; ++m) {
                const ext dd = ext(std::fabs(d[m - 1])) + std::fabs(d[m]);
                if (std::fabs((std::fabs(e[m - 1]) + dd) - dd) <= tol) break;
            }
            if (m == l) break;
            if (sweeps == max_sweeps) {
                err_mathgen = true;
                set_message(err_mathgen_mess, message);
                break;
            }
            float g = static_cast<float>((ext(d[l]) - d[l - 1]) / (2 * ext(e[l - 1])));
            float r = static_cast<float>(std::sqrt(ext(g) * g + 1));
            g = static_cast<float>(ext(d[m - 1]) - d[l - 1] + e[l - 1] / (ext(g) + std::copysign(r, g)));
            float s = 1.0f, c = 1.0f, p = 0.0f;
            bool cut_short = false;
            for (int i = m - 1; i >= l; --i) {
                float f = s * e[i - 1];
                const float b = c * e[i - 1];
                r = static_cast<float>(std::sqrt(ext(f) * f + ext(g) * g));
                e[i] = r;
                if (std::fabs(r) <= tol) {
                    d[i] -= p;
                    e[m - 1] = 0.0f;
                    cut_short = true;
                    break;
                }
                s = f / r;
                c = g / r;
                g = d[i] - p;
                r = static_cast<float>((ext(d[i - 1]) - g) * s + 2 * ext(c) * b);
                p = s * r;
                d[i] = g + p;
                g = static_cast<float>(ext(c) * r - b);
                if constexpr (Z) {
                    if (zv.row_stride == 1)
                        detail::rotate_columns(&z(1, i), &z(1, i + 1), static_cast<std::size_t>(n), s, c);
                    else
                        for (int k = 1; k <= n; ++k) rotate_pair(z(k, i), z(k, i + 1), s, c);
                }
            }
            if (!cut_short) {
                d[l - 1] -= p;
                e[l - 1] = g;
                e[m - 1] = 0.0f;
            }
            ++sweeps;
        }
    }
}

}  // namespace

void tred2(MatView<float> av, int n, std::span<float> d, std::span<float> e) {
    if (!holds(av, n) || !holds(d, n) || !holds(e, n)) return;
    reduce_rows<true>(av, n, d, e);
    const At a{av};
    d[0] = 0.0f;
    e[0] = 0.0f;
    // Accumulation of Q from the stored u / h, innermost block first.
    for (int i = 1; i <= n; ++i) {
        const int l = i - 1;
        if (std::fabs(d[i - 1]) > tol) {
            for (int j = 1; j <= l; ++j) {
                ext gs = 0;
                for (int k = 1; k <= l; ++k) gs += ext(a(i, k)) * a(k, j);
                const float g = static_cast<float>(gs);
                for (int k = 1; k <= l; ++k) a(k, j) = static_cast<float>(ext(a(k, j)) - ext(g) * a(k, i));
            }
        }
        d[i - 1] = a(i, i);
        a(i, i) = 1.0f;
        for (int j = 1; j <= l; ++j) a(i, j) = a(j, i) = 0.0f;
    }
}

void tred1(MatView<float> av, int n, std::span<float> d, std::span<float> e) {
    if (!holds(av, n) || !holds(d, n) || !holds(e, n)) return;
    reduce_rows<false>(av, n, d, e);
    e[0] = 0.0f;
    for (int i = 1; i <= n; ++i) d[i - 1] = av(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(i - 1));
}

void tqli2(std::span<float> d, std::span<float> e, int n, MatView<float> z) {
    if (!holds(d, n) || !holds(e, n) || !holds(z, n)) return;
    ql_iterate<true>(d, e, n, z, " Too many iterations in TQLI2");
}

void tqli1(std::span<float> d, std::span<float> e, int n) {
    if (!holds(d, n) || !holds(e, n)) return;
    ql_iterate<false>(d, e, n, {}, " Too many iterations in TQLI1");
}

void eigsrt(std::span<float> d, MatView<float> v, int n, int io) {
    if (!holds(d, n) || (io == 1 && !holds(v, n))) return;
    for (int i = 1; i < n; ++i) {
        int k = i;
        float p = d[i - 1];
        for (int j = i + 1; j <= n; ++j)
            if (d[j - 1] >= p) {
                k = j;
                p = d[j - 1];
            }
        if (k == i) continue;
        d[k - 1] = d[i - 1];
        d[i - 1] = p;
        if (io == 1)
            for (std::size_t r = 0; r < static_cast<std::size_t>(n); ++r)
                std::swap(v(r, static_cast<std::size_t>(i - 1)), v(r, static_cast<std::size_t>(k - 1)));
    }
}

// ---------------------------------------------------------------------------

namespace {

// The zeroing, the error reset and the checks that both drivers begin with;
// false when the driver is to stop.
template <class T>
bool start_driver(std::size_t rows, std::size_t cols, int n, std::span<float> eigenvalues,
                  const std::optional<MatView<T>>& eigenvectors, const char* who) {
    for (float& x : eigenvalues) x = 0.0f;
    init_err_mathgen();
    const auto un = static_cast<std::size_t>(n < 0 ? 0 : n);
    if (un > rows || un > cols) {
        err_mathgen = true;
        set_message(err_mathgen_mess, std::string(" ") + who + ": Error in dimension of input matrix: A(m,m) with m < n ");
        return false;
    }
    if (eigenvalues.size() < un || (eigenvectors && (eigenvectors->rows < un || eigenvectors->cols < un))) {
        err_mathgen = true;
        set_message(err_mathgen_mess, std::string(" ") + who + ": Error in dimension of output arrays: fewer than n elements ");
        return false;
    }
    return n >= 1;
}

// Whether the elements the drivers read are finite: the lower triangle of a
// real matrix; of a complex one the lower triangle of the real part and the
// whole imaginary part.
bool finite_input(MatView<const float> a, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j <= i; ++j)
            if (!std::isfinite(a(i, j))) return false;
    return true;
}
bool finite_input(MatView<const Complex> a, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if ((j <= i && !std::isfinite(a(i, j).real())) || !std::isfinite(a(i, j).imag())) return false;
    return true;
}

template <class T>
bool finite_driver_input(MatView<const T> a, int n, const char* who) {
    if (finite_input(a, static_cast<std::size_t>(n))) return true;
    err_mathgen = true;
    set_message(err_mathgen_mess, std::string(" ") + who + ": Error in input matrix: an element that is not finite ");
    return false;
}

// The square w rearranged in place so that its columns are contiguous, and
// the view of the same matrix in that layout.
MatView<float> by_columns(Matrix<float>& w) {
    for (std::size_t i = 0; i < w.rows; ++i)
        for (std::size_t j = 0; j < i; ++j) std::swap(w(i, j), w(j, i));
    return {w.v.data(), w.rows, w.cols, 1, static_cast<std::ptrdiff_t>(w.rows)};
}

// Reduction, QL iteration and sort of the work matrix w of order n, the
// eigenvalues into d; with the vectors, the view of w that holds them as
// columns.
MatView<float> solve_work(Matrix<float>& w, int n, std::span<float> d, bool vectors) {
    std::vector<float> e(w.rows);
    if (!vectors) {
        tred1(w.view(), n, d, e);
        tqli1(d, e, n);
        eigsrt(d, w.view(), n, 0);
        return w.view();
    }
    tred2(w.view(), n, d, e);
    const MatView<float> q = by_columns(w);  // the rotations run down the columns
    tqli2(d, e, n, q);
    eigsrt(d, q, n, 1);
    return q;
}

}  // namespace

Matrix<float> detail::real_form(MatView<const Complex> a, std::size_t n) {
    Matrix<float> m(2 * n, 2 * n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            m(i, j) = m(n + i, n + j) = a(i, j).real();
            m(n + i, j) = a(i, j).imag();
            m(i, n + j) = -a(i, j).imag();
        }
    return m;
}

void diagonalize_symm(MatView<const float> a, int n, std::span<float> eigenvalues,
                      std::optional<MatView<float>> eigenvectors) {
    if (!start_driver(a.rows, a.cols, n, eigenvalues, eigenvectors, "Diagonalize_SYMM") ||
        !finite_driver_input(a, n, "Diagonalize_SYMM"))
        return;
    const auto un = static_cast<std::size_t>(n);
    Matrix<float> w(a, un, un);
    const MatView<float> q = solve_work(w, n, eigenvalues, eigenvectors.has_value());
    if (eigenvectors)
        for (std::size_t i = 0; i < un; ++i)
            for (std::size_t j = 0; j < un; ++j) (*eigenvectors)(i, j) = q(i, j);
}

void diagonalize_herm(MatView<const Complex> a, int n, std::span<float> eigenvalues,
                      std::optional<MatView<Complex>> eigenvectors) {
    if (!start_driver(a.rows, a.cols, n, eigenvalues, eigenvectors, "Diagonalize_HERM") ||
        !finite_driver_input(a, n, "Diagonalize_HERM"))
        return;
    const auto un = static_cast<std::size_t>(n);
    Matrix<float> m = detail::real_form(a, un);
    std::vector<float> d(2 * un);
    const MatView<float> q = solve_work(m, 2 * n, d, eigenvectors.has_value());
    // Of each pair of equal eigenvalues of the doubled problem the first,
    // and its column: the halves are the real and imaginary parts.
    for (std::size_t j = 0; j < un; ++j) eigenvalues[j] = d[2 * j];
    if (eigenvectors)
        for (std::size_t j = 0; j < un; ++j)
            for (std::size_t i = 0; i < un; ++i) (*eigenvectors)(i, j) = Complex(q(i, 2 * j), q(un + i, 2 * j));
}

}  // namespace zept::math_general
