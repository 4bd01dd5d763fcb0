// Space groups from operators: the closure of a list of generators, and the
// classification of a complete list that the caller gives.
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zept::crystallographic_symmetry {

using detail::Seitz;

namespace {

constexpr std::string_view lattice_letters = "PABCIRFZ";
constexpr int max_table = 24;
constexpr int max_centrings = max_lattice_points - 1;

constexpr Mat3i identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Mat3i inversion{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

enum Flag { fa, fb, fc, fi, fr, fz, num_flags };

Vec3i nint12(const Vec3f& t) { return {detail::nint12(t[0]), detail::nint12(t[1]), detail::nint12(t[2])}; }

Vec3i mod12(Vec3i t) {
    detail::mod12(t);
    return t;
}

// The pure translations among the operators: their flags and the list of
// centring vectors.
struct Centrings {
    std::array<bool, num_flags> flag{};
    std::array<Vec3f, max_centrings> vectors{};
    int count = 0;

    // A translation in twelfths, reduced into 0..11.
    void add(const Vec3i& twelfths) {
        static constexpr const auto& conventional = detail::centring_twelfths;
        static constexpr Flag flags[] = {fa, fb, fc, fi, fr, fr};
        // A complete list repeats each centring once per rotation: the list
        // keeps one of each, so that the lattice has as many points as the
        // group.  Beyond the room of the list a translation still names the
        // lattice.
        const bool listed = std::any_of(vectors.begin(), vectors.begin() + count,
                                        [&](const Vec3f& v) { return mod12(nint12(v)) == twelfths; });
        if (!listed && count < max_centrings)
            vectors[count++] = {twelfths[0] / 12.0F, twelfths[1] / 12.0F, twelfths[2] / 12.0F};
        for (std::size_t k = 0; k < conventional.size(); ++k) {
            if (twelfths == conventional[k]) {
                flag[flags[k]] = true;
                return;
            }
        }
        flag[fz] = true;
    }

    // The lattice index (1 P ... 8 Z): the last rule that applies.
    int lattice() const {
        int index = 1;
        const int abc = int(flag[fa]) + int(flag[fb]) + int(flag[fc]);
        if (abc == 1) index = flag[fa] ? 2 : flag[fb] ? 3 : 4;
        if (flag[fi]) index = 5;
        if (flag[fr]) index = 6;
        if (abc >= 2) index = 7;
        if (flag[fz]) index = 8;
        return index;
    }
};

// Whether an operator has a translation that is no multiple of 1/12, which
// the table cannot hold: the error names the first.
bool off_twelfths(std::span<const Vec3f> trs, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        const auto off = std::find_if_not(trs[k].begin(), trs[k].end(), detail::in_twelfths);
        if (off == trs[k].end()) continue;
        char value[32];
        std::snprintf(value, sizeof value, "%g", static_cast<double>(*off));
        detail::set_error(" Operator " + std::to_string(k + 1) + ": its translation " + value +
                          " is not a multiple of 1/12, which a record cannot hold");
        return true;
    }
    return false;
}

// The outputs before anything is known: acentric, no lattice, no system.
void start(int& system, int& centre, int& lattice, Vec3f& centre_at, TextRef lattice_symbol, TextRef lattice_letter) {
    system = 0;
    centre = 1;
    lattice = 0;
    centre_at = {0.0F, 0.0F, 0.0F};
    lattice_symbol.clear();
    lattice_letter.clear();
}

// The centre code and position of an inversion operator.
void inversion_centre(const Vec3f& t, int& centre, Vec3f& centre_at) {
    if (nint12(t) == Vec3i{0, 0, 0}) {
        centre = 2;
    } else {
        centre = 0;
        centre_at = {t[0] / 2.0F, t[1] / 2.0F, t[2] / 2.0F};
    }
}

// Crystal system from the rotations and the two-letter lattice symbol.
void classify(int n, std::span<const Mat3i> rots, int lattice, int& system, TextRef lattice_symbol) {
    Text<1> family;
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), rots.size());
    get_crystal_system_r_op(static_cast<int>(count), rots.first(count), system, family);
    if (lattice_symbol.size() >= 1) lattice_symbol[0] = family[0];
    if (lattice_symbol.size() >= 2) lattice_symbol[1] = lattice_letters[lattice - 1];
}

