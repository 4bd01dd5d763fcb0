// Distances with their standard uncertainties, and the distance and angle
// table with uncertainties.
#include "zept_geom_calc.hpp"

#include "zept_io.hpp"
#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <cmath>

namespace zept::geometry_calc {

namespace {

using atom_typedef::Atom_List_Type;
using crystal_metrics::Cell_Type;
using crystal_metrics::detail::dot_ext;
using math_3d::mat_vec;
using crystallographic_symmetry::Space_Group_Type;

constexpr std::string_view columns_sigma =
    " Orig. extr. p.equiv.           Distance       tx   ty   tz        x_ext    y_ext    z_ext";

// The first five characters of the label, moved right when short: a name of
// one character gets two blanks in front, of two or three characters one.
Text<5> shifted_name(const atom_typedef::Atom_Type& at) {
    const std::string_view n = at.label.view().substr(0, 5);
    const std::size_t l = len_trim(n);
    std::string s(l == 1 ? 2 : (l == 2 || l == 3) ? 1 : 0, ' ');
    s.append(n);
    return Text<5>(s);
}

constexpr Mat3i identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Whether the standard uncertainties are so large that an uncertainty of
// the table could leave single precision; err_geom then names the atom or
// the cell whose part is the larger.  Every distance of the search, a
// triangle's third side included, is at most D = 2 box + 1, and its
// fractional difference along axis a at most D / spacing_a; so each term
// of distance_and_sigma_images is at most the distance times G_k sigma_k
// (G_k bounding |deriv_k delta| / distance) or times H_j sigma_j (H_j =
// the largest sum_i a_i |R_ij| of the operators bounding |h R|), and the
// uncertainty at most the root T of their squares.  An angle's uncertainty
// divides by the sides (above 0.01) and the third side (above 0.0001): all
// stay below 1e20 while D root(T) is at most 1e12.
bool refused_uncertainties(const detail::Box_Search& s, const Cell_Type& cell, const std::array<Mat3f, 6>& deriv,
                           const Space_Group_Type& spg, const Atom_List_Type& a) {
    const double d = 2.0 * static_cast<double>(s.box) + 1.0;
    auto column = [](const Mat3f& m, int c) {
        return std::hypot(static_cast<double>(m[0][c]), static_cast<double>(m[1][c]), static_cast<double>(m[2][c]));
    };
    auto squared = [](double g, double sigma) { return sigma == 0.0 ? 0.0 : (g * sigma) * (g * sigma); };
    double t_cell = 0.0;
    for (int k = 0; k < 6; ++k) {
        double g = 0.0;
        for (int c = 0; c < 3; ++c) g += d / static_cast<double>(s.spacing[c]) * column(deriv[k], c);
        t_cell += k < 3 ? squared(g, cell.cell_std[k]) : squared(g, cell.angles_std[k - 3] * 0.017453292519943295);
    }
    Vec<double, 3> h{};
    const int nops = std::clamp(spg.multiplicity, 1, crystallographic_symmetry::max_ops);
    for (int j = 0; j < 3; ++j)
        for (int o = 0; o < nops; ++o) {
            const Mat3i& r = spg.ops[static_cast<std::size_t>(o)].rot;
            double sum = 0.0;
            for (int i = 0; i < 3; ++i) sum += column(cell.Cr_Orth_cel, i) * std::abs(r[i][j]);
            h[j] = std::max({h[j], sum, column(cell.Cr_Orth_cel, j)});
        }
    double t_atom = 0.0;
    std::size_t largest = 0;
    for (std::size_t k = 0; k < atom_typedef::held_atoms(a); ++k) {
        double t = 0.0;
        for (int j = 0; j < 3; ++j) t += squared(h[j], a.atoms[k].x_std[j]);
        if (t > t_atom) {
            t_atom = t;
            largest = k;
        }
    }
    if (d * std::sqrt(t_cell + 2.0 * t_atom) <= 1.0e12) return false;
    err_geom = true;
    set_message(err_geom_mess, t_cell >= 2.0 * t_atom
                                   ? std::string(" => The standard uncertainties of the cell are too large for single precision")
                                   : std::string(" => The standard uncertainties of atom ")
                                         .append(a.atoms[largest].label.trimmed())
                                         .append(" are too large for single precision"));
    return true;
}

float angle_sigma(float a, float b, float c) {
    const float sum = a * a + b * b + c * c;
    return static_cast<float>(57.29577951308232 * static_cast<double>(std::sqrt(sum)));
}

}  // namespace

std::string detail::value_text(float v, float s) {
    Text<20> t;
    string_utilities::setnum_std(v, s, t);
    return t.str();
}

void distance_and_sigma(const Cell_Type& cell, const std::array<Mat3f, 6>& deriv, const Vec3f& x0, const Vec3f& x1,
                        const Vec3f& s0, const Vec3f& s1, float& dis, float& sigma) {
    detail::distance_and_sigma_images(cell, deriv, x0, x1, s0, s1, identity, identity, dis, sigma);
}

void detail::distance_and_sigma_images(const Cell_Type& cell, const std::array<Mat3f, 6>& deriv, const Vec3f& x0,
                                       const Vec3f& x1, const Vec3f& s0, const Vec3f& s1, const Mat3i& r0,
                                       const Mat3i& r1, float& dis, float& sigma) {
    const Mat3f& m = cell.Cr_Orth_cel;
    const Vec3f delta{x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]};
    const Vec3f v = mat_vec(m, delta);
    dis = crystal_metrics::detail::length_ext(v);
    std::array<float, 6> g{};
    for (int k = 0; k < 6; ++k) g[k] = static_cast<float>(dot_ext(v, mat_vec(deriv[k], delta)));
    // h: the derivatives (times the distance) with respect to x1, minus
    // those with respect to x0; through a rotation, with respect to the
    // coordinates of the atom (exactly h itself for the identity, and h
    // permuted, signs and all, for a rotation that only permutes the axes).
    Vec3f h{};
    for (int j = 0; j < 3; ++j) {
        long double sum = 0.0L;
        for (int i = 0; i < 3; ++i) sum += static_cast<long double>(v[i]) * m[i][j];
        h[j] = static_cast<float>(sum);
    }
    auto through = [&](const Mat3i& r, int j) {
        long double sum = 0.0L;
        for (int i = 0; i < 3; ++i) sum += static_cast<long double>(h[i]) * r[i][j];
        return static_cast<float>(sum);
    };
    float s = 0.0F;
    for (int j = 0; j < 3; ++j) {
        const float ga = g[j] * cell.cell_std[j];
        const float gb = static_cast<float>(static_cast<double>(g[j + 3]) * cell.angles_std[j] * 0.017453292519943295);
        const float h1 = through(r1, j) * s1[j];
        const float h0 = through(r0, j) * s0[j];
        s += ga * ga;
        s += gb * gb;
        s += h1 * h1;
        s += h0 * h0;
    }
    sigma = std::sqrt(s) / dis;
}

