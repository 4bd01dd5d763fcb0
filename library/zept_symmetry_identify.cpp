// Which catalogue setting, and which space-group type, a list of operators
// is.  The operator set of every catalogue row is read once from its Hall
// symbol and kept as sorted operator codes; a group is a catalogue setting
// when its own codes equal a row's.  A group in another setting is carried
// by small changes of basis, from its own cell or from a primitive cell of
// its lattice, onto the rotations and centrings of a row, and then by an
// origin shift onto the row's operators: the type does not change with the
// setting.
#include "zept_math_3d.hpp"
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zept::crystallographic_symmetry {

namespace tab = zept::symmetry_tables;

namespace {

// Translations are carried in 24ths of the cell edges: an origin moved by
// 1/8 (the two origins of F d -3 m) stays exact.
constexpr int den = 24;

int mod24(int v) { return ((v % den) + den) % den; }

// One operator modulo whole cells.
struct Op {
    Mat3i r{};
    Vec3i t{};  // 24ths, 0..23
};

// A rotation with entries -1, 0, 1 as 18 bits.
std::uint32_t rot_code(const Mat3i& r) {
    std::uint32_t c = 0;
    for (const auto& row : r)
        for (int e : row) c = c * 3U + static_cast<std::uint32_t>(e + 1);
    return c;
}

bool small_entries(const Mat3i& r) {
    for (const auto& row : r)
        for (int e : row)
            if (e < -1 || e > 1) return false;
    return true;
}

// An operator as one number: the rotation code, then the translation in
// 24ths.
std::uint32_t op_code(const Mat3i& r, const Vec3i& t) {
    return (rot_code(r) << 15U) | static_cast<std::uint32_t>((t[0] * den + t[1]) * den + t[2]);
}

std::uint64_t hash_of(const std::vector<std::uint32_t>& codes) {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::uint32_t c : codes) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h ^ codes.size();
}

// The sorted distinct codes of a list of operators; false when an operator
// has a rotation entry beyond 1 or a translation off the 24ths.
bool codes_of(std::span<const Op> ops, std::vector<std::uint32_t>& codes) {
    codes.clear();
    for (const Op& op : ops) {
        if (!small_entries(op.r)) return false;
        codes.push_back(op_code(op.r, op.t));
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return true;
}

// The rotations and the pure translations of an operator set: what a change
// of origin leaves as it is.
std::uint64_t frame_key(std::span<const Op> ops) {
    std::vector<std::uint32_t> codes;
    for (const Op& op : ops) {
        codes.push_back(rot_code(op.r) << 1U);
        const bool translation = op.r == Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        if (translation) {
            const auto t = static_cast<std::uint32_t>((op.t[0] * den + op.t[1]) * den + op.t[2]);
            codes.push_back((t << 1U) | 1U);
        }
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return hash_of(codes);
}

struct Catalogue {
    std::vector<std::vector<std::uint32_t>> codes;  // per row
    std::unordered_multimap<std::uint64_t, int> by_codes;
    std::unordered_multimap<std::uint64_t, int> by_frame;  // the first row of each operator set only
    std::unordered_set<std::uint32_t> rotations;           // every rotation some row holds
    std::unordered_set<std::uint64_t> rotation_sets;
    std::vector<int> identity;                             // row that names the operator set of a row
};

// The whole operator set that a Hall symbol gives, modulo whole cells.  The
// lattice and the error state the interpreter sets are put back.
std::vector<Op> hall_operators(std::string_view hall) {
    const bool saved_err = err_symm;
    const Text<150> saved_mess = err_symm_mess;
    const std::int32_t saved_inlat = inlat, saved_nlat = nlat;
    const auto saved_ltr = ltr;
    const Text<1> saved_lat_ch = lat_ch;

    int system = 0, centre = 0, lattice = 0, nops = 0, ngen = 0;
    std::array<Mat3i, 48> rots{};
    std::array<Vec3f, 48> trs{};
    Text<2> lattice_symbol;
    Vec3f centre_at{};
    init_err_symm();
    get_so_from_hall(system, centre, lattice, nops, rots, trs, lattice_symbol, centre_at, ngen, hall);
    std::vector<Op> ops;
    if (!err_symm && nops >= 1 && nops <= 48) {
        std::vector<Op> reduced;
        for (int k = 0; k < nops; ++k) {
            Op op{rots[k], {}};
            for (int i = 0; i < 3; ++i) op.t[i] = mod24(2 * detail::nint12(trs[k][i]));
            reduced.push_back(op);
        }
        if (centre == 0 || centre == 2) {
            for (int k = 0; k < nops; ++k) {
                Op op{detail::rot_negated(rots[k]), {}};
                for (int i = 0; i < 3; ++i)
                    op.t[i] = mod24((centre == 0 ? 2 * detail::nint12(2.0F * centre_at[i]) : 0) - reduced[k].t[i]);
                reduced.push_back(op);
            }
        }
        const int points = std::clamp(nlat, 1, max_lattice_points);
        for (int c = 0; c < points; ++c)
            for (const Op& op : reduced) {
                Op moved = op;
                for (int i = 0; i < 3; ++i) moved.t[i] = mod24(op.t[i] + 2 * detail::nint12(ltr[c][i]));
                ops.push_back(moved);
            }
    }
    err_symm = saved_err;
    err_symm_mess = saved_mess;
    inlat = saved_inlat;
    nlat = saved_nlat;
    ltr = saved_ltr;
    lat_ch = saved_lat_ch;
    return ops;
}

const Catalogue& catalogue() {
    static const Catalogue cat = [] {
        Catalogue c;
        const auto& rows = tab::detail::spgr_info_rows;
        c.codes.resize(rows.size());
        c.identity.resize(rows.size());
        std::unordered_map<std::string, std::vector<std::uint32_t>> by_hall;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const std::string hall(rows[k].hall_symbol.trimmed());
            auto known = by_hall.find(hall);
            if (known == by_hall.end()) {
                const std::vector<Op> ops = hall_operators(hall);
                std::vector<std::uint32_t> codes;
                codes_of(ops, codes);
                for (const Op& op : ops) c.rotations.insert(rot_code(op.r));
                std::vector<std::uint32_t> rot_codes;
                for (const Op& op : ops) rot_codes.push_back(rot_code(op.r));
                std::sort(rot_codes.begin(), rot_codes.end());
                rot_codes.erase(std::unique(rot_codes.begin(), rot_codes.end()), rot_codes.end());
                c.rotation_sets.insert(hash_of(rot_codes));
                const std::uint64_t h = hash_of(codes);
                bool first = true;
                for (auto [it, end] = c.by_codes.equal_range(h); it != end; ++it)
                    if (c.codes[it->second] == codes) first = false;
                if (first) c.by_frame.emplace(frame_key(ops), static_cast<int>(k));
                known = by_hall.emplace(hall, std::move(codes)).first;
            }
            c.codes[k] = known->second;
            c.by_codes.emplace(hash_of(c.codes[k]), static_cast<int>(k));
        }
        // The catalogue lists one operator set under two numbers once ("I 1
        // 2/C 1" of 13 holds the operators of a setting of 15): the number
        // most of its rows give is the type, and its first row names it.
        for (std::size_t k = 0; k < rows.size(); ++k) {
            std::unordered_map<int, int> votes;
            int first_same = -1;
            for (auto [it, end] = c.by_codes.equal_range(hash_of(c.codes[k])); it != end; ++it)
                if (c.codes[it->second] == c.codes[k]) ++votes[rows[it->second].number];
            int best = rows[k].number;
            for (auto [number, n] : votes)
                if (n > votes[best]) best = number;
            for (std::size_t j = 0; j < rows.size() && first_same < 0; ++j)
                if (rows[j].number == best && c.codes[j] == c.codes[k]) first_same = static_cast<int>(j);
            c.identity[k] = best == rows[k].number ? static_cast<int>(k) : first_same;
        }
        return c;
    }();
    return cat;
}

// The first row whose operator set the codes are, -1 when none is.
int row_of_codes(const Catalogue& cat, const std::vector<std::uint32_t>& codes) {
    int row = -1;
    for (auto [it, end] = cat.by_codes.equal_range(hash_of(codes)); it != end; ++it)
        if ((row < 0 || it->second < row) && cat.codes[it->second] == codes) row = it->second;
    return row < 0 ? -1 : cat.identity[row];
}

// The operators of a record modulo whole cells; false when a translation is
// off the 24ths or a rotation entry is beyond 1.
bool record_operators(std::span<const Sym_Op_Type> list, std::vector<Op>& ops) {
    ops.clear();
    for (const Sym_Op_Type& s : list) {
        Op op{s.rot, {}};
        for (int i = 0; i < 3; ++i) {
            const float v = 24.0F * s.tr[i];
            if (!std::isfinite(v) || std::fabs(v) > 1.0e6F) return false;
            const long n = std::lround(v);
            if (std::fabs(v - static_cast<float>(n)) > 2.0e-3F) return false;
            op.t[i] = mod24(static_cast<int>(n % den));
        }
        if (!small_entries(op.r)) return false;
        ops.push_back(op);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Changes of basis

struct Basis {
    Mat3i p{};    // new basis vectors in its columns
    Mat3i adj{};  // p adj = det I
    int det = 1;
};

// Every basis of entries -1, 0, 1 spanning one to four cells, the smaller
// cells and the bases nearer the identity first: the changes between the
// settings of the catalogue, and from a primitive cell to a centred one.
const std::vector<Basis>& bases() {
    static const std::vector<Basis> list = [] {
        std::vector<std::pair<int, Basis>> ranked;
        for (int code = 0; code < 19683; ++code) {
            Basis b;
            int c = code, moved = 0;
            for (int i = 2; i >= 0; --i)
                for (int j = 2; j >= 0; --j) {
                    b.p[i][j] = c % 3 - 1;
                    c /= 3;
                }
            b.det = math_3d::determ_a_i(b.p);
            if (b.det == 0 || b.det > 4 || b.det < -4) continue;
            b.adj = math_3d::adjugate_i(b.p);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) moved += b.p[i][j] != (i == j ? 1 : 0);
            ranked.push_back({std::abs(b.det) * 100 + moved, b});
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<Basis> out;
        for (const auto& r : ranked) out.push_back(r.second);
        return out;
    }();
    return list;
}

// R' = P^-1 R P; false when it is not integral or not a rotation any row
// holds.
bool conjugated(const Catalogue& cat, const Basis& b, const Mat3i& r, Mat3i& out) {
    out = math_3d::mat_mul(math_3d::mat_mul(b.adj, r), b.p);
    for (auto& row : out)
        for (int& e : row) {
            if (e % b.det != 0) return false;
            e /= b.det;
        }
    return small_entries(out) && cat.rotations.count(rot_code(out)) != 0;
}

// The group in the new basis (its lattice translations included); false
// when a translation falls off the 24ths.
bool transformed(const Catalogue& cat, const Basis& b, std::span<const Op> ops, std::span<const Vec3i> lattice,
                 std::vector<Op>& out) {
    out.clear();
    // The translations of the new cell: every old lattice point, each cell
    // of a box that the new cell's vectors span once modulo the new cell.
    std::vector<Vec3i> centrings;
    const int n = std::abs(b.det);
    for (const Vec3i& c : lattice)
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                for (int z = 0; z < n; ++z) {
                    Vec3i v = math_3d::mat_vec(b.adj, Vec3i{c[0] + den * x, c[1] + den * y, c[2] + den * z});
                    for (int& e : v) {
                        if (e % b.det != 0) return false;
                        e = mod24(e / b.det);
                    }
                    if (std::find(centrings.begin(), centrings.end(), v) == centrings.end()) centrings.push_back(v);
                }
    if (centrings.size() > static_cast<std::size_t>(max_lattice_points)) return false;
    std::vector<std::uint32_t> seen;
    for (const Op& op : ops) {
        Op o;
        if (!conjugated(cat, b, op.r, o.r)) return false;
        Vec3i t = math_3d::mat_vec(b.adj, op.t);
        for (int& e : t) {
            if (e % b.det != 0) return false;
            e = mod24(e / b.det);
        }
        for (const Vec3i& c : centrings) {
            Op moved{o.r, {mod24(t[0] + c[0]), mod24(t[1] + c[1]), mod24(t[2] + c[2])}};
            const std::uint32_t code = op_code(moved.r, moved.t);
            if (std::find(seen.begin(), seen.end(), code) != seen.end()) continue;
            seen.push_back(code);
            out.push_back(moved);
        }
    }
    return out.size() <= static_cast<std::size_t>(max_ops);
}

// Whether an origin p (24ths) carries the operators onto the row's set:
// each {R|t} becomes {R|t + (R - I) p}.
bool origin_fits(std::span<const Op> ops, const std::vector<std::uint32_t>& row, const Vec3i& p) {
    for (const Op& op : ops) {
        Vec3i t = math_3d::mat_vec(op.r, p);
        for (int i = 0; i < 3; ++i) t[i] = mod24(op.t[i] + t[i] - p[i]);
        if (!std::binary_search(row.begin(), row.end(), op_code(op.r, t))) return false;
    }
    return true;
}

bool some_origin_fits(std::vector<Op> ops, const std::vector<std::uint32_t>& row) {
    // The translations fit every origin: the rotations are tried first.
    const Mat3i one{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    std::stable_partition(ops.begin(), ops.end(), [&](const Op& o) { return o.r != one; });
    for (int x = 0; x < den; ++x)
        for (int y = 0; y < den; ++y)
            for (int z = 0; z < den; ++z)
                if (origin_fits(ops, row, Vec3i{x, y, z})) return true;
    return false;
}

// A basis of the lattice that whole cells and the pure translations span,
// in 24ths: the three shortest vectors among the translations and their
// neighbours that span a cell of the lattice's volume.
bool primitive_basis(const std::vector<Vec3i>& lattice, Mat3i& basis) {
    std::vector<Vec3i> candidates;
    for (const Vec3i& c : lattice)
        for (int x = -1; x <= 0; ++x)
            for (int y = -1; y <= 0; ++y)
                for (int z = -1; z <= 0; ++z) {
                    const Vec3i v{c[0] + den * x, c[1] + den * y, c[2] + den * z};
                    if (v != Vec3i{0, 0, 0}) candidates.push_back(v);
                }
    auto norm = [](const Vec3i& v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Vec3i& a, const Vec3i& b) { return norm(a) < norm(b); });
    const int volume = den * den * den / static_cast<int>(lattice.size());
    const std::size_t n = candidates.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            for (std::size_t k = j + 1; k < n; ++k) {
                for (int r = 0; r < 3; ++r) basis[r] = {candidates[i][r], candidates[j][r], candidates[k][r]};
                const int d = math_3d::determ_a_i(basis);
                if (d == volume) return true;
                if (d == -volume) {
                    for (int r = 0; r < 3; ++r) basis[r][2] = -basis[r][2];
                    return true;
                }
            }
    return false;
}

// The operators in the primitive basis (columns of `basis`, in 24ths).
bool in_primitive_cell(std::span<const Op> ops, const Mat3i& basis, std::vector<Op>& out) {
    const Mat3i adj = math_3d::adjugate_i(basis);
    const int det = math_3d::determ_a_i(basis);
    out.clear();
    std::vector<std::uint32_t> seen;
    for (const Op& op : ops) {
        Op o;
        o.r = math_3d::mat_mul(math_3d::mat_mul(adj, op.r), basis);
        for (auto& row : o.r)
            for (int& e : row) {
                if (e % det != 0) return false;
                e /= det;
            }
        if (!small_entries(o.r)) return false;
        const Vec3i t = math_3d::mat_vec(adj, op.t);
        for (int i = 0; i < 3; ++i) {
            const long v = static_cast<long>(t[i]) * den;
            if (v % det != 0) return false;
            o.t[i] = mod24(static_cast<int>((v / det) % den));
        }
        const std::uint32_t code = op_code(o.r, o.t);
        if (std::find(seen.begin(), seen.end(), code) != seen.end()) continue;
        seen.push_back(code);
        out.push_back(o);
    }
    return true;
}

// The number of the type of a group (one operator per code, and its
// lattice points) that some basis of the list carries onto a catalogue
// setting; 0 when none does.
int search_type(const Catalogue& cat, const std::vector<Op>& distinct, const std::vector<Vec3i>& lattice) {
    // The identity and the inversion are what any basis makes of them.
    std::vector<Mat3i> rotations;
    const Mat3i one{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (const Op& op : distinct)
        if (op.r != one && op.r != detail::rot_negated(one) &&
            std::find(rotations.begin(), rotations.end(), op.r) == rotations.end())
            rotations.push_back(op.r);
    std::unordered_set<std::uint64_t> tried;
    std::vector<Op> moved;
    for (const Basis& b : bases()) {
        std::vector<std::uint32_t> rot_codes;
        bool fits = true;
        for (const Mat3i& r : rotations) {
            Mat3i o;
            if (!conjugated(cat, b, r, o)) {
                fits = false;
                break;
            }
            rot_codes.push_back(rot_code(o));
        }
        if (!fits) continue;
        rot_codes.push_back(rot_code(one));
        if (std::any_of(distinct.begin(), distinct.end(), [&](const Op& o) { return o.r == detail::rot_negated(one); }))
            rot_codes.push_back(rot_code(detail::rot_negated(one)));
        std::sort(rot_codes.begin(), rot_codes.end());
        if (!cat.rotation_sets.count(hash_of(rot_codes))) continue;
        if (!transformed(cat, b, distinct, lattice, moved)) continue;
        std::vector<std::uint32_t> moved_codes;
        codes_of(moved, moved_codes);
        if (!tried.insert(hash_of(moved_codes)).second) continue;
        for (auto [it, end] = cat.by_frame.equal_range(frame_key(moved)); it != end; ++it) {
            const std::vector<std::uint32_t>& row = cat.codes[it->second];
            if (row.size() != moved_codes.size()) continue;
            if (some_origin_fits(moved, row)) return tab::detail::spgr_info_rows[cat.identity[it->second]].number;
        }
    }
    return 0;
}

int search_all(const Catalogue& cat, const std::vector<Op>& ops, const std::vector<std::uint32_t>& codes);

}  // namespace

namespace detail {

int catalogue_row_of(std::span<const Sym_Op_Type> list) {
    std::vector<Op> ops;
    if (!record_operators(list, ops)) return -1;
    std::vector<std::uint32_t> codes;
    if (!codes_of(ops, codes)) return -1;
    return row_of_codes(catalogue(), codes);
}

int identity_row(int row) {
    const auto& rows = tab::detail::spgr_info_rows;
    if (row < 0 || row >= static_cast<int>(rows.size())) return row;
    // Only a Hall symbol that the catalogue lists under two numbers needs
    // the operator sets.
    static const std::vector<bool> doubtful = [&] {
        std::unordered_map<std::string, int> number_of;
        std::unordered_set<std::string> two;
        for (const auto& r : rows) {
            const auto [it, fresh] = number_of.emplace(std::string(r.hall_symbol.trimmed()), r.number);
            if (!fresh && it->second != r.number) two.insert(it->first);
        }
        std::vector<bool> out;
        for (const auto& r : rows) out.push_back(two.count(std::string(r.hall_symbol.trimmed())) != 0);
        return out;
    }();
    return doubtful[row] ? catalogue().identity[row] : row;
}

int type_number_of(std::span<const Sym_Op_Type> list) {
    const Catalogue& cat = catalogue();
    std::vector<Op> ops;
    if (!record_operators(list, ops)) return 0;
    std::vector<std::uint32_t> codes;
    if (!codes_of(ops, codes) || codes.empty()) return 0;
    if (const int row = row_of_codes(cat, codes); row >= 0) return tab::detail::spgr_info_rows[row].number;
    // The search is long beside a lookup, and callers that build many
    // groups (the subgroups of a group) meet the same ones again.
    static std::unordered_multimap<std::uint64_t, std::pair<std::vector<std::uint32_t>, int>> searched;
    const std::uint64_t key = hash_of(codes);
    for (auto [it, end] = searched.equal_range(key); it != end; ++it)
        if (it->second.first == codes) return it->second.second;
    if (searched.size() >= 4096) searched.clear();
    const int number = search_all(cat, ops, codes);
    searched.emplace(key, std::pair{codes, number});
    return number;
}

}  // namespace detail

namespace {

int search_all(const Catalogue& cat, const std::vector<Op>& ops, const std::vector<std::uint32_t>& codes) {
    // One operator per code, and the lattice points: the pure translations.
    std::vector<Op> distinct;
    std::vector<Vec3i> lattice;
    for (std::uint32_t c : codes) {
        const auto it = std::find_if(ops.begin(), ops.end(), [&](const Op& o) { return op_code(o.r, o.t) == c; });
        distinct.push_back(*it);
        if (it->r == Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}) lattice.push_back(it->t);
    }
    if (lattice.empty()) return 0;
    if (const int number = search_type(cat, distinct, lattice); number > 0) return number;
    // Translations that no conventional centring holds (a cell that is a
    // multiple of a cell of the lattice): from a primitive cell.
    Mat3i basis;
    std::vector<Op> primitive;
    if (lattice.size() < 2 || !primitive_basis(lattice, basis) || !in_primitive_cell(distinct, basis, primitive))
        return 0;
    return search_type(cat, primitive, {Vec3i{0, 0, 0}});
}

}  // namespace

}  // namespace zept::crystallographic_symmetry
