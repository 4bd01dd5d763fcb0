// Input the geometry cannot answer soundly: numbers that are not finite, and
// searches larger than memory holds, are refused through the error state
// before any work (no listing, no restraint file, every row emptied), never
// answered with NaN or by ending the process.  The routines without an
// error state give NaN or infinite results for such input, as their header
// says.
#include "geom_references.hpp"
#include "scratch_dir.hpp"
#include "unit_records.hpp"
#include "zept_form_cif.hpp"
#include "zept_geom_calc.hpp"
#include "zept_io.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

using namespace zept;
using namespace zept::geometry_calc;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
const float nanf_ = std::nanf("");

struct Structure {
    crystal_metrics::Cell_Type cell;
    crystallographic_symmetry::Space_Group_Type spg;
    atom_typedef::Atom_List_Type atoms;
};

// Three atoms in P 21/c, a cell with uncertainties: every search finds
// neighbours at 3 angstrom.
Structure p21c() {
    Structure s;
    const Vec3f sl{0.002F, 0.002F, 0.003F}, sa{0.0F, 0.02F, 0.0F};
    crystal_metrics::set_crystal_cell({6.0F, 7.0F, 8.0F}, {90.0F, 95.0F, 90.0F}, s.cell, "A", &sl, &sa);
    crystallographic_symmetry::set_spacegroup("P 21/c", s.spg);
    atom_typedef::allocate_atom_list(3, s.atoms);
    const char* labels[] = {"C1", "C2", "O3"};
    const Vec3f xs[] = {{0.1F, 0.2F, 0.3F}, {0.25F, 0.15F, 0.4F}, {0.4F, 0.3F, 0.1F}};
    for (std::size_t k = 0; k < 3; ++k) {
        s.atoms.atoms[k].label = labels[k];
        s.atoms.atoms[k].x = xs[k];
        s.atoms.atoms[k].x_std = {0.001F, 0.001F, 0.001F};
    }
    return s;
}

int neighbours_found() {
    int n = 0;
    for (int i = 0; i < coord_info.natoms; ++i) n += coord_info.neighbour_count[static_cast<std::size_t>(i)];
    return n;
}

// The entry points of the searches.  Each one is run first on the sound
// structure (which must give neighbours), then on the spoilt one; it returns
// the records written on a listing unit and the neighbours left in its rows.
struct Result {
    std::vector<std::string> records;
    int neighbours = 0;
};
using Entry = std::function<Result(const Structure&, float dmax, float dangl)>;

Result table(const Structure& s, float dmax, float dangl) {
    Result r;
    r.records = test::records_of([&](int u) { calc_dist_angle(dmax, dangl, s.cell, s.spg, s.atoms, u); });
    r.neighbours = neighbours_found();
    return r;
}

// With the restraint file and the CIF loops: a refused search creates no
// restraint file and writes nothing on the CIF unit.
Result table_sigma(const Structure& s, float dmax, float dangl) {
    test::Scratch_Dir dir(std::filesystem::temp_directory_path() / "zept_geom_refusals");
    Result r;
    io::open_file(47, "geometry.cif", io::Access::replace);
    r.records = test::records_of(
        [&](int u) { calc_dist_angle_sigma(dmax, dangl, s.cell, s.spg, s.atoms, u, 46, 47); });
    io::close_unit(47);
    if (err_geom) {
        EXPECT_FALSE(std::filesystem::exists("ZEPT_Restraints.tpcr"));
        EXPECT_EQ(std::filesystem::file_size("geometry.cif"), 0U);
    }
    r.neighbours = neighbours_found();
    return r;
}

Result listing(const Structure& s, float dmax, float) {
    Result r;
    r.records = test::records_of([&](int u) { print_distances(u, dmax, s.cell, s.spg, s.atoms); });
    for (const auto& rec : r.records) r.neighbours += rec.find(")-(") != std::string::npos;
    return r;
}

// The table and the record are filled from the sound structure first: a
// refusal must empty them.
Result coordination(const Structure& s, float dmax, float) {
    const Structure sound = p21c();
    int cap = 0;
    allocate_coordination_type(3, s.spg.multiplicity, 4.0F, cap);
    set_tdist_coordination(cap, 4.0F, sound.cell, sound.spg, sound.atoms);
    set_tdist_coordination(cap, dmax, s.cell, s.spg, s.atoms);
    return {{}, neighbours_found()};
}

