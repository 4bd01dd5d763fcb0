// The coordination table, the distance with its uncertainty, the distance and
// angle tables and their listings, the restraint file and the CIF loops:
// worked examples, an uncertainty against finite differences, golden files.
#include "geom_references.hpp"
#include "scratch_dir.hpp"
#include "unit_records.hpp"
#include "zept_geom_calc.hpp"
#include "zept_io.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

using namespace zept;
using namespace zept::geometry_calc;

namespace {

struct Fixture {
    crystal_metrics::Cell_Type cell;
    crystallographic_symmetry::Space_Group_Type spg;
    atom_typedef::Atom_List_Type atoms;
};

Fixture cubic_p1(float a, std::string_view label = "O1") {
    Fixture f;
    crystal_metrics::set_crystal_cell({a, a, a}, {90, 90, 90}, f.cell, "A");
    crystallographic_symmetry::set_spacegroup("P 1", f.spg);
    atom_typedef::allocate_atom_list(1, f.atoms);
    f.atoms.atoms[0].label = label;
    f.atoms.atoms[0].x = {0.1F, 0.2F, 0.3F};
    return f;
}

const std::vector<Vec3f> unit_steps{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};

void expect_six_unit_neighbours() {
    ASSERT_EQ(coord_info.neighbour_count[0], 6);
    for (std::size_t n = 0; n < 6; ++n) {
        EXPECT_EQ(coord_info.neighbour_index[n], 1);
        EXPECT_EQ(coord_info.neighbour_op[n], 1);
        EXPECT_FLOAT_EQ(coord_info.neighbour_distance[n], 3.0F);
        EXPECT_EQ(coord_info.neighbour_translation[n], unit_steps[n]);
    }
}

std::vector<std::string> file_records(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_FALSE(line.empty() || line.back() != '\r') << "records end with CR LF";
        if (!line.empty()) line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> golden(const std::string& name) {
    return zept::test::file_text_lines(std::string(ZEPT_TEST_DATA) + "/geometry/" + name);
}

}  // namespace

TEST(GeomTables, CoordinationCapacityAndRelease) {
    const struct { float dmax; int natoms, nops, cap; } cases[] = {
        {3.0F, 1, 1, 421}, {2.0F, 1, 1, 124}, {4.0F, 2, 4, 999}, {0.8F, 1, 1, 8}, {0.4F, 1, 1, 1}, {3.0F, 12, 48, 576},
    };
    for (const auto& c : cases) {
        int cap = -1;
        allocate_coordination_type(c.natoms, c.nops, c.dmax, cap);
        EXPECT_EQ(cap, c.cap) << c.dmax;
        EXPECT_EQ(coord_info.max_neighbours, c.cap);
        EXPECT_EQ(coord_info.natoms, c.natoms);
        // No row holds an entry before it is filled: the capacity takes no memory.
        EXPECT_EQ(coord_info.neighbour_count.size(), static_cast<std::size_t>(c.natoms));
        EXPECT_TRUE(coord_info.neighbour_translation.empty());
    }
    deallocate_coordination_type();
    EXPECT_EQ(coord_info.natoms, 0);
    EXPECT_EQ(coord_info.max_neighbours, 0);
    EXPECT_TRUE(coord_info.neighbour_index.empty());
}

TEST(GeomTables, CoordinationOfOneAtomInACubicCell) {
    Fixture f = cubic_p1(3.0F);
    int cap = 0;
    allocate_coordination_type(1, 1, 3.5F, cap);
    set_tdist_coordination(cap, 3.5F, f.cell, f.spg, f.atoms);
    expect_six_unit_neighbours();
    set_tdist_coordination(cap, 2.9F, f.cell, f.spg, f.atoms);
    EXPECT_EQ(coord_info.neighbour_count[0], 0);
    set_tdist_coordination(cap, 3.0F, f.cell, f.spg, f.atoms);  // a distance equal to the limit counts
    EXPECT_EQ(coord_info.neighbour_count[0], 6);
    set_tdist_coordination(cap, 0.0005F, f.cell, f.spg, f.atoms);
    EXPECT_EQ(coord_info.neighbour_count[0], 0);
    // A row that would pass the capacity keeps the first neighbours and reports.
    init_err_geom();
    set_tdist_coordination(4, 3.5F, f.cell, f.spg, f.atoms);
    EXPECT_EQ(coord_info.neighbour_count[0], 4);
    EXPECT_TRUE(err_geom);
    init_err_geom();
    deallocate_coordination_type();
}

// The arrays hold the neighbours the rows were given, not the capacity.  A
// row that needs more room than it has moves with its entries: a partial
// refill, which writes no translations, leaves those of its first entries
// as the full fill wrote them.
TEST(GeomTables, TableHoldsTheNeighboursFound) {
    Fixture f = cubic_p1(3.0F);
    int cap = 0;
    allocate_coordination_type(1, 1, 4.3F, cap);
    ASSERT_EQ(cap, 1242);
    set_tdist_coordination(cap, 3.5F, f.cell, f.spg, f.atoms);
    expect_six_unit_neighbours();
    EXPECT_EQ(coord_info.neighbour_index.size(), 6U);
    set_tdist_coordination(cap, 2.9F, f.cell, f.spg, f.atoms);
    EXPECT_EQ(coord_info.neighbour_count[0], 0);
    set_tdist_partial_coordination(1, cap, 4.3F, f.cell, f.spg, f.atoms);  // 6 at 3.0 and 12 at 4.24
    ASSERT_EQ(coord_info.neighbour_count[0], 18);
    EXPECT_LE(coord_info.neighbour_index.size(), 36U);
    for (std::size_t n = 0; n < 18; ++n) {
        const std::size_t e = coord_info.nb(0, n);
        const Vec3f t = coord_info.neighbour_translation[e];
        EXPECT_EQ(t, n < 6 ? unit_steps[n] : Vec3f{}) << n;
    }

    // Forty atoms of a large cell: the table holds their neighbours alone.
    Fixture g;
    crystal_metrics::set_crystal_cell({20, 21, 22}, {80, 95, 100}, g.cell, "A");
    crystallographic_symmetry::set_spacegroup("P -1", g.spg);
    atom_typedef::allocate_atom_list(40, g.atoms);
    for (std::size_t i = 0; i < 40; ++i) {
        g.atoms.atoms[i].label = std::string("C").append(std::to_string(i + 1));
        g.atoms.atoms[i].x = {0.023F * static_cast<float>(i), 0.5F - 0.011F * static_cast<float>(i),
                              0.1F + 0.017F * static_cast<float>(i % 7)};
    }
    calc_dist_angle(3.5F, 0.0F, g.cell, g.spg, g.atoms);
    ASSERT_FALSE(err_geom);
    std::size_t found = 0;
    for (std::size_t i = 0; i < 40; ++i) found += static_cast<std::size_t>(coord_info.neighbour_count[i]);
    EXPECT_GT(found, 40U);
    EXPECT_EQ(coord_info.neighbour_distance.size(), found);
    EXPECT_EQ(coord_info.max_neighbours, 669);
    deallocate_coordination_type();
}

TEST(GeomTables, SpecialPositionImageIsTakenOnceWithItsFirstOperator) {
    Fixture f;
    crystal_metrics::set_crystal_cell({5, 5, 5}, {90, 90, 90}, f.cell, "A");
    crystallographic_symmetry::set_spacegroup("P 4/m m m", f.spg);
    atom_typedef::allocate_atom_list(2, f.atoms);
    f.atoms.atoms[0].label = "Fe";
    f.atoms.atoms[0].x = {0, 0, 0};
    f.atoms.atoms[1].label = "O";
    f.atoms.atoms[1].x = {0.5F, 0, 0};  // 2 images in the cell, reached by 16 operators
    int cap = 0;
    allocate_coordination_type(2, f.spg.multiplicity, 2.6F, cap);
    set_tdist_coordination(cap, 2.6F, f.cell, f.spg, f.atoms);
    ASSERT_EQ(coord_info.neighbour_count[0], 4);  // square of O at 2.5
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(coord_info.neighbour_index[static_cast<std::size_t>(n)], 2);
        EXPECT_FLOAT_EQ(coord_info.neighbour_distance[static_cast<std::size_t>(n)], 2.5F);
    }
    EXPECT_EQ(coord_info.neighbour_op[0], 1);  // x - 1 and x by the identity, the other two by later operators
    EXPECT_EQ(coord_info.neighbour_op[1], 1);
    EXPECT_GT(coord_info.neighbour_op[2], 1);
    deallocate_coordination_type();
}