// The table of the generators, the identity first, closed under powers and
// products.  With `centre` (the translation of the group's inversion, in
// twelfths) each improper generator enters as its proper partner, the
// inversion times it.  Returns the message of an overflow, or nullptr.
const char* close_generators(std::span<const Mat3i> rots, std::span<const Vec3f> trs, int lattice,
                             const Vec3i* centre, std::array<Seitz, max_table>& table, int& size) {
    table = {};
    size = 1;
    table[0].r = identity;
    for (std::size_t k = 0; k < rots.size(); ++k) {
        Seitz g{rots[k], mod12(nint12(trs[k]))};
        if (centre && axes_rotation(g.r) < 0) {
            g.r = detail::rot_negated(g.r);
            for (int i = 0; i < 3; ++i) g.t[i] = (*centre)[i] - g.t[i];
            detail::mod12(g.t);
        }
        table[size++] = g;
    }
    auto in_table = [&](const Seitz& s) {
        return detail::in_table(std::span<const Seitz>(table.data(), static_cast<std::size_t>(size)), s, lattice);
    };
    if (size == 1) return nullptr;

    // Powers of each generator.
    const int ngen = size - 1;
    for (int e = 1; e <= ngen; ++e) {
        const Seitz a = table[e];
        int m = axes_rotation(a.r);
        m = m == -1 ? 2 : m == -3 ? 6 : m < 0 ? -m : m;
        Seitz b;
        b.r = identity;
        for (int p = 1; p < m; ++p) {
            b = detail::seitz_product(b, a);
            detail::mod12(b.t);
            if (in_table(b)) continue;
            Vec3i t = b.t;
            detail::reduce_by_lattice(t, lattice);
            if (detail::centring_components_zero(t, lattice)) continue;
            b.t = t;
            if (size == max_table) return " Dimension of Table exceeded (I)";
            table[size++] = b;
        }
    }
    if (!detail::close_under_products(table, size, lattice)) return " Dimension of Table exceeded (II)";
    return nullptr;
}

}  // namespace

