// The space-group type of any setting, and the change of basis that carries
// the reference setting of the type onto it.
//
// The group is first written in a primitive cell of its lattice; its
// rotations give the point group and, through their axes, a conventional
// cell (the unique axis of a monoclinic group, the three two-fold axes of an
// orthorhombic or cubic one, the main axis and the shortest lattice vector
// across it of a tetragonal or hexagonal one).  In that cell its rotations
// and centrings are those of a reference setting up to the few changes of
// axes that keep the lattice and its rotations (the proper rotations of the
// holohedry, the cell choices of a monoclinic group), which are applied to
// the references once.  A reference with the same rotations and centrings
// is the group's type when one origin shift s carries its generators onto
// the group's operators: (R - I) s = t_ref - t modulo the lattice, solved
// through the Smith normal form of the stacked R - I, then checked on every
// operator.
#include "zept_math_3d.hpp"
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

namespace zept::crystallographic_symmetry {

namespace tab = zept::symmetry_tables;

namespace {

using I64 = std::int64_t;
using Mat3l = Mat<I64, 3>;
using Vec3l = Vec<I64, 3>;
namespace m3 = math_3d::detail;

constexpr Mat3i one{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

using detail::mod;

Mat3l wide(const Mat3i& r) { return math_3d::detail::converted<I64>(r); }

Vec3l minus(const Vec3l& a, const Vec3l& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Mat3l from_columns(const Vec3l& a, const Vec3l& b, const Vec3l& c) {
    Mat3l m;
    for (int i = 0; i < 3; ++i) m[i] = {a[i], b[i], c[i]};
    return m;
}

// ---------------------------------------------------------------------------
// Groups in a conventional cell

enum Family { triclinic, monoclinic, orthorhombic, tetragonal, hexagonal, cubic };

int proper_order(const Mat3l& r) {
    switch (r[0][0] + r[1][1] + r[2][2]) {
        case 3: return 1;
        case -1: return 2;
        case 0: return 3;
        case 1: return 4;
        case 2: return 6;
        default: return 0;
    }
}

Mat3l proper_part(const Mat3l& r) {
    if (m3::determinant_exact(r) > 0) return r;
    Mat3l p = r;
    for (auto& row : p)
        for (I64& e : row) e = -e;
    return p;
}

// The crystal family of a point group from its distinct proper parts.
Family family_of(const std::vector<Mat3l>& proper) {
    int n2 = 0, n3 = 0, n4 = 0, n6 = 0;
    for (const Mat3l& r : proper) {
        switch (proper_order(r)) {
            case 2: ++n2; break;
            case 3: ++n3; break;
            case 4: ++n4; break;
            case 6: ++n6; break;
            default: break;
        }
    }
    if (n3 >= 8) return cubic;
    if (n3 > 0 || n6 > 0) return hexagonal;
    if (n4 > 0) return tetragonal;
    if (n2 >= 3) return orthorhombic;
    if (n2 == 1) return monoclinic;
    return triclinic;
}

std::vector<Mat3l> distinct_proper_parts(const std::vector<Mat3l>& rots) {
    std::vector<Mat3l> out;
    for (const Mat3l& r : rots) {
        const Mat3l p = proper_part(r);
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    }
    return out;
}

const Mat3l* first_of_order(const std::vector<Mat3l>& proper, int order) {
    for (const Mat3l& r : proper)
        if (proper_order(r) == order) return &r;
    return nullptr;
}

// A conventional cell of a point group given in a primitive cell (columns,
// integer, positive determinant); false for rotations that are none of a
// crystallographic point group.
bool conventional_basis(const std::vector<Mat3l>& rots, Mat3l& c) {
    const std::vector<Mat3l> proper = distinct_proper_parts(rots);
    Mat3l metric{};
    for (const Mat3l& r : rots) {
        const Mat3l rr = m3::mat_mul(m3::transposed(r), r);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) metric[i][j] += rr[i][j];
    }
    Vec3l a{}, b{}, z{};
    switch (family_of(proper)) {
        case triclinic: c = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; return true;
        case monoclinic: {
            const Mat3l* r2 = first_of_order(proper, 2);
            Mat3l s = *r2;
            for (int i = 0; i < 3; ++i) s[i][i] += 1;
            if (!m3::kernel_plane(s, a, z)) return false;
            b = m3::rotation_axis(*r2);
            c = from_columns(a, b, z);
            if (m3::determinant_exact(c) < 0) c = from_columns(minus({0, 0, 0}, a), b, z);
            break;
        }
        case orthorhombic: {
            std::vector<Vec3l> axes;
            for (const Mat3l& r : proper)
                if (proper_order(r) == 2) axes.push_back(m3::rotation_axis(r));
            if (axes.size() != 3) return false;
            c = from_columns(axes[0], axes[1], axes[2]);
            if (m3::determinant_exact(c) < 0) c = from_columns(axes[0], axes[1], minus({0, 0, 0}, axes[2]));
            break;
        }
        case tetragonal:
        case hexagonal: {
            const bool tetra = family_of(proper) == tetragonal;
            const Mat3l* main = first_of_order(proper, tetra ? 4 : 3);
            if (!main) return false;
            // The plane across the axis: the kernel of R^2 + I for a 4-fold
            // axis, of I + R + R^2 for a 3-fold one.
            const Mat3l sq = m3::mat_mul(*main, *main);
            Mat3l s;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) s[i][j] = sq[i][j] + (tetra ? 0 : (*main)[i][j]) + (i == j ? 1 : 0);
            if (!m3::kernel_plane(s, a, b)) return false;
            a = m3::shortest_in_plane(a, b, metric);
            b = m3::mat_vec<I64>(*main, a);
            z = m3::rotation_axis(*main);
            c = from_columns(a, b, z);
            if (m3::determinant_exact(c) < 0) c = from_columns(a, b, minus({0, 0, 0}, z));
            break;
        }
        case cubic: {
            const Mat3l* r3 = first_of_order(proper, 3);
            Vec3l u{};
            for (const Mat3l& r : proper) {
                if (proper_order(r) == 4) {
                    u = m3::rotation_axis(r);
                    break;
                }
            }
            if (u == Vec3l{0, 0, 0}) {
                const Mat3l* r2 = first_of_order(proper, 2);
                if (!r2) return false;
                u = m3::rotation_axis(*r2);
            }
            const Vec3l v = m3::mat_vec<I64>(*r3, u);
            const Vec3l w = m3::mat_vec<I64>(*r3, v);
            c = from_columns(u, v, w);
            if (m3::determinant_exact(c) < 0)
                c = from_columns(minus({0, 0, 0}, u), minus({0, 0, 0}, v), minus({0, 0, 0}, w));
            break;
        }
    }
    return m3::determinant_exact(c) > 0;
}

// A group modulo its lattice in a conventional cell: one operator per
// rotation (sorted by rotation code), translations over `den`, and the
// centrings in twelfths.
struct Cell_Group {
    I64 den = 12;
    std::vector<std::uint32_t> codes;
    std::vector<Mat3i> rots;
    std::vector<Vec3l> trs;
    std::vector<std::uint32_t> centrings;  // codes of the centring vectors, origin included, sorted
    std::vector<std::uint32_t> frame;      // rotation codes, then centring codes
    std::uint64_t key = 0;

