// The distance tables against gemmi: the neighbours and angles of small
// structures in several space groups (special positions, atoms on the faces
// and edges of the cell and atoms next to a symmetry element across a cell
// edge), computed once by tools/geom_calc_gemmi_reference.py; and against
// numpy: those of two CIF files read by the library, with angles of exactly
// 0 and 180 degrees at inversion centres (tools/geom_calc_angle_reference.py).
//
// What is compared: for each atom of the list, the multiset of its
// neighbours as (atom of the list, distance).  gemmi's list holds every point
// of the crystal within the limit, coincident images once; so does each
// table's row, which holds the images of every atom, reached through any
// operator, within dmax of the atom (an image of atom k that coincides with
// one already taken from atom k is dropped, as gemmi's list counts a point
// once).  Pairs appear in both directions in both lists, once in the row of
// each atom, so rows compare one to one.  Which operator and translation
// reach a neighbour differs between the two (the library keeps the first in
// its loop order): it is not compared, but the table's own operator and
// translation must reproduce the table's distance.  The order of a row is
// the library's loop order, not compared either.
#include "geom_references.hpp"
#include "unit_records.hpp"
#include "zept_form_cif.hpp"
#include "zept_geom_calc.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace zept;
using namespace zept::geometry_calc;

namespace {

struct Neighbour {
    int k = 0;       // atom of the list, 1-based
    double d = 0.0;  // angstrom
};

struct Angle {
    int i = 0;               // the atom at the vertex, 1-based
    double at_i = 0.0;       // degrees
    int k1 = 0, k2 = 0;      // the two neighbours
    double at_1 = 0.0, at_2 = 0.0;
};

struct Op {
    Mat3i rot{};
    Vec3f tr{};
};

struct Reference {
    std::string name, symbol, cif;
    Vec3f len{}, ang{};
    float dmax = 0.0F, dangl = 0.0F;
    std::vector<Op> ops;
    std::vector<std::string> labels;
    std::vector<Vec3f> x;
    std::vector<std::vector<Neighbour>> rows;
    std::vector<Angle> angles;
};

std::vector<Reference> read_references(const std::string& file = "gemmi_neighbours.txt") {
    std::ifstream in(std::string(ZEPT_TEST_DATA) + "/geometry/" + file);
    std::vector<Reference> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "structure") {
            out.emplace_back();
            s >> out.back().name;
            continue;
        }
        if (out.empty()) continue;
        Reference& r = out.back();
        if (key == "cif") {
            s >> r.cif;
        } else if (key == "group") {
            std::getline(s >> std::ws, r.symbol);
        } else if (key == "cell") {
            s >> r.len[0] >> r.len[1] >> r.len[2] >> r.ang[0] >> r.ang[1] >> r.ang[2];
        } else if (key == "limits") {
            s >> r.dmax >> r.dangl;
        } else if (key == "op") {
            Op op;
            for (auto& row : op.rot)
                for (int& v : row) s >> v;
            s >> op.tr[0] >> op.tr[1] >> op.tr[2];
            r.ops.push_back(op);
        } else if (key == "atom") {
            std::string label;
            Vec3f x;
            s >> label >> x[0] >> x[1] >> x[2];
            r.labels.push_back(label);
            r.x.push_back(x);
            r.rows.emplace_back();
        } else if (key == "dist") {
            int i = 0;
            Neighbour n;
            s >> i >> n.k >> n.d;
            r.rows.at(static_cast<std::size_t>(i - 1)).push_back(n);
        } else if (key == "angle") {
            Angle a;
            s >> a.i >> a.k1 >> a.k2 >> a.at_i >> a.at_1 >> a.at_2;
            r.angles.push_back(a);
        }
    }
    return out;
}

using geom_references::Structure;

Structure build(const Reference& r) {
    Structure s;
    crystal_metrics::set_crystal_cell(r.len, r.ang, s.cell, "A");
    crystallographic_symmetry::set_spacegroup(r.symbol, s.spg);
    atom_typedef::allocate_atom_list(static_cast<int>(r.x.size()), s.atoms);
    for (std::size_t i = 0; i < r.x.size(); ++i) {
        s.atoms.atoms[i].label = r.labels[i];
        s.atoms.atoms[i].x = r.x[i];
    }
    return s;
}

