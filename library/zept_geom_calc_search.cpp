// The neighbour search shared by the coordination table, the distance and
// angle tables, the distance listing and the search in the unit cell.
//
// The exhaustive loops try every atom, operator, lattice translation and
// lattice point for every centre atom.  Here the images R_j x_k + t_j + c_L
// are binned once over the cell by their position modulo 1, in bins at least
// half as wide as the box; for a centre atom only the bins within reach of
// its box are visited, and for each image the range of lattice translations
// that pass the box test is found along each axis with the very test of the
// loops.  The trials found are sorted into the order of the loops, so the
// callers see what the loops would have given them.
#include "zept_geom_calc.hpp"
#include "zept_math_3d.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace zept::geometry_calc::detail {

namespace {

using crystal_metrics::detail::dot_ext;
using math_3d::mat_vec;

constexpr int max_range = 1 << 20;
// Fractional slack of the grid over the rounding of the positions; the grid
// is used only for positions small enough that the rounding stays far below.
constexpr double grid_margin = 1.0e-4;
constexpr double grid_coordinate_limit = 64.0;
constexpr int max_bins_per_axis = 64;

// A translation range: none from a quotient that is not a number or
// infinite (a cell of zero edges), so that such a cell cannot make the loops
// endless.
int bounded(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, static_cast<double>(-max_range), static_cast<double>(max_range)));
}

// The box test of the loops along one axis for the translation T.
inline bool in_box(float xj, float c, int T, float xo, float d, float dmax) {
    const float t = static_cast<float>(T) + c;
    const float xr = xj + t;
    return !(std::fabs(xr - xo) * d > dmax);
}

// The translations lo..hi along one axis whose trial passes the box test.
// The test is monotone in T, so the passing translations form one range;
// its ends are found by the test itself from a slightly wider estimate.
// Every translation the box lets through is tried, however far the image
// lies from the atom: an image of an atom near a symmetry element on a cell
// edge, or of an atom outside the cell, can need two or more cells.  Only
// positions beyond any sensible size (or not numbers) fall back to the range
// -n..n.
inline bool axis_range(float xj, float c, float xo, float d, float dmax, double half, int n, int& lo, int& hi) {
    const double centre = static_cast<double>(xo) - static_cast<double>(xj) - static_cast<double>(c);
    double l = -n, u = n;
    if (std::fabs(centre) < 1.0e5 && half < 1.0e5) {
        l = std::floor(centre - half) - 1.0;
        u = std::ceil(centre + half) + 1.0;
    }
    lo = static_cast<int>(l);
    hi = static_cast<int>(u);
    while (lo <= hi && !in_box(xj, c, lo, xo, d, dmax)) ++lo;
    while (hi >= lo && !in_box(xj, c, hi, xo, d, dmax)) --hi;
    return lo <= hi;
}

// The bin of a position modulo 1.
inline int bin_of(double p, int bins) {
    const double w = p - std::floor(p);
    return std::min(bins - 1, static_cast<int>(w * bins));
}

// The images R_j x_k + t_j of the atoms under the first nops operators, at
// [(k-1) nops + j-1].
std::vector<Vec3f> images_of(const crystallographic_symmetry::Space_Group_Type& spg, int nops,
                             const atom_typedef::Atom_List_Type& a) {
    const std::size_t n = atom_typedef::held_atoms(a);
    std::vector<Vec3f> out;
    out.reserve(n * static_cast<std::size_t>(nops));
    for (std::size_t k = 0; k < n; ++k)
        for (int j = 0; j < nops; ++j) out.push_back(crystallographic_symmetry::applyso(spg.ops[j], a.atoms[k].x));
    return out;
}

bool finite_and_small(const Vec3f& v) {
    for (float c : v)
        if (!(std::fabs(c) <= grid_coordinate_limit)) return false;
    return true;
}

// 0.001 <= d <= dmax, d finite: a cell that closes no lattice gives
// not-a-number distances, which are no neighbours.
bool within_limits(long double d, float dmax) { return std::isfinite(d) && d >= 0.001F && d <= dmax; }
bool within_limits(float d, float dmax) { return std::isfinite(d) && d >= 0.001F && d <= dmax; }

}  // namespace

