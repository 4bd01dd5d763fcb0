// A SHELX-style instruction file for a structure: header instructions,
// symmetry, and the commands of a Patterson search, a direct-methods search
// or a least-squares refinement.
#include "zept_form_cif.hpp"
#include "zept_io.hpp"
#include "zept_string_util.hpp"

#include <string>

namespace zept::io_formats {

namespace {

// LATT: the lattice by its letter, negative for an acentric group.
int latt_code(const crystallographic_symmetry::Space_Group_Type& spg) {
    static constexpr std::string_view letters = "PIRFABC";
    const std::size_t k = letters.find(spg.lattice_letter[0]);
    const int n = k == std::string_view::npos ? 1 : static_cast<int>(k) + 1;
    return spg.centre_code == 1 ? -n : n;
}

// The six constants (or their s.u.) in the CELL columns: lengths F8.4 from
// column 14, angles F7.3 from column 38.  A value too wide for its columns
// widens the record rather than running into the one before it.
void put_constants(std::string& r, const Vec3f& lengths, const Vec3f& angles) {
    for (std::size_t k = 0; k < 3; ++k) io::put_fixed(r, 14 + 8 * k, 8, 4, lengths[k]);
    for (std::size_t k = 0; k < 3; ++k) io::put_fixed(r, 38 + 7 * k, 7, 3, angles[k]);
}

}  // namespace

void write_shx_template(std::string_view filename, int code, std::string_view title, float lambda, int z,
                        const crystal_metrics::Cell_Type& celda,
                        const crystallographic_symmetry::Space_Group_Type& spg,
                        const atom_typedef::Atom_List_Type& atoms) {
    static const io::Format latt_record("(a,i2)");
    const int unit = detail::open_template(filename);

    io::write_record(unit, "TITL " + std::string(trim_right(title)));
    std::string r = "CELL ";
    io::put_fixed(r, 6, 8, 5, lambda);
    put_constants(r, celda.cell, celda.angles);
    io::write_record(unit, r);
    r = "ZERR ";
    io::put_integer(r, 6, 3, z);
    put_constants(r, celda.cell_std, celda.angles_std);
    io::write_record(unit, r);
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
        for (std::string_view c : {"L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2"}) io::write_record(unit, c);
        for (std::size_t k = 0; k < atom_typedef::held_atoms(atoms); ++k) {
            const auto& a = atoms.atoms[k];
            // Label (4 characters), SFAC number 0, x, y, z and the occupancy
            // written fixed (plus 10), in 11 columns each from column 8.
            r.assign(a.label.view().substr(0, 4));
            io::put_integer(r, 5, 3, 0);
            for (std::size_t i = 0; i < 3; ++i) io::put_fixed(r, 8 + 11 * i, 11, 5, a.x[i]);
            io::put_fixed(r, 41, 11, 5, a.occ + 10.0F);
            io::write_record(unit, r);
        }
        break;
    default: break;
    }
    io::write_record(unit, "HKLF 4");
    io::write_record(unit, "END ");
}

}  // namespace zept::io_formats
