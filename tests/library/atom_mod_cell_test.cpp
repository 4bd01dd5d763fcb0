// Atoms of a unit cell: allocation of the record, copies to and from atom
// lists, pair labels.
#include "zept_atom_mod.hpp"

#include <gtest/gtest.h>

namespace at = zept::atom_typedef;

// Atom capacity is the product of the two counts in every case (4 by 8 is 32, 2 by 3 is 6, 0 by 4
// is 0); the neighbour capacity equals that product at distances 3 and -4 and rises to 70 and 120
// at 5 and 6.
TEST(AtomsCell, CapacitiesFollowTheAtomCountAndTheCloseProximityEstimate) {
    struct Case { int n, m; float dmax; int big_n, big_m; };
    for (const Case& c : {Case{4, 8, 3.0F, 32, 32}, Case{1, 1, 5.0F, 1, 70}, Case{1, 1, 6.0F, 1, 120},
                          Case{2, 3, -4.0F, 6, 6}, Case{0, 4, 0.0F, 0, 0}}) {
        at::Atoms_Cell_Type ac;
        at::allocate_atoms_cell(c.n, c.m, c.dmax, ac);
        EXPECT_EQ(ac.natoms, c.big_n);
        EXPECT_EQ(ac.max_atoms, c.big_n);
        EXPECT_EQ(ac.max_neighbours, c.big_m) << c.dmax;
        const auto nm = static_cast<std::size_t>(c.big_n) * static_cast<std::size_t>(c.big_m);
        EXPECT_EQ(ac.labels.size(), static_cast<std::size_t>(c.big_n));
        EXPECT_EQ(ac.spare_c.size(), static_cast<std::size_t>(c.big_n));
        EXPECT_EQ(ac.neighbour_translation.size(), nm);
        EXPECT_EQ(ac.pair_labels.size(), nm);
        EXPECT_TRUE(ac.allocated);
    }
}

TEST(AtomsCell, ReallocationKeepsTheShapesAndClearsEverything) {
    at::Atoms_Cell_Type ac;
    at::allocate_atoms_cell(2, 2, 3.0F, ac);
    ac.labels[3] = "Fe1_1";
    ac.xyz[0] = {1, 2, 3};
    ac.neighbour_index[ac.nb(3, 3)] = 7;
    ac.pair_labels.back() = "Fe  O   ";
    ac.num_pairs = 5;
    // Reallocating a record that is still allocated keeps its four-atom arrays, records the new
    // atom count of 20 and a neighbour capacity of 15, and blanks or zeroes every stored entry.
    at::allocate_atoms_cell(5, 4, 9.0F, ac);
    EXPECT_EQ(ac.natoms, 20);  // beyond the kept capacity
    EXPECT_EQ(ac.max_atoms, 4);
    EXPECT_EQ(ac.max_neighbours, 15);
    EXPECT_EQ(ac.labels.size(), 4U);
    EXPECT_TRUE(ac.labels[3].is_blank());
    EXPECT_EQ(ac.xyz[0], (zept::Vec3f{}));
    EXPECT_EQ(ac.neighbour_index[ac.nb(3, 3)], 0);
    EXPECT_TRUE(ac.pair_labels.back().is_blank());
    EXPECT_EQ(ac.num_pairs, 5);

    // Release empties the arrays and clears the flag; natoms and num_pairs keep their last values.
    at::deallocate_atoms_cell(ac);
    EXPECT_FALSE(ac.allocated);
    EXPECT_TRUE(ac.labels.empty() && ac.pair_distances.empty());
    EXPECT_EQ(ac.natoms, 20);
    EXPECT_EQ(ac.num_pairs, 5);
    at::allocate_atoms_cell(5, 4, 0.0F, ac);  // released, it takes the new size
    EXPECT_EQ(ac.max_atoms, 20);
    EXPECT_EQ(ac.labels.size(), 20U);
}