// The library's group must be gemmi's: the same operators, translations
// taken modulo whole cells.
void expect_same_operators(const Reference& r, const Structure& s) {
    ASSERT_EQ(s.spg.multiplicity, static_cast<int>(r.ops.size())) << r.name;
    for (int j = 0; j < s.spg.multiplicity; ++j) {
        const auto& op = s.spg.ops[static_cast<std::size_t>(j)];
        const bool found = std::any_of(r.ops.begin(), r.ops.end(), [&](const Op& g) {
            if (g.rot != op.rot) return false;
            for (int a = 0; a < 3; ++a) {
                const double t = static_cast<double>(op.tr[a]) - g.tr[a];
                if (std::fabs(t - std::round(t)) > 1e-5) return false;
            }
            return true;
        });
        EXPECT_TRUE(found) << r.name << ": operator " << s.spg.op_symbols[static_cast<std::size_t>(j)].trimmed()
                           << " is not one of gemmi's";
    }
}

// Distances are formed from single-precision coordinates (images of size up
// to about 2) through single-precision products with the cell edges: each
// is good to a few units of FLT_EPSILON times the sum of the edges.  The
// tolerance keeps a wide margin over that, and stays far below the
// differences between distinct neighbours.
double distance_tolerance(const Reference& r) {
    return 16.0 * FLT_EPSILON * (static_cast<double>(r.len[0]) + r.len[1] + r.len[2]);
}

// The distance tables take an atom on a special position at its site,
// gemmi the coordinates as written: their distances may differ by as much
// as two atoms lie from their sites (0 where the file writes the sites
// exactly, as most do).
double site_tolerance(const Reference& r, const Structure& s) {
    detail::Sigma_Model model;
    detail::sigma_model(s.cell, s.spg, s.atoms, model);
    double shift = 0.0;
    for (std::size_t k = 0; k < r.x.size(); ++k) {
        const Vec3d& x = model.sites[k].x;
        shift = std::max(shift, static_cast<double>(distance_fr(
                                    r.x[k], {static_cast<float>(x[0]), static_cast<float>(x[1]), static_cast<float>(x[2])},
                                    s.cell)));
    }
    return distance_tolerance(r) + 2.0 * shift;
}

// Every angle is formed from its two vectors, right to 0.001 degree near 0
// and 180 as elsewhere; the listing prints three decimals.
constexpr double angle_tolerance = 0.001;

std::string describe(const Reference& r, std::size_t i, const Neighbour& n) {
    std::ostringstream s;
    s.precision(7);
    s << r.labels[i] << "-" << r.labels[static_cast<std::size_t>(n.k - 1)] << " " << n.d;
    return s.str();
}

// One row against gemmi's: every neighbour matched to one of the same atom
// within the tolerance; what is left over on either side is reported.
void expect_same_row(const Reference& r, std::size_t i, const std::vector<Neighbour>& mine, double tol,
                     const std::string& what) {
    std::vector<bool> used(mine.size(), false);
    std::vector<std::string> missed, invented;
    for (const Neighbour& g : r.rows[i]) {
        bool found = false;
        for (std::size_t n = 0; n < mine.size() && !found; ++n)
            if (!used[n] && mine[n].k == g.k && std::fabs(mine[n].d - g.d) <= tol) found = used[n] = true;
        if (!found) missed.push_back(describe(r, i, g));
    }
    for (std::size_t n = 0; n < mine.size(); ++n)
        if (!used[n]) invented.push_back(describe(r, i, mine[n]));
    auto list = [](const std::vector<std::string>& v) {
        std::string s;
        for (const auto& t : v) s += "\n    " + t;
        return s;
    };
    EXPECT_TRUE(missed.empty() && invented.empty())
        << r.name << " (" << r.symbol << ") " << what << ", atom " << r.labels[i] << ": " << mine.size()
        << " neighbours against gemmi's " << r.rows[i].size() << "\n  not found:" << list(missed)
        << "\n  not gemmi's:" << list(invented);
}

std::vector<Neighbour> table_row(std::size_t i) {
    std::vector<Neighbour> row;
    for (int n = 0; n < coord_info.neighbour_count[i]; ++n) {
        const std::size_t e = coord_info.nb(i, static_cast<std::size_t>(n));
        row.push_back({coord_info.neighbour_index[e], coord_info.neighbour_distance[e]});
    }
    return row;
}

