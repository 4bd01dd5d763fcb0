// Small linear systems w.u = t with an integer, possibly singular, matrix w:
// the solution set in parametric form.  The larger systems reduce singular
// cases to the smaller ones; a smaller system solved for some of the
// coordinates has its parameter numbers renamed to those coordinates.
#include "zept_math_3d.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace zept::math_3d {

namespace {

using ext = long double;

// Every real result is formed in extended precision and rounded once.
float quot(ext num, ext den) { return static_cast<float>(num / den); }

template <std::size_t N>
void start(Vec<float, N>& ts, Vec<float, N>& x, Vec<int, N>& ix) {
    ts.fill(0.0f);
    x.fill(1.0f);
    ix.fill(0);
    init_err_math3d();
}

void fail(std::string_view message) {
    err_math3d = true;
    set_message(err_math3d_mess, message);
}

// A right-hand side that is not finite passes or fails every test of a
// coordinate against eps: refused, with ts, x and ix as start leaves them.
template <class T>
bool refused(const T& t, std::string_view system) {
    if (all_finite(t)) return false;
    fail(std::string("Right-hand side not finite ").append(system));
    return true;
}

template <std::size_t N>
void set_free(std::size_t i, Vec<float, N>& ts, Vec<float, N>& x, Vec<int, N>& ix) {
    ts[i] = 0.0f;
    x[i] = 1.0f;
    ix[i] = static_cast<int>(i) + 1;
}

template <std::size_t N>
void set_fixed(std::size_t i, float value, Vec<float, N>& ts, Vec<float, N>& x, Vec<int, N>& ix) {
    ts[i] = value;
    x[i] = 0.0f;
    ix[i] = 0;
}

// Copies the solution of a smaller system, found for the coordinates
// coord[0], coord[1] (0-based), into place.
template <std::size_t N>
void place(const Vec<float, 2>& sts, const Vec<float, 2>& sx, const Vec<int, 2>& six, const Vec<std::size_t, 2>& coord,
           Vec<float, N>& ts, Vec<float, N>& x, Vec<int, N>& ix) {
    for (std::size_t k = 0; k < 2; ++k) {
        ts[coord[k]] = sts[k];
        x[coord[k]] = sx[k];
        ix[coord[k]] = six[k] == 0 ? 0 : static_cast<int>(coord[static_cast<std::size_t>(six[k] - 1)]) + 1;
    }
}

// The two coordinates other than k, in order.
Vec<std::size_t, 2> others(std::size_t k) { return k == 0 ? Vec<std::size_t, 2>{1, 2} : k == 1 ? Vec<std::size_t, 2>{0, 2} : Vec<std::size_t, 2>{0, 1}; }

template <std::size_t N>
int zeros(const Vec<int, N>& row) {
    int z = 0;
    for (int v : row) z += v == 0;
    return z;
}

template <std::size_t N>
std::size_t first_nonzero(const Vec<int, N>& row) {
    std::size_t k = 0;
    while (k < N && row[k] == 0) ++k;
    return k;
}

template <std::size_t N>
std::size_t first_zero(const Vec<int, N>& row) {
    std::size_t k = 0;
    while (k < N && row[k] != 0) ++k;
    return k;
}

bool small(float t) { return std::fabs(t) < eps; }          // strictly less
bool small_or_eps(float t) { return std::fabs(t) <= eps; }  // less or equal

}  // namespace

void resolv_sist_1x2(const Vec<int, 2>& w, float t, Vec<float, 2>& ts, Vec<float, 2>& x, Vec<int, 2>& ix) {
    start(ts, x, ix);
    if (refused(t, "(1x2)")) return;
    if (w[0] == 0 && w[1] == 0) {
        if (small(t))
            ix = {1, 2};
        else
            fail("Inconsistent solution (1x2)");
    } else if (w[0] != 0 && w[1] != 0) {
        ix = {1, 1};
        ts = {0.0f, quot(t, w[1])};
        x = {1.0f, quot(-ext(w[0]), w[1])};
    } else if (w[0] == 0) {
        ix = {1, 0};
        ts = {0.0f, quot(t, w[1])};
        x = {1.0f, 0.0f};
    } else {
        ix = {0, 2};
        ts = {quot(t, w[0]), 0.0f};
        x = {0.0f, 1.0f};
    }
}

