// Atoms of a unit cell: the record's allocation, the copies between it and an
// atom list, and the pair labels of the neighbour search.
#include "zept_atom_mod.hpp"

#include "zept_io.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace zept::atom_typedef {

namespace {

// Capacity N of an allocated record, 0 when released.
std::size_t capacity(const Atoms_Cell_Type& ac) {
    return ac.allocated ? static_cast<std::size_t>(std::max(ac.max_atoms, 0)) : 0;
}

// Neighbour capacity estimated from the number of atoms of close packing
// (density 0.74048) within dmax, in spheres of diameter 1.1 angstrom; dmax
// is finite, and a count beyond an int is returned as it is, to be refused.
double neighbour_estimate(float dmax) {
    const long double q = static_cast<long double>(dmax) / 1.1L;
    const float e = static_cast<float>(0.74048L * (q * q * q));
    if (e < 0.0F) return 0.0;
    if (e >= 2147483647.0F) return static_cast<double>(e);
    return static_cast<double>(std::lround(e));
}

// Sets err_atmd: a record that cannot be held.
void refuse(const std::string& why) {
    err_atmd = true;
    set_message(err_atmd_mess, " => Atoms in the cell: " + why);
}

// v in "%g" (or "%.3g", a count of which the first digits tell).
std::string number_text(double v, bool count = false) {
    char b[32];
    std::snprintf(b, sizeof b, count ? "%.3g" : "%g", v);
    return b;
}

template <class T>
void fresh(std::vector<T>& v, std::size_t n, const T& value) {
    if (n > v.max_size()) io::fatal_allocation();
    v.assign(n, value);
}

template <class T>
void clear_all(std::vector<T>& v, const T& value) {
    std::fill(v.begin(), v.end(), value);
}

}  // namespace

void allocate_atoms_cell(int n, int m, float dmax, Atoms_Cell_Type& ac) {
    if (!std::isfinite(dmax)) return refuse("dmax is not a finite distance: " + number_text(dmax));
    const long long big_n = static_cast<long long>(n) * m;
    constexpr long long most = std::numeric_limits<std::int32_t>::max();
    if (big_n > most || big_n < std::numeric_limits<std::int32_t>::min())
        return refuse(number_text(static_cast<double>(big_n)) + " atoms are more than a record counts");
    const double estimate = std::max(static_cast<double>(big_n), neighbour_estimate(dmax));

    if (!ac.allocated) {
        // Each atom's fields, and its neighbours and pairs: what memory
        // cannot hold is refused rather than left to end the process.
        const double na = static_cast<double>(std::max(big_n, 0LL));
        const double per_atom = sizeof(Text<10>) + sizeof(Vec3f) + 2 * sizeof(float) + sizeof(Vec<float, 10>) +
                                sizeof(std::int32_t);
        const double per_entry = sizeof(std::int32_t) + 2 * sizeof(float) + sizeof(Vec3f) + sizeof(Text<8>);
        if (estimate > static_cast<double>(most) ||
            na * per_atom + na * estimate * per_entry > static_cast<double>(io::memory_budget()))
            return refuse("dmax " + number_text(dmax) + " A would need room for " + number_text(estimate, true) +
                          " neighbours of each of " + number_text(na) + " atoms: more than memory holds");
        const long long big_m = static_cast<long long>(estimate);
        ac.allocated = true;
        ac.max_atoms = static_cast<std::int32_t>(big_n);
        ac.max_neighbours = static_cast<std::int32_t>(big_m);
        const std::size_t na_n = static_cast<std::size_t>(std::max(big_n, 0LL));
        const std::size_t nm = static_cast<std::size_t>(std::max(big_m, 0LL));
        fresh(ac.labels, na_n, Text<10>{});
        fresh(ac.xyz, na_n, Vec3f{});
        fresh(ac.charge, na_n, 0.0F);
        fresh(ac.moment, na_n, 0.0F);
        fresh(ac.spare_c, na_n, Vec<float, 10>{});
        fresh(ac.neighbour_count, na_n, 0);
        fresh(ac.neighbour_index, na_n * nm, 0);
        fresh(ac.neighbour_distance, na_n * nm, 0.0F);
        fresh(ac.neighbour_translation, na_n * nm, Vec3f{});
        fresh(ac.pair_distances, na_n * nm, 0.0F);
        fresh(ac.pair_labels, na_n * nm, Text<8>{});
    } else {
        clear_all(ac.labels, Text<10>{});
        clear_all(ac.xyz, Vec3f{});
        clear_all(ac.charge, 0.0F);
        clear_all(ac.moment, 0.0F);
        clear_all(ac.spare_c, Vec<float, 10>{});
        clear_all(ac.neighbour_count, 0);
        clear_all(ac.neighbour_index, 0);
        clear_all(ac.neighbour_distance, 0.0F);
        clear_all(ac.neighbour_translation, Vec3f{});
        clear_all(ac.pair_distances, 0.0F);
        clear_all(ac.pair_labels, Text<8>{});
    }
    ac.natoms = static_cast<std::int32_t>(big_n);
}

