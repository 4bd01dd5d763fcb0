// The Z-matrix connectivity of a Cartesian molecule, found from the
// distances between its atoms.
#include "zept_geom_calc.hpp"
#include "zept_molecules.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace zept::molecular_crystals {

using detail::fail;

namespace {

bool is_hydrogen(std::string_view symbol) { return trim_right(trim_left(symbol)) == "H"; }

// The bonded atoms of every atom with their distances, in increasing atom
// number: memory grows with the bonds, not with the square of the atoms.
// Atom numbers are 1-based.
struct Bonds {
    struct Bond {
        int atom;
        float d;
    };
    std::size_t n = 0;
    std::vector<std::vector<Bond>> of;

    const std::vector<Bond>& bonds(int x) const { return of[static_cast<std::size_t>(x - 1)]; }

    // Pairs within [dmin, dmax], except two hydrogen atoms.
    void search(const Molecule_Type& m, float dmin, float dmax) {
        n = held_atoms(m);
        of.assign(n, {});
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j) {
                const float r = geometry_calc::distance_sc(m.coords[i], m.coords[j]);
                if (r < dmin || r > dmax) continue;
                if (is_hydrogen(m.atom_symbols[i]) && is_hydrogen(m.atom_symbols[j])) continue;
                // Pairs come with i rising, then j rising: each list stays in order.
                of[i].push_back({static_cast<int>(j) + 1, r});
                of[j].push_back({static_cast<int>(i) + 1, r});
            }
    }

    // Whether some allowed atom of 1 .. below-1 is bonded to x.
    template <class Pred>
    bool any_below(int x, int below, Pred allowed) const {
        for (const Bond& b : bonds(x))
            if (b.atom < below && allowed(b.atom)) return true;
        return false;
    }

    // The allowed atom of 1 .. k-1 bonded to x at the smallest distance above
    // 0 (the lowest number on ties); 0 when there is none.
    template <class Pred>
    int nearest(int x, int k, Pred allowed) const {
        int best = 0;
        float dbest = 0.0F;
        for (const Bond& b : bonds(x)) {
            if (b.atom >= k) break;
            if (!allowed(b.atom) || !(b.d > 0.0F)) continue;
            if (best == 0 || b.d < dbest) {
                best = b.atom;
                dbest = b.d;
            }
        }
        return best;
    }
};

// Every atom after the first has a bonded atom before it.
bool in_order(const Bonds& b) {
    for (int k = 2; k <= static_cast<int>(b.n); ++k)
        if (!b.any_below(k, k, [](int) { return true; })) return false;
    return true;
}

// Atom 1, then every atom where a sweep over the bonds of atoms 1, 2, ...
// first meets it; atoms without any bond come last, in their order.
std::vector<int> sweep_order(const Bonds& b) {
    const int n = static_cast<int>(b.n);
    std::vector<int> order{1};
    std::vector<char> listed(b.n, 0);
    listed[0] = 1;
    auto add = [&](int j) {
        if (listed[static_cast<std::size_t>(j - 1)]) return;
        listed[static_cast<std::size_t>(j - 1)] = 1;
        order.push_back(j);
    };
    for (int i = 1; i <= n; ++i)
        for (const Bonds::Bond& j : b.bonds(i)) add(j.atom);
    for (int j = 1; j <= n; ++j) add(j);
    return order;
}

// Position p of every per-atom vector takes the values of atom order[p].
void permute_atoms(Molecule_Type& m, const std::vector<int>& order) {
    for_each_atom_array(m, [&order](auto& v) {
        auto old = v;
        for (std::size_t p = 0; p < order.size(); ++p) v[p] = old[static_cast<std::size_t>(order[p] - 1)];
    });
}

// The lowest atom of 1 .. k-1 that is allowed.
template <class Pred>
int lowest(int k, Pred allowed) {
    for (int j = 1; j < k; ++j)
        if (allowed(j)) return j;
    return 0;
}

// N1, N2, N3 of atom k (k >= 2).
Vec3i reference_atoms(const Bonds& b, int k) {
    auto any = [](int) { return true; };
    const int n1 = b.nearest(k, k, any);
    if (n1 == 0 || k < 3) return {n1, 0, 0};

    auto not1 = [n1](int j) { return j != n1; };
    int n2 = 0;
    if (b.any_below(n1, n1, any)) n2 = b.nearest(n1, k, any);
    else if (b.any_below(k, k, not1)) n2 = b.nearest(k, k, not1);
    if (n2 == 0) n2 = lowest(k, not1);
    if (k < 4) return {n1, n2, 0};

    auto not2 = [n2](int j) { return j != n2; };
    auto not12 = [n1, n2](int j) { return j != n1 && j != n2; };
    int n3 = 0;
    if (b.any_below(n2, n2, not1)) n3 = b.nearest(n2, k, not1);
    else if (b.any_below(n1, n1, not2)) n3 = b.nearest(n1, k, not2);
    else if (b.any_below(k, k, not12)) n3 = b.nearest(k, k, not12);
    if (n3 == 0) n3 = lowest(k, not12);
    return {n1, n2, n3};
}

}  // namespace

void create_connectivity_cartesian(Molecule_Type& mol, std::optional<float> dmin, std::optional<float> dmax) {
    const float lo = dmin.value_or(0.6F);
    const float hi = dmax.value_or(3.0F);
    if (mol.coordinates_type.view() != "C") {
        fail("Error in Connectivity: the input molecule is not in Cartesian coordinates");
        return;
    }
    // Not-a-numbers bond nothing: every atom would seem to stand alone.
    if (!std::isfinite(lo) || !std::isfinite(hi) ||
        !all_finite(std::span<const Vec3f>(mol.coords).first(held_atoms(mol)))) {
        fail("Error in Connectivity: a distance limit or a coordinate that is not finite");
        return;
    }
    Bonds b;
    b.search(mol, lo, hi);
    const int n = static_cast<int>(b.n);
    if (n < 1) return;
    if (n >= 2 && !in_order(b)) {
        permute_atoms(mol, sweep_order(b));
        b.search(mol, lo, hi);
    }
    std::vector<Vec3i> conn(b.n, Vec3i{0, 0, 0});
    for (int k = 2; k <= n; ++k) {
        conn[static_cast<std::size_t>(k - 1)] = reference_atoms(b, k);
        if (conn[static_cast<std::size_t>(k - 1)][0] == 0) {
            fail("Error in Connectivity: Some Index are zeros");
            return;
        }
    }
    std::copy(conn.begin(), conn.end(), mol.connectivity.begin());
}

}  // namespace zept::molecular_crystals
