// Empirical formulae and weights of molecules, molecular crystals and atom
// lists.
#include "molecule_fixture.hpp"
#include "zept_chem_scatt.hpp"
#include "zept_molecules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zept;
using namespace zept::molecular_crystals;
namespace ct = zept::scattering_chemical_tables;

namespace {

Molecule_Type of_symbols(const std::vector<std::string>& symbols) {
    return zept::test::make_molecule("C", std::vector<Vec3f>(symbols.size(), Vec3f{0, 0, 0}), symbols);
}

// The weight of the element table's row of atomic number z.
float weight(int row) {
    ct::set_chem_info();
    const float w = ct::chem_info[static_cast<std::size_t>(row) - 1].atomic_weight;
    ct::remove_chem_info();
    return w;
}

}  // namespace

TEST(MoleculeFormula, KnownMolecules) {
    struct Case {
        std::vector<std::string> symbols;
        std::string formula;
    };
    const Case cases[] = {
        {{"C"}, "C1"},
        {{"C", "H", "H", "H", "H"}, "H4C1"},
        {{"C", "D", "D", "D", "D"}, "C1D4"},
        {{"C1", "C2", "O1", "H1", "H2", "H3", "H4", "H5", "H6"}, "H6C2O1"},  // ethanol
        {{"fe", "Fe3+", " o", "O2-", "O"}, "O3Fe2"},
        {{"ZE", "KU", "HA", "BS"}, "Ku1Ha1Bs1Ze1"},
        {{"XX", "C"}, "C1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Text<40> formula = "old";
        float w = -1.0F;
        empiric_formula_molec(of_symbols(c.symbols), formula, &w);
        EXPECT_EQ(formula.trimmed(), c.formula);
        EXPECT_TRUE(ct::chem_info.empty());  // released again
    }
    // Weights summed in row order: H6 C2 O1.
    Text<40> formula;
    float w = 0.0F;
    empiric_formula_molec(of_symbols({"C", "C", "O", "H", "H", "H", "H", "H", "H"}), formula, &w);
    const float want = 6.0F * weight(1) + 2.0F * weight(6) + 1.0F * weight(8);
    EXPECT_EQ(w, want);
    EXPECT_NEAR(w, 46.07F, 0.01F);
    // A short text keeps the start; the weight still counts every atom.
    Text<4> short_text;
    float w2 = 0.0F;
    empiric_formula_molec(of_symbols({"C", "C", "O", "H", "H", "H", "H", "H", "H"}), short_text, &w2);
    EXPECT_EQ(short_text.view(), "H6C2");
    EXPECT_EQ(w2, want);
    // Counts above 99999 are asterisks.
    std::string big(12, ' ');
    empiric_formula_molec(of_symbols(std::vector<std::string>(100000, "C")), big);
    EXPECT_EQ(big, "C*****      ");
}

TEST(MoleculeFormula, NothingToCountLeavesTheTableAlone) {
    ct::set_chem_info();
    Text<10> formula = "old";
    float w = 5.0F;
    empiric_formula_molec(Molecule_Type{}, formula, &w);
    EXPECT_TRUE(formula.is_blank());
    EXPECT_EQ(w, 0.0F);
    EXPECT_FALSE(ct::chem_info.empty());
    // Symbols that match no row: the table is filled and released.
    w = 5.0F;
    empiric_formula_molec(of_symbols({"XX", "Q"}), formula, &w);
    EXPECT_TRUE(formula.is_blank());
    EXPECT_EQ(w, 0.0F);
    EXPECT_TRUE(ct::chem_info.empty());
    // A crystal of empty molecules is something to count, that counts nothing.
    ct::set_chem_info();
    Molecular_Crystal_Type x;
    x.num_molecules = 2;
    x.molecules.resize(2);
    empiric_formula_molcrys(x, formula);
    EXPECT_TRUE(formula.is_blank());
    EXPECT_TRUE(ct::chem_info.empty());
}

TEST(MoleculeFormula, CrystalsAndAtomLists) {
    Molecular_Crystal_Type x;
    x.num_free_atoms = 2;
    x.free_atoms.resize(2);
    x.free_atoms[0].chem_symbol = "Na";
    x.free_atoms[1].chem_symbol = "cl";
    x.num_molecules = 1;
    // Molecule symbols count by their first two characters as they stand:
    // C1, a leading blank and O2- match no row.
    x.molecules = {of_symbols({"C", "C1", " C", "FE+3", "O2-", "H"})};
    Text<40> formula;
    float w = 0.0F;
    empiric_formula_molcrys(x, formula, &w);
    EXPECT_EQ(formula.trimmed(), "H1C1Na1Cl1Fe1");
    EXPECT_EQ(w, 1.0F * weight(1) + 1.0F * weight(6) + 1.0F * weight(11) + 1.0F * weight(17) + 1.0F * weight(26));

    atom_typedef::Atom_List_Type list;
    atom_typedef::allocate_atom_list(3, list);
    list.atoms[0].chem_symbol = "Si";
    list.atoms[1].chem_symbol = "O";
    list.atoms[2].chem_symbol = "o";
    empiric_formula_fatom(list, formula, &w);
    EXPECT_EQ(formula.trimmed(), "O2Si1");
    list.natoms = 0;
    empiric_formula_fatom(list, formula, &w);
    EXPECT_TRUE(formula.is_blank());
    EXPECT_EQ(w, 0.0F);
}