// The operator and translation a table keeps reach the neighbour it lists.
void expect_operators_reach_neighbours(const Reference& r, const Structure& s, double tol, const std::string& what) {
    for (std::size_t i = 0; i < r.x.size(); ++i)
        for (int n = 0; n < coord_info.neighbour_count[i]; ++n) {
            const std::size_t e = coord_info.nb(i, static_cast<std::size_t>(n));
            const int k = coord_info.neighbour_index[e];
            const auto& op = s.spg.ops[static_cast<std::size_t>(coord_info.neighbour_op[e] - 1)];
            Vec3f x = crystallographic_symmetry::applyso(op, r.x[static_cast<std::size_t>(k - 1)]);
            for (int a = 0; a < 3; ++a) x[a] += coord_info.neighbour_translation[e][a];
            EXPECT_NEAR(distance_fr(r.x[i], x, s.cell), coord_info.neighbour_distance[e], tol)
                << r.name << " " << what << " atom " << r.labels[i] << " neighbour " << n + 1;
        }
}

// The triangles of the listing of calc_dist_angle: three angle records per
// triangle, "(name1)-(name_i)-(name2):" with the angle at atom i, then the
// angle at neighbour 2, then at neighbour 1.
std::vector<Angle> listed_angles(const Reference& r, const std::vector<std::string>& records) {
    static const std::regex angle_line(R"(^    \((.{5})\)-\((.{5})\)-\((.{5})\): *(\S+)$)");
    auto index = [&](const std::string& name) {
        const std::string t = name.substr(0, name.find_last_not_of(' ') + 1);
        const auto it = std::find(r.labels.begin(), r.labels.end(), t);
        return it == r.labels.end() ? 0 : static_cast<int>(it - r.labels.begin()) + 1;
    };
    std::vector<Angle> out;
    std::smatch m;
    for (std::size_t p = 0; p + 2 < records.size(); ++p) {
        if (!std::regex_match(records[p], m, angle_line)) continue;
        Angle a;
        a.k1 = index(m[1]);
        a.i = index(m[2]);
        a.k2 = index(m[3]);
        a.at_i = std::stod(m[4]);
        std::smatch m2, m1;
        EXPECT_TRUE(std::regex_match(records[p + 1], m2, angle_line) &&
                    std::regex_match(records[p + 2], m1, angle_line))
            << records[p];
        a.at_2 = std::stod(m2[4]);
        a.at_1 = std::stod(m1[4]);
        out.push_back(a);
        p += 2;
    }
    return out;
}

bool same_angle(const Angle& x, const Angle& g) {
    auto near = [&](double a, double b) { return std::fabs(a - b) <= angle_tolerance; };
    if (x.i != g.i || !near(x.at_i, g.at_i)) return false;
    return (x.k1 == g.k1 && x.k2 == g.k2 && near(x.at_1, g.at_1) && near(x.at_2, g.at_2)) ||
           (x.k1 == g.k2 && x.k2 == g.k1 && near(x.at_1, g.at_2) && near(x.at_2, g.at_1));
}

}  // namespace

TEST(GeomGemmi, ReferenceFileHoldsItsStructures) {
    const auto refs = read_references();
    ASSERT_EQ(refs.size(), 10U);
    for (const Reference& r : refs) {
        ASSERT_FALSE(r.x.empty()) << r.name;
        EXPECT_GT(r.angles.size(), 0U) << r.name;
    }
}

// The table of every operator (coordination table) and the table with
// uncertainties against a reference, row by row.
void expect_tables_of_every_operator(const Reference& r, const Structure& s) {
    const double tol = distance_tolerance(r);
    int cap = 0;
    allocate_coordination_type(static_cast<int>(r.x.size()), s.spg.multiplicity, r.dmax, cap);
    set_tdist_coordination(cap, r.dmax, s.cell, s.spg, s.atoms);
    for (std::size_t i = 0; i < r.x.size(); ++i) expect_same_row(r, i, table_row(i), tol, "coordination table");
    expect_operators_reach_neighbours(r, s, tol, "coordination table");

    calc_dist_angle_sigma(r.dmax, 0.0F, s.cell, s.spg, s.atoms);
    EXPECT_FALSE(err_geom) << r.name;
    const double on_sites = site_tolerance(r, s);
    for (std::size_t i = 0; i < r.x.size(); ++i) expect_same_row(r, i, table_row(i), on_sites, "table with uncertainties");
    expect_operators_reach_neighbours(r, s, on_sites, "table with uncertainties");
}

TEST(GeomGemmi, TablesOfEveryOperatorGiveGemmisNeighbours) {
    for (const Reference& r : read_references()) {
        const Structure s = build(r);
        expect_same_operators(r, s);
        expect_tables_of_every_operator(r, s);
    }
    deallocate_coordination_type();
}

