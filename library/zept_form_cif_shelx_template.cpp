// A SHELX-style instruction file for a structure: header instructions,
// symmetry, and the commands of a Patterson search, a direct-methods search
// or a least-squares refinement.
#include "zept_form_cif.hpp"
#include "zept_io.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

namespace zept::io_formats {

namespace {

namespace cs = crystallographic_symmetry;
using detail::fail;

// The lattice of LATT (1 P, 2 I, 3 R obverse, 4 F, 5 A, 6 B, 7 C) whose
// centrings are exactly the group's; 0 when none is (a reverse R, an
// unconventional lattice), since SHELX knows no other.
int lattice_number(const cs::Space_Group_Type& spg, Text<1>& letter) {
    static constexpr std::string_view letters = "PIRFABC";
    static constexpr std::array<int, 7> points = {1, 2, 3, 4, 2, 2, 2};
    const int n = spg.num_lattice_points;
    if (n < 1 || n > cs::max_lattice_points) return 0;
    const std::span<const Vec3f> centrings(spg.centring_vectors.data() + 1, static_cast<std::size_t>(n - 1));
    cs::get_lattice_type(n - 1, centrings, letter);
    const std::size_t k = letters.find(letter[0]);
    if (k == std::string_view::npos || points[k] != n) return 0;
    for (const Vec3f& v : centrings)
        if (!cs::lattice_trans(v, letter.view())) return 0;
    return static_cast<int>(k) + 1;
}

// The operators a SHELX file lists, as indices into the group's: one of each
// coset of the lattice translations after the identity, and with an
// inversion at the origin (LATT positive) not the inversion images either.
// Empty, with `latt` 0, when the format cannot hold the group.
std::vector<std::size_t> symm_cards(const cs::Space_Group_Type& spg, int& latt) {
    Text<1> letter;
    latt = lattice_number(spg, letter);
    const int m = spg.multiplicity;
    if (latt == 0 || m < 1 || m > cs::max_ops || m % spg.num_lattice_points != 0) {
        latt = 0;
        return {};
    }
    const auto ops = std::span(spg.ops).first(static_cast<std::size_t>(m));
    const cs::Sym_Op_Type identity{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {}};
    const cs::Sym_Op_Type inversion{{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {}};
    const bool centred_at_origin = std::any_of(
        ops.begin(), ops.end(), [&](const cs::Sym_Op_Type& g) { return cs::equiv_symop(g, inversion, letter.view()); });
    // Whether g is implied by an operator kept, by the lattice or the inversion.
    std::vector<cs::Sym_Op_Type> implied{identity};
    if (centred_at_origin) implied.push_back(inversion);
    std::vector<std::size_t> cards;
    for (std::size_t k = 0; k < ops.size(); ++k) {
        const cs::Sym_Op_Type& g = ops[k];
        if (std::any_of(implied.begin(), implied.end(),
                        [&](const cs::Sym_Op_Type& h) { return cs::equiv_symop(g, h, letter.view()); }))
            continue;
        cards.push_back(k);
        implied.push_back(g);
        if (centred_at_origin) implied.push_back(cs::product_symop(inversion, g));
    }
    // A record whose operators are no group of its lattice lists too few or too many.
    const std::size_t cosets = static_cast<std::size_t>(m / spg.num_lattice_points / (centred_at_origin ? 2 : 1));
    if (cards.size() + 1 != cosets) {
        latt = 0;
        return {};
    }
    if (!centred_at_origin) latt = -latt;
    return cards;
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
    init_err_form();
    int latt = 0;
    const std::vector<std::size_t> cards = symm_cards(spg, latt);
    const int unit = detail::open_template(filename);
    // A group SHELX cannot hold leaves the file empty: any LATT and SYMM
    // would read as another group.
    if (latt == 0) {
        io::close_unit(unit);
        const std::string_view hall = spg.hall_symbol.trimmed();
        return fail(" => No SHELX file: LATT and SYMM cannot give the space group ",
                    spg.multiplicity < 1 ? std::string_view("(no operators)") : hall);
    }

    io::write_record(unit, "TITL " + std::string(trim_right(title)));
    std::string r = "CELL ";
    io::put_fixed(r, 6, 8, 5, lambda);
    put_constants(r, celda.cell, celda.angles);
    io::write_record(unit, r);
    r = "ZERR ";
    io::put_integer(r, 6, 3, z);
    put_constants(r, celda.cell_std, celda.angles_std);
    io::write_record(unit, r);
    io::write_fmt(unit, latt_record, "LATT ", latt);
    for (const std::size_t k : cards) io::write_record(unit, "SYMM " + string_utilities::u_case(spg.op_symbols[k]));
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
