// The distance and angle table without uncertainties and the distance
// listing, with the listing pieces that the table with uncertainties shares.
#include "zept_geom_calc.hpp"

#include "zept_io.hpp"
#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <cmath>

namespace zept::geometry_calc {

namespace {

using atom_typedef::Atom_List_Type;
using crystal_metrics::Cell_Type;
using crystallographic_symmetry::Space_Group_Type;

// Rules that frame each atom's heading (four spaces, then 67 hyphens) and, below it, each angle
// heading (three spaces, then 55 hyphens).
const std::string hyphens_67 = "    " + std::string(67, '-');
const std::string hyphens_55 = "   " + std::string(55, '-');
// Column titles for the record that write_neighbour prints, with the distance in f9.4 and the
// coordinates in 3F8.4.
constexpr std::string_view columns_plain =
    " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext";

// Whether the group holds the inversion images of its reduced set (after it
// in ops): a centric group, its centre at the origin or elsewhere.
bool with_inversion_images(const Space_Group_Type& spg) { return spg.centre_code == 2 || spg.centre_code == 0; }

// The operators of the listings: the reduced set, with its inversion images
// in a centric group.  Without them a group whose centre lies off the origin
// would lose the neighbours only the inversion images reach.
int listing_ops(const Space_Group_Type& spg) {
    // The inversion images follow the reduced set in ops, so a centric group doubles the count: 4
    // reduced operators give 8, while an acentric group keeps 4. The clamp keeps the count between
    // 0 and the size of ops.
    const int n = with_inversion_images(spg) ? 2 * spg.num_reduced_ops : spg.num_reduced_ops;
    return std::clamp(n, 0, crystallographic_symmetry::max_ops);
}

// The search of the table and the listing: the operators of the listings,
// with the lattice points, the atoms on their sites.
detail::Site_Search listing_search(float dmax, const Cell_Type& cell, const Space_Group_Type& spg,
                                   const Atom_List_Type& a) {
    // The table with uncertainties passes the group's full multiplicity here; the listings pass
    // only the listing_ops operators.
    return detail::site_search(dmax, cell, spg, a, 1.0F, listing_ops(spg), true);
}

// The first five characters of the label, untrimmed; substr returns a shorter label whole.
std::string_view name5(const atom_typedef::Atom_Type& at) { return at.label.view().substr(0, 5); }

// Prints one neighbour record in fixed widths: i is the 1-based number of the central atom, k that
// of the neighbour, and j its operator. The translation t is turned into text by frac_trans_1dig.
void write_neighbour(int lun, int i, int k, int j, std::string_view name_i, std::string_view name_k, double d,
                     const Vec3f& t, const Vec3f& xr) {
    static const io::Format f(R"((" ",3I4,"  (",a,")-(",a,"):",f9.4,"   ",a,"  ",3F8.4))");
    Text<16> tt;
    string_utilities::frac_trans_1dig(t, tt);
    io::write_fmt(lun, f, i, k, j, name_i, name_k, d, tt, xr);
}

}  // namespace

namespace detail {

void write_operator_header(int lun, const Space_Group_Type& spg, std::string_view first) {
    static const io::Format f_symm("(a,i2,a,a)");
    static const io::Format f_line("(a)");
    io::write_fmt(lun, io::Format(first), " => Symmetry operators combined with inversion centre:");
    std::array<Text<80>, 12> lines{};
    std::size_t current = 0;
    const int nr = spg.num_reduced_ops;
    for (int p = nr + 1; p <= listing_ops(spg) && current < lines.size(); ++p) {
        const std::string text = io::format_line(f_symm, " => SYMM(", p, "): ", spg.op_symbols[p - 1].trimmed());
        if (p % 2 == 1) {
            assign_padded(lines[current].data(), 34, text);
        } else {
            assign_padded(lines[current].data() + 35, 35, text);
            ++current;
        }
    }
    for (std::size_t m = 0; m <= std::min<std::size_t>(current, lines.size() - 1); ++m) io::write_fmt(lun, f_line, lines[m]);
}

// Shared by both tables: two blank lines, a rule, the title with dmax and the atom's coordinates,
// a rule, and then the caller's column titles between blank lines.
void write_atom_heading(int lun, float dmax, std::string_view name, const Vec3f& xo, std::string_view columns) {
    static const io::Format f1("(/,/,a)"), f2("(a,f8.4,a,a,3f8.4)"), f3("(a,/,/)"), f4("(/,/,a,/,/)");
    io::write_fmt(lun, f1, hyphens_67);
    io::write_fmt(lun, f2, "    Distances less than", dmax, "  to atom: ", name, xo);
    io::write_fmt(lun, f3, hyphens_67);
    io::write_fmt(lun, f4, columns);
}

void write_angle_heading(int lun, std::string_view name, const Vec3f& xo) {
    static const io::Format f1("(/,/,a)"), f2("(a,a,3f8.4)"), f3("(a,/)");
    io::write_fmt(lun, f1, hyphens_55);
    io::write_fmt(lun, f2, "   -  Angles around atom: ", name, xo);
    io::write_fmt(lun, f3, hyphens_55);
}

}  // namespace detail

// Fills coord_info row by row from the box search and, when lun is positive, prints each atom's
// neighbours and, if dangl exceeds 0.001, the angles between pairs of them.
void calc_dist_angle(float dmax, float dangl, const Cell_Type& cell, const Space_Group_Type& spg,
                     const Atom_List_Type& a, std::optional<int> lun) {
    static const io::Format f_triangle("(/,3(a,f8.4))");
    static const io::Format f_angles(
        R"(("    (",a,")-(",a,")-(",a,"):",f8.3/"    (",a,")-(",a,")-(",a,"):",f8.3/)"
        R"("    (",a,")-(",a,")-(",a,"):",f8.3/"         (",a,") :",3f8.4,"  (",a,") :",3f8.4))");
    // Without a positive unit nothing is printed, but the search still runs and coord_info is
    // still filled.
    const bool print = lun && *lun > 0;
    init_err_geom();
    int max_coor = 0;
    auto name = [&](std::size_t k) { return name5(a.atoms[k]); };
    // Refused input leaves the table's rows empty; a refused search writes
    // nothing, not even the operators.
    if (detail::refused_limit("dmax", dmax) || detail::refused_limit("dangl", dangl) ||
        detail::refused_list_input(dmax, cell, a, name))
        return allocate_coordination_type(a.natoms, spg.multiplicity, 0.0F, max_coor);
    // Sizes coord_info before the search, because fill_row writes each neighbour into it.
    allocate_coordination_type(a.natoms, spg.multiplicity, dmax, max_coor);
    const detail::Site_Search found = listing_search(dmax, cell, spg, a);
    if (!found.work || detail::refused(found.work->search, name, atom_typedef::held_atoms(a))) return;
    const detail::Sigma_Model& model = found.model;
    const std::vector<Vec3f>& sites = found.sites;
    detail::Search_Work& work = *found.work;
    // Printed only after the search was accepted, and only for centric groups, whose extra
    // operators the records refer to.
    if (with_inversion_images(spg) && print) detail::write_operator_header(*lun, spg, "(/,a)");
    if (a.natoms <= 0) return;

    Coordination_Type& c = coord_info;
    // Bounded by coord_info's atom count so that every row index fill_row uses exists.
    const std::size_t n = std::min(atom_typedef::held_atoms(a), static_cast<std::size_t>(c.natoms));
    std::vector<detail::Sigma_Point> points;  // the neighbours of one atom, in their order
    std::vector<double> distances;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3f& xo = sites[i];
        const std::string_view name_i = name5(a.atoms[i]);
        if (print) detail::write_atom_heading(*lun, dmax, name_i, xo, columns_plain);
        detail::box_search_neighbours(work, xo, detail::Limits::squared);
        std::vector<detail::Trial>& neighbours = work.neighbours;
        // The points serve the angles, which are only printed.
        const bool angles = print && dangl > 0.001F;
        detail::site_neighbours(model, spg, work.search, i, neighbours, angles ? &points : nullptr, distances);
        // m counts the callback calls and so takes the distances in the order site_neighbours
        // wrote them.
        std::size_t m = 0;
        const bool room = detail::fill_row(i, neighbours, c.max_neighbours, name_i, true, [&](const detail::Trial& t, std::size_t) {
            if (print)
                write_neighbour(*lun, static_cast<int>(i) + 1, t.k, t.j, name_i, name5(a.atoms[t.k - 1]), distances[m],
                                t.t, t.xr);
            ++m;
        });
        // A row without room ends the whole table, and later atoms are left unlisted.
        if (!room) return;
        if (!angles) continue;

        // angles already requires print, so the heading needs no further check.
        detail::write_angle_heading(*lun, name_i, xo);
        // Operator 0 with an empty translation places the centre at the atom's own site.
        const detail::Sigma_Point centre = detail::sigma_point(model, spg, i, 0, {});  // the atom itself
        detail::for_each_pair(distances, dangl, [&](int p, int q) {
            // c.nb maps the p-th neighbour of row i to its coord_info entry, whose neighbour_index
            // is 1-based.
            const std::size_t ep = c.nb(i, static_cast<std::size_t>(p)), eq = c.nb(i, static_cast<std::size_t>(q));
            const std::string_view name1 = name5(a.atoms[c.neighbour_index[ep] - 1]);
            const std::string_view name2 = name5(a.atoms[c.neighbour_index[eq] - 1]);
            const detail::Sigma_Point &pp = points[static_cast<std::size_t>(p)], &pq = points[static_cast<std::size_t>(q)];
            const double d13 = detail::point_distance(model, pq, pp);
            // Two atoms of the list on one site: no triangle (its angles would be 0/0).
            if (d13 < 0.0001) return;
            // d12 and d23 are the searched distances from the centre to p and to q; d13 is the
            // side between the two neighbours.
            io::write_fmt(*lun, f_triangle, "     Atm-1   Atm-2   Atm-3            d12 =", distances[static_cast<std::size_t>(p)],
                          "  d23 =", distances[static_cast<std::size_t>(q)], "   d13 =", d13);
            // Angles at the centre, at q and at p, in that order, followed by the coordinates of
            // both neighbours.
            io::write_fmt(*lun, f_angles, name1, name_i, name2, detail::point_angle(model, centre, pp, pq), name_i, name2,
                          name1, detail::point_angle(model, pq, centre, pp), name_i, name1, name2,
                          detail::point_angle(model, pp, centre, pq), name1, neighbours[static_cast<std::size_t>(p)].xr,
                          name2, neighbours[static_cast<std::size_t>(q)].xr);
        });
    }
}

