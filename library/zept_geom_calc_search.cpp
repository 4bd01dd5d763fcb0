// The neighbour search shared by the coordination table, the distance and
// angle tables, the distance listing and the search in the unit cell.
//
// The exhaustive loops try every atom, operator, lattice translation and
// lattice point for every centre atom.  Here the images R_j x_k + t_j + c_L
// are kept once in a cell list over the unit cell, binned by their position
// modulo 1; for a centre atom only the bins within reach of its box are
// visited, and for each image there the range of lattice translations that
// pass the box test is found along each axis with the very test of the
// loops.  The trials found are sorted into the order of the loops, so the
// callers see what the loops would have given them, and every value is
// computed as the loops compute it.  A trial that repeats one taken before
// from its atom is dropped as the loops drop it, but looked for only among
// the trials of the images of that atom that may meet it (none for an atom
// at a general position), looked up by translation: the time grows with
// the neighbours, not with their square.
//
// Which images are one point, and which lie at dmax, is judged in angstrom
// (coincident_distance, the rounding allowance of dmax_allowance), so that
// the rules are the same in a 5 and in a 500 angstrom cell and whichever
// operators reach an image.
#include "zept_geom_calc.hpp"
#include "zept_io.hpp"
#include "zept_math_3d.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <tuple>

namespace zept::geometry_calc::detail {

namespace {

using math_3d::mat_vec;

constexpr int max_range = 1 << 20;
// Fractional slack of the grid over the rounding of the positions; the grid
// is used only for positions small enough that the rounding stays far below.
constexpr double grid_margin = 1.0e-4;
constexpr double grid_coordinate_limit = 64.0;
// The precision the positions of a search must be held to (0.001 angstrom
// along every axis), and the largest coordinate the translation loops count
// to: far below the coincidence of images, so that rounding can neither
// merge two sites nor part one.
constexpr double held_precision = 1.0e-3;
constexpr double held_coordinate_limit = 1 << 20;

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

// The half-width of the bracket of the passing translations around
// xo - xj - c (of magnitude `centre`): the box's, widened by more than the
// rounding of the single-precision box test.
inline double bracket(double half, double centre, float xo) {
    return half + 1.0e-5 + 1.0e-6 * (std::fabs(centre) + std::fabs(static_cast<double>(xo)) + half + 2.0);
}

// floor and ceil of a value well inside the range of int.
inline int floor_int(double v) {
    const int t = static_cast<int>(v);
    return t - (static_cast<double>(t) > v ? 1 : 0);
}
inline int ceil_int(double v) {
    const int t = static_cast<int>(v);
    return t + (static_cast<double>(t) < v ? 1 : 0);
}

// The translations lo..hi along one axis whose trial passes the box test.
// The test is monotone in T, so the passing translations form one range.
// It lies within half (the box's half-width in fractions of the axis) of
// xo - xj - c, give or take the rounding of the single-precision test, which
// stays below a millionth of the magnitudes involved: its ends are found by
// the test itself from that bracket, of half-width `reach` (computed here
// when negative).  Every translation the box lets through is tried, however
// far the image lies from the atom: an image of an atom near a symmetry
// element on a cell edge, or of an atom outside the cell, can need two or
// more cells.  Only positions beyond any sensible size (or not numbers) fall
// back to the range -n..n.
inline bool box_ends(float xj, float c, float xo, float d, float dmax, int& lo, int& hi) {
    while (lo <= hi && !in_box(xj, c, lo, xo, d, dmax)) ++lo;
    while (hi > lo && !in_box(xj, c, hi, xo, d, dmax)) --hi;
    return lo <= hi;
}
inline bool axis_range(float xj, float c, float xo, double reach, float d, float dmax, double half, int n, int& lo,
                       int& hi) {
    const double centre = static_cast<double>(xo) - static_cast<double>(xj) - static_cast<double>(c);
    if (reach < 0.0 && std::fabs(centre) < 4.0 * held_coordinate_limit && half < 1.0e5)
        reach = bracket(half, centre, xo);
    if (reach >= 0.0) {
        lo = ceil_int(centre - reach);
        hi = floor_int(centre + reach);
        if (lo > hi) return false;
    } else {
        lo = -n;
        hi = n;
    }
    return box_ends(xj, c, xo, d, dmax, lo, hi);
}

// The bin of a position modulo 1.
inline int bin_of(double p, int bins) {
    const double w = p - std::floor(p);
    return std::min(bins - 1, static_cast<int>(w * bins));
}

bool finite_and_small(const Vec3f& v) {
    for (float c : v)
        if (!(std::fabs(c) <= grid_coordinate_limit)) return false;
    return true;
}

// A neighbour's distance: finite (a cell that closes no lattice gives
// not-a-number distances, which are no neighbours), beyond the coincidence
// of images, and at most dmax give or take the rounding of the positions
// (worked out only for the few beyond dmax itself).
template <class D, class Allowance>
bool within_limits(D d, float dmax, Allowance&& allowance) {
    if (!(std::isfinite(d) && d > coincident_distance)) return false;
    return d <= dmax || d <= static_cast<D>(static_cast<double>(dmax) + allowance());
}

// |c|, or 0 for a coordinate that is no number or infinite (no position).
float finite_size(float c) {
    const float v = std::fabs(c);
    return v < std::numeric_limits<float>::infinity() ? v : 0.0F;
}

// The length of edge a (0-based) of the cell whose matrix is orth.
double edge_length(const Mat3f& orth, int a) {
    return std::hypot(static_cast<double>(orth[0][a]), static_cast<double>(orth[1][a]), static_cast<double>(orth[2][a]));
}

// The spacing of single-precision numbers at |x|.
double float_spacing(float x) {
    const float m = std::fabs(x);
    return static_cast<double>(std::nextafter(m, std::numeric_limits<float>::infinity()) - m);
}

// Whether single precision holds the coordinate x along an axis of length
// `edge` to held_precision, within the translations the loops count.
bool held(float x, double edge) {
    if (!std::isfinite(x)) return true;  // not a position at all: it finds no neighbours
    return std::fabs(x) <= held_coordinate_limit && !(float_spacing(x) * edge > held_precision);
}

// The trials of one image (base position xj, centring c) around xo over the
// translations lo..hi, appended to out when within the limits.  The squared
// length is first summed in double (its products exact): one above dmax^2
// by a millionth is beyond dmax in extended and in single precision alike,
// and needs no extended square root.
void image_trials(const Box_Search& s, const Vec3f& xj, const Vec3f& c, const Vec3f& xo, float size_o,
                  const Vec3i& lo, const Vec3i& hi, Limits limits, Trial& tr, std::vector<Trial>& out) {
    const double beyond = static_cast<double>(s.box) * static_cast<double>(s.box) * (1.0 + 1.0e-6);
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
                const double quick = static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                                     static_cast<double>(v[2]) * v[2];
                if (quick > beyond) continue;
                const auto allowance = [&] {
                    return s.allowance_scale *
                           dmax_allowance(s.edge_sum, s.sizes[static_cast<std::size_t>(tr.k - 1)], size_o);
                };
                if (limits == Limits::squared) {
                    constexpr double near = static_cast<double>(coincident_distance) * coincident_distance;
                    const double dm = s.dmax;
                    if (!(quick > near)) continue;
                    if (!(quick <= dm * dm)) {
                        const double limit = dm + allowance();
                        if (!(quick <= limit * limit)) continue;
                    }
                    tr.d = 0.0F;
                    out.push_back(tr);
                    continue;
                }
                // The extended dot product of crystal_metrics, term by term.
                long double sum = 0.0L;
                for (int a = 0; a < 3; ++a) sum += static_cast<long double>(v[a]) * v[a];
                const long double d = std::sqrt(sum);
                tr.d = static_cast<float>(d);
                if (!within_limits(d, s.dmax, allowance)) continue;
                out.push_back(tr);
            }
}

// Whether the positions p and x lie within coincident_distance of each
// other.  A difference of f along axis a is at least f times the plane
// spacing, which passes over most pairs before their distance is formed.
bool same_point(const Box_Search& s, const Vec3f& p, const Vec3f& x) {
    constexpr double tau = coincident_distance;
    const Vec3f diff{p[0] - x[0], p[1] - x[1], p[2] - x[2]};
    for (int a = 0; a < 3; ++a)
        if (std::fabs(diff[a]) * s.spacing[a] > tau * (1.0 + 1.0e-3)) return false;
    const Vec3f v = mat_vec(s.orth, diff);
    return std::sqrt(crystal_metrics::detail::dot_ext(v, v)) <= coincident_distance;
}

// Runs of trials from one atom up to this length are checked against every
// position kept before from the atom; longer ones only against the kept
// trials of its partners (drop_repeats_partnered).
constexpr std::size_t repeat_scan_limit = 32;

// The partners of the images of atom k (0-based), worked out once a search:
// images whose positions b_i = R_j x_k + t_j + c_L differ, modulo the
// lattice, by no more than partner_reach along every plane normal.  Any
// two trials that same_point joins come from such images (or from one
// image, which the plane spacings of a cell where partners serve rule out).
void find_partners(Box_Search& s, std::size_t k) {
    if (s.partner_first[k] >= 0) return;
    const std::size_t nlat = s.centrings.size(), per_atom = static_cast<std::size_t>(s.nops) * nlat;
    const std::size_t first = k * per_atom;
    auto position = [&](std::size_t i, int a) {
        return static_cast<double>(s.base[(first + i) / nlat][a]) + static_cast<double>(s.centrings[(first + i) % nlat][a]);
    };
    // The images in the order of their first coordinate modulo 1: partners
    // lie within `window` of each other round that circle, so that a few
    // hundred images take no square of their number.
    std::vector<std::pair<double, std::size_t>> order(per_atom);
    for (std::size_t i = 0; i < per_atom; ++i) order[i] = {position(i, 0) - std::floor(position(i, 0)), i};
    std::sort(order.begin(), order.end());
    const double window = s.partner_reach[0] / static_cast<double>(s.spacing[0]);
    std::vector<std::pair<std::size_t, Box_Search::Partner>> found;
    for (std::size_t n = 0; n < per_atom; ++n)
        for (std::size_t m = (n + 1) % per_atom; m != n; m = (m + 1) % per_atom) {
            double gap = order[m].first - order[n].first;
            if (gap < 0.0) gap += 1.0;
            if (gap > window) break;
            const std::size_t i = order[n].second, q = order[m].second;
            Box_Search::Partner p{static_cast<int>(q), {}};
            bool near = true;
            for (int a = 0; a < 3 && near; ++a) {
                const double r = position(i, a) - position(q, a);
                p.shift[a] = static_cast<int>(std::round(r));
                near = std::fabs(r - p.shift[a]) * static_cast<double>(s.spacing[a]) <= s.partner_reach[a];
            }
            if (!near) continue;
            found.push_back({i, p});
            found.push_back({q, Box_Search::Partner{static_cast<int>(i), {-p.shift[0], -p.shift[1], -p.shift[2]}}});
        }
    std::stable_sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    s.partner_first[k] = static_cast<int>(s.partner_offsets.size());
    std::size_t f = 0;
    for (std::size_t i = 0; i < per_atom; ++i) {
        s.partner_offsets.push_back(static_cast<int>(s.partners.size()));
        for (; f < found.size() && found[f].first == i; ++f) s.partners.push_back(found[f].second);
    }
    s.partner_offsets.push_back(static_cast<int>(s.partners.size()));
}

// Drops, in order, the trials [first, end) of one atom whose position
// repeats a position kept before from them, moving those kept to `kept` on.
// A trial of an image without partners is kept as it comes (an atom at a
// general position has none); one of an image with partners is checked
// against the one kept trial of each partner that may meet it, found by its
// translation.  So the work grows with the trials, and reads its tables in
// the order of the translations.  False, with nothing done, in a cell
// whose plane spacings leave the partners unsure.
bool drop_repeats_partnered(Search_Work& w, std::vector<Trial>& trials, std::size_t first, std::size_t end,
                            std::size_t& kept) {
    Box_Search& s = w.search;
    for (int a = 0; a < 3; ++a)
        if (!(static_cast<double>(s.spacing[a]) > 4.0 * s.partner_reach[a])) return false;
    const std::size_t k = static_cast<std::size_t>(trials[first].k - 1);
    find_partners(s, k);
    const std::size_t nlat = s.centrings.size(), per_atom = static_cast<std::size_t>(s.nops) * nlat;
    const int* offsets = s.partner_offsets.data() + s.partner_first[k];
    auto image = [&](const Trial& t) {
        return static_cast<std::size_t>(t.j - 1) * nlat + static_cast<std::size_t>(t.L - 1);
    };
    auto has_partners = [&](std::size_t g) { return offsets[g + 1] > offsets[g]; };

    // The box of translations of each image with partners.
    constexpr int none = std::numeric_limits<int>::max();
    w.repeat_lo.assign(per_atom, Vec3i{none, none, none});
    w.repeat_hi.assign(per_atom, Vec3i{-none, -none, -none});
    for (std::size_t m = first; m < end; ++m) {
        const std::size_t g = image(trials[m]);
        if (!has_partners(g)) continue;
        for (int a = 0; a < 3; ++a) {
            w.repeat_lo[g][a] = std::min(w.repeat_lo[g][a], trials[m].T[a]);
            w.repeat_hi[g][a] = std::max(w.repeat_hi[g][a], trials[m].T[a]);
        }
    }
    w.repeat_at.assign(per_atom, 0);
    std::size_t size = 0;
    for (std::size_t g = 0; g < per_atom; ++g) {
        w.repeat_at[g] = size;
        if (w.repeat_lo[g][0] <= w.repeat_hi[g][0])
            size += static_cast<std::size_t>(w.repeat_hi[g][0] - w.repeat_lo[g][0] + 1) *
                    static_cast<std::size_t>(w.repeat_hi[g][1] - w.repeat_lo[g][1] + 1) *
                    static_cast<std::size_t>(w.repeat_hi[g][2] - w.repeat_lo[g][2] + 1);
    }
    w.repeat_index.assign(size, -1);
    // The entry of translation T of image g, or none outside its box.
    auto entry = [&](std::size_t g, const Vec3i& T) -> int* {
        const Vec3i& lo = w.repeat_lo[g];
        const Vec3i& hi = w.repeat_hi[g];
        for (int a = 0; a < 3; ++a)
            if (T[a] < lo[a] || T[a] > hi[a]) return nullptr;
        const std::size_t e = (static_cast<std::size_t>(T[0] - lo[0]) * static_cast<std::size_t>(hi[1] - lo[1] + 1) +
                               static_cast<std::size_t>(T[1] - lo[1])) *
                                  static_cast<std::size_t>(hi[2] - lo[2] + 1) +
                              static_cast<std::size_t>(T[2] - lo[2]);
        return &w.repeat_index[w.repeat_at[g] + e];
    };

    for (std::size_t m = first; m < end; ++m) {
        const std::size_t g = image(trials[m]);
        if (has_partners(g)) {
            bool repeat = false;
            for (int p = offsets[g]; p < offsets[g + 1] && !repeat; ++p) {
                const Box_Search::Partner& partner = s.partners[static_cast<std::size_t>(p)];
                const Vec3i& T = trials[m].T;
                const int* e = entry(static_cast<std::size_t>(partner.image),
                                     {T[0] + partner.shift[0], T[1] + partner.shift[1], T[2] + partner.shift[2]});
                repeat = e && *e >= 0 && same_point(s, trials[static_cast<std::size_t>(*e)].xr, trials[m].xr);
            }
            if (repeat) continue;
            *entry(g, trials[m].T) = static_cast<int>(kept);
        }
        if (kept != m) trials[kept] = trials[m];
        ++kept;
    }
    return true;
}

// Whether x repeats one of the positions taken (same_point).
bool repeats_any(const Box_Search& s, std::span<const Trial> taken, const Vec3f& x) {
    for (const Trial& t : taken)
        if (same_point(s, t.xr, x)) return true;
    return false;
}

// Drops, in order, the trials whose position repeats a position kept before
// from the same atom (those kept from one atom follow each other); the
// trials on x_o itself are gone already, being no farther from it than
// coincident_distance.  An atom's run of trials longer than
// repeat_scan_limit is checked against its partners alone (the trials come
// sorted by atom).
void drop_repeats(Search_Work& w, std::vector<Trial>& trials) {
    const Box_Search& s = w.search;
    const std::size_t n = trials.size();
    std::size_t kept = 0, first = 0;
    int k = 0;
    for (std::size_t m = 0; m < n; ++m) {
        if (trials[m].k != k) {
            k = trials[m].k;
            first = kept;
            if (m + repeat_scan_limit < n && trials[m + repeat_scan_limit].k == k) {
                std::size_t end = m + repeat_scan_limit + 1;
                while (end < n && trials[end].k == k) ++end;
                if (drop_repeats_partnered(w, trials, m, end, kept)) {
                    m = end - 1;
                    continue;
                }
            }
        }
        if (repeats_any(s, std::span<const Trial>(trials.data() + first, kept - first), trials[m].xr)) continue;
        if (kept != m) trials[kept] = trials[m];
        ++kept;
    }
    trials.resize(kept);
}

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

double edge_sum(const Mat3f& orth) { return edge_length(orth, 0) + edge_length(orth, 1) + edge_length(orth, 2); }

float coordinate_size(const Vec3f& x) { return std::max({finite_size(x[0]), finite_size(x[1]), finite_size(x[2])}); }

double dmax_allowance(double edge_sum, float size_k, float size_o) {
    return std::ldexp(edge_sum * (static_cast<double>(size_k) + static_cast<double>(size_o) + 1.0), -21);
}

void refuse_far(std::string_view name) {
    err_geom = true;
    set_message(err_geom_mess,
                std::string(" => Atom ")
                    .append(trim_right(name))
                    .append(" lies too far from the cell: single precision cannot hold its position to 0.001 A"));
}

double expected_neighbours(const Box_Search& s) {
    if (!(s.volume > 0.0)) return 0.0;
    const double images = static_cast<double>(s.base.size()) * static_cast<double>(s.centrings.size());
    const double r = s.box;
    return images * (4.0 / 3.0 * std::numbers::pi) * r * r * r / s.volume;
}

bool refused_size(const Box_Search& s, std::size_t rows) {
    // An atom's neighbours as trials (twice over while their vector grows)
    // and in the tables of repeats, in the table's rows (twice over while it
    // packs itself), and the images with their candidates.
    const double per_neighbour = 2.0 * sizeof(Trial) + 2.0 * sizeof(int);
    const double per_row_entry = 2.0 * (2 * sizeof(std::int32_t) + 2 * sizeof(float) + sizeof(Vec3f));
    const double images = static_cast<double>(s.base.size()) * static_cast<double>(s.centrings.size());
    const double n = expected_neighbours(s);
    const double bytes = n * (per_neighbour + static_cast<double>(rows) * per_row_entry) +
                         images * (2.0 * sizeof(Box_Search::Image) + sizeof(Search_Work::Candidate));
    if (bytes <= static_cast<double>(io::memory_budget())) return false;
    char text[120];
    std::snprintf(text, sizeof text, " => dmax %g A would need room for some %.3g neighbours an atom: more than memory holds",
                  static_cast<double>(s.dmax), n);
    err_geom = true;
    set_message(err_geom_mess, text);
    return true;
}

namespace {

// " => " and the text, into the error state.
bool refuse(const std::string& why) {
    err_geom = true;
    set_message(err_geom_mess, " => " + why);
    return true;
}

// The values, "%g" each, separated by blanks.
std::string values_text(std::span<const float> v) {
    std::string t;
    for (float x : v) {
        char b[24];
        std::snprintf(b, sizeof b, "%s%g", t.empty() ? "" : " ", static_cast<double>(x));
        t += b;
    }
    return t;
}

}  // namespace

bool refused_limit(std::string_view what, float value) {
    if (std::isfinite(value)) return false;
    return refuse(std::string(what).append(" is not a finite distance: ").append(values_text({&value, 1})));
}

bool refused_cell(const crystal_metrics::Cell_Type& cell, bool with_std) {
    const std::array<float, 6> constants{cell.cell[0],   cell.cell[1],   cell.cell[2],
                                         cell.angles[0], cell.angles[1], cell.angles[2]};
    if (!all_finite(constants)) return refuse("The cell constants are not finite: " + values_text(constants));
    if (!all_finite(cell.Cr_Orth_cel))
        return refuse("The cell " + values_text(constants) + " closes no lattice: its matrix is not finite");
    const std::array<float, 6> sigmas{cell.cell_std[0],   cell.cell_std[1],   cell.cell_std[2],
                                      cell.angles_std[0], cell.angles_std[1], cell.angles_std[2]};
    if (with_std && !all_finite(sigmas))
        return refuse("The standard uncertainties of the cell are not finite: " + values_text(sigmas));
    return false;
}

bool refused_atom(std::string_view name, const Vec3f& x, std::string_view what) {
    if (all_finite(x)) return false;
    return refuse(std::string("Atom ")
                      .append(trim_right(trim_left(name)))
                      .append(" has a ")
                      .append(what)
                      .append(" that is not finite: ")
                      .append(values_text(x)));
}

void setup_box_search(Box_Search& s, const Mat3f& orth, const Vec3f& spacing, float dmax, const Vec3i& range,
                      int nops, std::span<const Vec3f> centrings, double allowance_scale) {
    s.orth = orth;
    s.allowance_scale = allowance_scale;
    s.spacing = spacing;
    s.dmax = dmax;
    s.range = range;
    s.nops = std::max(nops, 1);
    s.centrings.assign(centrings.begin(), centrings.end());
    if (s.centrings.empty()) s.centrings.push_back(Vec3f{});
    const std::size_t nlat = s.centrings.size();
    const std::size_t nimages = s.base.size() * nlat;

    // The largest coordinate along each axis, and the first position that
    // single precision does not hold (every search refuses it).
    Vec3f largest{};
    for (const Vec3f& b : s.base)
        for (int a = 0; a < 3; ++a) largest[a] = std::max(largest[a], finite_size(b[a]));
    s.far.reset();
    for (int a = 0; a < 3; ++a) {
        const double edge = edge_length(orth, a);
        if (!held(largest[a], edge)) {
            std::size_t m = 0;
            while (held(s.base[m][a], edge)) ++m;
            if (!s.far || m < *s.far) s.far = m;
        }
    }
    // The size of each atom (its position under the first operator, the
    // identity), and the box: wide enough for every image that the largest
    // allowance brings within dmax, x_o being an atom.
    s.edge_sum = edge_sum(orth);
    {
        auto m = [&](int i, int j) { return static_cast<double>(orth[i][j]); };
        s.volume = std::fabs(m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                             m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                             m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0)));
    }
    const std::size_t natoms = s.base.size() / static_cast<std::size_t>(s.nops);
    s.sizes.resize(natoms);
    float largest_size = 0.0F;
    for (std::size_t k = 0; k < natoms; ++k) {
        s.sizes[k] = coordinate_size(s.base[k * static_cast<std::size_t>(s.nops)]);
        largest_size = std::max(largest_size, s.sizes[k]);
    }
    const double allowance = allowance_scale * dmax_allowance(s.edge_sum, largest_size, largest_size);
    s.box = dmax;
    if (std::isfinite(allowance) && std::isfinite(dmax))
        s.box = std::nextafter(static_cast<float>(static_cast<double>(dmax) + allowance),
                               std::numeric_limits<float>::infinity());

    // The grid only where every position is finite and small; otherwise one
    // bin holds every image and the translation ranges do all the work.
    s.grid = true;
    for (const Vec3f& b : s.base) s.grid = s.grid && finite_and_small(b);
    for (const Vec3f& c : s.centrings) s.grid = s.grid && finite_and_small(c);
    // No more bins than about two per image, so that the grid grows with the
    // images whatever the cell.
    const double cap = std::max(64.0, 2.0 * static_cast<double>(nimages));
    for (int a = 0; a < 3; ++a) {
        s.half[a] = static_cast<double>(s.box) / static_cast<double>(spacing[a]);
        s.bins[a] = 1;
        if (s.grid && std::isfinite(s.half[a]) && s.half[a] >= 0.0)
            s.bins[a] = static_cast<int>(std::clamp((a == 2 ? 2.0 : 1.0) / (s.half[a] + grid_margin), 1.0, cap));
    }
    while (static_cast<double>(s.bins[0]) * s.bins[1] * s.bins[2] > cap) {
        const int a = static_cast<int>(std::max_element(s.bins.begin(), s.bins.end()) - s.bins.begin());
        s.bins[a] = std::max(1, s.bins[a] / 2);
    }
    for (int a = 0; a < 3; ++a) {
        const double r = std::ceil((s.half[a] + grid_margin) * s.bins[a]);
        s.reach[a] = (s.bins[a] == 1 || !(2.0 * r + 1.0 < s.bins[a])) ? -1 : static_cast<int>(r);  // -1: all bins
    }

    // A counting sort of the images by bin, in their order within a bin:
    // bin_start[b+2] counts bin b, then bin_start[b+1] serves as its cursor.
    const std::size_t nbins = static_cast<std::size_t>(s.bins[0]) * s.bins[1] * s.bins[2];
    auto bin_of_image = [&](std::size_t m) {
        std::size_t idx = 0;
        for (int a = 0; a < 3; ++a) {
            const double p = static_cast<double>(s.base[m / nlat][a]) + static_cast<double>(s.centrings[m % nlat][a]);
            idx = idx * static_cast<std::size_t>(s.bins[a]) +
                  static_cast<std::size_t>(s.bins[a] == 1 ? 0 : bin_of(p, s.bins[a]));
        }
        return idx;
    };
    s.bin_start.assign(nbins + 2, 0);
    for (std::size_t m = 0; m < nimages; ++m) ++s.bin_start[bin_of_image(m) + 2];
    for (std::size_t b = 2; b <= nbins; ++b) s.bin_start[b] += s.bin_start[b - 1];
    // An image keeps its base index and lattice point in 32 bits.
    static_assert(crystallographic_symmetry::max_lattice_points <= 16);
    if (s.base.size() >= (std::size_t{1} << 28)) io::fatal_allocation();  // beyond any cell list
    s.images.resize(nimages);
    for (std::size_t m = 0; m < nimages; ++m)
        s.images[static_cast<std::size_t>(s.bin_start[bin_of_image(m) + 1]++)] =
            Box_Search::Image{s.base[m / nlat], static_cast<std::uint32_t>((m / nlat) << 4 | (m % nlat))};
    s.bin_start.pop_back();
    // Partners: the reach of same_point and the rounding of two trial
    // positions (2^-22 of their largest coordinate, the atom's and the
    // box's, along each normal; taken four times over).
    s.partner_first.assign(natoms, -1);
    s.partner_offsets.clear();
    s.partners.clear();
    for (int a = 0; a < 3; ++a)
        s.partner_reach[a] = 1.02 * coincident_distance +
                             0x1p-20 * ((static_cast<double>(largest[a]) + 2.0) * static_cast<double>(spacing[a]) +
                                        static_cast<double>(s.box));
}

