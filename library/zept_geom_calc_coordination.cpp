// The coordination table: its allocation and release, and its filling with
// the neighbours of every atom or of one atom and those around it.
#include "zept_geom_calc.hpp"

#include "zept_io.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace zept::geometry_calc {

Coordination_Type coord_info;

namespace {

using atom_typedef::Atom_List_Type;
using crystal_metrics::Cell_Type;
using crystallographic_symmetry::Space_Group_Type;

// n zeros in v, whose storage is kept for the next fill (repeated searches
// then take no memory from the system), released by the table's release.
template <class T>
void emptied(std::vector<T>& v, std::size_t n) {
    if (n > v.max_size()) io::fatal_allocation();
    v.assign(n, T{});
}

// The neighbour arrays of the table, resized together (new entries zero).
void resize_entries(Coordination_Type& c, std::size_t n) {
    c.neighbour_index.resize(n);
    c.neighbour_op.resize(n);
    c.neighbour_distance.resize(n);
    c.neighbour_sigma.resize(n);
    c.neighbour_translation.resize(n);
}

// Entries from..from+n-1 of table `src` copied to to..to+n-1 of `dst`.
void copy_entries(const Coordination_Type& src, std::size_t from, Coordination_Type& dst, std::size_t to, std::size_t n) {
    auto copy = [&](const auto& a, auto& b) {
        std::copy_n(a.begin() + static_cast<std::ptrdiff_t>(from), n, b.begin() + static_cast<std::ptrdiff_t>(to));
    };
    copy(src.neighbour_index, dst.neighbour_index);
    copy(src.neighbour_op, dst.neighbour_op);
    copy(src.neighbour_distance, dst.neighbour_distance);
    copy(src.neighbour_sigma, dst.neighbour_sigma);
    copy(src.neighbour_translation, dst.neighbour_translation);
}

// The rows, entries and all, in fresh arrays in their order with no entry
// between them.
void pack(Coordination_Type& c) {
    Coordination_Type packed;
    std::size_t size = 0;
    for (const std::int32_t room : c.row_room) size += static_cast<std::size_t>(room);
    resize_entries(packed, size);
    std::size_t end = 0;
    for (std::size_t i = 0; i < c.row_start.size(); ++i) {
        const std::size_t room = static_cast<std::size_t>(c.row_room[i]);
        copy_entries(c, c.row_start[i], packed, end, room);
        c.row_start[i] = end;
        end += room;
    }
    c.neighbour_index.swap(packed.neighbour_index);
    c.neighbour_op.swap(packed.neighbour_op);
    c.neighbour_distance.swap(packed.neighbour_distance);
    c.neighbour_sigma.swap(packed.neighbour_sigma);
    c.neighbour_translation.swap(packed.neighbour_translation);
    c.unused = 0;
}

// The table's search: every operator, no lattice points.
detail::Search_Work& table_search(float dmax, const Cell_Type& cell, const Space_Group_Type& spg,
                                  const Atom_List_Type& a) {
    return detail::table_search(dmax, cell, spg, a, detail::ranges_truncated(dmax, cell), spg.multiplicity, false);
}

std::string_view name5(const atom_typedef::Atom_Type& at) { return at.label.view().substr(0, 5); }

// Rewrites row i (0-based) of the table from the search; the translations
// only when asked.  A full row keeps its first neighbours.
void fill_row(std::size_t i, int max_coor, detail::Search_Work& work, const Atom_List_Type& a, bool translations) {
    Coordination_Type& c = coord_info;
    detail::fill_row(i, detail::box_search_neighbours(work, a.atoms[i].x, detail::Limits::extended),
                     std::clamp(max_coor, 0, c.max_neighbours), name5(a.atoms[i]), translations,
                     [](const detail::Trial&, std::size_t) {});
}

// Rows the table holds for the list: no more than both have.
std::size_t rows(const Atom_List_Type& a) {
    const Coordination_Type& c = coord_info;
    return std::min({atom_typedef::held_atoms(a), static_cast<std::size_t>(std::max(c.natoms, 0)),
                     c.neighbour_count.size(), c.row_start.size(), c.row_room.size()});
}

// A refused search leaves every row empty, so that no row keeps neighbours
// the atoms no longer have.
bool emptied_rows(const Atom_List_Type& a) {
    for (std::size_t i = 0; i < rows(a); ++i) coord_info.neighbour_count[i] = 0;
    return true;
}

// Input that is not finite, or a search that single precision cannot do or
// memory cannot hold.
bool refused_input(float dmax, const Cell_Type& cell, const Atom_List_Type& a) {
    return detail::refused_list_input(dmax, cell, a, [&](std::size_t k) { return name5(a.atoms[k]); }) && emptied_rows(a);
}
bool refused(const detail::Search_Work& work, const Atom_List_Type& a) {
    return detail::refused(work.search, [&](std::size_t k) { return name5(a.atoms[k]); }, rows(a)) && emptied_rows(a);
}

}  // namespace

