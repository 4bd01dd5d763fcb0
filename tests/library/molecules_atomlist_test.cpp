// Molecules and molecular crystals as atom lists.
#include "molecule_fixture.hpp"
#include "zept_cryst_types.hpp"
#include "zept_molecules.hpp"

#include <gtest/gtest.h>

using namespace zept;
using namespace zept::molecular_crystals;
using zept::atom_typedef::Atom_List_Type;
using zept::crystal_metrics::Cell_Type;
using zept::test::make_molecule;

namespace {

Cell_Type cubic() { return zept::test::cell_of({10, 10, 10}, {90, 90, 90}); }

// A placed Cartesian molecule of three atoms.
Molecule_Type placed(const Vec3f& centre) {
    Molecule_Type m = make_molecule("C", {{0, 0, 0}, {1.5F, 0, 0}, {0, 1.5F, 0}}, {"Fe3+", "o", "C1"});
    m.in_crystal = true;
    m.centre_xyz = centre;
    m.rotation_type = "P";
    return m;
}

}  // namespace

TEST(MoleculeAtomList, FieldsOfEveryAtom) {
    const Cell_Type cell = cubic();
    Molecule_Type m = placed({0.5F, 0.25F, 0});
    m.atomic_numbers[0] = 26;
    m.coords_code[1] = {11, 21, 31};
    m.coords_code_num[1] = {1, 2, 3};
    m.biso[2] = 1.75F;
    m.biso_code[2] = 41;
    m.biso_code_num[2] = 4;
    m.occ[2] = 0.5F;
    m.occ_code[2] = 51;
    m.occ_code_num[2] = 5;
    const Molecule_Type before = m;
    Atom_List_Type list;
    list.natoms = 9;
    init_err_molec();
    molec_to_atomlist(m, list, std::nullopt, &cell);
    ASSERT_FALSE(err_molec) << err_molec_mess.trimmed();
    EXPECT_EQ(m.coords, before.coords);  // the molecule is not changed
    ASSERT_EQ(list.natoms, 3);
    const auto& a = list.atoms;
    EXPECT_EQ(a[0].label, "A1");
    EXPECT_EQ(a[0].chem_symbol, "Fe");
    EXPECT_EQ(a[0].sfac_symbol, "Fe3+");
    EXPECT_EQ(a[1].chem_symbol, "O");
    EXPECT_EQ(a[2].chem_symbol, "C");
    EXPECT_EQ(a[0].atomic_number, 26);
    EXPECT_EQ(a[0].x, (Vec3f{0.5F, 0.25F, 0}));
    EXPECT_EQ(a[1].x, (Vec3f{0.65F, 0.25F, 0}));
    EXPECT_EQ(a[1].x_code, (Vec3f{11, 21, 31}));  // codes as given, unconverted
    EXPECT_EQ(a[1].x_code_num, (Vec3i{1, 2, 3}));
    EXPECT_EQ(a[2].biso, 1.75F);
    EXPECT_EQ(a[2].biso_code, 41.0F);
    EXPECT_EQ(a[2].biso_code_num, 4);
    EXPECT_EQ(a[2].occ, 0.5F);
    EXPECT_EQ(a[2].occ_code, 51.0F);
    EXPECT_EQ(a[2].occ_code_num, 5);
    EXPECT_TRUE(a[2].active);
    EXPECT_EQ(a[2].mult, 1);
    EXPECT_EQ(a[2].u_type, "none");
    EXPECT_EQ(a[2].thermal_type, "isotr");
    EXPECT_TRUE(a[2].info.is_blank());
}

