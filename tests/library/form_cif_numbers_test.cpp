// Number words on every route of the file readers: a word that looks like a
// number but is none ("1.2.3", "1e", "0.1e-"), an infinity or a NaN, and a
// number beyond single precision ("1e39") are refused with the word and
// its line, never read as what the parsers make of it (1.23, 1, 0.1, an
// infinity); in CIF a leading plus is read, as the grammar and gemmi allow,
// and other formats refuse it by name.  Which CIF words are numbers is
// gemmi's verdict (number_words_gemmi.tsv, from
// tools/form_cif_number_words.py).
#include "form_lines.hpp"
#include "unit_records.hpp"
#include "zept_form_cif.hpp"
#include "zept_io.hpp"
#include "zept_molecules.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace zept::io_formats;
using namespace zept::test;
using zept::Vec;
using zept::test::Temp_Lines_File;

namespace {

struct Built {
    zept::crystal_metrics::Cell_Type cell;
    zept::crystallographic_symmetry::Space_Group_Type spg;
    zept::atom_typedef::Atom_List_Type atoms;
};

using Build = void (*)(const Lines&, Built&);

void cif(const Lines& l, Built& b) { readn_set_xtal_cif(l, last(l), b.cell, b.spg, b.atoms); }
void shx(const Lines& l, Built& b) { readn_set_xtal_shx(l, last(l), b.cell, b.spg, b.atoms); }
void qex(const Lines& l, Built& b) { readn_set_xtal_qex(l, last(l), b.cell, b.spg, b.atoms); }
void pcr(const Lines& l, Built& b) { readn_set_xtal_pcr(l, last(l), b.cell, b.spg, b.atoms); }

Built build(Build how, const Lines& l) {
    Built b;
    init_err_form();
    how(l, b);
    return b;
}

Built build(Build how, const std::vector<std::string>& text) { return build(how, to_lines(text)); }

struct Gemmi_Word {
    std::string word;
    bool number = false;
    float value = 0.0F;
};

std::vector<Gemmi_Word> gemmi_words() {
    std::ifstream in(formats_data("number_words_gemmi.tsv"));
    std::vector<Gemmi_Word> words;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        Gemmi_Word w;
        std::string verdict;
        double value = 0.0;
        f >> w.word >> verdict >> value;
        w.number = verdict == "number";
        w.value = static_cast<float>(value);
        words.push_back(w);
    }
    return words;
}

// A cubic cell of 5 A in P 1 with four sites, each in a row of its own line
// (C1 on line 9 ... C4 on line 12), and an anisotropic loop for C4 on line
// 20; `at` names the value that is `word`: "a" (the cell edge a, line 2),
// "x" (C1), "occ" (C2), "u" (C3 U iso), "u11" (C4).
std::vector<std::string> cif_with(const std::string& at, const std::string& word) {
    const auto v = [&](const char* name, const char* value) { return at == name ? word : std::string(value); };
    return {"data_words",
            "_cell_length_a " + v("a", "5"),
            "_cell_length_b 5 _cell_length_c 5",
            "_cell_angle_alpha 90 _cell_angle_beta 90 _cell_angle_gamma 90",
            "_symmetry_space_group_name_H-M 'P 1'",
            "loop_",
            "_atom_site_label _atom_site_fract_x _atom_site_fract_y _atom_site_fract_z",
            "_atom_site_occupancy _atom_site_U_iso_or_equiv",
            "C1 " + v("x", "0.1") + " 0.2 0.3 1 0.02",
            "C2 0.4 0.5 0.6 " + v("occ", "1") + " 0.02",
            "C3 0.7 0.8 0.9 1 " + v("u", "0.02"),
            "C4 0.15 0.25 0.35 1 0.02",
            "loop_",
            "_atom_site_aniso_label",
            "_atom_site_aniso_U_11",
            "_atom_site_aniso_U_22",
            "_atom_site_aniso_U_33",
            "_atom_site_aniso_U_12",
            "_atom_site_aniso_U_13 _atom_site_aniso_U_23",
            "C4 " + v("u11", "0.01") + " 0.02 0.03 0 0 0"};
}

namespace mc = zept::molecular_crystals;

// What the molecule reader says of a block, read from lines and from a unit.
struct Block_Refusals {
    std::string lines, unit;
};
Block_Refusals block_refusals(const std::vector<std::string>& block) {
    Block_Refusals r;
    int ini = 1;
    mc::Molecule_Type mol;
    read_molecule_in_var(to_lines(block), ini, static_cast<int>(block.size()), mol);
    r.lines = mc::err_molec ? std::string(mc::err_molec_mess.trimmed()) : "";
    constexpr int lun = 47;
    const Temp_Lines_File f("number_words_block.qex", block);
    zept::io::open_file(lun, f.path, zept::io::Access::read);
    read_molecule_in_file(lun, mol);
    zept::io::close_unit(lun);
    r.unit = mc::err_molec ? std::string(mc::err_molec_mess.trimmed()) : "";
    return r;
}