void calc_dist_angle_sigma(float dmax, float dangl, const Cell_Type& cell, const Space_Group_Type& spg,
                           const Atom_List_Type& a, std::optional<int> lun, std::optional<int> lun_cons,
                           std::optional<int> lun_cif) {
    static const io::Format f_record(R"((" ",3I4,"  (",a ,")-(",a ,"):",a12,"   ",a,"  ",3F9.5))");
    static const io::Format f_triangle("(/,a,3a21)");
    static const io::Format f_angles(
        R"(("    (",a,")-(",a,")-(",a,"):",a12/"    (",a,")-(",a,")-(",a,"):",a12/)"
        R"("    (",a,")-(",a,")-(",a,"):",a12/"         (",a,") :",3f9.5,"  (",a,") :",3f9.5))");
    const bool print = lun && *lun > 0;
    init_err_geom();
    int max_coor = 0;
    auto name = [&](std::size_t k) { return a.atoms[k].label.trimmed(); };
    // Refused input leaves the table's rows empty; a refused search writes
    // nothing: neither the restraint file nor the CIF block.
    auto refused_input = [&] {
        if (detail::refused_limit("dmax", dmax) || detail::refused_limit("dangl", dangl) ||
            detail::refused_cell(cell, true) || detail::refused_list_input(dmax, cell, a, name))
            return true;
        for (std::size_t k = 0; k < atom_typedef::held_atoms(a); ++k)
            if (detail::refused_atom(name(k), a.atoms[k].x_std, "standard uncertainty")) return true;
        return false;
    };
    if (refused_input()) return allocate_coordination_type(a.natoms, spg.multiplicity, 0.0F, max_coor);
    allocate_coordination_type(a.natoms, spg.multiplicity, dmax, max_coor);
    std::array<Mat3f, 6> deriv{};
    crystal_metrics::get_deriv_orth_cell(cell, deriv, "A");
    detail::Search_Work& work =
        detail::table_search(dmax, cell, spg, a, detail::ranges_rounded(dmax, cell, 1.5F), spg.multiplicity, false);
    if (detail::refused(work.search, name, atom_typedef::held_atoms(a)) ||
        refused_uncertainties(work.search, cell, deriv, spg, a))
        return;
    detail::Restraint_Output restraints;
    detail::Cif_Output cif;
    if (lun_cons) detail::restraints_open(restraints, *lun_cons, spg);
    if (lun_cif) detail::cif_open(cif, *lun_cif, spg);
    auto closing = [&] {
        if (lun_cons) detail::restraints_close(restraints);
        if (lun_cif) detail::cif_close(cif);
    };
    if (a.natoms <= 0) {
        closing();
        return;
    }

    Coordination_Type& c = coord_info;
    const std::size_t n = std::min(atom_typedef::held_atoms(a), static_cast<std::size_t>(c.natoms));
    for (std::size_t i = 0; i < n; ++i) {
        const atom_typedef::Atom_Type& at_i = a.atoms[i];
        const Vec3f xo = at_i.x;
        const Text<5> name_i = shifted_name(at_i);
        if (print) detail::write_atom_heading(*lun, dmax, name_i, xo, columns_sigma);
        const std::vector<detail::Trial>& neighbours = detail::box_search_neighbours(work, xo, detail::Limits::single);
        const bool room = detail::fill_row(i, neighbours, c.max_neighbours, name_i, true, [&](const detail::Trial& t, std::size_t e) {
            const atom_typedef::Atom_Type& at_k = a.atoms[static_cast<std::size_t>(t.k - 1)];
            float d = 0.0F, sd = 0.0F;
            // d is t.d, the distance the limits were tested on.
            // The neighbour's uncertainties are its atom's carried through the operator.
            detail::distance_and_sigma_images(cell, deriv, xo, t.xr, at_i.x_std, at_k.x_std, identity,
                                              spg.ops[static_cast<std::size_t>(t.j - 1)].rot, d, sd);
            c.neighbour_sigma[e] = sd;
            if (print) {
                Text<16> tt;
                string_utilities::frac_trans_1dig(t.t, tt);
                io::write_fmt(*lun, f_record, static_cast<int>(i) + 1, t.k, t.j, name_i, shifted_name(at_k),
                              detail::value_text(d, sd).substr(0, 12), tt, t.xr);
            }
            const detail::Bond_Item bond{&at_i, &at_k, t.j, t.t, d, sd};
            if (lun_cons) detail::restraints_bond(restraints, spg, bond);
            if (lun_cif) detail::cif_bond(cif, bond);
        });
        if (!room) return;  // the restraint file stays as written so far
        if (!(dangl > 0.001F)) continue;

        if (lun_cons) detail::restraints_atom(restraints, at_i);
        if (print) detail::write_angle_heading(*lun, name_i, xo);
        detail::for_each_pair(i, dangl, [&](int p, int q) {
            const std::size_t ep = c.nb(i, static_cast<std::size_t>(p)), eq = c.nb(i, static_cast<std::size_t>(q));
            const float d1 = c.neighbour_distance[ep], d2 = c.neighbour_distance[eq];
            const float s1 = c.neighbour_sigma[ep], s2 = c.neighbour_sigma[eq];
            const atom_typedef::Atom_Type& at_p = a.atoms[static_cast<std::size_t>(c.neighbour_index[ep] - 1)];
            const atom_typedef::Atom_Type& at_q = a.atoms[static_cast<std::size_t>(c.neighbour_index[eq] - 1)];
            const Text<5> name1 = shifted_name(at_p), name2 = shifted_name(at_q);
            const Vec3f& xp = neighbours[static_cast<std::size_t>(p)].xr;
            const Vec3f& xq = neighbours[static_cast<std::size_t>(q)].xr;
            float d13 = 0.0F, s13 = 0.0F;
            detail::distance_and_sigma_images(cell, deriv, xq, xp, at_q.x_std, at_p.x_std,
                                              spg.ops[static_cast<std::size_t>(c.neighbour_op[eq] - 1)].rot,
                                              spg.ops[static_cast<std::size_t>(c.neighbour_op[ep] - 1)].rot, d13, s13);
            if (d13 < 0.0001F) return;
            const float ang_i = detail::angle_at(cell.Cr_Orth_cel, xo, xp, xq);
            const float ang_2 = detail::angle_at(cell.Cr_Orth_cel, xq, xo, xp);
            const float ang_1 = (180.0F - ang_2) - ang_i;
            const float sig_i = angle_sigma(s1 / d1, s2 / d2, s13 * d13 / d1 / d2);
            const float sig_2 = angle_sigma(s2 / d2, s13 / d13, s1 * d1 / d2 / d13);
            const float sig_1 = angle_sigma(s13 / d13, s1 / d1, s2 * d2 / d1 / d13);
            if (print) {
                io::write_fmt(*lun, f_triangle, "     Atm-1   Atm-2   Atm-3           ",
                              " d12 =" + detail::value_text(d1, s1), "  d23 =" + detail::value_text(d2, s2),
                              "   d13 =" + detail::value_text(d13, s13));
                io::write_fmt(*lun, f_angles, name1, name_i, name2, detail::value_text(ang_i, sig_i).substr(0, 12),
                              name_i, name2, name1, detail::value_text(ang_2, sig_2).substr(0, 12), name_i, name1,
                              name2, detail::value_text(ang_1, sig_1).substr(0, 12), name1, xp, name2, xq);
            }
            const detail::Angle_Item g{&at_i, name_i.view(), name1.view(), name2.view(),
                                       c.neighbour_op[ep], c.neighbour_op[eq], c.neighbour_translation[ep],
                                       c.neighbour_translation[eq], ang_i, ang_1, ang_2, sig_i, sig_1, sig_2};
            if (lun_cons) detail::restraints_angle(restraints, spg, g);
            if (lun_cif) detail::cif_angle(cif, g);
        });
    }
    closing();
}

}  // namespace zept::geometry_calc
