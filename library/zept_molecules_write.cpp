// Listings of molecules, free atoms and molecular crystals.
#include "zept_io.hpp"
#include "zept_molecules.hpp"

#include <cmath>
#include <string>

namespace zept::molecular_crystals {

using io::Format;
using io::write_fmt;

namespace {

// Built once, on the first call, and shared by every plain text record in this file.
const Format& fmt_a() {
    static const Format f("(a)");
    return f;
}

// Writes a record that holds a single space, the separator between sections of the listings.
void blank_record(int lun) { write_fmt(lun, fmt_a(), " "); }

// The class of a coordinate kind, in either case: 0 C, 1 F, 2 S, 3 Z, 4 other.
int kind_of(const Text<1>& type) {
    // Only the first character decides. The result indexes both descriptions and column_titles,
    // whose five entries follow the same order, so 'f' selects the fractional rows and any
    // unlisted letter selects the last ones.
    switch (type[0]) {
    case 'C': case 'c': return 0;
    case 'F': case 'f': return 1;
    case 'S': case 's': return 2;
    case 'Z': case 'z': return 3;
    default: return 4;
    }
}

constexpr std::string_view descriptions[5] = {
    "            Type of Molecular description: CARTESIAN COORDINATES",
    "            Type of Molecular description: FRACTIONAL COORDINATES",
    "            Type of Molecular description: SPHERICAL COORDINATES",
    "            Type of Molecular description: Z-MATRIX",
    "            Type of Molecular description: UNKNOWN ",
};

// Column headings by coordinate kind; N1 to N3 head the three connectivity indices printed after
// each atom's coordinates.
constexpr std::string_view column_titles[5] = {
    "Atom    Type        XC          YC          ZC    N1  N2  N3 ",
    "Atom    Type        X           Y           Z     N1  N2  N3 ",
    "Atom    Type    distance      Theta       Phi     N1  N2  N3 ",
    "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 ",
    "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 ",
};

// Centre, orientation and the thermal tensors of a placed molecule.
void write_placement(const Molecule_Type& m, int lun) {
    static const Format f3("(a,3f11.5)");
    static const Format f6("(a,6f11.5)");
    static const Format fang("(a,3f11.5,a,3f9.5,a)");
    // One row of the S tensor, then five columns on, the codes of that row.
    static const Format fs("(a,3f11.5,tr5,3f11.5)");
    constexpr std::string_view codes = "                         Refinement codes: ";
    write_fmt(lun, f3, "         Fractional coordinates of centre: ", m.centre_xyz);
    write_fmt(lun, f3, codes, m.centre_xyz_code);
    // Degrees to radians: an orientation angle of 90 is also printed as 1.57080.
    constexpr double to_radians = 0.017453292519943295;
    Vec3d rad;
    for (int i = 0; i < 3; ++i) rad[i] = static_cast<double>(m.orientation[i]) * to_radians;
    // The heading names Euler angles only for rotation type E, and any other type counts as polar.
    // The three angles follow in degrees and then in radians inside parentheses.
    write_fmt(lun, fang,
              m.rotation_type.view() == "E" ? "   Orientation EULER angles (alp,bet,gam): "
                                            : "   Orientation POLAR angles (PHI,THE,CHI): ",
              m.orientation, " (radians:", rad, ")");
    write_fmt(lun, f3, codes, m.orientation_code);
    // Each tensor and its code line appear only when its own letter stands at its own position of
    // thermal_flags: T at 0, L at 1, S at 2.
    if (m.thermal_flags[0] == 'T') {
        write_fmt(lun, f6, "       T-tensor (T11,T22,T33,T12,T13,T23): ", m.t_tensor);
        write_fmt(lun, f6, codes, m.t_tensor_code);
    }
    if (m.thermal_flags[1] == 'L') {
        write_fmt(lun, f6, "       L-tensor (L11,L22,L33,L12,L13,L23): ", m.l_tensor);
        write_fmt(lun, f6, codes, m.l_tensor_code);
    }
    if (m.thermal_flags[2] == 'S') {
        constexpr std::string_view titles[3] = {"       S-tensor             (S11,S12,S13): ",
                                                "     + Refinement codes     (S21,S22,S23): ",
                                                "                            (S31,S32,S33): "};
        // Three records, each an S row beside its code row, under titles that also mark the codes.
        for (int r = 0; r < 3; ++r) write_fmt(lun, fs, titles[r], m.s_tensor[r], m.s_tensor_code[r]);
    }
}

}  // namespace

// Prints a header, the placement block for molecules in a crystal, one row per held atom, the
// centre for Cartesian or fractional kinds, and the Euler matrix. The unit defaults to
// io::stdout_unit.
void write_molecule(const Molecule_Type& molecule, std::optional<int> iunit) {
    const int lun = iunit.value_or(io::stdout_unit);
    const Molecule_Type& m = molecule;
    const std::string name(m.name.trimmed());
    const int kind = kind_of(m.coordinates_type);
    static const Format fname("(/,/,a,a)");
    static const Format fcount("(a,i3)");
    static const Format ftitle("(t29,a)");
    static const Format fplaced("(t29,a,tr2,a,3f12.5,3i4,2f12.5)");
    static const Format fcodes("(t41,3f12.5,tr12,2f12.5)");
    static const Format fplain("(t29,a,tr2,a,3f12.5,3i4       )");
    static const Format fcentre("(//,a,3F10.5)");
    static const Format fmatrix_title("(/,a)");
    static const Format frow("(t29,3f10.5)");

    write_fmt(lun, fname, " =>  MOLECULE of name :  ", name);
    write_fmt(lun, fmt_a(), descriptions[kind]);
    write_fmt(lun, fcount, "                          Number of atoms: ", m.natoms);
    if (m.in_crystal) write_placement(m, lun);
    std::string title(column_titles[kind]);
    // Placed molecules add Biso and Occ columns, matching the longer fplaced rows.
    if (m.in_crystal) title += "     Biso        Occ ";
    write_fmt(lun, ftitle, title);

    // The geometric centre leaves out the dummy atoms of the listing kind.
    const std::string_view dummy = m.in_crystal ? "ZE" : "DU";
    Vec3f sum{0.0F, 0.0F, 0.0F};
    // Rows follow held_atoms, while the centre below divides by natoms.
    const std::size_t n = held_atoms(m);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3f& c = m.coords[i];
        // A dummy atom is still listed; only its coordinates stay out of the sum.
        if (!(m.atom_symbols[i] == dummy))
            for (int j = 0; j < 3; ++j) sum[j] += c[j];
        if (!m.in_crystal) {
            write_fmt(lun, fplain, m.atom_labels[i], m.atom_symbols[i], c, m.connectivity[i]);
            continue;
        }
        write_fmt(lun, fplaced, m.atom_labels[i], m.atom_symbols[i], c, m.connectivity[i], m.biso[i], m.occ[i]);
        const Vec3f& code = m.coords_code[i];
        // The code line is written only when at least one of the five refinement codes exceeds
        // 0.00001 in magnitude, so an unrefined atom takes one line.
        const bool coded = std::fabs(code[0]) > 0.00001F || std::fabs(code[1]) > 0.00001F ||
                           std::fabs(code[2]) > 0.00001F || std::fabs(m.biso_code[i]) > 0.00001F ||
                           std::fabs(m.occ_code[i]) > 0.00001F;
        if (coded) write_fmt(lun, fcodes, code, m.biso_code[i], m.occ_code[i]);
    }
    // Only Cartesian and fractional coordinates are positions that can be averaged. For three
    // atoms at x 0, 1 and 2 with natoms 3, the centre's x is 1.
    if (kind <= 1) {
        const auto count = static_cast<float>(m.natoms);
        const Vec3f centre{sum[0] / count, sum[1] / count, sum[2] / count};
        write_fmt(lun, fcentre, "  => Geometrical centre of molecule ( " + name + " ):", centre);
    }
    write_fmt(lun, fmatrix_title, "  => Euler Matrix of molecule ( " + name + " ):");
    for (int r = 0; r < 3; ++r) write_fmt(lun, frow, m.euler_matrix[r]);
}

