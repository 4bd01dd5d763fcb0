// Molecule blocks read from line arrays and from units: every coordinate
// kind, MOLEX placements with their tensors, and blocks that do not read.
#include "form_lines.hpp"
#include "molecule_fixture.hpp"
#include "unit_records.hpp"
#include "zept_io.hpp"
#include "zept_molecules.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zept;
using namespace zept::molecular_crystals;
using zept::test::parsed;
using zept::test::Lines;
using zept::test::lines_of;

namespace {

// Reads a block from lines 1 to the end of `l`.
Molecule_Type read_lines(const Lines& l, int* n_ini = nullptr) {
    int ini = 1;
    Molecule_Type m;
    read_molecule_in_var(l, ini, static_cast<int>(l.size()), m);
    if (n_ini) *n_ini = ini;
    return m;
}

void expect_same(const Molecule_Type& a, const Molecule_Type& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.natoms, b.natoms);
    EXPECT_EQ(a.in_crystal, b.in_crystal);
    EXPECT_EQ(a.connectivity_ok, b.connectivity_ok);
    EXPECT_EQ(a.coordinates_type, b.coordinates_type);
    EXPECT_EQ(a.rotation_type, b.rotation_type);
    EXPECT_EQ(a.thermal_flags, b.thermal_flags);
    EXPECT_EQ(a.centre_xyz, b.centre_xyz);
    EXPECT_EQ(a.orientation, b.orientation);
    EXPECT_EQ(a.t_tensor, b.t_tensor);
    EXPECT_EQ(a.s_tensor_code, b.s_tensor_code);
    EXPECT_EQ(a.euler_matrix, b.euler_matrix);
    EXPECT_EQ(a.atom_labels, b.atom_labels);
    EXPECT_EQ(a.atom_symbols, b.atom_symbols);
    EXPECT_EQ(a.coords, b.coords);
    EXPECT_EQ(a.coords_code, b.coords_code);
    EXPECT_EQ(a.connectivity, b.connectivity);
    EXPECT_EQ(a.biso, b.biso);
    EXPECT_EQ(a.occ, b.occ);
    EXPECT_EQ(a.biso_code, b.biso_code);
    EXPECT_EQ(a.occ_code, b.occ_code);
}

// The six blocks of blocks.qex, read one after the other.
std::vector<Molecule_Type> fixture_blocks(std::vector<int>* last_lines = nullptr) {
    const Lines l = zept::test::file_lines(zept::test::molecules_data("blocks.qex"));
    std::vector<Molecule_Type> out;
    int ini = 1;
    for (int b = 0; b < 6; ++b) {
        Molecule_Type m;
        read_molecule_in_var(l, ini, static_cast<int>(l.size()), m);
        EXPECT_FALSE(err_molec) << err_molec_mess.trimmed();
        if (last_lines) last_lines->push_back(ini);
        out.push_back(m);
        ++ini;
    }
    return out;
}

}  // namespace

