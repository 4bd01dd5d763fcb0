// What the library writes, it reads back: random structures of every crystal
// system, in groups whose inversion centre is off the origin and in settings
// outside the catalogue too, are read from a CIF, written as a QEX file and
// as a SHELX-style template, and read back by the library's own builders as
// the same group.  Every value with an s.u. comes back within half a unit of
// the s.u.'s last digit (two digits when its first is 1, else one), and so
// within its s.u., in cells of any length; a value without one to five
// significant digits, or five decimals from 0.1 up (a value rounded to its
// s.u. may so leave a special position).  The template keeps what it
// writes: 4-character labels, the coordinates and occupancies with five
// decimals, no displacements.
#include "unit_records.hpp"
#include "zept_atom_mod.hpp"
#include "zept_form_cif.hpp"
#include "zept_io.hpp"
#include "zept_string_util.hpp"
#include "zept_symmetry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace at = zept::atom_typedef;
namespace cm = zept::crystal_metrics;
namespace cs = zept::crystallographic_symmetry;
namespace fc = zept::io_formats;
namespace io = zept::io;

namespace {

// The crystal systems.
enum class System { triclinic, monoclinic, orthorhombic, tetragonal, trigonal, hexagonal, cubic };

struct Group_Case {
    System system;
    const char* symbol;
    bool hall = false;  // a Hall symbol, with its change of basis
};

constexpr Group_Case groups[] = {
    {System::triclinic, "P -1"},          {System::triclinic, "P 1"},
    {System::monoclinic, "P 1 21/c 1"},   {System::monoclinic, "C 1 2/c 1"},
    {System::monoclinic, "P 1 1 21/b"},   {System::orthorhombic, "P n m a"},
    {System::orthorhombic, "P 21 21 21"}, {System::orthorhombic, "F d d 2"},
    {System::tetragonal, "P 4/m m m"},    {System::tetragonal, "I 41/a m d"},
    {System::trigonal, "R -3 m"},         {System::trigonal, "P 31 2 1"},
    {System::trigonal, "P -3 m 1"},       {System::hexagonal, "P 63/m m c"},
    {System::hexagonal, "P 6/m"},         {System::cubic, "F m -3 m"},
    {System::cubic, "I a -3 d"},          {System::cubic, "P 21 3"},
    // Inversion centres off the origin, in the catalogue and outside it.
    {System::orthorhombic, "P n n n:1"},  {System::cubic, "F d -3 m:1"},
    {System::tetragonal, "P 4/n:1"},      {System::monoclinic, "-P 2ybc (x+1/8,y,z+1/4)", true},
    {System::cubic, "-F 4 2 3 (x+1/8,y+1/8,z+1/8)", true},
};

// The range of the cell lengths drawn, in angstroms.
struct Lengths {
    double lo = 3.0;
    double hi = 150.0;
};

// A seeded source of the random parts, the same on every platform.
struct Random {
    std::mt19937 engine;
    explicit Random(std::uint32_t seed) : engine(seed) {}
    double unit() { return static_cast<double>(engine()) / 4294967296.0; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return static_cast<int>(engine() % static_cast<std::uint32_t>(n)); }
    bool chance(double p) { return unit() < p; }
};

// A number as a CIF writes it, with `decimals` decimals and an s.u. of 1 to 3
// digits in units of the last one; for a quantity that is no near-zero
// value, an s.u. of at most a tenth of it (one digit when no more fits).
std::string with_su(Random& r, double v, int decimals, bool positive) {
    const int digits = 1 + r.below(3);
    const int lo = digits == 1 ? 1 : digits == 2 ? 10 : 100;
    int su = lo + r.below(9 * lo);
    if (positive) su = std::max(1, std::min(su, static_cast<int>(0.1 * v * std::pow(10.0, decimals))));
    char text[64];
    std::snprintf(text, sizeof text, "%.*f(%d)", decimals, v, su);
    return text;
}

// A value drawn from [lo, hi) with `decimals` to `decimals` + `more` - 1
// decimals, and its s.u. (the draws in this order, whatever the compiler).
std::string draw(Random& r, double lo, double hi, int decimals, int more, bool positive) {
    const double v = r.uniform(lo, hi);
    const int d = decimals + r.below(more);
    return with_su(r, v, d, positive);
}

// The six cell constants of the system.
std::vector<std::string> cell_items(Random& r, System s, Lengths lengths) {
    const auto length = [&] { return draw(r, lengths.lo, lengths.hi, 2, 4, true); };
    const auto angle = [&] { return draw(r, 60.0, 120.0, 1, 3, true); };
    const std::string a = length();
    switch (s) {
    case System::triclinic: {
        // Angles that close a cell with room to spare.
        for (;;) {
            const double al = r.uniform(60.0, 120.0);
            const double be = r.uniform(60.0, 120.0);
            const double ga = r.uniform(60.0, 120.0);
            constexpr double degree = std::numbers::pi / 180.0;
            const double ca = std::cos(al * degree), cb = std::cos(be * degree), cg = std::cos(ga * degree);
            if (1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg < 0.1) continue;
            return {a, length(), length(), with_su(r, al, 2, true), with_su(r, be, 2, true), with_su(r, ga, 2, true)};
        }
    }
    case System::monoclinic: return {a, length(), length(), "90", angle(), "90"};
    case System::orthorhombic: return {a, length(), length(), "90", "90", "90"};
    case System::tetragonal: return {a, a, length(), "90", "90", "90"};
    case System::trigonal:
    case System::hexagonal: return {a, a, length(), "90", "90", "120"};
    case System::cubic: return {a, a, a, "90", "90", "90"};
    }
    return {};
}

constexpr const char* elements[] = {"C", "N", "O", "H", "Fe", "Cu", "Si", "Na", "Cl", "S", "Mn", "P"};

// Labels of 1 to 10 characters, all different, many sharing their first
// five characters with the label before them.
std::string next_label(Random& r, const std::string& element, const std::string& previous,
                       const std::set<std::string>& taken) {
    static constexpr char tail[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (;;) {
        std::string l;
        if (previous.size() >= 6 && previous.compare(0, element.size(), element) == 0 && r.chance(0.5))
            l = previous.substr(0, 5);
        else if (element.size() == 1 && r.chance(0.1))
            l = element;
        else
            l = element + static_cast<char>('1' + r.below(9));
        const std::size_t n = std::max(l.size(), static_cast<std::size_t>(1 + r.below(10)));
        while (l.size() < n) l += tail[r.below(36)];
        if (!taken.count(l)) return l;
    }
}

// A coordinate: general with its s.u. (negative ones too), fixed on a
// special value, or near zero with an s.u. as large as itself.
std::string coordinate(Random& r) {
    static constexpr const char* fixed[] = {"0", "0.25", "0.5", "0.75", "-0.25", "0.33333"};
    const double p = r.unit();
    if (p < 0.2) return fixed[r.below(6)];
    if (p < 0.3) return draw(r, -0.003, 0.003, 4, 1, false);
    return draw(r, -1.0, 1.0, 3, 4, false);
}

std::string random_cif(Random& r, const Group_Case& g, int& n_atoms, Lengths lengths) {
    const std::vector<std::string> c = cell_items(r, g.system, lengths);
    std::string t = "data_random\n";
    const char* names[] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                           "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    for (std::size_t k = 0; k < 6; ++k) t += std::string(names[k]) + " " + c[k] + "\n";
    t += std::string(g.hall ? "_space_group_name_Hall '" : "_space_group_name_H-M_alt '") + g.symbol + "'\n";
    t += "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n_atom_site_occupancy\n";
    n_atoms = 1 + r.below(30);
    std::set<std::string> taken;
    std::string previous;
    std::vector<std::string> aniso;
    for (int i = 0; i < n_atoms; ++i) {
        const std::string element = elements[r.below(12)];
        const std::string label = next_label(r, element, previous, taken);
        taken.insert(label);
        previous = label;
        const bool is_aniso = r.chance(0.5);
        const std::string occ = r.chance(0.6) ? "1" : draw(r, 0.1, 1.0, 2, 3, true);
        // One draw after the other: the operands of + are evaluated in no set order.
        t.append(label).append(" ").append(element);
        for (int k = 0; k < 3; ++k) t.append(" ").append(coordinate(r));
        t.append(" ").append(draw(r, 0.005, 0.15, 3, 3, true));
        t.append(is_aniso ? " Uani " : " Uiso ").append(occ).append("\n");
        if (!is_aniso) continue;
        std::string row = label;
        for (int k = 0; k < 6; ++k) {
            row.append(" ");
            if (k >= 3 && r.chance(0.1)) row.append("0");
            else if (k < 3) row.append(draw(r, 0.005, 0.15, 3, 3, true));
            else row.append(draw(r, -0.03, 0.03, 3, 3, false));
        }
        aniso.push_back(row);
    }
    if (!aniso.empty()) {
        t += "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
             "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n";
        for (const auto& row : aniso) t.append(row).append("\n");
    }
    return t;
}

// The decimals an s.u. is written to: two digits of it when its first is
// 1, else one (setnum_std's rule, which the exponent form keeps).
int su_decimals(float su) {
    int n = 0;
    for (double s = su; s < 2.0; s *= 10.0) ++n;
    return n;
}

// Half a unit of the last digit a value and its s.u. are written with: that
// of the s.u., else five decimals, and for a displacement value below 0.1
// five significant digits.
float half_unit(float value, float su, bool displacement) {
    if (su > 0.0F) return 0.5F * static_cast<float>(std::pow(10.0, -su_decimals(su)));
    if (value == 0.0F) return 0.0F;
    if (std::fabs(value) >= 0.1F || !displacement) return 5e-6F;
    return 0.5F * static_cast<float>(std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 4.0));
}

float slack(float v) { return 4.0F * std::numeric_limits<float>::epsilon() * std::max(std::fabs(v), 1.0F); }

// Value and s.u. read back against those written: within half a unit of
// the last digit written, and so within the s.u., and a few units of the
// last place of single precision of the value.
void expect_value(float back, float back_su, float value, float su, const std::string& what,
                  bool displacement = false) {
    su = std::fabs(su);
    const float h = half_unit(value, su, displacement);
    const float ulps = 4.0F * std::numeric_limits<float>::epsilon();
    EXPECT_LE(std::fabs(back - value), h + ulps * std::fabs(value))
        << what << ": " << back << " for " << value << "(" << su << ")";
    EXPECT_LE(std::fabs(back_su - su), h + ulps * su) << what << " s.u.: " << back_su << " for " << su;
}

// The same operators, in any order.
void expect_same_group(const cs::Space_Group_Type& back, const cs::Space_Group_Type& g, const std::string& what) {
    ASSERT_EQ(back.multiplicity, g.multiplicity) << what;
    for (int i = 0; i < back.multiplicity; ++i) {
        bool found = false;
        for (int j = 0; j < g.multiplicity && !found; ++j)
            found = cs::equiv_symop(back.ops[static_cast<std::size_t>(i)], g.ops[static_cast<std::size_t>(j)], "P");
        EXPECT_TRUE(found) << what << ": " << back.op_symbols[static_cast<std::size_t>(i)].trimmed();
    }
}

struct Structure {
    cm::Cell_Type cell;
    cs::Space_Group_Type spg;
    at::Atom_List_Type atoms;
};

Structure read_structure(const std::string& path, const char* mode) {
    Structure s;
    fc::readn_set_xtal_structure_split(path, s.cell, s.spg, s.atoms, mode);
    return s;
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

constexpr int structures = 150;

// A file removed at the end of the scope.
struct Temp_File {
    std::string path;
    explicit Temp_File(const std::string& name) : path(zept::test::temp_path(name)) {}
    Temp_File(const Temp_File&) = delete;
    Temp_File& operator=(const Temp_File&) = delete;
    ~Temp_File() { std::filesystem::remove(path); }
};

// The structures of a seeded run, each read from its CIF (w), written to a
// file by `write`, read back by the builder of `mode` (b) and compared by
// `check` beyond the group and the count of atoms.
template <class Write, class Check>
void round_trips(std::uint32_t seed, const std::string& name, const char* mode, Write write, Check check,
                 Lengths lengths = {}) {
    Random r(seed);
    const Temp_File cif(name + ".cif");
    const Temp_File file(name);
    for (int n = 0; n < structures && !::testing::Test::HasFailure(); ++n) {
        const Group_Case& g = groups[n % std::size(groups)];
        int n_atoms = 0;
        const std::string text = random_cif(r, g, n_atoms, lengths);
        write_text(cif.path, text);
        const Structure w = read_structure(cif.path, "cif");
        ASSERT_FALSE(fc::err_form) << fc::err_form_mess.trimmed() << "\n" << text;
        ASSERT_EQ(w.atoms.natoms, n_atoms) << text;
        write(file.path, w);

        const Structure b = read_structure(file.path, mode);
        const std::string what = "structure " + std::to_string(n) + " in " + g.symbol;
        ASSERT_FALSE(fc::err_form) << what << ": " << fc::err_form_mess.trimmed() << "\n" << text;
        expect_same_group(b.spg, w.spg, what);
        ASSERT_EQ(b.atoms.natoms, w.atoms.natoms) << what;
        check(b, w, what);
    }
}

}  // namespace

namespace {

void write_qex_file(const std::string& path, const Structure& w) {
    io::open_file(41, path, io::Access::replace);
    at::write_qex(41, w.cell, w.spg, w.atoms, "round trip");
    io::close_unit(41);
}

void check_qex(const Structure& b, const Structure& w, const std::string& what) {
    for (std::size_t k = 0; k < 3; ++k) {
        expect_value(b.cell.cell[k], b.cell.cell_std[k], w.cell.cell[k], w.cell.cell_std[k], what + " cell");
        expect_value(b.cell.angles[k], b.cell.angles_std[k], w.cell.angles[k], w.cell.angles_std[k], what + " angle");
    }
    EXPECT_EQ(b.spg.hm_symbol, w.spg.hm_symbol) << what;
    for (std::size_t i = 0; i < static_cast<std::size_t>(w.atoms.natoms); ++i) {
        const at::Atom_Type& x = w.atoms.atoms[i];
        const at::Atom_Type& y = b.atoms.atoms[i];
        const std::string atom = what + " atom " + std::string(x.label.trimmed());
        EXPECT_EQ(y.label, x.label) << atom;
        EXPECT_EQ(y.chem_symbol, x.chem_symbol) << atom;
        for (std::size_t k = 0; k < 3; ++k) expect_value(y.x[k], y.x_std[k], x.x[k], x.x_std[k], atom + " x");
        expect_value(y.occ, y.occ_std, x.occ, x.occ_std, atom + " occ");
        expect_value(y.biso, y.biso_std, x.biso, x.biso_std, atom + " Biso", true);
        EXPECT_EQ(y.thermal_type, x.thermal_type) << atom;
        if (x.thermal_type != "aniso") continue;
        EXPECT_EQ(y.u_type, x.u_type) << atom;
        for (std::size_t k = 0; k < 6; ++k) expect_value(y.u[k], y.u_std[k], x.u[k], x.u_std[k], atom + " beta", true);
    }
}

}  // namespace

TEST(RoundTrip, QexFilesReadBackIntoTheStructureOfTheCif) {
    round_trips(20240613, "round_trip.qex", "qex", write_qex_file, check_qex);
}

// Cells of 40-160 A with U s.u.s down to 1e-5: betas near 1e-5 whose s.u.s
// lie below 1e-7 come back within them, s.u.s included.
TEST(RoundTrip, QexFilesOfLongCellsKeepEveryBetaAndItsSu) {
    int below = 0;
    round_trips(
        20261214, "long_cells.qex", "qex", write_qex_file,
        [&](const Structure& b, const Structure& w, const std::string& what) {
            check_qex(b, w, what);
            for (std::size_t i = 0; i < static_cast<std::size_t>(w.atoms.natoms); ++i)
                for (const float su : w.atoms.atoms[i].u_std) below += su > 0.0F && su < 1e-7F;
        },
        Lengths{40.0, 160.0});
    EXPECT_GT(below, 200);
}

TEST(RoundTrip, ShelxTemplatesReadBackWhatTheyWrite) {
    const auto write = [](const std::string& path, const Structure& w) {
        fc::write_shx_template(path, 2, "round trip", 0.71073F, 4, w.cell, w.spg, w.atoms);
        io::close_unit(io::unit_of_file(path));
    };
    round_trips(20240614, "round_trip.ins", "shx", write, [](const Structure& b, const Structure& w,
                                                             const std::string& what) {
        // Lengths and their s.u. with four decimals, angles with three.
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_LE(std::fabs(b.cell.cell[k] - w.cell.cell[k]), 5e-5F + slack(w.cell.cell[k])) << what;
            EXPECT_LE(std::fabs(b.cell.cell_std[k] - w.cell.cell_std[k]), 5e-5F + slack(1.0F)) << what;
            EXPECT_LE(std::fabs(b.cell.angles[k] - w.cell.angles[k]), 5e-4F + slack(w.cell.angles[k])) << what;
            EXPECT_LE(std::fabs(b.cell.angles_std[k] - w.cell.angles_std[k]), 5e-4F + slack(1.0F)) << what;
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(w.atoms.natoms); ++i) {
            const at::Atom_Type& x = w.atoms.atoms[i];
            const at::Atom_Type& y = b.atoms.atoms[i];
            const std::string atom = what + " atom " + std::string(x.label.trimmed());
            EXPECT_EQ(y.label, x.label.view().substr(0, 4)) << atom;
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_LE(std::fabs(y.x[k] - x.x[k]), 5e-6F + slack(1.0F)) << atom << " x" << k;
            // Written fixed as 10 + occupancy: the precision of 10.
            EXPECT_LE(std::fabs(y.occ - x.occ), 5e-6F + slack(10.0F)) << atom << " occ";
        }
    });
}
