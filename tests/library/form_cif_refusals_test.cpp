// What the structure builders refuse, and what a refusal leaves: operator
// texts read whole or refused on every route that reads them, symbols that
// name no group, and the space group of a failed build at its defaults.
// The verdicts on texts and symbols are cctbx's.
#include "structure_files.hpp"
#include "symmetry_fixture.hpp"
#include "unit_records.hpp"
#include "zept_form_cif.hpp"
#include "zept_molecules.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace zept::io_formats;
using namespace zept::test;
namespace cs = zept::crystallographic_symmetry;
using zept::Text;

namespace {

void expect_defaults(const cs::Space_Group_Type& g) {
    EXPECT_EQ(g.number, 0);
    EXPECT_EQ(g.hm_symbol, "unknown");
    EXPECT_EQ(g.hall_symbol, "unknown");
    EXPECT_EQ(g.multiplicity, 0);
    EXPECT_EQ(g.num_lattice_points, 0);
    EXPECT_EQ(g.wyckoff.num_positions, 0);
}

}  // namespace

// Every text cctbx refuses, and every one it reads with a coefficient that a
// record's operator text cannot hold, is refused by each route that reads
// operator texts, with a message that quotes it: set_spacegroup's GEN and
// FIX, the operator loop of a CIF and the SYMM instructions of a SHELX file.
// A failed build leaves the group record at its defaults.
TEST(Builders, OperatorTextsAreReadWholeOrRefusedOnEveryRoute) {
    int refused = 0;
    for (const auto& row : symmetry_fixture::rows("symmetry_operator_texts.tsv")) {
        if (row[1] != "refused") {
            const zept::Mat3i r = symmetry_fixture::rotation(row[1]);
            bool wide = false;
            for (const auto& line : r)
                for (int c : line) wide = wide || c < -9 || c > 9;
            if (!wide) continue;
        }
        ++refused;
        const std::string text(row[0]);
        const std::string quoted(detail::adjusted(text));
        SCOPED_TRACE(text);
        const std::vector<Text<60>> ops = {"x,y,z", text};
        for (const char* mode : {"GEN", "FIX"}) {
            cs::Space_Group_Type g;
            cs::set_spacegroup("", g, zept::CTextSpan(ops), 2, mode);
            EXPECT_TRUE(cs::err_symm) << mode;
            EXPECT_NE(cs::err_symm_mess.trimmed().find("Operator 2 (" + quoted + ")"), std::string_view::npos)
                << mode << ": " << cs::err_symm_mess.trimmed();
            expect_defaults(g);
        }
        const Structure c = built(cif, cif_file({"loop_", "_space_group_symop_operation_xyz", "'x,y,z'",
                                                 "'" + text + "'"}));
        EXPECT_TRUE(err_form);
        EXPECT_NE(err_form_mess.trimmed().find(quoted), std::string_view::npos) << err_form_mess.trimmed();
        expect_defaults(c.spg);
        const Structure s = built(shx, shx_file({"SYMM " + text}));
        EXPECT_TRUE(err_form);
        EXPECT_NE(err_form_mess.trimmed().find("(" + quoted + ")"), std::string_view::npos) << err_form_mess.trimmed();
        expect_defaults(s.spg);
    }
    EXPECT_GT(refused, 25);
}

// A symbol that names no group (cctbx reads it neither as a Hermann-Mauguin
// nor as a Hall symbol) is an error of every builder that reads symbols,
// whose message quotes it and names its line; the atoms are read all the
// same, and the group record is at its defaults.  A symbol that names one
// builds the group of cctbx's number.
TEST(Builders, SymbolsThatNameNoGroupAreAnError) {
    const auto rows = symmetry_fixture::rows("symmetry_symbol_verdicts.tsv");
    ASSERT_GT(rows.size(), 5U);
    for (const Symbol_File& k : symbol_files)
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(k.name) + " " + row[0]);
            const Structure s = built(k.build, k.file(row[0]));
            ASSERT_EQ(s.atoms.natoms, 1);
            if (row[1] != "refused") {
                EXPECT_FALSE(err_form) << err_form_mess.trimmed();
                EXPECT_EQ(s.spg.number, std::stoi(row[1]));
                continue;
            }
            EXPECT_TRUE(err_form);
            EXPECT_TRUE(err_form_mess.trimmed().starts_with(no_group_from_line(k.line))) << err_form_mess.trimmed();
            EXPECT_NE(err_form_mess.trimmed().find(row[0]), std::string_view::npos) << err_form_mess.trimmed();
            expect_defaults(s.spg);
            EXPECT_EQ(s.atoms.atoms[0].label, "C1");
        }
}

