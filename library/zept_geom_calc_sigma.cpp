// Distances with their standard uncertainties, and the distance and angle
// table with uncertainties.
#include "zept_geom_calc.hpp"

#include "zept_io.hpp"
#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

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
// of a distance's uncertainty is at most G_k sigma_k (G_k bounding
// |deriv_k delta| / distance) or H_j sigma_j (H_j = the largest
// sum_i a_i |R_ij| of the operators bounding |u R| for a unit vector u),
// and the uncertainty at most a few times the root T of their squares (an
// atom's terms add over its two ends, a special position's tied
// coordinates follow its free ones at most twice as far).  An angle's uncertainty divides by
// the sides (above 0.01) and the third side (above 0.0001): all stay below
// 1e20 while D root(T) is at most 1e12.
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

}  // namespace

std::string detail::value_text(float v, float s) {
    Text<20> t;
    string_utilities::setnum_std(v, s, t);
    return t.str();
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

namespace {

Vec3d to_cartesian(const Mat3d& m, const Vec3d& x) {
    Vec3d c{};
    for (int i = 0; i < 3; ++i) c[i] = m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2];
    return c;
}

double dot3(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The third side of a triangle, from x0 to x1, as distance_and_sigma forms it.
float third_side(const Mat3f& orth, const Vec3f& x0, const Vec3f& x1) {
    return crystal_metrics::detail::length_ext(mat_vec(orth, Vec3f{x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]}));
}

// The displacement of an atom at x with uncertainties s, as a matrix E
// (displacement = E times independent unit errors).  Its site's operators
// (those that map x onto itself modulo the lattice) average to the
// projector P onto the displacements that keep it on its site; of rank r.
// The first r coordinates whose block of P is invertible are the free ones:
// a displacement of the site is B times them, B = P(:,F) P(F,F)^-1, and
// column f of E is column f of B times s(f).
Mat3d site_errors(const Mat3d& orth, const crystallographic_symmetry::Space_Group_Type& spg, const Vec3f& x,
                  const Vec3f& s) {
    Mat3d e{};
    Mat3d p{};
    int n = 0;
    const int nops = std::clamp(spg.multiplicity, 1, crystallographic_symmetry::max_ops);
    const Vec3d xd{x[0], x[1], x[2]};
    for (int o = 0; o < nops; ++o) {
        const auto& op = spg.ops[static_cast<std::size_t>(o)];
        Vec3d d{};
        for (int i = 0; i < 3; ++i) {
            d[i] = op.rot[i][0] * xd[0] + op.rot[i][1] * xd[1] + op.rot[i][2] * xd[2] + op.tr[i] - xd[i];
            d[i] -= std::nearbyint(d[i]);
        }
        const Vec3d c = to_cartesian(orth, d);
        if (std::sqrt(dot3(c, c)) > static_cast<double>(coincident_distance)) continue;
        ++n;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) p[i][j] += op.rot[i][j];
    }
    if (n <= 1) {
        for (int i = 0; i < 3; ++i) e[i][i] = s[i];
        return e;
    }
    for (auto& row : p)
        for (double& v : row) v /= n;
    const int r = static_cast<int>(std::lround(p[0][0] + p[1][1] + p[2][2]));
    if (r <= 0) return e;
    if (r >= 3) {
        for (int i = 0; i < 3; ++i) e[i][i] = s[i];
        return e;
    }
    if (r == 1) {
        for (int f = 0; f < 3; ++f)
            if (std::fabs(p[f][f]) > 1.0e-6) {
                for (int i = 0; i < 3; ++i) e[i][f] = p[i][f] / p[f][f] * s[f];
                return e;
            }
        return e;
    }
    for (const auto& [f, g] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
        const double det = p[f][f] * p[g][g] - p[f][g] * p[g][f];
        if (std::fabs(det) <= 1.0e-6) continue;
        // B(:, f) and B(:, g): columns f, g of P times the inverse of P(F,F).
        const double inv[2][2] = {{p[g][g] / det, -p[f][g] / det}, {-p[g][f] / det, p[f][f] / det}};
        for (int i = 0; i < 3; ++i) {
            e[i][f] = (p[i][f] * inv[0][0] + p[i][g] * inv[1][0]) * s[f];
            e[i][g] = (p[i][f] * inv[0][1] + p[i][g] * inv[1][1]) * s[g];
        }
        return e;
    }
    return e;
}

// One arm of a quantity: its first-order change is grad . d(M (to - from)),
// grad Cartesian.
struct Arm {
    const detail::Sigma_Point* from = nullptr;
    const detail::Sigma_Point* to = nullptr;
    Vec3d grad{};
};

