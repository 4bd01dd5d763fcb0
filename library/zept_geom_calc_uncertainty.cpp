// The standard uncertainties of the distance and angle table: how each atom
// may move on its site, how the cell may change under the group's symmetry,
// and the first-order propagation of both into a distance or an angle.
#include "zept_geom_calc.hpp"

#include "zept_math_3d.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <span>

namespace zept::geometry_calc::detail {

namespace {

using crystal_metrics::Cell_Type;
using crystallographic_symmetry::Space_Group_Type;

constexpr double radian = std::numbers::pi / 180.0;

// Dependence, relative to the largest element: rows or columns of a
// projector (whose elements are ratios of small whole numbers, or their
// images through the cell's metric) are either independent or equal to
// rounding.
constexpr double dependent = 1.0e-6;

// A first-order change smaller than this part of the terms it sums is
// rounding: the same motion seen through two images, or the change of an
// angle of a cubic cell with its one length.
constexpr double cancelled = 1.0e-9;

template <int N>
using Square = std::array<std::array<double, N>, N>;

double dot3(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3f rounded(const Vec3d& x) { return {static_cast<float>(x[0]), static_cast<float>(x[1]), static_cast<float>(x[2])}; }

// Gauss-Jordan inverse of the leading n by n block of a, with partial
// pivoting; false when a pivot vanishes beside the largest element.
template <int N>
bool invert(Square<N>& a, int n) {
    double largest = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) largest = std::max(largest, std::fabs(a[i][j]));
    Square<N> inv{};
    for (int i = 0; i < n; ++i) inv[i][i] = 1.0;
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        if (!(std::fabs(a[p][c]) > dependent * largest)) return false;
        std::swap(a[p], a[c]);
        std::swap(inv[p], inv[c]);
        const double d = a[c][c];
        for (int j = 0; j < n; ++j) {
            a[c][j] /= d;
            inv[c][j] /= d;
        }
        for (int r = 0; r < n; ++r) {
            if (r == c || a[r][c] == 0.0) continue;
            const double f = a[r][c];
            for (int j = 0; j < n; ++j) {
                a[r][j] -= f * a[c][j];
                inv[r][j] -= f * inv[c][j];
            }
        }
    }
    a = inv;
    return true;
}

// The vectors v[0..N) (each of length n) taken in order when independent of
// those taken before, orthonormalised; returns how many, their indices in
// `taken` and the orthonormal vectors in `basis`.
template <int N>
int independent(const Square<N>& v, int n, std::array<int, N>& taken, Square<N>& basis) {
    auto length = [n](const std::array<double, N>& w) {
        return std::sqrt(std::inner_product(w.begin(), w.begin() + n, w.begin(), 0.0));
    };
    double largest = 0.0;
    for (int i = 0; i < n; ++i) largest = std::max(largest, length(v[i]));
    int r = 0;
    for (int i = 0; i < n; ++i) {
        std::array<double, N> w = v[i];
        for (int pass = 0; pass < 2; ++pass)
            for (int k = 0; k < r; ++k) {
                const double c = std::inner_product(w.begin(), w.begin() + n, basis[k].begin(), 0.0);
                for (int j = 0; j < n; ++j) w[j] -= c * basis[k][j];
            }
        const double len = length(w);
        if (!(len > dependent * largest)) continue;
        for (int j = 0; j < n; ++j) basis[r][j] = w[j] / len;
        taken[r++] = i;
    }
    return r;
}

// The motions that the projector p (n by n) allows, as the coordinates that
// carry them: coordinate i is free when its row of p is independent of the
// rows of the free coordinates before it, so that the first of x, y, z (or
// of a, b, c, alpha, beta, gamma) that can move is the one that moves.
// Returns their number r; index[f] is free coordinate f, and column f of
// motion (n by r) the change of every coordinate when free coordinate f
// moves by one and the others do not.  -1 when p is too far from a
// projector to tell.
template <int N>
int free_coordinates(const Square<N>& p, int n, std::array<int, N>& index, Square<N>& motion) {
    // An orthonormal basis of the motions, from the columns of p.
    Square<N> columns{}, span{};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) columns[j][i] = p[i][j];
    std::array<int, N> unused{};
    const int r = independent<N>(columns, n, unused, span);
    // Its rows, in coordinate order: the free coordinates.
    Square<N> rows{}, row_span{};
    for (int i = 0; i < n; ++i)
        for (int f = 0; f < r; ++f) rows[i][f] = span[f][i];
    std::array<int, N> taken{};
    const int free = independent<N>(rows, n, taken, row_span);
    if (free != r) return -1;
    // motion = V V(F,:)^-1, V the basis as columns.
    Square<N> vf{};
    for (int f = 0; f < r; ++f)
        for (int g = 0; g < r; ++g) vf[f][g] = span[g][taken[f]];
    if (!invert<N>(vf, r)) return -1;
    motion = {};
    for (int i = 0; i < n; ++i)
        for (int f = 0; f < r; ++f)
            for (int g = 0; g < r; ++g) motion[i][f] += span[g][i] * vf[g][f];
    // What is left of a coordinate that does not move is rounding.
    for (int i = 0; i < n; ++i)
        for (int f = 0; f < r; ++f)
            if (std::fabs(motion[i][f]) < dependent) motion[i][f] = 0.0;
    index = taken;
    return r;
}

