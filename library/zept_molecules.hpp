// Molecular crystals: the molecule record and the crystal built from free
// atoms and rigid molecules; molecule blocks and free atoms read from text;
// conversions of a molecule between Cartesian ("C"), fractional ("F"),
// spherical ("S") and Z-matrix ("Z") coordinates; the frame of three atoms;
// the Z-matrix connectivity found from distances; molecules as atom lists;
// empirical formulae; listings.  One error state serves the whole module.
//
// Per-atom values of a molecule are vectors indexed by atom: atom k is
// [k-1], and coordinate i of atom k (the interfaces' coords(i,k)) is
// coords[k-1][i-1].  Atom numbers stored as values (the connectivity) count
// from 1, 0 meaning none.  Routines read and write only the atoms a record
// both counts and holds (held_atoms).
//
// Every conversion X_to_Y takes the molecule first, then the cell when X or
// Y is fractional, then the optional output molecule `newmol`.  With
// `newmol` the result goes there and `mol` is left as it was; without it
// the result replaces `mol`.  `newmol` is emptied on entry, before any
// check, and stays empty after a failure; `mol` receives nothing before the
// conversion has succeeded.  The conversions never clear the error state: a
// caller that tests the outcome clears it first.  A coordinate that is not
// finite (or, for a molecule placed in a crystal, such a centre, orientation
// or stored orientation matrix) fails every conversion, and a cell matrix
// that is not finite the conversions that read it.  The routines without an
// error state (set_euler_matrix, get_z_from_cartesian, get_cartesian_from_z)
// give results that are not finite for such values.
#pragma once

#include "zept_atom_mod.hpp"
#include "zept_core.hpp"
#include "zept_cryst_types.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace zept::molecular_crystals {

// ---------------------------------------------------------------------------
// Records

using Vec6f = Vec<float, 6>;
using Vec6i = Vec<std::int32_t, 6>;

// One molecule.  A value-initialised record is the empty record: no atoms,
// flags false, numbers zero, texts blank.
struct Molecule_Type {
    Text<80> name;
    std::int32_t natoms = 0;
    bool in_crystal = false;       // centre_xyz and orientation place it in a cell
    bool euler_set = false;        // euler_matrix has been built from orientation
    bool connectivity_ok = false;  // the connectivity obeys the Z-matrix rule
    Text<1> rotation_type;         // "E" Euler angles, "P" polar angles
    Text<1> coordinates_type;      // "C", "F", "S" or "Z"
    Text<3> thermal_flags;         // "T", "L", "S" in positions 1, 2, 3
    Vec3f centre_xyz{};            // fractional coordinates of the centre
    Vec3f centre_xyz_code{};
    Vec3i centre_xyz_code_num{};
    Vec3f orientation{};           // degrees: (alp, bet, gam) or (PHI, THE, CHI)
    Vec3f orientation_code{};
    Vec3i orientation_code_num{};
    Vec6f t_tensor{};              // T11 T22 T33 T12 T13 T23
    Vec6f t_tensor_code{};
    Vec6i t_tensor_code_num{};
    Vec6f l_tensor{};              // L11 L22 L33 L12 L13 L23
    Vec6f l_tensor_code{};
    Vec6i l_tensor_code_num{};
    Mat3f s_tensor{};              // S(i,j) at [i-1][j-1]
    Mat3f s_tensor_code{};
    Mat3i s_tensor_code_num{};
    Mat3f euler_matrix{};          // orientation matrix: columns are the molecular axes

    // Per-atom values, natoms of each (none when natoms is 0).
    std::vector<Text<6>> atom_labels;
    std::vector<Text<4>> atom_symbols;     // "H" marks hydrogen for the connectivity search
    std::vector<std::int32_t> atomic_numbers;
    std::vector<Vec<std::int32_t, 2>> atom_aux;
    std::vector<Vec3f> coords;             // in the system coordinates_type names
    std::vector<Vec3f> coords_code;
    std::vector<Vec3i> coords_code_num;
    std::vector<float> biso;
    std::vector<float> biso_code;
    std::vector<std::int32_t> biso_code_num;
    std::vector<float> occ;
    std::vector<float> occ_code;
    std::vector<std::int32_t> occ_code_num;
    std::vector<std::int32_t> aux_count;
    std::vector<Vec<std::int32_t, 10>> aux_list;
    std::vector<Vec<float, 10>> aux_values;
    std::vector<Vec3i> connectivity;       // N1, N2, N3 of each atom
};

// A crystal of free atoms and rigid molecules.  Filled only by
// io_formats::readn_set_xtal_structure_molcr, which empties it first.
struct Molecular_Crystal_Type {
    std::int32_t num_free_atoms = 0;
    std::int32_t num_molecules = 0;
    std::int32_t spare_1 = 0;
    std::int32_t spare_2 = 0;
    crystal_metrics::Cell_Type crystal_cell{};
    crystallographic_symmetry::Space_Group_Type space_group{};
    std::vector<atom_typedef::Atom_Type> free_atoms;
    std::vector<Molecule_Type> molecules;
};

