// The conventional cell of a lattice from its two-fold axes: the number of
// axes gives the crystal system, the axes (or lattice rows perpendicular to
// them) the new basis, and the determinant of the integer transformation the
// centring.
#include "zept_cryst_types.hpp"

#include "zept_io.hpp"
#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"

#include <cmath>

namespace zept::crystal_metrics {

using math_general::acosd_sp;
using math_general::co_prime;
using detail::dot_ext;

namespace {

constexpr int list_capacity = 48;  // rows kept by the monoclinic search

float length(const Vec3f& v) { return detail::length_ext(v); }

Vec3f scaled(const Vec3f& v, float l) { return {v[0] / l, v[1] / l, v[2] / l}; }

// Cosine of the angle of two vectors of known lengths, from their unit vectors.
float cos_of(const Vec3f& u, float lu, const Vec3f& v, float lv) {
    return static_cast<float>(dot_ext(scaled(u, lu), scaled(v, lv)));
}

Vec3f negated(const Vec3f& v) { return {-v[0], -v[1], -v[2]}; }

struct Basis {
    Mat3i t{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Vec3f a{}, b{}, c{};
    float l1 = 0, l2 = 0, l3 = 0;
};

// Row k of the transformation and vector k from axis i of the record.
void take_axis(const Twofold_Axes_Type& tw, int i, Basis& nb, int k) {
    nb.t[k] = tw.direct_axes[i];
    (k == 0 ? nb.a : k == 1 ? nb.b : nb.c) = tw.cart_axes[i];
    (k == 0 ? nb.l1 : k == 1 ? nb.l2 : nb.l3) = tw.axis_length[i];
}

// Makes the determinant positive by turning round row `row` (1 or 2) and
// its vector; returns the determinant.
int sign_fix(Basis& nb, int row) {
    int d = math_3d::determ_a_i(nb.t);
    if (d < 0) {
        for (int& x : nb.t[row]) x = -x;
        Vec3f& v = row == 1 ? nb.b : nb.c;
        v = negated(v);
        d = -d;
    }
    return d;
}

// Whether the centring with lattice vector v . T fits: the components of
// v T have a common factor 2 or 3, or are all zero.
bool centring_fits(const Vec3i& v, const Mat3i& t) {
    Vec3i w{};
    for (int j = 0; j < 3; ++j) w[j] = v[0] * t[0][j] + v[1] * t[1][j] + v[2] * t[2][j];
    return !co_prime(w, 3);
}

struct Centring {
    Vec3i v;
    std::string_view text;
};

// The first centring that fits writes its text; none leaves the message.
void name_centring(std::initializer_list<Centring> tries, const Mat3i& t, const TextRef& message) {
    for (const Centring& c : tries)
        if (centring_fits(c.v, t)) {
            message = c.text;
            return;
        }
}

constexpr Vec3i cen_a{0, 1, 1}, cen_i{1, 1, 1}, cen_c{1, 1, 0}, cen_b{1, 0, 1};

// Lattice rows [u v w] with u, v in -3..3 and w in 0..3 whose components
// have no common factor, in the order of the search; `visit` returns true to
// end it.  Returns whether it was ended.
template <class Visit>
bool search_rows(const Twofold_Axes_Type& tw, Visit visit) {
    for (int u = -3; u <= 3; ++u)
        for (int v = -3; v <= 3; ++v)
            for (int w = 0; w <= 3; ++w) {
                const Vec3i uvw{u, v, w};
                if (!co_prime(uvw, 3)) continue;
                if (visit(uvw, detail::lattice_vector(uvw, tw.cart_a, tw.cart_b, tw.cart_c))) return true;
            }
    return false;
}

// Whether vector x is perpendicular to y (of length ly) within sine s.
bool perpendicular(const Vec3f& x, const Vec3f& y, float ly, float s) {
    return std::fabs(static_cast<float>(dot_ext(x, y))) / (length(x) * ly) < s;
}

void build(const Basis& nb, Cell_Type& cell, bool& ok) {
    const float alpha = acosd_sp(cos_of(nb.b, nb.l2, nb.c, nb.l3));
    const float beta = acosd_sp(cos_of(nb.a, nb.l1, nb.c, nb.l3));
    const float gamma = acosd_sp(cos_of(nb.a, nb.l1, nb.b, nb.l2));
    set_crystal_cell({nb.l1, nb.l2, nb.l3}, {alpha, beta, gamma}, cell);
    ok = true;
}

// Angle in degrees of axes i and j of the record.
float axis_angle(const Twofold_Axes_Type& tw, int i, int j) {
    return acosd_sp(cos_of(tw.cart_axes[i], tw.axis_length[i], tw.cart_axes[j], tw.axis_length[j]));
}

bool monoclinic(const Twofold_Axes_Type& tw, float s, Basis& nb, const TextRef& message) {
    take_axis(tw, 0, nb, 1);
    struct Row {
        Vec3i uvw;
        Vec3f x;
        float len;
    };
    std::array<Row, list_capacity> rows;
    int n = 0, first = -1;
    search_rows(tw, [&](const Vec3i& uvw, const Vec3f& x) {
        if (!perpendicular(x, nb.b, length(nb.b), s)) return false;
        for (int i = 0; i < n; ++i)
            if (math_general::co_linear_i(uvw, rows[i].uvw, 3)) return false;
        const float len = length(x);
        if (first < 0 || len < rows[first].len) first = n;
        rows[n++] = {uvw, x, len};
        return n == list_capacity;  // a full list takes no more rows
    });
    if (first >= 0) {
        nb.t[0] = rows[first].uvw;
        nb.a = rows[first].x;
    }
    int third = -1;
    for (int i = 0; i < n; ++i)
        if (i != first && (third < 0 || rows[i].len < rows[third].len)) third = i;
    if (third < 0) {  // fewer than two rows perpendicular to the axis
        message = "Error in monoclinic cell";
        return false;
    }
    nb.t[2] = rows[third].uvw;
    nb.c = rows[third].x;
    nb.l1 = length(nb.a);
    nb.l2 = length(nb.b);
    nb.l3 = length(nb.c);
    const int d = sign_fix(nb, 1);
    if (cos_of(nb.a, nb.l1, nb.c, nb.l3) > 0.0F) {  // make beta obtuse
        for (int k = 1; k < 3; ++k)
            for (int& x : nb.t[k]) x = -x;
        nb.b = negated(nb.b);
        nb.c = negated(nb.c);
    }
    if (d >= 3) {
        message = "Error in monoclinic cell";
        return false;
    }
    if (d == 1) message = "Monoclinic, primitive cell";
    if (d == 2)
        name_centring({{cen_a, "Monoclinic, A-centred cell"}, {cen_i, "Monoclinic, I-centred cell"},
                       {cen_c, "Monoclinic, C-centred cell"}},
                      nb.t, message);
    return true;
}

bool orthorhombic_or_trigonal(const Twofold_Axes_Type& tw, float t, float s, Basis& nb, const TextRef& message) {
    constexpr std::string_view failed = "Trigonal/Rhombohedral test failed! Supply only one two-fold axis";
    int h = 0, o = 0;
    for (int i = 1; i < 3; ++i) {
        if (tw.axis_length[i] < tw.axis_length[h]) h = i;
        if (tw.axis_length[i] > tw.axis_length[o]) o = i;
    }
    const int order[3] = {h == o ? 0 : h, h == o ? 1 : 3 - h - o, h == o ? 2 : o};
    for (int k = 0; k < 3; ++k) take_axis(tw, order[k], nb, k);
    const float cos_al = cos_of(nb.b, nb.l2, nb.c, nb.l3);
    const float cos_be = cos_of(nb.c, nb.l3, nb.a, nb.l1);
    const float cos_ga = cos_of(nb.a, nb.l1, nb.b, nb.l2);

    if (std::fabs(cos_al) < s && std::fabs(cos_be) < s && std::fabs(cos_ga) < s) {
        const int d = sign_fix(nb, 2);
        if (d >= 3) message = "Orthorhombic, F-centred cell";
        if (d == 1) message = "Orthorhombic, Primitive cell";
        if (d == 2)
            name_centring({{cen_a, "Orthorhombic, A-centred cell"}, {cen_i, "Orthorhombic, I-centred cell"},
                           {cen_c, "Orthorhombic, C-centred cell"}, {cen_b, "Orthorhombic, B-centred cell"}},
                          nb.t, message);
        return true;
    }

    // Trigonal: the pair of axes at 120 (or 60) degrees becomes a and b.
    const float ang[3] = {acosd_sp(cos_al), acosd_sp(cos_be), acosd_sp(cos_ga)};
    int pick = -1, g = 1;
    for (int k = 0; k < 6 && pick < 0; ++k)
        if (std::fabs(ang[k % 3] - (k < 3 ? 120.0F : 60.0F)) < t) pick = k % 3, g = k < 3 ? 1 : -1;
    if (pick < 0) {
        message = failed;
        return false;
    }
    const Basis old = nb;
    // alpha: (b, g c, a); beta: (a, g c, b); gamma: (a, g b, c).
    const int r1 = pick == 0 ? 1 : 0, r2 = pick == 2 ? 1 : 2, r3 = pick == 0 ? 0 : pick == 1 ? 1 : 2;
    const Vec3f* vec[3] = {&old.a, &old.b, &old.c};
    nb.t[0] = old.t[r1];
    nb.a = *vec[r1];
    for (int j = 0; j < 3; ++j) nb.t[1][j] = g * old.t[r2][j];
    nb.b = g > 0 ? *vec[r2] : negated(*vec[r2]);
    nb.t[2] = old.t[r3];
    nb.l1 = length(nb.a);
    nb.l2 = length(nb.b);

    const bool found = search_rows(tw, [&](const Vec3i& uvw, const Vec3f& x) {
        if (!perpendicular(x, nb.a, nb.l1, s) || !perpendicular(x, nb.b, nb.l2, s)) return false;
        nb.t[2] = uvw;
        return true;
    });
    if (!found) {
        message = failed;
        return false;
    }
    const int d = sign_fix(nb, 2);
    nb.c = detail::lattice_vector(nb.t[2], tw.cart_a, tw.cart_b, tw.cart_c);
    nb.l3 = length(nb.c);
    if (d == 1) message = "Primitive hexagonal cell";
    if (d == 3)
        message = centring_fits({2, 1, 1}, nb.t) ? "Rhombohedral, obverse setting cell"
                                                 : "Rhombohedral, reverse setting cell";
    return true;
}

bool tetragonal(const Twofold_Axes_Type& tw, float t, Basis& nb, const TextRef& message) {
    bool marked[66] = {};
    int first = -1, second = -1;
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j) {
            const float w = axis_angle(tw, i, j);
            if (std::fabs(w - 45.0F) >= t && std::fabs(w - 135.0F) >= t) continue;
            marked[i] = marked[j] = true;
            const int shorter = tw.axis_length[j] < tw.axis_length[i] ? j : i;
            (first < 0 ? first : second) = shorter;
        }
    int c = 0;
    while (marked[c]) ++c;
    if (first < 0 || second < 0) {
        message = "Basis vectors a-b not found!";
        return false;
    }
    take_axis(tw, first, nb, 0);
    take_axis(tw, second, nb, 1);
    take_axis(tw, c, nb, 2);
    const int d = sign_fix(nb, 2);
    // d = 0: every axis lay at 45 degrees to another and none was left for c.
    if (d >= 3 || d == 0) {
        message = "Error in tetragonal cell";
        return false;
    }
    message = d == 1 ? "Tetragonal, Primitive cell" : "Tetragonal, I-centred cell";
    return true;
}

bool hexagonal(const Twofold_Axes_Type& tw, float t, float ltol, Basis& nb, const TextRef& message) {
    int ia = -1, ib = -1;
    for (int i = 0; i < 7 && ia < 0; ++i)
        for (int j = i + 1; j < 7 && ia < 0; ++j)
            if (std::fabs(axis_angle(tw, i, j) - 120.0F) < t &&
                std::fabs(tw.axis_length[i] - tw.axis_length[j]) < ltol)
                ia = i, ib = j;
    if (ia < 0) return false;
    int ic = -1;
    for (int k = 0; k < 7 && ic < 0; ++k)
        if (std::fabs(axis_angle(tw, k, ia) - 90.0F) < t && std::fabs(axis_angle(tw, k, ib) - 90.0F) < t) ic = k;
    if (ic < 0) {
        message = "The c-axis of a hexagonal cell was not found!";
        return false;
    }
    take_axis(tw, ia, nb, 0);
    take_axis(tw, ib, nb, 1);
    take_axis(tw, ic, nb, 2);
    const int d = sign_fix(nb, 2);
    if (d >= 2) message = "Hexagonal, centred cell? possible mistake";
    if (d == 1) message = "Hexagonal, Primitive cell";
    return true;
}

bool cubic(const Twofold_Axes_Type& tw, float t, float ltol, Basis& nb, const TextRef& message) {
    const auto fits = [&](int i, int j) {
        return std::fabs(axis_angle(tw, i, j) - 90.0F) < t && std::fabs(tw.axis_length[i] - tw.axis_length[j]) < ltol;
    };
    int found[3] = {-1, -1, -1};
    for (int i = 0; i < 9 && found[0] < 0; ++i)
        for (int j = i + 1; j < 9 && found[0] < 0; ++j)
            for (int k = j + 1; k < 9 && found[0] < 0; ++k)
                if (fits(i, j) && fits(i, k) && fits(j, k)) found[0] = i, found[1] = j, found[2] = k;
    int d = 0;
    if (found[0] >= 0) {
        for (int r = 0; r < 3; ++r) take_axis(tw, found[r], nb, r);
        d = sign_fix(nb, 2);
    }
    if (d == 0) {
        message = io::format_line(io::Format("(a)"), "Pseudo-cubic but tolerance too small ... ");
        return false;
    }
    if (d >= 3) message = "Cubic, F-centred cell";
    if (d == 1) message = "Cubic, Primitive cell";
    if (d == 2)
        name_centring({{cen_a, "Cubic, A-centred cell"}, {cen_i, "Cubic, I-centred cell"},
                       {cen_c, "Cubic, C-centred cell"}, {cen_b, "Cubic, B-centred cell"}},
                      nb.t, message);
    return true;
}

}  // namespace

void get_conventional_cell(const Twofold_Axes_Type& twofold, Cell_Type& cell, Mat3i& tr, TextRef message, bool& ok,
                           std::optional<float> told) {
    ok = true;
    Basis nb;
    tr = nb.t;
    const float t = twofold.tolerance;
    const float s = math_general::cosd_sp(90.0F - t);  // sine of the tolerance
    const float ltol = told.value_or(0.2F);
    // A tolerance or an axis that is not a number passes or fails every
    // comparison, and the cell built would not be the lattice's.
    if (!std::isfinite(t) || !std::isfinite(ltol) || !all_finite(twofold.cart_axes) ||
        !all_finite(twofold.axis_length) || !all_finite(twofold.cart_a) || !all_finite(twofold.cart_b) ||
        !all_finite(twofold.cart_c)) {
        message = "A tolerance or a two-fold axis that is not finite!";
        ok = false;
        return;
    }
    bool done = false;
    switch (twofold.num_axes) {
        case 1: done = monoclinic(twofold, s, nb, message); break;
        case 3: done = orthorhombic_or_trigonal(twofold, t, s, nb, message); break;
        case 5: done = tetragonal(twofold, t, nb, message); break;
        case 7: done = hexagonal(twofold, t, ltol, nb, message); break;
        case 9: done = cubic(twofold, t, ltol, nb, message); break;
        default:
            message = io::format_line(io::Format("(a,i3)"), "Wrong number of two-fold axes! ", twofold.num_axes);
            ok = false;
            return;
    }
    tr = nb.t;
    if (!done) {
        ok = false;
        return;
    }
    build(nb, cell, ok);
}

}  // namespace zept::crystal_metrics