void resolv_sist_2x2(const Mat<int, 2>& w, const Vec<float, 2>& t, Vec<float, 2>& ts, Vec<float, 2>& x,
                     Vec<int, 2>& ix) {
    start(ts, x, ix);
    if (refused(t, "(2x2)")) return;
    const std::int64_t d = std::int64_t(w[0][0]) * w[1][1] - std::int64_t(w[1][0]) * w[0][1];
    if (d != 0) {
        ts = {quot(ext(w[1][1]) * t[0] - ext(w[0][1]) * t[1], d), quot(ext(w[0][0]) * t[1] - ext(w[1][0]) * t[0], d)};
        x = {0.0f, 0.0f};
        ix = {0, 0};
        return;
    }
    const bool zero1 = w[0][0] == 0 && w[0][1] == 0, zero2 = w[1][0] == 0 && w[1][1] == 0;
    if (zero1 && zero2) {
        if (small_or_eps(t[0]) && small_or_eps(t[1]))
            ix = {1, 2};
        else
            fail("Inconsistent solution (2x2)");
        return;
    }
    if (zero1 || zero2) {
        const std::size_t k = zero1 ? 1 : 0;
        resolv_sist_1x2(w[k], t[k], ts, x, ix);
        return;
    }
    // Proportional rows: the first stands for both.
    const bool col1_zero = w[0][0] == 0 && w[1][0] == 0, col2_zero = w[0][1] == 0 && w[1][1] == 0;
    if (!col1_zero && !col2_zero) {
        resolv_sist_1x2(w[0], t[0], ts, x, ix);
    } else if (col2_zero) {
        ts = {quot(t[0], w[0][0]), 0.0f};
        x = {0.0f, 1.0f};
        ix = {0, 2};
    } else {
        ts = {0.0f, quot(t[0], w[0][1])};
        x = {1.0f, 0.0f};
        ix = {1, 0};
    }
}

void resolv_sist_1x3(const Vec3i& w, float t, Vec3f& ts, Vec3f& x, Vec3i& ix) {
    start(ts, x, ix);
    if (refused(t, "(1x3)")) return;
    const int z = zeros(w);
    if (z == 0) {
        fail("Inconsistent case ax+by+cz=t (1x3)");
    } else if (z == 3) {
        if (small(t))
            ix = {1, 2, 3};
        else
            fail("Inconsistent solution (1 x 3)");
    } else if (z == 2) {
        const std::size_t k = first_nonzero(w);
        for (std::size_t i = 0; i < 3; ++i) {
            if (i == k)
                set_fixed(i, quot(t, w[i]), ts, x, ix);
            else
                set_free(i, ts, x, ix);
        }
    } else {
        const std::size_t k = first_zero(w);
        const Vec<std::size_t, 2> c = others(k);
        Vec<float, 2> sts, sx;
        Vec<int, 2> six;
        resolv_sist_1x2({w[c[0]], w[c[1]]}, t, sts, sx, six);
        set_free(k, ts, x, ix);
        place(sts, sx, six, c, ts, x, ix);
    }
}

