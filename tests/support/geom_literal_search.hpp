// The neighbour searches of the geometry module written as the exhaustive
// loops they stand for: every atom k, every operator j, every lattice
// translation T1, T2, T3 and every lattice point L, with the box test, the
// repeat test and the distance limits in that order.  The tests and the
// benchmark hold the library's searches against these loops.
//
// Two positions are one point when they lie within coincident_distance
// (angstrom) of each other; an image is within dmax when its distance is at
// most dmax plus its dmax_allowance.  The box, only a first sieve here, is
// 0.05 angstrom wider than dmax, more than any allowance.
#pragma once

#include "zept_atom_mod.hpp"
#include "zept_cryst_types.hpp"
#include "zept_geom_calc.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace geom_literal {

using namespace zept;

struct Neighbour {
    int k = 0, j = 0;
    Vec3f t{}, xr{};
    float d = 0.0F, s = 0.0F;
    double exact = 0.0;  // on sites: the distance in double precision, which the listing prints
};

enum class Distance { extended, with_sigma };

struct Search {
    int nops = 1;        // operators 1..nops of the group
    int nlat = 1;        // lattice points 1..nlat
    Vec3i range{};       // T_a from -range_a to range_a
    Distance distance = Distance::extended;
    bool use_ops = true;  // false: the positions are taken as they are (atoms of the cell)
    int capacity = 1 << 30;  // neighbours one row holds: a row that would pass it ends the search
    bool row_only = false;   // ... or only that row
    // Test each axis of the box as soon as its translation is chosen (for
    // some lattice point): the same trials pass, and a wide range costs
    // little.  Off, every translation reaches the innermost loop.
    bool axis_first = false;
    // The tables' atoms on their sites: the positions are this model's
    // sites rounded, the search reaches twice the allowance beyond dmax, and
    // a neighbour it takes is kept when its distance from the sites in
    // double precision lies within the limits.
    const geometry_calc::detail::Sigma_Model* sites = nullptr;
};

// A translation range that holds every translation the box lets through:
// an image R x + t + c lies within r m + 2 of the origin (m the largest
// coordinate, r the largest row sum of |R|), the atom within m, and the box
// reaches dmax / (plane spacing) further.
inline Vec3i covering_range(float dmax, const crystal_metrics::Cell_Type& cell,
                            const crystallographic_symmetry::Space_Group_Type& spg, const std::vector<Vec3f>& x,
                            int nops) {
    double m = 0.0;
    for (const Vec3f& v : x)
        for (float c : v)
            if (std::isfinite(c)) m = std::max(m, static_cast<double>(std::fabs(c)));
    int r = 1;
    for (int j = 0; j < nops; ++j)
        for (const auto& row : spg.ops[static_cast<std::size_t>(j)].rot)
            r = std::max(r, std::abs(row[0]) + std::abs(row[1]) + std::abs(row[2]));
    Vec3i n;
    for (int a = 0; a < 3; ++a)
        n[a] = static_cast<int>(std::ceil((r + 1) * m + 2.0 + static_cast<double>(dmax) * cell.rec_cell[a])) + 1;
    return n;
}

// A trial position of the loops that passed the box test.
struct Trial {
    int k = 0, j = 0;
    Vec3f t{}, xr{};
};

// For each atom i, the trials of the loops that pass the box test, in the
// order of the loops (the tests that follow it, which depend on what was
// taken before, are accept's).
inline std::vector<std::vector<Trial>> box_trials(float dmax_given, const crystal_metrics::Cell_Type& cell,
                                                  const crystallographic_symmetry::Space_Group_Type& spg,
                                                  const std::vector<Vec3f>& x, const Search& p) {
    const float dmax = dmax_given + 0.05F;  // the sieve's
    const Vec3f dd{1.0F / cell.rec_cell[0], 1.0F / cell.rec_cell[1], 1.0F / cell.rec_cell[2]};
    auto centring = [&](int L, int a) { return p.nlat > 1 ? spg.centring_vectors[L - 1][a] : 0.0F; };
    std::vector<std::vector<Trial>> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const Vec3f xo = x[i];
        for (std::size_t k = 0; k < x.size(); ++k)
            for (int j = 1; j <= p.nops; ++j) {
                const Vec3f xj = p.use_ops ? crystallographic_symmetry::applyso(spg.ops[j - 1], x[k]) : x[k];
                // The box test along axis a for the translation T, for some lattice point.
                std::array<std::vector<char>, 3> axis_in_box;
                for (int a = 0; a < 3; ++a) {
                    axis_in_box[a].assign(static_cast<std::size_t>(2 * p.range[a] + 1), 1);
                    if (!p.axis_first) continue;
                    for (int T = -p.range[a]; T <= p.range[a]; ++T) {
                        bool in = false;
                        for (int L = 1; L <= p.nlat && !in; ++L) {
                            const float t = static_cast<float>(T) + centring(L, a);
                            in = !(std::fabs((xj[a] + t) - xo[a]) * dd[a] > dmax);
                        }
                        axis_in_box[a][static_cast<std::size_t>(T + p.range[a])] = in;
                    }
                }
                auto passes = [&](int a, int T) { return axis_in_box[a][static_cast<std::size_t>(T + p.range[a])] != 0; };
                for (int t1 = -p.range[0]; t1 <= p.range[0]; ++t1)
                    if (passes(0, t1))
                    for (int t2 = -p.range[1]; t2 <= p.range[1]; ++t2)
                        if (passes(1, t2))
                        for (int t3 = -p.range[2]; t3 <= p.range[2]; ++t3)
                            if (passes(2, t3))
                            for (int L = 1; L <= p.nlat; ++L) {
                                Vec3f t{}, xr{};
                                const int tt[3] = {t1, t2, t3};
                                bool out_of_box = false;
                                for (int a = 0; a < 3; ++a) {
                                    t[a] = static_cast<float>(tt[a]) + centring(L, a);
                                    xr[a] = xj[a] + t[a];
                                    if (std::fabs(xr[a] - xo[a]) * dd[a] > dmax) out_of_box = true;
                                }
                                if (!out_of_box) out[i].push_back({static_cast<int>(k) + 1, j, t, xr});
                            }
            }
    }
    return out;
}