Vec3i ranges_truncated(float dmax, const crystal_metrics::Cell_Type& cell) {
    Vec3i r;
    for (int a = 0; a < 3; ++a) r[a] = bounded(std::trunc(static_cast<double>(dmax / cell.cell[a]))) + 1;
    return r;
}

Vec3i ranges_rounded(float dmax, const crystal_metrics::Cell_Type& cell, float offset) {
    Vec3i r;
    for (int a = 0; a < 3; ++a) r[a] = bounded(std::round(static_cast<double>(dmax / cell.cell[a] + offset)));
    return r;
}

Vec3f plane_spacings(const crystal_metrics::Cell_Type& cell) {
    return {1.0F / cell.rec_cell[0], 1.0F / cell.rec_cell[1], 1.0F / cell.rec_cell[2]};
}

bool repeats(std::span<const Vec3f> positions, const Vec3f& x) {
    for (const Vec3f& u : positions)
        if (std::fabs(u[0] - x[0]) + std::fabs(u[1] - x[1]) + std::fabs(u[2] - x[2]) <= 0.001F) return true;
    return false;
}

void setup_box_search(Box_Search& s, const Mat3f& orth, const Vec3f& spacing, float dmax, const Vec3i& range,
                      int nops, std::vector<Vec3f> base, std::span<const Vec3f> centrings) {
    s.orth = orth;
    s.spacing = spacing;
    s.dmax = dmax;
    s.range = range;
    s.nops = std::max(nops, 1);
    s.base = std::move(base);
    s.centrings.assign(centrings.begin(), centrings.end());
    if (s.centrings.empty()) s.centrings.push_back(Vec3f{});
    const std::size_t nlat = s.centrings.size();
    const std::size_t nimages = s.base.size() * nlat;

    // The grid only where every position is finite and small; otherwise one
    // bin holds every image and the translation ranges do all the work.
    bool grid = true;
    for (const Vec3f& b : s.base) grid = grid && finite_and_small(b);
    for (const Vec3f& c : s.centrings) grid = grid && finite_and_small(c);
    for (int a = 0; a < 3; ++a) {
        s.half[a] = static_cast<double>(dmax) / static_cast<double>(spacing[a]);
        s.bins[a] = 1;
        if (grid && std::isfinite(s.half[a]) && s.half[a] >= 0.0)
            s.bins[a] = static_cast<int>(std::clamp(2.0 / (s.half[a] + grid_margin), 1.0,
                                                    static_cast<double>(max_bins_per_axis)));
    }
    // No more bins than about two per image.
    const long long cap = std::max<long long>(64, 2 * static_cast<long long>(nimages));
    while (static_cast<long long>(s.bins[0]) * s.bins[1] * s.bins[2] > cap) {
        const int a = static_cast<int>(std::max_element(s.bins.begin(), s.bins.end()) - s.bins.begin());
        s.bins[a] = std::max(1, s.bins[a] / 2);
    }
    for (int a = 0; a < 3; ++a) {
        const double r = std::ceil((s.half[a] + grid_margin) * s.bins[a]);
        s.reach[a] = (s.bins[a] == 1 || !(2.0 * r + 1.0 < s.bins[a])) ? -1 : static_cast<int>(r);  // -1: all bins
    }

    const std::size_t nbins = static_cast<std::size_t>(s.bins[0]) * s.bins[1] * s.bins[2];
    std::vector<int> bin(nimages);
    s.bin_start.assign(nbins + 1, 0);
    for (std::size_t b = 0; b < s.base.size(); ++b)
        for (std::size_t L = 0; L < nlat; ++L) {
            int idx = 0;
            for (int a = 0; a < 3; ++a) {
                const double p = static_cast<double>(s.base[b][a]) + static_cast<double>(s.centrings[L][a]);
                idx = idx * s.bins[a] + (s.bins[a] == 1 ? 0 : bin_of(p, s.bins[a]));
            }
            bin[b * nlat + L] = idx;
            ++s.bin_start[static_cast<std::size_t>(idx) + 1];
        }
    for (std::size_t b = 0; b < nbins; ++b) s.bin_start[b + 1] += s.bin_start[b];
    s.bin_image.assign(nimages, 0);
    std::vector<int> fill(s.bin_start.begin(), s.bin_start.end() - 1);
    for (std::size_t m = 0; m < nimages; ++m) s.bin_image[static_cast<std::size_t>(fill[bin[m]]++)] = static_cast<int>(m);
}