namespace {

// Two equations without a zero column or a zero row, where row a, with one
// zero, has at least as many zeros as row b: u1 is free and u2, u3 depend
// on it.  The reduced coefficients are real quotients of the rows'
// coefficients, so the result solves both equations also when a quotient
// is not a whole number.
void solve_one_zero(const Vec3i& ai, float ra_f, const Vec3i& bi, float rb_f, Vec3f& ts, Vec3f& x, Vec3i& ix) {
    auto a = [&](int i) { return ext(ai[static_cast<std::size_t>(i - 1)]); };
    auto b = [&](int i) { return ext(bi[static_cast<std::size_t>(i - 1)]); };
    const ext ra = ra_f, rb = rb_f;
    const int za = static_cast<int>(first_zero(ai)) + 1;
    const int zb = zeros(bi) == 0 ? 0 : static_cast<int>(first_zero(bi)) + 1;
    ix = {1, 1, 1};
    ts[0] = 0.0f;
    x[0] = 1.0f;
    // s2 of a reduced equation k1 s1 + k2 s2 = r, its right side rounded first
    auto reduced = [](ext k1, ext k2, ext r, float& t_out, float& x_out) {
        t_out = quot(ext(static_cast<float>(r)), k2);
        x_out = quot(-k1, k2);
    };
    if (za == 2 && zb == 0) {
        ts[1] = quot(rb - b(3) * ra / a(3), b(2));
        x[1] = quot(a(1) * b(3) / a(3) - b(1), b(2));
        ts[2] = quot(ra, a(3));
        x[2] = quot(-a(1), a(3));
    } else if (za == 3 && zb == 0) {
        ts[1] = quot(ra, a(2));
        x[1] = quot(-a(1), a(2));
        ts[2] = quot(rb - b(2) * ra / a(2), b(3));
        x[2] = quot(a(1) * b(2) / a(2) - b(1), b(3));
    } else if (za == 1 && zb == 0) {
        if (std::int64_t(bi[1]) * ai[2] == std::int64_t(bi[2]) * ai[1]) {
            // u1 is then fixed by row b, u2 free and u3 depends on u2.
            set_fixed(0, quot(rb - b(3) * ra / a(3), b(1)), ts, x, ix);
            set_free(1, ts, x, ix);
            ix[2] = 2;
            ts[2] = quot(ra, a(3));
            x[2] = quot(-a(2), a(3));
            return;
        }
        const ext e = b(2) - b(3) * a(2) / a(3);
        ts[1] = quot(rb - b(3) * ra / a(3), e);
        x[1] = quot(-b(1), e);
        ts[2] = static_cast<float>(ra / a(3) - ext(ts[1]) * (a(2) / a(3)));
        x[2] = static_cast<float>(-(a(2) / a(3)) * ext(x[1]));
    } else if (za == 2 && zb == 3) {
        ts[1] = quot(rb, b(2));
        x[1] = quot(-b(1), b(2));
        ts[2] = quot(ra, a(3));
        x[2] = quot(-a(1), a(3));
    } else if (za == 3 && zb == 2) {
        ts[1] = quot(ra, a(2));
        x[1] = quot(-a(1), a(2));
        ts[2] = quot(rb, b(3));
        x[2] = quot(-b(1), b(3));
    } else if (za == 2 && zb == 1) {
        reduced(a(1) / a(3), -(b(2) / b(3)), ra / a(3) - rb / b(3), ts[1], x[1]);
        ts[2] = quot(ra, a(3));
        x[2] = quot(-a(1), a(3));
    } else if (za == 3 && zb == 1) {
        ts[1] = quot(ra, a(2));
        x[1] = quot(-a(1), a(2));
        reduced(a(1) / a(2), -(b(3) / b(2)), ra / a(2) - rb / b(2), ts[2], x[2]);
    } else if (za == 1 && zb == 3) {
        ts[1] = quot(rb, b(2));
        x[1] = quot(-b(1), b(2));
        reduced(-(b(1) / b(2)), a(3) / a(2), ra / a(2) - rb / b(2), ts[2], x[2]);
    } else {  // za == 1, zb == 2
        reduced(-(b(1) / b(3)), a(2) / a(3), ra / a(3) - rb / b(3), ts[1], x[1]);
        ts[2] = quot(rb, b(3));
        x[2] = quot(-b(1), b(3));
    }
}

}  // namespace

void resolv_sist_2x3(const Mat<int, 2, 3>& w, const Vec<float, 2>& t, Vec3f& ts, Vec3f& x, Vec3i& ix) {
    start(ts, x, ix);
    if (refused(t, "(2x3)")) return;
    std::size_t zero_cols = 0, last_zero_col = 0, last_nonzero_col = 0;
    for (std::size_t j = 0; j < 3; ++j) {
        if (w[0][j] == 0 && w[1][j] == 0) {
            ++zero_cols;
            last_zero_col = j;
        } else {
            last_nonzero_col = j;
        }
    }
    if (zero_cols == 1) {
        const std::size_t j = last_zero_col;
        const Vec<std::size_t, 2> c = others(j);
        Vec<float, 2> sts, sx;
        Vec<int, 2> six;
        resolv_sist_2x2({{{w[0][c[0]], w[0][c[1]]}, {w[1][c[0]], w[1][c[1]]}}}, t, sts, sx, six);
        set_free(j, ts, x, ix);
        place(sts, sx, six, c, ts, x, ix);
        return;
    }
    if (zero_cols == 2) {
        const std::size_t j = last_nonzero_col;
        for (std::size_t i = 0; i < 3; ++i) {
            if (i == j)
                set_fixed(i, w[0][j] != 0 ? quot(t[0], w[0][j]) : quot(t[1], w[1][j]), ts, x, ix);
            else
                set_free(i, ts, x, ix);
        }
        return;
    }
    if (zero_cols == 3) {
        if (small_or_eps(t[0]) && small_or_eps(t[1]))
            ix = {1, 2, 3};
        else
            fail("Inconsistent solution in (2x3)");
        return;
    }
    const int z1 = zeros(w[0]), z2 = zeros(w[1]);
    if (z1 == 3 || z2 == 3) {
        const std::size_t k = z1 == 3 ? 1 : 0;
        resolv_sist_1x3(w[k], t[k], ts, x, ix);
        return;
    }
    const std::size_t ka = z2 > z1 ? 1 : 0, kb = 1 - ka;
    const Vec3i& a = w[ka];
    const Vec3i& b = w[kb];
    const float ra = t[ka], rb = t[kb];
    const int na = std::max(z1, z2);
    if (na == 0) {
        resolv_sist_1x3(a, ra, ts, x, ix);  // a general plane: reported, not solved
    } else if (na == 2) {
        const std::size_t k = first_nonzero(a);
        set_fixed(k, quot(ra, a[k]), ts, x, ix);
        const Vec<std::size_t, 2> c = others(k);
        const float r = static_cast<float>(ext(rb) - ext(b[k]) * ts[k]);
        Vec<float, 2> sts, sx;
        Vec<int, 2> six;
        resolv_sist_1x2({b[c[0]], b[c[1]]}, r, sts, sx, six);
        place(sts, sx, six, c, ts, x, ix);
    } else {
        solve_one_zero(a, ra, b, rb, ts, x, ix);
    }
}

