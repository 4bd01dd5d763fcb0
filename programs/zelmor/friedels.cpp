// Friedel-pair matching.
//
// The pairs are those of a scan that takes the rows in order and gives each
// row i without a mate the first later row j without a mate whose indices h2
// satisfy h1 = -W h2 for some rotation W of the reduced operator set; a row
// with indices 0 0 0 ends the scan.  Instead of comparing every later row
// (quadratic in the number of reflections), the rows are indexed by their
// Miller indices: the h2 that can pair with h1 are the solutions of
// -W h2 = h1, one per operator, and the first unmatched row after i among
// them is the row the scan would reach first.
//
// Miller indices transform with the transpose of the rotation that acts on
// coordinates.  When every rotation is a signed permutation (every setting
// except those on hexagonal axes), W and its transpose give the same pairs
// and W is used as stored; otherwise the transpose is used, so that mates on
// hexagonal axes have the same d-spacing.
#include "reflections.hpp"
#include "machine.hpp"

#include "zept_math_3d.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace zept::zelmor {
namespace {

using Index3 = std::array<std::int64_t, 3>;
using Key = std::uint64_t;

// Larger indices (beyond anything publish.fcf can hold) are matched by the
// direct scan.
constexpr std::int64_t key_limit = std::int64_t{1} << 20;

bool keyable(const Index3& h) {
    return std::all_of(h.begin(), h.end(), [](std::int64_t x) { return x > -key_limit && x < key_limit; });
}

Key make_key(const Index3& h) {
    Key k = 0;
    for (auto x : h) k = (k << 21) | static_cast<Key>(x + key_limit);
    return k;
}

Index3 widen(const Vec3i& h) { return {h[0], h[1], h[2]}; }

bool signed_permutation(const Mat3i& w) {
    for (int i = 0; i < 3; ++i) {
        int in_row = 0;
        int in_col = 0;
        for (int j = 0; j < 3; ++j) {
            if (w[i][j] < -1 || w[i][j] > 1) return false;
            in_row += w[i][j] != 0;
            in_col += w[j][i] != 0;
        }
        if (in_row != 1 || in_col != 1) return false;
    }
    return true;
}

// Adjugate and determinant of an integer matrix, exact in 64 bits.
struct Inverse {
    std::array<Index3, 3> adj{};
    std::int64_t det = 0;
};

Inverse integer_inverse(const Mat3i& w) {
    Inverse r;
    auto m = [&](int i, int j) { return static_cast<std::int64_t>(w[i][j]); };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            r.adj[i][j] = m(r0, c0) * m(r1, c1) - m(r0, c1) * m(r1, c0);
        }
    r.det = m(0, 0) * r.adj[0][0] + m(0, 1) * r.adj[1][0] + m(0, 2) * r.adj[2][0];
    return r;
}

// The h2 with -W h2 = h1; false when it is not integral.  The rotations
// of a space group have determinant 1 or -1, the inverse of itself.
bool solve_mate(const Inverse& inv, const Vec3i& h1, Index3& h2) {
    for (int i = 0; i < 3; ++i) {
        const std::int64_t num = -(inv.adj[i][0] * h1[0] + inv.adj[i][1] * h1[1] + inv.adj[i][2] * h1[2]);
        if (inv.det == 1 || inv.det == -1) {
            h2[i] = num * inv.det;
            continue;
        }
        if (num % inv.det != 0) return false;
        h2[i] = num / inv.det;
    }
    return true;
}

bool has_mate(const Ref_Data_Type& r) { return r.friedel_mate >= 0.01F; }

bool is_origin(const Vec3i& h) { return h[0] == 0 && h[1] == 0 && h[2] == 0; }

void pair_rows(std::span<Ref_Data_Type> refl, std::size_t i, std::size_t j) {
    refl[i].friedel_mate = static_cast<float>(j + 1);
    refl[j].friedel_mate = static_cast<float>(i + 1);
}

bool mates_under(const Mat3i& w, const Vec3i& h1, const Vec3i& h2) {
    const auto v = mvmuli(w, h2);
    return -v[0] == h1[0] && -v[1] == h1[1] && -v[2] == h1[2];
}

// The scan itself, for rotation sets that cannot be inverted.
void direct_scan(std::size_t n, std::span<Ref_Data_Type> refl, std::span<const Mat3i> mats) {
    for (std::size_t i = 0; i < n; ++i) {
        if (has_mate(refl[i])) continue;
        const Vec3i h1 = row_indices(refl[i]);
        if (is_origin(h1)) return;
        for (std::size_t j = i + 1; j < n; ++j) {
            if (has_mate(refl[j])) continue;
            const Vec3i h2 = row_indices(refl[j]);
            if (std::any_of(mats.begin(), mats.end(), [&](const Mat3i& w) { return mates_under(w, h1, h2); })) {
                pair_rows(refl, i, j);
                break;
            }
        }
    }
}

// Rows grouped by their indices, each group in row order, with a cursor
// that moves past rows that can no longer be a later mate.  The groups are
// found by their key in an open-addressed table of group numbers, the keys
// of the groups kept apart: both small enough to stay in the cache.
struct Row_Index {
    struct Group {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        std::uint32_t next = 0;
    };
    static constexpr std::uint32_t none = ~std::uint32_t{0};

    std::vector<std::uint32_t> rows;
    std::vector<Group> groups;
    std::vector<Key> keys;              // of each group
    std::vector<std::uint32_t> slots;   // group numbers, or none
    unsigned shift = 64;