Box_Search table_search(float dmax, const crystal_metrics::Cell_Type& cell,
                        const crystallographic_symmetry::Space_Group_Type& spg, const atom_typedef::Atom_List_Type& a,
                        const Vec3i& range, int nops, bool lattice_points) {
    nops = std::clamp(nops, 0, crystallographic_symmetry::max_ops);
    const int nlat =
        lattice_points ? std::clamp(spg.num_lattice_points, 1, crystallographic_symmetry::max_lattice_points) : 1;
    Box_Search s;
    setup_box_search(s, cell.Cr_Orth_cel, plane_spacings(cell), dmax, range, nops, images_of(spg, nops, a),
                     std::span<const Vec3f>(spg.centring_vectors.data(), static_cast<std::size_t>(nlat)));
    return s;
}

void box_search_trials(const Box_Search& s, const Vec3f& xo, Limits limits, std::vector<Trial>& out) {
    out.clear();
    const std::size_t nlat = s.centrings.size();

    // The bins to visit along each axis.
    std::array<std::vector<int>, 3> visit;
    const bool near = finite_and_small(xo);
    for (int a = 0; a < 3; ++a) {
        if (s.reach[a] < 0 || !near) {
            for (int b = 0; b < s.bins[a]; ++b) visit[a].push_back(b);
        } else {
            const int b0 = bin_of(static_cast<double>(xo[a]), s.bins[a]);
            for (int r = -s.reach[a]; r <= s.reach[a]; ++r) visit[a].push_back(((b0 + r) % s.bins[a] + s.bins[a]) % s.bins[a]);
        }
    }

    for (int b1 : visit[0])
        for (int b2 : visit[1])
            for (int b3 : visit[2]) {
                const std::size_t bin = (static_cast<std::size_t>(b1) * s.bins[1] + b2) * s.bins[2] + b3;
                for (int p = s.bin_start[bin]; p < s.bin_start[bin + 1]; ++p) {
                    const std::size_t m = static_cast<std::size_t>(s.bin_image[static_cast<std::size_t>(p)]);
                    const std::size_t b = m / nlat, L = m % nlat;
                    const Vec3f& xj = s.base[b];
                    const Vec3f& c = s.centrings[L];
                    Vec3i lo, hi;
                    bool any = true;
                    for (int a = 0; a < 3 && any; ++a)
                        any = axis_range(xj[a], c[a], xo[a], s.spacing[a], s.dmax, s.half[a], s.range[a], lo[a], hi[a]);
                    if (!any) continue;
                    Trial tr;
                    tr.k = static_cast<int>(b / static_cast<std::size_t>(s.nops)) + 1;
                    tr.j = static_cast<int>(b % static_cast<std::size_t>(s.nops)) + 1;
                    tr.L = static_cast<int>(L) + 1;
                    for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
                        for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
                            for (int t3 = lo[2]; t3 <= hi[2]; ++t3) {
                                tr.T = {t1, t2, t3};
                                Vec3f diff;
                                for (int a = 0; a < 3; ++a) {
                                    tr.t[a] = static_cast<float>(tr.T[a]) + c[a];
                                    tr.xr[a] = xj[a] + tr.t[a];
                                    diff[a] = tr.xr[a] - xo[a];
                                }
                                const Vec3f v = mat_vec(s.orth, diff);
                                tr.d = std::sqrt(dot_ext(v, v));
                                if (limits == Limits::extended ? !within_limits(tr.d, s.dmax)
                                                               : !within_limits(static_cast<float>(tr.d), s.dmax))
                                    continue;
                                out.push_back(tr);
                            }
                }
            }

    std::sort(out.begin(), out.end(), [](const Trial& x, const Trial& y) {
        return std::tie(x.k, x.j, x.T[0], x.T[1], x.T[2], x.L) < std::tie(y.k, y.j, y.T[0], y.T[1], y.T[2], y.L);
    });
}

}  // namespace zept::geometry_calc::detail