TEST(GeomTables, DistanceWithUncertainty) {
    crystal_metrics::Cell_Type cell;
    crystal_metrics::set_crystal_cell({10, 10, 10}, {90, 90, 90}, cell, "A");
    std::array<Mat3f, 6> deriv{};
    crystal_metrics::get_deriv_orth_cell(cell, deriv, "A");
    float d = 0, s = 0;
    distance_and_sigma(cell, deriv, {0, 0, 0}, {0.1F, 0, 0}, {0.001F, 0, 0}, {0.001F, 0, 0}, d, s);
    EXPECT_FLOAT_EQ(d, 1.0F);
    EXPECT_FLOAT_EQ(s, 0.01F * std::sqrt(2.0F));
    distance_and_sigma(cell, deriv, {0, 0, 0}, {0.1F, 0, 0}, {0.001F, 0.5F, 0}, {0.001F, 0.5F, 0}, d, s);
    EXPECT_FLOAT_EQ(s, 0.01F * std::sqrt(2.0F));  // across the bond: no contribution
    distance_and_sigma(cell, deriv, {0.3F, 0.1F, 0}, {0.1F, 0.2F, 0.5F}, {0, 0, 0}, {0, 0, 0}, d, s);
    EXPECT_EQ(s, 0.0F);
    const Vec3f sl{0.01F, 0, 0}, sa{0, 0, 0};
    crystal_metrics::set_crystal_cell({10, 10, 10}, {90, 90, 90}, cell, "A", &sl, &sa);
    distance_and_sigma(cell, deriv, {0, 0, 0}, {0.1F, 0, 0}, {0.001F, 0, 0}, {0.001F, 0, 0}, d, s);
    EXPECT_FLOAT_EQ(s * s, 0.0002F + 0.001F * 0.001F);
    distance_and_sigma(cell, deriv, {0.2F, 0.2F, 0.2F}, {0.2F, 0.2F, 0.2F}, {0.001F, 0, 0}, {0.001F, 0, 0}, d, s);
    EXPECT_EQ(d, 0.0F);
    EXPECT_TRUE(std::isnan(s));
}