    // The translation of the operator of a rotation, nullptr when none has it.
    const Vec3l* translation(std::uint32_t code) const {
        const auto it = std::lower_bound(codes.begin(), codes.end(), code);
        return it != codes.end() && *it == code ? &trs[static_cast<std::size_t>(it - codes.begin())] : nullptr;
    }
};

std::uint32_t twelfths_code(const Vec3l& t) {
    return static_cast<std::uint32_t>((mod(t[0], 12) * 12 + mod(t[1], 12)) * 12 + mod(t[2], 12));
}

// Sorts the operators by rotation and writes the frame; false when a
// rotation is none of a conventional cell or comes twice.
bool finish(Cell_Group& g) {
    std::vector<std::pair<std::uint32_t, std::size_t>> order;
    for (std::size_t k = 0; k < g.rots.size(); ++k) {
        std::uint32_t code = 0;
        if (!detail::rot_code(g.rots[k], code)) return false;
        order.emplace_back(code, k);
    }
    std::sort(order.begin(), order.end());
    std::vector<Mat3i> rots;
    std::vector<Vec3l> trs;
    g.codes.clear();
    for (const auto& [code, k] : order) {
        if (!g.codes.empty() && g.codes.back() == code) return false;
        g.codes.push_back(code);
        rots.push_back(g.rots[k]);
        trs.push_back(g.trs[k]);
    }
    g.rots = std::move(rots);
    g.trs = std::move(trs);
    std::sort(g.centrings.begin(), g.centrings.end());
    g.frame = g.codes;
    g.frame.push_back(0xFFFFFFFFU);
    g.frame.insert(g.frame.end(), g.centrings.begin(), g.centrings.end());
    g.key = detail::hash_of_codes(g.frame);
    return true;
}

// ---------------------------------------------------------------------------
// The references: each type's reference setting under every change of axes
// that keeps a conventional cell of its family.

struct Variant {
    int number = 0;
    int row = 0;    // catalogue row of the reference setting
    Mat3i n{};      // x_ref = n x: the reference in these axes
    Cell_Group group;
    Mat3l lattice_inverse{};  // B^-1, B the basis of the lattice (whole cells and centrings)
    std::vector<std::uint32_t> generators;  // rotation codes
    m3::Smith congruences;
};

std::vector<Mat3i> closure(std::vector<Mat3i> gens) {
    std::vector<Mat3i> out{one};
    for (std::size_t k = 0; k < out.size(); ++k)
        for (const Mat3i& g : gens) {
            const Mat3i p = math_3d::mat_mul(out[k], g);
            if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
        }
    return out;
}

std::vector<Mat3i> changes_of_axes(Family f) {
    switch (f) {
        case triclinic: return {one};
        case monoclinic: {
            // The six cell choices modulo 2 of the plane across the unique
            // axis b (the translations of the references are halves), each
            // also with two axes reversed, which changes nothing modulo 2
            // but gives the changes of basis their signs.
            const std::array<std::array<int, 4>, 6> plane = {
                {{1, 0, 0, 1}, {0, -1, 1, 0}, {1, 1, 0, 1}, {1, 0, 1, 1}, {0, -1, 1, 1}, {1, 1, -1, 0}}};
            const std::array<Vec3i, 4> signs = {{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}};
            std::vector<Mat3i> out;
            for (const Vec3i& sg : signs)
                for (const auto& p : plane)
                    out.push_back(
                        Mat3i{{{p[0] * sg[0], 0, p[1] * sg[2]}, {0, sg[1], 0}, {p[2] * sg[0], 0, p[3] * sg[2]}}});
            return out;
        }
        case orthorhombic:
        case cubic:
            return closure({Mat3i{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, Mat3i{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
                            Mat3i{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}});
        case tetragonal:
            return closure({Mat3i{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, Mat3i{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}});
        case hexagonal:
            return closure({Mat3i{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, Mat3i{{{1, -1, 0}, {0, -1, 0}, {0, 0, -1}}}});
    }
    return {one};
}

// The lattice basis inverse and the Smith form of the generators' R - I.
bool prepare(Variant& v) {
    std::vector<Vec3l> lattice{{12, 0, 0}, {0, 12, 0}, {0, 0, 12}};
    for (std::uint32_t c : v.group.centrings) lattice.push_back({c / 144, c / 12 % 12, c % 12});
    const std::vector<Vec3l> b = m3::lattice_basis(lattice);
    if (b.size() != 3) return false;
    const Mat3l basis = from_columns(b[0], b[1], b[2]);
    const I64 det = m3::determinant_exact(basis);
    const Mat3l adj = m3::adjugate_exact(basis);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if ((12 * adj[i][j]) % det != 0) return false;
            v.lattice_inverse[i][j] = 12 * adj[i][j] / det;
        }
    // Generators: operators whose rotation the ones before do not give.
    std::vector<Mat3i> chosen;
    std::vector<Mat3i> spanned{one};
    std::vector<Vec3l> rows;
    for (std::size_t k = 0; k < v.group.rots.size() && spanned.size() < v.group.rots.size(); ++k) {
        const Mat3i& r = v.group.rots[k];
        if (std::find(spanned.begin(), spanned.end(), r) != spanned.end()) continue;
        chosen.push_back(r);
        spanned = closure(chosen);
        v.generators.push_back(v.group.codes[k]);
        Mat3l rm = wide(r);
        for (int i = 0; i < 3; ++i) rm[i][i] -= 1;
        const Mat3l a = m3::mat_mul(v.lattice_inverse, rm);
        for (int i = 0; i < 3; ++i) rows.push_back(a[i]);
    }
    return m3::smith(rows, v.congruences);
}

// The origin shift s (over `s_den`) that carries the variant's operators
// onto the group's, x = x_variant + s: (R - I) s = t_ref - t modulo the
// lattice for every operator.
bool origin_shift(const Variant& v, const Cell_Group& g, Vec3l& s, I64& s_den) {
    if (g.codes.size() != v.group.codes.size()) return false;
    const I64 den = std::lcm(I64{12}, g.den);
    const I64 ref_scale = den / 12, scale = den / g.den;
    std::array<I64, m3::Smith::max_rows> beta{};
    int row = 0;
    for (std::uint32_t code : v.generators) {
        const Vec3l* t = g.translation(code);
        if (!t) return false;
        const Vec3l& ref = *v.group.translation(code);
        Vec3l delta;
        for (int i = 0; i < 3; ++i) delta[i] = ref[i] * ref_scale - (*t)[i] * scale;
        const Vec3l b = m3::mat_vec<I64>(v.lattice_inverse, delta);
        for (int i = 0; i < 3; ++i) beta[row++] = b[i];
    }
    const m3::Smith& sm = v.congruences;
    std::array<I64, m3::Smith::max_rows> y{};
    for (int i = 0; i < sm.rows; ++i) {
        I64 sum = 0;
        for (int j = 0; j < sm.rows; ++j) sum += sm.u[i][j] * beta[j];
        y[i] = sum;
        if (i >= sm.rank && mod(sum, den) != 0) return false;
    }
    I64 common = 1;
    for (int i = 0; i < sm.rank; ++i) common = std::lcm(common, std::llabs(sm.d[i]));
    Vec3l yy{};
    for (int i = 0; i < sm.rank; ++i) yy[i] = y[i] * (common / sm.d[i]);
    s = m3::mat_vec<I64>(sm.v, yy);
    s_den = den * common;
    const I64 g_scale = s_den / g.den, r_scale = s_den / 12;
    for (std::size_t k = 0; k < g.codes.size(); ++k) {
        const Vec3l* ref = v.group.translation(g.codes[k]);
        if (!ref) return false;
        const Mat3i& r = g.rots[k];
        Vec3l diff;
        for (int i = 0; i < 3; ++i) {
            I64 rs = -s[i];
            for (int j = 0; j < 3; ++j) rs += r[i][j] * s[j];
            diff[i] = (*ref)[i] * r_scale - g.trs[k][i] * g_scale - rs;
        }
        const Vec3l b = m3::mat_vec<I64>(v.lattice_inverse, diff);
        if (mod(b[0], s_den) != 0 || mod(b[1], s_den) != 0 || mod(b[2], s_den) != 0) return false;
    }
    return true;
}

// A group of operators modulo whole cells, translations in twelfths, in the
// axes of `n` (x_ref = n x).
bool variant_group(const std::vector<detail::Seitz>& ops, const Mat3i& n, Cell_Group& g) {
    const Mat3i inv = math_3d::adjugate_i(n);  // det n = 1
    g = Cell_Group{};
    std::vector<Vec3l> trs;
    for (const detail::Seitz& op : ops) {
        const Mat3i r = math_3d::mat_mul(math_3d::mat_mul(inv, op.r), n);
        const Vec3i t = math_3d::mat_vec(inv, op.t);
        const Vec3l tl{mod(t[0], 12), mod(t[1], 12), mod(t[2], 12)};
        if (r == one) g.centrings.push_back(twelfths_code(tl));
        // One operator per rotation: the first one met.
        if (std::find(g.rots.begin(), g.rots.end(), r) != g.rots.end()) continue;
        g.rots.push_back(r);
        g.trs.push_back(tl);
    }
    std::sort(g.centrings.begin(), g.centrings.end());
    g.centrings.erase(std::unique(g.centrings.begin(), g.centrings.end()), g.centrings.end());
    return finish(g);
}

struct References {
    std::vector<Variant> variants;
    std::unordered_multimap<std::uint64_t, int> by_frame;
    // Per type (number - 1): changes of the reference setting's axes and
    // origin that give its own operators back, x -> n^-1 x - s; and the
    // origin shifts that do, those of a grid (over shift_den) and any along
    // the free directions of a polar group.
    std::vector<std::vector<detail::Exact_Affine>> normalizers;
    std::vector<std::vector<Vec3l>> shifts;
    std::vector<I64> shift_den;
    std::vector<std::vector<Vec3l>> free;
};

// The origin shifts that keep a variant's operators: (R - I) s = 0 modulo
// the lattice for its generators, y = V^-1 s a multiple of 1/d.
void origin_freedom(const Variant& v, std::vector<Vec3l>& shifts, I64& den, std::vector<Vec3l>& free) {
    const m3::Smith& sm = v.congruences;
    den = 1;
    for (int j = 0; j < sm.rank; ++j) den = std::lcm(den, std::llabs(sm.d[j]));
    shifts.assign(1, Vec3l{});
    for (int j = 0; j < sm.rank; ++j) {
        const std::size_t n = shifts.size();
        for (I64 k = 1; k < std::llabs(sm.d[j]); ++k)
            for (std::size_t q = 0; q < n; ++q) {
                Vec3l s = shifts[q];
                for (int i = 0; i < 3; ++i) s[i] += sm.v[i][j] * k * (den / std::llabs(sm.d[j]));
                shifts.push_back(s);
            }
    }
    free.clear();
    for (int j = sm.rank; j < 3; ++j) free.push_back({sm.v[0][j], sm.v[1][j], sm.v[2][j]});
}

const References& references() {
    static const References refs = [] {
        References out;
        if (tab::spgr_info.empty()) tab::set_spgr_info();
        out.normalizers.resize(tab::num_space_groups);
        out.shifts.resize(tab::num_space_groups);
        out.shift_den.resize(tab::num_space_groups);
        out.free.resize(tab::num_space_groups);
        for (int number = 1; number <= tab::num_space_groups; ++number) {
            const int row = detail::reference_row_of(number);
            const std::vector<detail::Seitz> ops = detail::hall_group(tab::spgr_info[row].hall_symbol.view());
            std::vector<Mat3l> rots;
            for (const detail::Seitz& op : ops)
                if (std::find(rots.begin(), rots.end(), wide(op.r)) == rots.end()) rots.push_back(wide(op.r));
            const std::size_t first = out.variants.size();
            for (const Mat3i& n : changes_of_axes(family_of(distinct_proper_parts(rots)))) {
                Variant v;
                v.number = number;
                v.row = row;
                v.n = n;
                if (!variant_group(ops, n, v.group) || !prepare(v)) continue;
                // Axes that give the reference's operators up to an origin
                // shift keep the group; any that give another variant's add
                // nothing.
                Vec3l shift;
                I64 shift_den = 1;
                if (out.variants.size() > first && out.variants[first].group.frame == v.group.frame &&
                    origin_shift(out.variants[first], v.group, shift, shift_den)) {
                    detail::Exact_Affine nu;
                    nu.den = shift_den;
                    const Mat3i inv = math_3d::adjugate_i(n);
                    for (int i = 0; i < 3; ++i) {
                        for (int j = 0; j < 3; ++j) nu.m[i][j] = inv[i][j] * shift_den;
                        nu.v[i] = -shift[i];
                    }
                    out.normalizers[static_cast<std::size_t>(number - 1)].push_back(nu);
                    continue;
                }
                bool known = false;
                for (std::size_t k = first; k < out.variants.size() && !known; ++k) {
                    Vec3l s;
                    I64 s_den = 1;
                    known = out.variants[k].group.frame == v.group.frame &&
                            origin_shift(out.variants[k], v.group, s, s_den);
                }
                if (known) continue;
                if (out.variants.size() == first) {
                    const auto t = static_cast<std::size_t>(number - 1);
                    origin_freedom(v, out.shifts[t], out.shift_den[t], out.free[t]);
                }
                out.by_frame.emplace(v.group.key, static_cast<int>(out.variants.size()));
                out.variants.push_back(std::move(v));
            }
        }
        return out;
    }();
    return refs;
}

// How far a change of basis is from the identity: the entries that differ,
// how much they differ, then the length of the shift.
std::array<double, 3> untidiness(const detail::Exact_Affine& a) {
    std::array<double, 3> score{};
    const double d = static_cast<double>(a.den);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double e = static_cast<double>(a.m[i][j]) / d - (i == j ? 1.0 : 0.0);
            score[0] += std::fabs(e) > 1.0e-9;
            score[1] += std::fabs(e);
        }
        const double t = static_cast<double>(a.v[i]) / d;
        score[2] += std::fabs(t - std::round(t));
    }
    return score;
}

// The change of basis V o nu nearest the identity among those that the
// changes nu keeping the reference's operators give: the same group, written
// as plainly as it can be.
void tidy(detail::Exact_Affine& v, const std::vector<detail::Exact_Affine>& normalizers) {
    detail::Exact_Affine best = v;
    std::array<double, 3> best_score = untidiness(v);
    for (const detail::Exact_Affine& nu : normalizers) {
        detail::Exact_Affine c;
        c.den = v.den * nu.den;
        const Mat3l m = m3::mat_mul(v.m, nu.m);
        const Vec3l t = m3::mat_vec<I64>(v.m, nu.v);
        for (int i = 0; i < 3; ++i) {
            c.m[i] = m[i];
            c.v[i] = t[i] + v.v[i] * nu.den;
        }
        if (const std::array<double, 3> score = untidiness(c); score < best_score) {
            best = c;
            best_score = score;
        }
    }
    detail::normalize_affine(best);
    v = best;
}

// The shift of V nearest zero: V (x + t) + c for the reference's shifts t
// that keep its operators and the group's lattice translations c (over
// c_den), then moved along the free directions to zero where it can.
void tidy_shift(detail::Exact_Affine& v, const std::vector<Vec3l>& shifts, I64 t_den, const std::vector<Vec3l>& free,
                const std::vector<Vec3l>& lattice, I64 c_den) {
    const I64 den = v.den * t_den * c_den;
    Vec3l best{};
    double best_size = -1.0;
    for (const Vec3l& t : shifts) {
        const Vec3l mt = m3::mat_vec<I64>(v.m, t);
        for (const Vec3l& c : lattice) {
            Vec3l w;
            double size = 0.0;
            for (int i = 0; i < 3; ++i) {
                w[i] = mod(v.v[i] * t_den * c_den + mt[i] * c_den + c[i] * v.den * t_den, den);
                if (2 * w[i] > den) w[i] -= den;
                size += std::fabs(static_cast<double>(w[i]));
            }
            if (best_size < 0.0 || size < best_size) {
                best = w;
                best_size = size;
            }
        }
    }
    detail::Exact_Affine out;
    out.den = den;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out.m[i][j] = v.m[i][j] * t_den * c_den;
        out.v[i] = best[i];
    }
    // Along a free direction f: V (x + l f) moves the shift by l V f.
    for (const Vec3l& f : free) {
        const Vec3l w = m3::mat_vec<I64>(out.m, f);
        int p = 0;
        while (p < 3 && w[p] == 0) ++p;
        if (p == 3) continue;
        // shift - (shift_p / w_p) w, over den w_p.
        Vec3l moved;
        for (int i = 0; i < 3; ++i) moved[i] = out.v[i] * w[p] - out.v[p] * w[i];
        const I64 scale = w[p] * out.den;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) out.m[i][j] *= w[p];
        out.den = scale;
        out.v = moved;
        if (out.den < 0) {
            out.den = -out.den;
            for (auto& row : out.m)
                for (I64& e : row) e = -e;
            for (I64& e : out.v) e = -e;
        }
        detail::normalize_affine(out);
    }
    detail::normalize_affine(out);
    v = out;
}

// ---------------------------------------------------------------------------
// A record's operators as exact fractions

// n/d near v, d at most 1000; false when none is within 1e-5.
bool fraction_of(double v, I64& n, I64& d) {
    double x = v;
    I64 p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    for (int k = 0; k < 20; ++k) {
        const double a = std::floor(x);
        if (std::fabs(a) > 1.0e9) return false;
        const I64 ai = static_cast<I64>(a);
        const I64 p2 = ai * p1 + p0, q2 = ai * q1 + q0;
        if (q2 > 1000) return false;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        if (std::fabs(v - static_cast<double>(p1) / static_cast<double>(q1)) < 1.0e-5) {
            n = p1;
            d = q1;
            return true;
        }
        const double f = x - a;
        if (f < 1.0e-12) return false;
        x = 1.0 / f;
    }
    return false;
}

// The nearest integer of a value well inside the range of I64 (halves away
// from zero), without a call into the maths library: every translation
// passes here.
I64 nearest(double x) { return static_cast<I64>(x >= 0.0 ? x + 0.5 : x - 0.5); }

// The common denominator of the translations: 24 when they are 24ths, as
// nearly all are.
bool common_denominator(std::span<const Sym_Op_Type> ops, I64& den) {
    bool all_24 = true;
    for (const Sym_Op_Type& op : ops)
        for (float t : op.tr) {
            if (!std::isfinite(t) || std::fabs(t) > 1.0e4F) return false;
            const double x = 24.0 * t;
            all_24 = all_24 && std::fabs(x - static_cast<double>(nearest(x))) < 2.0e-3;
        }
    den = 24;
    if (all_24) return true;
    den = 1;
    for (const Sym_Op_Type& op : ops)
        for (float t : op.tr) {
            I64 n = 0, d = 1;
            if (!fraction_of(static_cast<double>(t), n, d)) return false;
            den = std::lcm(den, d);
            if (den > 100000) return false;
        }
    return true;
}

}  // namespace

