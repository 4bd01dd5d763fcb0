// Operators with translations in integer twelfths, and the centring rules
// of the lattices on them, shared by the Hall interpreter and the closure of
// generators.
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace zept::crystallographic_symmetry::detail {

namespace {

enum Lattice { P = 1, A, B, C, I, R, F, Z };

bool pair_is(int u, int v, int value) { return u == value && v == value; }

// Two translations (components 0..11) of one rotation differ, or add up, to
// a centring translation of the lattice.
bool lattice_equivalent(const Vec3i& a, const Vec3i& b, int lattice) {
    auto matches = [lattice](const Vec3i& u) {
        switch (lattice) {
            case A: return pair_is(u[1], u[2], 0) || pair_is(u[1], u[2], 6);
            case B: return pair_is(u[0], u[2], 0) || pair_is(u[0], u[2], 6);
            case C: return pair_is(u[0], u[1], 0) || pair_is(u[0], u[1], 6);
            case I: return u == Vec3i{0, 0, 0} || u == Vec3i{6, 6, 6};
            case R: return u == Vec3i{0, 0, 0} || u == Vec3i{8, 4, 4} || u == Vec3i{4, 8, 8};
            case F:
                for (int v : {0, 6})
                    if (pair_is(u[0], u[1], v) || pair_is(u[0], u[2], v) || pair_is(u[1], u[2], v)) return true;
                return false;
            case Z:
                // The centring vectors of the current lattice, which the
                // closure of generators has just set.
                for (int k = 1; k < std::min(nlat, max_lattice_points); ++k) {
                    const Vec3f& c = ltr[static_cast<std::size_t>(k)];
                    if (u == Vec3i{mod12(nint12(c[0])), mod12(nint12(c[1])), mod12(nint12(c[2]))}) return true;
                }
                return false;
            default: return false;
        }
    };
    Vec3i sum, diff;
    for (int i = 0; i < 3; ++i) {
        sum[i] = mod12(a[i] + b[i]);
        diff[i] = mod12(a[i] - b[i]);
    }
    // The vectors of a Z lattice need not be their own opposites: only a
    // difference is a translation of the lattice.
    if (lattice == Z) return matches(diff);
    return matches(sum) || matches(diff);
}

}  // namespace

Seitz seitz_product(const Seitz& a, const Seitz& b) {
    // Operators read from a caller's texts need not be rotations, and the
    // powers of such a matrix grow without bound until the table is full:
    // the sums wrap around instead of overflowing.  Rotations never come
    // near the limit.
    auto u = [](int v) { return static_cast<unsigned>(v); };
    Seitz p;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            unsigned sum = 0;
            for (int k = 0; k < 3; ++k) sum += u(a.r[i][k]) * u(b.r[k][j]);
            p.r[i][j] = static_cast<int>(sum);
        }
        unsigned sum = u(a.t[i]);
        for (int k = 0; k < 3; ++k) sum += u(a.r[i][k]) * u(b.t[k]);
        p.t[i] = static_cast<int>(sum);
    }
    return p;
}

int nint12(float t) {
    // Far beyond any cell translation, and a value no sum of a few such
    // terms can overflow.
    constexpr float bound = 1.0e6F;
    const float v = 12.0F * t;
    if (!(v == v)) return 0;
    if (v > bound) return static_cast<int>(bound);
    if (v < -bound) return -static_cast<int>(bound);
    return static_cast<int>(std::lround(v));
}

bool in_twelfths(float t) {
    // A decimal to three places is within 1/3000 of its twelfth; the
    // nearest other fractions (eighths, tenths) are 1/120 away at least.
    constexpr double tolerance = 12.0 * 5.0e-4;
    const double v = 12.0 * static_cast<double>(t);
    return std::fabs(v) <= 1.0e6 && std::fabs(v - std::nearbyint(v)) <= tolerance;
}