// Whatever makes a build fail, before its group is built or after, the group
// record is at its defaults: no group of an earlier call, none of the file.
// The messages are checked by their beginning.
TEST(Builders, AFailedBuildLeavesTheGroupAtItsDefaults) {
    const struct Case {
        const char* what;
        Build build;
        std::vector<std::string> text;
        const char* message;  // its beginning
    } cases[] = {
        // P 21/c with one operator left out: cctbx closes the three into four.
        {"CIF loop that is no group", cif,
         cif_file({"loop_", "_symmetry_equiv_pos_as_xyz", "x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z"}),
         " => The symmetry operators listed are not a group: their products give 4 operators"},
        // An operator is read whole, never cut to the width of its text.
        {"CIF operator longer than its text", cif,
         cif_file({"loop_", "_symmetry_equiv_pos_as_xyz", "x,y,z", "'-x,-y," + std::string(60, ' ') + "z'"}),
         " => Symmetry operators: the operator '-x,-y,    "},
        {"CIF without a cell", cif, {"data_x", "_symmetry_space_group_name_H-M 'P 21/c'"}, " => No unit cell:"},
        {"CIF without atoms", cif, {"data_x", cubic_cif_cell("5"), "_symmetry_space_group_name_H-M 'P 21/c'"},
         " Error reading atoms:"},
        {"SHELX without a cell", shx, {"LATT -1", "SYMM -X,1/2+Y,1/2-Z", "SFAC C", "C1 1 0.1 0.2 0.3 11 0.02"},
         " => No unit cell:"},
        {"SHELX symmetry that is no group", shx, shx_file({"SYMM X,Y,1/8+Z"}),
         " => The symmetry operators give no space group: Operator 1: its translation 0.125"},
        {"QEX without a cell", qex, {"Spgr P 21/c", "Atom C1 C 0.1 0.2 0.3 1.0"}, " Bad Cell Parameters..."},
        {"QEX atom that does not read", qex, {"Cell 5 6 7 90 90 90", "Spgr P 21/c", "Atom C1 C 0.1"},
         "Error reading Coordinates of atom:C1"},
        {"PCR atom that does not read", pcr,
         {"! PHASE number: 1", "!  a b c alpha beta gamma", "5 6 7 90 90 90", "P 21/c <--Space group symbol", "!Nat",
          "1", "!Atom Typ X Y Z Biso Occ", "C1 C 0.1 0.2 0.3", "0 0 0"},
         " => Problems reading Atoms on PCR file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Structure s = built(c.build, c.text);
        EXPECT_TRUE(err_form);
        EXPECT_TRUE(err_form_mess.trimmed().starts_with(c.message)) << err_form_mess.trimmed();
        expect_defaults(s.spg);
    }

    // A file that is not there builds nothing either.
    Structure s;
    cs::set_spacegroup("P 21/c", s.spg);
    readn_set_xtal_structure_split(formats_data("missing.cif"), s.cell, s.spg, s.atoms, "cif");
    EXPECT_TRUE(err_form);
    expect_defaults(s.spg);

    // Nor does a molecular crystal whose symbol names no group.
    const Temp_Lines_File file("no_group.qex", qex_file("P 2 2 2 2"));
    zept::molecular_crystals::Molecular_Crystal_Type crystal;
    cs::set_spacegroup("P 21/c", crystal.space_group);
    readn_set_xtal_structure_molcr(file.path, crystal);
    EXPECT_TRUE(err_form);
    EXPECT_TRUE(err_form_mess.trimmed().starts_with(no_group_from_line(3)));
    expect_defaults(crystal.space_group);
}

// A message that quotes a text beyond ASCII keeps its characters whole where
// it is cut: at the 150 bytes of the message (an accented, Greek or CJK
// character of 2 or 3 bytes across the 150th byte is left out whole, one
// that ends there kept), at the 40 bytes a CIF value is shown by, and a
// character a reader refuses (a minus sign pasted into a SHELX SYMM).
TEST(Builders, MessagesQuoteCharactersWhole) {
    // An operator text with a remark written by hand, too long to be one:
    // the message quotes it from byte 38, the character at byte 149 - shift.
    const struct {
        const char* character;
        std::size_t shift;
        bool kept;
    } cuts[] = {{"\xC3\xA9", 0, false},     {"\xC3\xA9", 1, true},     {"\xCE\xB1", 0, false},
                {"\xE4\xB8\xAD", 0, false}, {"\xE4\xB8\xAD", 1, false}, {"\xE4\xB8\xAD", 2, true}};
    const std::string prefix = " => Symmetry operators: the operator '";
    ASSERT_EQ(prefix.size(), 38U);
    for (const auto& c : cuts) {
        const std::string before = "x, y, z  % " + std::string(100 - c.shift, 'x');
        const std::string text = before + c.character + " (fin)";
        SCOPED_TRACE(text);
        built(cif, cif_file({"loop_", "_symmetry_equiv_pos_as_xyz", "'" + text + "'"}));
        EXPECT_TRUE(err_form);
        EXPECT_EQ(err_form_mess.trimmed(), prefix + before + (c.kept ? c.character : ""));
    }

    // A value with no data name, shown by its first 40 bytes: a closing
    // quotation mark (3 bytes) at byte 38 is left out whole.
    built(cif, {"data_x", "'" + std::string(38, 'r') + "\xE2\x80\x99s remark'"});
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess.trimmed(), " => A value has no data name: '" + std::string(38, 'r') + "...' on line 2");
    // A cell constant that is no number, written in Greek.
    built(cif, {"data_x", "_cell_length_a '" + std::string(39, '9') + "\xCE\xB1'"});
    EXPECT_TRUE(err_form);
    EXPECT_NE(err_form_mess.view().find("'" + std::string(39, '9') + "'"), std::string_view::npos)
        << err_form_mess.trimmed();

    built(shx, shx_file({"SYMM \xE2\x88\x92X, 1/2+Y, \xE2\x88\x92Z"}));
    EXPECT_TRUE(err_form);
    EXPECT_NE(err_form_mess.view().find("Invalid character... \xE2\x88\x92 in Sym. Op."), std::string_view::npos)
        << err_form_mess.trimmed();
    // The operator is quoted by its first 60 bytes: an accent across them
    // is left out whole.
    built(shx, shx_file({"SYMM -X, 1/2+Y, -Z" + std::string(46, ' ') + "\xC3\xA9"}));
    EXPECT_TRUE(err_form);
    EXPECT_NE(err_form_mess.view().find("(-X, 1/2+Y, -Z) is not understood"), std::string_view::npos)
        << err_form_mess.trimmed();
}