// The nearest whole number (halves to even) of v, |v| < 2^51, without a
// call: the sites and the images of every table round many numbers.
inline double nearest_whole(double v) {
    constexpr double shift = 0x1.8p52;
    return (v + shift) - shift;
}

// An operator's translation as the fraction it stands for: the group
// record keeps 2/3 as 0.666667, which would lift a position off the
// symmetry that holds it.  Translations that are no multiple of 1/48 are
// taken as they are; a lattice translation is its own fraction.
inline double exact_translation(float t) {
    const double v = t;
    if (!(std::fabs(v) < 0x1p40) || v == nearest_whole(v)) return v;
    const double k = nearest_whole(v * 48.0);
    return std::fabs(v * 48.0 - k) < 1.0e-3 ? k / 48.0 : v;
}

int operator_count(const Space_Group_Type& spg) {
    return std::clamp(spg.multiplicity, 0, crystallographic_symmetry::max_ops);
}

// The metric as (G11, G22, G33, G23, G13, G12), in the order of the cell
// constants a, b, c, alpha, beta, gamma that they follow.
constexpr std::array<std::array<int, 2>, 6> metric_element{{{0, 0}, {1, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}};

std::array<double, 6> metric_of(const std::array<double, 6>& p) {
    return {p[0] * p[0], p[1] * p[1], p[2] * p[2], p[1] * p[2] * std::cos(p[3]), p[0] * p[2] * std::cos(p[4]),
            p[0] * p[1] * std::cos(p[5])};
}

// The cell as the group keeps it, in double precision: Cr_Orth_cel (x
// along a: distances and angles are the same in every Cartesian frame) and
// its derivatives with respect to a, b, c, alpha, beta, gamma (radians), of
// the constants p.
void orth_and_derivatives(const std::array<double, 6>& p, Mat3d& orth, std::array<Mat3d, 6>& deriv) {
    const double a = p[0], b = p[1], c = p[2];
    const double ca = std::cos(p[3]), cb = std::cos(p[4]), cg = std::cos(p[5]);
    const double sa = std::sin(p[3]), sb = std::sin(p[4]), sg = std::sin(p[5]);
    const double w = std::sqrt(std::max(0.0, 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg));
    orth = {{{a, b * cg, c * cb}, {0.0, b * sg, c * (ca - cb * cg) / sg}, {0.0, 0.0, c * w / sg}}};
    deriv = {};
    deriv[0][0][0] = 1.0;
    deriv[1][0][1] = cg;
    deriv[1][1][1] = sg;
    deriv[2][0][2] = cb;
    deriv[2][1][2] = (ca - cb * cg) / sg;
    deriv[2][2][2] = w / sg;
    deriv[3][1][2] = -c * sa / sg;
    deriv[3][2][2] = c / sg * sa * (ca - cb * cg) / w;
    deriv[4][0][2] = -c * sb;
    deriv[4][1][2] = c * sb * cg / sg;
    deriv[4][2][2] = c / sg * sb * (cb - ca * cg) / w;
    deriv[5][0][1] = -b * sg;
    deriv[5][1][1] = b * cg;
    deriv[5][1][2] = c * (cb - ca * cg) / (sg * sg);
    deriv[5][2][2] = c * (sg * (cg - ca * cb) / w * sg - w * cg) / (sg * sg);
}

// The cell's part of the model: the constants the group's rotations keep
// (those given when they already are), the matrices of that cell, and its
// free constants.
void cell_model(const Cell_Type& cell, const Space_Group_Type& spg, Sigma_Model& model) {
    std::array<double, 6> p{};
    for (int k = 0; k < 3; ++k) {
        p[k] = cell.cell[k];
        p[k + 3] = cell.angles[k] * radian;
    }
    // Q: the metric averaged over the rotations, the projector onto the
    // metrics the group keeps (a rotation R keeps G when R^T G R = G).
    Square<6> q{};
    const int nops = operator_count(spg);
    for (int m = 0; m < 6; ++m) {
        Mat3d s{};
        const auto [mi, mj] = metric_element[m];
        s[mi][mj] = s[mj][mi] = 1.0;
        Mat3d avg{};
        for (int o = 0; o < std::max(nops, 1); ++o) {
            const Mat3i r = nops > 0 ? spg.ops[static_cast<std::size_t>(o)].rot : Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    double v = 0.0;
                    for (int k = 0; k < 3; ++k)
                        for (int l = 0; l < 3; ++l) v += r[k][i] * s[k][l] * r[l][j];
                    avg[i][j] += v / std::max(nops, 1);
                }
        }
        for (int e = 0; e < 6; ++e) q[e][m] = avg[metric_element[e][0]][metric_element[e][1]];
    }
    const std::array<double, 6> g = metric_of(p);
    std::array<double, 6> gk{};
    for (int e = 0; e < 6; ++e)
        for (int m = 0; m < 6; ++m) gk[e] += q[e][m] * g[m];
    std::array<double, 6> ideal = p;
    for (int k = 0; k < 3; ++k) ideal[k] = std::sqrt(gk[k]);
    for (int k = 0; k < 3; ++k) {
        const int i = metric_element[k + 3][0], j = metric_element[k + 3][1];
        ideal[k + 3] = std::acos(std::clamp(gk[k + 3] / (ideal[i] * ideal[j]), -1.0, 1.0));
    }
    if (!std::all_of(ideal.begin(), ideal.end(), [](double v) { return std::isfinite(v) && v > 0.0; })) ideal = p;
    for (int k = 0; k < 6; ++k) model.constants[k] = k < 3 ? ideal[k] : ideal[k] / radian;
    orth_and_derivatives(ideal, model.orth, model.deriv);

    // J: the metric's derivatives with respect to the logarithms of the
    // lengths and to the angles, so that both kinds weigh alike; the changes
    // that keep the metric kept are the range of J^-1 Q J.
    Square<6> jac{};
    for (int k = 0; k < 3; ++k) jac[k][k] = 2.0 * ideal[k] * ideal[k];
    for (int k = 0; k < 3; ++k) {
        const int e = k + 3, i = metric_element[e][0], j = metric_element[e][1];
        const double prod = ideal[i] * ideal[j];
        jac[e][i] += prod * std::cos(ideal[e]);
        jac[e][j] += prod * std::cos(ideal[e]);
        jac[e][e] = -prod * std::sin(ideal[e]);
    }
    Square<6> inv = jac;
    std::array<int, 6> index{0, 1, 2, 3, 4, 5};
    Square<6> motion{};
    int r = 6;
    for (int k = 0; k < 6; ++k) motion[k][k] = 1.0;
    if (invert<6>(inv, 6)) {
        Square<6> qj{}, proj{};
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                for (int k = 0; k < 6; ++k) qj[i][j] += q[i][k] * jac[k][j];
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                for (int k = 0; k < 6; ++k) proj[i][j] += inv[i][k] * qj[k][j];
        std::array<int, 6> idx{};
        Square<6> mot{};
        if (const int n = free_coordinates<6>(proj, 6, idx, mot); n > 0) {
            r = n;
            index = idx;
            motion = mot;
        }
    }
    // Back from logarithms to lengths: a length follows the free one it is
    // tied to in proportion to their sizes.
    model.cell.assign(static_cast<std::size_t>(r), {});
    for (int f = 0; f < r; ++f) {
        Sigma_Cell_Parameter& c = model.cell[static_cast<std::size_t>(f)];
        const int free = index[f];
        const double scale = free < 3 ? ideal[free] : 1.0;
        for (int k = 0; k < 6; ++k) c.motion[k] = motion[k][f] * (k < 3 ? ideal[k] : 1.0) / scale;
        c.constant = free;
        c.unit = scale;
        c.std = free < 3 ? cell.cell_std[free] : cell.angles_std[free - 3] * radian;
    }
    model.cell_std = std::any_of(model.cell.begin(), model.cell.end(), [](const Sigma_Cell_Parameter& c) { return c.std != 0.0; });
}

}  // namespace