bool detail::exact_affine_of(const Mat3d& m, const Vec3d& v, Exact_Affine& a) {
    std::array<I64, 12> num{}, den{};
    for (int k = 0; k < 12; ++k) {
        const double x = k < 9 ? m[k / 3][k % 3] : v[k - 9];
        if (!std::isfinite(x) || std::fabs(x) > 1.0e6 || !fraction_of(x, num[k], den[k])) return false;
    }
    // Bounded as a change of basis read from its text, so that the
    // determinant and every later product stay within 64 bits.
    I64 common = 1;
    for (I64 d : den)
        if ((common = std::lcm(common, d)) > detail::affine_max_den) return false;
    a.den = common;
    for (int k = 0; k < 12; ++k) {
        const I64 n = num[k] * (common / den[k]);
        const I64 bound = k < 9 ? detail::affine_max_entry : detail::affine_max_constant;
        if (n < -bound || n > bound) return false;
        if (k < 9) a.m[k / 3][k % 3] = n;
        else a.v[k - 9] = n;
    }
    return m3::determinant_exact(a.m) != 0;
}

int detail::reference_row_of(int number) {
    if (tab::spgr_info.empty()) tab::set_spgr_info();
    int row = -1;
    for (std::size_t k = 0; k < tab::spgr_info.size(); ++k) {
        if (tab::spgr_info[k].number != number) continue;
        if (row < 0) row = static_cast<int>(k);
        if (tab::spgr_info[k].setting_choice == "2") return static_cast<int>(k);
    }
    return row;
}