TEST(GeomTables, UncertaintyAgreesWithFiniteDifferences) {
    // A triclinic cell with uncertain constants; the distance as a function
    // of the twelve coordinates and six constants, differentiated numerically.
    const Vec<double, 6> p0{7.1, 8.3, 9.2, 81.0, 95.0, 103.0};
    const Vec<double, 6> sp{0.003, 0.002, 0.004, 0.05, 0.03, 0.04};
    const Vec3d x0{0.12, 0.23, 0.34}, x1{0.31, 0.05, 0.52};
    const Vec3d s0{0.0011, 0.0007, 0.0013}, s1{0.0005, 0.0012, 0.0009};
    auto distance = [](const Vec<double, 6>& p, const Vec3d& a, const Vec3d& b) {
        crystal_metrics::Cell_Type c;
        crystal_metrics::set_crystal_cell({float(p[0]), float(p[1]), float(p[2])}, {float(p[3]), float(p[4]), float(p[5])},
                                          c, "A");
        // The matrix's columns in double from the constants, so that the
        // differences are not lost to single precision.
        const double ca = std::cos(p[3] * M_PI / 180), cb = std::cos(p[4] * M_PI / 180), cg = std::cos(p[5] * M_PI / 180);
        const double sg = std::sin(p[5] * M_PI / 180);
        const double v = std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
        const double m[3][3] = {{p[0], p[1] * cg, p[2] * cb}, {0, p[1] * sg, p[2] * (ca - cb * cg) / sg}, {0, 0, p[2] * v / sg}};
        double s = 0;
        for (int i = 0; i < 3; ++i) {
            double e = 0;
            for (int j = 0; j < 3; ++j) e += m[i][j] * (b[j] - a[j]);
            s += e * e;
        }
        return std::sqrt(s);
    };
    double var = 0;
    for (int k = 0; k < 6; ++k) {
        auto hi = p0, lo = p0;
        const double h = k < 3 ? 1e-4 : 1e-3;
        hi[k] += h;
        lo[k] -= h;
        double g = (distance(hi, x0, x1) - distance(lo, x0, x1)) / (2 * h);
        var += (g * sp[k]) * (g * sp[k]);
    }
    for (int k = 0; k < 3; ++k) {
        for (int which = 0; which < 2; ++which) {
            Vec3d hi = which ? x1 : x0, lo = hi;
            hi[k] += 1e-6;
            lo[k] -= 1e-6;
            const double g = which ? (distance(p0, x0, hi) - distance(p0, x0, lo)) / 2e-6
                                   : (distance(p0, hi, x1) - distance(p0, lo, x1)) / 2e-6;
            const double s = which ? s1[k] : s0[k];
            var += (g * s) * (g * s);
        }
    }
    crystal_metrics::Cell_Type cell;
    const Vec3f sl{0.003F, 0.002F, 0.004F}, sa{0.05F, 0.03F, 0.04F};
    crystal_metrics::set_crystal_cell({7.1F, 8.3F, 9.2F}, {81, 95, 103}, cell, "A", &sl, &sa);
    std::array<Mat3f, 6> deriv{};
    crystal_metrics::get_deriv_orth_cell(cell, deriv, "A");
    float d = 0, s = 0;
    auto f3 = [](const Vec3d& v) { return Vec3f{float(v[0]), float(v[1]), float(v[2])}; };
    distance_and_sigma(cell, deriv, f3(x0), f3(x1), f3(s0), f3(s1), d, s);
    EXPECT_NEAR(d, distance(p0, x0, x1), 1e-5);
    EXPECT_NEAR(s, std::sqrt(var), 2e-3 * std::sqrt(var));
}