namespace {

// The group's operators in double precision, the translations as the
// fractions they stand for (exact_translation), once.
std::vector<Sigma_Model::Op> exact_operators(const Space_Group_Type& spg) {
    std::vector<Sigma_Model::Op> ops(static_cast<std::size_t>(operator_count(spg)));
    for (std::size_t o = 0; o < ops.size(); ++o)
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) ops[o].rot[i][j] = spg.ops[o].rot[i][j];
            ops[o].tr[i] = exact_translation(spg.ops[o].tr[i]);
        }
    return ops;
}

// The distances between the lattice planes of each axis, of the cell whose
// matrix is orth: a position that differs by f along axis a lies at least
// f times that far off.
Vec3d plane_spacings(const Mat3d& orth) {
    auto column = [&](int c) { return Vec3d{orth[0][c], orth[1][c], orth[2][c]}; };
    auto cross = [](const Vec3d& u, const Vec3d& v) {
        return Vec3d{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    };
    const double volume = std::fabs(dot3(column(0), cross(column(1), column(2))));
    Vec3d spacing{};
    for (int a = 0; a < 3; ++a) {
        const Vec3d n = cross(column((a + 1) % 3), column((a + 2) % 3));
        spacing[a] = volume / std::sqrt(dot3(n, n));
    }
    return spacing;
}

Sigma_Site site_of(const Mat3d& orth, const Vec3d& spacing, std::span<const Sigma_Model::Op> ops, const Vec3f& x,
                   const Vec3f& s) {
    Sigma_Site site;
    const Vec3d xd{x[0], x[1], x[2]};
    site.x = xd;
    Square<3> p{};
    Vec3d sum{};
    int n = 0;
    for (const Sigma_Model::Op& op : ops) {
        if (&op == ops.data() && op.rot == Mat3d{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}} && op.tr == Vec3d{}) {
            // The identity, first in every group: the atom itself.
            ++n;
            for (int i = 0; i < 3; ++i) {
                sum[i] += xd[i];
                p[i][i] += 1.0;
            }
            continue;
        }
        // An image that lies farther from the atom along one axis than
        // coincident_distance is passed over as soon as that axis shows it:
        // most images, at the first.
        constexpr double tau = coincident_distance;
        Vec3d y{}, d{};
        bool far = false;
        for (int i = 0; i < 3 && !far; ++i) {
            y[i] = op.rot[i][0] * xd[0] + op.rot[i][1] * xd[1] + op.rot[i][2] * xd[2] + op.tr[i];
            d[i] = y[i] - xd[i];
            const double lattice = std::fabs(d[i]) < 0x1p50 ? nearest_whole(d[i]) : std::nearbyint(d[i]);
            y[i] -= lattice;
            d[i] -= lattice;
            far = !(std::fabs(d[i]) * spacing[i] <= tau);
        }
        if (far) continue;
        const Vec3d c = math_3d::mat_vec(orth, d);
        if (!(dot3(c, c) <= tau * tau)) continue;
        ++n;
        for (int i = 0; i < 3; ++i) {
            sum[i] += y[i];
            for (int j = 0; j < 3; ++j) p[i][j] += op.rot[i][j];
        }
    }
    if (n <= 1) {
        // A general position: x, y and z move freely, as they are written.
        site.general = true;
        site.free = 3;
        for (int f = 0; f < 3; ++f) {
            site.std[f] = s[f];
            site.motion[f][f] = 1.0;
        }
        return site;
    }
    // On the site: the mean of the images that fall on the atom, which
    // every operator of the site keeps.
    for (int i = 0; i < 3; ++i) {
        site.x[i] = sum[i] / n;
        for (int j = 0; j < 3; ++j) p[i][j] /= n;
    }
    std::array<int, 3> index{};
    Square<3> motion{};
    site.free = free_coordinates<3>(p, 3, index, motion);
    site.general = site.free < 0;
    if (site.free < 0) {
        // Operators that keep the atom but make no site (it lies between
        // two, within the tolerance of each): it moves as it is written.
        site.x = xd;
        site.free = 3;
        index = {0, 1, 2};
        motion = Square<3>{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    }
    for (int f = 0; f < site.free; ++f) {
        site.std[f] = s[index[f]];
        for (int i = 0; i < 3; ++i) site.motion[i][f] = motion[i][f];
    }
    return site;
}

}  // namespace

