// Empirical formulae of molecules, molecular crystals and atom lists.
#include "zept_chem_scatt.hpp"
#include "zept_io.hpp"
#include "zept_molecules.hpp"
#include "zept_string_util.hpp"

#include <array>
#include <string>

namespace zept::molecular_crystals {

namespace ct = scattering_chemical_tables;
namespace su = string_utilities;

namespace {

// Counts atoms by element row between the fill and the release of the
// element table.
class Element_Count {
public:
    Element_Count() { ct::set_chem_info(); }
    Element_Count(const Element_Count&) = delete;
    Element_Count& operator=(const Element_Count&) = delete;
    ~Element_Count() { ct::remove_chem_info(); }

    // Counts the first row whose symbol equals the two characters of `key`
    // upper-cased; a key that matches no row is not counted.
    void add(std::string_view key) {
        const std::string k = su::u_case(padded(key.substr(0, std::min<std::size_t>(2, key.size())), 2));
        const std::size_t rows = std::min<std::size_t>(ct::chem_info.size(), counts_.size());
        for (std::size_t j = 0; j < rows; ++j)
            if (ct::chem_info[j].symbol.view() == k) {
                ++counts_[j];
                return;
            }
    }

    // "H6C2O1" in row order, and the summed weight.
    void write(TextRef formula, float* mol_weight) const {
        std::string text;
        float weight = 0.0F;
        static const io::Format count_format("(i5)");
        for (std::size_t j = 0; j < counts_.size() && j < ct::chem_info.size(); ++j) {
            if (counts_[j] == 0) continue;
            const Text<2>& s = ct::chem_info[j].symbol;
            text += s[0];
            if (s[1] != blank) text += su::l_case(s.view().substr(1, 1));
            text += trim_left(io::format_line(count_format, counts_[j]));
            weight += static_cast<float>(counts_[j]) * ct::chem_info[j].atomic_weight;
        }
        formula = text;
        if (mol_weight) *mol_weight = weight;
    }

private:
    std::array<std::int32_t, ct::num_chem_info> counts_{};
};

// The start shared by the three: a blank formula, and a zero weight when
// there is nothing to count.
bool nothing_to_count(bool empty, TextRef formula, float* mol_weight) {
    formula.clear();
    if (empty && mol_weight) *mol_weight = 0.0F;
    return empty;
}

}  // namespace

void empiric_formula_molec(const Molecule_Type& molecule, TextRef formula, float* mol_weight) {
    if (nothing_to_count(molecule.natoms < 1, formula, mol_weight)) return;
    Element_Count count;
    const std::size_t n = held_atoms(molecule);
    for (std::size_t i = 0; i < n; ++i) {
        Text<2> symbol;
        ct::get_chemsymb(molecule.atom_symbols[i], symbol);
        count.add(symbol);
    }
    count.write(formula, mol_weight);
}

void empiric_formula_molcrys(const Molecular_Crystal_Type& molcrys, TextRef formula, float* mol_weight) {
    if (nothing_to_count(molcrys.num_free_atoms < 1 && molcrys.num_molecules < 1, formula, mol_weight)) return;
    Element_Count count;
    const std::size_t nfree = held_free_atoms(molcrys);
    for (std::size_t i = 0; i < nfree; ++i) count.add(molcrys.free_atoms[i].chem_symbol);
    // Molecule symbols as they stand: no left adjustment, no charge dropped.
    const std::size_t nmol = held_molecules(molcrys);
    for (std::size_t k = 0; k < nmol; ++k) {
        const Molecule_Type& m = molcrys.molecules[k];
        const std::size_t n = held_atoms(m);
        for (std::size_t j = 0; j < n; ++j) count.add(m.atom_symbols[j]);
    }
    count.write(formula, mol_weight);
}

void empiric_formula_fatom(const atom_typedef::Atom_List_Type& atom_list, TextRef formula, float* mol_weight) {
    if (nothing_to_count(atom_list.natoms < 1, formula, mol_weight)) return;
    Element_Count count;
    const std::size_t n = atom_typedef::held_atoms(atom_list);
    for (std::size_t i = 0; i < n; ++i) count.add(atom_list.atoms[i].chem_symbol);
    count.write(formula, mol_weight);
}

}  // namespace zept::molecular_crystals