TEST(GeomTables, DistanceAndAngleTableOfOneAtom) {
    Fixture f = cubic_p1(3.0F);
    calc_dist_angle(3.5F, 0.0F, f.cell, f.spg, f.atoms);
    expect_six_unit_neighbours();
    const auto recs = test::records_of([&](int u) { calc_dist_angle(3.5F, 3.5F, f.cell, f.spg, f.atoms, u); });
    int triangles = 0, right = 0, straight = 0;
    for (std::size_t r = 0; r < recs.size(); ++r) {
        if (recs[r].rfind("     Atm-1", 0) != 0) continue;
        ++triangles;
        const std::string& a = recs[r + 1];
        if (a.substr(a.size() - 8) == "  90.000") ++right;
        if (a.substr(a.size() - 8) == " 180.000") ++straight;
    }
    EXPECT_EQ(triangles, 15);
    EXPECT_EQ(right, 12);
    EXPECT_EQ(straight, 3);
    EXPECT_EQ(recs, golden("dist_angle_p1.txt"));
    // No unit: nothing written, the table filled all the same.
    calc_dist_angle(3.5F, 3.5F, f.cell, f.spg, f.atoms, 0);
    EXPECT_EQ(coord_info.neighbour_count[0], 6);
    // An empty list.
    atom_typedef::Atom_List_Type none;
    calc_dist_angle(3.5F, 3.5F, f.cell, f.spg, none);
    EXPECT_EQ(coord_info.natoms, 0);
    deallocate_coordination_type();
}

TEST(GeomTables, NeighboursOnOneSiteFormNoTriangle) {
    // Two atoms of the list on one site are both neighbours of a third: the
    // triangle they would make has no third side, and neither table forms
    // its angles (0/0); the other triangles stay.
    Fixture f = cubic_p1(3.0F, "A");
    atom_typedef::allocate_atom_list(4, f.atoms);
    const char* labels[] = {"A", "B", "C", "D"};
    const Vec3f xs[] = {{0.1F, 0.2F, 0.3F}, {0.4F, 0.2F, 0.3F}, {0.4F, 0.2F, 0.3F}, {0.1F, 0.45F, 0.3F}};
    for (int i = 0; i < 4; ++i) {
        f.atoms.atoms[i].label = labels[i];
        f.atoms.atoms[i].x = xs[i];
    }
    auto triangles = [](const std::vector<std::string>& recs) {
        int n = 0;
        for (const auto& r : recs) {
            EXPECT_EQ(r.find("NaN"), std::string::npos) << r;
            n += r.rfind("     Atm-1", 0) == 0;
        }
        return n;
    };
    const auto plain = test::records_of([&](int u) { calc_dist_angle(1.0F, 1.0F, f.cell, f.spg, f.atoms, u); });
    EXPECT_EQ(coord_info.neighbour_count[0], 3);  // B, C and D
    const auto sigma = test::records_of([&](int u) { calc_dist_angle_sigma(1.0F, 1.0F, f.cell, f.spg, f.atoms, u); });
    EXPECT_EQ(triangles(plain), 2);  // around A: B-D and C-D, not B-C
    EXPECT_EQ(triangles(sigma), 2);
    deallocate_coordination_type();
}

TEST(GeomTables, CellOfZeroEdgesFindsNothing) {
    // Its plane spacings are not numbers, so the box lets every translation
    // through: the searches must still end, with every distance 0.
    Fixture f = cubic_p1(0.0F);
    crystallographic_symmetry::set_spacegroup("P 21/c", f.spg);
    int cap = 0;
    allocate_coordination_type(1, f.spg.multiplicity, 3.0F, cap);
    set_tdist_coordination(cap, 3.0F, f.cell, f.spg, f.atoms);
    EXPECT_EQ(coord_info.neighbour_count[0], 0);
    calc_dist_angle(3.0F, 3.0F, f.cell, f.spg, f.atoms);
    EXPECT_EQ(coord_info.neighbour_count[0], 0);
    calc_dist_angle_sigma(3.0F, 3.0F, f.cell, f.spg, f.atoms);
    EXPECT_EQ(coord_info.neighbour_count[0], 0);
    EXPECT_FALSE(err_geom);
    deallocate_coordination_type();
    atom_typedef::Atoms_Cell_Type ac;
    atom_typedef::allocate_atoms_cell(1, f.spg.multiplicity, 3.0F, ac);
    atom_typedef::multi(0, false, true, f.spg, f.atoms, ac);
    p1_dist(3.0F, f.cell, f.spg, ac);
    EXPECT_EQ(ac.num_pairs, 0);
}