Sigma_Site sigma_site(const Mat3d& orth, const Space_Group_Type& spg, const Vec3f& x, const Vec3f& s) {
    return site_of(orth, plane_spacings(orth), exact_operators(spg), x, s);
}

namespace {

// One arm of a quantity: its first-order change is grad . d(M (to - from)),
// grad Cartesian.
struct Arm {
    const Sigma_Point* from = nullptr;
    const Sigma_Point* to = nullptr;
    Vec3d grad{};
};

struct Variance {
    double var = 0.0;
    bool fixed = true;  // no free coordinate or constant changes it at first order
};

// The variance of the quantity whose arms are given: the terms of one atom
// (at both ends, or through several images) add before they are squared,
// as do those of constants the cell ties.  A term far below the sum of the
// magnitudes it adds up from, or below the reference of its kind, is
// rounding: the same motion seen through two images, the change of an
// angle of a cubic cell with its one length, or a motion along a site at
// right angles to the quantity's change.  The reference is the largest
// change that moving any coordinate by one, or changing any length by its
// size or any angle by a radian, could make, whether the site or the cell's
// ties allow it or not: so a quantity that nothing allowed changes (a
// straight angle bent across the plane that holds its atoms) is fixed
// however its terms round.  Whether it is fixed is asked only of angles:
// the cell's terms are then formed even without uncertainties when the
// atoms' all vanish.
Variance variance(const Sigma_Model& m, std::span<const Arm> arms, bool want_fixed) {
    std::array<std::size_t, 4> atoms{};
    std::array<Vec3d, 4> grad{}, part{};
    std::size_t n = 0;
    auto add = [&](const Sigma_Point& p, const Vec3d& gf, double sign) {
        std::size_t k = 0;
        while (k < n && atoms[k] != p.atom) ++k;
        if (k == n) {
            atoms[n] = p.atom;
            grad[n] = {};
            part[n] = {};
            ++n;
        }
        for (int j = 0; j < 3; ++j) {
            // Through the rotation: d(R x)/dx = R.
            const double g = sign * ((*p.rot)[0][j] * gf[0] + (*p.rot)[1][j] * gf[1] + (*p.rot)[2][j] * gf[2]);
            grad[k][j] += g;
            part[k][j] += std::fabs(g);
        }
    };
    for (const Arm& a : arms) {
        Vec3d gf{};  // with respect to the fractional coordinates of `to`
        for (int j = 0; j < 3; ++j) gf[j] = m.orth[0][j] * a.grad[0] + m.orth[1][j] * a.grad[1] + m.orth[2][j] * a.grad[2];
        add(*a.to, gf, 1.0);
        add(*a.from, gf, -1.0);
    }
    // The atoms' terms, per unit of a coordinate.
    Variance v;
    std::array<std::array<double, 3>, 4> g{}, scale{};
    double atom_ref = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const Sigma_Site& s = m.sites[atoms[k]];
        for (int j = 0; j < 3; ++j) atom_ref = std::max(atom_ref, part[k][j]);
        if (s.general) {
            g[k] = grad[k];
            scale[k] = part[k];
        } else {
            for (int f = 0; f < s.free; ++f)
                for (int j = 0; j < 3; ++j) {
                    g[k][f] += grad[k][j] * s.motion[j][f];
                    scale[k][f] += part[k][j] * std::fabs(s.motion[j][f]);
                }
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const Sigma_Site& s = m.sites[atoms[k]];
        for (int f = 0; f < s.free; ++f) {
            if (!(std::fabs(g[k][f]) > cancelled * std::max(scale[k][f], atom_ref))) continue;
            v.fixed = false;
            v.var += (g[k][f] * s.std[f]) * (g[k][f] * s.std[f]);
        }
    }
    if (!m.cell_std && !(want_fixed && v.fixed)) return v;
    // The cell's, per relative change of a length or per radian.
    std::array<double, 6> cell{}, cell_part{};
    double cell_ref = 0.0;
    for (const Arm& a : arms) {
        const Vec3d delta{a.to->x[0] - a.from->x[0], a.to->x[1] - a.from->x[1], a.to->x[2] - a.from->x[2]};
        // Scaling the cell by 1 + e changes the arm by e times itself.
        const Vec3d arm = math_3d::mat_vec(m.orth, delta);
        cell_ref += std::sqrt(dot3(a.grad, a.grad) * dot3(arm, arm));
        for (int k = 0; k < 6; ++k) {
            const double d = dot3(a.grad, math_3d::mat_vec(m.deriv[k], delta));
            cell[k] += d;
            cell_part[k] += std::fabs(d);
        }
    }
    std::array<double, 6> gc{}, sc{};
    for (std::size_t f = 0; f < m.cell.size(); ++f) {
        const Sigma_Cell_Parameter& c = m.cell[f];
        for (int k = 0; k < 6; ++k) {
            gc[f] += c.motion[k] * cell[k];
            sc[f] += std::fabs(c.motion[k]) * cell_part[k];
        }
        cell_ref = std::max(cell_ref, sc[f] * c.unit);
    }
    for (std::size_t f = 0; f < m.cell.size(); ++f) {
        const Sigma_Cell_Parameter& c = m.cell[f];
        if (!(std::fabs(gc[f]) > cancelled * std::max(sc[f], cell_ref / c.unit))) continue;
        v.fixed = false;
        v.var += (gc[f] * c.std) * (gc[f] * c.std);
    }
    return v;
}

// The Cartesian vector from `from` to `to`.
Vec3d arm_of(const Sigma_Model& m, const Sigma_Point& from, const Sigma_Point& to) {
    return math_3d::mat_vec(m.orth, {to.x[0] - from.x[0], to.x[1] - from.x[1], to.x[2] - from.x[2]});
}

// The angle in degrees between u and v: 2 atan2(|a - b|, |a + b|) of their
// unit vectors, exact near 0 and 180 degrees where an arc cosine is not.
double angle_of(const Vec3d& u, const Vec3d& w) {
    const double lu = std::sqrt(dot3(u, u)), lw = std::sqrt(dot3(w, w));
    Vec3d a{}, b{};
    for (int i = 0; i < 3; ++i) {
        a[i] = u[i] / lu - w[i] / lw;
        b[i] = u[i] / lu + w[i] / lw;
    }
    return 180.0 / std::numbers::pi * 2.0 * std::atan2(std::sqrt(dot3(a, a)), std::sqrt(dot3(b, b)));
}

}  // namespace