// What the free-atom reader says of the lines of a file, into two atoms.
std::string free_atoms_refusal(const std::vector<std::string>& lines, std::vector<zept::atom_typedef::Atom_Type>& atoms) {
    constexpr int lun = 47;
    const Temp_Lines_File f("number_words_free_atoms.qex", lines);
    zept::io::open_file(lun, f.path, zept::io::Access::read);
    atoms.assign(2, {});
    int n = 0;
    mc::read_free_atoms(lun, atoms, n);
    zept::io::close_unit(lun);
    return mc::err_molec ? std::string(mc::err_molec_mess.trimmed()) : "";
}

// What the molecular-crystal dispatcher says of a QEX file whose molecule is
// placed by the frame line `frame` (line 5); the molecules it kept.
std::string frame_refusal(const std::string& frame, int& molecules) {
    const Temp_Lines_File f("number_words_frame.qex",
                            {"CELL 5 5 5 90 90 90", "SPGR P 1", "MOLE 1 One C", "A1 C 1 1 1", "XYZ_FRAME " + frame});
    mc::Molecular_Crystal_Type crystal;
    init_err_form();
    readn_set_xtal_structure_molcr(f.path, crystal);
    molecules = crystal.num_molecules;
    return err_form ? std::string(err_form_mess.trimmed()) : "";
}

}  // namespace

// Every word of the table where a CIF number stands: the cell, a coordinate,
// an occupancy, a U iso and an anisotropic U, the wavelength; the value
// gemmi gives, or the refusal that names the word and its line.
TEST(NumberWords, CifReadsTheWordsGemmiReadsAndRefusesTheOthers) {
    const std::vector<Gemmi_Word> words = gemmi_words();
    ASSERT_GE(words.size(), 60U);
    const float two_pi2_over_25 = 2.0F * 9.8696044F / 25.0F;  // 2 pi^2 a*^2, a = 5
    for (const Gemmi_Word& w : words) {
        SCOPED_TRACE(w.word);
        // The item readers: the value, or the default of an item not read.
        const Lines items = to_lines({"_cell_length_a " + w.word, "_diffrn_radiation_wavelength " + w.word});
        int start = 1;
        Vec<float, 6> cell{};
        read_cif_cell(items, start, 2, cell);
        float lambda = 0.0F;
        start = 1;
        read_cif_lambda(items, start, 2, lambda);
        EXPECT_FLOAT_EQ(cell[0], w.number ? w.value : 1.0F);
        // The wavelength is read without an s.u.: one written with it is not read.
        const bool plain = w.word.find('(') == std::string::npos || w.word.ends_with("()");
        EXPECT_FLOAT_EQ(lambda, w.number && plain ? w.value : 0.71073F);

        for (const std::string at : {"a", "x", "occ", "u", "u11"}) {
            SCOPED_TRACE(at);
            const Built b = build(cif, cif_with(at, w.word));
            const std::string word = "'" + w.word + "'";
            const std::string site = " Error reading atoms: the site ";
            const std::string message =
                at == "a"     ? " => No unit cell: _cell_length_a is " + word + " on line 2, not a number"
                : at == "x"   ? site + "C1 on line 9 has a coordinate " + word + " that is no number"
                : at == "occ" ? site + "C2 on line 10 has an occupancy " + word + " that is no number"
                : at == "u"   ? site + "C3 on line 11 has a U iso " + word + " that is no number"
                              : " Error reading atoms: the anisotropic values of C4 on line 20 hold " + word +
                                  ", which is no number";
            if (!w.number) {
                EXPECT_TRUE(err_form);
                EXPECT_EQ(err_form_mess.trimmed(), message);
                EXPECT_EQ(b.atoms.natoms, 0);
                continue;
            }
            // A cell of such an edge closes no lattice: its value is the item reader's above.
            if (at == "a") continue;
            ASSERT_FALSE(err_form) << err_form_mess.trimmed();
            ASSERT_EQ(b.atoms.natoms, 4);
            const auto& a = b.atoms.atoms;
            if (at == "x") {
                EXPECT_FLOAT_EQ(a[0].x[0], w.value);
            }
            // An occupancy of 0 or below is a full site.
            if (at == "occ") {
                EXPECT_FLOAT_EQ(a[1].occ, w.value > 0.00001F ? w.value : 1.0F);
            }
            if (at == "u") {
                EXPECT_FLOAT_EQ(a[2].biso, detail::u_to_b * w.value);
            }
            if (at == "u11") {
                EXPECT_NEAR(a[3].u[0], two_pi2_over_25 * w.value, 1e-6F * std::fabs(w.value) + 1e-12F);
            }
        }
    }
}