// The rows of the loops from their trials: the repeat test against the
// positions taken from the same atom (x_o first), the distance limits (on
// sites, those of the search and then those of the exact distance) and
// the capacity.  Row i holds the neighbours of atom i in the order the loops
// take them; with uncertainties, those of each neighbour's atom carried
// through its operator (the library's propagation: these loops stand for
// the search, not for the uncertainties).
inline std::vector<std::vector<Neighbour>> accept(const std::vector<std::vector<Trial>>& trials, float dmax,
                                                  const crystal_metrics::Cell_Type& cell,
                                                  const crystallographic_symmetry::Space_Group_Type& spg,
                                                  const std::vector<Vec3f>& x, const std::vector<Vec3f>& x_std,
                                                  const Search& p) {
    std::array<Mat3f, 6> deriv{};
    crystal_metrics::get_deriv_orth_cell(cell, deriv, "A");
    geometry_calc::detail::Sigma_Model model;
    atom_typedef::Atom_List_Type atoms;
    if (p.sites) {
        model = *p.sites;
    } else if (p.distance == Distance::with_sigma) {
        atom_typedef::allocate_atom_list(static_cast<int>(x.size()), atoms);
        for (std::size_t k = 0; k < x.size(); ++k) {
            atoms.atoms[k].x = x[k];
            atoms.atoms[k].x_std = x_std[k];
        }
        geometry_calc::detail::sigma_model(cell, spg, atoms, model);
    }
    const double edges = geometry_calc::detail::edge_sum(cell.Cr_Orth_cel);
    // The Cartesian length of a fractional difference, in extended precision.
    auto length = [&](const Vec3f& f) {
        Vec3f v{};
        for (int b = 0; b < 3; ++b)
            for (int a = 0; a < 3; ++a) v[a] += cell.Cr_Orth_cel[a][b] * f[b];
        long double s = 0.0L;
        for (int a = 0; a < 3; ++a) s += static_cast<long double>(v[a]) * v[a];
        return std::sqrt(s);
    };
    constexpr float same = geometry_calc::coincident_distance;
    std::vector<std::vector<Neighbour>> rows(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const Vec3f xo = x[i];
        std::vector<Vec3f> list;
        int k = 0;
        for (const Trial& tr : trials[i]) {
            if (tr.k != k) {
                k = tr.k;
                list.assign(1, xo);
            }
            const auto again = [&](const Vec3f& u) {
                return length({u[0] - tr.xr[0], u[1] - tr.xr[1], u[2] - tr.xr[2]}) <= same;
            };
            if (std::any_of(list.begin() + 1, list.end(), again)) continue;
            // x_o itself, and the limit at dmax with its allowance.
            const double allowance = geometry_calc::detail::dmax_allowance(
                edges, geometry_calc::detail::coordinate_size(x[static_cast<std::size_t>(tr.k - 1)]),
                geometry_calc::detail::coordinate_size(xo));
            const double limit = static_cast<double>(dmax) + (p.sites ? 2.0 : 1.0) * allowance;
            Neighbour nb{tr.k, tr.j, tr.t, tr.xr, 0.0F, 0.0F};
            const Mat3i identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
            const geometry_calc::detail::Sigma_Point centre{i, &identity, model.sites.empty() ? Vec3d{} : model.sites[i].x};
            auto point = [&] {
                return geometry_calc::detail::sigma_point(model, spg, static_cast<std::size_t>(tr.k - 1), tr.j - 1, tr.t);
            };
            if (p.distance == Distance::extended) {
                const long double d = length({tr.xr[0] - xo[0], tr.xr[1] - xo[1], tr.xr[2] - xo[2]});
                if (!(d > same && (d <= dmax || d <= static_cast<long double>(limit)))) continue;
                nb.d = static_cast<float>(d);
            } else {
                const Vec3f none{};
                geometry_calc::distance_and_sigma(cell, deriv, xo, tr.xr, none, none, nb.d, nb.s);
                nb.s = static_cast<float>(geometry_calc::detail::distance_sigma(model, centre, point()));
                if (!(nb.d > same && (nb.d <= dmax || nb.d <= static_cast<float>(limit)))) continue;
            }
            if (p.sites) {
                // Taken by the search: a later trial that repeats it is dropped,
                // whatever its exact distance.
                list.push_back(tr.xr);
                nb.exact = geometry_calc::detail::point_distance(model, centre, point());
                if (!(nb.exact > same && (nb.exact <= dmax || nb.exact <= static_cast<double>(dmax) + allowance)))
                    continue;
                nb.d = static_cast<float>(nb.exact);
            }
            if (static_cast<int>(rows[i].size()) == p.capacity) {
                if (p.row_only) break;
                return rows;
            }
            if (!p.sites) list.push_back(tr.xr);
            rows[i].push_back(nb);
        }
    }
    return rows;
}

// The loops whole: the neighbours of every atom.
inline std::vector<std::vector<Neighbour>> search(float dmax, const crystal_metrics::Cell_Type& cell,
                                                  const crystallographic_symmetry::Space_Group_Type& spg,
                                                  const std::vector<Vec3f>& x, const std::vector<Vec3f>& x_std,
                                                  const Search& p) {
    return accept(box_trials(dmax, cell, spg, x, p), dmax, cell, spg, x, x_std, p);
}

}  // namespace geom_literal