void sigma_model(const Cell_Type& cell, const Space_Group_Type& spg, const atom_typedef::Atom_List_Type& a,
                 Sigma_Model& m) {
    cell_model(cell, spg, m);
    m.ops = exact_operators(spg);
    const std::size_t n = atom_typedef::held_atoms(a);
    m.sites.clear();
    m.sites.reserve(n);
    const Vec3d spacing = plane_spacings(m.orth);
    for (std::size_t k = 0; k < n; ++k) m.sites.push_back(site_of(m.orth, spacing, m.ops, a.atoms[k].x, a.atoms[k].x_std));
}

Sigma_Point sigma_point(const Sigma_Model& m, const Space_Group_Type& spg, std::size_t k, int op, const Vec3f& t) {
    const Sigma_Model::Op& o = m.ops[static_cast<std::size_t>(op)];
    const Vec3d& x = m.sites[k].x;
    Sigma_Point p{k, &spg.ops[static_cast<std::size_t>(op)].rot, {}};
    // The translation too as the fraction it stands for: it holds the
    // centring vectors of the listings (2/3 in an R lattice).
    for (int i = 0; i < 3; ++i)
        p.x[i] = o.rot[i][0] * x[0] + o.rot[i][1] * x[1] + o.rot[i][2] * x[2] + o.tr[i] + exact_translation(t[i]);
    return p;
}

