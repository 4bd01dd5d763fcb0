// Which catalogue setting a list of operators is.  The operator set of every
// catalogue row is read once from its Hall symbol and kept as sorted
// operator codes; a group is a catalogue setting when its own codes equal a
// row's.  The type of any other setting is found in zept_symmetry_type.cpp.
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

// The sorted distinct codes of a list of operators, each the rotation code
// then the translation in 24ths; false when an operator has a rotation
// entry beyond 1.
bool codes_of(std::span<const Op> ops, std::vector<std::uint32_t>& codes) {
    codes.clear();
    for (const Op& op : ops) {
        std::uint32_t r = 0;
        if (!detail::rot_code(op.r, r)) return false;
        codes.push_back((r << 15U) | static_cast<std::uint32_t>((op.t[0] * den + op.t[1]) * den + op.t[2]));
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return true;
}

struct Catalogue {
    std::vector<std::vector<std::uint32_t>> codes;  // per row
    std::unordered_multimap<std::uint64_t, int> by_codes;
    std::vector<int> identity;  // row that names the operator set of a row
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
                std::vector<std::uint32_t> codes;
                codes_of(hall_operators(hall), codes);
                known = by_hall.emplace(hall, std::move(codes)).first;
            }
            c.codes[k] = known->second;
            c.by_codes.emplace(detail::hash_of_codes(c.codes[k]), static_cast<int>(k));
        }
        // The catalogue lists one operator set under two numbers once ("I 1
        // 2/C 1" of 13 holds the operators of a setting of 15): the number
        // most of its rows give is the type, and its first row names it.
        for (std::size_t k = 0; k < rows.size(); ++k) {
            std::unordered_map<int, int> votes;
            int first_same = -1;
            for (auto [it, end] = c.by_codes.equal_range(detail::hash_of_codes(c.codes[k])); it != end; ++it)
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
    for (auto [it, end] = cat.by_codes.equal_range(detail::hash_of_codes(codes)); it != end; ++it)
        if ((row < 0 || it->second < row) && cat.codes[it->second] == codes) row = it->second;
    return row < 0 ? -1 : cat.identity[row];
}

// The operators of a record modulo whole cells; false when a translation is
// off the 24ths.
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
        ops.push_back(op);
    }
    return true;
}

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

bool rot_code(const Mat3i& r, std::uint32_t& code) {
    code = 0;
    for (const auto& row : r)
        for (int e : row) {
            if (e < -1 || e > 1) return false;
            code = code * 3U + static_cast<std::uint32_t>(e + 1);
        }
    return true;
}

std::uint64_t hash_of_codes(std::span<const std::uint32_t> codes) {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::uint32_t c : codes) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h ^ codes.size();
}

std::vector<Seitz> hall_group(std::string_view hall) {
    std::vector<Seitz> out;
    for (const Op& op : hall_operators(hall)) out.push_back({op.r, {op.t[0] / 2, op.t[1] / 2, op.t[2] / 2}});
    return out;
}

}  // namespace detail

}  // namespace zept::crystallographic_symmetry