bool reduce_by_lattice(Vec3i& t, int lattice) {
    auto halve = [&](int i, int j) {
        if (t[i] < 6 || t[j] < 6) return false;
        t[i] -= 6;
        t[j] -= 6;
        return true;
    };
    switch (lattice) {
        case A: return halve(1, 2);
        case B: return halve(0, 2);
        case C: return halve(0, 1);
        case I:
            if (t[0] < 6 || t[1] < 6 || t[2] < 6) return false;
            for (int& c : t) c -= 6;
            return true;
        case R:
            // The centring vector itself is taken off: (8, 8, 8) is no
            // lattice translation and becomes (0, 4, 4), not (0, 0, 0).
            if (t[0] >= 8 && t[1] >= 4 && t[2] >= 4) {
                t = {t[0] - 8, t[1] - 4, t[2] - 4};
                return true;
            }
            if (t[0] >= 4 && t[1] >= 8 && t[2] >= 8) {
                t = {t[0] - 4, t[1] - 8, t[2] - 8};
                return true;
            }
            return false;
        case F: return halve(1, 2) || halve(0, 1) || halve(0, 2);
        default: return false;
    }
}

bool centring_components_zero(const Vec3i& t, int lattice) {
    switch (lattice) {
        case A: return t[1] == 0 && t[2] == 0;
        case B: return t[0] == 0 && t[2] == 0;
        case C: return t[0] == 0 && t[1] == 0;
        case I:
        case R:
        case F: return t[0] == 0 && t[1] == 0 && t[2] == 0;
        default: return false;
    }
}

bool in_table(std::span<const Seitz> table, const Seitz& s, int lattice) {
    for (const Seitz& e : table)
        if (e == s || (e.r == s.r && lattice_equivalent(s.t, e.t, lattice))) return true;
    return false;
}

bool close_under_products(std::span<Seitz> table, int& size, int lattice) {
    const int room = static_cast<int>(table.size());
    for (bool added = true; added;) {
        added = false;
        const int count = size;
        for (int i = 0; i < count; ++i) {
            for (int j = i; j < count; ++j) {
                Seitz p = seitz_product(table[i], table[j]);
                mod12(p.t);
                reduce_by_lattice(p.t, lattice);
                if (in_table(table.first(static_cast<std::size_t>(size)), p, lattice)) continue;
                if (size == room) return false;
                table[size++] = p;
                added = true;
            }
        }
    }
    return true;
}

bool close_group(std::span<const Seitz> generators, std::vector<Seitz>& group) {
    // Open addressing on the operators' hashes: a slot holds an index into
    // the group, and a table four times the capacity keeps probes short.
    constexpr std::size_t slots = 4 * 256;
    static_assert(slots >= 4 * max_ops);
    std::array<std::int16_t, slots> slot;
    slot.fill(-1);
    auto hash = [](const Seitz& s) {
        std::uint32_t h = 2166136261U;
        auto mix = [&h](int v) { h = (h ^ static_cast<std::uint32_t>(v)) * 16777619U; };
        for (const auto& row : s.r)
            for (int e : row) mix(e);
        for (int c : s.t) mix(c);
        return h;
    };
    // The index of s in the group, or where it goes (as -1 - slot).
    auto find = [&](const Seitz& s) {
        for (std::size_t k = hash(s) % slots;; k = (k + 1) % slots) {
            if (slot[k] < 0) return -1 - static_cast<int>(k);
            if (group[static_cast<std::size_t>(slot[k])] == s) return static_cast<int>(slot[k]);
        }
    };
    auto add = [&](const Seitz& s) {
        const int at = find(s);
        if (at >= 0) return true;
        if (group.size() == static_cast<std::size_t>(max_ops)) return false;
        slot[static_cast<std::size_t>(-1 - at)] = static_cast<std::int16_t>(group.size());
        group.push_back(s);
        return true;
    };
    group.clear();
    add(Seitz{Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3i{}});
    // Right products with the generators met so far reach every element of
    // a finite group; a generator already in the group adds nothing.
    std::vector<Seitz> used;
    for (Seitz g : generators) {
        mod12(g.t);
        if (find(g) >= 0) continue;
        used.push_back(g);
        for (std::size_t k = 0; k < group.size(); ++k)
            for (const Seitz& u : used) {
                Seitz p = seitz_product(group[k], u);
                mod12(p.t);
                if (!add(p)) return false;
            }
    }
    return true;
}

}  // namespace zept::crystallographic_symmetry::detail
