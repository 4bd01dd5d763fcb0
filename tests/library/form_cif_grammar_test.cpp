// CIF read by its grammar: names only where they stand as names, text fields
// as values, loops as one stream of values up to the next name or reserved
// word, and refusals that name what a data block lacks.
#include "form_lines.hpp"
#include "zept_form_cif.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zept::io_formats;
using namespace zept::test;
using zept::Vec;

namespace {

struct Built {
    zept::crystal_metrics::Cell_Type cell;
    zept::crystallographic_symmetry::Space_Group_Type spg;
    zept::atom_typedef::Atom_List_Type atoms;
};

Built build(const std::vector<std::string>& text, int phase = 1) {
    Built b;
    init_err_form();
    const Lines l = to_lines(text);
    readn_set_xtal_cif(l, last(l), b.cell, b.spg, b.atoms, std::nullopt, phase);
    return b;
}

const std::vector<std::string> names = {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                                        "_atom_site_fract_z"};
const std::vector<std::string> rows = {"C1 0.1 0.2 0.3", "C2 0.4 0.5 0.6", "C3 0.7 0.8 0.9"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// A name in a comment, in a quoted value or a text field, or as the first
// part of a longer name, is none: each of these once gave a = 99.
TEST(CifGrammar, NamesStandOnlyAsNames) {
    const std::vector<std::vector<std::string>> cases = {
        {"# _cell_length_a 99", "_cell_length_a 5.0"},
        {"_cell_length_a_note 99", "_cell_length_a 5.0"},
        {"_publ_section_title '_cell_length_a 99'", "_cell_length_a 5.0"},
        {"_publ_section_title \"_cell_length_a 99\"", "_cell_length_a 5.0"},
        {"_publ_section_comment", ";", "_cell_length_a 99", ";", "_cell_length_a 5.0"},
        {"_CELL_LENGTH_A 5.0"},
        {"_cell.length_a 5.0"},
        {"_cell_length_a", "# a comment between the name and its value", "5.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        const Lines l = to_lines(with({"data_x"}, c));
        Vec<float, 6> cell{};
        int start = 1;
        read_cif_cell(l, start, last(l), cell);
        EXPECT_FLOAT_EQ(cell[0], 5.0F);
    }
    // A text field that quotes the operator name gives no operator.
    const Built b = build(with({"data_x", "_cell_length_a 5.0", "_symmetry_space_group_name_H-M 'P -1'", "_publ_section_references", ";",
                                "The operators are those of _symmetry_equiv_pos_as_xyz; _cell_length_a 5.0 at 293 K.", ";"},
                               with(names, rows)));
    EXPECT_FALSE(err_form) << err_form_mess.trimmed();
    EXPECT_EQ(b.spg.multiplicity, 2);
}

// No line of a text field opens a block, starts a loop or is read as a row.
TEST(CifGrammar, TextFieldsAreValues) {
    const std::vector<std::string> text = with(
        with({"data_one", "_cell_length_a 5", "_symmetry_space_group_name_H-M 'P 1'", "_publ_section_comment", ";",
              "data_hidden", "loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
              "_atom_site_fract_z", "X1 0 0 0", ";"},
             with(names, rows)),
        {"data_two", "_cell_length_a 6", "_symmetry_space_group_name_H-M 'P 1'", "loop_", "_atom_site_label",
         "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "N1 0 0 0"});
    Built b = build(text);
    EXPECT_FALSE(err_form) << err_form_mess.trimmed();
    ASSERT_EQ(b.atoms.natoms, 3);
    EXPECT_EQ(b.atoms.atoms[0].label, "C1");
    b = build(text, 2);
    EXPECT_FALSE(err_form) << err_form_mess.trimmed();
    EXPECT_FLOAT_EQ(b.cell.cell[0], 6.0F);
    ASSERT_EQ(b.atoms.natoms, 1);
    EXPECT_EQ(b.atoms.atoms[0].label, "N1");

    // A text field that no line closes holds the rest of the file.
    b = build(with({"data_x", "_cell_length_a 5", "_publ_section_comment", ";", "never closed"}, with(names, rows)));
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess.trimmed(), " => A text field is not closed: the one opened on line 4");
}

// Blank and comment lines inside a loop end nothing; a row may span lines;
// once each of these lost or misplaced atoms.
TEST(CifGrammar, LoopsRunToTheNextNameOrReservedWord) {
    const std::vector<std::string> head = {"data_x", "_cell_length_a 5", "_symmetry_space_group_name_H-M 'P 1'"};
    const std::vector<std::vector<std::string>> loops = {
        with(names, {rows[0], "", rows[1], rows[2]}),                                      // blank after a row
        with(names, {"", "# the rows", rows[0], rows[1], rows[2]}),                        // before the rows
        {"loop_", "_atom_site_label", "", "_atom_site_fract_x", "_atom_site_fract_y", "# y",
         "_atom_site_fract_z", rows[0], rows[1], rows[2]},                                 // among the names
        with(names, {"C1 0.1", "0.2", "0.3 C2 0.4 0.5 0.6 C3", "  0.7 0.8 0.9"}),          // rows over lines
    };
    for (const auto& loop : loops) {
        SCOPED_TRACE(loop[2]);
        const Built b = build(with(head, with(loop, {"_refine_ls_R_factor_all 0.05", "C9 9 9 9"})));
        EXPECT_FALSE(err_form) << err_form_mess.trimmed();
        ASSERT_EQ(b.atoms.natoms, 3);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(b.atoms.atoms[k].label.trimmed(), std::string("C").append(std::to_string(k + 1)));
            EXPECT_FLOAT_EQ(b.atoms.atoms[k].x[2], 0.3F * static_cast<float>(k + 1));
        }
    }
    // Values that are no whole number of rows: an error that names the loop.
    const Built b = build(with(head, with(names, {rows[0], "C2 0.4 0.5", rows[2]})));
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess.trimmed(),
              " Error reading atoms: the loop of _atom_site_label (line 5) holds 11 values, not a whole number of rows of 4");
    EXPECT_EQ(b.atoms.natoms, 0);
    const Built s = build(with(with(head, {"loop_", "_symmetry_equiv_pos_site_id", "_symmetry_equiv_pos_as_xyz",
                                           "1 x,y,z", "2 -x, -y,z"}),
                               with(names, rows)));
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess.trimmed(), " => Symmetry operators: the loop of _symmetry_equiv_pos_site_id (line 5) holds 5 "
                                       "values, not a whole number of rows of 2");
}

// A refusal names what the block lacks.
TEST(CifGrammar, RefusalsNameWhatIsMissing) {
    struct Case {
        std::vector<std::string> text;
        const char* message;
    } cases[] = {
        {with({"data_x", "_symmetry_space_group_name_H-M 'P 1'"}, with(names, rows)),
         " => No unit cell: no _cell_length_a, _cell_length_b or _cell_length_c in the data block"},
        {{"data_x", "_cell.length_a 5", "_symmetry_space_group_name_H-M 'P 1'"},
         " Error reading atoms: no loop of _atom_site_fract_x, _y and _z"},
        {with({"data_x", "_cell.length_a 5", "# _symmetry_space_group_name_H-M 'P 1'"}, with(names, rows)),
         " => No Space Group/No Symmetry information in this file"},
        // A coordinate that is unknown or no number would place its atom at 0;
        // a row of three unknown coordinates (a blank form) is passed over.
        {with({"data_x", "_cell_length_a 5", "_symmetry_space_group_name_H-M 'P 1'"},
              with(names, {"C0 ? ? ?", rows[0], "C2 0.4 ? 0.6"})),
         " Error reading atoms: the site C2 on line 11 has a coordinate '?' that is no number"},
        {with({"data_x", "_cell_length_a 5", "_symmetry_space_group_name_H-M 'P 1'"},
              with(names, {rows[0], "C2 0.4 0.5 0,6"})),
         " Error reading atoms: the site C2 on line 10 has a coordinate '0,6' that is no number"},
    };
    for (const auto& c : cases) {
        build(c.text);
        EXPECT_TRUE(err_form);
        EXPECT_EQ(err_form_mess.trimmed(), c.message);
    }
    // The Hall symbol under the names of the current dictionary.
    for (const char* hall : {"_space_group_name_Hall '-P 1'", "_space_group.name_Hall '-P 1'"}) {
        const Built b = build(with({"data_x", "_cell_length_a 5", hall}, with(names, rows)));
        EXPECT_FALSE(err_form) << hall;
        EXPECT_EQ(b.spg.multiplicity, 2) << hall;
    }
}
