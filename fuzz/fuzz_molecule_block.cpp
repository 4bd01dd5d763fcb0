// Molecule blocks and free atoms: every molecule block of the input as a
// line array, the blocks of the input as a file read on a unit, the ATOM
// block read on a unit into a short array of atoms, and the input as a QEX
// file of a molecular crystal (its structure and its blocks, the molecules
// placed in its cell).
#include "fuzz_support.hpp"

#include "zept_form_cif.hpp"
#include "zept_molecules.hpp"

#include <array>

namespace fz = zept::fuzz;
namespace mc = zept::molecular_crystals;

namespace {
constexpr int unit = 31;
}

ZEPT_FUZZ_TARGET_OF(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = fz::scratch_file("molecule");
    const fz::Lines lines = fz::lines_of(fz::as_text(data, size));
    const int n = static_cast<int>(lines.size());
    mc::Molecule_Type mol;
    // Each block from the line after the one the last read ended on.
    for (int start = 1, blocks = 0; start <= n && blocks < 64; ++blocks) {
        int i = start;
        mc::read_molecule_in_var(lines, i, n, mol);
        start = std::max(i, start) + 1;
    }

    fz::write_file("molecule", fz::as_text(data, size));
    zept::io::open_file(unit, file, zept::io::Access::read);
    for (int blocks = 0; blocks < 4; ++blocks) mc::read_molecule_in_file(unit, mol);
    zept::io::rewind_unit(unit);
    std::array<zept::atom_typedef::Atom_Type, 4> atoms{};
    int natoms = 0;
    mc::read_free_atoms(unit, atoms, natoms);
    zept::io::close_unit(unit);

    mc::Molecular_Crystal_Type crystal;
    zept::io_formats::readn_set_xtal_structure_molcr(file, crystal);
    zept::io_formats::readn_set_xtal_qex_molec(lines, n, crystal);
    return 0;
}