// The variance of the quantity whose arms are given.  The terms of one atom
// (an atom at both ends, or an image and its atom) add before they are
// squared; what cancels to rounding (to 1e-6 of its parts: the same
// displacement seen through two operators) is none.
double variance(const detail::Sigma_Model& m, std::span<const Arm> arms) {
    constexpr double cancelled = 1.0e-6;
    std::array<std::size_t, 4> atoms{};
    std::array<Vec3d, 4> grad{};
    std::array<double, 4> part{};
    std::size_t n = 0;
    auto add = [&](const detail::Sigma_Point& p, const Vec3d& gf, double sign) {
        std::size_t k = 0;
        while (k < n && atoms[k] != p.atom) ++k;
        if (k == n) {
            atoms[n] = p.atom;
            grad[n] = {};
            part[n] = 0.0;
            ++n;
        }
        for (int j = 0; j < 3; ++j) {
            // Through the rotation: d(R x)/dx = R.
            const double g = sign * ((*p.rot)[0][j] * gf[0] + (*p.rot)[1][j] * gf[1] + (*p.rot)[2][j] * gf[2]);
            grad[k][j] += g;
            part[k] = std::max(part[k], std::fabs(g));
        }
    };
    std::array<double, 6> cell{}, cell_part{};
    for (const Arm& a : arms) {
        Vec3d gf{};  // with respect to the fractional coordinates of `to`
        for (int j = 0; j < 3; ++j) gf[j] = m.orth[0][j] * a.grad[0] + m.orth[1][j] * a.grad[1] + m.orth[2][j] * a.grad[2];
        add(*a.to, gf, 1.0);
        add(*a.from, gf, -1.0);
        const Vec3d delta{a.to->x[0] - a.from->x[0], a.to->x[1] - a.from->x[1], a.to->x[2] - a.from->x[2]};
        for (int k = 0; k < 6; ++k) {
            if (m.cell_std[k] == 0.0) continue;
            const double g = dot3(a.grad, to_cartesian(m.deriv[k], delta));
            cell[k] += g;
            cell_part[k] = std::max(cell_part[k], std::fabs(g));
        }
    }
    double var = 0.0;
    for (int k = 0; k < 6; ++k)
        if (std::fabs(cell[k]) > cancelled * cell_part[k]) var += (cell[k] * m.cell_std[k]) * (cell[k] * m.cell_std[k]);
    for (std::size_t k = 0; k < n; ++k) {
        const Vec3d& g = grad[k];
        if (!(std::max({std::fabs(g[0]), std::fabs(g[1]), std::fabs(g[2])}) > cancelled * part[k])) continue;
        const Mat3d& e = m.errors[atoms[k]];
        for (int c = 0; c < 3; ++c) {
            const double v = g[0] * e[0][c] + g[1] * e[1][c] + g[2] * e[2][c];
            var += v * v;
        }
    }
    return var;
}

}  // namespace

void detail::sigma_model(const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& a,
                         Sigma_Model& m) {
    std::array<Mat3f, 6> deriv{};
    crystal_metrics::get_deriv_orth_cell(cell, deriv, cell.cart_frame.view());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            m.orth[i][j] = cell.Cr_Orth_cel[i][j];
            for (int k = 0; k < 6; ++k) m.deriv[k][i][j] = deriv[k][i][j];
        }
    for (int k = 0; k < 3; ++k) {
        m.cell_std[k] = cell.cell_std[k];
        m.cell_std[k + 3] = cell.angles_std[k] * 0.017453292519943295;
    }
    const std::size_t n = atom_typedef::held_atoms(a);
    m.errors.resize(n);
    for (std::size_t k = 0; k < n; ++k) m.errors[k] = site_errors(m.orth, spg, a.atoms[k].x, a.atoms[k].x_std);
}

detail::Sigma_Point detail::sigma_point(const Space_Group_Type& spg, const Atom_List_Type& a, std::size_t k, int op,
                                        const Vec3f& t) {
    const auto& o = spg.ops[static_cast<std::size_t>(op)];
    const Vec3f& x = a.atoms[k].x;
    Sigma_Point p{k, &o.rot, {}};
    for (int i = 0; i < 3; ++i)
        p.x[i] = static_cast<double>(o.rot[i][0]) * x[0] + static_cast<double>(o.rot[i][1]) * x[1] +
                 static_cast<double>(o.rot[i][2]) * x[2] + static_cast<double>(o.tr[i]) + static_cast<double>(t[i]);
    return p;
}

double detail::distance_sigma(const Sigma_Model& m, const Sigma_Point& p0, const Sigma_Point& p1) {
    const Vec3d v = to_cartesian(m.orth, {p1.x[0] - p0.x[0], p1.x[1] - p0.x[1], p1.x[2] - p0.x[2]});
    const double d = std::sqrt(dot3(v, v));
    const Arm arm{&p0, &p1, {v[0] / d, v[1] / d, v[2] / d}};
    return std::sqrt(variance(m, std::span(&arm, 1)));
}