void get_so_from_gener(int& system, int& centre, int& lattice, int& nops, std::span<Mat3i> rots,
                       std::span<Vec3f> trs, TextRef lattice_symbol, Vec3f& centre_at, int& num_generators,
                       TextRef lattice_letter) {
    start(system, centre, lattice, centre_at, lattice_symbol, lattice_letter);
    const int n = static_cast<int>(std::min({static_cast<std::size_t>(std::max(nops, 0)), rots.size(), trs.size()}));
    if (off_twelfths(trs, static_cast<std::size_t>(n))) return;
    // The whole group first: the table below holds it modulo its lattice,
    // and only products of the operators may show the lattice whole (two
    // glides whose squares are a half cell) or its inversion.
    std::vector<Seitz> group;
    {
        std::vector<Seitz> given(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) given[k] = Seitz{rots[k], nint12(trs[k])};
        if (!detail::close_group(given, group)) {
            detail::set_error(" The operators generate no group within the capacity of a record (" +
                              std::to_string(max_ops) + " operators, centrings included)");
            return;
        }
    }
    const auto points = std::count_if(group.begin(), group.end(), [](const Seitz& g) { return g.r == identity; });
    if (points > max_lattice_points) {
        detail::set_error(" The operators generate " + std::to_string(points) + " lattice points: a record holds at most " +
                          std::to_string(max_lattice_points));
        return;
    }
    // A dropped generator is a zero rotation with a zero translation.
    auto drop = [&](int k) {
        rots[k] = Mat3i{};
        trs[k] = Vec3f{};
    };
    auto dropped = [&](int k) { return rots[k] == Mat3i{}; };
    auto plain = [&](int k) {
        const Mat3i& r = rots[k];
        return r != Mat3i{} && r != identity && r != inversion;
    };

    // Pairs with equal or opposite rotations become a translation or the
    // inversion.
    for (int i = 0; i < n; ++i) {
        if (!plain(i)) continue;
        for (int j = i + 1; j < n; ++j) {
            if (!plain(i) || !plain(j)) continue;
            const Vec3i ti = nint12(trs[i]);
            const Vec3i tj = nint12(trs[j]);
            Vec3i d, s;
            for (int c = 0; c < 3; ++c) {
                d[c] = detail::mod12(ti[c] - tj[c]);
                s[c] = detail::mod12(ti[c] + tj[c]);
            }
            const Mat3i& ri = rots[i];
            Mat3i& rj = rots[j];
            if (ri == rj) {
                // Two operators of one rotation differ by the translation
                // ti - tj (their sum is no operator of the group).
                if (d == Vec3i{0, 0, 0}) {
                    drop(j);
                } else {
                    rj = identity;
                    trs[j] = {d[0] / 12.0F, d[1] / 12.0F, d[2] / 12.0F};
                }
            } else if (ri == detail::rot_negated(rj)) {
                rj = inversion;
                trs[j] = d == Vec3i{0, 0, 0} ? Vec3f{} : Vec3f{s[0] / 12.0F, s[1] / 12.0F, s[2] / 12.0F};
            }
        }
    }

    // Pure translations name the lattice and leave the list; those that
    // only products make come after the given ones.
    Centrings cen;
    for (int k = 0; k < n; ++k) {
        if (rots[k] != identity) continue;
        const Vec3i t = mod12(nint12(trs[k]));
        if (t != Vec3i{0, 0, 0}) cen.add(t);
        drop(k);
    }
    if (cen.lattice() == 8) get_centring_vectors(cen.count, cen.vectors);
    for (const Seitz& g : group)
        if (g.r == identity && g.t != Vec3i{0, 0, 0}) cen.add(g.t);
    lattice = cen.lattice();
    const char letter = lattice_letters[lattice - 1];
    lattice_letter = std::string_view(&letter, 1);
    latsym(std::string_view(&letter, 1), cen.count, cen.vectors);

    for (int k = 0; k < n; ++k) {
        if (rots[k] != inversion) continue;
        inversion_centre(trs[k], centre, centre_at);
        drop(k);
    }

    // The generators that remain, in their order.
    int ngen = 0;
    for (int k = 0; k < n; ++k) {
        if (dropped(k)) continue;
        rots[ngen] = rots[k];
        trs[ngen] = trs[k];
        ++ngen;
    }
    for (int k = ngen; k < n; ++k) {
        rots[k] = Mat3i{};
        trs[k] = Vec3f{};
    }
    num_generators = ngen;
    if (ngen + 1 > max_table) {
        detail::set_error(" Dimension of Table exceeded (I)");
        return;
    }

    std::array<Seitz, max_table> table{};
    int size = 1;
    const char* overflow = close_generators(std::span<const Mat3i>(rots.data(), static_cast<std::size_t>(ngen)),
                                            std::span<const Vec3f>(trs.data(), static_cast<std::size_t>(ngen)),
                                            lattice, nullptr, table, size);
    // The improper operators of a complete list may come ahead of their
    // proper partners and then close to all 48 operators of the holohedry;
    // with the centre known, each is taken with the inversion instead.
    if (overflow && centre == 1) {
        const auto inverse = std::find_if(group.begin(), group.end(), [](const Seitz& g) { return g.r == inversion; });
        if (inverse != group.end())
            inversion_centre({inverse->t[0] / 12.0F, inverse->t[1] / 12.0F, inverse->t[2] / 12.0F}, centre, centre_at);
    }
    if (overflow && centre != 1) {
        const Vec3i c = centre == 0 ? nint12(Vec3f{2.0F * centre_at[0], 2.0F * centre_at[1], 2.0F * centre_at[2]})
                                    : Vec3i{0, 0, 0};
        if (!close_generators(std::span<const Mat3i>(rots.data(), static_cast<std::size_t>(ngen)),
                              std::span<const Vec3f>(trs.data(), static_cast<std::size_t>(ngen)), lattice, &c, table,
                              size))
            overflow = nullptr;
    }
    if (overflow) {
        detail::set_error(overflow);
        return;
    }

    // With the inversion in the table the reduced set is half of it: the
    // entries whose inversion partner (minus the rotation) comes later, in
    // table order and ahead of the others.  That is the first half whenever
    // the first half holds no such pair.
    const auto inverse_entry = std::find_if(table.begin(), table.begin() + size,
                                            [](const Seitz& e) { return e.r == inversion; });
    nops = size;
    if (inverse_entry != table.begin() + size) {
        const Vec3i t = inverse_entry->t;
        std::array<Seitz, max_table> ordered;
        std::array<bool, max_table> taken{};
        int picked = 0;
        for (int k = 0; k < size; ++k) {
            const Mat3i partner = detail::rot_negated(table[k].r);
            bool seen = false;
            for (int i = 0; i < picked && !seen; ++i) seen = ordered[i].r == partner;
            if (seen) continue;
            ordered[picked++] = table[k];
            taken[k] = true;
        }
        for (int k = 0, rest = picked; k < size; ++k)
            if (!taken[k]) ordered[rest++] = table[k];
        table = ordered;
        nops = size / 2;
        if (centre == 1) inversion_centre({t[0] / 12.0F, t[1] / 12.0F, t[2] / 12.0F}, centre, centre_at);
    }
    // The table, its inversion images and its centring blocks are the
    // group: a record never holds part of it.
    if (static_cast<std::size_t>(nops * (centre == 1 ? 1 : 2) * nlat) != group.size()) {
        detail::set_error(" The closure of the operators is incomplete: " + std::to_string(group.size()) +
                          " operators, " + std::to_string(nops * (centre == 1 ? 1 : 2) * nlat) + " found");
        return;
    }
    const std::size_t out = std::min({static_cast<std::size_t>(size), rots.size(), trs.size()});
    for (std::size_t k = 0; k < out; ++k) {
        rots[k] = table[k].r;
        for (int i = 0; i < 3; ++i) trs[k][i] = static_cast<float>(table[k].t[i]) / 12.0F;
    }
    classify(nops, rots, lattice, system, lattice_symbol);
}