// Calls f on each per-atom vector of the molecule, in the order of the record.
template <class M, class F>
void for_each_atom_array(M& m, F f) {
    f(m.atom_labels);
    f(m.atom_symbols);
    f(m.atomic_numbers);
    f(m.atom_aux);
    f(m.coords);
    f(m.coords_code);
    f(m.coords_code_num);
    f(m.biso);
    f(m.biso_code);
    f(m.biso_code_num);
    f(m.occ);
    f(m.occ_code);
    f(m.occ_code_num);
    f(m.aux_count);
    f(m.aux_list);
    f(m.aux_values);
    f(m.connectivity);
}

// The atoms a molecule both counts and holds in every per-atom vector.
inline std::size_t held_atoms(const Molecule_Type& m) noexcept {
    std::size_t n = static_cast<std::size_t>(std::max(m.natoms, 0));
    for_each_atom_array(m, [&n](const auto& v) { n = std::min(n, v.size()); });
    return n;
}

// The free atoms and molecules a crystal both counts and holds.
inline std::size_t held_free_atoms(const Molecular_Crystal_Type& c) noexcept {
    return std::min(static_cast<std::size_t>(std::max(c.num_free_atoms, 0)), c.free_atoms.size());
}
inline std::size_t held_molecules(const Molecular_Crystal_Type& c) noexcept {
    return std::min(static_cast<std::size_t>(std::max(c.num_molecules, 0)), c.molecules.size());
}

// ---------------------------------------------------------------------------
// Error state of the module

extern bool err_molec;
extern Text<150> err_molec_mess;

void init_err_molec();

namespace detail {
// Sets the error state with `message` followed by `detail` (cut to 150).
void fail(std::string_view message, std::string_view detail = {});

// The start of every conversion: empties *newmol (a newmol that is mol itself
// counts as absent), then checks that mol is in the coordinates `source` and
// has atoms, failing with `wrong_type` or `no_atoms`.
bool conversion_checks(const Molecule_Type& mol, Molecule_Type*& newmol, std::string_view source,
                       std::string_view wrong_type, std::string_view no_atoms);
// The end of every conversion: the working record goes to newmol, or
// replaces mol.
void store_result(Molecule_Type& mol, Molecule_Type* newmol, Molecule_Type&& work);
// The orientation matrix of a molecule placed in a crystal: euler_matrix when
// euler_set, otherwise built from the angles and stored in the molecule.
Mat3f orientation_matrix(Molecule_Type& mol);
// Messages of a conversion through Cartesian coordinates.
struct Chain_Messages {
    std::string_view wrong_type;
    std::string_view no_atoms;
    std::string_view step1;
    std::string_view step2;
};
// A conversion in two steps through Cartesian coordinates: each step works in
// place on a working copy, and a step that leaves the error state set ends
// the chain with the chain's own message for that step.
template <class Step1, class Step2>
void chain(Molecule_Type& mol, Molecule_Type* newmol, std::string_view source, const Chain_Messages& m, Step1 s1,
           Step2 s2) {
    if (!conversion_checks(mol, newmol, source, m.wrong_type, m.no_atoms)) return;
    Molecule_Type w = mol;
    s1(w);
    if (err_molec) {
        fail(m.step1);
        return;
    }
    s2(w);
    if (err_molec) {
        fail(m.step2);
        return;
    }
    store_result(mol, newmol, std::move(w));
}
// v divided by its length, the length and the quotients formed in extended
// precision.
Vec3f unit_vector(const Vec3f& v);
}  // namespace detail

// ---------------------------------------------------------------------------
// Records

// Empties the molecule; with n > 0 it gets n atoms, labels and symbols blank
// and every other per-atom value 0.
void init_molecule(Molecule_Type& molecule, std::optional<int> n = std::nullopt);

// The orientation matrix Rz(phi) Ry(theta) Rz(chi) of three angles in
// degrees; rotation type "E" (exactly) takes Euler angles, for which phi is
// alp + 90 and chi is gam - 90.
void set_euler_matrix(std::string_view rotation_type, float phi, float theta, float chi, Mat3f& euler);

