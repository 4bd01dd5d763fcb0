// Atoms: the atom record and the counted atom list that the file readers,
// the geometry and the molecular crystals exchange, the magnetic atom record,
// and all atoms of a unit cell with room for their neighbours and pairs.
//
// Atom i of a list is atoms[i-1].  A list's atoms are a std::vector: a
// released list holds no storage while natoms keeps its old count, so every
// routine here reads and writes only the atoms a list both counts and holds
// (held_atoms).
#pragma once

#include "zept_core.hpp"
#include "zept_cryst_types.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zept::atom_typedef {

// ---------------------------------------------------------------------------
// Records

using crystal_metrics::Adp6;  // anisotropic values in the order 11, 22, 33, 12, 13, 23

// One atom.  A default-constructed record holds the defaults of
// init_atom_type; the record is a plain value, copied field by field.  Note
// that the default occupancy is 0: readers that create atoms set it.
struct Atom_Type {
    Text<10> label;
    Text<2> chem_symbol;
    Text<4> sfac_symbol;          // scattering-factor symbol (type word of a QEX atom line)
    bool active = true;
    std::int32_t atomic_number = 0;
    std::int32_t mult = 1;        // site multiplicity
    Vec3f x{};                    // fractional coordinates
    Vec3f x_std{};
    Vec3f x_code{};               // refinement codes
    Vec3i x_code_num{};
    float occ = 0.0F;
    float occ_std = 0.0F;
    float occ_code = 0.0F;
    std::int32_t occ_code_num = 0;
    float biso = 0.0F;            // isotropic B, square angstroms
    float biso_std = 0.0F;
    float biso_code = 0.0F;
    std::int32_t biso_code_num = 0;
    Text<4> u_type = "none";      // kind of u: "u_ij", "b_ij", "beta", or "none"
    Text<5> thermal_type = "isotr";  // "isotr" or "aniso"
    Adp6 u{};
    Adp6 u_std{};
    float ueq = 0.0F;             // equivalent isotropic U, square angstroms
    Adp6 u_code{};
    Vec<std::int32_t, 6> u_code_num{};
    float charge = 0.0F;
    float moment = 0.0F;
    Vec<std::int32_t, 5> spare_a{};
    std::int32_t spare_b = 0;
    Vec<float, 10> spare_c{};     // travels through Atoms_Cell_Type
    Text<40> info;                // free comment (after "#" on a QEX atom line)
};

// A counted list of atoms.  Allocated, it holds exactly max(natoms, 0) atoms.
struct Atom_List_Type {
    std::int32_t natoms = 0;
    std::vector<Atom_Type> atoms;
};

// One magnetic atom: the atom fields, then runs that no routine interprets
// beyond clearing them.
struct Matom_Type : Atom_Type {
    Vec<std::int32_t, 13> mag_int_a{};
    Vec<float, 72> mag_real_a{};
    Vec<std::int32_t, 36> mag_int_b{};
    Vec<float, 72> mag_real_b{};
    Vec<std::int32_t, 36> mag_int_c{};
    Vec<float, 24> mag_real_c{};
    Vec<std::int32_t, 12> mag_int_d{};
    Vec<float, 288> mag_real_d{};
    Vec<std::int32_t, 144> mag_int_e{};
};

struct Matom_List_Type {
    std::int32_t natoms = 0;
    std::vector<Matom_Type> atoms;
};

// All atoms of a unit cell as parallel arrays, with room for the neighbours
// of every atom and for the distinct pair distances.  The capacities N
// (max_atoms) and M (max_neighbours) are fixed by allocate_atoms_cell, which
// keeps an allocated record's capacities; natoms may then exceed max_atoms,
// and nothing reads or writes past the capacities.  Atom a (0-based) has
// its neighbour k (0-based) at index nb(a, k) of the neighbour tables.
struct Atoms_Cell_Type {
    std::int32_t natoms = 0;
    std::vector<Text<10>> labels;
    std::vector<Vec3f> xyz;
    std::vector<float> charge;
    std::vector<float> moment;
    std::vector<Vec<float, 10>> spare_c;
    std::vector<std::int32_t> neighbour_count;
    std::vector<std::int32_t> neighbour_index;      // 1-based atom numbers, 0 for none
    std::vector<float> neighbour_distance;          // angstroms
    std::vector<Vec3f> neighbour_translation;       // lattice translation applied to the neighbour
    std::int32_t num_pairs = 0;
    std::vector<float> pair_distances;              // N times M entries
    std::vector<Text<8>> pair_labels;