TEST(AtomsCell, ListToCellAndBack) {
    at::Atom_List_Type a;
    at::allocate_atom_list(2, a);
    a.atoms[0].label = "Cu1_4";
    a.atoms[0].x = {0.1F, -0.2F, 1.3F};
    a.atoms[0].spare_c[4] = 2.5F;
    a.atoms[0].charge = 2.0F;  // not carried
    a.atoms[1].label = "O2_1";
    a.atoms[1].x = {0.5F, 0.5F, 0.5F};

    at::Atoms_Cell_Type ac;
    // Capacity three holds both list atoms, so natoms follows the list's count of 2.
    at::allocate_atoms_cell(1, 3, 0.0F, ac);
    at::atom_list_to_cell(a, ac);
    EXPECT_EQ(ac.natoms, 2);
    EXPECT_EQ(ac.labels[0], "Cu1_4");
    EXPECT_EQ(ac.xyz[0], a.atoms[0].x);
    EXPECT_EQ(ac.spare_c[0][4], 2.5F);
    EXPECT_EQ(ac.charge[0], 0.0F);
    ac.moment[1] = 3.5F;

    at::Atom_List_Type b;
    at::allocate_atom_list(3, b);
    b.atoms[0].occ = 0.25F;
    b.atoms[0].biso = 2.0F;
    b.atoms[0].mult = 4;
    b.atoms[0].atomic_number = 29;
    b.atoms[0].info = "kept";
    // Copying back sets natoms and rewrites the first two entries: label, position, spare values
    // and moment come from the cell, the chemical symbol is the label's first two characters
    // (Cu1_4 gives Cu, O2_1 gives O2), occupancy and mult become 1, biso and atomic number 0, and
    // info is untouched.
    at::atoms_cell_to_list(ac, b);
    EXPECT_EQ(b.natoms, 2);
    EXPECT_EQ(b.atoms.size(), 3U);  // nothing allocated or released
    EXPECT_EQ(b.atoms[0].label, "Cu1_4");
    EXPECT_EQ(b.atoms[0].chem_symbol, "Cu");
    EXPECT_EQ(b.atoms[1].chem_symbol, "O2");
    EXPECT_EQ(b.atoms[0].x, a.atoms[0].x);
    EXPECT_EQ(b.atoms[0].spare_c[4], 2.5F);
    EXPECT_EQ(b.atoms[0].occ, 1.0F);
    EXPECT_EQ(b.atoms[0].biso, 0.0F);
    EXPECT_EQ(b.atoms[0].mult, 1);
    EXPECT_EQ(b.atoms[0].atomic_number, 0);
    EXPECT_EQ(b.atoms[0].charge, 0.0F);
    EXPECT_EQ(b.atoms[1].moment, 3.5F);
    EXPECT_EQ(b.atoms[0].info, "kept");
}

TEST(AtomsCell, CopiesStopAtTheRoomTheyAreGiven) {
    at::Atom_List_Type a;
    at::allocate_atom_list(5, a);
    // The label's digit picks the slot: C1 goes to atom 0, C5 to atom 4.
    for (const char* l : {"C1", "C2", "C3", "C4", "C5"}) a.atoms[static_cast<std::size_t>(l[1] - '1')].label = l;
    at::Atoms_Cell_Type ac;
    at::allocate_atoms_cell(1, 2, 0.0F, ac);
    // The cell's room for two caps the copy, so only C1 and C2 arrive.
    at::atom_list_to_cell(a, ac);
    EXPECT_EQ(ac.natoms, 2);
    EXPECT_EQ(ac.labels[1], "C2");

    ac.natoms = 9;  // claims more than it holds
    at::Atom_List_Type b;
    at::allocate_atom_list(1, b);
    // The list's single slot caps the copy even though natoms claims nine.
    at::atoms_cell_to_list(ac, b);
    EXPECT_EQ(b.natoms, 1);
    EXPECT_EQ(b.atoms[0].label, "C1");

    // A record never allocated receives nothing and reports zero atoms.
    at::Atoms_Cell_Type released;
    at::atom_list_to_cell(a, released);
    EXPECT_EQ(released.natoms, 0);
}

// Each stem, the label before any underscore, is cut or blank-padded to four characters and the
// two join into eight, so a leading underscore leaves four blanks.
TEST(AtomsCell, PairLabelsHoldTheStemsOfBothAtoms) {
    struct Case { const char* a; const char* b; const char* label; };
    for (const Case& c : {Case{"O1_2", "C12_5", "O1  C12 "}, Case{"Fe1", "O3_1", "Fe1 O3  "},
                          Case{"_3", "Na", "    Na  "}, Case{"Carbon1_1", "Hydrogen", "CarbHydr"},
                          Case{"Ca", "O", "Ca  O   "}})
        EXPECT_EQ(at::wrt_lab(c.a, c.b).view(), c.label) << c.a << " " << c.b;
}

// The two stems must match the pair's halves, in either order; the cases expect a shorter stem to
// match the start of a half (O with O1, C1 with C12), labels without an underscore not to match,
// and two O1 atoms not to make the pair.
TEST(AtomsCell, PairLabelsMatchStemsInEitherOrder) {
    const zept::Text<8> pair = at::wrt_lab("O1_2", "C12_5");
    struct Case { const char* a; const char* b; bool same; };
    for (const Case& c : {Case{"O1_7", "C12_3", true}, Case{"C12_3", "O1_7", true}, Case{"O_1", "C12_3", true},
                          Case{"O1_7", "C1_3", true}, Case{"O2_7", "C12_3", false}, Case{"O1", "C12_3", false},
                          Case{"O1_7", "C12", false}, Case{"O1_1", "O1_2", false}})
        EXPECT_EQ(at::equiv_atm(c.a, c.b, pair), c.same) << c.a << " " << c.b;

    // Long stems compare on the four characters the label keeps.
    EXPECT_TRUE(at::equiv_atm("Carbon1_1", "Hydrogen_4", at::wrt_lab("Carbon1_1", "Hydrogen_4")));
    // A blank first half matches the empty stem of a label that starts with the underscore.
    EXPECT_TRUE(at::equiv_atm("_1", "Na_2", "    Na  "));
}