TEST(MoleculeAtomList, RequestedKindsAndTheCell) {
    const Cell_Type cell = cubic();
    Atom_List_Type list;
    // No conversion needed, no cell needed.
    Molecule_Type f = make_molecule("F", {{0.1F, 0.2F, 0.3F}});
    init_err_molec();
    molec_to_atomlist(f, list);
    EXPECT_FALSE(err_molec);
    EXPECT_EQ(list.atoms[0].x, (Vec3f{0.1F, 0.2F, 0.3F}));
    // Lower-case f converts nothing; leading blanks are passed over.
    Molecule_Type c = make_molecule("C", {{1, 2, 3}});
    molec_to_atomlist(c, list, "f");
    EXPECT_EQ(list.atoms[0].x, (Vec3f{1, 2, 3}));
    molec_to_atomlist(c, list, "  C");
    EXPECT_EQ(list.atoms[0].x, (Vec3f{1, 2, 3}));
    molec_to_atomlist(c, list, "S");
    EXPECT_NEAR(list.atoms[0].x[0], std::sqrt(14.0F), 1e-6F);
    // A Cartesian molecule asked for fractional coordinates without a cell.
    molec_to_atomlist(c, list);
    EXPECT_TRUE(err_molec);
    EXPECT_EQ(err_molec_mess.trimmed(), "You need the Cell_Type on this routine");
    EXPECT_EQ(list.natoms, 0);
    // A failed conversion leaves the list empty.
    init_err_molec();
    molec_to_atomlist(c, list, "F", &cell);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
    EXPECT_EQ(list.natoms, 0);
    EXPECT_TRUE(list.atoms.empty());
    // No atoms: an empty list and no error.
    init_err_molec();
    molec_to_atomlist(Molecule_Type{}, list, "C");
    EXPECT_FALSE(err_molec);
    EXPECT_EQ(list.natoms, 0);
    // A Z-matrix through every kind.
    Molecule_Type z = make_molecule("Z", {{0, 0, 0}, {1.5F, 0, 0}, {1.5F, 90, 0}});
    z.connectivity[2] = {1, 2, 0};
    molec_to_atomlist(z, list, "C");
    EXPECT_FALSE(err_molec);
    EXPECT_NEAR(list.atoms[2].x[1], 1.5F, 1e-6F);
    molec_to_atomlist(z, list, "Z");
    EXPECT_EQ(list.atoms[2].x, (Vec3f{1.5F, 90, 0}));
}

TEST(MoleculeAtomList, CrystalFreeAtomsThenPlacedMolecules) {
    Molecular_Crystal_Type x;
    x.crystal_cell = cubic();
    x.num_free_atoms = 2;
    x.free_atoms.resize(2);
    x.free_atoms[0].label = "Na1";
    x.free_atoms[1].label = "Cl1";
    x.free_atoms[1].x = {0.5F, 0.5F, 0.5F};
    x.num_molecules = 3;
    x.molecules = {placed({0.1F, 0.1F, 0.1F}), placed({0.6F, 0.6F, 0.6F}), placed({0, 0, 0})};
    x.molecules[2].in_crystal = false;  // not in the crystal: no atoms there
    Atom_List_Type list;
    init_err_molec();
    molcrys_to_atomlist(x, list);
    ASSERT_FALSE(err_molec) << err_molec_mess.trimmed();
    ASSERT_EQ(list.natoms, 8);
    EXPECT_EQ(list.atoms[0].label, "Na1");
    EXPECT_EQ(list.atoms[1].x, (Vec3f{0.5F, 0.5F, 0.5F}));
    EXPECT_EQ(list.atoms[2].x, (Vec3f{0.1F, 0.1F, 0.1F}));
    EXPECT_EQ(list.atoms[6].x, (Vec3f{0.75F, 0.6F, 0.6F}));
    EXPECT_EQ(list.atoms[7].label, "A3");

    // A molecule that fails stops the list there; the rest stays at the defaults.
    x.molecules[1].coordinates_type = "Q";
    x.molecules[0].coordinates_type = "S";
    x.molecules[0].coords = {{0, 0, 0}, {1, 90, 0}, {1, 90, 90}};
    x.molecules[0].in_crystal = true;
    x.molecules[2].in_crystal = true;
    x.molecules[2].coordinates_type = "C";
    x.molecules[2].euler_set = true;  // a zero matrix: still converts
    init_err_molec();
    molcrys_to_atomlist(x, list);
    EXPECT_FALSE(err_molec);
    ASSERT_EQ(list.natoms, 11);
    // Spherical (1, 90, 90) is (0, 1, 0) from the centre; kind Q is taken as it stands.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(list.atoms[4].x[i], (Vec3f{0.1F, 0.2F, 0.1F})[i], 1e-7F);
    EXPECT_EQ(list.atoms[6].x, (Vec3f{1.5F, 0, 0}));
    EXPECT_EQ(list.atoms[10].x, (Vec3f{0, 0, 0}));
    detail::fail("earlier failure");
    molcrys_to_atomlist(x, list);
    EXPECT_EQ(list.natoms, 11);
    EXPECT_TRUE(list.atoms[2].label.is_blank());  // stopped before the first molecule's atoms
    EXPECT_EQ(list.atoms[1].label, "Cl1");
}
