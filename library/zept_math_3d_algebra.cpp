// The module state, 3x3 determinants and inverses, cross products and the
// plane through three points.
#include "zept_math_3d.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace zept::math_3d {

namespace {
// The value eps starts with and the one set_eps_default restores.
constexpr float default_eps = 1.0e-5f;
}  // namespace

float eps = default_eps;
bool err_math3d = false;
Text<150> err_math3d_mess;

// The new tolerance is stored unchecked, so zero or a negative value is kept as given.
void set_eps(float neweps) { eps = neweps; }
void set_eps_default() { eps = default_eps; }

// Clears both the flag and the message, so a routine that calls it first reports only its own
// failure, never an earlier one.
void init_err_math3d() {
    err_math3d = false;
    err_math3d_mess.clear();
}

namespace {

using ext = long double;

// 32-bit integer arithmetic that wraps around instead of overflowing.
struct Wrap {
    // Unsigned 32-bit arithmetic, which wraps modulo 2^32 where int would overflow; for example
    // 65536 * 65536 gives 0.
    std::uint32_t v;
    // Implicit, so that six_term and triple can write T(a[0][0]) * a[1][1] and have the int
    // operand converted to Wrap.
    Wrap(int x) : v(static_cast<std::uint32_t>(x)) {}  // NOLINT
    // The unused int parameter keeps this raw-bits constructor apart from the implicit one taking
    // int.
    explicit Wrap(std::uint32_t x, int) : v(x) {}
    friend Wrap operator*(Wrap a, Wrap b) { return Wrap(a.v * b.v, 0); }
    friend Wrap operator+(Wrap a, Wrap b) { return Wrap(a.v + b.v, 0); }
    friend Wrap operator-(Wrap a, Wrap b) { return Wrap(a.v - b.v, 0); }
    explicit operator int() const { return static_cast<int>(v); }  // modular since C++20
};

// The six-term rule in the order a11 a22 a33 + a21 a32 a13 + a12 a23 a31
// - a13 a22 a31 - a11 a32 a23 - a21 a12 a33.
template <class T, class M>
T six_term(const M& a) {
    // Each term starts with T(...), so every product is formed in T: extended precision for real
    // matrices, wrapping arithmetic for integer ones.
    return T(a[0][0]) * a[1][1] * a[2][2] + T(a[1][0]) * a[2][1] * a[0][2] + T(a[0][1]) * a[1][2] * a[2][0] -
           T(a[0][2]) * a[1][1] * a[2][0] - T(a[0][0]) * a[2][1] * a[1][2] - T(a[1][0]) * a[0][1] * a[2][2];
}

// The scalar triple product expanded along a, summed from zero; i = 0 adds a0 (b1 c2 - b2 c1).
template <class T, class V>
T triple(const V& a, const V& b, const V& c) {
    T s = T(0);
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        s = s + T(a[i]) * (T(b[j]) * c[k] - T(b[k]) * c[j]);
    }
    return s;
}

// The adjugate (transposed cofactors), each element rounded to R when
// stored, and the determinant formed from it, unrounded.
template <class R>
ext adjugate(const Mat<R, 3>& a, Mat<R, 3>& b) {
    // Indexes run from 1 to 3, as in the formulas below; each element is widened to ext before it
    // is used.
    auto m = [&](int i, int j) { return ext(a[i - 1][j - 1]); };
    b[0][0] = R(m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2));
    b[1][0] = R(-(m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1)));
    b[2][0] = R(m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1));
    b[0][1] = R(-(m(1, 2) * m(3, 3) - m(1, 3) * m(3, 2)));
    b[1][1] = R(m(1, 1) * m(3, 3) - m(1, 3) * m(3, 1));
    b[2][1] = R(-(m(1, 1) * m(3, 2) - m(1, 2) * m(3, 1)));
    b[0][2] = R(m(1, 2) * m(2, 3) - m(1, 3) * m(2, 2));
    b[1][2] = R(-(m(1, 1) * m(2, 3) - m(1, 3) * m(2, 1)));
    b[2][2] = R(m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1));
    // Expansion along the first row, using the adjugate elements after they have been rounded to
    // R.
    return m(1, 1) * b[0][0] + m(1, 2) * b[1][0] + m(1, 3) * b[2][0];
}

template <class R>
void divide(Mat<R, 3>& b, ext det) {
    // Each quotient is formed in ext and rounded to R once.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) b[i][j] = R(b[i][j] / det);
}

