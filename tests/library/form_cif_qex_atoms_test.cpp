// ATOM lines of QEX files and their anisotropic lines: fields, charges from
// scattering types, comments, errors; the atom list of a range of lines.
#include "form_lines.hpp"
#include "unit_records.hpp"
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <gtest/gtest.h>

#include <array>

#include <cstdio>
#include <string>
#include <vector>

using namespace zept::io_formats;
using namespace zept::test;
using zept::Text;
using zept::atom_typedef::Atom_List_Type;
using zept::atom_typedef::Atom_Type;

namespace {

// Copies the text into a 132-character line and reads it with read_atom, so each case takes one
// call. The rest of the line is dropped, and err_form and err_form_mess keep the verdict for the
// caller to check.
Atom_Type atom_of(const std::string& text) {
    Text<132> line = text;
    Atom_Type a;
    read_atom(line, a);
    return a;
}

}  // namespace

TEST(QexAtoms, FieldsOfAnAtomLine) {
    Text<80> line = "ATOM Fe1 Fe3+ 0.25 0.25 0.25 0.35(2) 0.5";
    Atom_Type a;
    // err_form is set beforehand so that the check below proves a successful read clears it.
    err_form = true;
    read_atom(line, a);
    EXPECT_FALSE(err_form);
    // read_atom takes the keyword, the label and the scattering type off the line, and leaves only
    // the numbers in it.
    EXPECT_EQ(line, "0.25 0.25 0.25 0.35(2) 0.5");
    EXPECT_EQ(a.label, "Fe1");
    EXPECT_EQ(a.chem_symbol, "Fe");
    EXPECT_EQ(a.sfac_symbol, "Fe3+");
    EXPECT_FLOAT_EQ(a.x[1], 0.25F);
    // A number written without parentheses gets an s.u. of 0.
    EXPECT_FLOAT_EQ(a.x_std[1], 0.0F);
    EXPECT_FLOAT_EQ(a.biso, 0.35F);
    // "0.35(2)" counts 2 units of its last digit (0.01), which gives 0.02.
    EXPECT_FLOAT_EQ(a.biso_std, 0.02F);
    EXPECT_FLOAT_EQ(a.occ, 0.5F);
    EXPECT_FLOAT_EQ(a.moment, 0.0F);
    // No charge number is given, so the 3 comes from the "3+" of the type Fe3+.
    EXPECT_FLOAT_EQ(a.charge, 3.0F);
    // An atom stays isotropic, with no U type, until an anisotropic line is read for it.
    EXPECT_EQ(a.u_type, "none");
    EXPECT_EQ(a.thermal_type, "isotr");

    // The keyword is accepted in lower case. Only three numbers are given, so occ and biso stay 0.
    // The text after "#" becomes info and keeps its leading blank.
    a = atom_of("atom O1 O2- 0.1 0.2 0.3 # bridging oxygen");
    EXPECT_FLOAT_EQ(a.occ, 0.0F);
    EXPECT_FLOAT_EQ(a.biso, 0.0F);
    EXPECT_FLOAT_EQ(a.charge, -2.0F);
    EXPECT_EQ(a.chem_symbol, "O");
    EXPECT_EQ(a.info, " bridging oxygen");

    a = atom_of("ATOMS Cu12ab Cu2+ 0.5(1) 0.5 0.5 1 1 2.5(3) 2.0 9 9 9 9");  // an eleventh number is ignored
    EXPECT_EQ(a.label, "Cu12ab");
    // "0.5(1)" is one unit of the last digit, 0.1.
    EXPECT_FLOAT_EQ(a.x_std[0], 0.1F);
    EXPECT_FLOAT_EQ(a.moment, 2.5F);
    EXPECT_FLOAT_EQ(a.charge, 2.0F);  // an explicit charge wins over the type

    // Here biso is 0, occ 1, moment 0 and charge 0. A charge of 0 counts as not given, so Mn2+
    // supplies 2.
    a = atom_of("ATOM Mn1 Mn2+ 0.1 0.2 0.3 0 1 0 0");  // an explicit 0 is replaced
    EXPECT_FLOAT_EQ(a.charge, 2.0F);

    // A label keeps the 10 characters of the atom record: ABCDEF and ABCDEG
    // stay two labels.
    EXPECT_EQ(atom_of("ATOM ABCDEF O 0 0 0").label, "ABCDEF");
    EXPECT_EQ(atom_of("ATOM ABCDEG O 0 0 0").label, "ABCDEG");
    // An 11-character label keeps its first 10 characters.
    EXPECT_EQ(atom_of("ATOM ABCDEFGHIJK O 0 0 0").label, "ABCDEFGHIJ");
}