TEST(GeomTables, OperatorHeaderAndCentringTranslations) {
    Fixture f;
    crystal_metrics::set_crystal_cell({4, 5, 6}, {90, 97, 90}, f.cell, "A");
    crystallographic_symmetry::set_spacegroup("C 2/c", f.spg);
    atom_typedef::allocate_atom_list(1, f.atoms);
    f.atoms.atoms[0].label = "Si1";
    f.atoms.atoms[0].x = {0.1F, 0.2F, 0.15F};
    const auto recs = test::records_of([&](int u) { calc_dist_angle(4.0F, 0.0F, f.cell, f.spg, f.atoms, u); });
    EXPECT_EQ(recs, golden("dist_angle_c2c.txt"));
    bool half = false;
    for (int n = 0; n < coord_info.neighbour_count[0]; ++n)
        half = half || coord_info.neighbour_translation[static_cast<std::size_t>(n)][0] != std::round(coord_info.neighbour_translation[static_cast<std::size_t>(n)][0]);
    EXPECT_TRUE(half);
    const auto listing = test::records_of([&](int u) { print_distances(u, 4.0F, f.cell, f.spg, f.atoms); });
    EXPECT_EQ(listing, golden("print_distances_c2c.txt"));
    deallocate_coordination_type();
}

TEST(GeomTables, TableWithUncertaintiesRestraintFileAndCifLoops) {
    test::Scratch_Dir dir(std::filesystem::temp_directory_path() / "zept_geom_tables");
    Fixture f;
    const Vec3f sl{0.002F, 0.003F, 0.002F}, sa{0.02F, 0.03F, 0.02F};
    crystal_metrics::set_crystal_cell({5.1F, 6.2F, 7.3F}, {90, 101.5F, 90}, f.cell, "A", &sl, &sa);
    crystallographic_symmetry::set_spacegroup("P 21/c", f.spg);
    atom_typedef::allocate_atom_list(3, f.atoms);
    const char* labels[] = {"Cu1", "O1_a", "N12"};
    const Vec3f xs[] = {{0, 0, 0}, {0.21F, 0.11F, 0.05F}, {0.1F, 0.3F, 0.8F}};
    for (int i = 0; i < 3; ++i) {
        f.atoms.atoms[i].label = labels[i];
        f.atoms.atoms[i].x = xs[i];
        f.atoms.atoms[i].x_std = {0.0003F * (i + 1), 0.0002F, 0.0004F};
    }
    io::open_file(47, "geometry.cif", io::Access::replace);
    const auto recs =
        test::records_of([&](int u) { calc_dist_angle_sigma(2.6F, 2.6F, f.cell, f.spg, f.atoms, u, 46, 47); });
    io::close_unit(47);
    EXPECT_FALSE(err_geom);
    EXPECT_EQ(recs, golden("dist_angle_sigma_p21c.txt"));
    EXPECT_EQ(file_records("ZEPT_Restraints.tpcr"), golden("ZEPT_Restraints.tpcr"));
    EXPECT_EQ(file_records("geometry.cif"), golden("geometry.cif"));
    EXPECT_FALSE(io::is_connected(46));  // the restraint file is closed at the end

    // No atoms: the header and closing lists, the unit-cell block without loops.
    io::open_file(47, "empty.cif", io::Access::replace);
    atom_typedef::Atom_List_Type none;
    calc_dist_angle_sigma(2.6F, 2.6F, f.cell, f.spg, none, std::nullopt, 46, 47);
    io::close_unit(47);
    const auto empty = file_records("ZEPT_Restraints.tpcr");
    EXPECT_EQ(empty.size(), 25U);
    EXPECT_EQ(empty[12], "=> Total number of independent distances:     0");
    EXPECT_EQ(file_records("empty.cif").back(), "#=============================================================================#");
    deallocate_coordination_type();
}

TEST(GeomTables, TooManyNeighboursEndsTheTableWithUncertainties) {
    test::Scratch_Dir dir(std::filesystem::temp_directory_path() / "zept_geom_tables");
    Fixture f = cubic_p1(0.5F, "O");
    // Capacity (2.5/0.4)^3 = 244 against the lattice points within 2.5.
    calc_dist_angle_sigma(2.5F, 0.0F, f.cell, f.spg, f.atoms, std::nullopt, 46);
    EXPECT_TRUE(err_geom);
    EXPECT_EQ(err_geom_mess, " => Too many distances around atom:   O");
    EXPECT_EQ(coord_info.neighbour_count[0], coord_info.max_neighbours);
    EXPECT_TRUE(io::is_connected(46));
    io::close_unit(46);
    deallocate_coordination_type();
}