Result partial(const Structure& s, float dmax, float) {
    const Structure sound = p21c();
    int cap = 0;
    allocate_coordination_type(3, s.spg.multiplicity, 4.0F, cap);
    set_tdist_coordination(cap, 4.0F, sound.cell, sound.spg, sound.atoms);
    set_tdist_partial_coordination(2, cap, dmax, s.cell, s.spg, s.atoms);
    return {{}, neighbours_found()};
}

Result cell_search(const Structure& s, float dmax, float) {
    const Structure sound = p21c();
    atom_typedef::Atoms_Cell_Type ac;
    atom_typedef::allocate_atoms_cell(3, 1, 4.0F, ac);
    atom_typedef::atom_list_to_cell(sound.atoms, ac);
    p1_dist(4.0F, sound.cell, sound.spg, ac);
    atom_typedef::atom_list_to_cell(s.atoms, ac);
    Result r;
    r.records = test::records_of([&](int u) { p1_dist(dmax, s.cell, s.spg, ac, u); });
    for (int i = 0; i < ac.natoms; ++i) r.neighbours += ac.neighbour_count[static_cast<std::size_t>(i)];
    r.neighbours += ac.num_pairs;
    return r;
}

enum : unsigned { e_table = 1, e_sigma = 2, e_listing = 4, e_coordination = 8, e_partial = 16, e_cell = 32 };
const std::vector<std::pair<unsigned, Entry>> entries{
    {e_table, table},          {e_sigma, table_sigma}, {e_listing, listing},
    {e_coordination, coordination}, {e_partial, partial},  {e_cell, cell_search},
};
const char* entry_name(unsigned e) {
    switch (e) {
        case e_table: return "calc_dist_angle";
        case e_sigma: return "calc_dist_angle_sigma";
        case e_listing: return "print_distances";
        case e_coordination: return "set_tdist_coordination";
        case e_partial: return "set_tdist_partial_coordination";
        default: return "p1_dist";
    }
}

}  // namespace

TEST(GeomRefusals, InputThatIsNotFiniteIsRefusedByEverySearch) {
    constexpr unsigned all = 63, with_angles = e_table | e_sigma;
    struct Case {
        const char* what;
        std::function<void(Structure&)> spoil;
        float dmax, dangl;
        unsigned entries;
        std::string message;
    };
    const std::vector<Case> cases{
        {"NaN coordinate", [](Structure& s) { s.atoms.atoms[1].x[1] = nanf_; }, 3.0F, 3.0F, all,
         " => Atom C2 has a coordinate that is not finite: 0.25 nan 0.4"},
        {"infinite coordinate", [](Structure& s) { s.atoms.atoms[2].x[0] = -inf; }, 3.0F, 3.0F, all,
         " => Atom O3 has a coordinate that is not finite: -inf 0.3 0.1"},
        {"infinite dmax", [](Structure&) {}, inf, 3.0F, all, " => dmax is not a finite distance: inf"},
        {"NaN dmax", [](Structure&) {}, nanf_, 3.0F, all, " => dmax is not a finite distance: nan"},
        {"NaN dangl", [](Structure&) {}, 3.0F, nanf_, with_angles, " => dangl is not a finite distance: nan"},
        {"infinite dangl", [](Structure&) {}, 3.0F, inf, with_angles, " => dangl is not a finite distance: inf"},
        {"infinite cell edge", [](Structure& s) { s.cell.cell[2] = inf; }, 3.0F, 3.0F, all,
         " => The cell constants are not finite: 6 7 inf 90 95 90"},
        {"NaN cell matrix", [](Structure& s) { s.cell.Cr_Orth_cel[1][1] = nanf_; }, 3.0F, 3.0F, all,
         " => The cell 6 7 8 90 95 90 closes no lattice: its matrix is not finite"},
        {"NaN coordinate s.u.", [](Structure& s) { s.atoms.atoms[1].x_std[0] = nanf_; }, 3.0F, 3.0F, e_sigma,
         " => Atom C2 has a standard uncertainty that is not finite: nan 0.001 0.001"},
        {"infinite cell s.u.", [](Structure& s) { s.cell.angles_std[1] = inf; }, 3.0F, 3.0F, e_sigma,
         " => The standard uncertainties of the cell are not finite: 0.002 0.002 0.003 0 inf 0"},
        // Finite, but the uncertainties of distances and angles would overflow.
        {"coordinate s.u. 1e38", [](Structure& s) { s.atoms.atoms[2].x_std[2] = 1.0e38F; }, 3.0F, 3.0F, e_sigma,
         " => The standard uncertainties of atom O3 are too large for single precision"},
        {"cell s.u. 1e30", [](Structure& s) { s.cell.cell_std[0] = 1.0e30F; }, 3.0F, 3.0F, e_sigma,
         " => The standard uncertainties of the cell are too large for single precision"},
    };
    for (const Case& c : cases) {
        Structure bad = p21c();
        c.spoil(bad);
        for (const auto& [flag, run] : entries) {
            if (!(c.entries & flag)) continue;
            const std::string what = std::string(c.what) + ", " + entry_name(flag);
            init_err_geom();
            const Result good = run(p21c(), 3.0F, 3.0F);
            ASSERT_FALSE(err_geom) << what << ": " << err_geom_mess.trimmed();
            ASSERT_GT(good.neighbours, 0) << what;
            init_err_geom();
            const Result refused = run(bad, c.dmax, c.dangl);
            EXPECT_TRUE(err_geom) << what;
            EXPECT_EQ(err_geom_mess.trimmed(), c.message) << what;
            EXPECT_EQ(refused.records, std::vector<std::string>{}) << what;
            EXPECT_EQ(refused.neighbours, 0) << what;
        }
    }
    // A large but sound uncertainty is no refusal: 0.1 of a cell gives a
    // distance uncertainty of some angstroms.
    Structure loose = p21c();
    loose.atoms.atoms[2].x_std = {0.1F, 0.1F, 0.1F};
    init_err_geom();
    table_sigma(loose, 3.0F, 3.0F);
    EXPECT_FALSE(err_geom);
    deallocate_coordination_type();
}