    bool allocated = false;
    std::int32_t max_atoms = 0;       // N
    std::int32_t max_neighbours = 0;  // M

    std::size_t nb(std::size_t atom, std::size_t k) const noexcept {
        return atom * static_cast<std::size_t>(max_neighbours) + k;
    }
};

// ---------------------------------------------------------------------------
// Module state: set by allocate_atoms_cell alone.

extern bool err_atmd;
extern Text<150> err_atmd_mess;

void init_err_atmd();

// ---------------------------------------------------------------------------
// Atoms and lists

void init_atom_type(Atom_Type& a);
void init_matom_type(Matom_Type& a);

// The atoms a list both counts and holds.
inline std::size_t held_atoms(const Atom_List_Type& a) noexcept {
    return std::min(static_cast<std::size_t>(std::max(a.natoms, 0)), a.atoms.size());
}
inline std::size_t held_atoms(const Matom_List_Type& a) noexcept {
    return std::min(static_cast<std::size_t>(std::max(a.natoms, 0)), a.atoms.size());
}

// ueq of every atom: u_equiv of its six values, taken as U whatever u_type says.
void atom_uequi_list(const crystal_metrics::Cell_Type& cell, Atom_List_Type& a);

// Makes room for n atoms at their defaults (none for n < 1; natoms keeps a
// negative n).  The previous atoms are released first.  A failed allocation
// leaves natoms 0, no atoms and *ier 1; otherwise *ier is 0.
void allocate_atom_list(int n, Atom_List_Type& a, int* ier = nullptr);
// Releases the atoms; natoms keeps its value.
void deallocate_atom_list(Atom_List_Type& a);
// As allocate_atom_list; a failed allocation ends the process (status 1).
void allocate_matom_list(int n, Matom_List_Type& a);
void deallocate_matom_list(Matom_List_Type& a);
// ac becomes a list of its own holding copies of a's atoms.
void copy_atom_list(const Atom_List_Type& a, Atom_List_Type& ac);

// ---------------------------------------------------------------------------
// Atoms in the unit cell

// Room for N = n m atoms and M = max(N, nint(0.74048 (dmax/1.1)^3))
// neighbours each; an allocated record keeps its capacities.  Every array is
// cleared; natoms = N; num_pairs is not touched.  A dmax that is not finite,
// an N beyond an int, or a record larger than io::memory_budget (about 32 N
// M bytes) sets err_atmd, naming dmax and M, and leaves the record as it
// was (a failed allocation no longer ends the process).
void allocate_atoms_cell(int n, int m, float dmax, Atoms_Cell_Type& ac);
// Releases the arrays; natoms and num_pairs keep their values.
void deallocate_atoms_cell(Atoms_Cell_Type& ac);
// Labels, coordinates and spare values of the list's atoms, as many as the
// record has room for; natoms = the number copied.
void atom_list_to_cell(const Atom_List_Type& a, Atoms_Cell_Type& ac);
// The record's atoms into the atoms the list already holds (nothing is
// allocated): label, chemical symbol (first two characters of the label),
// coordinates, spare values, charge and moment, with occupancy 1, B 0,
// multiplicity 1 and atomic number 0; natoms = the number copied.
void atoms_cell_to_list(const Atoms_Cell_Type& ac, Atom_List_Type& a);

// Pair label: the stems (label parts before the first "_", or the first
// four characters when there is none) of two labels in columns 1-4 and 5-8.
// A stem longer than four characters keeps its first four.
Text<8> wrt_lab(std::string_view nam1, std::string_view nam2);
// Whether the stems of two labels match the two halves of a pair label, in
// either order; a stem matches a half that begins with it.  False when either
// label has no "_".
bool equiv_atm(std::string_view nam1, std::string_view nam2, std::string_view nameat);