// A search refused for an atom single precision cannot place (written 1,024
// cells out in a 10 angstrom cell) writes nothing on any unit: not the
// inversion images' header of a centric group, not the restraint file (never
// created) nor the CIF block.  The same atom 1,000 cells out is searched and
// every unit gets its records, header first.
TEST(GeomTables, RefusedSearchesWriteNothing) {
    test::Scratch_Dir dir(std::filesystem::temp_directory_path() / "zept_geom_tables");
    for (const float cells : {1000.0F, 1024.0F}) {
        const bool held = cells < 1024.0F;
        Fixture f;
        crystal_metrics::set_crystal_cell({10, 10, 10}, {90, 90, 90}, f.cell, "A");
        crystallographic_symmetry::set_spacegroup("P -1", f.spg);
        atom_typedef::allocate_atom_list(2, f.atoms);
        f.atoms.atoms[0].label = "O1";
        f.atoms.atoms[0].x = {0.25F, 0.5F, 0.5F};
        f.atoms.atoms[1].label = "Ce2";
        f.atoms.atoms[1].x = {0.375F + cells, 0.5F, 0.5F};
        const std::string what = std::to_string(cells) + " cells out";
        auto expect_refused_or_written = [&](const std::vector<std::string>& recs, const std::string& search) {
            EXPECT_EQ(err_geom, !held) << what << ", " << search;
            if (held) {
                ASSERT_FALSE(recs.empty()) << what << ", " << search;
            } else {
                EXPECT_EQ(err_geom_mess.trimmed(),
                          " => Atom Ce2 lies too far from the cell: single precision cannot hold its position to 0.001 A")
                    << search;
                EXPECT_EQ(recs, std::vector<std::string>{}) << what << ", " << search;
            }
        };
        const std::string header = " => Symmetry operators combined with inversion centre:";
        auto recs = test::records_of([&](int u) { calc_dist_angle(2.0F, 2.0F, f.cell, f.spg, f.atoms, u); });
        expect_refused_or_written(recs, "distance table");
        if (held) {
            EXPECT_EQ(recs[1], header);  // after a blank record
        }

        init_err_geom();
        recs = test::records_of([&](int u) { print_distances(u, 2.0F, f.cell, f.spg, f.atoms); });
        expect_refused_or_written(recs, "listing");
        if (held) {
            EXPECT_EQ(recs[0], header);
        }

        std::filesystem::remove("ZEPT_Restraints.tpcr");
        io::open_file(47, "geometry.cif", io::Access::replace);
        recs = test::records_of([&](int u) { calc_dist_angle_sigma(2.0F, 2.0F, f.cell, f.spg, f.atoms, u, 46, 47); });
        io::close_unit(47);
        expect_refused_or_written(recs, "table with uncertainties");
        expect_refused_or_written(file_records("geometry.cif"), "CIF block");
        EXPECT_EQ(std::filesystem::exists("ZEPT_Restraints.tpcr"), held) << what;
        EXPECT_FALSE(io::is_connected(46)) << what;

        atom_typedef::Atoms_Cell_Type ac;
        atom_typedef::allocate_atoms_cell(2, 1, 2.0F, ac);
        ac.natoms = 2;
        for (std::size_t k = 0; k < 2; ++k) {
            ac.labels[k] = f.atoms.atoms[k].label;
            ac.xyz[k] = f.atoms.atoms[k].x;
        }
        recs = test::records_of([&](int u) { p1_dist(2.0F, f.cell, f.spg, ac, u); });
        expect_refused_or_written(recs, "unit cell");
    }
    deallocate_coordination_type();
}

namespace {

std::vector<geom_references::Reference> sigma_references() {
    return geom_references::read(std::string(ZEPT_TEST_DATA) + "/geometry/sigma_through_operators.txt");
}
using geom_references::Reference;
using geom_references::Reference_Angle;
using geom_references::Reference_Distance;

bool same_position(const Vec3f& a, const Vec3f& b, float tol = 2e-5F) {
    return std::fabs(a[0] - b[0]) < tol && std::fabs(a[1] - b[1]) < tol && std::fabs(a[2] - b[2]) < tol;
}
// A position the listing prints, on its site, against the reference's as
// written: they differ by as much as the file's rounding moved the atom off
// its site (5e-5 in the worked cases), far less than images lie apart.
bool listed_position(const Vec3f& listed, const Vec3f& written) { return same_position(listed, written, 2e-4F); }

// A printed "value(su)": the value and its uncertainty, and the unit of the
// last digit printed.
struct Printed {
    double value = 0, su = 0, unit = 0;
};
Printed printed(std::string_view text) {
    const std::string t(trim_left(trim_right(text)));
    const std::size_t open = t.find('('), point = t.find('.');
    Printed p;
    p.value = std::stod(t.substr(0, open));
    const std::size_t end = open == std::string::npos ? t.size() : open;
    const std::size_t decimals = point == std::string::npos || point > end ? 0 : end - point - 1;
    p.unit = std::pow(10.0, -static_cast<double>(decimals));
    if (open != std::string::npos) p.su = std::stoi(t.substr(open + 1)) * p.unit;
    return p;
}

}  // namespace