// The sign may stand before or after the digits. Every other case in the table reads as 0: a sign
// with no digit, digits with no element, a type split by a blank, a sign followed by a letter, a
// type with no sign, and "Abcd+".
TEST(QexAtoms, ChargeFromTheType) {
    struct Case {
        const char* type;
        float charge;
    } cases[] = {{"Fe3+", 3}, {"Fe+3", 3}, {"O2-", -2}, {"O-2", -2}, {"Cl1-", -1}, {"Na+", 0}, {"Ca", 0},
                 {"+2", 0},   {"Mn+ 2", 0}, {"O-x", 0}, {"H", 0},     {"Abcd+", 0}};
    for (const auto& c : cases) {
        std::string line = "ATOM X1 ";
        // Only the type changes between cases. The three zeros give the coordinates, so no charge
        // number is present.
        line.append(c.type).append(" 0 0 0");
        const Atom_Type a = atom_of(line);
        EXPECT_FLOAT_EQ(a.charge, c.charge) << c.type;
    }
}

TEST(QexAtoms, LinesThatDoNotRead) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"ATOM Si1 Si 0.1 0.2", "Error reading Coordinates of atom:Si1       "},
        {"ATOM Si1 Si 0.1 0.2 0.3#x", "Error reading Coordinates of atom:Si1       "},
        {"ATOM Si1 Si", "Error reading parameters of atom:Si1       "},
        {"ATOM Si1 Si # no numbers", "Error reading parameters of atom:Si1       "},
        {"ATM Si1 Si 0 0 0", " Error reading the ATOM keyword"},
    };
    // The expected messages pad the label to a field width. Both sides are trimmed on the right,
    // so only the text is compared.
    for (const auto& c : cases) {
        atom_of(c.line);
        // In "0.3#x" the comment is joined to the number, so the third coordinate is not a number
        // and the coordinates fail.
        EXPECT_TRUE(err_form) << c.line;
        EXPECT_EQ(err_form_mess.trimmed(), zept::trim_right(c.message)) << c.line;
    }
    // Even when the keyword is refused, the comment after "#" is stored, and the label stays
    // blank.
    const Atom_Type a = atom_of("ATM Si1 Si 0 0 0 # note");
    EXPECT_EQ(a.info, " note");
    EXPECT_TRUE(a.label.is_blank());
}

TEST(QexAtoms, AnisotropicLine) {
    Atom_Type a = atom_of("ATOM C1 C 0 0 0");
    // The third argument, not the line's own keyword, decides u_type. "0.03(1)" gives an s.u. of
    // 0.01.
    read_uvals("U_ij 0.01 0.02 0.03(1) 0 0 0.004", a, "u_ij");
    EXPECT_FALSE(err_form);
    EXPECT_EQ(a.u_type, "u_ij");
    EXPECT_EQ(a.thermal_type, "aniso");
    EXPECT_FLOAT_EQ(a.u[2], 0.03F);
    EXPECT_FLOAT_EQ(a.u_std[2], 0.01F);
    EXPECT_FLOAT_EQ(a.u[5], 0.004F);

    // Five values, seven values and none at all are each refused with the same message.
    for (const char* bad : {"B_IJ 1 2 3 4 5", "B_IJ 1 2 3 4 5 6 7", "B_IJ"}) {
        Atom_Type b = atom_of("ATOM C2 C 0 0 0");
        read_uvals(bad, b, "b_ij");
        EXPECT_TRUE(err_form) << bad;
        EXPECT_EQ(err_form_mess.trimmed(), "  Error reading the anisotropic thermal parameters of atom:C2");
        // u_type already holds the name that was passed, but the atom stays isotropic and its U
        // values stay unread.
        EXPECT_EQ(b.u_type, "b_ij");
        EXPECT_EQ(b.thermal_type, "isotr");
        EXPECT_FLOAT_EQ(b.u[0], 0.0F);
    }
}

