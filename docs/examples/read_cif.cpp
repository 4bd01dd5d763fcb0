// Reads a CIF file into a unit cell, a space group and an atom list, and
// prints the atoms.  Usage: read_cif [file.cif]
#include <zept/zept_atom_mod.hpp>
#include <zept/zept_form_cif.hpp>

#include <cstdio>
#include <string>

namespace fmt = zept::io_formats;
namespace cm = zept::crystal_metrics;
namespace symm = zept::crystallographic_symmetry;
namespace atm = zept::atom_typedef;

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "rutile.cif";

    cm::Cell_Type cell;
    symm::Space_Group_Type spg;
    atm::Atom_List_Type atoms;
    // "cif" picks the CIF builder (first data block); the error state is cleared first.
    fmt::readn_set_xtal_structure_split(path, cell, spg, atoms, "cif");
    if (fmt::err_form) {
        std::printf("Cannot read %s\n%s\n", path.c_str(), std::string(fmt::err_form_mess.trimmed()).c_str());
        return 1;
    }

    std::printf("Cell %.4f %.4f %.4f  %.2f %.2f %.2f, volume %.2f A^3\n", cell.cell[0], cell.cell[1], cell.cell[2],
                cell.angles[0], cell.angles[1], cell.angles[2], cell.cell_volume);
    std::printf("Space group %d, %s\n", spg.number, std::string(spg.hm_symbol.trimmed()).c_str());
    std::printf("%d atoms:\n", atoms.natoms);
    std::printf("  label  el        x        y        z   mult     occ    Biso\n");
    for (const atm::Atom_Type& a : atoms.atoms)
        std::printf("  %-6s %-2s %8.5f %8.5f %8.5f %6d %7.4f %7.4f\n", std::string(a.label.trimmed()).c_str(),
                    std::string(a.chem_symbol.trimmed()).c_str(), a.x[0], a.x[1], a.x[2], a.mult, a.occ, a.biso);

    // The library's own listing of the atoms, on unit 6 (standard output).
    atm::write_atom_list(atoms);
    return 0;
}