// Rows are bounded by both natoms and the span: natoms 5 with three atoms gives three rows, and a
// negative count gives none, though the header still prints natoms as given.
void write_free_atoms(std::span<const atom_typedef::Atom_Type> atoms, int natoms, std::optional<int> iunit) {
    const int lun = iunit.value_or(io::stdout_unit);
    static const Format fcount("(a,i4)");
    static const Format ftext("(T5,a)");
    static const Format fatom("(T5,a,T16,a,T21,5f11.4)");
    blank_record(lun);
    write_fmt(lun, fcount, " => Number of Free Atoms: ", natoms);
    blank_record(lun);
    write_fmt(lun, ftext, " Atom      Chem        x/a        y/b        z/c       Occ     Biso");
    write_fmt(lun, ftext, std::string(68, '='));
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(natoms, 0)), atoms.size());
    for (std::size_t i = 0; i < n; ++i) {
        const atom_typedef::Atom_Type& a = atoms[i];
        write_fmt(lun, fatom, a.label, a.chem_symbol, a.x, a.occ, a.biso);
    }
}

// Writes the cell, the space group, the free atoms when num_free_atoms is positive, then each held
// molecule, with blank records between sections, all to one unit.
void write_molecular_crystal(const Molecular_Crystal_Type& molcrys, std::optional<int> iunit) {
    const int lun = iunit.value_or(io::stdout_unit);
    static const Format ftitle("(/,/,a)");
    write_fmt(lun, ftitle, "      Molecular Crystal Information  ");
    write_fmt(lun, fmt_a(), "      ----------------------------- ");
    blank_record(lun);
    crystal_metrics::write_crystal_cell(molcrys.crystal_cell, lun);
    blank_record(lun);
    blank_record(lun);
    crystallographic_symmetry::write_spacegroup(molcrys.space_group, lun);
    blank_record(lun);
    if (molcrys.num_free_atoms > 0) {
        blank_record(lun);
        write_free_atoms(molcrys.free_atoms, molcrys.num_free_atoms, lun);
        blank_record(lun);
    }
    const std::size_t nmol = held_molecules(molcrys);
    for (std::size_t k = 0; k < nmol; ++k) {
        blank_record(lun);
        write_molecule(molcrys.molecules[k], lun);
        blank_record(lun);
    }
}

}  // namespace zept::molecular_crystals