bool detail::identify_type(std::span<const Sym_Op_Type> list, Type_Identity& id) {
    id = Type_Identity{};
    I64 den = 24;
    if (list.empty() || !common_denominator(list, den)) return false;

    // Distinct operators modulo whole cells, by rotation (a hash of the
    // rotation as one number): a group has as many of each as lattice points.
    struct Rotation_Class {
        std::uint64_t key = 0;
        Mat3i r{};
        int count = 0;
        std::array<Vec3l, max_lattice_points> t{};
    };
    std::array<Rotation_Class, 48> classes;
    int nclass = 0;
    std::array<int, 128> slot;
    slot.fill(-1);
    for (const Sym_Op_Type& s : list) {
        std::uint64_t key = 0;
        for (const auto& row : s.rot)
            for (int e : row) {
                if (e < -9 || e > 9) return false;
                key = key * 19U + static_cast<std::uint64_t>(e + 9);
            }
        Vec3l t;
        for (int i = 0; i < 3; ++i)
            t[i] = mod(nearest(static_cast<double>(s.tr[i]) * static_cast<double>(den)), den);
        std::size_t h = (key * 0x9E3779B97F4A7C15ULL) >> 57U;
        while (slot[h] >= 0 && classes[static_cast<std::size_t>(slot[h])].key != key) h = (h + 1) % slot.size();
        if (slot[h] < 0) {
            if (nclass == static_cast<int>(classes.size())) return false;
            slot[h] = nclass;
            classes[static_cast<std::size_t>(nclass++)] = Rotation_Class{key, s.rot, 0, {}};
        }
        Rotation_Class& c = classes[static_cast<std::size_t>(slot[h])];
        if (std::find(c.t.begin(), c.t.begin() + c.count, t) != c.t.begin() + c.count) continue;
        if (c.count == max_lattice_points) return false;
        c.t[static_cast<std::size_t>(c.count++)] = t;
    }
    std::sort(classes.begin(), classes.begin() + nclass,
              [](const Rotation_Class& a, const Rotation_Class& b) { return a.key < b.key; });
    const auto identity_class = std::find_if(classes.begin(), classes.begin() + nclass,
                                             [](const Rotation_Class& c) { return c.r == one; });
    if (identity_class == classes.begin() + nclass) return false;
    // In order, so that any order of the same operators gives one answer.
    std::vector<Vec3l> lattice(identity_class->t.begin(), identity_class->t.begin() + identity_class->count);
    std::sort(lattice.begin(), lattice.end());
    struct Op {
        Mat3i r;
        Vec3l t;
    };
    std::vector<Op> reps;
    for (int k = 0; k < nclass; ++k) {
        const Rotation_Class& c = classes[static_cast<std::size_t>(k)];
        if (c.count != identity_class->count) return false;
        reps.push_back({c.r, *std::min_element(c.t.begin(), c.t.begin() + c.count)});
    }

    // A primitive cell of the lattice (columns, in 1/den of the edges).
    std::vector<Vec3l> spanning{{den, 0, 0}, {0, den, 0}, {0, 0, den}};
    spanning.insert(spanning.end(), lattice.begin(), lattice.end());
    const std::vector<Vec3l> pb = m3::lattice_basis(spanning);
    if (pb.size() != 3) return false;
    const Mat3l prim = from_columns(pb[0], pb[1], pb[2]);
    const I64 prim_det = m3::determinant_exact(prim);
    const Mat3l prim_adj = m3::adjugate_exact(prim);
    std::vector<Mat3l> rots;
    for (const Op& op : reps) {
        Mat3l r = m3::mat_mul(m3::mat_mul(prim_adj, wide(op.r)), prim);
        for (auto& row : r)
            for (I64& e : row) {
                if (e % prim_det != 0) return false;
                e /= prim_det;
            }
        rots.push_back(r);
    }
    Mat3l conv{};
    if (!conventional_basis(rots, conv)) return false;

    // The group in the conventional cell: x = q x_conv / den.
    const Mat3l q = m3::mat_mul(prim, conv);
    const I64 q_det = m3::determinant_exact(q);
    const Mat3l q_adj = m3::adjugate_exact(q);
    Cell_Group g;
    g.den = q_det;
    for (const Op& op : reps) {
        Mat3l r = m3::mat_mul(m3::mat_mul(q_adj, wide(op.r)), q);
        Mat3i ri{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                if (r[i][j] % q_det != 0 || std::llabs(r[i][j] / q_det) > 1) return false;
                ri[i][j] = static_cast<int>(r[i][j] / q_det);
            }
        const Vec3l t = m3::mat_vec<I64>(q_adj, op.t);
        g.rots.push_back(ri);
        g.trs.push_back({mod(t[0], q_det), mod(t[1], q_det), mod(t[2], q_det)});
    }
    I64 common = g.den;
    for (const Vec3l& t : g.trs) common = std::gcd(std::gcd(std::gcd(common, t[0]), t[1]), t[2]);
    g.den /= common;
    for (Vec3l& t : g.trs)
        for (I64& e : t) e /= common;
    // The centrings of the conventional cell: the primitive cell's whole
    // cells in its coordinates.
    const I64 c_det = m3::determinant_exact(conv);
    const Mat3l c_adj = m3::adjugate_exact(conv);
    std::vector<Vec3l> points{{0, 0, 0}};
    for (std::size_t k = 0; k < points.size(); ++k)
        for (int j = 0; j < 3; ++j) {
            Vec3l p;
            for (int i = 0; i < 3; ++i) {
                if ((12 * c_adj[i][j]) % c_det != 0) return false;
                p[i] = mod(points[k][i] + 12 * c_adj[i][j] / c_det, 12);
            }
            if (std::find(points.begin(), points.end(), p) == points.end()) points.push_back(p);
            if (points.size() > 4) return false;
        }
    for (const Vec3l& p : points) g.centrings.push_back(twelfths_code(p));
    if (!finish(g)) return false;

    const References& refs = references();
    for (auto [it, end] = refs.by_frame.equal_range(g.key); it != end; ++it) {
        const Variant& v = refs.variants[static_cast<std::size_t>(it->second)];
        Vec3l s;
        I64 s_den = 1;
        if (v.group.frame != g.frame || !origin_shift(v, g, s, s_den)) continue;
        // x = q (n^-1 x_ref + s) / den.
        Exact_Affine& a = id.from_reference;
        const Mat3l lin = m3::mat_mul(q, wide(math_3d::adjugate_i(v.n)));
        const Vec3l shift = m3::mat_vec<I64>(q, s);
        a.den = den * s_den;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) a.m[i][j] = lin[i][j] * s_den;
            a.v[i] = shift[i];
        }
        normalize_affine(a);
        const auto t = static_cast<std::size_t>(v.number - 1);
        tidy(a, refs.normalizers[t]);
        tidy_shift(a, refs.shifts[t], refs.shift_den[t], refs.free[t], lattice, den);
        id.number = v.number;
        id.reference_row = v.row;
        return true;
    }
    return false;
}

std::string detail::hall_symbol_of(const Type_Identity& id) {
    if (id.reference_row < 0) return "unknown";
    std::string hall(tab::spgr_info[static_cast<std::size_t>(id.reference_row)].hall_symbol.trimmed());
    Exact_Affine v = id.from_reference;
    // x -> V(x + s): the reference's own shift s first.
    if (const auto open = hall.find('('); open != std::string::npos) {
        Exact_Affine s;
        if (!read_hall_change_of_basis(std::string_view(hall).substr(open + 1, hall.find(')') - open - 1), s))
            return "unknown";
        const Vec3l ms = m3::mat_vec<I64>(v.m, s.v);
        for (int i = 0; i < 3; ++i) {
            v.v[i] = ms[i] + s.den * v.v[i];
            for (int j = 0; j < 3; ++j) v.m[i][j] *= s.den;
        }
        v.den *= s.den;
        normalize_affine(v);
        hall.erase(hall.find_last_not_of(' ', open - 1) + 1);
    }
    return hall + " (" + change_of_basis_text(v) + ")";
}

}  // namespace zept::crystallographic_symmetry