// gemmi reads "+-1" as -1; the CIF grammar allows one sign before the
// digits, and so does the reader.  A quoted or text-field number is read as
// the bare word; Z is read with its plus too.
TEST(NumberWords, CifSignsAndWaysOfWriting) {
    const Built sign = build(cif, cif_with("x", "+-1"));
    EXPECT_EQ(err_form_mess.trimmed(),
              " Error reading atoms: the site C1 on line 9 has a coordinate '+-1' that is no number");
    EXPECT_EQ(sign.atoms.natoms, 0);

    Built quoted = build(cif, cif_with("x", "'+0.125(3)'"));
    ASSERT_FALSE(err_form) << err_form_mess.trimmed();
    EXPECT_FLOAT_EQ(quoted.atoms.atoms[0].x[0], 0.125F);
    EXPECT_FLOAT_EQ(quoted.atoms.atoms[0].x_std[0], 0.003F);
    quoted = build(cif, cif_with("x", "'1.2.3'"));
    EXPECT_EQ(err_form_mess.trimmed(),
              " Error reading atoms: the site C1 on line 9 has a coordinate '1.2.3' that is no number");

    const Lines z = lines_of({"_cell_formula_units_Z +4", "_cell_formula_units_Z 4.0.0"});
    int start = 1;
    int n = 0;
    read_cif_z(z, start, 1, n);
    EXPECT_EQ(n, 4);
    start = 2;
    read_cif_z(z, start, 2, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(start, 2);
}

// Numbers written as the files of each format write them, each broken by a
// hand or a program in one place: the refusal names the word and its line,
// and nothing of the file is built.  In SHELX, QEX and PCR files a plus sign
// is no number; nowhere is an infinity, a NaN or a number beyond single
// precision, which the parsers would read as an infinity (a SHELX atom was
// dropped unsaid, or refused for a free variable it does not name).
TEST(NumberWords, EveryFormatRefusesAWordThatIsNoNumber) {
    const std::string shx_cell = "CELL 0.71073 4 5 6 90 90 90";
    struct Case {
        Build how;
        std::vector<std::string> text;
        const char* message;
    } cases[] = {
        // SHELX instructions and atom lines.
        {shx, {"TITL x", "CELL 0.71073 +4.0 5 6 90 90 90", "SFAC C", "C1 1 0.1 0.2 0.3 11 0.02", "END"},
         " => CELL: '+4.0' on line 2 is no number"},
        {shx, {"TITL x", "CELL 0.71073 4.0 5 6 90 90.0.0 90", "SFAC C", "C1 1 0.1 0.2 0.3 11 0.02", "END"},
         " => CELL: '90.0.0' on line 2 is no number"},
        {shx, {"TITL x", "CELL 0.71073 4 5 6 90 90 90", "ZERR 4 0.001 0.002 0.003 0 0.01e 0", "SFAC C", "END"},
         " => ZERR: '0.01e' on line 3 is no number"},
        {shx, {"CELL 0.71073 4 5 6 90 90 90", "LATT -1.", "SFAC C", "C1 1 0.1 0.2 0.3 11 0.02", "END"}, nullptr},
        {shx, {"CELL 0.71073 4 5 6 90 90 90", "LATT 1-", "SFAC C", "C1 1 0.1 0.2 0.3 11 0.02", "END"},
         " => LATT: '1-' on line 2 is no number"},
        {shx, {"CELL 0.71073 4 5 6 90 90 90", "SFAC C H", "FVAR 1.0 0.5..", "C1 1 0.1 0.2 0.3 11", "END"},
         " => FVAR: '0.5..' on line 3 is no number"},
        {shx, {"CELL 0.71073 4 5 6 90 90 90", "SFAC C H", "FVAR 1.0 0.5", "FVAR 0.2 -.", "C1 1 0.1 0.2 0.3 11", "END"},
         " => FVAR: '-.' on line 4 is no number"},
        {shx, {"CELL 0.71073 4 5 6 90 90 90", "SFAC C 2.31 20.8.4 1.02", "C1 1 0.1 0.2 0.3 11", "END"}, nullptr},
        {shx, {"CELL 0.71073 4 5 6 90 90 90", "SFAC C 2.3.1 20.84 1.02", "C1 1 0.1 0.2 0.3 11", "END"},
         " => SFAC: '2.3.1' on line 2 is no number"},
        {shx, {"CELL 0.71073 4 5 6 90 90 90", "SFAC C", "FVAR 1.0", "C1 1 0.1 0.2 1.2.3 11 0.02", "END"},
         " => Atom C1: '1.2.3' on line 4 is no number"},
        {shx, {"CELL 0.71073 4 5 6 90 90 90", "SFAC C", "C1 1 0.1 0.2 0.3 11 0.02 =", "  0.02 0.03 0 0 +0", "END"},
         " => Atom C1: '+0' on line 3 is no number"},
        {shx, {"CELL 0.71073 4 5 6 90 90 90", "SFAC C", "PART 1 11.", "C1 1 0.1 0.2 0.3 11 0.02", "END"}, nullptr},
        {shx, {"CELL 0.71073 4 5 6 90 90 90", "SFAC C", "PART 1 11..", "C1 1 0.1 0.2 0.3 11 0.02", "END"},
         " => PART: '11..' on line 3 is no number"},
        // QEX keywords, atoms and anisotropic lines.
        {qex, {"Title x", "Cell 5 6 7 90 90 9O.", "Spgr P 1", "Atom C1 C 0.1 0.2 0.3 1.0"},
         " Bad Cell Parameters..."},
        {qex, {"Title x", "Cell 5 6 7 90 90 +90", "Spgr P 1", "Atom C1 C 0.1 0.2 0.3 1.0"},
         " Bad Cell Parameters: '+90' on line 2 is no number"},
        {qex, {"Title x", "Cell 5 6 7(1) 90 90 90.0(2", "Spgr P 1", "Atom C1 C 0.1 0.2 0.3 1.0"},
         " Bad Cell Parameters: '90.0(2' on line 2 is no number"},
        {qex, {"Title x", "Cell 5 6 7 90 90 90", "Spgr P 1", "Atom C1 C 0.1 0.2 0.3 1.0", "Atom C2 C 0.4 0.5 .6. 1.0",
               "Atom C3 C 0.7 0.8 0.9 1.0"},
         "Error reading parameters of atom: C2: '.6.' on line 5 is no number"},
        {qex, {"Title x", "Cell 5 6 7 90 90 90", "Spgr P 1", "Atom C1 C 0.1 0.2 0.3 1.0", "U_ij 0.01 0.02 0.03 0 0 1e-",
               "Atom C2 C 0.4 0.5 0.6 1.0"},
         "  Error reading the anisotropic thermal parameters of atom: C1: '1e-' on line 5 is no number"},
        // PCR cell and atoms.
        {pcr, {"! PHASE number: 1", "!  a b c alpha beta gamma", "5 6 7 90 90..0 90", "P 1 <--Space group symbol"},
         " => Problems reading the PCR file: '90..0' on line 3 is no number"},
        {pcr, {"! PHASE number: 1", "!  a b c alpha beta gamma", "5 6 7 90 90 90", "P 1 <--Space group symbol",
               "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth", "   1   0   0 0.0 0.0 1.0   0   0   0   0   0",
               "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
               "C1     C     0.1 0.2 0.3e 0.5 1.0 0 0 0", "  0.00 0.00 0.00 0.00 0.00"},
         " => Problems reading the PCR file: '0.3e' on line 8 is no number"},
        // An infinity, a NaN, a number beyond single precision, a SHELX
        // number with an s.u.: the wavelength of CELL, ZERR, FVAR, PART, the
        // values of an atom line.
        {shx, {"CELL 1e39 4 5 6 90 90 90", "SFAC C", "C1 1 0.1 0.2 0.3 11 0.02"},
         " => CELL: '1e39' on line 1 is beyond single precision"},
        {shx, {"TITL x", "CELL 0.71073 10 5.4309(3) 6 90 90 90", "SFAC C", "C1 1 0.1 0.2 0.3 11 0.02"},
         " => CELL: '5.4309(3)' on line 2 is no number"},
        {shx, {shx_cell, "ZERR 4 0.001 NaN 0.003 0 0 0", "SFAC C", "C1 1 0.1 0.2 0.3 11 0.02"},
         " => ZERR: 'NaN' on line 2 is no number"},
        {shx, {shx_cell, "SFAC C", "FVAR 1.0 1e39", "C1 1 0.1 0.2 0.3 21.0 0.02"},
         " => FVAR: '1e39' on line 3 is beyond single precision"},
        {shx, {shx_cell, "SFAC C", "PART 1 -3.5e38", "C1 1 0.1 0.2 0.3 11 0.02"},
         " => PART: '-3.5e38' on line 3 is beyond single precision"},
        {shx, {shx_cell, "SFAC C", "C1 1 1e39 0.2 0.3 11 0.02"}, " => Atom C1: '1e39' on line 3 is beyond single precision"},
        {shx, {shx_cell, "SFAC C", "C1 1 0.1 0.2 0.3 -1e39 0.02"},
         " => Atom C1: '-1e39' on line 3 is beyond single precision"},
        {shx, {shx_cell, "SFAC C", "C1 1 0.1 0.2 0.3 11 nan", "C2 1 0.4 0.5 0.6 11 0.02"},
         " => Atom C1: 'nan' on line 3 is no number"},
        {shx, {shx_cell, "SFAC C", "C1 1 0.1 0.2 0.3 11 0.02 0.02 =", "  0.02 0 0 -inf"},
         " => Atom C1: '-inf' on line 3 is no number"},
        {shx, {shx_cell, "SFAC C", "C1 1 0.1 0.2345(3) 0.3 11 0.02"}, " => Atom C1: '0.2345(3)' on line 3 is no number"},
        // Numbers in range whose products are not: 5 fv(2), 5 (1 - fv(2)),
        // and the B of a U tied to fv(2), 8 pi^2 U.
        {shx, {shx_cell, "SFAC C", "FVAR 1.0 1e38", "C1 1 0.1 0.2 0.3 25.0 0.02"},
         " => Atom C1: a value tied to free variable 2 is beyond single precision"},
        {shx, {shx_cell, "SFAC C", "FVAR 1.0 -1e38", "C1 1 0.1 0.2 0.3 -25.0 0.02"},
         " => Atom C1: a value tied to free variable 2 is beyond single precision"},
        {shx, {shx_cell, "SFAC C", "FVAR 1.0 1e37", "C1 1 0.1 0.2 0.3 11 21.0"},
         " => Atom C1: its B iso is beyond single precision"},
        // QEX: cell, coordinate, Biso, occupancy, anisotropic line.
        {qex, {"Title x", "Cell 5 6 1e39 90 90 90", "Spgr P 1", "Atom C1 C 0.1 0.2 0.3"},
         " Bad Cell Parameters: '1e39' on line 2 is beyond single precision"},
        {qex, {"Title x", "Cell 5 6 7 90 90 90", "Spgr P 1", "Atom C1 C nan 0.2 0.3", "Atom C2 C 0.4 0.5 0.6"},
         "Error reading parameters of atom: C1: 'nan' on line 4 is no number"},
        {qex, {"Title x", "Cell 5 6 7 90 90 90", "Spgr P 1", "Atom C1 C 0.1 0.2 0.3 1e39 1.0"},
         "Error reading parameters of atom: C1: '1e39' on line 4 is beyond single precision"},
        {qex, {"Title x", "Cell 5 6 7 90 90 90", "Spgr P 1", "Atom C1 C 0.1 0.2 0.3 0.5 -1e39"},
         "Error reading parameters of atom: C1: '-1e39' on line 4 is beyond single precision"},
        {qex, {"Title x", "Cell 5 6 7 90 90 90", "Spgr P 1", "Atom C1 C 0.1 0.2 0.3", "U_ij 1e308 0.02 0.03 0 0 0"},
         "  Error reading the anisotropic thermal parameters of atom: C1: '1e308' on line 5 is beyond single precision"},
        // A U in range whose beta, in a cell of 0.001 A, is not.
        {qex, {"Title x", "Cell 0.001 0.001 0.001 90 90 90", "Spgr P 1", "Atom C1 C 0.1 0.2 0.3",
               "U_ij 1e33 0.02 0.03 0 0 0"},
         " => Atom C1: an anisotropic value is beyond single precision"},
        // PCR: cell, coordinate, Biso, occupancy.
        {pcr, {"! PHASE number: 1", "!  a b c alpha beta gamma", "5 6 7 90 Inf 90", "P 1 <--Space group symbol"},
         " => Problems reading the PCR file: 'Inf' on line 3 is no number"},
        {pcr, {"! PHASE number: 1", "!  a b c alpha beta gamma", "5 6 7 90 90 90", "P 1 <--Space group symbol",
               "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth", "   1   0   0 0.0 0.0 1.0   0   0   0   0   0",
               "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
               "C1     C     -NaN 0.2 0.3 0.5 1.0 0 0 0", "  0.00 0.00 0.00 0.00 0.00"},
         " => Problems reading the PCR file: '-NaN' on line 8 is no number"},
        {pcr, {"! PHASE number: 1", "!  a b c alpha beta gamma", "5 6 7 90 90 90", "P 1 <--Space group symbol",
               "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth", "   1   0   0 0.0 0.0 1.0   0   0   0   0   0",
               "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
               "C1     C     0.1 0.2 0.3 0.5 -1e39 0 0 0", "  0.00 0.00 0.00 0.00 0.00"},
         " => Problems reading the PCR file: '-1e39' on line 8 is beyond single precision"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text[1]);
        const Built b = build(c.how, c.text);
        if (!c.message) {
            EXPECT_FALSE(err_form) << err_form_mess.trimmed();
            continue;
        }
        EXPECT_TRUE(err_form);
        EXPECT_EQ(err_form_mess.trimmed(), c.message);
        EXPECT_EQ(b.spg.multiplicity, 0);
        // (QEX and PCR builders size their lists before they read; an atom
        // refused for a value it derives leaves none.)
        if (c.how == shx || std::string_view(c.message).starts_with(" => Atom")) {
            EXPECT_EQ(b.atoms.natoms, 0);
        }
    }
    // An underflow is a zero.
    const Built small = build(shx, std::vector<std::string>{shx_cell, "SFAC C", "C1 1 0.1 1e-50 0.3 11 0.02"});
    ASSERT_FALSE(err_form) << err_form_mess.trimmed();
    EXPECT_EQ(small.atoms.atoms[0].x[1], 0.0F);

    // UNIT, which the builder does not read.
    const Lines unit = lines_of({"SFAC C H", "UNIT 4 +8"});
    int start = 1;
    int ntypes = 0;
    std::array<zept::Text<4>, 4> types;
    std::array<float, 4> counts{};
    init_err_form();
    read_shx_cont(unit, start, 2, ntypes, types, counts);
    EXPECT_EQ(err_form_mess.trimmed(), " => UNIT: '+8' on line 2 is no number");
    EXPECT_EQ(counts, (std::array<float, 4>{}));
}

// Files as the programs and databases write them, each broken by a hand or
// a program in one number: a database CIF (an occupancy "1.."), a SHELXL CIF
// with its s.u.s (a U of "0.01.28(6)"), a SHELXL .res with Q-peaks (a
// coordinate of an atom continued on the next line), a QEX file (a Biso
// "0.41e") and a PCR file (a cell edge "5.405200."); then the same kinds of
// file with a number beyond single precision or a NaN.  The file that
// writes its numbers with a plus sign reads whole, Z and the wavelength with
// it.
TEST(NumberWords, FilesBrokenInOneNumberAreRefusedWhereTheyBreak) {
    struct Case {
        const char* file;
        const char* mode;
        const char* message;
    } cases[] = {
        {"malformed_occupancy_icsd.cif", "cif",
         " Error reading atoms: the site O1 on line 54 has an occupancy '1..' that is no number"},
        {"malformed_u_shelxl.cif", "cif",
         " Error reading atoms: the anisotropic values of C1 on line 62 hold '0.01.28(6)', which is no number"},
        {"malformed_coordinate_peaks.res", "shx", " => Atom C2: '0.130.600' on line 20 is no number"},
        {"malformed_exponent.qex", "qex", "Error reading parameters of atom: O1: '0.41e' on line 6 is no number"},
        {"malformed_cell.pcr", "pcr", " => Problems reading the PCR file: '5.405200.' on line 30 is no number"},
        // An occupancy, a coordinate with its s.u. in a .res (which SHELXL
        // never writes), a U that a program wrote as NaN, in a file without
        // a final line feed, a coordinate lost as NaN and a Biso beyond single
        // precision.
        {"overflow_occupancy_icsd.cif", "cif",
         " Error reading atoms: the site O1 on line 54 has an occupancy '-1e39' that is beyond single precision"},
        {"coordinate_su_peaks.res", "shx", " => Atom C1: '0.1826(3)' on line 18 is no number"},
        {"nan_uiso_peaks.res", "shx", " => Atom C1: 'NaN' on line 11 is no number"},
        {"nan_coordinate.qex", "qex", "Error reading parameters of atom: O1: 'NaN' on line 6 is no number"},
        {"overflow_biso.pcr", "pcr", " => Problems reading the PCR file: '8.0E39' on line 21 is beyond single precision"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Built b;
        init_err_form();
        readn_set_xtal_structure_split(formats_data(c.file), b.cell, b.spg, b.atoms, c.mode);
        EXPECT_TRUE(err_form);
        EXPECT_EQ(err_form_mess.trimmed(), c.message);
        EXPECT_EQ(b.spg.multiplicity, 0);
    }

    const Lines signs = fixture_lines("quartz_plus_signs_database.cif");
    int start = 1;
    int z = 0;
    read_cif_z(signs, start, last(signs), z);
    EXPECT_EQ(z, 3);
    start = 1;
    float lambda = 0.0F;
    read_cif_lambda(signs, start, last(signs), lambda);
    EXPECT_FLOAT_EQ(lambda, 1.54184F);
    EXPECT_EQ(start, 17);
}

// The readers called on their own, each with one word that is no number,
// an infinity or a NaN, or beyond single precision, where it reads a number:
// the SHELX keyword readers (the wavelength of CELL among them), the QEX
// keyword readers, an ATOM line alone, point lists, molecule blocks from
// lines and from a unit, free atoms and the frame of a molecule.  The word is
// named with its line (a unit, which has no line numbers, quotes it), and
// nothing is read; a plus sign is no number there.
TEST(NumberWords, KeywordReadersMoleculesAndFreeAtoms) {
    const struct {
        std::string word;
        std::string why;
    } words[] = {{"1.2.3", "is no number"},  {"0.35e-", "is no number"}, {"+0.5", "is no number"},
                 {"nan", "is no number"},    {"-Infinity", "is no number"}, {"1e39", "is beyond single precision"},
                 {"-3.5e38", "is beyond single precision"}};
    for (const auto& word : words) {
        // Named, not bound: clang 14 cannot capture a structured binding.
        const std::string& w = word.word;
        const std::string& why = word.why;
        SCOPED_TRACE(w);
        const std::string quoted = "'" + w + "'";
        const auto named = [&](const std::string& before, const std::string& after) {
            return before + quoted + after + " " + why;
        };

        const Lines shelx = to_lines({"CELL " + w + " 4 5 6 90 90 90", "FVAR 1.0 " + w, "SFAC C", "UNIT 4 " + w});
        Vec<float, 6> cell{};
        float lambda = -1.0F;
        int start = 1;
        init_err_form();
        read_shx_cell(shelx, start, 4, cell, nullptr, &lambda);
        EXPECT_EQ(err_form_mess.trimmed(), named(" => CELL: ", " on line 1"));
        EXPECT_EQ(lambda, 0.0F);
        int nfvar = 0;
        std::array<float, 4> fvar{};
        start = 1;
        read_shx_fvar(shelx, start, 4, nfvar, fvar);
        EXPECT_EQ(err_form_mess.trimmed(), named(" => FVAR: ", " on line 2"));
        EXPECT_EQ(nfvar, 1);
        int ntypes = 0;
        std::array<zept::Text<4>, 4> types;
        std::array<float, 4> counts{};
        start = 1;
        read_shx_cont(shelx, start, 4, ntypes, types, counts);
        EXPECT_EQ(err_form_mess.trimmed(), named(" => UNIT: ", " on line 4"));
        EXPECT_EQ(counts, (std::array<float, 4>{}));

        const Lines qex_lines = to_lines({"Title x", "rngsl 0.05 " + w, "wave 1.5406 1.5444 " + w,
                                          "trans 1 0 0 0 1 0 0 0 1 0 0 " + w, "cell 5 5 5 90 90 " + w,
                                          "ATOM C1 C 0.1 0.2 0.3", "ATOM C2 C 0.1 " + w + " 0.3",
                                          "ATOM C3 C 0.4 0.5 0.6"});
        float lo = -1.0F, hi = -1.0F, l1 = 0.0F, l2 = 0.0F, ratio = -1.0F;
        read_file_rngsintl(qex_lines, 1, 8, lo, hi);
        EXPECT_EQ(err_form_mess.trimmed(), named(" Bad sin(theta)/lambda range: ", " on line 2"));
        EXPECT_EQ(hi, 1.0F);  // as for no range
        read_file_lambda(qex_lines, 1, 8, l1, l2, ratio);
        EXPECT_EQ(err_form_mess.trimmed(), named(" Bad wavelengths: ", " on line 3"));
        EXPECT_EQ(ratio, 0.0F);
        EXPECT_EQ(l2, 1.54056F);
        zept::Mat3f m{};
        zept::Vec3f origin{7, 7, 7};
        read_file_transf(qex_lines, 1, 8, m, origin);
        EXPECT_EQ(err_form_mess.trimmed(), named(" Bad matrix/origin setting: ", " on line 4"));
        EXPECT_EQ(origin, (zept::Vec3f{7, 7, 7}));
        read_file_cellc(qex_lines, 1, 8, cell);
        EXPECT_EQ(err_form_mess.trimmed(), named(" Bad Cell Parameters: ", " on line 5"));
        zept::crystal_metrics::Cell_Type cellt;
        read_file_cellt(qex_lines, 1, 8, cellt);
        EXPECT_EQ(err_form_mess.trimmed(), named(" Bad Cell Parameters: ", " on line 5"));
        std::string line = "CELL 5 5 5 90 90 " + w;
        read_cell(line, cell);
        EXPECT_EQ(err_form_mess.trimmed(), named(" Error reading the Cell Parameters: ", ""));
        EXPECT_EQ(cell, (Vec<float, 6>{}));
        // An ATOM line read alone has no line number to name.
        std::string atom_line = "ATOM C2 C 0.1 " + w + " 0.3";
        zept::atom_typedef::Atom_Type atom;
        read_atom(atom_line, atom);
        EXPECT_EQ(err_form_mess.trimmed(), named("Error reading parameters of atom: C2: ", ""));
        EXPECT_EQ(atom.x, (zept::Vec3f{}));
        // Points of the ATOM lines: the list stops at the word.
        zept::geometry_calc::Point_List_Type points;
        int ier = 0;
        zept::geometry_calc::allocate_point_list(5, points, ier);
        read_file_pointlist(qex_lines, 1, 8, points);
        EXPECT_EQ(err_form_mess.trimmed(), named("Error reading parameters of atom: C2: ", " on line 7"));
        EXPECT_EQ(points.np, 1);

        // A molecule block from lines and from a unit, and the placement
        // line of a MOLEX block: its six numbers, not its letters.
        const Block_Refusals block = block_refusals({"MOLE 2 water F", "O1 O 0.1 0.2 0.3", "H1 H 0.15 0.25 " + w});
        EXPECT_EQ(block.lines, named("Error reading the molecule water: ", " on line 3"));
        EXPECT_EQ(block.unit, named("Error reading the molecule water: ", " in 'H1 H 0.15 0.25 " + w + "'"));
        EXPECT_EQ(block_refusals({"MOLEX 1 ion F", "0.5 0.5 0.5 0 0 " + w + " E TLS", "0 0 0 0 0 0", "Na1 Na 0 0 0"})
                      .lines,
                  named("Error reading the molecule ion: ", " on line 2"));

        // The frame that places a molecule in a QEX file, read by the free
        // reader, which reads a plus sign.
        int molecules = -1;
        EXPECT_EQ(frame_refusal("0 0 1 1 0 0 0.5 0.5 " + w, molecules),
                  w == "+0.5" ? "" : named(" => XYZ_FRAME: ", " on line 5"));
        EXPECT_EQ(molecules, w == "+0.5" ? 1 : 0);

        // Free atoms from a unit, whose words are read in upper case.
        std::vector<zept::atom_typedef::Atom_Type> atoms;
        std::string upper = w;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(free_atoms_refusal({"ATOM 2", "Fe1 Fe 0.1 0.2 0.3", "O1 O 0.4 0.5 " + w, "end"}, atoms),
                  "Error reading free atoms: '" + upper + "' in 'O1 O 0.4 0.5 " + w + "' " + why);
        EXPECT_EQ(atoms[1].x, (zept::Vec3f{}));
    }

    // A frame read with commas between its numbers, which the free reader
    // reads as an infinity or a NaN: the whole text is named.
    const struct {
        const char* frame;
        const char* message;
    } frames[] = {
        {"0,0,1 1,0,0 0.5,0.5,1e39", "'0,0,1 1,0,0 0.5,0.5,1e39' on line 5 is beyond single precision"},
        {"0,0,1 1,0,0 0.5,nan,0.5", "'0,0,1 1,0,0 0.5,nan,0.5' on line 5 is no number"},
    };
    for (const auto& f : frames) {
        int molecules = -1;
        EXPECT_EQ(frame_refusal(f.frame, molecules), " => XYZ_FRAME: " + std::string(f.message));
        EXPECT_EQ(molecules, 0);
    }

    // A pattern line of a number beyond single precision ends the job's
    // reading, as a line the checker rejects: no infinite wavelength.
    Job_Info_Type job;
    for (const char* w : {"1e39", "nan", "-inf"}) {
        get_job_info(to_lines({"PATT_1 XRAY_2THE 1.54 " + std::string(w) + " 0.5 10 120"}), 1, 1, job);
        ASSERT_EQ(job.num_patterns, 1) << w;
        EXPECT_TRUE(job.pattern_type[0].is_blank()) << w;
        EXPECT_EQ(job.lambda[0].max, 0.0F) << w;
    }
    get_job_info(lines_of({"PATT_1 XRAY_2THE 1.54 1.55 0.5 10 120"}), 1, 1, job);
    EXPECT_EQ(job.lambda[0].max, 1.55F);
}

// Every CIF route of a number: the item readers leave their defaults, and
// the builder refuses the value by name, where the parsers would give an
// infinity (an occupancy of -1e39 would become a full site) or drop the
// atom.  A number below the least of single precision is a zero.
TEST(NumberWords, CifRefusesNumbersBeyondSinglePrecisionAndNaN) {
    // Each word, and whether the refusal says it is beyond single precision.
    const struct {
        const char* word;
        bool beyond;
    } words[] = {
        {"1e39", true},  {"3.5e38", true}, {"1e308", true},      {"-1e39", true}, {"1e38(9999)", true},
        {"nan", false},  {"inf", false},   {"-Infinity", false}, {"NaN", false},
    };
    for (const auto& w : words) {
        SCOPED_TRACE(w.word);
        std::string word = "'";
        word.append(w.word).append("'");
        const Lines items =
            to_lines({"_cell_length_a " + std::string(w.word), "_diffrn_radiation_wavelength " + std::string(w.word),
                      "_cell_formula_units_Z " + std::string(w.word)});
        int start = 1;
        Vec<float, 6> cell{};
        read_cif_cell(items, start, 3, cell);
        EXPECT_EQ(cell[0], 1.0F);
        float lambda = 0.0F;
        start = 1;
        read_cif_lambda(items, start, 3, lambda);
        EXPECT_EQ(lambda, 0.71073F);
        int z = -1;
        start = 1;
        read_cif_z(items, start, 3, z);
        EXPECT_EQ(z, 0);

        const std::string why = w.beyond ? "is beyond single precision" : "is no number";
        const std::string site = " Error reading atoms: the site ";
        for (const std::string at : {"a", "x", "occ", "u", "u11"}) {
            SCOPED_TRACE(at);
            const Built b = build(cif, cif_with(at, w.word));
            EXPECT_TRUE(err_form);
            EXPECT_EQ(err_form_mess.trimmed(),
                      at == "a"     ? " => No unit cell: _cell_length_a is " + word + " on line 2, " +
                                          (w.beyond ? "beyond single precision" : "not a number")
                      : at == "x"   ? site + "C1 on line 9 has a coordinate " + word + " that " + why
                      : at == "occ" ? site + "C2 on line 10 has an occupancy " + word + " that " + why
                      : at == "u"   ? site + "C3 on line 11 has a U iso " + word + " that " + why
                                    : " Error reading atoms: the anisotropic values of C4 on line 20 hold " + word +
                                          ", which " + why);
            EXPECT_EQ(b.atoms.natoms, 0);
        }
    }
    const Built tiny = build(cif, cif_with("x", "1e-50"));
    ASSERT_FALSE(err_form) << err_form_mess.trimmed();
    EXPECT_EQ(tiny.atoms.atoms[0].x[0], 0.0F);
    // A U in range whose B is not: the atom is refused, never given an infinity.
    build(cif, cif_with("u", "1e37"));
    EXPECT_EQ(err_form_mess.trimmed(), " => Atom C3: its B iso is beyond single precision");
}
