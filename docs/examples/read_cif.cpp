// Reads a CIF file into a unit cell, a space group and an atom list, and
// prints the atoms.  Usage: read_cif [file.cif]
#include <zept/zept_atom_mod.hpp>
#include <zept/zept_form_cif.hpp>
#include <zept/zept_io.hpp>

#include <cstdio>
#include <iostream>
#include <string>

namespace fmt = zept::io_formats;
namespace cm = zept::crystal_metrics;
namespace symm = zept::crystallographic_symmetry;
namespace atm = zept::atom_typedef;
namespace io = zept::io;

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "rutile.cif";

    // "cif" picks the CIF builder (first data block); it clears err_form first.
    cm::Cell_Type cell;
    symm::Space_Group_Type spg;
    atm::Atom_List_Type atoms;
    fmt::readn_set_xtal_structure_split(path, cell, spg, atoms, "cif");
    if (fmt::err_form) {
        std::cout << "Cannot read " << path << '\n' << fmt::err_form_mess.trimmed() << '\n';
        return 1;
    }

    std::printf("Cell %.4f %.4f %.4f  %.2f %.2f %.2f, volume %.2f A^3\n", cell.cell[0], cell.cell[1], cell.cell[2],
                cell.angles[0], cell.angles[1], cell.angles[2], cell.cell_volume);
    std::cout << "Space group " << spg.number << ", " << spg.hm_symbol.trimmed() << '\n';

    // One record per atom through the record formatter, on unit 6 (standard output).
    static const io::Format atom_line("(2x,a6,1x,a2,3f9.5,i6,2f8.4)");
    std::cout << atoms.natoms << " atoms:\n  label  el        x        y        z  mult     occ    Biso\n";
    for (const atm::Atom_Type& a : atoms.atoms)
        io::write_fmt(io::stdout_unit, atom_line, a.label, a.chem_symbol, a.x, a.mult, a.occ, a.biso);

    // The library's own listing of the atoms, also on unit 6.
    atm::write_atom_list(atoms);
    return 0;
}