std::vector<Vec3f> search_sites(const Sigma_Model& m) {
    std::vector<Vec3f> x(m.sites.size());
    for (std::size_t k = 0; k < x.size(); ++k) x[k] = rounded(m.sites[k].x);
    return x;
}

void site_neighbours(const Sigma_Model& m, const Space_Group_Type& spg, const Box_Search& s, std::size_t i,
                     std::vector<Trial>& trials, std::vector<Sigma_Point>* points, std::vector<double>& distances) {
    const Vec3d xo = m.sites[i].x;
    const float size_o = coordinate_size(rounded(xo));
    const double dmax = s.dmax;
    // The model's cell matrix is upper triangular (x along a).
    const Mat3d& g = m.orth;
    if (points) points->resize(trials.size());
    distances.resize(trials.size());
    std::size_t kept = 0;
    for (std::size_t n = 0; n < trials.size(); ++n) {
        const Trial& t = trials[n];
        const std::size_t k = static_cast<std::size_t>(t.k - 1);
        // sigma_point and point_distance, written out: a table forms one for
        // every neighbour.
        const Sigma_Model::Op& o = m.ops[static_cast<std::size_t>(t.j - 1)];
        const Vec3d& x = m.sites[k].x;
        Vec3d y{}, delta{};
        for (int a = 0; a < 3; ++a) {
            // Without a centring vector the translation is whole.
            const double tt = t.L == 1 ? static_cast<double>(t.t[a]) : exact_translation(t.t[a]);
            y[a] = o.rot[a][0] * x[0] + o.rot[a][1] * x[1] + o.rot[a][2] * x[2] + o.tr[a] + tt;
            delta[a] = y[a] - xo[a];
        }
        const Vec3d v{g[0][0] * delta[0] + g[0][1] * delta[1] + g[0][2] * delta[2], g[1][1] * delta[1] + g[1][2] * delta[2],
                      g[2][2] * delta[2]};
        const double d = std::sqrt(dot3(v, v));
        // The limits of the search, on the exact distance: what symmetry
        // makes equal is taken or left alike.
        if (!(d > static_cast<double>(coincident_distance))) continue;
        if (!(d <= dmax) && !(d <= dmax + dmax_allowance(s.edge_sum, s.sizes[k], size_o))) continue;
        if (kept != n) trials[kept] = t;
        trials[kept].d = static_cast<float>(d);
        if (points) (*points)[kept] = {k, &spg.ops[static_cast<std::size_t>(t.j - 1)].rot, y};
        distances[kept++] = d;
    }
    trials.resize(kept);
    if (points) points->resize(kept);
    distances.resize(kept);
}

