// Singular value decomposition (Golub-Reinsch: Householder bidiagonal
// reduction, accumulation of the transformations, implicitly shifted QR
// sweeps), the overflow-safe hypotenuse, the outer product and the
// numerical rank, in single and double precision.
#include "zept_math_gen.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zept::math_general {

namespace {

using ext = long double;

template <class T>
T hypotenuse(T a, T b) {
    // Both magnitudes are taken in extended precision and the larger one is factored out, so
    // squaring never overflows: for 3 and 4, p = 3 is not above q = 4, r = 0.75, and the result is
    // 4 * sqrt(1.5625) = 5.
    const ext p = std::fabs(ext(a)), q = std::fabs(ext(b));
    if (p > q) {
        const ext r = q / p;
        return static_cast<T>(p * std::sqrt(1 + r * r));
    }
    // Here q is the larger magnitude, so a q below the smallest normal value of T makes both
    // inputs negligible; returning zero also avoids the division 0 / 0 when both are zero.
    if (q < std::numeric_limits<T>::min()) return T(0);
    const ext r = p / q;
    return static_cast<T>(q * std::sqrt(1 + r * r));
}

template <class T>
Matrix<T> outer(std::span<const T> x, std::span<const T> y) {
    // Entry (i, j) is x[i] * y[j]: x = {1, 2} and y = {3, 4, 5} give a 2 by 3 matrix whose second
    // row is 6, 8, 10.
    Matrix<T> r(x.size(), y.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t j = 0; j < y.size(); ++j) r(i, j) = x[i] * y[j];
    return r;
}

// |x| with the sign bit of y.
template <class T>
T sign(T x, T y) {
    // A y of -0.0 gives -|x|, because only the sign bit counts.
    return std::copysign(x, y);
}

// Whether x is negligible against the norm bound: adding it in extended
// precision leaves the bound unchanged.
template <class T>
bool negligible(T x, T bound) {
    // With a bound of 1, an x of 1e-30 leaves the sum equal to 1 and counts as negligible.
    return std::fabs(ext(x)) + bound == ext(bound);
}

template <class T>
void decompose(MatView<T> av, std::span<T> w, MatView<T> vv, const char* dimension_message,
               const char* convergence_message, const char* finite_message) {
    // The error state is cleared first, so after the call err_mathgen reports only this
    // decomposition.
    init_err_mathgen();
    const int m = static_cast<int>(av.rows), n = static_cast<int>(av.cols);
    const auto un = static_cast<std::size_t>(n);
    // The matrix a may have any number of rows m, but v must be n by n and w must hold exactly n
    // values, one per column of a.
    if (vv.rows != un || vv.cols != un || w.size() != un) {
        err_mathgen = true;
        err_mathgen_mess = dimension_message;
        return;
    }
    // Not-a-numbers fail every convergence test: the sweeps would run out
    // and report them as a convergence failure.
    if (!detail::finite_block(MatView<const T>(av), av.rows, av.cols)) {
        err_mathgen = true;
        err_mathgen_mess = finite_message;
        return;
    }
    constexpr T tiny = std::numeric_limits<T>::min();
    // 1-based access, as the algorithm is written.
    auto a = [&](int i, int j) -> T& { return av(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - 1)); };
    auto v = [&](int i, int j) -> T& { return vv(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - 1)); };
    // Scratch vectors indexed from 1; e holds the superdiagonal of the bidiagonal form, and e[j]
    // also serves as scratch in the row reflections until step j overwrites it.
    std::vector<T> t_m(static_cast<std::size_t>(m) + 1), e(un + 1), t_n(un + 1);  // index 0 unused
    auto W = [&](int i) -> T& { return w[static_cast<std::size_t>(i - 1)]; };
    // Rotation of columns p and q of a matrix over rows 1..r.
    auto rotate = [](auto& mat, int p, int q, int r, T c, T s) {
        for (int k = 1; k <= r; ++k) {
            const T x = mat(k, p), y = mat(k, q);
            mat(k, p) = x * c + y * s;
            mat(k, q) = -x * s + y * c;
        }
    };

    // The Householder vector of the section x(first..last): divides it by
    // scale, returns g = -(its norm with the sign of x(first)) and h, and
    // subtracts g from x(first).
    struct Reflection {
        T g, h;
    };
    // Dividing by the section's sum of magnitudes keeps the squares in range; g takes the sign
    // opposite to x(first), so h = f * g - ss never cancels. For x = (3, 4) with scale 1: ss = 25,
    // g = -5, x(first) = 8, h = -40.
    auto reflect = [](auto&& x, int first, int last, T scale) {
        ext s = 0;
        for (int k = first; k <= last; ++k) {
            x(k) /= scale;
            s += ext(x(k)) * x(k);
        }
        const T ss = static_cast<T>(s);
        const T f = x(first);
        const T g = -sign(std::sqrt(ss), f);
        x(first) = f - g;
        return Reflection{g, f * g - ss};
    };

    // Householder reduction to upper bidiagonal form.
    T g = 0, scale = 0;
    int l = 1;
    // Step i zeroes column i below the diagonal, with the new diagonal going to W(i), and then
    // zeroes row i right of the superdiagonal, with its value reaching e[i + 1] through the next
    // step's first line.
    for (int i = 1; i <= n; ++i) {
        l = i + 1;
        e[i] = scale * g;
        g = 0;
        scale = 0;
        if (i <= m) {
            for (int k = i; k <= m; ++k) scale += std::fabs(a(k, i));
            // A zero scale means the section is already zero: no reflection is applied, and W(i)
            // becomes 0.
            if (std::fabs(scale) > tiny) {
                const auto [gi, h] = reflect([&](int k) -> T& { return a(k, i); }, i, m, scale);
                g = gi;
                for (int j = l; j <= n; ++j) {
                    ext p = 0;
                    for (int k = i; k <= m; ++k) p += ext(a(k, i)) * a(k, j);
                    t_n[j] = static_cast<T>(p) / h;
                }
                for (int j = l; j <= n; ++j)
                    for (int k = i; k <= m; ++k) a(k, j) = a(k, j) + a(k, i) * t_n[j];
                // The vector is multiplied back by scale and left in a, where the accumulation of
                // the left-hand transformations reads it.
                for (int k = i; k <= m; ++k) a(k, i) = scale * a(k, i);
            }
        }
        W(i) = scale * g;
        g = 0;
        scale = 0;
        if (i <= m && i != n) {
            for (int j = l; j <= n; ++j) scale += std::fabs(a(i, j));
            if (std::fabs(scale) > tiny) {
                const auto [gi, h] = reflect([&](int j) -> T& { return a(i, j); }, l, n, scale);
                g = gi;
                for (int j = l; j <= n; ++j) e[j] = a(i, j) / h;
                for (int k = l; k <= m; ++k) t_m[k] = 0;
                for (int j = l; j <= n; ++j)
                    for (int k = l; k <= m; ++k) t_m[k] += a(k, j) * a(i, j);
                for (int j = l; j <= n; ++j)
                    for (int k = l; k <= m; ++k) a(k, j) = a(k, j) + t_m[k] * e[j];
                for (int j = l; j <= n; ++j) a(i, j) = scale * a(i, j);
            }
        }
    }

    // The norm bound, the scale of every negligibility test.
    ext largest = 0;
    for (int i = 1; i <= n; ++i) {
        const ext x = std::fabs(ext(W(i))) + std::fabs(ext(e[i]));
        if (x > largest) largest = x;
    }
    const T bound = static_cast<T>(largest);

    // Right-hand transformations.
    for (int i = n; i >= 1; --i) {
        if (i < n) {
            if (std::fabs(g) > tiny) {
                // Dividing twice avoids forming the product a(i, l) * g, which could underflow.
                for (int j = l; j <= n; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;
                for (int j = l; j <= n; ++j) {
                    ext p = 0;
                    for (int k = l; k <= n; ++k) p += ext(a(i, k)) * v(k, j);
                    t_n[j] = static_cast<T>(p);
                }
                for (int j = l; j <= n; ++j)
                    for (int k = l; k <= n; ++k) v(k, j) = v(k, j) + v(k, i) * t_n[j];
            }
            for (int j = l; j <= n; ++j) v(i, j) = 0;
            for (int j = l; j <= n; ++j) v(j, i) = 0;
        }
        v(i, i) = 1;
        g = e[i];
        l = i;
    }

    // Left-hand transformations, in place in a.
    for (int i = std::min(m, n); i >= 1; --i) {
        l = i + 1;
        g = W(i);
        for (int j = l; j <= n; ++j) a(i, j) = 0;
        if (std::fabs(g) > tiny) {
            g = 1 / g;
            for (int j = l; j <= n; ++j) {
                ext p = 0;
                for (int k = l; k <= m; ++k) p += ext(a(k, i)) * a(k, j);
                t_n[j] = (static_cast<T>(p) / a(i, i)) * g;
            }
            for (int j = l; j <= n; ++j)
                for (int k = i; k <= m; ++k) a(k, j) = a(k, j) + a(k, i) * t_n[j];
            for (int k = i; k <= m; ++k) a(k, i) = a(k, i) * g;
        } else {
            for (int k = i; k <= m; ++k) a(k, i) = 0;
        }
        // Adding 1 to the diagonal completes the identity plus the reflection; a zero diagonal
        // leaves the unit column e_i.
        a(i, i) = a(i, i) + 1;
    }

    // Diagonalisation of the bidiagonal form.
    for (int k = n; k >= 1; --k) {
        for (int its = 1;; ++its) {
            int nm = 0;
            // Scans upward for a split: a negligible e[l] decouples rows l..k, and a negligible
            // W(l - 1) lets e[l] be rotated away first.
            for (l = k; l >= 1; --l) {
                nm = l - 1;
                if (l == 1 || negligible(e[l], bound)) break;  // e(1) is zero
                if (negligible(W(nm), bound)) {
                    T c = 0, s = 1;
                    // Rotations chase e[l] along the row into zero, updating the columns nm and i
                    // of the left factor over all m rows.
                    for (int i = l; i <= k; ++i) {
                        const T f = s * e[i];
                        e[i] = c * e[i];
                        if (negligible(f, bound)) break;
                        g = W(i);
                        T h = hypotenuse(f, g);
                        W(i) = h;
                        h = 1 / h;
                        c = g * h;
                        s = -(f * h);
                        rotate(a, nm, i, m, c, s);
                    }
                    break;
                }
            }
            T z = W(k);
            // W(k) is decoupled, so it has converged; a negative value is made positive by
            // negating column k of V, which keeps the product unchanged.
            if (l == k) {
                if (z < 0) {
                    W(k) = -z;
                    for (int j = 1; j <= n; ++j) v(j, k) = -v(j, k);
                }
                break;
            }
            // After 500 sweeps the routine returns with a, w and v left partly transformed.
            if (its == 500) {
                err_mathgen = true;
                err_mathgen_mess = convergence_message;
                return;
            }
            T x = W(l);
            nm = k - 1;
            T y = W(nm);
            g = e[nm];
            T h = e[k];
            // The shift comes from the trailing 2 by 2 block of the bidiagonal form.
            T f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
            g = hypotenuse(f, T(1));
            f = ((x - z) * (x + z) + h * ((y / (f + sign(g, f))) - h)) / x;
            T c = 1, s = 1;
            // Each step applies a rotation on the right (columns of V) and one on the left
            // (columns of a), moving the bulge down one position.
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = e[i];
                y = W(i);
                h = s * g;
                g = c * g;
                z = hypotenuse(f, h);
                e[j] = z;
                c = f / z;
                s = h / z;
                f = (x * c) + (g * s);
                g = -(x * s) + (g * c);
                h = y * s;
                y = y * c;
                rotate(v, j, i, n, c, s);
                z = hypotenuse(f, h);
                W(j) = z;
                // For a zero z, c and s keep their previous values.
                if (std::fabs(z) > tiny) {
                    z = 1 / z;
                    c = f * z;
                    s = h * z;
                }
                f = (c * g) + (s * y);
                x = -(s * g) + (c * y);
                rotate(a, j, i, m, c, s);
            }
            e[l] = 0;
            e[k] = f;
            W(k) = x;
        }
    }
}

