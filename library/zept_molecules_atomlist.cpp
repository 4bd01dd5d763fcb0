// Molecules and molecular crystals as atom lists.
#include "zept_chem_scatt.hpp"
#include "zept_molecules.hpp"

namespace zept::molecular_crystals {

using atom_typedef::Atom_List_Type;
using crystal_metrics::Cell_Type;
using detail::fail;

namespace {

// How a working copy in coordinates `from` becomes coordinates `to`.
enum class Cell_Use { none, required, passed };
// conversion() sets at most one of these. All null means the kind is kept as it is.
struct Conversion {
    void (*plain)(Molecule_Type&, Molecule_Type*) = nullptr;                                  // no cell
    void (*with_cell)(Molecule_Type&, const Cell_Type&, Molecule_Type*) = nullptr;            // cell required
    void (*cell_passed)(Molecule_Type&, Molecule_Type*, const Cell_Type*) = nullptr;          // cell optional
};

// The conversion table: none for a kind to itself or for letters outside C,
// F, S and Z.
Conversion conversion(char from, char to) {
    Conversion c;
    switch (to) {
    case 'C':
        if (from == 'F') c.with_cell = fractional_to_cartesian;
        if (from == 'S') c.plain = spherical_to_cartesian;
        if (from == 'Z') c.plain = zmatrix_to_cartesian;
        break;
    case 'F':
        if (from == 'C') c.with_cell = cartesian_to_fractional;
        if (from == 'S') c.with_cell = spherical_to_fractional;
        if (from == 'Z') c.with_cell = zmatrix_to_fractional;
        break;
    case 'S':
        if (from == 'C') c.plain = cartesian_to_spherical;
        if (from == 'F') c.with_cell = fractional_to_spherical;
        if (from == 'Z') c.plain = zmatrix_to_spherical;
        break;
    case 'Z':
        if (from == 'F') c.with_cell = fractional_to_zmatrix;
        if (from == 'S') c.cell_passed = spherical_to_zmatrix;
        // The lambda has no captures, so it converts to a plain pointer. It fills the
        // cell-optional form and leaves dmin and dmax to their defaults.
        if (from == 'C') c.cell_passed = [](Molecule_Type& m, Molecule_Type* out, const Cell_Type* cell) {
            cartesian_to_zmatrix(m, out, cell);
        };
        break;
    default:
        break;
    }
    return c;
}

}  // namespace

void molec_to_atomlist(const Molecule_Type& molecule, Atom_List_Type& atom_list,
                       std::optional<std::string_view> coord_type, const Cell_Type* cell) {
    // The list is reset first, so every early return below leaves it empty. A molecule without
    // atoms gives an empty list and no error.
    atom_list = Atom_List_Type{};
    if (molecule.natoms <= 0) return;
    char to = 'F';
    if (coord_type) {
        const std::string_view t = trim_left(*coord_type);
        // A coord_type that is empty or all blanks gives `blank`. That letter matches no case in
        // the table, so nothing is converted.
        to = t.empty() ? blank : t[0];
    }

    Molecule_Type w = molecule;
    // The kind is taken from the first letter of coordinates_type. The same letter on both sides
    // finds no conversion.
    const Conversion c = conversion(w.coordinates_type[0], to);
    // Only the conversions that require a cell fail without one. The cell-optional forms are
    // called with a null cell.
    if (c.with_cell && !cell) {
        fail("You need the Cell_Type on this routine");
        return;
    }
    if (c.plain || c.with_cell || c.cell_passed) {
        // Each conversion works in place on the copy w, since no newmol is given, so the caller's
        // molecule is never touched.
        if (c.plain) c.plain(w, nullptr);
        if (c.with_cell) c.with_cell(w, *cell, nullptr);
        if (c.cell_passed) c.cell_passed(w, nullptr, cell);
        // err_molec is not cleared here. An error state already set before the call therefore also
        // ends the routine with an empty list.
        if (err_molec) return;
    }

    // The list is sized by held_atoms, so no per-atom vector is read past its end.
    const std::size_t n = held_atoms(w);
    int ier = 0;
    atom_typedef::allocate_atom_list(static_cast<int>(n), atom_list, &ier);
    // A failed allocation returns without setting err_molec.
    if (ier != 0) return;
    for (std::size_t i = 0; i < n; ++i) {
        atom_typedef::Atom_Type& a = atom_list.atoms[i];
        a.label = w.atom_labels[i];
        // chem_symbol is derived from the symbol through the chemical tables, while sfac_symbol
        // keeps the symbol as written.
        scattering_chemical_tables::get_chemsymb(w.atom_symbols[i], a.chem_symbol);
        a.sfac_symbol = w.atom_symbols[i];
        a.atomic_number = w.atomic_numbers[i];
        a.x = w.coords[i];
        a.x_code = w.coords_code[i];
        a.x_code_num = w.coords_code_num[i];
        a.occ = w.occ[i];
        a.occ_code = w.occ_code[i];
        a.occ_code_num = w.occ_code_num[i];
        a.biso = w.biso[i];
        a.biso_code = w.biso_code[i];
        a.biso_code_num = w.biso_code_num[i];
    }
}

void molcrys_to_atomlist(const Molecular_Crystal_Type& molcrys, Atom_List_Type& atom_list) {
    atom_list = Atom_List_Type{};
    // Only molecules placed in the crystal have atoms there.
    auto placed = [](const Molecule_Type& m) { return m.natoms > 0 && m.in_crystal; };
    const std::size_t nfree = held_free_atoms(molcrys);
    const std::size_t nmol = held_molecules(molcrys);
    // The total is counted before the allocation. Example: 2 free atoms and two placed molecules
    // of 3 atoms give n = 8, and p then runs 2, 5, 8.
    std::size_t n = nfree;
    for (std::size_t k = 0; k < nmol; ++k)
        if (placed(molcrys.molecules[k])) n += held_atoms(molcrys.molecules[k]);
    if (n == 0) return;
    int ier = 0;
    atom_typedef::allocate_atom_list(static_cast<int>(n), atom_list, &ier);
    if (ier != 0) return;
    // Free atoms are copied as they are, with no conversion of coordinates.
    std::copy_n(molcrys.free_atoms.begin(), nfree, atom_list.atoms.begin());

    std::size_t p = nfree;
    Atom_List_Type part;
    for (std::size_t k = 0; k < nmol; ++k) {
        const Molecule_Type& m = molcrys.molecules[k];
        if (!placed(m)) continue;
        // part is reset by each call, so its atoms never carry over from the previous molecule.
        molec_to_atomlist(m, part, "F", &molcrys.crystal_cell);
        // On failure the list keeps the free atoms and earlier molecules, and its remaining atoms
        // stay as allocated.
        if (err_molec) return;
        // The copy is bounded by the space counted, so a molecule never writes past n.
        const std::size_t got = std::min(atom_typedef::held_atoms(part), n - p);
        std::copy_n(part.atoms.begin(), got, atom_list.atoms.begin() + static_cast<std::ptrdiff_t>(p));
        p += got;
    }
}

}  // namespace zept::molecular_crystals