Search_Work& search_work() {
    static Search_Work work;
    return work;
}

Search_Work& table_search(float dmax, const crystal_metrics::Cell_Type& cell,
                          const crystallographic_symmetry::Space_Group_Type& spg,
                          const atom_typedef::Atom_List_Type& a, const Vec3i& range, int nops, bool lattice_points,
                          const std::vector<Vec3f>* sites) {
    Search_Work& w = search_work();
    Box_Search& s = w.search;
    nops = std::clamp(nops, 0, crystallographic_symmetry::max_ops);
    const int nlat =
        lattice_points ? std::clamp(spg.num_lattice_points, 1, crystallographic_symmetry::max_lattice_points) : 1;
    // R_j x_k + t_j at [(k-1) nops + j-1].
    const std::size_t n = atom_typedef::held_atoms(a);
    s.base.resize(n * static_cast<std::size_t>(nops));
    for (std::size_t k = 0; k < n; ++k)
        for (int j = 0; j < nops; ++j)
            s.base[k * static_cast<std::size_t>(nops) + static_cast<std::size_t>(j)] =
                crystallographic_symmetry::applyso(spg.ops[j], sites ? (*sites)[k] : a.atoms[k].x);
    // Positions formed again from the sites may differ from these by their
    // rounding: the search reaches twice as far beyond dmax.
    setup_box_search(s, cell.Cr_Orth_cel, plane_spacings(cell), dmax, range, nops,
                     std::span<const Vec3f>(spg.centring_vectors.data(), static_cast<std::size_t>(nlat)),
                     sites ? 2.0 : 1.0);
    return w;
}