// The limit on a search follows from memory, not from dmax: a limit whose
// neighbours no memory holds (some 10^13 an atom in a 6 x 7 x 8 angstrom
// cell at 10^5 angstrom) is refused, naming dmax and the neighbours it would
// need; the same limit in a cell of 10^4 angstrom is searched, and so is one
// atom out to 100 angstrom (some 50,000 neighbours).
TEST(GeomRefusals, SearchesLargerThanMemoryAreRefused) {
    // The images of the atoms in the cell (the record of p1_dist holds the
    // atoms alone) times the sphere over the cell.
    auto expected = [](const Structure& s, float dmax, int images) {
        return images * 4.0 / 3.0 * std::numbers::pi * std::pow(static_cast<double>(dmax), 3) /
               static_cast<double>(s.cell.cell_volume);
    };
    for (const float dmax : {1.0e7F, 1.0e5F}) {
        const Structure s = p21c();
        for (const auto& [flag, run] : entries) {
            const std::string what = std::to_string(dmax) + ", " + entry_name(flag);
            init_err_geom();
            const Result r = run(s, dmax, 0.0F);
            ASSERT_TRUE(err_geom) << what;
            const std::string m(err_geom_mess.trimmed());
            char head[80];
            std::snprintf(head, sizeof head, " => dmax %g A would need room for some ", static_cast<double>(dmax));
            ASSERT_EQ(m.rfind(head, 0), 0U) << m;
            EXPECT_NE(m.find(" neighbours an atom: more than memory holds"), std::string::npos) << m;
            const double named = std::stod(m.substr(std::string(head).size()));
            const int images = flag == e_cell ? s.atoms.natoms : s.atoms.natoms * s.spg.multiplicity;
            EXPECT_NEAR(named / expected(s, dmax, images), 1.0, 0.01) << what;
            EXPECT_EQ(r.neighbours, 0) << what;
            EXPECT_EQ(r.records, std::vector<std::string>{}) << what;
        }
    }

    Structure wide;
    crystal_metrics::set_crystal_cell({1.0e4F, 1.0e4F, 1.0e4F}, {90, 90, 90}, wide.cell, "A");
    crystallographic_symmetry::set_spacegroup("P -1", wide.spg);
    atom_typedef::allocate_atom_list(1, wide.atoms);
    wide.atoms.atoms[0].label = "Fe";
    wide.atoms.atoms[0].x = {0.1F, 0.2F, 0.3F};
    calc_dist_angle(1.0e5F, 0.0F, wide.cell, wide.spg, wide.atoms);
    EXPECT_FALSE(err_geom) << err_geom_mess.trimmed();
    EXPECT_NEAR(coord_info.neighbour_count[0] / expected(wide, 1.0e5F, 2), 1.0, 0.02);

    Structure one = p21c();
    one.atoms.natoms = 1;
    calc_dist_angle(100.0F, 0.0F, one.cell, one.spg, one.atoms);
    EXPECT_FALSE(err_geom) << err_geom_mess.trimmed();
    EXPECT_NEAR(coord_info.neighbour_count[0] / expected(one, 100.0F, 4), 1.0, 0.02);
    deallocate_coordination_type();
}