template <class T>
void rank_of(MatView<const T> a, T tol, int& r, void (*svd)(MatView<T>, std::span<T>, MatView<T>),
             const char* tolerance_message) {
    // Every singular value compares false with a not-a-number tolerance, and
    // an infinite one says nothing of the matrix.
    if (!std::isfinite(tol)) {
        r = 0;
        err_mathgen = true;
        err_mathgen_mess = tolerance_message;
        return;
    }
    // The copy u is decomposed, so the caller's matrix a is left untouched.
    Matrix<T> u(a, a.rows, a.cols), v(a.cols, a.cols);
    std::vector<T> w(a.cols);
    svd(u.view(), w, v.view());
    r = 0;
    // On failure, r stays 0 and the message set by the decomposition remains.
    if (err_mathgen) return;
    // Counts singular values strictly above tol: w = {5, 1e-7, 0} with tol = 1e-6 gives r = 1.
    for (const T x : w)
        if (x > tol) ++r;
}

}  // namespace

float pythag_sp(float a, float b) { return hypotenuse(a, b); }
double pythag_dp(double a, double b) { return hypotenuse(a, b); }

Matrix<float> outerprod_sp(std::span<const float> x, std::span<const float> y) { return outer(x, y); }
Matrix<double> outerprod_dp(std::span<const double> x, std::span<const double> y) { return outer(x, y); }

// On return, a holds the left factor, w the singular values in no sorted order, and v the
// right-hand factor.
void svdcmp_sp(MatView<float> a, std::span<float> w, MatView<float> v) {
    decompose(a, w, v, " => Physical dimensions of arguments in SVDcmp_sp are not compatible ",
              " => SVDcmp_sp: convergence not reached ! ", " => SVDcmp_sp: an element of the matrix is not finite ! ");
}

void svdcmp_dp(MatView<double> a, std::span<double> w, MatView<double> v) {
    decompose(a, w, v, " => Physical dimensions of arguments in SVDcmp_dp are not compatible ",
              " => SVDcmp_dp: convergence not reached ! ", " => SVDcmp_dp: an element of the matrix is not finite ! ");
}

// Errors are reported through err_mathgen; r is the number of singular values above tol.
void rank_sp(MatView<const float> a, float tol, int& r) {
    rank_of(a, tol, r, svdcmp_sp, " => Rank_sp: the tolerance is not finite ! ");
}
void rank_dp(MatView<const double> a, double tol, int& r) {
    rank_of(a, tol, r, svdcmp_dp, " => Rank_dp: the tolerance is not finite ! ");
}

}  // namespace zept::math_general