double point_distance(const Sigma_Model& m, const Sigma_Point& p0, const Sigma_Point& p1) {
    const Vec3d v = arm_of(m, p0, p1);
    return std::sqrt(dot3(v, v));
}

double point_angle(const Sigma_Model& m, const Sigma_Point& vertex, const Sigma_Point& p, const Sigma_Point& q) {
    return angle_of(arm_of(m, vertex, p), arm_of(m, vertex, q));
}

double distance_sigma(const Sigma_Model& m, const Sigma_Point& p0, const Sigma_Point& p1) {
    const Vec3d v = arm_of(m, p0, p1);
    const double d = std::sqrt(dot3(v, v));
    const Arm arm{&p0, &p1, {v[0] / d, v[1] / d, v[2] / d}};
    return std::sqrt(variance(m, std::span(&arm, 1), false).var);
}

Angle_Sigma angle_sigma(const Sigma_Model& m, const Sigma_Point& vertex, const Sigma_Point& p, const Sigma_Point& q) {
    constexpr double degrees = 180.0 / std::numbers::pi;
    const Vec3d u = arm_of(m, vertex, p), w = arm_of(m, vertex, q);
    const double lu = std::sqrt(dot3(u, u)), lw = std::sqrt(dot3(w, w)), uw = dot3(u, w);
    Angle_Sigma out;
    out.angle = angle_of(u, w);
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
        const Variance v = variance(m, arms, true);
        out.sigma = degrees * std::sqrt(v.var);
        out.fixed = v.fixed;
        return out;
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
        const Variance v = variance(m, arms, true);
        var += v.var;
        out.fixed = out.fixed && v.fixed;
    }
    out.sigma = degrees * std::sqrt(0.5 * var);
    return out;
}

}  // namespace zept::geometry_calc::detail