// ---------------------------------------------------------------------------
// Expansion over the cell

// Operators an expansion uses: the reduced set, with its inversion images
// when the inversion centre is at the origin, or every operator when conv
// (the conventional cell) is asked for.
int expansion_ops(const crystallographic_symmetry::Space_Group_Type& spg, bool conv);

// The atoms of a and their images distinct modulo the lattice of the group
// (centring included, within the site tolerance) into ac: labels stem_j, coordinates (image 1 as
// stored, the others in [0,1)), charges and moments; the mult of every atom
// of a becomes its image count.  Images beyond the room of ac are counted
// but not stored; natoms of ac = the images stored.  With iprin the images
// are listed on lun.
void multi(int lun, bool iprin, bool conv, const crystallographic_symmetry::Space_Group_Type& spg,
           Atom_List_Type& a, Atoms_Cell_Type& ac);

// The active atoms of a and their distinct images in [0,1) (one site within
// the site tolerance, modulo whole cells), whole records, in ac.  Image 1 is the atom reduced into the cell
// with its own label; image j > 1 is labelled stem_j, active, multiplicity 1.
// Every operator that maps image 1 onto an image already found adds the
// atom's occupancy, and its s.u., to that image.
void atlist1_extencell_atlist2(const crystallographic_symmetry::Space_Group_Type& spg, const Atom_List_Type& a,
                               Atom_List_Type& ac, bool conv);

// Merges atoms with peaks: peak k is (x, y, z, height) at peaks[k-1], the
// height kept as occupancy.  An atom on which some image of a peak lies
// within 0.25 angstrom, modulo whole cell translations, points to the last
// such peak.  The merged list holds the atoms
// that point to a peak, with its number as chemical symbol, then the other
// atoms, then the peaks no atom points to as atoms labelled Pk_p (p their
// place in the list), chemical symbol "**", with their site multiplicity.
void merge_atoms_peaks(const crystal_metrics::Cell_Type& cell, const Atom_List_Type& a, int npeaks,
                       std::span<const Vec<float, 4>> peaks, const crystallographic_symmetry::Space_Group_Type& spg,
                       Atom_List_Type& b);

// ---------------------------------------------------------------------------
// Writers (to an open unit; none opens or closes a file)

// Listing of the atoms at level 0 (the default) or 1 (with moment, charge
// and activity), on unit 6 unless lun is given, then the anisotropic values
// of the anisotropic atoms: with a cell also converted, and each tensor
// analysed into its principal axes.
void write_atom_list(const Atom_List_Type& a, std::optional<int> level = std::nullopt,
                     std::optional<int> lun = std::nullopt, const crystal_metrics::Cell_Type* cell = nullptr);
// The atom records of a QEX file (unit 6 unless lun is given): the values
// with their standard uncertainties, an anisotropic record for "beta" and
// "u_ij" values and, with a cell, their conversion as a comment record.
// Every value and the whole label (10 characters) are written, each after
// at least one blank: a record keeps its columns where its values fit and
// widens where one needs more room, so the QEX reader reads every record.
void write_atoms_qex(const Atom_List_Type& a, std::optional<int> lun = std::nullopt,
                     const crystal_metrics::Cell_Type* cell = nullptr);
// A whole QEX file: the title when given, cell, space-group symbol, atoms.
// The symbol is the Hermann-Mauguin one of a catalogue setting; a setting
// outside the catalogue is written by its Hall symbol with its change of
// basis ("-P 2ybc (x+1/8,y,z+1/4)", "C 2 (x,y,z)"), which the QEX reader
// builds into the same operators.
void write_qex(int lun, const crystal_metrics::Cell_Type& cell, const crystallographic_symmetry::Space_Group_Type& spg,
               const Atom_List_Type& a, std::optional<std::string_view> title = std::nullopt);

}  // namespace zept::atom_typedef