void deallocate_atoms_cell(Atoms_Cell_Type& ac) {
    const std::int32_t natoms = ac.natoms;
    const std::int32_t num_pairs = ac.num_pairs;
    ac = Atoms_Cell_Type{};
    ac.natoms = natoms;
    ac.num_pairs = num_pairs;
}

void atom_list_to_cell(const Atom_List_Type& a, Atoms_Cell_Type& ac) {
    const std::size_t n = std::min(held_atoms(a), capacity(ac));
    ac.natoms = static_cast<std::int32_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Atom_Type& at = a.atoms[i];
        ac.labels[i] = at.label;
        ac.xyz[i] = at.x;
        ac.spare_c[i] = at.spare_c;
    }
}

void atoms_cell_to_list(const Atoms_Cell_Type& ac, Atom_List_Type& a) {
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(ac.natoms, 0)), capacity(ac), a.atoms.size()});
    a.natoms = static_cast<std::int32_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
        Atom_Type& at = a.atoms[i];
        at.label = ac.labels[i];
        at.chem_symbol = ac.labels[i].view().substr(0, 2);
        at.x = ac.xyz[i];
        at.occ = 1.0F;
        at.biso = 0.0F;
        at.mult = 1;
        at.atomic_number = 0;
        at.spare_c = ac.spare_c[i];
        at.charge = ac.charge[i];
        at.moment = ac.moment[i];
    }
}

namespace {

constexpr std::size_t half = 4;  // columns of each stem in a pair label

// Length of the stem of a label: before its first "_", at most one half.
std::size_t stem_length(std::string_view nam, std::size_t no_underscore) {
    const std::size_t p = nam.find('_');
    return std::min(p == std::string_view::npos ? no_underscore : p, half);
}

}  // namespace

Text<8> wrt_lab(std::string_view nam1, std::string_view nam2) {
    Text<8> r;
    const std::size_t k1 = stem_length(nam1, half);
    const std::size_t k2 = stem_length(nam2, half);
    assign_padded(r.data(), k1, nam1.substr(0, k1));
    assign_padded(r.data() + half, k2, nam2.substr(0, k2));
    return r;
}

bool equiv_atm(std::string_view nam1, std::string_view nam2, std::string_view nameat) {
    if (nam1.find('_') == std::string_view::npos || nam2.find('_') == std::string_view::npos) return false;
    const std::size_t k1 = stem_length(nam1, 0);
    const std::size_t k2 = stem_length(nam2, 0);
    const std::string pair = padded(nameat, 2 * half);
    const std::string_view first = std::string_view(pair).substr(0, half);
    const std::string_view second = std::string_view(pair).substr(half, half);
    const std::string_view s1 = nam1.substr(0, k1);
    const std::string_view s2 = nam2.substr(0, k2);
    return (first.substr(0, k1) == s1 && second.substr(0, k2) == s2) ||
           (second.substr(0, k1) == s1 && first.substr(0, k2) == s2);
}

}  // namespace zept::atom_typedef