// Prints every neighbour of every held atom to lun with no check of the unit. It allocates no
// coordination table and applies no neighbour limit.
void print_distances(int lun, float dmax, const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& a) {
    auto name = [&](std::size_t k) { return name5(a.atoms[k]); };
    if (detail::refused_list_input(dmax, cell, a, name)) return;
    const detail::Site_Search found = listing_search(dmax, cell, spg, a);
    // refused is called here without the atom count that the table passes.
    if (!found.work || detail::refused(found.work->search, name)) return;
    const detail::Sigma_Model& model = found.model;
    const std::vector<Vec3f>& sites = found.sites;
    detail::Search_Work& work = *found.work;
    // The format "(a)" writes the title without the blank line that the table puts before it.
    if (with_inversion_images(spg)) detail::write_operator_header(lun, spg, "(a)");
    const std::size_t n = atom_typedef::held_atoms(a);
    std::vector<double> distances;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3f& xo = sites[i];
        const std::string_view name_i = name5(a.atoms[i]);
        detail::write_atom_heading(lun, dmax, name_i, xo, columns_plain);
        detail::box_search_neighbours(work, xo, detail::Limits::squared);
        detail::site_neighbours(model, spg, work.search, i, work.neighbours, nullptr, distances);
        // Every neighbour of the search is written; no max_neighbours cap applies here, unlike
        // fill_row in the table.
        for (std::size_t m = 0; m < work.neighbours.size(); ++m) {
            const detail::Trial& t = work.neighbours[m];
            write_neighbour(lun, static_cast<int>(i) + 1, t.k, t.j, name_i, name5(a.atoms[t.k - 1]), distances[m], t.t,
                            t.xr);
        }
    }
}

}  // namespace zept::geometry_calc