// A number written with an exponent takes its s.u. in units of the
// mantissa's last digit, scaled by the exponent, as in CIF; the atom line
// reads so too.
TEST(QexAtoms, ExponentsScaleTheirSus) {
    // "2.5e-1(3)" has a last mantissa digit of 0.1, scaled by 1e-1 to 0.01, times 3 gives 0.03.
    // "1.2300e-3(15)" gives 1e-4 × 1e-3 × 15 = 1.5e-6.
    Atom_Type a = atom_of("ATOM C1 C 0.1 2.5e-1(3) 1.5E-2 1.2300e-3(15) 1");
    EXPECT_FALSE(err_form);
    EXPECT_FLOAT_EQ(a.x[1], 0.25F);
    EXPECT_FLOAT_EQ(a.x_std[1], 0.03F);
    EXPECT_FLOAT_EQ(a.biso, 0.00123F);
    EXPECT_FLOAT_EQ(a.biso_std, 1.5e-6F);
    // Worked s.u. values: "1.083e-5(4)" is 1e-3 × 1e-5 × 4 = 4e-8; "1.0000e-5(15)" is 1.5e-8;
    // "-2.50e-7(19)" is 1.9e-8; "0e-9(5)" is 5e-9; "0.0000033(2)" has no exponent, so 1e-7 × 2 =
    // 2e-7.
    read_uvals("Beta 1.083e-5(4) 1.0834e-5 1.0000e-5(15) -2.50e-7(19) 0e-9(5) 0.0000033(2)", a, "beta");
    EXPECT_FALSE(err_form);
    const std::array<float, 6> value = {1.083e-5F, 1.0834e-5F, 1.0e-5F, -2.5e-7F, 0.0F, 3.3e-6F};
    const std::array<float, 6> su = {4e-8F, 0.0F, 1.5e-8F, 1.9e-8F, 5e-9F, 2e-7F};
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(a.u[k], value[k]) << k;
        EXPECT_FLOAT_EQ(a.u_std[k], su[k]) << k;
    }
}

TEST(QexAtoms, AtomListOfARange) {
    const Lines l = fixture_lines("atoms.qex");
    Atom_List_Type list;
    // The list is preset to 9 atoms to show that the reader resets natoms to the count it finds
    // but keeps the vector's size (checked below).
    list.natoms = 9;
    list.atoms.resize(9);
    init_err_form();
    // Lines are numbered from 1 and both ends are inclusive, so this reads the whole array.
    read_file_atomlist(l, 1, static_cast<int>(l.size()), list);
    // Si1 (two coordinates), the indented Xx1 and Mn1 (five U values) are left out;
    // the last ATOM line reads, so no error remains.
    EXPECT_FALSE(err_form);
    ASSERT_EQ(list.natoms, 4);
    EXPECT_EQ(list.atoms.size(), 9U);
    EXPECT_EQ(list.atoms[0].label, "Fe1");
    EXPECT_FLOAT_EQ(list.atoms[0].x_std[2], 0.0001F);
    EXPECT_EQ(list.atoms[1].label, "O1");
    EXPECT_EQ(list.atoms[1].u_type, "u_ij");
    EXPECT_EQ(list.atoms[1].thermal_type, "aniso");
    EXPECT_FLOAT_EQ(list.atoms[1].u[2], 0.03F);
    EXPECT_EQ(list.atoms[2].label, "Cu12ab");
    EXPECT_EQ(list.atoms[2].u_type, "beta");
    EXPECT_FLOAT_EQ(list.atoms[2].u_std[4], 0.0001F);
    EXPECT_EQ(list.atoms[2].info, "site");
    EXPECT_EQ(list.atoms[3].label, "Na1");
    EXPECT_FLOAT_EQ(list.atoms[3].biso, 1.1F);
    EXPECT_FLOAT_EQ(list.atoms[3].occ, 0.0F);  // 0.5#site is no number
    EXPECT_EQ(list.atoms[3].u_type, "b_ij");
    EXPECT_FLOAT_EQ(list.atoms[3].u[0], 1.0F);

    // The last ATOM line of the range fails: its error stays.  An anisotropic
    // line just after the range is read.
    read_file_atomlist(l, 5, 8, list);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(list.natoms, 2);

    // A one-line range still gives its atom the anisotropic values of the line that follows it.
    read_file_atomlist(l, 6, 6, list);
    EXPECT_EQ(list.natoms, 1);
    EXPECT_EQ(list.atoms[0].thermal_type, "aniso");

    // An ATOM line on the last line of the array is stored without a look further.
    const Lines head(l.begin(), l.begin() + 14);
    read_file_atomlist(head, 14, 99, list);
    EXPECT_EQ(list.natoms, 1);
    EXPECT_EQ(list.atoms[0].label, "Na1");
    EXPECT_EQ(list.atoms[0].u_type, "none");

    // A list with no room grows; an empty range gives no atoms.
    Atom_List_Type empty;
    // A list with no room is resized to exactly the number of atoms found.
    read_file_atomlist(l, 1, 7, empty);
    EXPECT_EQ(empty.natoms, 2);
    EXPECT_EQ(empty.atoms.size(), 2U);
    // A start after the end reads nothing and sets natoms to 0.
    read_file_atomlist(l, 7, 6, empty);
    EXPECT_EQ(empty.natoms, 0);
}