// The uncertainties of the table against first-order propagation by finite
// differences over each atom's own coordinates and the cell constants: in
// groups whose operators mix the axes, with atoms on special positions, and
// the cases of the guide.  Every neighbour, angle and third side is held to
// the reference closely, and the listing prints each side and angle with the
// reference's uncertainty (to its last digit).
TEST(GeomTables, UncertaintiesFromEachAtomsOwnErrors) {
    int distances = 0, angles = 0;
    for (const Reference& r : sigma_references()) {
        const geom_references::Structure f = geom_references::build(r);
        ASSERT_FALSE(crystallographic_symmetry::err_symm) << r.group;
        const auto recs = geom_references::sigma_listing(r, f);
        ASSERT_FALSE(err_geom) << r.name;
        auto close = [](double want) { return 2e-3 * want + 1e-7; };

        // Each neighbour of the table: its image, distance and uncertainty.
        const Coordination_Type& c = coord_info;
        std::vector<int> found(r.atoms.size(), 0);
        auto image = [&](std::size_t e) {
            const auto& op = f.spg.ops[static_cast<std::size_t>(c.neighbour_op[e] - 1)];
            Vec3f x = crystallographic_symmetry::applyso(op, r.atoms[static_cast<std::size_t>(c.neighbour_index[e] - 1)].x);
            for (int a = 0; a < 3; ++a) x[a] += c.neighbour_translation[e][a];
            return x;
        };
        for (const Reference_Distance& d : r.dist) {
            const std::size_t i = static_cast<std::size_t>(d.i - 1);
            ++found[i];
            int hits = 0;
            for (int n = 0; n < c.neighbour_count[i]; ++n) {
                const std::size_t e = c.nb(i, static_cast<std::size_t>(n));
                if (c.neighbour_index[e] != d.k || !same_position(image(e), d.x)) continue;
                ++hits;
                EXPECT_NEAR(c.neighbour_distance[e], d.d, 2e-5) << r.name << " " << d.i << "-" << d.k;
                EXPECT_NEAR(c.neighbour_sigma[e], d.s, close(d.s)) << r.name << " " << d.i << "-" << d.k;
            }
            EXPECT_EQ(hits, 1) << r.name << " " << d.i << "-" << d.k << " at " << d.x[0] << " " << d.x[1];
            ++distances;
        }
        for (std::size_t i = 0; i < r.atoms.size(); ++i) EXPECT_EQ(c.neighbour_count[i], found[i]) << r.name;

        // Each triangle of the listing: around which atom, its two images,
        // and the printed sides and angles.
        int atom = 0, triangles = 0;
        for (std::size_t n = 0; n < recs.size(); ++n) {
            if (recs[n].find("Angles around atom:") != std::string::npos) ++atom;
            if (recs[n].rfind("     Atm-1", 0) != 0) continue;
            ASSERT_LT(n + 4, recs.size());
            const std::string& images = recs[n + 4];  // "(name) : x y z  (name) : x y z"
            const std::size_t colon = images.find(':');
            Vec3f p{}, q{};
            std::istringstream(images.substr(colon + 1)) >> p[0] >> p[1] >> p[2];
            std::istringstream(images.substr(images.find(':', colon + 1) + 1)) >> q[0] >> q[1] >> q[2];
            const Reference_Angle* g = nullptr;
            bool swapped = false;
            for (const Reference_Angle& h : r.angles)
                if (h.i == atom && ((listed_position(p, h.p) && listed_position(q, h.q)) ||
                                    (swapped = listed_position(q, h.p) && listed_position(p, h.q)))) {
                    g = &h;
                    break;
                }
            ASSERT_NE(g, nullptr) << r.name << " around atom " << atom << ": " << recs[n + 4];
            ++triangles;
            const std::string& sides = recs[n];
            const Printed d13 = printed(sides.substr(sides.find("d13 =") + 5));
            EXPECT_NEAR(d13.su, g->s_pq, d13.unit) << r.name << ": " << sides;
            // The angle at atom i, at q and at p, as the listing orders them.
            const double want[3][2] = {{g->a_i, g->s_i},
                                       {swapped ? g->a_p : g->a_q, swapped ? g->s_p : g->s_q},
                                       {swapped ? g->a_q : g->a_p, swapped ? g->s_q : g->s_p}};
            for (int v = 0; v < 3; ++v) {
                const std::string& rec = recs[n + 1 + static_cast<std::size_t>(v)];
                const Printed a = printed(rec.substr(rec.find("): ") + 3));
                EXPECT_NEAR(a.value, want[v][0], a.unit) << r.name << ": " << rec;
                EXPECT_NEAR(a.su, want[v][1], a.unit) << r.name << ": " << rec;
            }
            ++angles;
        }
        EXPECT_EQ(triangles, static_cast<int>(r.angles.size())) << r.name;

        // The cell in the other Cartesian frame (z along c) gives the same
        // uncertainties: its derivatives are taken in its own frame.
        if (r.sl != Vec3f{} || r.sa != Vec3f{}) {
            const std::vector<float> in_a(c.neighbour_sigma.begin(), c.neighbour_sigma.end());
            const geom_references::Structure g = geom_references::build(r, "C");
            calc_dist_angle_sigma(r.dmax, 0.0F, g.cell, g.spg, g.atoms);
            for (std::size_t i = 0; i < r.atoms.size(); ++i)
                for (int n = 0; n < c.neighbour_count[i]; ++n) {
                    const std::size_t e = c.nb(i, static_cast<std::size_t>(n));
                    EXPECT_NEAR(c.neighbour_sigma[e], in_a[e], 1e-5 * in_a[e]) << r.name << " in the frame C";
                }
            calc_dist_angle_sigma(r.dmax, r.dangl, f.cell, f.spg, f.atoms);
        }

        // The angles and third sides closely, through the images of the table.
        detail::Sigma_Model model;
        detail::sigma_model(f.cell, f.spg, f.atoms, model);
        for (const Reference_Angle& g : r.angles) {
            const std::size_t i = static_cast<std::size_t>(g.i - 1);
            std::size_t ep = 0, eq = 0;
            for (int n = 0; n < c.neighbour_count[i]; ++n) {
                const std::size_t e = c.nb(i, static_cast<std::size_t>(n));
                if (same_position(image(e), g.p)) ep = e;
                if (same_position(image(e), g.q)) eq = e;
            }
            auto point = [&](std::size_t e) {
                return detail::sigma_point(model, f.spg, static_cast<std::size_t>(c.neighbour_index[e] - 1),
                                           c.neighbour_op[e] - 1, c.neighbour_translation[e]);
            };
            const detail::Sigma_Point centre = detail::sigma_point(model, f.spg, i, 0, {0, 0, 0});
            const detail::Sigma_Point pp = point(ep), pq = point(eq);
            EXPECT_NEAR(detail::distance_sigma(model, pq, pp), g.s_pq, close(g.s_pq)) << r.name;
            EXPECT_NEAR(detail::angle_sigma(model, centre, pp, pq).sigma, g.s_i, close(g.s_i)) << r.name;
            EXPECT_NEAR(detail::angle_sigma(model, pp, centre, pq).sigma, g.s_p, close(g.s_p)) << r.name;
            EXPECT_NEAR(detail::angle_sigma(model, pq, centre, pp).sigma, g.s_q, close(g.s_q)) << r.name;
        }
    }
    EXPECT_GT(distances, 200);
    EXPECT_GT(angles, 900);
    deallocate_coordination_type();
}

