// Geometric symbols of operators: the kind of symmetry element, its intrinsic
// translation and its location, in the notation of the International Tables.
#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"
#include "zept_string_util.hpp"
#include "zept_symmetry.hpp"

#include <cmath>
#include <string>

namespace zept::crystallographic_symmetry {

namespace m3 = zept::math_3d;

using zept::math_3d::mat_mul;
using zept::math_3d::mat_vec;

namespace {

constexpr float tol = 0.0002F;  // every equality test of a symbol
constexpr float identity_tol = 0.0006F;

bool is_zero(const Vec3f& v) { return std::fabs(v[0]) <= tol && std::fabs(v[1]) <= tol && std::fabs(v[2]) <= tol; }

Vec3f plus(const Vec3f& a, const Vec3f& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3f negated(const Vec3f& a) { return {-a[0], -a[1], -a[2]}; }
Vec3f scaled(const Vec3f& a, float f) { return {a[0] * f, a[1] * f, a[2] * f}; }

Mat3i minus_identity(Mat3i r) {
    for (int i = 0; i < 3; ++i) r[i][i] -= 1;
    return r;
}

// The solution set of w p = b: constants, multipliers, free indices.
struct Location {
    Vec3f c{};
    Vec3f m{};
    Vec3i f{};
};

Location solve(const Mat3i& w, const Vec3f& b) {
    Location l;
    m3::resolv_sist_3x3(w, b, l.c, l.m, l.f);
    return l;
}

// Location and vector texts are cut at 30 characters.
std::string text_of(const Location& l) {
    Text<30> s;
    get_string_resolv(l.c, l.m, l.f, s);
    return std::string(s.trimmed());
}

std::string point_text(const Vec3f& v) { return text_of({v, {0.0F, 0.0F, 0.0F}, {0, 0, 0}}); }

// The sense of rotation about an axis: the handedness of the axis direction,
// a probe point off the axis and its image.
char sense(const Location& axis, const Mat3i& r, const Vec3f& t, bool improper) {
    Vec3f p0{0.0F, 0.0F, 0.0F};  // the axis point at parameter 0 ...
    Vec3f p1{1.0F, 1.0F, 1.0F};  // ... and at parameter 1
    for (int i = 0; i < 3; ++i) {
        const int f = axis.f[i];
        if (f < 1 || f > 3) {
            p0[i] = p1[i] = axis.c[i];
        } else {
            p0[i] = axis.m[i] * p0[f - 1] + axis.c[i];
            p1[i] = axis.m[i] * p1[f - 1] + axis.c[i];
        }
    }
    // A probe q with p1 . q = 0; the origin when p1 has no positive component
    // (an axis the solver could not find).
    Vec3f q{0.0F, 0.0F, 0.0F};
    if (p1[0] > 0.0F) {
        q[1] = 0.7F * p1[1];
        q[2] = 0.5F * p1[2];
        q[0] = -(p1[1] * q[1] + p1[2] * q[2]) / p1[0];
    } else if (p1[1] > 0.0F) {
        q[0] = 0.5F * p1[0];
        q[2] = 0.7F * p1[2];
        q[1] = -(p1[0] * q[0] + p1[2] * q[2]) / p1[1];
    } else if (p1[2] > 0.0F) {
        q[0] = 0.5F * p1[0];
        q[1] = 0.7F * p1[1];
        q[2] = -(p1[0] * q[0] + p1[1] * q[1]) / p1[2];
    }
    static constexpr float shift[3] = {0.5F, 1.0F, 1.5F};
    for (int i = 0; i < 3; ++i)
        if (std::fabs(q[i] - p0[i]) <= tol) q[i] = q[i] * q[i] + shift[i];
    const Vec3f image = plus(mat_vec(r, q), t);
    const Mat3f rows{m3::difference(p1, p0), m3::difference(q, p0), m3::difference(image, p0)};
    const bool positive = m3::determ_a_r(rows) > 0.0F;
    return positive != improper ? '+' : '-';
}

bool matches(const Vec3f& v, float a, float b, float c) {
    return std::fabs(v[0] - a) <= tol && std::fabs(v[1] - b) <= tol && std::fabs(v[2] - c) <= tol;
}

char glide_letter(const Vec3f& g) {
    constexpr float h = 0.5F, q = 0.25F;
    char letter = 'g';
    if (matches(g, h, 0, 0)) letter = 'a';
    if (matches(g, 0, h, 0)) letter = 'b';
    if (matches(g, 0, 0, h)) letter = 'c';
    static constexpr float n_list[7][3] = {{h, h, 0}, {0, h, h}, {h, 0, h}, {h, h, h},
                                           {-h, h, h}, {h, -h, h}, {h, h, -h}};
    for (const auto& v : n_list)
        if (matches(g, v[0], v[1], v[2])) letter = 'n';
    // The diamond vectors are compared in (-1/2, 1/2].
    Vec3f w = zept::math_general::modulo_lat(g);
    for (float& x : w)
        if (x > 0.5F) x -= 1.0F;
    static constexpr float d_list[13][3] = {{q, q, 0},  {q, -q, 0},  {0, q, q},  {0, q, -q},   {q, 0, q},
                                            {-q, 0, q}, {q, q, q},   {q, q, -q}, {-q, q, q},   {q, -q, q},
                                            {-q, q, -q}, {-q, -q, q}, {q, -q, -q}};
    for (const auto& v : d_list)
        if (matches(w, v[0], v[1], v[2])) letter = 'd';
    return letter;
}

std::string reflection_symbol(const Mat3i& r, const Vec3f& t) {
    const Mat3i w = minus_identity(r);
    const Vec3f square = plus(mat_vec(r, t), t);  // translation of the operator squared
    if (is_zero(square)) return "m " + text_of(solve(w, negated(t)));
    const Vec3f g = scaled(square, 0.5F);
    const std::string plane = text_of(solve(w, negated(m3::difference(t, g))));
    const char letter = glide_letter(g);
    if (letter == 'a' || letter == 'b' || letter == 'c') return std::string(1, letter) + " " + plane;
    return std::string(1, letter) + " (" + point_text(g) + ") " + plane;
}

std::string rotation_symbol(int n, const Mat3i& r, const Vec3f& t) {
    // s: the translation of the n-th power of the operator.
    Mat3i power{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Vec3f s = t;
    for (int k = 1; k < n; ++k) {
        power = mat_mul(power, r);
        s = plus(s, mat_vec(power, t));
    }
    const Mat3i w = minus_identity(r);
    const bool screw = !is_zero(s);
    const Vec3f u = scaled(s, 1.0F / static_cast<float>(n));
    const Location axis = solve(w, screw ? negated(m3::difference(t, u)) : negated(t));
    std::string sym = std::to_string(n);
    if (n != 2) sym += sense(axis, r, t, false);
    if (screw) sym += " (" + point_text(u) + ")";
    return sym + " " + text_of(axis);
}

std::string rotoinversion_symbol(int n, const Mat3i& r, const Vec3f& t) {
    const Location centre = solve(minus_identity(r), negated(t));
    const Location axis = solve(minus_identity(mat_mul(r, r)), negated(plus(mat_vec(r, t), t)));
    std::string sym = std::to_string(n);
    sym += sense(axis, r, t, true);
    return sym + " " + text_of(axis) + "; " + text_of(centre);
}

// The fraction text of a value, left-adjusted and trimmed: "+1/2", "0", "-1".
std::string fraction(float v) {
    Text<6> f;
    zept::string_utilities::get_fraction_2dig(v, f);
    const std::string_view s = f.trimmed();
    return std::string(s.substr(std::min(s.find_first_not_of(' '), s.size())));
}

}  // namespace

void get_string_resolv(const Vec3f& ts, const Vec3f& x, const Vec3i& ix, TextRef text) {
    // A multiplier of a half doubles them all, so that "x/2,x" reads "x,2x".
    Vec3f m = x;
    for (int k = 0; k < 3; ++k) {
        if (fraction(x[k]).find("1/2") != std::string::npos) {
            m = scaled(x, 2.0F);
            break;
        }
    }
    static constexpr char letters[] = "xyz";
    std::string s;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(m[i]) <= tol) {
            std::string c = fraction(ts[i]);
            if (c.starts_with('+')) c.erase(0, 1);
            s += c;
        } else {
            std::string c = fraction(m[i]);
            if (std::fabs(std::fabs(m[i]) - 1.0F) <= tol) {
                if (c.starts_with("+1")) c.clear();
                else if (c.starts_with("-1")) c = "-";
            } else if (c.starts_with('+')) {
                c.erase(0, 1);
            }
            s += c;
            if (ix[i] >= 1 && ix[i] <= 3) s += letters[ix[i] - 1];
            // A constant that is zero but for rounding ("x+0", "x0") is left out.
            if (std::fabs(ts[i]) > 0.0F) {
                const std::string c0 = fraction(ts[i]);
                if (c0 != "0" && c0 != "+0") s += c0;
            }
        }
        if (i < 2) s += ", ";
    }
    text = zept::string_utilities::pack_string(s);
}

void symmetry_symbol_str(const Mat3i& rot, const Vec3f& tr, TextRef symbol) {
    const int n = axes_rotation(rot);
    const Vec3f t = zept::math_general::modulo_lat(tr);
    std::string s;
    if (n <= -3) {
        s = rotoinversion_symbol(n, rot, t);
    } else if (n > 1) {
        s = rotation_symbol(n, rot, t);
    } else if (n == -1) {
        s = "-1 " + point_text(scaled(t, 0.5F));
    } else if (n == 1) {
        // Tested on the translation as given, written reduced.
        const float sum = std::fabs(tr[0]) + std::fabs(tr[1]) + std::fabs(tr[2]);
        s = sum <= identity_tol ? "1" : "t (" + point_text(t) + ")";
    } else if (n == -2) {
        s = reflection_symbol(rot, t);
    }
    symbol = s;
}

void symmetry_symbol_xyz(std::string_view op_text, TextRef symbol) {
    Mat3i rot;
    Vec3f tr;
    read_xsym(op_text, 1, rot, &tr);
    symmetry_symbol_str(rot, tr, symbol);
}

void symmetry_symbol_op(const Sym_Op_Type& op, TextRef symbol) { symmetry_symbol_str(op.rot, op.tr, symbol); }

}  // namespace zept::crystallographic_symmetry