namespace {

// Whether row p is m times row q.
bool multiple_of(const Vec3i& p, const Vec3i& q, std::int64_t m) {
    for (std::size_t c = 0; c < 3; ++c)
        if (std::int64_t(p[c]) != m * q[c]) return false;
    return true;
}

// When one row of the pair is a non-zero integer multiple of the other,
// found by the first column that shows it, the multiple becomes a copy of
// the other row with its right-hand side.
void merge_multiples(Vec3i& ri, float& ti, Vec3i& rj, float& tj) {
    for (std::size_t c = 0; c < 3; ++c) {
        const std::int64_t wi = ri[c], wj = rj[c];
        if (std::llabs(wj) < std::llabs(wi)) {
            if (wj != 0 && wi / wj != 0 && multiple_of(ri, rj, wi / wj)) {
                ri = rj;
                ti = tj;
                return;
            }
        } else if (wi != 0 && wj / wi != 0 && multiple_of(rj, ri, wj / wi)) {
            rj = ri;
            tj = ti;
            return;
        }
    }
}

}  // namespace

void resolv_sist_3x3(const Mat3i& w, const Vec3f& t, Vec3f& ts, Vec3f& x, Vec3i& ix) {
    start(ts, x, ix);
    if (refused(t, "(3x3)")) return;
    const int d = determ_a_i(w);
    if (d != 0) {
        // Cramer's rule
        for (std::size_t i = 0; i < 3; ++i) {
            Mat3f m;
            for (std::size_t r = 0; r < 3; ++r)
                for (std::size_t c = 0; c < 3; ++c) m[r][c] = c == i ? t[r] : static_cast<float>(w[r][c]);
            ts[i] = quot(determ_a_r(m), d);
        }
        x = {0.0f, 0.0f, 0.0f};
        ix = {0, 0, 0};
        return;
    }
    std::size_t zero_rows = 0;
    for (const Vec3i& row : w) zero_rows += zeros(row) == 3;
    if (zero_rows == 1) {
        const std::size_t z = zeros(w[0]) == 3 ? 0 : zeros(w[1]) == 3 ? 1 : 2;
        const Vec<std::size_t, 2> c = others(z);
        resolv_sist_2x3({w[c[0]], w[c[1]]}, {t[c[0]], t[c[1]]}, ts, x, ix);
        return;
    }
    if (zero_rows == 2) {
        const std::size_t k = zeros(w[0]) != 3 ? 0 : zeros(w[1]) != 3 ? 1 : 2;
        resolv_sist_1x3(w[k], t[k], ts, x, ix);
        return;
    }
    if (zero_rows == 3) {
        if (small(t[0]) && small(t[1]) && small(t[2]))
            ix = {1, 2, 3};
        else
            fail("Inconsistent system (3 x 3)");
        return;
    }
    Mat3i c = w;
    Vec3f tc = t;
    merge_multiples(c[0], tc[0], c[1], tc[1]);
    merge_multiples(c[0], tc[0], c[2], tc[2]);
    merge_multiples(c[1], tc[1], c[2], tc[2]);
    if (c[0] == c[1] && c[1] == c[2])
        resolv_sist_1x3(c[0], tc[0], ts, x, ix);
    else if (c[0] == c[1])
        resolv_sist_2x3({c[1], c[2]}, {tc[1], tc[2]}, ts, x, ix);
    else
        resolv_sist_2x3({c[0], c[1]}, {tc[0], tc[1]}, ts, x, ix);
}

}  // namespace zept::math_3d