// ---------------------------------------------------------------------------
// Readers
//
// A molecule block:
//   MOLE[X] N_Atoms Name Coordinates_Type
//   (MOLEX only)  xc yc zc  ang1 ang2 ang3  Euler|Polar  TLS-flags
//   (MOLEX only)  6 codes of the centre and angles
//   (MOLEX, by the flags)  T and its codes, L and its codes, S and its codes
//   label symbol [x y z [N1 [N2 [N3 [Biso [Occ]]]]]] [VARY]    once per atom
//   3 or 5 codes (x y z [Biso Occ])                           after VARY
// Words are separated by blanks or TABs.  Lines starting with "!" are passed
// over and "!" starts a comment.  A block
// whose atom lines run out fails with its record sized for the atoms
// announced, or, past the first 1024, for at most twice the atoms read.  A
// number written as one that is none ("1.2.3", "1e"; "+0.5": these blocks
// write no plus sign; "nan", "inf") or beyond single precision ("1e39")
// fails the block, naming the word and its line (from a unit, the line
// quoted).

// Reads the first block at or after line n_ini (1-based) up to line n_end;
// n_ini is left on the last line taken, or past n_end when the lines ran out.
void read_molecule_in_var(CTextSpan lines, int& n_ini, int n_end, Molecule_Type& molecule);

// Reads the next block from the unit's current position; the unit is left
// after the last record read.
void read_molecule_in_file(int lun, Molecule_Type& molecule);

// The free atoms of an ATOM block read from the unit's current position:
//   ATOM n
//   label symbol [x y z [Biso [Occ]]] [VARY]    n times
//   3 or 5 codes (x y z [Biso Occ])             after VARY
// natoms is the count of the header; atoms beyond the span are read but not
// stored.  Only the values read are written into the atoms.  Words are
// separated by blanks or TABs.  A number written as one that is none, or
// beyond single precision, fails the reading, naming the word and quoting
// its record.
void read_free_atoms(int lun, std::span<atom_typedef::Atom_Type> atoms, int& natoms);

// ---------------------------------------------------------------------------
// Cartesian, fractional and spherical coordinates
//
// The Cartesian coordinates of a molecule placed in a crystal are relative to
// its centre, in its own frame: a point p lies at the fractional position
// centre_xyz + Orth_Cr_cel . (E . p), E being euler_matrix when euler_set,
// otherwise the matrix of the angles (which the conversion then stores).  A
// molecule not placed in a crystal has fractional positions in the cell, and
// Cartesian coordinates in the frame of its first three atoms.  Spherical
// coordinates are (distance, theta, phi) about the Cartesian origin, angles
// in degrees.

void spherical_to_cartesian(Molecule_Type& mol, Molecule_Type* newmol = nullptr);
void cartesian_to_spherical(Molecule_Type& mol, Molecule_Type* newmol = nullptr);
// A molecule not placed in a crystal needs at least three atoms here.
void fractional_to_cartesian(Molecule_Type& mol, const crystal_metrics::Cell_Type& cell,
                             Molecule_Type* newmol = nullptr);
// Only for a molecule placed in a crystal.
void cartesian_to_fractional(Molecule_Type& mol, const crystal_metrics::Cell_Type& cell,
                             Molecule_Type* newmol = nullptr);
void fractional_to_spherical(Molecule_Type& mol, const crystal_metrics::Cell_Type& cell,
                             Molecule_Type* newmol = nullptr);
void spherical_to_fractional(Molecule_Type& mol, const crystal_metrics::Cell_Type& cell,
                             Molecule_Type* newmol = nullptr);

// ---------------------------------------------------------------------------
// Reference frame of three atoms
//
// fix_reference reorders the atoms: the origin atom (default 1) first, the
// x-axis atom (default 2) second, the plane atom (default 3) third, the others
// in their order; a connectivity marked valid is renumbered with them.  The
// error state is cleared first.  fix_orient_cartesian also moves the
// Cartesian coordinates to that frame: origin atom at 0, x-axis atom on +x,
// plane atom in the xy plane with y > 0.  frame_axes receives the new axes as
// columns, expressed in the old frame.  A coordinate that is not finite fails.

void fix_reference(Molecule_Type& mol, Molecule_Type* newmol = nullptr, std::optional<int> n_origin = std::nullopt,
                   std::optional<int> n_xaxis = std::nullopt, std::optional<int> n_xyplane = std::nullopt);
void fix_orient_cartesian(Molecule_Type& mol, Molecule_Type* newmol = nullptr,
                          std::optional<int> n_origin = std::nullopt, std::optional<int> n_xaxis = std::nullopt,
                          std::optional<int> n_xyplane = std::nullopt, Mat3f* frame_axes = nullptr);

// ---------------------------------------------------------------------------
// Z-matrices
//
// Atom 1 of a Z-matrix has no reference atoms, atom 2 its distance to atom
// 1, atom 3 its distance to N1 and bond angle N1-N2 (N1 N2 being 1 2 or 2 1),
// every later atom its distance to N1, bond angle at N1 towards N2 and
// torsion angle with N1 N2 N3 (degrees, above -180 up to 180, the sign
// opposite to the IUPAC one).  A Z-matrix converted to Cartesian coordinates
// has atom 1 at the origin, atom 2 on +x and atom 3 in the xy plane.