// The distance tables measure in the cell the group keeps.  A cell that
// departs from it beyond rounding and a few s.u.s is not the group's: they
// refuse it before any row, naming the constant, and write nothing.  Within
// the rule they are searched; the searches that measure in the given cell
// are unchanged.  Two files as published (a monoclinic symbol whose unique
// axis does not fit the cell, a hexagonal framework cell with a != b) and
// one cell beyond the rule in each crystal system but the triclinic.
TEST(GeomRefusals, ACellItsGroupCannotKeepIsRefusedByTheTables) {
    struct Case {
        std::string name, refused;
        Structure s;
    };
    std::vector<Case> cases;
    const std::string dir = std::string(ZEPT_TEST_DATA) + "/geometry/";
    for (const geom_references::Reference& r : geom_references::read(dir + "cell_departures.txt")) {
        geom_references::Structure g = geom_references::build(r);
        cases.push_back({r.name, r.refused, {g.cell, g.spg, g.atoms}});
    }
    const std::pair<const char*, const char*> files[] = {
        {"cell_wrong_axis_i2c11.cif", " => The cell does not obey I 2/c 1 1: beta 117.150 where the group keeps 90.000"},
        {"cell_hexagonal_a_not_b.cif", " => The cell does not obey P -6 m 2: b 13.2910 where the group keeps 13.3110"},
    };
    for (const auto& [file, message] : files) {
        Case c{file, message, {}};
        io_formats::readn_set_xtal_structure_split(dir + file, c.s.cell, c.s.spg, c.s.atoms, "cif");
        ASSERT_FALSE(io_formats::err_form) << file << ": " << io_formats::err_form_mess.trimmed();
        cases.push_back(std::move(c));
    }
    ASSERT_EQ(cases.size(), 14U);
    for (const Case& c : cases)
        for (const auto& [flag, run] : entries) {
            const std::string what = c.name + ", " + entry_name(flag);
            const bool table = (flag & (e_table | e_sigma | e_listing)) != 0;
            // A sound search first, whose rows a refusal must empty.
            init_err_geom();
            run(p21c(), 3.0F, 3.0F);
            ASSERT_FALSE(err_geom) << what;
            init_err_geom();
            const Result r = run(c.s, 3.0F, 3.0F);
            if (table && !c.refused.empty()) {
                EXPECT_TRUE(err_geom) << what;
                EXPECT_EQ(err_geom_mess.trimmed(), c.refused) << what;
                EXPECT_EQ(r.records, std::vector<std::string>{}) << what;
                EXPECT_EQ(r.neighbours, 0) << what;
            } else {
                EXPECT_FALSE(err_geom) << what << ": " << err_geom_mess.trimmed();
                if (table) {
                    EXPECT_GT(r.neighbours, 0) << what;
                }
            }
        }
    deallocate_coordination_type();
}

// The capacity of the table takes no memory: any finite limit gives one (at
// most what an int counts); a limit that is not finite is refused.
TEST(GeomRefusals, CoordinationCapacity) {
    const struct {
        float dmax;
        int cap;
        bool refused;
    } cases[] = {{3.0F, 421, false}, {1000.0F, 2147483647, false}, {1.0e7F, 2147483647, false},
                 {-1.0F, 8, false},  {inf, 0, true},                {nanf_, 0, true}};
    for (const auto& c : cases) {
        init_err_geom();
        int cap = -1;
        allocate_coordination_type(2, 4, c.dmax, cap);
        EXPECT_EQ(err_geom, c.refused) << c.dmax;
        EXPECT_EQ(cap, c.cap) << c.dmax;
        if (c.refused) {
            EXPECT_EQ(err_geom_mess.trimmed(), std::string(" => dmax is not a finite distance: ") +
                                                   (std::isnan(c.dmax) ? "nan" : "inf"));
        }
    }
    deallocate_coordination_type();
}