TEST(MoleculeBlock, EveryCoordinateKindFromLines) {
    std::vector<int> last;
    const auto m = fixture_blocks(&last);
    EXPECT_EQ(last, (std::vector<int>{11, 14, 18, 23, 35, 43}));

    const Molecule_Type& water = m[0];
    EXPECT_EQ(water.name, "Water");
    EXPECT_EQ(water.natoms, 3);
    EXPECT_EQ(water.coordinates_type, "C");
    EXPECT_FALSE(water.in_crystal);
    EXPECT_FALSE(water.euler_set);
    EXPECT_TRUE(water.connectivity_ok);
    EXPECT_EQ(water.atom_labels[1], "H1");
    EXPECT_EQ(water.coords[2], (Vec3f{parsed("-0.2400"), parsed("0.9266"), 0.0F}));
    EXPECT_EQ(water.connectivity[1], (Vec3i{1, 0, 0}));
    EXPECT_EQ(water.biso, (std::vector<float>{0.5F, parsed("1.2"), parsed("1.3")}));
    EXPECT_EQ(water.occ, (std::vector<float>{1.0F, 1.0F, parsed("0.9")}));
    EXPECT_EQ(water.coords_code[2], (Vec3f{11, 21, 31}));
    EXPECT_EQ(water.biso_code[2], 41.0F);
    EXPECT_EQ(water.occ_code[2], 51.0F);
    EXPECT_EQ(water.coords_code[1], (Vec3f{0, 0, 0}));

    EXPECT_EQ(m[1].name, "NaCl");  // MOLECULE opens a MOLE block
    EXPECT_EQ(m[1].coordinates_type, "F");
    EXPECT_TRUE(m[1].connectivity_ok);  // no connectivity at all obeys the rule for two atoms
    EXPECT_EQ(m[2].coordinates_type, "S");
    EXPECT_EQ(m[2].coords[1], (Vec3f{parsed("1.1"), 90.0F, -90.0F}));
    EXPECT_EQ(m[2].coords_code[1], (Vec3f{1, 2, 3}));

    const Molecule_Type& z = m[3];
    EXPECT_EQ(z.name, "Ethanol_fragment");
    EXPECT_EQ(z.coordinates_type, "Z");
    EXPECT_TRUE(z.connectivity_ok);
    EXPECT_EQ(z.connectivity[0], (Vec3i{0, 0, 0}));
    EXPECT_EQ(z.connectivity[1], (Vec3i{1, 0, 0}));  // atom 2 hangs on atom 1
    EXPECT_EQ(z.connectivity[2], (Vec3i{2, 1, 0}));
    EXPECT_EQ(z.connectivity[3], (Vec3i{1, 2, 3}));
    EXPECT_EQ(z.coords[3], (Vec3f{parsed("1.09"), 109.5F, 60.0F}));
    EXPECT_EQ(z.biso[3], 2.5F);
    EXPECT_EQ(z.occ[3], 0.5F);

    const Molecule_Type& x = m[4];
    EXPECT_TRUE(x.in_crystal);
    EXPECT_TRUE(x.euler_set);
    EXPECT_EQ(x.rotation_type, "E");
    EXPECT_EQ(x.thermal_flags, "TLS");
    EXPECT_EQ(x.centre_xyz, (Vec3f{0.25F, 0.5F, 0.75F}));
    EXPECT_EQ(x.orientation, (Vec3f{10, 20, 30}));
    EXPECT_EQ(x.centre_xyz_code, (Vec3f{parsed("0.1"), parsed("0.2"), parsed("0.3")}));
    EXPECT_EQ(x.orientation_code, (Vec3f{parsed("0.4"), 0.5F, parsed("0.6")}));
    EXPECT_EQ(x.t_tensor, (Vec6f{parsed("0.011"), parsed("0.012"), parsed("0.013"), parsed("0.001"), parsed("0.002"), parsed("0.003")}));
    EXPECT_EQ(x.t_tensor_code, (Vec6f{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(x.l_tensor[2], parsed("0.023"));
    EXPECT_EQ(x.l_tensor_code[5], 12.0F);
    EXPECT_EQ(x.s_tensor[1][0], parsed("0.4"));  // row after row
    EXPECT_EQ(x.s_tensor[0][2], parsed("0.3"));
    EXPECT_EQ(x.s_tensor_code[2][1], 20.0F);
    Mat3f e;
    set_euler_matrix("E", 10, 20, 30, e);
    EXPECT_EQ(x.euler_matrix, e);
    EXPECT_EQ(x.atom_labels[0], "CARBON");  // labels keep six characters
    EXPECT_EQ(x.atom_symbols[0], "Carb");
    EXPECT_EQ(x.coords_code[1], (Vec3f{1, 2, 3}));

    const Molecule_Type& p = m[5];
    EXPECT_EQ(p.rotation_type, "P");
    EXPECT_EQ(p.thermal_flags, "TL");
    EXPECT_EQ(p.t_tensor[0], parsed("0.1"));
    EXPECT_EQ(p.l_tensor[0], parsed("0.2"));
    EXPECT_EQ(p.s_tensor, Mat3f{});
    set_euler_matrix("P", 30, 40, 50, e);
    EXPECT_EQ(p.euler_matrix, e);
}

TEST(MoleculeBlock, FromAUnitAsFromLines) {
    const auto from_lines = fixture_blocks();
    io::open_file(43, zept::test::molecules_data("blocks.qex"), io::Access::read);
    for (const Molecule_Type& want : from_lines) {
        Molecule_Type m;
        read_molecule_in_file(43, m);
        ASSERT_FALSE(err_molec) << err_molec_mess.trimmed();
        expect_same(m, want);
    }
    // The unit now stands after the last block.
    Molecule_Type m;
    read_molecule_in_file(43, m);
    io::close_unit(43);
    EXPECT_TRUE(err_molec);
    EXPECT_EQ(err_molec_mess.trimmed(), "Molecule not found in file!");
    EXPECT_EQ(m.natoms, 0);
}

TEST(MoleculeBlock, HeaderWords) {
    struct Case {
        std::string header;
        std::string message;  // blank: read
    };
    const std::string count_msg = "Error reading the number of atoms in a molecule: ";
    const std::string words_msg = "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found!";
    const Case cases[] = {
        {"mole 2 Benz c", ""},
        {"MOLE 2 Benz C ! a comment tail", ""},
        {"MOLE 2 Benz C extra", words_msg},
        {"MOLE 2 Benz", words_msg},
        {"MOLE 0 Benz C", count_msg + "MOLE 0 Benz C"},
        {"MOLE -1 Benz C", count_msg + "MOLE -1 Benz C"},
        {"MOLE two Benz C   ! two atoms", count_msg + "MOLE two Benz C"},
        {"MOLE 2.5 Benz C", count_msg + "MOLE 2.5 Benz C"},
        {"MOLE 2 Benz Q", "Coordinates Type for Molecule Unknown!"},
        {"MOLEXA 2 Benz C", "Error reading the position and angles of the molecule: Benz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const Molecule_Type m = read_lines(lines_of({"  " + c.header, "A1 C 1 2 3", "A2 C", "A3 C"}));
        EXPECT_EQ(err_molec, !c.message.empty());
        EXPECT_EQ(err_molec_mess.trimmed(), c.message);
        if (c.message.empty()) {
            EXPECT_EQ(m.natoms, 2);
            EXPECT_EQ(m.name, "Benz");
            EXPECT_EQ(m.coordinates_type, "C");
            EXPECT_EQ(m.coords[0], (Vec3f{1, 2, 3}));
        }
    }
    // Past the count check the record is sized and named, the type blank.
    const Molecule_Type q = read_lines(lines_of({"MOLE 2 Benz Q"}));
    EXPECT_EQ(q.natoms, 2);
    EXPECT_EQ(q.name, "Benz");
    EXPECT_TRUE(q.coordinates_type.is_blank());
    EXPECT_TRUE(q.atom_labels[1].is_blank());
    // Names keep 20 characters.
    const Molecule_Type n = read_lines(lines_of({"MOLE 1 ABCDEFGHIJKLMNOPQRSTUVWXY C", "A1 C"}));
    EXPECT_EQ(n.name, "ABCDEFGHIJKLMNOPQRST");
}

TEST(MoleculeBlock, PlacementLines) {
    const std::string pos = "Error reading the position and angles of the molecule: Frag";
    struct Case {
        std::vector<std::string> placement;
        std::string message;
    };
    const Case cases[] = {
        {{"0 0 0 0 0 0 X ls", "1 2 3 4 5 6 note"}, ""},       // any other rotation word is polar; LS: no tensor
        {{"0 0 0 0 0 0 e t", "0 0 0 0 0 0", "1 2 3 4 5 6", "1 2 3 4 5 6"}, ""},
        {{"0 0 0 0 0 0 E T", "0 0 0 0 0 0"}, "Error reading Molecule information!"},
        {{"0 0 0 0 0 E T", "0 0 0 0 0 0"}, pos},
        {{"0 0 a 0 0 0 E T", "0 0 0 0 0 0"}, pos},
        {{"0 0 0 0 0 0 E T", "0 0 0 0 0"}, pos},
        {{"0 0 0 0 0 0 E T", "0 0 0 0 0 0", "1 2 3 4 5"}, "Error reading the tensor T of the molecule: Frag"},
        {{"0 0 0 0 0 0 E T", "0 0 0 0 0 0", "1 2 3 4 5 6", "1 2 3 4 5 6 7"},
         "Error reading the codes of tensor T of the molecule: Frag"},
        {{"0 0 0 0 0 0 E xL", "0 0 0 0 0 0", "1 2 3"}, "Error reading the tensor L of the molecule: Frag"},
        {{"0 0 0 0 0 0 E xL", "0 0 0 0 0 0", "1 2 3 4 5 6", "x"},
         "Error reading the codes of the tensor L of the molecule: Frag"},
        {{"0 0 0 0 0 0 E xxS", "0 0 0 0 0 0", "1 2 3 4 5 6 7 8"}, "Error reading the tensor S of the molecule: Frag"},
        {{"0 0 0 0 0 0 E xxS", "0 0 0 0 0 0", "1 2 3 4 5 6 7 8 9", "1 2 3 4 5 6 7 8 9 10"},
         "Error reading the code of tensor S of the molecule: Frag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement[0]);
        std::vector<std::string> text{"MOLEX 1 Frag C"};
        text.insert(text.end(), c.placement.begin(), c.placement.end());
        if (c.message.empty()) text.push_back("A1 C 1 2 3");
        const Molecule_Type m = read_lines(zept::test::to_lines(text));
        EXPECT_EQ(err_molec_mess.trimmed(), c.message);
        if (c.message.empty()) {
            EXPECT_EQ(m.coords[0], (Vec3f{1, 2, 3}));
        }
    }
    const Molecule_Type x = read_lines(lines_of({"MOLEX 1 Frag C", "1 2 3 4 5 6 X ls", "0 0 0 0 0 0", "A1 C"}));
    EXPECT_EQ(x.rotation_type, "P");
    EXPECT_EQ(x.thermal_flags, "LS");
    // A failing codes line keeps what the position line gave.
    const Molecule_Type f = read_lines(lines_of({"MOLEX 1 Frag C", "1 2 3 4 5 6 X ls", "0 0"}));
    EXPECT_EQ(f.centre_xyz, (Vec3f{1, 2, 3}));
    EXPECT_EQ(f.rotation_type, "X");
    EXPECT_FALSE(f.in_crystal);
}

TEST(MoleculeBlock, AtomLines) {
    // An atom line of a label and a symbol only, one of seven numbers.
    Molecule_Type m = read_lines(lines_of({"MOLE 2 Benz C", "C1 C", "C2 C 0.1 0.2 0.3 2 1 0 0.8"}));
    EXPECT_FALSE(err_molec);
    EXPECT_EQ(m.coords[0], (Vec3f{0, 0, 0}));
    EXPECT_EQ(m.connectivity[0], (Vec3i{0, 0, 0}));
    EXPECT_EQ(m.biso[0], 0.5F);
    EXPECT_EQ(m.occ[0], 1.0F);
    EXPECT_EQ(m.connectivity[1], (Vec3i{2, 1, 0}));
    EXPECT_EQ(m.biso[1], parsed("0.8"));
    EXPECT_EQ(m.occ[1], 1.0F);
    EXPECT_FALSE(m.connectivity_ok);  // atom 2 names itself

    // VARY in the middle of a line ends the numbers and asks for no codes.
    m = read_lines(lines_of({"MOLE 2 Benz C", "C1 C 1 2 3 VARY more", "C2 C 4 5 6"}));
    EXPECT_FALSE(err_molec);
    EXPECT_EQ(m.coords[0], (Vec3f{1, 2, 3}));
    EXPECT_EQ(m.coords[1], (Vec3f{4, 5, 6}));

    // A blank line is an atom; a comment line is passed over; TABs separate words.
    m = read_lines(lines_of({"MOLE\t3 Benz\tC", "C1 C 1 1 1", "", "! skipped", "C3\tC\t3\t3 3\tVARY", "1\t2\t3"}));
    EXPECT_FALSE(err_molec);
    EXPECT_TRUE(m.atom_labels[1].is_blank());
    EXPECT_EQ(m.biso[1], 0.5F);
    EXPECT_EQ(m.atom_labels[2], "C3");
    EXPECT_EQ(m.coords[2], (Vec3f{3, 3, 3}));
    EXPECT_EQ(m.coords_code[2], (Vec3f{1, 2, 3}));

    struct Case {
        std::vector<std::string> atoms;
        std::string message;
    };
    const std::string codes = "Error reading the refinement codes of atoms in the molecule: Benz";
    const Case cases[] = {
        {{"C1 C 1 2 3 0 0 0 1 1 9"}, "Error reading the atoms in the molecule: Benz"},
        {{"C1 C 1 2 3 vary", "1 2 3 4"}, codes},
        {{"C1 C 1 2 3 vary"}, codes},
        {{"C1 C 1 2 3 vary", "! a comment", "1 2 3"}, ""},
        {{"C1 C VARY"}, "Error reading Molecule information (II)!"},
        {{"C1 C 1 2 3"}, "Error reading Molecule information!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atoms[0]);
        std::vector<std::string> text{"MOLE 1 Benz C"};
        text.insert(text.end(), c.atoms.begin(), c.atoms.end());
        if (c.message == "Error reading Molecule information!") text[0] = "MOLE 2 Benz C";
        read_lines(zept::test::to_lines(text));
        EXPECT_EQ(err_molec_mess.trimmed(), c.message);
    }
}

TEST(MoleculeBlock, ZMatrixConnectivityRule) {
    const std::string wrong = "The Z-matrix connectivity is wrong: ";
    struct Case {
        std::vector<std::string> atoms;
        std::string message;
    };
    const Case cases[] = {
        {{"A1 C 0 0 0 1"}, wrong + "0 0 0 1"},
        {{"A1 C", "A2 C 1.5"}, ""},
        {{"A1 C", "A2 C 1.5", "A3 C 1.5 109 0 2 0 0"}, wrong + "1.5 109 0 2 0 0"},
        {{"A1 C", "A2 C 1.5", "A3 C 1.5 109 0 2 1 0", "A4 C 1 1 1 3 2 0 VARY", "1 2 3"}, wrong + "1 1 1 3 2 0"},
        {{"A1 C", "A2 C 1.5", "A3 C 1.5 109 0 2 1 0", "A4 C 1 1 1 3 2 4"}, wrong + "1 1 1 3 2 4"},
        {{"A1 C", "A2 C 1.5", "A3 C 1.5 109 0 2 1 0", "A4 C 1 1 1 3 2 1"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atoms.back());
        std::vector<std::string> text{"MOLE " + std::to_string(c.atoms.size() - (c.atoms.back() == "1 2 3")) +
                                      " Zm Z"};
        text.insert(text.end(), c.atoms.begin(), c.atoms.end());
        const Molecule_Type m = read_lines(zept::test::to_lines(text));
        EXPECT_EQ(err_molec_mess.trimmed(), c.message);
        if (c.message.empty()) {
            EXPECT_TRUE(m.connectivity_ok);
        }
    }
    // The failing atom keeps what was read; later atoms stay empty.
    const Molecule_Type m = read_lines(lines_of({"MOLE 4 Zm Z", "A1 C", "A2 C 1.5", "A3 C 1.5 109 0 2 0 0 1.1 0.7", "A4 C"}));
    EXPECT_EQ(m.atom_labels[2], "A3");
    EXPECT_EQ(m.coords[2], (Vec3f{1.5F, 109.0F, 0.0F}));
    EXPECT_EQ(m.connectivity[2], (Vec3i{2, 0, 0}));
    EXPECT_EQ(m.biso[2], parsed("1.1"));
    EXPECT_EQ(m.occ[2], parsed("0.7"));
    EXPECT_TRUE(m.atom_labels[3].is_blank());
    EXPECT_EQ(m.biso[3], 0.0F);
    // Other kinds read on with the flag down.
    const Molecule_Type c = read_lines(lines_of({"MOLE 4 Cm C", "A1 C", "A2 C", "A3 C", "A4 C 1 1 1 3 2 4"}));
    EXPECT_FALSE(err_molec);
    EXPECT_FALSE(c.connectivity_ok);
}

TEST(MoleculeBlock, LinesRunningOut) {
    const Lines l = lines_of({"text", "MOLE 3 Tri C", "A1 C 1 1 1", "A2 C 2 2 2", "A3 C 3 3 3"});
    int ini = 1;
    Molecule_Type m;
    read_molecule_in_var(l, ini, 4, m);
    EXPECT_TRUE(err_molec);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error reading Molecule information!");
    EXPECT_EQ(ini, 5);
    EXPECT_EQ(m.natoms, 3);
    EXPECT_EQ(m.coords[1], (Vec3f{2, 2, 2}));
    EXPECT_TRUE(m.atom_labels[2].is_blank());

    // No header in the range, or a range that is empty from the start.
    for (int start : {3, 6}) {
        ini = start;
        read_molecule_in_var(l, ini, 5, m);
        EXPECT_EQ(err_molec_mess.trimmed(), "Not found Molecule");
        EXPECT_EQ(ini, std::max(start, 6));
        EXPECT_EQ(m.natoms, 0);
        EXPECT_TRUE(m.coords.empty());
    }
    // An end beyond the array is its last line.
    ini = 1;
    read_molecule_in_var(l, ini, 99, m);
    EXPECT_FALSE(err_molec);
    EXPECT_EQ(ini, 5);
}

TEST(MoleculeBlock, CountsBeyondTheLines) {
    // A count no input holds is not allocated ahead: the lines run out.
    for (const std::string header : {"MOLE 2147483647 Big C", "MOLEX 2000000000 Big F"}) {
        SCOPED_TRACE(header);
        std::vector<std::string> text{header};
        if (header[4] == 'X') text.insert(text.end(), {"0 0 0 0 0 0 E X", "0 0 0 0 0 0"});
        text.push_back("A1 C 1 2 3");
        int ini = 0;
        const Molecule_Type m = read_lines(zept::test::to_lines(text), &ini);
        EXPECT_EQ(err_molec_mess.trimmed(), "Error reading Molecule information!");
        EXPECT_EQ(ini, static_cast<int>(text.size()) + 1);
        EXPECT_EQ(m.name, "Big");
        EXPECT_EQ(m.coords[0], (Vec3f{1, 2, 3}));
        EXPECT_LE(m.natoms, 4096);
        EXPECT_EQ(held_atoms(m), static_cast<std::size_t>(m.natoms));

        const zept::test::Temp_Lines_File f("mole_big.qex", text);
        io::open_file(47, f.path, io::Access::read);
        Molecule_Type u;
        read_molecule_in_file(47, u);
        io::close_unit(47);
        EXPECT_EQ(err_molec_mess.trimmed(), "Error reading Molecule information!");
        EXPECT_EQ(u.atom_labels[0], "A1");
        EXPECT_EQ(held_atoms(u), static_cast<std::size_t>(u.natoms));
    }
    // A large block that has its lines reads whole.
    std::vector<std::string> text{"MOLE 5000 Chain C"};
    for (int k = 1; k <= 5000; ++k) {
        const std::string n = std::to_string(k);
        text.push_back(std::string("A").append(n).append(" C ").append(n).append(" 0 0"));
    }
    const Molecule_Type m = read_lines(zept::test::to_lines(text));
    EXPECT_FALSE(err_molec) << err_molec_mess.trimmed();
    ASSERT_EQ(m.natoms, 5000);
    EXPECT_EQ(held_atoms(m), 5000U);
    EXPECT_EQ(m.atom_labels[4999], "A5000");
    EXPECT_EQ(m.coords[4999], (Vec3f{5000, 0, 0}));
    EXPECT_EQ(m.biso[4999], 0.5F);
}

TEST(MoleculeBlock, UnitWithoutBlockOrCutShort) {
    // A carriage return ends no record; TABs separate words; the last line
    // has no line feed.
    const zept::test::Temp_Lines_File f("mole_cut.qex", {"MOLE 3 Tri C\r", "\tA1\tC\t1\t1 1"});
    {
        std::ofstream out(f.path, std::ios::binary | std::ios::app);
        out << "A2 C 2 2 2";
    }
    io::open_file(44, f.path, io::Access::read);
    Molecule_Type m;
    read_molecule_in_file(44, m);
    io::close_unit(44);
    EXPECT_TRUE(err_molec);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error reading Molecule information!");
    EXPECT_EQ(m.atom_labels[0], "A1");
    EXPECT_EQ(m.atom_symbols[0], "C");
    EXPECT_EQ(m.coords[0], (Vec3f{1, 1, 1}));
    EXPECT_EQ(m.coords[1], (Vec3f{2, 2, 2}));  // the last line is read without its line feed

    // A unit that is not connected holds no block.
    read_molecule_in_file(45, m);
    EXPECT_EQ(err_molec_mess.trimmed(), "Molecule not found in file!");
}