// The distance table of the reduced operators and lattice points against a
// reference: its rows, the operators it keeps, and the angles of its
// listing at the atom and at both neighbours of every pair within dangl.
void expect_table_and_angles(const Reference& r, const Structure& s) {
    const double tol = site_tolerance(r, s);
    const auto records = test::records_of([&](int u) { calc_dist_angle(r.dmax, r.dangl, s.cell, s.spg, s.atoms, u); });
    EXPECT_FALSE(err_geom) << r.name;
    for (std::size_t i = 0; i < r.x.size(); ++i) expect_same_row(r, i, table_row(i), tol, "distance table");
    expect_operators_reach_neighbours(r, s, tol, "distance table");
    // A centric group, its centre at the origin or not, lists the inversion images it uses.
    EXPECT_EQ(std::count(records.begin(), records.end(), " => Symmetry operators combined with inversion centre:"),
              s.spg.centre_code == 1 ? 0 : 1)
        << r.name;

    const std::vector<Angle> mine = listed_angles(r, records);
    std::vector<bool> used(mine.size(), false);
    int missed = 0;
    for (const Angle& g : r.angles) {
        bool found = false;
        for (std::size_t n = 0; n < mine.size() && !found; ++n)
            if (!used[n] && same_angle(mine[n], g)) found = used[n] = true;
        if (!found) ++missed;
        EXPECT_TRUE(found) << r.name << ": angle " << r.labels[static_cast<std::size_t>(g.k1 - 1)] << "-"
                           << r.labels[static_cast<std::size_t>(g.i - 1)] << "-"
                           << r.labels[static_cast<std::size_t>(g.k2 - 1)] << " " << g.at_i << " (" << g.at_1 << ", "
                           << g.at_2 << ") not listed";
    }
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << r.name << ": angles the reference has not";
    EXPECT_EQ(missed, 0) << r.name;
}

// The structure of the file a reference names (a SHELXL .res file or a
// CIF), read by the library: the reference's atoms and operators.
Structure read_structure(const Reference& r) {
    Structure s;
    const bool res = r.cif.ends_with(".res");
    io_formats::readn_set_xtal_structure_split(std::string(ZEPT_TEST_DATA) + "/geometry/" + r.cif, s.cell, s.spg,
                                               s.atoms, res ? "shx" : "cif");
    EXPECT_FALSE(io_formats::err_form) << r.cif << ": " << io_formats::err_form_mess.trimmed();
    EXPECT_EQ(s.atoms.natoms, static_cast<int>(r.x.size())) << r.name;
    if (s.atoms.natoms != static_cast<int>(r.x.size())) {
        ADD_FAILURE() << r.cif << " gives other atoms than the reference";
        return s;
    }
    for (std::size_t i = 0; i < r.x.size(); ++i) {
        EXPECT_EQ(s.atoms.atoms[i].label.trimmed(), r.labels[i]);
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(s.atoms.atoms[i].x[a], r.x[i][a], 1e-6) << r.labels[i];
    }
    expect_same_operators(r, s);
    return s;
}

TEST(GeomGemmi, DistanceAndAngleTableGivesGemmisNeighboursAndAngles) {
    for (const Reference& r : read_references()) expect_table_and_angles(r, build(r));
    deallocate_coordination_type();
}

// Structures read from CIF files as a database and SHELXL write them, with
// atoms on inversion centres: their trans angles are 180 to the last
// printed digit in both tables.
TEST(GeomGemmi, AnglesThroughInversionCentresAreStraight) {
    const auto refs = read_references("numpy_angles.txt");
    ASSERT_EQ(refs.size(), 2U);
    for (const Reference& r : refs) {
        const Structure s = read_structure(r);
        if (HasFatalFailure()) return;
        expect_table_and_angles(r, s);

        // Around the atom on the centre (the first), every pair of opposite
        // neighbours makes a straight angle in the listing of each table.
        const long straight = std::count_if(r.angles.begin(), r.angles.end(),
                                            [](const Angle& g) { return g.i == 1 && g.at_i > 179.9999; });
        EXPECT_GE(straight, 3) << r.name;
        const auto plain =
            test::records_of([&](int u) { calc_dist_angle(r.dmax, r.dangl, s.cell, s.spg, s.atoms, u); });
        const auto sigma =
            test::records_of([&](int u) { calc_dist_angle_sigma(r.dmax, r.dangl, s.cell, s.spg, s.atoms, u); });
        // The angle lines with the centre in the middle, their values (the
        // table with uncertainties prints "v(s)", or v alone when s is 0).
        auto at_centre = [&](const std::vector<std::string>& recs, std::string_view name) {
            std::vector<double> out;
            const std::string mark = ")-(" + std::string(name) + ")-(";
            for (const std::string& l : recs)
                if (l.rfind("    (", 0) == 0 && l.find(mark) == 10)
                    out.push_back(std::stod(l.substr(l.find("):") + 2)));
            return out;
        };
        auto count_straight = [](const std::vector<double>& v) {
            return std::count_if(v.begin(), v.end(), [](double a) { return a > 179.9; });
        };
        const std::string label(s.atoms.atoms[0].label.trimmed());
        const std::vector<double> in_plain = at_centre(plain, (label + "     ").substr(0, 5));
        const std::vector<double> in_sigma = at_centre(sigma, (" " + label + "    ").substr(0, 5));
        EXPECT_EQ(count_straight(in_plain), straight) << r.name;
        EXPECT_EQ(count_straight(in_sigma), straight) << r.name;
        // The images of a pair come from different operators, rounded
        // differently in single precision: straight to within 0.0001 degree.
        for (const auto* v : {&in_plain, &in_sigma})
            for (double a : *v) {
                if (a > 179.9) {
                    EXPECT_NEAR(a, 180.0, 0.0001) << r.name;
                }
            }
    }
    deallocate_coordination_type();
}