// The distance, bond angle and torsion of an atom from the positions of its
// reference atoms, and the inverse.
void get_z_from_cartesian(Vec3f& zcoord, const Vec3f& x_atom, const Vec3f& x_n1, const Vec3f& x_n2, const Vec3f& x_n3);
void get_cartesian_from_z(const Vec3f& zcoord, Vec3f& x_atom, const Vec3f& x_n1, const Vec3f& x_n2, const Vec3f& x_n3);

// An atom after the third with a reference atom 0 keeps its Z-matrix values.
void zmatrix_to_cartesian(Molecule_Type& mol, Molecule_Type* newmol = nullptr);
// Needs three atoms.  Without a valid connectivity it is searched for first
// (between dmin and dmax), renumbering and connecting mol itself.  A placed
// molecule keeps its atoms in place: its orientation matrix takes in the turn
// to the Z-matrix frame, and its centre moves to the first atom, which needs
// the cell unless that atom is at the origin.
void cartesian_to_zmatrix(Molecule_Type& mol, Molecule_Type* newmol = nullptr,
                          const crystal_metrics::Cell_Type* cell = nullptr, std::optional<float> dmin = std::nullopt,
                          std::optional<float> dmax = std::nullopt);
void spherical_to_zmatrix(Molecule_Type& mol, Molecule_Type* newmol = nullptr,
                          const crystal_metrics::Cell_Type* cell = nullptr);
void fractional_to_zmatrix(Molecule_Type& mol, const crystal_metrics::Cell_Type& cell, Molecule_Type* newmol = nullptr);
void zmatrix_to_spherical(Molecule_Type& mol, Molecule_Type* newmol = nullptr);
// Stores the record of both steps whatever they report: an unplaced molecule
// comes back in Cartesian coordinates with the error state set.
void zmatrix_to_fractional(Molecule_Type& mol, const crystal_metrics::Cell_Type& cell, Molecule_Type* newmol = nullptr);

// ---------------------------------------------------------------------------
// Connectivity
//
// The reference atoms N1 N2 N3 of every atom of a Cartesian molecule, all
// numbered below it, from the bonds between dmin and dmax (0.6 and 3.0
// angstrom by default; two hydrogen atoms, symbol "H", are never bonded).
// When some atom has no bonded atom before it, the atoms are renumbered once
// in the order in which a sweep over the bonds meets them (atoms without any
// bond last).  N1 is the nearest bonded atom before the atom.  The error
// state is only ever set, never cleared; a distance limit or a coordinate
// that is not finite sets it and changes nothing.
void create_connectivity_cartesian(Molecule_Type& mol, std::optional<float> dmin = std::nullopt,
                                   std::optional<float> dmax = std::nullopt);

// ---------------------------------------------------------------------------
// Atom lists

// One atom per atom of the molecule, with coordinates converted to the kind
// of the first character of coord_type ("F" when absent; a letter other than
// C, F, S and Z converts nothing).  Conversions to or from fractional
// coordinates need the cell.
void molec_to_atomlist(const Molecule_Type& molecule, atom_typedef::Atom_List_Type& atom_list,
                       std::optional<std::string_view> coord_type = std::nullopt,
                       const crystal_metrics::Cell_Type* cell = nullptr);
// The free atoms as they are, then the atoms of every molecule placed in the
// crystal, in fractional coordinates.
void molcrys_to_atomlist(const Molecular_Crystal_Type& molcrys, atom_typedef::Atom_List_Type& atom_list);

// ---------------------------------------------------------------------------
// Empirical formulae
//
// The atoms counted by element of the element table, in its row order, each
// symbol followed by its count ("H6C2O1"), and the summed atomic weight.  The
// element table is filled for the count and released afterwards.

void empiric_formula_molec(const Molecule_Type& molecule, TextRef formula, float* mol_weight = nullptr);
void empiric_formula_molcrys(const Molecular_Crystal_Type& molcrys, TextRef formula, float* mol_weight = nullptr);
void empiric_formula_fatom(const atom_typedef::Atom_List_Type& atom_list, TextRef formula,
                           float* mol_weight = nullptr);

// ---------------------------------------------------------------------------
// Listings (unit 6 unless iunit is given)

void write_molecule(const Molecule_Type& molecule, std::optional<int> iunit = std::nullopt);
// The first natoms atoms (as many as the span holds).
void write_free_atoms(std::span<const atom_typedef::Atom_Type> atoms, int natoms,
                      std::optional<int> iunit = std::nullopt);
void write_molecular_crystal(const Molecular_Crystal_Type& molcrys, std::optional<int> iunit = std::nullopt);

}  // namespace zept::molecular_crystals