// The record of the atoms in the cell is N atoms by M neighbours: one that
// memory cannot hold, or whose dmax is not finite, is refused through
// err_atmd and left unallocated.
TEST(GeomRefusals, AtomsCellRecordLargerThanMemoryIsRefused) {
    const struct {
        float dmax;
        int n, m;
        const char* message;  // nullptr: allocated
    } cases[] = {
        {3.0F, 4, 8, nullptr},
        {50.0F, 4, 1, nullptr},  // 69,542 neighbours each
        {inf, 4, 8, " => Atoms in the cell: dmax is not a finite distance: inf"},
        {nanf_, 4, 8, " => Atoms in the cell: dmax is not a finite distance: nan"},
        {1.0e7F, 4, 8, " => Atoms in the cell: dmax 1e+07 A would need room for 5.56e+20 neighbours of each of 32 "
                       "atoms: more than memory holds"},
        {1.0e5F, 1, 1, " => Atoms in the cell: dmax 100000 A would need room for 5.56e+14 neighbours of each of 1 "
                       "atoms: more than memory holds"},
        {3.0F, 65536, 65536, " => Atoms in the cell: 4.29497e+09 atoms are more than a record counts"},
    };
    for (const auto& c : cases) {
        atom_typedef::init_err_atmd();
        atom_typedef::Atoms_Cell_Type ac;
        atom_typedef::allocate_atoms_cell(c.n, c.m, c.dmax, ac);
        EXPECT_EQ(atom_typedef::err_atmd, c.message != nullptr) << c.dmax;
        EXPECT_EQ(ac.allocated, c.message == nullptr) << c.dmax;
        if (c.message) {
            EXPECT_EQ(atom_typedef::err_atmd_mess.trimmed(), c.message);
            EXPECT_TRUE(ac.labels.empty());
        }
    }
    atom_typedef::init_err_atmd();
}