namespace {

// The cell the tables search, as the model m measures in the cell the group
// keeps; none, with err_geom set, when the given one is not the group's
// (site_search).
std::optional<crystal_metrics::Cell_Type> table_cell(const crystal_metrics::Cell_Type& cell,
                                                     const crystallographic_symmetry::Space_Group_Type& spg,
                                                     const Sigma_Model& m) {
    static constexpr std::array<const char*, 6> names{"a", "b", "c", "alpha", "beta", "gamma"};
    std::array<double, 6> given{};
    std::size_t worst = 0;
    double worst_ratio = 0.0;
    for (std::size_t k = 0; k < 6; ++k) {
        const bool length = k < 3;
        given[k] = length ? cell.cell[k] : cell.angles[k - 3];
        const double su = length ? cell.cell_std[k] : cell.angles_std[k - 3];
        // A cell written to four or five figures, or an angle to one
        // decimal, departs by its rounding; an unconstrained refinement by a
        // few s.u.s.  More is another cell than the group's.
        const double allowed = std::max(3.0 * su, length ? 5.0e-4 * given[k] : 0.05);
        const double ratio = std::fabs(given[k] - m.constants[k]) / allowed;
        if (!(ratio <= worst_ratio)) {
            worst = k;
            worst_ratio = ratio;
        }
    }
    if (!(worst_ratio <= 1.0)) {
        std::string_view group = trim_left(spg.hm_symbol.trimmed());
        if (group.empty() || group == "unknown") group = trim_left(spg.hall_symbol.trimmed());
        char values[96];
        std::snprintf(values, sizeof values,
                      worst < 3 ? ": %s %.4f where the group keeps %.4f" : ": %s %.3f where the group keeps %.3f",
                      names[worst], given[worst], m.constants[worst]);
        refuse(std::string("The cell does not obey ").append(group).append(values));
        return std::nullopt;
    }
    Vec3f lengths{}, angles{};
    bool as_given = true;
    for (std::size_t k = 0; k < 6; ++k) {
        const float kept = static_cast<float>(m.constants[k]);
        (k < 3 ? lengths[k] : angles[k - 3]) = kept;
        as_given = as_given && static_cast<double>(kept) == given[k];
    }
    if (as_given) return cell;
    // The search runs in the cell it measures in, so that it finds every
    // image within dmax there; the crystal module's error state is the
    // caller's.
    const bool err = crystal_metrics::err_crys;
    const Text<150> mess = crystal_metrics::err_crys_mess;
    crystal_metrics::Cell_Type kept;
    crystal_metrics::set_crystal_cell(lengths, angles, kept, cell.cart_frame.view());
    const bool closes = !crystal_metrics::err_crys;
    crystal_metrics::err_crys = err;
    crystal_metrics::err_crys_mess = mess;
    return closes ? kept : cell;
}

}  // namespace