// The search in the unit cell: the cell holds the images of every atom, one
// per point of the crystal modulo the lattice; each has the neighbours of the
// atom it is an image of.
// The images of an atom in the cell have the neighbours of the atom, to
// within `tol`.
void expect_unit_cell_search(const Reference& r, Structure& s, double tol) {
    atom_typedef::Atoms_Cell_Type ac;
    atom_typedef::allocate_atoms_cell(static_cast<int>(r.x.size()), s.spg.multiplicity, 2.0F * r.dmax, ac);
    atom_typedef::multi(0, false, true, s.spg, s.atoms, ac);
    std::vector<int> parent;
    for (std::size_t i = 0; i < r.x.size(); ++i) parent.insert(parent.end(), s.atoms.atoms[i].mult, static_cast<int>(i) + 1);
    ASSERT_EQ(static_cast<int>(parent.size()), ac.natoms) << r.name;
    p1_dist(r.dmax, s.cell, s.spg, ac);
    ASSERT_FALSE(err_geom) << r.name << ": " << err_geom_mess.trimmed();
    for (int c = 0; c < ac.natoms; ++c) {
        std::vector<Neighbour> row;
        for (int n = 0; n < ac.neighbour_count[static_cast<std::size_t>(c)]; ++n) {
            const std::size_t e = ac.nb(static_cast<std::size_t>(c), static_cast<std::size_t>(n));
            row.push_back({parent[static_cast<std::size_t>(ac.neighbour_index[e] - 1)], ac.neighbour_distance[e]});
        }
        expect_same_row(r, static_cast<std::size_t>(parent[static_cast<std::size_t>(c)] - 1), row, tol,
                        "unit cell, image " + std::string(ac.labels[static_cast<std::size_t>(c)].trimmed()));
    }
}

TEST(GeomGemmi, UnitCellSearchGivesGemmisNeighbours) {
    for (const Reference& r : read_references()) {
        Structure s = build(r);
        expect_unit_cell_search(r, s, distance_tolerance(r));
    }
}

// Sites a few hundredths of an angstrom apart in cells of 62 to 200
// angstrom, as Olex2, SHELXL and a database write them: split sites 0.15,
// 0.13 and 0.055 angstrom apart are neighbours in every search, while the
// images of atoms on special positions, 0.006 angstrom apart where their
// coordinates are written to four decimals in a 62 angstrom cell, are one
// point (no atom is its own neighbour there, nor counted three times).
TEST(GeomGemmi, CloseSitesInLargeCellsAreNeighboursInEverySearch) {
    const auto refs = read_references("close_sites.txt");
    ASSERT_EQ(refs.size(), 3U);
    for (const Reference& r : refs) {
        Structure s = read_structure(r);
        if (HasFatalFailure()) return;
        expect_tables_of_every_operator(r, s);
        expect_table_and_angles(r, s);
        const auto listing = test::records_of([&](int u) { print_distances(u, r.dmax, s.cell, s.spg, s.atoms); });
        long listed = 0;
        for (const auto& l : listing) listed += l.find(")-(") != std::string::npos ? 1 : 0;
        std::size_t reference = 0;
        for (const auto& row : r.rows) reference += row.size();
        EXPECT_EQ(listed, static_cast<long>(reference)) << r.name << ": the distance listing";
        // Coordinates written to four decimals put the images of an atom
        // in the cell among images of its neighbours up to that far apart.
        expect_unit_cell_search(r, s, r.name == "special_p63m" ? coincident_distance : distance_tolerance(r));
    }
    deallocate_coordination_type();
}
