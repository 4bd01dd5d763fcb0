// CIF read by its grammar: names only where they stand as names, text fields
// as values, loops as one stream of values up to the next name or reserved
// word, and refusals that name what a data block lacks.
#include "form_lines.hpp"
#include "zept_form_cif.hpp"

#include <gtest/gtest.h>

#include <cmath>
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
    const Built b = build(with({"data_x", cubic_cif_cell("5.0"), "_symmetry_space_group_name_H-M 'P -1'", "_publ_section_references", ";",
                                "The operators are those of _symmetry_equiv_pos_as_xyz; _cell_length_a 5.0 at 293 K.", ";"},
                               with(names, rows)));
    EXPECT_FALSE(err_form) << err_form_mess.trimmed();
    EXPECT_EQ(b.spg.multiplicity, 2);
}

// No line of a text field opens a block, starts a loop or is read as a row.
TEST(CifGrammar, TextFieldsAreValues) {
    const std::vector<std::string> text = with(
        with({"data_one", cubic_cif_cell("5"), "_symmetry_space_group_name_H-M 'P 1'", "_publ_section_comment", ";",
              "data_hidden", "loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
              "_atom_site_fract_z", "X1 0 0 0", ";"},
             with(names, rows)),
        {"data_two", cubic_cif_cell("6"), "_symmetry_space_group_name_H-M 'P 1'", "loop_", "_atom_site_label",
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
    b = build(with({"data_x", cubic_cif_cell("5"), "_publ_section_comment", ";", "never closed"}, with(names, rows)));
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess.trimmed(), " => A text field is not closed: the one opened on line 4");
}

// Blank and comment lines inside a loop end nothing; a row may span lines;
// once each of these lost or misplaced atoms.
TEST(CifGrammar, LoopsRunToTheNextNameOrReservedWord) {
    const std::vector<std::string> head = {"data_x", cubic_cif_cell("5"), "_symmetry_space_group_name_H-M 'P 1'"};
    const std::vector<std::vector<std::string>> loops = {
        with(names, {rows[0], "", rows[1], rows[2]}),                                      // blank after a row
        with(names, {"", "# the rows", rows[0], rows[1], rows[2]}),                        // before the rows
        {"loop_", "_atom_site_label", "", "_atom_site_fract_x", "_atom_site_fract_y", "# y",
         "_atom_site_fract_z", rows[0], rows[1], rows[2]},                                 // among the names
        with(names, {"C1 0.1", "0.2", "0.3 C2 0.4 0.5 0.6 C3", "  0.7 0.8 0.9"}),          // rows over lines
    };
    for (const auto& loop : loops) {
        SCOPED_TRACE(loop[2]);
        const Built b = build(with(head, with(loop, {"_refine_ls_R_factor_all 0.05", "loop_", "_geom_w", "_geom_x", "_geom_y",
                                                                "_geom_z", "C9 9 9 9"})));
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
        {{"data_x", cubic_cif_cell("5"), "_symmetry_space_group_name_H-M 'P 1'"},
         " Error reading atoms: no loop of _atom_site_fract_x, _y and _z"},
        {with({"data_x", cubic_cif_cell("5"), "# _symmetry_space_group_name_H-M 'P 1'"}, with(names, rows)),
         " => No Space Group/No Symmetry information in this file"},
        // A coordinate that is unknown or no number would place its atom at 0;
        // a row of three unknown coordinates (a blank form) is passed over.
        {with({"data_x", cubic_cif_cell("5"), "_symmetry_space_group_name_H-M 'P 1'"},
              with(names, {"C0 ? ? ?", rows[0], "C2 0.4 ? 0.6"})),
         " Error reading atoms: the site C2 on line 11 has a coordinate '?' that is no number"},
        {with({"data_x", cubic_cif_cell("5"), "_symmetry_space_group_name_H-M 'P 1'"},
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
        const Built b = build(with({"data_x", cubic_cif_cell("5"), hall}, with(names, rows)));
        EXPECT_FALSE(err_form) << hall;
        EXPECT_EQ(b.spg.multiplicity, 2) << hall;
    }
}

// A file that breaks the grammar is refused with the line of the break;
// each of these once built a structure from part of the file, or from a
// value that was not the one written.
TEST(CifGrammar, FilesThatBreakTheGrammarAreRefused) {
    const std::vector<std::string> head = {"data_x", cubic_cif_cell("5"), "_symmetry_space_group_name_H-M 'P 1'"};
    struct Case {
        std::vector<std::string> text;
        const char* message;
    } cases[] = {
        {with({"data_x", "_cell_length_a '7.0", cubic_cif_cell("5")}, with(names, rows)),
         " => A quoted value is not closed: the one opened on line 2"},
        {with(head, with({"_publ_section_title \"A title"}, with(names, rows))),
         " => A quoted value is not closed: the one opened on line 4"},
        {with({"data_x", "_cell_length_a", cubic_cif_cell("5"), "_symmetry_space_group_name_H-M 'P 1'"},
              with(names, rows)),
         " => A data name has no value: _cell_length_a on line 2"},
        {with(head, with({"_exptl_crystal_colour"}, with(names, rows))),
         " => A data name has no value: _exptl_crystal_colour on line 4"},
        {with(with(head, with(names, rows)), {"_refine_ls_R_factor_all"}),
         " => A data name has no value: _refine_ls_R_factor_all on line 12"},
        {with({"data_x", cubic_cif_cell("5"), "_symmetry_space_group_name_H-M P 21/c"}, with(names, rows)),
         " => A value has no data name: '21/c' on line 3"},
        {with(head, with({"_diffrn_radiation_wavelength 0.71073 0.71073"}, with(names, rows))),
         " => A value has no data name: '0.71073' on line 4"},
        {with(head, with({"'orphan'"}, with(names, rows))), " => A value has no data name: 'orphan' on line 4"},
        {with(head, with({"save_frame", "_cell_length_a 9"}, with(names, rows))),
         " => A save frame is not closed: save_frame on line 4"},
        {with(head, with({"save_a", "save_b", "save_", "save_"}, with(names, rows))),
         " => A save frame opens inside another: save_b on line 5"},
        {with(head, with({"save_"}, with(names, rows))), " => No save frame is open: save_ on line 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Built b = build(c.text);
        EXPECT_TRUE(err_form);
        EXPECT_EQ(err_form_mess.trimmed(), c.message);
        EXPECT_EQ(b.atoms.natoms, 0);
    }
    // A break in any block refuses the file, whichever phase is asked for.
    const Built b = build(with(with(head, with(names, rows)), {"data_y", "_cell_length_a"}), 1);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess.trimmed(), " => A data name has no value: _cell_length_a on line 13");
}

// The items of a save frame are the frame's: a frame before the block's own
// items once gave the block its cell, its symmetry and its atoms.
TEST(CifGrammar, ItemsOfASaveFrameAreNotTheBlocks) {
    const std::vector<std::string> frame = {
        "save_other", cubic_cif_cell("9"), "_symmetry_space_group_name_H-M 'P -1'", "loop_", "_atom_site_label",
        "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "X1 0 0 0", "save_"};
    Built b = build(with(with({"data_x"}, frame), with({cubic_cif_cell("5"), "_symmetry_space_group_name_H-M 'P 1'"},
                                                       with(names, rows))));
    EXPECT_FALSE(err_form) << err_form_mess.trimmed();
    EXPECT_FLOAT_EQ(b.cell.cell[0], 5.0F);
    EXPECT_EQ(b.spg.multiplicity, 1);
    ASSERT_EQ(b.atoms.natoms, 3);
    EXPECT_EQ(b.atoms.atoms[0].label, "C1");
    // A block whose cell stands only in a frame has none.
    b = build(with(with({"data_x"}, frame), {"_symmetry_space_group_name_H-M 'P 1'"}));
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess.trimmed(),
              " => No unit cell: no _cell_length_a, _cell_length_b or _cell_length_c in the data block");
}

// A value is read however it is written: a bare word, quoted, or a text
// field; symbols written without blanks are the compact symbols of the
// group, and a Hall symbol is read as one.
TEST(CifGrammar, ValuesHoweverWritten) {
    const std::vector<std::string> atoms = {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                                            "_atom_site_fract_z", "C1 0.1 0.2 0.3"};
    struct Case {
        std::vector<std::string> items;
        int number;
        int multiplicity;
    } cases[] = {
        {{"_symmetry_space_group_name_H-M P21/c"}, 14, 4},
        {{"_symmetry_space_group_name_H-M 'P 21/c'"}, 14, 4},
        {{"_symmetry_space_group_name_H-M", ";", "P 21/c", ";"}, 14, 4},
        {{"_symmetry_space_group_name_H-M Pnma"}, 62, 8},
        {{"_symmetry_space_group_name_H-M P432"}, 207, 24},
        {{"_symmetry_space_group_name_H-M Fm-3m"}, 225, 192},
        {{"_space_group_name_H-M_alt P212121"}, 19, 4},
        {{"_symmetry_space_group_name_Hall -P2ybc"}, 14, 4},
        // Rhombohedral axes as the current dictionary writes them; once
        // rewritten to "R -3 ::R" and refused.
        {{"_space_group_name_H-M_alt 'R -3 :R'"}, 148, 6},
        {{"_space_group_name_H-M_alt R-3:R"}, 148, 6},
        {{"_symmetry_space_group_name_H-M ?", "_space_group_name_Hall", ";", "-P 2ybc", ";"}, 14, 4},
        // As a Hall symbol "P 2" has its twofold axis along c; as a
        // Hermann-Mauguin symbol, along b.
        {{"_symmetry_space_group_name_Hall 'P 2'"}, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items[0] + (c.items.size() > 1 ? " " + c.items[1] : ""));
        const Built b = build(with(with({"data_x", cubic_cif_cell("5")}, c.items), atoms));
        EXPECT_FALSE(err_form) << err_form_mess.trimmed();
        EXPECT_EQ(b.spg.number, c.number);
        EXPECT_EQ(b.spg.multiplicity, c.multiplicity);
    }
    const Built p2 = build(with({"data_x", cubic_cif_cell("5"), "_symmetry_space_group_name_Hall 'P 2'"}, atoms));
    EXPECT_EQ(p2.spg.ops[1].rot, (zept::Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));

    // The cell constants, however written.
    const Built cell = build(with({"data_x", "_cell_length_a '5.43(2)'", "_cell_length_b \"6.5\"", "_cell_length_c",
                                   ";", "  7.25", ";", "_cell_angle_alpha 90", "_cell_angle_beta '100.5'",
                                   "_cell_angle_gamma 90", "_symmetry_space_group_name_H-M 'P 1'"},
                                  atoms));
    EXPECT_FALSE(err_form) << err_form_mess.trimmed();
    EXPECT_FLOAT_EQ(cell.cell.cell[0], 5.43F);
    EXPECT_FLOAT_EQ(cell.cell.cell_std[0], 0.02F);
    EXPECT_FLOAT_EQ(cell.cell.cell[1], 6.5F);
    EXPECT_FLOAT_EQ(cell.cell.cell[2], 7.25F);
    EXPECT_FLOAT_EQ(cell.cell.angles[1], 100.5F);
    // And the values of a loop.
    const Built loop = build(with({"data_x", cubic_cif_cell("5"), "_symmetry_space_group_name_H-M 'P 1'"},
                                  {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                                   "_atom_site_fract_z", "'C1' \"0.1\"", ";", "0.2", ";", "'0.3'"}));
    EXPECT_FALSE(err_form) << err_form_mess.trimmed();
    ASSERT_EQ(loop.atoms.natoms, 1);
    EXPECT_EQ(loop.atoms.atoms[0].label, "C1");
    EXPECT_EQ(loop.atoms.atoms[0].x, (zept::Vec3f{0.1F, 0.2F, 0.3F}));
}

// A cell constant that is missing, unknown or no number is refused by its
// name: each once built a cell of 1 A or 90 degrees with no message.
TEST(CifGrammar, CellConstantsMissingOrNoNumbers) {
    const std::vector<std::string> rest = {"_symmetry_space_group_name_H-M 'P 1'", "loop_", "_atom_site_label",
                                           "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                                           "C1 0.1 0.2 0.3"};
    const std::vector<std::string> six = {"_cell_length_a 5", "_cell_length_b 6", "_cell_length_c 7",
                                          "_cell_angle_alpha 90", "_cell_angle_beta 95", "_cell_angle_gamma 90"};
    struct Case {
        std::size_t item;
        const char* value;  // nullptr: the item is left out
        const char* message;
    } cases[] = {
        {0, nullptr, " => No unit cell: no _cell_length_a in the data block"},
        {1, "?", " => No unit cell: _cell_length_b is '?' on line 3, not a number"},
        {2, ".", " => No unit cell: _cell_length_c is '.' on line 4, not a number"},
        {0, "five", " => No unit cell: _cell_length_a is 'five' on line 2, not a number"},
        {0, "'5 A'", " => No unit cell: _cell_length_a is '5 A' on line 2, not a number"},
        {4, nullptr, " => No unit cell: no _cell_angle_beta in the data block"},
        {5, "'?'", " => No unit cell: _cell_angle_gamma is '?' on line 7, not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> text = {"data_x"};
        for (std::size_t k = 0; k < six.size(); ++k) {
            if (k != c.item) text.push_back(six[k]);
            else if (c.value) text.push_back(six[k].substr(0, six[k].find(' ') + 1) + c.value);
        }
        const Built b = build(with(text, rest));
        EXPECT_TRUE(err_form);
        EXPECT_EQ(err_form_mess.trimmed(), c.message);
        EXPECT_EQ(b.atoms.natoms, 0);
    }
    // The name as the file writes it.
    build(with({"data_x", "_cell.length_a ?", "_cell.length_b 6"}, rest));
    EXPECT_EQ(err_form_mess.trimmed(), " => No unit cell: _cell.length_a is '?' on line 2, not a number");
}

// A number written with an empty s.u. is that number with none, in a cell
// constant, a coordinate, an occupancy and a displacement alike; every other
// form keeps what the s.u. convention gives it.  A coordinate so written once
// refused its file; a value whose mantissa has no digit once read as 0.
TEST(CifGrammar, NumbersWithAnEmptyUncertainty) {
    struct Case {
        const char* value;
        bool read;
        float number, su;
    } cases[] = {
        {"94.1300()", true, 94.13F, 0.0F}, {"12()", true, 12.0F, 0.0F},      {"100.25()", true, 100.25F, 0.0F},
        {"1.5E1()", true, 15.0F, 0.0F},    {"'0.5()'", true, 0.5F, 0.0F},    {"94.13(2)", true, 94.13F, 0.02F},
        {"94.13(", false, 0, 0},           {"()", false, 0, 0},              {"94.1()3", false, 0, 0},
        {"94.13()x", false, 0, 0},         {"94.13()()", false, 0, 0},       {"-()", false, 0, 0},
        {".()", false, 0, 0},              {"-", false, 0, 0},               {"'-'", false, 0, 0},
        {"E", false, 0, 0},                {"-E3", false, 0, 0},             {"-.", false, 0, 0},
        {".5()", true, 0.5F, 0.0F},
    };
    const std::vector<std::string> cell = {"data_x",           "_cell_length_a 5",     "_cell_length_b 6",
                                           "_cell_length_c 7", "_cell_angle_alpha 90", "_cell_angle_gamma 90",
                                           "_symmetry_space_group_name_H-M 'P 1'"};
    const std::vector<std::string> site_names = {"loop_",
                                                 "_atom_site_label",
                                                 "_atom_site_fract_x",
                                                 "_atom_site_fract_y",
                                                 "_atom_site_fract_z",
                                                 "_atom_site_occupancy",
                                                 "_atom_site_U_iso_or_equiv"};
    const std::vector<std::string> aniso_names = {"loop_",
                                                  "_atom_site_aniso_label",
                                                  "_atom_site_aniso_U_11",
                                                  "_atom_site_aniso_U_22",
                                                  "_atom_site_aniso_U_33",
                                                  "_atom_site_aniso_U_12",
                                                  "_atom_site_aniso_U_13",
                                                  "_atom_site_aniso_U_23"};
    for (const auto& c : cases) {
        const std::string v = c.value;
        SCOPED_TRACE(v);
        const std::string shown = v.front() == '\'' ? v.substr(1, v.size() - 2) : v;

        // The cell angle beta.
        const Built angle =
            build(with(with(cell, {"_cell_angle_beta " + v}), with(site_names, {"C1 0.1 0.2 0.3 1 0.02"})));
        if (c.read) {
            EXPECT_FALSE(err_form) << err_form_mess.trimmed();
            EXPECT_FLOAT_EQ(angle.cell.angles[1], c.number);
            EXPECT_FLOAT_EQ(angle.cell.angles_std[1], c.su);
        } else {
            EXPECT_EQ(err_form_mess.trimmed(),
                      " => No unit cell: _cell_angle_beta is '" + shown + "' on line 8, not a number");
            EXPECT_EQ(angle.atoms.natoms, 0);
        }

        // A coordinate of C1 (on line 16), the occupancy and U iso of C2, U 22 of C3.
        const std::vector<std::string> rows = {"C1 " + v + " 0.2 0.3 1 0.02", "C2 0.4 0.5 0.6 " + v + " " + v,
                                               "C3 0.7 0.8 0.9 1 0.02"};
        const Built site = build(with(with(with(cell, {"_cell_angle_beta 90"}), with(site_names, rows)),
                                      with(aniso_names, {"C3 0.01 " + v + " 0.03 0 0 0"})));
        if (c.read) {
            EXPECT_FALSE(err_form) << err_form_mess.trimmed();
            ASSERT_EQ(site.atoms.natoms, 3);
            EXPECT_FLOAT_EQ(site.atoms.atoms[0].x[0], c.number);
            EXPECT_FLOAT_EQ(site.atoms.atoms[0].x_std[0], c.su);
            const auto& c2 = site.atoms.atoms[1];
            EXPECT_FLOAT_EQ(c2.occ, c.number);  // P 1: the site's share of the cell is its occupancy
            EXPECT_FLOAT_EQ(c2.occ_std, c.su);
            EXPECT_FLOAT_EQ(c2.biso, detail::u_to_b * c.number);
            const float beta22 = 2.0F * 9.8696044F * c.number / 36.0F;  // 2 pi^2 b*^2 U22, b* = 1/6
            EXPECT_NEAR(site.atoms.atoms[2].u[1], beta22, 1e-6F * std::fabs(beta22));
        } else {
            EXPECT_EQ(err_form_mess.trimmed(), " Error reading atoms: the site C1 on line 16 has a coordinate '" +
                                                   shown + "' that is no number");
            EXPECT_EQ(site.atoms.natoms, 0);
        }
    }
}
