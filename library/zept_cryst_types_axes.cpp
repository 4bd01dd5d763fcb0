// Two-fold axes of a lattice, crystal family from the cell constants, and
// rotation matrices about an axis.
#include "zept_cryst_types.hpp"

#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"

#include <algorithm>
#include <cmath>

namespace zept::crystal_metrics {

using math_general::atand_sp;
using math_general::co_prime;
using math_general::cosd_sp;
using math_general::sind_sp;
using math_3d::cross_product_sp;
using detail::length_ext;
using detail::lattice_vector;

// Returns the Cartesian vector n[0]·a + n[1]·b + n[2]·c. For example, n = (1, 0, -1) gives a − c.
// The same call builds direct rows from a, b, c and reciprocal rows from a*, b*, c*.
Vec3f detail::lattice_vector(const Vec3i& n, const Vec3f& a, const Vec3f& b, const Vec3f& c) {
    Vec3f t;
    for (int i = 0; i < 3; ++i)
        t[i] = static_cast<float>(n[0]) * a[i] + static_cast<float>(n[1]) * b[i] + static_cast<float>(n[2]) * c[i];
    return t;
}

// A direct row [uvw] is a two-fold axis when some reciprocal row (hkl) has |uvw·hkl| equal to 1 or
// 2, and the row's vector lies within tol degrees of the plane normal. u and h run from 2 down to
// 0; v, w, k and l run from 2 down to -2.
void get_twofold_axes(const Cell_Type& celln, float tol, Twofold_Axes_Type& twofold) {
    constexpr int cap = 12;
    // Resetting first means an early return leaves no axes from an earlier call in the record.
    twofold = Twofold_Axes_Type{};
    // A cell of a length that is zero, negative or not finite (one that
    // set_crystal_cell refused) has no lattice to search: its not-a-number
    // angles would pass the tolerance test.
    const bool lengths = std::all_of(celln.cell.begin(), celln.cell.end(),
                                     [](float l) { return std::isfinite(l) && l > 0.0F; });
    const float vol = celln.cell_volume;
    if (!lengths || !all_finite(celln.Cr_Orth_cel) || !std::isfinite(vol) || vol <= 0.0F) {
        err_crys = true;
        err_crys_mess = " No two-fold axes: the cell has a length of zero or below, or a value that is not finite";
        return;
    }
    // A tolerance that is not a number would pass every row as an axis.
    if (!std::isfinite(tol)) {
        err_crys = true;
        err_crys_mess = " No two-fold axes: the angular tolerance is not finite";
        return;
    }
    // Column j of Cr_Orth_cel is the Cartesian form of cell edge j.
    Vec3f& a = twofold.cart_a;
    Vec3f& b = twofold.cart_b;
    Vec3f& c = twofold.cart_c;
    for (int i = 0; i < 3; ++i) {
        a[i] = celln.Cr_Orth_cel[i][0];
        b[i] = celln.Cr_Orth_cel[i][1];
        c[i] = celln.Cr_Orth_cel[i][2];
    }
    // Dividing b×c, c×a and a×b by the volume, which was checked above to be above zero, gives a*,
    // b*, c*, so that a·a* = 1 and a·b* = 0.
    const float v = celln.cell_volume;
    Vec3f as = cross_product_sp(b, c), bs = cross_product_sp(c, a), cs = cross_product_sp(a, b);
    for (int i = 0; i < 3; ++i) {
        as[i] /= v;
        bs[i] /= v;
        cs[i] /= v;
    }

    // Axes in the order found; sorted by length below.
    Twofold_Axes_Type found;
    int n = 0;
    // Two parallel rows make det(probe, uvw, stored row) zero.
    const Vec3i probe{17, 41, 71};
    for (int u = 2; u >= 0 && n < cap; --u)
        for (int v1 = 2; v1 >= -2 && n < cap; --v1)
            for (int w = 2; w >= -2 && n < cap; --w) {
                const Vec3i uvw{u, v1, w};
                // Rows whose components share a factor are skipped, so [2 0 0] is not searched
                // beside [1 0 0].
                if (!co_prime(uvw, 2)) continue;
                const Vec3f t = lattice_vector(uvw, a, b, c);
                bool stored = false;
                for (int h = 2; h >= 0 && !stored; --h)
                    for (int k = 2; k >= -2 && !stored; --k)
                        for (int l = 2; l >= -2 && !stored; --l) {
                            const Vec3i hkl{h, k, l};
                            if (!co_prime(hkl, 2)) continue;
                            // With a reciprocal basis, t·s is the integer u·h + v·k + w·l. For
                            // example, [1 1 0] with (1 1 0) gives m = 2.
                            const int m = std::abs(u * h + v1 * k + w * l);
                            if (m != 1 && m != 2) continue;
                            const Vec3f s = lattice_vector(hkl, as, bs, cs);
                            // tan(phi) = |t x s| / (t . s), and t . s = +-m.
                            const Vec3f cr = cross_product_sp(t, s);
                            // Since |t·s| = m, dividing |t×s| by m gives tan of the angle between
                            // the row and the plane normal. A row exactly along the normal has t×s
                            // = 0, so phi = 0.
                            const float x = static_cast<float>(std::sqrt(detail::dot_ext(cr, cr)) / m);
                            const float phi = atand_sp(x);
                            if (std::fabs(phi) > tol) continue;
                            // A direction is stored once: a row parallel or
                            // antiparallel to a stored one is dropped.
                            bool parallel = false;
                            for (int i = 0; i < n && !parallel; ++i)
                                parallel = math_3d::determ_v_i(probe, uvw, found.direct_axes[i]) == 0;
                            if (parallel) continue;
                            // Setting stored ends the hkl loops, so each direction keeps the first
                            // (hkl) that matched it. Once n reaches cap, the outer loops stop.
                            found.direct_axes[n] = uvw;
                            found.cart_axes[n] = t;
                            found.recip_axes[n] = hkl;
                            found.index_dot[n] = m;
                            found.axis_angle[n] = phi;
                            found.axis_length[n] = length_ext(t);
                            ++n;
                            stored = true;
                        }
            }

    std::array<int, cap> order{};
    math_general::sort_r(found.axis_length, n, order);
    for (int i = 0; i < n; ++i) {
        // sort_r returns positions counted from 1, hence the −1.
        const int j = order[i] - 1;
        twofold.direct_axes[i] = found.direct_axes[j];
        twofold.cart_axes[i] = found.cart_axes[j];
        twofold.recip_axes[i] = found.recip_axes[j];
        twofold.index_dot[i] = found.index_dot[j];
        twofold.axis_angle[i] = found.axis_angle[j];
        twofold.axis_length[i] = found.axis_length[j];
    }
    twofold.num_axes = n;
    twofold.tolerance = tol;
}

// Counts how many lengths equal a and how many angles equal alpha, within 0.0001, and chooses the
// family from those counts. For example, with a = b ≠ c and all angles 90: n_len = 2, n_ang = 3
// and alpha_90 is true, so the result is Tetragonal. A case that names no family sets err_crys and
// leaves the three texts empty.
void get_cryst_family(const Cell_Type& cell, TextRef car_family, TextRef car_symbol, TextRef car_system) {
    car_family.clear();
    car_symbol.clear();
    car_system.clear();
    const auto eq = [](float x, float y) { return std::fabs(x - y) <= 0.0001F; };
    const Vec3f& l = cell.cell;
    const Vec3f& w = cell.angles;
    const bool b_eq_a = eq(l[1], l[0]);
    // c equal to a while b is not also gives n_len = 2, with b_eq_a false.
    const int n_len = 1 + (b_eq_a ? 1 : 0) + (eq(l[2], l[0]) ? 1 : 0);
    const bool beta_eq = eq(w[1], w[0]), gamma_eq = eq(w[2], w[0]);
    const int n_ang = 1 + (beta_eq ? 1 : 0) + (gamma_eq ? 1 : 0);
    const bool alpha_90 = eq(w[0], 90.0F);

    std::string_view family, symbol, system;
    if (n_ang == 1) {
        if (n_len == 1) family = system = "Triclinic", symbol = "a";
    } else if (n_ang == 2 && beta_eq) {
        if (!eq(w[2], 120.0F))
            family = system = "Monoclinic", symbol = "m";
        else if (b_eq_a)
            family = system = "Hexagonal", symbol = "h";
    } else if (n_ang == 2) {
        if (alpha_90) family = system = "Monoclinic", symbol = "m";
    } else if (!alpha_90) {
        if (n_len == 3) family = "Hexagonal", symbol = "h", system = "Trigonal";
    } else if (n_len == 1) {
        family = system = "Orthorhombic", symbol = "o";
    } else if (n_len == 2 && b_eq_a) {
        family = system = "Tetragonal", symbol = "t";
    } else if (n_len == 3) {
        family = system = "Cubic", symbol = "c";
    }
    // A not-a-number equals nothing, and would pass for a triclinic cell.
    if (family.empty() || !all_finite(l) || !all_finite(w)) {
        err_crys = true;
        err_crys_mess = " Error obtaining Crystal Familiy";
        return;
    }
    car_family = family;
    car_symbol = symbol;
    car_system = system;
}

// When celda is given, axis is taken in crystal coordinates and mapped through Cr_Orth_cel. The
// axis is normalised, and one shorter than the smallest normal float falls back to z. The result
// is the rotation by phi degrees, c·I + s·[u]× + t·u·uᵀ. For example, u = z with phi = 90 gives
// rows (0,−1,0), (1,0,0), (0,0,1), which turn x into y.
Mat3f rot_matrix(const Vec3f& axis, float phi, const Cell_Type* celda) {
    Vec3f u = celda ? math_3d::mat_vec(celda->Cr_Orth_cel, axis) : axis;
    const float r = length_ext(u);
    if (r < 1.1754944e-38F) {
        u = {0.0F, 0.0F, 1.0F};
    } else {
        for (float& x : u) x /= r;
    }
    const float c = cosd_sp(phi), s = sind_sp(phi), t = 1.0F - c;
    return {{{t * u[0] * u[0] + c, t * u[0] * u[1] - s * u[2], t * u[0] * u[2] + s * u[1]},
             {t * u[0] * u[1] + s * u[2], t * u[1] * u[1] + c, t * u[1] * u[2] - s * u[0]},
             {t * u[0] * u[2] - s * u[1], t * u[1] * u[2] + s * u[0], t * u[2] * u[2] + c}}};
}

}  // namespace zept::crystal_metrics
