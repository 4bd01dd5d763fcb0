// Listings of molecules, free atoms and molecular crystals, against the
// records gfortran writes with the same formats (tools/gen_molecules_listing.f90).
#include "unit_records.hpp"
#include "zept_cryst_types.hpp"
#include "zept_molecules.hpp"
#include "zept_symmetry.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace zept;
using namespace zept::molecular_crystals;
using zept::test::records_of;

namespace {

std::vector<std::string> golden(const std::string& name) {
    return zept::test::file_text_lines(std::string(ZEPT_TEST_DATA) + "/molecules/" + name);
}

// The molecule of the listings, with the literals of the generator.
Molecule_Type listed(std::string_view name, std::string_view type, bool placed, std::string_view rotation,
                     std::string_view flags, int n) {
    Molecule_Type m;
    init_molecule(m, n);
    m.name = name;
    m.coordinates_type = type;
    m.in_crystal = placed;
    m.rotation_type = rotation;
    m.thermal_flags = flags;
    m.centre_xyz = {0.25F, 0.5F, 0.125F};
    m.centre_xyz_code = {11, 0, 0};
    m.orientation = {30, 45.5F, -60};
    m.orientation_code = {0, 21, 0};
    m.t_tensor = {0.01F, 0.02F, 0.03F, 0.001F, -0.002F, 0.003F};
    m.t_tensor_code = {1, 2, 3, 4, 5, 6};
    m.l_tensor = {1.5F, 2.5F, 3.5F, -0.25F, 0.125F, 0};
    m.l_tensor_code = {0, 0, 0, 0, 0, 7};
    m.s_tensor = {{{0.1F, 0.2F, 0.3F}, {0.4F, 0.5F, 0.6F}, {0.7F, 0.8F, 0.9F}}};
    m.s_tensor_code = {{{11, 12, 13}, {14, 15, 16}, {17, 18, 19}}};
    m.euler_matrix = {{{0.5F, 0.25F, 1.0F}, {-0.75F, 0.875F, 0.0F}, {0.125F, -0.5F, -0.0625F}}};
    const char* labels[3] = {"C1", "C2", "X1"};
    const char* symbols[3] = {"C", "C", placed ? "ZE" : "DU"};
    const Vec3f xyz[3] = {{1.39F, 0, 0}, {0.695F, 1.2038F, -0.25F}, {5, 5, 5}};
    const Vec3i conn[3] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
    const float biso[3] = {1.5F, 2.25F, 0.5F}, occ[3] = {1.0F, 0.5F, 1.0F};
    for (int i = 0; i < n; ++i) {
        m.atom_labels[i] = labels[i];
        m.atom_symbols[i] = symbols[i];
        m.coords[i] = xyz[i];
        m.connectivity[i] = conn[i];
        m.biso[i] = biso[i];
        m.occ[i] = occ[i];
    }
    if (n >= 2) {
        m.biso_code[0] = 0.00002F;
        m.coords_code[1] = {31, 0, 0};
        m.occ_code[1] = 41;
    }
    return m;
}

std::vector<atom_typedef::Atom_Type> free_atoms() {
    std::vector<atom_typedef::Atom_Type> a(3);
    a[0].label = "Na1_long";
    a[0].chem_symbol = "Na";
    a[0].x = {0.125F, 0.25F, -0.5F};
    a[0].occ = 1.0F;
    a[0].biso = 0.75F;
    a[1].label = "Cl1";
    a[1].chem_symbol = "Cl";
    a[1].x = {0.5F, 0.5F, 0.5F};
    a[1].occ = 0.5F;
    a[1].biso = 12345.6F;
    a[2].label = "Never";
    return a;
}

}  // namespace

TEST(MoleculeListing, PlacedMolecule) {
    const Molecule_Type m = listed("Benzene ring", "C", true, "E", "TLS", 3);
    EXPECT_EQ(records_of([&m](int u) { write_molecule(m, u); }), golden("listing_placed.txt"));
}

TEST(MoleculeListing, PlainMoleculesAndEveryKind) {
    // In a plain listing DU is left out of the centre, ZE in a placed one;
    // "e" is no Euler type and "t" and "s" switch no tensor on; no centre for
    // Z-matrices and unknown kinds; 0/0 is NaN.
    const std::vector<Molecule_Type> ms{listed("Pair", "f", false, "E", "TLS", 3), listed("", "Z", true, "e", "tLs", 2),
                                        listed("Odd", "Q", false, "P", "", 2), listed("Empty", "c", false, "P", "", 0)};
    EXPECT_EQ(records_of([&ms](int u) {
                  for (const auto& m : ms) write_molecule(m, u);
              }),
              golden("listing_plain.txt"));
}

TEST(MoleculeListing, FreeAtoms) {
    const auto a = free_atoms();
    EXPECT_EQ(records_of([&a](int u) { write_free_atoms(a, 2, u); }), golden("listing_free_atoms.txt"));
    // A count beyond the array lists what it holds.
    EXPECT_EQ(records_of([&a](int u) { write_free_atoms(std::span(a).first(2), 5, u); }).size(), 7U);
}

TEST(MoleculeListing, CrystalIsTheSumOfItsParts) {
    Molecular_Crystal_Type x;
    crystal_metrics::set_crystal_cell({5, 6, 7}, {90, 100, 90}, x.crystal_cell);
    crystallographic_symmetry::set_spacegroup("P 1 21/c 1", x.space_group);
    const auto atoms = free_atoms();
    x.num_free_atoms = 2;
    x.free_atoms.assign(atoms.begin(), atoms.begin() + 2);
    x.num_molecules = 2;
    x.molecules = {listed("Benzene ring", "C", true, "E", "TLS", 3), listed("Pair", "f", false, "E", "TLS", 3)};

    std::vector<std::string> want{"", "", "      Molecular Crystal Information  ", "      ----------------------------- ", " "};
    auto add = [&want](const std::vector<std::string>& r) { want.insert(want.end(), r.begin(), r.end()); };
    add(records_of([&x](int u) { crystal_metrics::write_crystal_cell(x.crystal_cell, u); }));
    add({" ", " "});
    add(records_of([&x](int u) { crystallographic_symmetry::write_spacegroup(x.space_group, u); }));
    add({" ", " "});
    add(golden("listing_free_atoms.txt"));
    add({" ", " "});
    add(golden("listing_placed.txt"));
    add({" ", " "});
    const auto plain = golden("listing_plain.txt");
    add(std::vector<std::string>(plain.begin(), plain.begin() + 17));
    add({" "});
    EXPECT_EQ(records_of([&x](int u) { write_molecular_crystal(x, u); }), want);

    // Nothing but the cell and the group.
    Molecular_Crystal_Type empty;
    const auto r = records_of([&empty](int u) { write_molecular_crystal(empty, u); });
    EXPECT_EQ(r.back(), " ");
    EXPECT_EQ(r.size(), 5U + records_of([&empty](int u) { crystal_metrics::write_crystal_cell(empty.crystal_cell, u); }).size() +
                            2U + records_of([&empty](int u) { crystallographic_symmetry::write_spacegroup(empty.space_group, u); }).size() + 1U);
}