void allocate_coordination_type(int natoms, int nops, float dmax, int& max_coor) {
    if (detail::refused_limit("dmax", dmax)) {
        max_coor = 0;
        return;
    }
    // The quotient is kept in extended precision with the cube: 2.0 gives 124.
    // The capacity takes no memory: a row cannot hold more than an int
    // counts, and what memory cannot hold the searches refuse.
    constexpr long long most = std::numeric_limits<std::int32_t>::max();
    const long double q = static_cast<long double>(dmax) / 0.4F;
    const long double cube = q * q * q;
    const float e = static_cast<float>(cube);
    long long cap = 0;
    if (e >= 2147483647.0F)
        cap = most;
    else if (e > 0.0F)
        cap = static_cast<long long>(std::trunc(e));
    const long long product = static_cast<long long>(natoms) * nops;
    cap = std::min(std::max(cap, product), most);
    const std::size_t rows_n = static_cast<std::size_t>(std::max(natoms, 0));
    if (static_cast<double>(rows_n) * (sizeof(std::int32_t) * 2 + sizeof(std::size_t)) >
        static_cast<double>(io::memory_budget())) {
        err_geom = true;
        set_message(err_geom_mess, " => The coordination table of " + std::to_string(natoms) +
                                       " rows would need more memory than it holds");
        max_coor = 0;
        return;
    }

    Coordination_Type& c = coord_info;
    c.natoms = natoms;
    c.max_neighbours = static_cast<std::int32_t>(cap);
    emptied(c.neighbour_count, rows_n);
    resize_entries(c, 0);
    emptied(c.row_start, rows_n);
    emptied(c.row_room, rows_n);
    c.unused = 0;
    max_coor = c.max_neighbours;
}

std::size_t detail::row_entries(std::size_t i, int n) {
    Coordination_Type& c = coord_info;
    if (n <= c.row_room[i]) return c.row_start[i];
    const std::size_t from = c.row_start[i], held = static_cast<std::size_t>(c.row_room[i]);
    const std::size_t to = c.neighbour_index.size();
    resize_entries(c, to + static_cast<std::size_t>(n));
    copy_entries(c, from, c, to, held);
    c.row_start[i] = to;
    c.row_room[i] = n;
    c.unused += held;
    if (c.unused > c.neighbour_index.size() / 2) pack(c);
    return c.row_start[i];
}

void deallocate_coordination_type() {
    coord_info = Coordination_Type{};
    detail::search_work() = detail::Search_Work{};
}

void set_tdist_coordination(int max_coor, float dmax, const Cell_Type& cell, const Space_Group_Type& spg,
                            const Atom_List_Type& a) {
    if (refused_input(dmax, cell, a)) return;
    detail::Search_Work& work = table_search(dmax, cell, spg, a);
    if (refused(work, a)) return;
    for (std::size_t i = 0; i < rows(a); ++i) fill_row(i, max_coor, work, a, true);
}

void set_tdist_partial_coordination(int p, int max_coor, float dmax, const Cell_Type& cell,
                                    const Space_Group_Type& spg, const Atom_List_Type& a) {
    const std::size_t n = rows(a);
    if (p < 1 || static_cast<std::size_t>(p) > n) return;  // no such row
    if (refused_input(dmax, cell, a)) return;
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
    detail::Search_Work& work = table_search(dmax, cell, spg, a);
    if (refused(work, a)) return;
    fill_row(ip, max_coor, work, a, false);
    before[ip] = 0;
    mark(after);
    for (std::size_t i = 0; i < n; ++i)
        if (before[i] || after[i]) fill_row(i, max_coor, work, a, false);
}

}  // namespace zept::geometry_calc