double detail::angle_sigma(const Sigma_Model& m, const Sigma_Point& vertex, const Sigma_Point& p, const Sigma_Point& q) {
    constexpr double degrees = 57.29577951308232;
    auto arm = [&](const Sigma_Point& e) {
        return to_cartesian(m.orth, {e.x[0] - vertex.x[0], e.x[1] - vertex.x[1], e.x[2] - vertex.x[2]});
    };
    const Vec3d u = arm(p), w = arm(q);
    const double lu = std::sqrt(dot3(u, u)), lw = std::sqrt(dot3(w, w)), uw = dot3(u, w);
    // The parts of w across u and of u across w.
    Vec3d wu{}, uu{};
    for (int i = 0; i < 3; ++i) {
        wu[i] = w[i] - uw / (lu * lu) * u[i];
        uu[i] = u[i] - uw / (lw * lw) * w[i];
    }
    const double lwu = std::sqrt(dot3(wu, wu)), luu = std::sqrt(dot3(uu, uu));
    if (lwu > 1.0e-7 * lw && luu > 1.0e-7 * lu) {
        // The angle opens as u turns away from w and w away from u.
        std::array<Arm, 2> arms{Arm{&vertex, &p, {}}, Arm{&vertex, &q, {}}};
        for (int i = 0; i < 3; ++i) {
            arms[0].grad[i] = -wu[i] / lwu / lu;
            arms[1].grad[i] = -uu[i] / luu / lw;
        }
        return degrees * std::sqrt(variance(m, arms));
    }
    // A straight angle (or one of 0): its bend across the line, in each of
    // two directions perpendicular to it.
    const Vec3d a{u[0] / lu, u[1] / lu, u[2] / lu};
    const int s = std::fabs(a[0]) <= std::fabs(a[1]) && std::fabs(a[0]) <= std::fabs(a[2]) ? 0
                  : std::fabs(a[1]) <= std::fabs(a[2])                                 ? 1
                                                                                      : 2;
    Vec3d n1{};
    n1[s] = 1.0;
    for (int i = 0; i < 3; ++i) n1[i] -= a[s] * a[i];
    const double l1 = std::sqrt(dot3(n1, n1));
    for (double& v : n1) v /= l1;
    const Vec3d n2{a[1] * n1[2] - a[2] * n1[1], a[2] * n1[0] - a[0] * n1[2], a[0] * n1[1] - a[1] * n1[0]};
    const double sense = uw < 0.0 ? 1.0 : -1.0;
    double var = 0.0;
    for (const Vec3d& nv : {n1, n2}) {
        std::array<Arm, 2> arms{Arm{&vertex, &p, {}}, Arm{&vertex, &q, {}}};
        for (int i = 0; i < 3; ++i) {
            arms[0].grad[i] = nv[i] / lu;
            arms[1].grad[i] = sense * nv[i] / lw;
        }
        var += variance(m, arms);
    }
    return degrees * std::sqrt(0.5 * var);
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
    detail::Sigma_Model model;
    detail::sigma_model(cell, spg, a, model);
    std::vector<detail::Sigma_Point> points;  // the neighbours of one atom, in their order
    for (std::size_t i = 0; i < n; ++i) {
        const atom_typedef::Atom_Type& at_i = a.atoms[i];
        const Vec3f xo = at_i.x;
        const detail::Sigma_Point centre{i, &identity, {xo[0], xo[1], xo[2]}};
        const Text<5> name_i = shifted_name(at_i);
        if (print) detail::write_atom_heading(*lun, dmax, name_i, xo, columns_sigma);
        const std::vector<detail::Trial>& neighbours = detail::box_search_neighbours(work, xo, detail::Limits::single);
        points.clear();
        const bool room = detail::fill_row(i, neighbours, c.max_neighbours, name_i, true, [&](const detail::Trial& t, std::size_t e) {
            const atom_typedef::Atom_Type& at_k = a.atoms[static_cast<std::size_t>(t.k - 1)];
            // d is t.d, the distance the limits were tested on.
            const float d = t.d;
            points.push_back(detail::sigma_point(spg, a, static_cast<std::size_t>(t.k - 1), t.j - 1, t.t));
            const float sd = static_cast<float>(detail::distance_sigma(model, centre, points.back()));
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
            const float d13 = third_side(cell.Cr_Orth_cel, xq, xp);
            if (d13 < 0.0001F) return;
            const detail::Sigma_Point &pp = points[static_cast<std::size_t>(p)], &pq = points[static_cast<std::size_t>(q)];
            const float s13 = static_cast<float>(detail::distance_sigma(model, pq, pp));
            const float ang_i = detail::angle_at(cell.Cr_Orth_cel, xo, xp, xq);
            const float ang_2 = detail::angle_at(cell.Cr_Orth_cel, xq, xo, xp);
            const float ang_1 = (180.0F - ang_2) - ang_i;
            const auto sig_i = static_cast<float>(detail::angle_sigma(model, centre, pp, pq));
            const auto sig_2 = static_cast<float>(detail::angle_sigma(model, pq, centre, pp));
            const auto sig_1 = static_cast<float>(detail::angle_sigma(model, pp, centre, pq));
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