template <class R>
Mat<R, 3> invert_above(const Mat<R, 3>& a, ext threshold) {
    Mat<R, 3> b{};
    const ext det = adjugate(a, b);
    // Written as a negated test so that a not-a-number determinant also gives the zero matrix.
    if (!(std::fabs(det) > threshold)) return Mat<R, 3>{};
    divide(b, det);
    return b;
}

// T is the working type: ext for the real versions, and Wrap for the integer one so that products
// wrap.
template <class R, class T = R>
Vec<R, 3> cross(const Vec<R, 3>& u, const Vec<R, 3>& v) {
    return {R(T(u[1]) * v[2] - T(u[2]) * v[1]), R(T(u[2]) * v[0] - T(u[0]) * v[2]),
            R(T(u[0]) * v[1] - T(u[1]) * v[0])};
}

}  // namespace

Mat3i adjugate_i(const Mat3i& a) {
    Mat3i b;
    adjugate(a, b);
    return b;
}

int determ_a_i(const Mat3i& a) { return static_cast<int>(six_term<Wrap>(a)); }
float determ_a_r(const Mat3f& a) { return static_cast<float>(six_term<ext>(a)); }

int determ_v_i(const Vec3i& a, const Vec3i& b, const Vec3i& c) { return static_cast<int>(triple<Wrap>(a, b, c)); }
float determ_v_r(const Vec3f& a, const Vec3f& b, const Vec3f& c) { return static_cast<float>(triple<ext>(a, b, c)); }

void get_plane_from_points(const Vec3f& pt1, const Vec3f& pt2, const Vec3f& pt3, float& a, float& b, float& c,
                           float& d) {
    const ext x1 = pt1[0], y1 = pt1[1], z1 = pt1[2];
    const ext x2 = pt2[0], y2 = pt2[1], z2 = pt2[2];
    const ext x3 = pt3[0], y3 = pt3[1], z3 = pt3[2];
    a = static_cast<float>((y2 - y1) * (z3 - z1) - (z2 - z1) * (y3 - y1));
    b = static_cast<float>((z2 - z1) * (x3 - x1) - (x2 - x1) * (z3 - z1));
    c = static_cast<float>((x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1));
    // d puts pt2 on the plane, using the rounded a, b and c. For (0,0,0), (1,0,0) and (0,1,0) this
    // gives a = b = 0, c = 1, d = 0, which is the plane z = 0.
    d = static_cast<float>(-ext(a) * x2 - ext(b) * y2 - ext(c) * z2);
}

float veclength(const Mat3f& a, const Vec3f& b) {
    // The product is accumulated in float; only the sum of squares is taken in ext.
    const Vec3f v = mat_vec(a, b);
    ext s = 0;
    for (int i = 0; i < 3; ++i) s += ext(v[i]) * v[i];
    return static_cast<float>(std::sqrt(s));
}

void matrix_inverse(const Mat3f& a, Mat3f& b, int& ifail) {
    ifail = 0;
    init_err_math3d();
    // The adjugate is formed before the checks, so b holds it on both failure paths.
    const ext det = adjugate(a, b);
    // A not-a-number determinant passes the test below.
    if (!all_finite(a)) {
        ifail = 1;
        err_math3d = true;
        err_math3d_mess = "Matrix not finite: inversion impossible";
        return;
    }
    // The bound is absolute: diag(1e-7, 1e-7, 1e-7) has determinant 1e-21 and is refused.
    if (std::fabs(det) < ext(1.0e-20f)) {
        ifail = 1;
        err_math3d = true;
        err_math3d_mess = "Singular Matrix: inversion imposible";
        return;
    }
    divide(b, det);
}

// The determinant is kept in ext, so it can fall below FLT_MIN even though every element is
// finite.
Mat3f invert_sp(const Mat3f& a) { return invert_above(a, ext(FLT_MIN)); }
Mat3d invert_dp(const Mat3d& a) { return invert_above(a, ext(DBL_MIN)); }

Vec3f cross_product_sp(const Vec3f& u, const Vec3f& v) { return cross<float, ext>(u, v); }
Vec3i cross_product_in(const Vec3i& u, const Vec3i& v) { return cross<int, Wrap>(u, v); }
Vec3d cross_product_dp(const Vec3d& u, const Vec3d& v) { return cross<double, ext>(u, v); }

}  // namespace zept::math_3d