// Routines with an error state refuse a point or matrix that is not finite;
// three points that fix no frame are refused too.
TEST(GeomRefusals, OrientationOfANonFiniteMatrixOrFrame) {
    const Mat3f m = matrix_phithechi(10.0F, 20.0F, 30.0F, "D");
    const struct {
        Mat3f m;
        const char* message;
    } matrices[] = {
        {{{{nanf_, m[0][1], m[0][2]}, m[1], m[2]}}, " Error in Get_PhiTheChi ... the input matrix is not finite!"},
        {{{m[0], {m[1][0], inf, m[1][2]}, m[2]}}, " Error in Get_PhiTheChi ... the input matrix is not finite!"},
        {{{{1e20F, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, " Error in Get_PhiTheChi ... the input matrix is not orthogonal!"},
    };
    for (const auto& c : matrices) {
        init_err_geom();
        float phi = 1, theta = 2, chi = 3;
        get_phithechi(c.m, phi, theta, chi, "D");
        EXPECT_TRUE(err_geom);
        EXPECT_EQ(err_geom_mess.trimmed(), c.message);
        EXPECT_EQ(Vec3f({phi, theta, chi}), Vec3f({1, 2, 3}));
    }
    const Mat3f mt{{{5, 0, 0}, {0, 6, 0}, {0, 0, 7}}};
    const struct {
        Vec3f x1, x2, xo;
        Mat3f mt;
        const char* message;
    } frames[] = {
        {{0.1F, nanf_, 0}, {0, 0.2F, 0}, {0, 0, 0}, mt,
         " Error in Get_Euler_From_Fract ... a point or the matrix is not finite!"},
        {{0.1F, 0, 0}, {0, 0.2F, 0}, {0, 0, 0}, {{{5, 0, 0}, {0, inf, 0}, {0, 0, 7}}},
         " Error in Get_Euler_From_Fract ... a point or the matrix is not finite!"},
        {{0.1F, 0, 0}, {0.3F, 0, 0}, {0, 0, 0}, mt,
         " Error in Get_Euler_From_Fract ... the three points do not fix a frame!"},
        {{0.1F, 0, 0}, {0, 0.2F, 0}, {0.1F, 0, 0}, mt,
         " Error in Get_Euler_From_Fract ... the three points do not fix a frame!"},
    };
    for (const auto& c : frames) {
        init_err_geom();
        float phi = 1, theta = 2, chi = 3;
        Mat3f frame{};
        get_euler_from_fract(c.x1, c.x2, c.xo, c.mt, phi, theta, chi, &frame, "D");
        EXPECT_TRUE(err_geom);
        EXPECT_EQ(err_geom_mess.trimmed(), c.message);
        EXPECT_EQ(Vec3f({phi, theta, chi}), Vec3f({1, 2, 3}));
        EXPECT_EQ(frame, Mat3f{});
    }
    init_err_geom();
}

// The routines without an error state: a number that is not finite among
// their input gives a result that is not finite (test with std::isfinite),
// while the error state stays clear.  An angle with a vector shorter than
// 0.00001 stays 0 whatever the other.
TEST(GeomRefusals, RoutinesWithoutAnErrorStatePassNonFiniteInputOn) {
    crystal_metrics::Cell_Type cell;
    crystal_metrics::set_crystal_cell({5, 6, 7}, {90, 100, 90}, cell, "A");
    std::array<Mat3f, 6> deriv{};
    crystal_metrics::get_deriv_orth_cell(cell, deriv, "A");
    const Vec3f x{0.1F, 0.2F, 0.3F}, y{0.3F, 0.1F, 0.2F};
    const std::vector<std::pair<const char*, std::function<std::vector<float>(float)>>> cases{
        {"distance_sc", [&](float v) { return std::vector<float>{distance_sc(x, {v, 0, 0})}; }},
        {"distance_sc spherical", [&](float v) { return std::vector<float>{distance_sc({1, v, 0}, y, "S")}; }},
        {"distance_fr", [&](float v) { return std::vector<float>{distance_fr(x, {0, v, 0}, cell)}; }},
        {"coord_modn", [](float v) { return std::vector<float>{coord_modn(v)}; }},
        {"angle_modn", [](float v) { return std::vector<float>{angle_modn(v)}; }},
        {"angle_uvr", [&](float v) { return std::vector<float>{angle_uvr(x, Vec3f{v, 1, 0})}; }},
        {"angle_dihedral_uvw", [&](float v) { return std::vector<float>{angle_dihedral_uvw(x, y, {0, 0, v})}; }},
        {"matrix_rx", [](float v) { return std::vector<float>{matrix_rx(v)[1][1]}; }},
        {"get_anglen_axis_from_rotmat",
         [](float v) {
             Vec3f axis{};
             float angle = 0;
             get_anglen_axis_from_rotmat({{{1, 0, 0}, {0, v, 0}, {0, 0, 1}}}, axis, angle);
             return std::vector<float>{angle};
         }},
        {"distance_and_sigma",
         [&](float v) {
             float d = 0, s = 0;
             distance_and_sigma(cell, deriv, x, {v, 0.1F, 0.2F}, {0.001F, 0, 0}, {0.001F, 0, 0}, d, s);
             return std::vector<float>{d, s};
         }},
        {"distance_and_sigma, s.u.",
         [&](float v) {
             float d = 0, s = 0;
             distance_and_sigma(cell, deriv, x, y, {0.001F, 0, 0}, {v, 0, 0}, d, s);
             return std::vector<float>{s};
         }},
    };
    for (const auto& [name, f] : cases)
        for (const float v : {nanf_, inf, -inf}) {
            init_err_geom();
            for (const float r : f(v)) EXPECT_FALSE(std::isfinite(r)) << name << " of " << v;
            EXPECT_FALSE(err_geom) << name;
        }
    EXPECT_EQ(angle_uvr(Vec3f{0, 0, 0}, Vec3f{nanf_, 1, 0}), 0.0F);

    // A point that is not finite is an orbit of its own; the others keep theirs.
    crystallographic_symmetry::Space_Group_Type spg;
    crystallographic_symmetry::set_spacegroup("P -1", spg);
    Point_List_Type pl;
    int ier = 0;
    allocate_point_list(4, pl, ier);
    pl.np = 4;
    pl.x = {{0.1F, 0.2F, 0.3F}, {nanf_, 0.2F, 0.3F}, {-0.1F, -0.2F, -0.3F}, {inf, 0.0F, 0.0F}};
    set_orbits_inlist(spg, pl);
    EXPECT_EQ(pl.orbit_number, (std::vector<std::int32_t>{1, 2, 1, 3}));
    EXPECT_FALSE(err_geom);
}
