// Distances with their standard uncertainties, and the distance and angle
// table with uncertainties.
#include "zept_geom_calc.hpp"

#include "zept_io.hpp"
#include "zept_math_3d.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace zept::geometry_calc {

namespace {

using atom_typedef::Atom_List_Type;
using crystal_metrics::Cell_Type;
using crystal_metrics::detail::dot_ext;
using math_3d::mat_vec;
using crystallographic_symmetry::Space_Group_Type;

constexpr std::string_view columns_sigma =
    " Orig. extr. p.equiv.           Distance       tx   ty   tz        x_ext    y_ext    z_ext";

// The label shifted, in at least five columns; a longer label whole.
std::string shifted_name(const atom_typedef::Atom_Type& at) { return padded_whole(detail::shifted(at.label.trimmed()), 5); }

constexpr Mat3i identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Whether the standard uncertainties are so large that an uncertainty of
// the table could leave single precision; err_geom then names the atom or
// the cell whose part is the larger.  Every distance of the search, a
// triangle's third side included, is at most D = 2 box + 1, and its
// fractional difference along axis a at most D / spacing_a; so each term
// of a distance's uncertainty is at most G_f sigma_f (G_f bounding the
// change per unit of free constant f, through every constant it moves) or
// H_j sigma_j (H_j = the largest sum_i a_i |R_ij| of the operators bounding
// |u R| for a unit vector u), and the uncertainty at most a few times the
// root T of their squares (an atom's terms add over its two ends, a special
// position's tied coordinates follow its free ones at most twice as far).
// An angle's uncertainty divides by the sides (above 0.01) and the third
// side (above 0.0001): all stay below 1e20 while D root(T) is at most 1e12.
bool refused_uncertainties(const detail::Box_Search& s, const Cell_Type& cell, const std::array<Mat3f, 6>& deriv,
                           const Space_Group_Type& spg, const Atom_List_Type& a,
                           std::span<const detail::Sigma_Cell_Parameter> free) {
    const double d = 2.0 * static_cast<double>(s.box) + 1.0;
    auto column = [](const Mat3f& m, int c) {
        return std::hypot(static_cast<double>(m[0][c]), static_cast<double>(m[1][c]), static_cast<double>(m[2][c]));
    };
    auto squared = [](double g, double sigma) { return sigma == 0.0 ? 0.0 : (g * sigma) * (g * sigma); };
    std::array<double, 6> per_constant{};
    for (int k = 0; k < 6; ++k)
        for (int c = 0; c < 3; ++c) per_constant[k] += d / static_cast<double>(s.spacing[c]) * column(deriv[k], c);
    double t_cell = 0.0;
    for (const detail::Sigma_Cell_Parameter& f : free) {
        double g = 0.0;
        for (int k = 0; k < 6; ++k) g += std::fabs(f.motion[k]) * per_constant[k];
        t_cell += squared(g, f.std);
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

}  // namespace

std::string detail::shifted(std::string_view name) {
    return std::string(name.size() == 1 ? 2 : (name.size() == 2 || name.size() == 3) ? 1 : 0, ' ').append(name);
}

std::string detail::value_text(double v, double s) {
    // Twenty characters hold nearly every value; a text that fills them may
    // have been cut, and is written again in room enough.
    Text<20> t;
    string_utilities::setnum_std_dp(v, s, t);
    if (t.len_trim() < t.size()) return std::string(t.trimmed());
    Text<64> wide;
    string_utilities::setnum_std_dp(v, s, wide);
    return std::string(wide.trimmed());
}

void distance_and_sigma(const Cell_Type& cell, const std::array<Mat3f, 6>& deriv, const Vec3f& x0, const Vec3f& x1,
                        const Vec3f& s0, const Vec3f& s1, float& dis, float& sigma) {
    const Vec3f delta{x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]};
    const Vec3f v = mat_vec(cell.Cr_Orth_cel, delta);
    dis = crystal_metrics::detail::length_ext(v);
    std::array<float, 6> g{};
    for (int k = 0; k < 6; ++k) g[k] = static_cast<float>(dot_ext(v, mat_vec(deriv[k], delta)));
    // h / dis: the derivatives with respect to x1, and minus those with
    // respect to x0.
    Vec3f h{};
    for (int j = 0; j < 3; ++j) {
        long double sum = 0.0L;
        for (int i = 0; i < 3; ++i) sum += static_cast<long double>(v[i]) * cell.Cr_Orth_cel[i][j];
        h[j] = static_cast<float>(sum);
    }
    float s = 0.0F;
    for (int j = 0; j < 3; ++j) {
        const float ga = g[j] * cell.cell_std[j];
        const float gb = static_cast<float>(static_cast<double>(g[j + 3]) * cell.angles_std[j] * 0.017453292519943295);
        const float h1 = h[j] * s1[j];
        const float h0 = h[j] * s0[j];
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
    // The columns keep their widths where names and values fit, and widen
    // where they do not: nothing is cut.
    static const io::Format f_record(R"((" ",3I4,"  (",a ,")-(",a ,"):",a,"   ",a,"  ",3F9.5))");
    static const io::Format f_triangle("(/,a,3a)");
    static const io::Format f_angles(
        R"(("    (",a,")-(",a,")-(",a,"):",a/"    (",a,")-(",a,")-(",a,"):",a/)"
        R"("    (",a,")-(",a,")-(",a,"):",a/"         (",a,") :",3f9.5,"  (",a,") :",3f9.5))");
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
    const detail::Site_Search found = detail::site_search(dmax, cell, spg, a, 1.5F, spg.multiplicity, false);
    if (!found.work || detail::refused(found.work->search, name, atom_typedef::held_atoms(a))) return;
    const detail::Sigma_Model& model = found.model;
    const std::vector<Vec3f>& sites = found.sites;
    detail::Search_Work& work = *found.work;
    if (refused_uncertainties(work.search, cell, deriv, spg, a, model.cell)) return;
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
    std::vector<std::string> names(n);
    for (std::size_t k = 0; k < n; ++k) names[k] = shifted_name(a.atoms[k]);
    std::vector<detail::Sigma_Point> points;  // the neighbours of one atom, in their order
    std::vector<double> distances, sigmas;
    for (std::size_t i = 0; i < n; ++i) {
        const atom_typedef::Atom_Type& at_i = a.atoms[i];
        const Vec3f& xo = sites[i];
        const detail::Sigma_Point centre{i, &identity, model.sites[i].x};
        const std::string& name_i = names[i];
        if (print) detail::write_atom_heading(*lun, dmax, name_i, xo, columns_sigma);
        detail::box_search_neighbours(work, xo, detail::Limits::squared);
        std::vector<detail::Trial>& neighbours = work.neighbours;
        detail::site_neighbours(model, spg, work.search, i, neighbours, &points, distances);
        sigmas.clear();
        const bool room = detail::fill_row(i, neighbours, c.max_neighbours, name_i, true, [&](const detail::Trial& t, std::size_t e) {
            const std::size_t k = static_cast<std::size_t>(t.k - 1);
            const std::size_t m = sigmas.size();
            const double d = distances[m];
            const double sd = detail::distance_sigma(model, centre, points[m]);
            sigmas.push_back(sd);
            c.neighbour_sigma[e] = static_cast<float>(sd);
            if (print) {
                Text<16> tt;
                string_utilities::frac_trans_1dig(t.t, tt);
                io::write_fmt(*lun, f_record, static_cast<int>(i) + 1, t.k, t.j, name_i, names[k],
                              padded_whole(detail::value_text(d, sd), 12), tt, t.xr);
            }
            const detail::Bond_Item bond{&at_i, &a.atoms[k], t.j, t.t, d, sd};
            if (lun_cons) detail::restraints_bond(restraints, spg, bond);
            if (lun_cif) detail::cif_bond(cif, bond);
        });
        if (!room) return;  // the restraint file stays as written so far
        if (!(dangl > 0.001F)) continue;

        if (lun_cons) detail::restraints_atom(restraints, at_i);
        if (print) detail::write_angle_heading(*lun, name_i, xo);
        detail::for_each_pair(distances, dangl, [&](int p, int q) {
            const auto up = static_cast<std::size_t>(p), uq = static_cast<std::size_t>(q);
            const std::size_t ep = c.nb(i, up), eq = c.nb(i, uq);
            const std::string& name1 = names[static_cast<std::size_t>(c.neighbour_index[ep] - 1)];
            const std::string& name2 = names[static_cast<std::size_t>(c.neighbour_index[eq] - 1)];
            const detail::Sigma_Point &pp = points[up], &pq = points[uq];
            const double d13 = detail::point_distance(model, pq, pp);
            if (d13 < 0.0001) return;
            const double s13 = detail::distance_sigma(model, pq, pp);
            const detail::Angle_Sigma at_vertex = detail::angle_sigma(model, centre, pp, pq);
            const detail::Angle_Sigma at_q = detail::angle_sigma(model, pq, centre, pp);
            const detail::Angle_Sigma at_p = detail::angle_sigma(model, pp, centre, pq);
            if (print) {
                io::write_fmt(*lun, f_triangle, "     Atm-1   Atm-2   Atm-3           ",
                              padded_whole(" d12 =" + detail::value_text(distances[up], sigmas[up]), 21),
                              padded_whole("  d23 =" + detail::value_text(distances[uq], sigmas[uq]), 21),
                              padded_whole("   d13 =" + detail::value_text(d13, s13), 21));
                io::write_fmt(*lun, f_angles, name1, name_i, name2,
                              padded_whole(detail::value_text(at_vertex.angle, at_vertex.sigma), 12), name_i, name2,
                              name1, padded_whole(detail::value_text(at_q.angle, at_q.sigma), 12), name_i, name1, name2,
                              padded_whole(detail::value_text(at_p.angle, at_p.sigma), 12), name1, neighbours[up].xr,
                              name2, neighbours[uq].xr);
            }
            const detail::Angle_Item g{&at_i, &a.atoms[static_cast<std::size_t>(c.neighbour_index[ep] - 1)],
                                       &a.atoms[static_cast<std::size_t>(c.neighbour_index[eq] - 1)], name_i, name1, name2,
                                       c.neighbour_op[ep], c.neighbour_op[eq], c.neighbour_translation[ep],
                                       c.neighbour_translation[eq], at_vertex.angle, at_p.angle, at_q.angle,
                                       at_vertex.sigma, at_p.sigma, at_q.sigma};
            if (lun_cons) detail::restraints_angle(restraints, spg, g);
            if (lun_cif) detail::cif_angle(cif, g);
        });
    }
    closing();
}

}  // namespace zept::geometry_calc