TEST(QexAtoms, WrittenByTheQexWriterReadBackEqual) {
    Atom_List_Type list;
    zept::atom_typedef::allocate_atom_list(3, list);
    Atom_Type& fe = list.atoms[0];
    fe.label = "Fe1";
    fe.chem_symbol = "Fe";
    fe.x = {0.12345F, 0.25F, -0.5F};
    fe.x_std = {0.00012F, 0.0F, 0.003F};
    fe.biso = 0.35F;
    fe.biso_std = 0.02F;
    fe.occ = 0.5F;
    fe.moment = 2.5F;
    fe.charge = 3.0F;
    fe.info = "octahedral";
    Atom_Type& o = list.atoms[1];
    o.label = "O12";
    o.chem_symbol = "O";
    o.x = {0.1F, 0.2F, 0.3F};
    o.occ = 1.0F;
    o.charge = -2.0F;
    o.u_type = "u_ij";
    o.thermal_type = "aniso";
    o.u = {0.011F, 0.022F, 0.033F, 0.001F, -0.002F, 0.003F};
    o.u_std = {0.001F, 0.002F, 0.003F, 0.0F, 0.0F, 0.0F};
    Atom_Type& c = list.atoms[2];
    c.label = "C1";
    c.chem_symbol = "C";
    c.x = {0.7F, 0.8F, 0.9F};
    c.occ = 0.25F;
    c.u_type = "beta";
    c.thermal_type = "aniso";
    c.u = {0.0012F, 0.0023F, 0.0034F, 0.0001F, 0.0002F, 0.0003F};

    zept::crystal_metrics::Cell_Type cell;
    zept::crystal_metrics::set_crystal_cell({5.0F, 6.0F, 7.0F}, {90.0F, 100.0F, 90.0F}, cell);
    const std::string path = temp_path("written.qex");
    // Unit 44 is opened, written and closed before the file is read back, so the reader sees the
    // complete output.
    zept::io::open_file(44, path, zept::io::Access::replace);
    zept::atom_typedef::write_atoms_qex(list, 44, &cell);
    zept::io::close_unit(44);
    int n = 0;
    // The lines are counted first so that Lines can be sized to hold exactly n of them before
    // reading_lines fills it.
    zept::string_utilities::number_lines(path, n);
    Lines l(static_cast<std::size_t>(n));
    zept::string_utilities::reading_lines(path, n, l);
    std::remove(path.c_str());

    Atom_List_Type back;
    init_err_form();
    read_file_atomlist(l, 1, last(l), back);
    EXPECT_FALSE(err_form);
    ASSERT_EQ(back.natoms, 3);
    for (std::size_t k = 0; k < 3; ++k) {
        const Atom_Type& a = list.atoms[k];
        const Atom_Type& b = back.atoms[k];
        EXPECT_EQ(b.label, a.label);
        EXPECT_EQ(b.chem_symbol, a.chem_symbol);
        // The read-back scattering type equals the chemical symbol, since only chem_symbol was set
        // on the written atoms.
        EXPECT_EQ(b.sfac_symbol, a.chem_symbol);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(b.x[i], a.x[i]) << k;  // within the reader's last-place rounding
            EXPECT_FLOAT_EQ(b.x_std[i], a.x_std[i]) << k;
        }
        EXPECT_FLOAT_EQ(b.biso, a.biso);
        EXPECT_FLOAT_EQ(b.biso_std, a.biso_std);
        EXPECT_FLOAT_EQ(b.occ, a.occ);
        EXPECT_FLOAT_EQ(b.moment, a.moment);
        EXPECT_FLOAT_EQ(b.charge, a.charge);
        EXPECT_EQ(b.thermal_type, a.thermal_type);
        // The Fe atom never set u_type, so on read-back an isotropic atom must show "none".
        EXPECT_EQ(b.u_type, a.thermal_type == "aniso" ? a.u_type : Text<4>("none"));
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_FLOAT_EQ(b.u[i], a.u[i]) << k << " " << i;
            EXPECT_FLOAT_EQ(b.u_std[i], a.u_std[i]) << k << " " << i;
        }
    }
    EXPECT_EQ(back.atoms[0].info.trimmed(), " octahedral");  // the writer puts a blank after "#"
}