// The guide's cases as the listing prints them: an atom and its image across
// the inversion centre move together (twice one end's s.u., not root 2
// times); the angle in P 1 from its atoms, not from its sides (135.0(2));
// a straight angle that symmetry keeps straight has no s.u.; an atom on
// x, 2x, 0 moves with the s.u. of x (1.73(4) from the s.u. of y, or none
// where y has none); three atoms on a line of the group make 180 degrees
// (179.9994(3) from their written coordinates); a cubic cell has one length
// (2.36559(5) and 109.471(2) from three).
TEST(GeomTables, WorkedUncertaintiesOfTheGuide) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"inversion", "    1   1   2  (  A  )-(  A  ): 7.48(2)       ( 0  , 0  , 0  )   -0.10000 -0.20000 -0.30000"},
        {"angle", "    (  B  )-(  A  )-(  C  ): 135.00(11) "},
        {"straight", "    (  O  )-(  M  )-(  O  ): 180.00000  "},
        {"straight", "    (  M  )-(  O  )-(  O  ): 0.00000    "},
        {"translation", "    1   1   1  (  O  )-(  O  ): 4.000(2)      (-1  , 0  , 0  )   -0.90000  0.20000  0.30000"},
        // Sites x, 2x, 0: each atom moves along (1, 2, 0) with the s.u. of its x.
        {"site_x2x", "    1   2   1  ( C1  )-( C2  ): 1.73(5)       ( 0  , 0  , 0  )    0.30000  0.60000  0.00000"},
        // Three atoms on one line of the group, y written off 2x: exactly straight.
        {"axis", "    (  A  )-(  B  )-(  C  ): 180.00000  "},
        // One cell length: its s.u. counts once for a, b and c together, and
        // no angle depends on it.
        {"fluorite", "    1   2   1  ( Ca  )-(  F  ): 2.36559(9)    ( 0  , 0  , 0  )    0.25000  0.25000  0.25000"},
        {"fluorite", "    (  F  )-( Ca  )-(  F  ): 109.47122  "},
    };
    geom_references::expect_listed(sigma_references(), cases);
    deallocate_coordination_type();
}
