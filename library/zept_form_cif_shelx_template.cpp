// A SHELX-style instruction file for a structure: header instructions,
// symmetry, and the commands of a Patterson search, a direct-methods search
// or a least-squares refinement.
#include "zept_form_cif.hpp"
#include "zept_io.hpp"
#include "zept_string_util.hpp"

namespace zept::io_formats {

namespace {

// LATT: the lattice by its letter, negative for an acentric group.
int latt_code(const crystallographic_symmetry::Space_Group_Type& spg) {
    static constexpr std::string_view letters = "PIRFABC";
    const std::size_t k = letters.find(spg.lattice_letter[0]);
    const int n = k == std::string_view::npos ? 1 : static_cast<int>(k) + 1;
    return spg.centre_code == 1 ? -n : n;
}

}  // namespace

void write_shx_template(std::string_view filename, int code, std::string_view title, float lambda, int z,
                        const crystal_metrics::Cell_Type& celda,
                        const crystallographic_symmetry::Space_Group_Type& spg,
                        const atom_typedef::Atom_List_Type& atoms) {
    static const io::Format cell_record("(a,f8.5,3f8.4,3f7.3)");
    static const io::Format zerr_record("(a,i3,a,3f8.4,3f7.3)");
    static const io::Format latt_record("(a,i2)");
    static const io::Format atom_record("(a4,i3,4f11.5)");
    const int unit = detail::open_template(filename);

    io::write_record(unit, "TITL " + std::string(trim_right(title)));
    io::write_fmt(unit, cell_record, "CELL ", lambda, celda.cell, celda.angles);
    io::write_fmt(unit, zerr_record, "ZERR ", z, "     ", celda.cell_std, celda.angles_std);
    // The SYMM operators and LATT describe a group whose inversion centre
    // stands at the origin.
    if (spg.centre_code == 0) {
        io::write_record(unit, " ERROR: Origin not at -1 ");
        io::close_unit(unit);
        return;
    }
    io::write_fmt(unit, latt_record, "LATT ", latt_code(spg));
    for (int k = 2; k <= spg.num_reduced_ops; ++k)
        io::write_record(unit, "SYMM " + string_utilities::u_case(spg.op_symbols[static_cast<std::size_t>(k) - 1]));
    io::write_record(unit, "SFAC ");
    io::write_record(unit, "UNIT ");
    switch (code) {
    case 0: io::write_record(unit, "PATT "); break;
    case 1: io::write_record(unit, "TREF "); break;
    case 2:
        for (std::string_view r : {"L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2"}) io::write_record(unit, r);
        for (std::size_t k = 0; k < atom_typedef::held_atoms(atoms); ++k) {
            const auto& a = atoms.atoms[k];
            // The occupancy is written fixed: plus 10.
            io::write_fmt(unit, atom_record, a.label, 0, a.x, a.occ + 10.0F);
        }
        break;
    default: break;
    }
    io::write_record(unit, "HKLF 4");
    io::write_record(unit, "END ");
}

}  // namespace zept::io_formats