void get_so_from_fix(int& system, int& centre, int& lattice, int nops, std::span<const Mat3i> rots,
                     std::span<const Vec3f> trs, TextRef lattice_symbol, Vec3f& centre_at, TextRef lattice_letter) {
    start(system, centre, lattice, centre_at, lattice_symbol, lattice_letter);
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(nops, 0)), rots.size(), trs.size()});

    if (off_twelfths(trs, n)) return;
    // The list is the group: each operator once, and every product among
    // them (modulo whole cells).
    std::vector<Seitz> listed(n);
    for (std::size_t k = 0; k < n; ++k) listed[k] = Seitz{rots[k], mod12(nint12(trs[k]))};
    for (std::size_t k = 1; k < n; ++k) {
        const auto first = std::find(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(k), listed[k]);
        if (first == listed.begin() + static_cast<std::ptrdiff_t>(k)) continue;
        Text<40> text;
        get_symsymbi(rots[k], trs[k], text);
        detail::set_error(" The operators listed repeat one: " + std::string(text.trimmed()) + " (operators " +
                          std::to_string(first - listed.begin() + 1) + " and " + std::to_string(k + 1) + ")");
        return;
    }
    std::vector<Seitz> group;
    if (n > 0 && !detail::close_group(listed, group)) {
        detail::set_error(" The operators listed are not a group: their products give more than " +
                          std::to_string(max_ops) + " operators");
        return;
    }
    if (n > 0 && group.size() != n) {
        detail::set_error(" The operators listed are not a group: their products give " + std::to_string(group.size()) +
                          " operators");
        return;
    }
    if (const auto points = std::count_if(listed.begin(), listed.end(), [](const Seitz& g) { return g.r == identity; });
        points > max_lattice_points) {
        detail::set_error(" The operators listed hold " + std::to_string(points) +
                          " lattice points: a record holds at most " + std::to_string(max_lattice_points));
        return;
    }

    Centrings cen;
    for (std::size_t k = 0; k < n; ++k) {
        if (rots[k] != identity) continue;
        const Vec3i t = mod12(nint12(trs[k]));
        if (t != Vec3i{0, 0, 0}) cen.add(t);
    }
    lattice = cen.lattice();
    const char letter = lattice_letters[lattice - 1];
    if (lattice_letter.size() >= 1) lattice_letter[0] = letter;
    latsym(std::string_view(&letter, 1), cen.count, cen.vectors);

    for (std::size_t k = 0; k < n; ++k)
        if (rots[k] == inversion) inversion_centre(trs[k], centre, centre_at);

    classify(static_cast<int>(n), rots, lattice, system, lattice_symbol);
}

}  // namespace zept::crystallographic_symmetry