    // Each row goes to the group of its key, found or added in the table;
    // the groups are then laid out one after the other, each in row order.
    explicit Row_Index(std::span<const Vec3i> hkl) {
        std::size_t size = 2;
        while (size < 2 * hkl.size()) size *= 2;
        slots.assign(size, none);
        shift = 64 - static_cast<unsigned>(std::countr_zero(size));
        std::vector<std::uint32_t> group_of_row(hkl.size(), none);
        for (std::size_t r = 0; r < hkl.size(); ++r) {
            const Index3 h = widen(hkl[r]);
            if (!keyable(h)) continue;
            const Key key = make_key(h);
            std::size_t s = slot_of(key);
            while (slots[s] != none && keys[slots[s]] != key) s = (s + 1) & (slots.size() - 1);
            if (slots[s] == none) {
                slots[s] = static_cast<std::uint32_t>(groups.size());
                groups.emplace_back();
                keys.push_back(key);
            }
            group_of_row[r] = slots[s];
            ++groups[slots[s]].end;
        }
        std::uint32_t at = 0;
        for (Group& g : groups) {
            const std::uint32_t count = g.end;
            g = {at, at, at};
            at += count;
        }
        rows.resize(at);
        for (std::size_t r = 0; r < hkl.size(); ++r)
            if (group_of_row[r] != none) rows[groups[group_of_row[r]].end++] = static_cast<std::uint32_t>(r);
    }

    std::size_t slot_of(Key key) const { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15U) >> shift); }

    // The group of the rows whose indices are h, or none.
    std::uint32_t group_of(const Index3& h) const {
        if (!keyable(h)) return none;
        const Key key = make_key(h);
        for (std::size_t s = slot_of(key);; s = (s + 1) & (slots.size() - 1)) {
            if (slots[s] == none) return none;
            if (keys[slots[s]] == key) return slots[s];
        }
    }

    // The first row of a group after `after` without a mate, or refl.size()
    // when there is none.
    std::size_t first_free_after(std::uint32_t group, std::size_t after, std::span<const Ref_Data_Type> refl) {
        Group& g = groups[group];
        while (g.next < g.end && (rows[g.next] <= after || has_mate(refl[rows[g.next]]))) ++g.next;
        return g.next < g.end ? rows[g.next] : refl.size();
    }
};

}  // namespace

void match_friedel_pairs(int nref, std::span<Ref_Data_Type> refl, std::span<const Mat3i> rotations) {
    const std::size_t n = count_rows(nref, refl.size());
    if (n == 0 || rotations.empty()) return;
    const std::span<Ref_Data_Type> rows = refl.first(n);

    std::vector<Mat3i> mats(rotations.begin(), rotations.end());
    if (!std::all_of(mats.begin(), mats.end(), signed_permutation))
        std::transform(mats.begin(), mats.end(), mats.begin(),
                       [](const Mat3i& w) { return zept::math_3d::transposed(w); });

    std::vector<Inverse> inverses;
    for (const auto& w : mats) inverses.push_back(integer_inverse(w));
    std::vector<Vec3i> hkl(n);
    for_row_ranges(n, 4096, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) hkl[i] = row_indices(rows[i]);
    });
    const bool indexable =
        std::none_of(inverses.begin(), inverses.end(), [](const Inverse& v) { return v.det == 0; }) &&
        std::all_of(hkl.begin(), hkl.end(), [](const Vec3i& h) { return keyable(widen(h)); });
    if (!indexable) {
        direct_scan(n, rows, mats);
        return;
    }

    Row_Index index(hkl);
    // The groups where each row's mates would be depend on its indices
    // alone: they are found for a block of rows at a time on the machine's
    // threads, and the rows of the block then take their mates in order.
    const std::size_t nops = inverses.size();
    constexpr std::size_t block = 8192;
    std::vector<std::uint32_t> mate_groups(std::min(block, n) * nops);
    for (std::size_t b0 = 0; b0 < n; b0 += block) {
        const std::size_t b1 = std::min(n, b0 + block);
        for_row_ranges(b1 - b0, 512, [&](std::size_t first, std::size_t last) {
            for (std::size_t i = b0 + first; i < b0 + last; ++i)
                for (std::size_t k = 0; k < nops; ++k) {
                    Index3 h2{};
                    mate_groups[(i - b0) * nops + k] =
                        solve_mate(inverses[k], hkl[i], h2) ? index.group_of(h2) : Row_Index::none;
                }
        });
        for (std::size_t i = b0; i < b1; ++i) {
            if (has_mate(rows[i])) continue;
            if (is_origin(hkl[i])) return;
            std::size_t mate = n;
            for (std::size_t k = 0; k < nops; ++k) {
                const std::uint32_t g = mate_groups[(i - b0) * nops + k];
                if (g != Row_Index::none) mate = std::min(mate, index.first_free_after(g, i, rows));
            }
            if (mate < n) pair_rows(rows, i, mate);
        }
    }
}

std::vector<std::array<std::size_t, 2>> friedel_pairs(int nref, std::span<const Ref_Data_Type> reflections) {
    const std::size_t n = count_rows(nref, reflections.size());
    std::vector<std::array<std::size_t, 2>> pairs;
    std::vector<bool> taken(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        if (taken[i] || !has_mate(reflections[i])) continue;
        const int m = nint(reflections[i].friedel_mate);
        if (m < 1 || static_cast<std::size_t>(m) > n || static_cast<std::size_t>(m - 1) == i) continue;
        const auto j = static_cast<std::size_t>(m - 1);
        pairs.push_back({i, j});
        taken[i] = true;
        taken[j] = true;
    }
    return pairs;
}

}  // namespace zept::zelmor