Site_Search site_search(float dmax, const crystal_metrics::Cell_Type& cell,
                        const crystallographic_symmetry::Space_Group_Type& spg, const atom_typedef::Atom_List_Type& a,
                        float offset, int nops, bool lattice_points) {
    Site_Search s;
    sigma_model(cell, spg, a, s.model);
    const std::optional<crystal_metrics::Cell_Type> kept = table_cell(cell, spg, s.model);
    if (!kept) return s;
    s.sites = search_sites(s.model);
    s.work = &table_search(dmax, *kept, spg, a, ranges_rounded(dmax, *kept, offset), nops, lattice_points, &s.sites);
    return s;
}

const std::vector<Trial>& box_search_neighbours(Search_Work& w, const Vec3f& xo, Limits limits) {
    const Box_Search& s = w.search;
    std::vector<Trial>& out = w.neighbours;
    out.clear();

    // The bins to visit along each axis: first[a] and the count[a] after it,
    // round the cell; every bin when the box reaches round it.
    Vec3i first{}, count = s.bins;
    const bool near = finite_and_small(xo);
    for (int a = 0; a < 3; ++a)
        if (s.reach[a] >= 0 && near) {
            first[a] = bin_of(static_cast<double>(xo[a]), s.bins[a]) - s.reach[a] + s.bins[a];
            count[a] = 2 * s.reach[a] + 1;
        }
    // Within the grid every position is small, and one bracket serves every
    // image; otherwise each image gets its own.
    Vec<double, 3> reach{-1.0, -1.0, -1.0};
    if (s.grid && near)
        for (int a = 0; a < 3; ++a)
            if (s.half[a] < 1.0e5) reach[a] = bracket(s.half[a], 3.0 * grid_coordinate_limit, xo[a]);
    const bool fixed = reach[0] >= 0.0 && reach[1] >= 0.0 && reach[2] >= 0.0;

    const float size_o = coordinate_size(xo);
    Trial tr;
    // The trials of an image: its translations along each axis (lo..hi,
    // bracketed or to be found), the box test and the distance limits.
    auto trials_of = [&](const Box_Search::Image& im, Vec3i& lo, Vec3i& hi, bool bracketed) {
        const Vec3f& c = s.centrings[im.code & 15U];
        bool any = true;
        for (int a = 0; a < 3 && any; ++a)
            any = bracketed ? box_ends(im.x[a], c[a], xo[a], s.spacing[a], s.box, lo[a], hi[a])
                            : axis_range(im.x[a], c[a], xo[a], reach[a], s.spacing[a], s.box, s.half[a], s.range[a],
                                         lo[a], hi[a]);
        if (!any) return;
        const int b = static_cast<int>(im.code >> 4);
        tr.k = b / s.nops + 1;
        tr.j = b % s.nops + 1;
        tr.L = static_cast<int>(im.code & 15U) + 1;
        image_trials(s, im.x, c, xo, size_o, lo, hi, limits, tr, out);
    };

    // The images of the bins, run by run: bins next to each other along the
    // third axis hold their images one after the other.  With one bracket
    // for all they are first put side by side.
    std::vector<Box_Search::Image>& near_images = w.images;
    std::size_t n_near = 0;
    Vec3i lo, hi;
    auto visit = [&](std::size_t bin_first, std::size_t bin_end) {
        const int from = s.bin_start[bin_first], to = s.bin_start[bin_end];
        if (!fixed) {
            for (int p = from; p < to; ++p) trials_of(s.images[static_cast<std::size_t>(p)], lo, hi, false);
            return;
        }
        const std::size_t len = static_cast<std::size_t>(to - from);
        if (near_images.size() < n_near + len) near_images.resize(n_near + len);
        std::copy_n(s.images.begin() + from, len, near_images.begin() + static_cast<std::ptrdiff_t>(n_near));
        n_near += len;
    };
    const int b3 = first[2] % s.bins[2];
    const int run = std::min(count[2], s.bins[2] - b3);
    for (int r1 = 0; r1 < count[0]; ++r1) {
        const int b1 = (first[0] + r1) % s.bins[0];
        for (int r2 = 0; r2 < count[1]; ++r2) {
            const int b2 = (first[1] + r2) % s.bins[1];
            const std::size_t row = (static_cast<std::size_t>(b1) * s.bins[1] + b2) * s.bins[2];
            visit(row + b3, row + b3 + run);
            if (run < count[2]) visit(row, row + (count[2] - run));
        }
    }

    // Their brackets, in one loop without a branch on each image (most end
    // here, as they come); those that hold a translation are tried.
    std::vector<Search_Work::Candidate>& cand = w.candidates;
    if (cand.size() < n_near) cand.resize(n_near);
    const Vec<double, 3> xod{static_cast<double>(xo[0]), static_cast<double>(xo[1]), static_cast<double>(xo[2])};
    std::size_t ncand = 0;
    for (std::size_t q = 0; q < n_near; ++q) {
        const Box_Search::Image& im = near_images[q];
        const Vec3f& c = s.centrings[im.code & 15U];
        Search_Work::Candidate& k = cand[ncand];
        k.image = q;
        for (int a = 0; a < 3; ++a) {
            const double centre = xod[a] - static_cast<double>(im.x[a]) - static_cast<double>(c[a]);
            k.lo[a] = ceil_int(centre - reach[a]);
            k.hi[a] = floor_int(centre + reach[a]);
        }
        ncand += static_cast<std::size_t>(k.lo[0] <= k.hi[0]) & static_cast<std::size_t>(k.lo[1] <= k.hi[1]) &
                 static_cast<std::size_t>(k.lo[2] <= k.hi[2]);
    }
    for (std::size_t q = 0; q < ncand; ++q) trials_of(near_images[cand[q].image], cand[q].lo, cand[q].hi, true);

    std::sort(out.begin(), out.end(), [](const Trial& x, const Trial& y) {
        return std::tie(x.k, x.j, x.T[0], x.T[1], x.T[2], x.L) < std::tie(y.k, y.j, y.T[0], y.T[1], y.T[2], y.L);
    });
    drop_repeats(w, out);
    return out;
}

}  // namespace zept::geometry_calc::detail
