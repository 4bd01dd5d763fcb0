// The coordination table: its allocation and release, and its filling with
// the neighbours of every atom or of one atom and those around it.
#include "zept_geom_calc.hpp"

#include "zept_io.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zept::geometry_calc {

Coordination_Type coord_info;

namespace {

using atom_typedef::Atom_List_Type;
using crystal_metrics::Cell_Type;
using crystallographic_symmetry::Space_Group_Type;

template <class T>
void zeroed(std::vector<T>& v, std::size_t n) {
    v.clear();
    v.shrink_to_fit();
    if (n > v.max_size()) io::fatal_allocation();
    v.assign(n, T{});
}

// The table's search: every operator, no lattice points.
detail::Box_Search table_search(float dmax, const Cell_Type& cell, const Space_Group_Type& spg,
                                 const Atom_List_Type& a) {
    return detail::table_search(dmax, cell, spg, a, detail::ranges_truncated(dmax, cell), spg.multiplicity, false);
}

// Rewrites row i (0-based) of the table from the search; the translations
// only when asked.  A full row keeps its first neighbours.
void fill_row(std::size_t i, int max_coor, const detail::Box_Search& s, const Atom_List_Type& a, bool translations,
              std::vector<detail::Trial>& trials) {
    Coordination_Type& c = coord_info;
    const Vec3f xo = a.atoms[i].x;
    detail::box_search_trials(s, xo, detail::Limits::extended, trials);
    detail::fill_row(i, trials, xo, std::clamp(max_coor, 0, c.max_neighbours), a.atoms[i].label.view().substr(0, 5),
                     [&](const detail::Trial& t, std::size_t e) {
                         c.neighbour_distance[e] = static_cast<float>(t.d);
                         c.neighbour_index[e] = t.k;
                         c.neighbour_op[e] = t.j;
                         if (translations) c.neighbour_translation[e] = t.t;
                     });
}

// Rows the table holds for the list: no more than both have.
std::size_t rows(const Atom_List_Type& a) {
    return std::min(atom_typedef::held_atoms(a), static_cast<std::size_t>(std::max(coord_info.natoms, 0)));
}

}  // namespace

void allocate_coordination_type(int natoms, int nops, float dmax, int& max_coor) {
    // The quotient is kept in extended precision with the cube: 2.0 gives 124.
    const long double q = static_cast<long double>(dmax) / 0.4F;
    const long double cube = q * q * q;
    const float e = static_cast<float>(cube);
    long long cap = 0;
    if (e >= 2147483647.0F) io::fatal_allocation();  // beyond any table
    if (e > 0.0F) cap = static_cast<long long>(std::trunc(e));
    const long long product = static_cast<long long>(natoms) * nops;
    if (product > cap) cap = product;
    if (cap > std::numeric_limits<std::int32_t>::max()) io::fatal_allocation();

    Coordination_Type& c = coord_info;
    const std::size_t rows_n = static_cast<std::size_t>(std::max(natoms, 0));
    const std::size_t cols = static_cast<std::size_t>(std::max(cap, 0LL));
    if (cols != 0 && rows_n > std::numeric_limits<std::size_t>::max() / cols) io::fatal_allocation();
    c.natoms = natoms;
    c.max_neighbours = static_cast<std::int32_t>(cap);
    zeroed(c.neighbour_count, rows_n);
    zeroed(c.neighbour_index, rows_n * cols);
    zeroed(c.neighbour_op, rows_n * cols);
    zeroed(c.neighbour_distance, rows_n * cols);
    zeroed(c.neighbour_sigma, rows_n * cols);
    zeroed(c.neighbour_translation, rows_n * cols);
    max_coor = c.max_neighbours;
}

void deallocate_coordination_type() {
    Coordination_Type& c = coord_info;
    c = Coordination_Type{};
}

void set_tdist_coordination(int max_coor, float dmax, const Cell_Type& cell, const Space_Group_Type& spg,
                            const Atom_List_Type& a) {
    const detail::Box_Search s = table_search(dmax, cell, spg, a);
    std::vector<detail::Trial> trials;
    for (std::size_t i = 0; i < rows(a); ++i) fill_row(i, max_coor, s, a, true, trials);
}

void set_tdist_partial_coordination(int p, int max_coor, float dmax, const Cell_Type& cell,
                                    const Space_Group_Type& spg, const Atom_List_Type& a) {
    const std::size_t n = rows(a);
    if (p < 1 || static_cast<std::size_t>(p) > n) return;  // no such row
    const Coordination_Type& c = coord_info;
    const std::size_t ip = static_cast<std::size_t>(p - 1);
    std::vector<char> before(n, 0), after(n, 0);
    auto mark = [&](std::vector<char>& flags) {
        for (int m = 0; m < c.neighbour_count[ip]; ++m) {
            const int k = c.neighbour_index[c.nb(ip, static_cast<std::size_t>(m))];
            if (k >= 1 && static_cast<std::size_t>(k) <= n) flags[static_cast<std::size_t>(k - 1)] = 1;
        }
    };
    before[ip] = 1;
    mark(before);
    const detail::Box_Search s = table_search(dmax, cell, spg, a);
    std::vector<detail::Trial> trials;
    fill_row(ip, max_coor, s, a, false, trials);
    before[ip] = 0;
    mark(after);
    for (std::size_t i = 0; i < n; ++i)
        if (before[i] || after[i]) fill_row(i, max_coor, s, a, false, trials);
}

}  // namespace zept::geometry_calc
