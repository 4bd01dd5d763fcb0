// CIF item readers: a refinement summary read item by item, and the rules of
// each reader (quotes, setting suffixes, text fields, values with s.u.,
// absent and unreadable items, the symmetry list and where each search
// leaves the start line).
#include "form_lines.hpp"
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

using namespace zept::io_formats;
using namespace zept::test;
using zept::Text;
using zept::Vec;

namespace {

std::string hm_of(const Lines& l) {
    Text<20> hm = "junk";
    int start = 1;
    read_cif_hm(l, start, last(l), hm);
    return std::string(hm.trimmed());
}

}  // namespace

TEST(CifItems, RefinementSummaryReadItemByItem) {
    const Lines l = fixture_lines("publish_items.cif");
    const int n = last(l);
    for (bool flag : {false, true}) {  // no reader sets or clears the error state
        init_err_form();
        err_form = flag;

        Vec<float, 6> cell{};
        Vec<float, 6> su{};
        int start = 1;
        read_cif_cell(l, start, n, cell, &su);
        const Vec<float, 6> cell_ref = {9.6542F, 8.0161F, 13.3027F, 90.0F, 98.4127F, 90.0F};
        const Vec<float, 6> su_ref = {0.0003F, 0.0002F, 0.0004F, 0.0F, 0.0015F, 0.0F};
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_FLOAT_EQ(cell[k], cell_ref[k]) << k;
            EXPECT_FLOAT_EQ(su[k], su_ref[k]) << k;
        }
        EXPECT_EQ(start, 25);  // the line of the cell angle gamma

        Text<20> hm;
        start = 1;
        read_cif_hm(l, start, n, hm);
        EXPECT_EQ(hm, "P 1 21/c 1");
        EXPECT_EQ(start, 29);

        Text<16> hall;
        start = 1;
        read_cif_hall(l, start, n, hall);
        EXPECT_EQ(hall, "-P 2ybc");

        int z = -1;
        start = 1;
        read_cif_z(l, start, n, z);
        EXPECT_EQ(z, 4);

        float lambda = 0.0F;
        start = 1;
        read_cif_lambda(l, start, n, lambda);
        EXPECT_FLOAT_EQ(lambda, 1.54184F);
        EXPECT_EQ(start, 56);

        Text<80> title;
        start = 1;
        read_cif_title(l, start, n, title);
        EXPECT_EQ(title, "Benzophenone oxime at 150 K");
        EXPECT_EQ(start, 59);

        Text<80> name;
        start = 1;
        read_cif_chemicalname(l, start, n, name);
        EXPECT_EQ(name, "benzophenone oxime");

        int count = -1;
        std::array<Text<2>, 15> symbols;
        std::array<float, 15> amounts{};
        start = 1;
        read_cif_cont(l, start, n, count, symbols, amounts);
        ASSERT_EQ(count, 4);
        const char* sym_ref[] = {"C", "H", "N", "O"};
        const float amount_ref[] = {13.0F, 11.0F, 1.0F, 1.0F};
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(symbols[k], sym_ref[k]);
            EXPECT_FLOAT_EQ(amounts[k], amount_ref[k]);
        }

        std::array<Text<60>, 192> ops;
        start = 1;
        read_cif_symm(l, start, n, count, ops);
        ASSERT_EQ(count, 4);
        EXPECT_EQ(ops[0], "x,y,z");
        EXPECT_EQ(ops[3], "x,-y+1/2,z+1/2");
        EXPECT_TRUE(ops[4].is_blank());
        EXPECT_EQ(start, 38);  // the line after the blank line that ends the list

        EXPECT_EQ(err_form, flag);
    }
}

TEST(CifItems, HermannMauguinSymbolAndItsSettingSuffix) {
    struct Case {
        const char* value;
        const char* symbol;
    } cases[] = {
        {"'P 21/c'", "P 21/c"},
        {"\"P 21/c\"", "P 21/c"},
        {"P 21/c", ""},                 // unquoted, "21/c" has no name: no symbol
        {"P21/c", "P21/c"},             // one unquoted word is the value
        {"Fm-3m", "Fm-3m"},
        {"?", ""},
        {"#", "P -1"},                  // a comment: the value is on the next line
        {"'R -3 R'", "R -3 :R"},
        {"'R -3 :R'", "R -3 :R"},       // already the construction's form
        {"R-3:R", "R-3:R"},
        {"'r -3 r'", "r -3 :R"},        // compared in upper case, kept in its own
        {"'R -3 H'", "R -3 H"},
        {"'R 3 HR'", "R 3 :H"},
        {"'R 3 HS'", "R 3 :H"},
        {"'R -3 RS'", "R -3 :R"},
        {"'P n n n Z'", "P n n n :2"},
        {"'I 41/a m d S'", "I 41/a m d :1"},  // the first origin, not dropped
        {"Fd-3mS", "Fd-3m:1"},
        {"'F d -3 m S1'", "F d -3 m :1"},
        {"'F d -3 m Z1'", "F d -3 m :1"},
        {"'P 1'", "P 1"},
        {"'P 1 21/c 1 '", "P 1 21/c 1"},
        {"'R'", "R"},                   // no symbol before the letter: nothing to choose
        {"'P 21 21 21' # comment", "P 21 21 21"},
    };
    for (const auto& c : cases) {
        const std::string line = std::string("_symmetry_space_group_name_H-M ") + c.value;
        EXPECT_EQ(hm_of(lines_of({"data_x", line.c_str(), "'P -1'"})), c.symbol) << c.value;
    }
}

TEST(CifItems, SymbolOnTheNextLineOrAbsent) {
    // The value on the line after the data name.
    EXPECT_EQ(hm_of(lines_of({"_symmetry_space_group_name_H-M", "   'P n m a'", "x"})), "P n m a");
    // Without the data name there is no symbol, whatever value follows.
    EXPECT_EQ(hm_of(lines_of({"data_x", "_cell_length_a 5", "'P 1'"})), "");
    EXPECT_EQ(hm_of(lines_of({"data_x", "_title 'P -1'", "x"})), "");
    // Beyond the last line there is nothing.
    EXPECT_EQ(hm_of(lines_of({"_symmetry_space_group_name_H-M"})), "");

    // A name in a comment, in a quoted value or in a text field, or the first
    // part of a longer name, is none.
    const Lines l = lines_of({"# _symmetry_space_group_name_H-M 'P 1' _symmetry_space_group_name_Hall '-P 1'",
                              "_publ_section_title '_symmetry_space_group_name_H-M 'P 1''",
                              "_symmetry_space_group_name_H-M_note 'P 1'", ";",
                              "_symmetry_space_group_name_Hall '-P 1'", ";",
                              "_symmetry_space_group_name_H-M 'C 1 2/c 1'", "_symmetry_space_group_name_Hall '-C 2yc'"});
    EXPECT_EQ(hm_of(l), "C 1 2/c 1");
    Text<16> hall;
    int start = 1;
    read_cif_hall(l, start, last(l), hall);
    EXPECT_EQ(hall, "-C 2yc");
    EXPECT_EQ(start, 8);
}

// The current name of the item serves when the older one is absent; the
// older one, written by most programs, comes first when both are there.
TEST(CifItems, SymbolUnderTheCurrentItemName) {
    struct Case {
        std::vector<std::string> text;
        const char* symbol;
    } cases[] = {
        {{"data_x", "_space_group_IT_number 14", "_space_group_name_H-M_alt 'P 21/c'"}, "P 21/c"},
        {{"data_x", "_SPACE_GROUP_NAME_H-M_ALT 'R -3 H'"}, "R -3 H"},
        {{"data_x", "_space_group_name_H-M_alt", "'P n m a'"}, "P n m a"},
        {{"data_x", "_space_group_name_H-M_alt ?", "_cell_length_a 5"}, ""},
        {{"data_x", "_space_group_name_H-M_alt 'P 1'", "_symmetry_space_group_name_H-M 'P -1'"}, "P -1"},
        {{"data_x", "_symmetry_space_group_name_H-M 'P -1'", "_space_group_name_H-M_alt 'P 1'"}, "P -1"},
        {{"data_x", "_cell_length_a 5", "# _space_group_name_H-M_alt 'P 1'"}, ""},
        {{"data_x", "_space_group.name_H-M_alt 'P 21/c'"}, "P 21/c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text[1]);
        const Lines l = to_lines(c.text);
        EXPECT_EQ(hm_of(l), c.symbol);
    }
    // The start line moves to the item's line, as for the older name.
    const Lines l = lines_of({"data_x", "_cell_length_a 5", "_space_group_name_H-M_alt 'P 21/c'"});
    Text<20> hm;
    int start = 1;
    read_cif_hm(l, start, last(l), hm);
    EXPECT_EQ(start, 3);
}

// A file without the item takes no other quoted value for it; a value on the
// line after the data name is the item's, whatever it builds (the builder
// judges the symbol).
TEST(CifItems, SymbolFromTheNextLineIsTheItemsValue) {
    namespace cs = zept::crystallographic_symmetry;
    EXPECT_EQ(hm_of(lines_of({"data_1979688", "_database_code_depnum_ccdc_archive 'CCDC 1979688'", "x"})), "");
    EXPECT_EQ(hm_of(lines_of({"data_x", "_publ_contact_author_name 'Smith, J.'", "x"})), "");
    EXPECT_EQ(hm_of(lines_of({"data_x", "_symmetry_space_group_name_H-M", "'Struct. Rep.'"})), "Struct. Rep.");
    EXPECT_EQ(hm_of(lines_of({"data_x", "_symmetry_space_group_name_H-M", "'R -3 c H'"})), "R -3 c H");
    EXPECT_EQ(hm_of(lines_of({"data_x", "_symmetry_space_group_name_H-M", "'R -3 c R'"})), "R -3 c :R");
    // On the data name's own line the quoted value stays the symbol.
    EXPECT_EQ(hm_of(lines_of({"data_x", "_symmetry_space_group_name_H-M 'P21/c'"})), "P21/c");

    const Lines l = lines_of({"data_x", "_journal_coden_ASTM 'ACSCEE'", "x"});
    Text<16> hall;
    int start = 1;
    read_cif_hall(l, start, last(l), hall);
    EXPECT_TRUE(hall.is_blank());
    start = 1;
    read_cif_hall(lines_of({"data_x", "_symmetry_space_group_name_Hall", " '-P 2ybc'"}), start, 3, hall);
    EXPECT_EQ(hall, "-P 2ybc");

    // Reading the symbol leaves the symmetry module as it was.
    cs::Space_Group_Type g;
    cs::set_spacegroup("P 6", g);
    cs::set_spacegroup("Q", g);
    const Text<150> message = cs::err_symm_mess;
    EXPECT_EQ(hm_of(lines_of({"data_x", "_symmetry_space_group_name_H-M", "'P 21/c'"})), "P 21/c");
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess, message);
    EXPECT_TRUE(cs::hexa);
    EXPECT_EQ(cs::lat_ch, "P");
}

TEST(CifItems, HallSymbolIsNotRewritten) {
    struct Case {
        const char* value;
        const char* symbol;
    } cases[] = {{"'-R 3'", "-R 3"}, {"'P 2ac 2ab'", "P 2ac 2ab"}, {"-P 1", ""}, {"?", ""}, {"\" C 2y\"", " C 2y"},
                 // Only the blank after the lattice symbol is put in.
                 {"-P2ybc", "-P 2ybc"}, {"'P21 2ab'", "P 21 2ab"}};
    for (const auto& c : cases) {
        const std::string line = std::string("_symmetry_space_group_name_Hall ") + c.value;
        const Lines l = lines_of({line.c_str(), "x"});
        Text<16> hall = "junk";
        int start = 1;
        read_cif_hall(l, start, last(l), hall);
        EXPECT_EQ(hall, c.symbol) << c.value;
    }
}

TEST(CifItems, CellConstantsWithUncertainties) {
    const Lines l = lines_of({
        "data_x",
        "_cell_angle_gamma 120.0",      // before the lengths: each search starts afresh
        "_cell_length_a 5.43(2)",
        "_cell_length_b ?",
        "_cell_length_c",
        "  7.5",                        // a value on the line after its name is its value
        "_cell_angle_beta 91.5 92.0",   // a value with words after it that no name owns
        "_cell_angle_alpha 88(3) ?",    // is none
    });
    Vec<float, 6> cell{};
    Vec<float, 6> su{};
    int start = 1;
    read_cif_cell(l, start, last(l), cell, &su);
    const Vec<float, 6> cell_ref = {5.43F, 1.0F, 7.5F, 90.0F, 90.0F, 120.0F};
    const Vec<float, 6> su_ref = {0.02F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F};
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(cell[k], cell_ref[k]) << k;
        EXPECT_FLOAT_EQ(su[k], su_ref[k]) << k;
    }
    EXPECT_EQ(start, 2);

    // Gamma absent: the start line is back at its value on entry; no s.u. asked.
    const Lines m = lines_of({"x", "_cell_length_a 3", "_cell_length_b 4"});
    start = 1;
    read_cif_cell(m, start, last(m), cell);
    EXPECT_FLOAT_EQ(cell[1], 4.0F);
    EXPECT_FLOAT_EQ(cell[5], 90.0F);
    EXPECT_EQ(start, 1);

    // Only the range is searched; an end beyond the array is its last line.
    start = 3;
    read_cif_cell(m, start, 99, cell);
    EXPECT_FLOAT_EQ(cell[0], 1.0F);
    EXPECT_FLOAT_EQ(cell[1], 4.0F);
}

TEST(CifItems, FormulaUnitsAndWavelength) {
    struct Case {
        const char* value;
        int z;
        float lambda;
    } cases[] = {
        {"4", 4, 4.0F},          {"4.0", 4, 4.0F},          {"-3.7", -3, -3.7F},
        {"1.54", 1, 1.54F},      {"0.71(2)", 0, 0.71073F},  {"?", 0, 0.71073F},
        {"2 3", 0, 0.71073F},    {"", 0, 0.71073F},         {"1.54()", 1, 1.54F},
        {"-", 0, 0.71073F},      {"E", 0, 0.71073F},
    };
    for (const auto& c : cases) {
        const std::string zl = std::string("_cell_formula_units_Z ") + c.value;
        const std::string ll = std::string("_diffrn_radiation_wavelength ") + c.value;
        const Lines l = lines_of({"# _cell_formula_units_Z 8", "_cell_formula_units_Z_note 8", zl.c_str(), ll.c_str()});
        int z = -1;
        float lambda = 0.0F;
        int start = 1;
        read_cif_z(l, start, last(l), z);
        EXPECT_EQ(z, c.z) << c.value;
        start = 1;
        read_cif_lambda(l, start, last(l), lambda);
        EXPECT_FLOAT_EQ(lambda, c.lambda) << c.value;
    }
    const Lines none = lines_of({"data_x"});
    int z = -1;
    float lambda = 0.0F;
    int start = 1;
    read_cif_z(none, start, 1, z);
    read_cif_lambda(none, start, 1, lambda);
    EXPECT_EQ(z, 0);
    EXPECT_FLOAT_EQ(lambda, 0.71073F);
}

TEST(CifItems, TitleFromItsLineOrATextField) {
    struct Case {
        std::vector<const char*> text;
        const char* title;
    } cases[] = {
        {{"_publ_section_title 'Quoted title' extra", "x"}, "Quoted title"},
        {{"_publ_section_title  A title without quotes", "x"}, "A title without quotes"},
        {{"_publ_section_title", ";", "  Title in a text field", ";"}, "Title in a text field"},
        {{"_publ_section_title", "; ?", ";"}, ""},
        {{"_publ_section_title", ";", "  A title over", "  two lines", ";"}, "A title over two lines"},
        {{"_publ_section_title #", "x"}, "x"},  // a comment: the value is on the next line
        {{"_publ_section_title ?", "x"}, ""},
        {{"_publ_section_title", ";"}, ""},  // the text field runs past the array
    };
    for (const auto& c : cases) {
        Lines l;
        for (const char* t : c.text) l.emplace_back(t);
        Text<40> title = "junk";
        int start = 1;
        read_cif_title(l, start, last(l), title);
        EXPECT_EQ(title, c.title) << c.text[0];
    }
}

TEST(CifItems, ChemicalNameCommonElseSystematic) {
    struct Case {
        std::vector<const char*> text;
        const char* name;
    } cases[] = {
        {{"_chemical_name_systematic 'sys'", "_chemical_name_common 'common name'"}, "common name"},
        {{"_chemical_name_common", "_chemical_name_systematic 'a systematic name'"}, "a systematic name"},
        {{"_chemical_name_systematic 'sys'", "_chemical_name_common", ";", "x", ";"}, "x"},
        {{"_chemical_name_common ?", "_chemical_name_systematic 'sys'"}, "sys"},
        {{"_chemical_name_common #"}, ""},
        {{"_chemical_name_common", "; ?", ";"}, ""},
        {{"_chemical_name_common plain name"}, "plain name"},
        {{"data_x"}, ""},
    };
    for (const auto& c : cases) {
        Lines l;
        for (const char* t : c.text) l.emplace_back(t);
        Text<40> name = "junk";
        int start = 1;
        read_cif_chemicalname(l, start, last(l), name);
        EXPECT_EQ(name, c.name) << c.text[0];
    }
}

TEST(CifItems, FormulaSum) {
    struct Case {
        const char* value;
        std::vector<std::pair<const char*, float>> elements;
    } cases[] = {
        {"'C12 H10 Cl2 O'", {{"C", 12.0F}, {"H", 10.0F}, {"Cl", 2.0F}, {"O", 1.0F}}},
        {"'C H'", {{"C", 1.0F}, {"H", 1.0F}}},
        {"'Na Fe0.5 C6.25'", {{"Na", 1.0F}, {"Fe", 0.5F}, {"C", 6.25F}}},
        {"'Cu Si4 Xx'", {{"Cu", 1.0F}, {"Si", 4.0F}, {"Xx", 1.0F}}},
        {"'Rb3Q'", {{"Rb", 1.0F}}},  // neither rest reads as a number
        // A letter E after the first is part of the symbol, not an exponent.
        {"'Fe2 Se Ce0.5 He Ge1E1'", {{"Fe", 2.0F}, {"Se", 1.0F}, {"Ce", 0.5F}, {"He", 1.0F}, {"Ge", 10.0F}}},
        {"?", {}},
        {"\"C6 H6\"", {{"C", 6.0F}, {"H", 6.0F}}},
        {"C6 H6", {}},
        {"''", {}},
    };
    for (const auto& c : cases) {
        const std::string line = std::string("_chemical_formula_sum ") + c.value;
        const Lines l = lines_of({line.c_str(), "'Zr'"});
        int count = -1;
        std::array<Text<2>, 15> symbols;
        std::array<float, 15> amounts{};
        int start = 1;
        read_cif_cont(l, start, last(l), count, symbols, amounts);
        ASSERT_EQ(count, static_cast<int>(c.elements.size())) << c.value;
        for (std::size_t k = 0; k < c.elements.size(); ++k) {
            EXPECT_EQ(symbols[k], c.elements[k].first) << c.value;
            EXPECT_FLOAT_EQ(amounts[k], c.elements[k].second) << c.value;
        }
    }
}

TEST(CifItems, FormulaSumLongerThanTheArrays) {
    const Lines l = lines_of({"_chemical_formula_sum",
                              "'C1 H2 N3 O4 F5 P6 S7 K8 V9 B10 I11 U12 W13 Y14 Li15 Be16 Mg17'"});
    int count = 0;
    std::array<Text<2>, 20> symbols;
    int start = 1;
    read_cif_cont(l, start, last(l), count, symbols);  // the value on the next line; no amounts asked
    EXPECT_EQ(count, max_formula_words);
    EXPECT_EQ(symbols[14], "Li");
    EXPECT_TRUE(symbols[15].is_blank());

    std::array<Text<2>, 5> few;
    std::array<float, 3> amounts{};
    read_cif_cont(l, start, last(l), count, few, amounts);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(few[2], "N");
    EXPECT_TRUE(few[3].is_blank());
    EXPECT_FLOAT_EQ(amounts[2], 3.0F);
}

TEST(CifItems, SymmetryListIsTheColumnOfItsLoop) {
    const Lines l = lines_of({
        "data_x",                              // 1
        "loop_",                               // 2
        "_symmetry_equiv_pos_site_id",         // 3
        "_symmetry_equiv_pos_as_xyz",          // 4
        "1 'x, y, z'",                         // 5
        "# a comment 'not an operator'",       // 6
        "2 \"-x, y+1/2, -z\"",                 // 7
        "",                                    // 8: blank lines do not end a loop
        "3 ?   4 x,-y,z+1/2",                  // 9: an unknown value; two rows on one line
        "_cell_length_a 'not an operator'",    // 10: the next data name ends the list
        "'after the data name'",               // 11
    });
    std::array<Text<20>, 8> ops;
    int count = 0;
    int start = 1;
    read_cif_symm(l, start, last(l), count, ops);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(ops[0], "x, y, z");
    EXPECT_EQ(ops[1], "-x, y+1/2, -z");
    EXPECT_EQ(ops[2], "x,-y,z+1/2");
    EXPECT_TRUE(ops[3].is_blank());
    EXPECT_EQ(start, 10);

    // The list runs to the end line: the start line stays on the data name.
    start = 1;
    read_cif_symm(l, start, 7, count, ops);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(start, 4);

    // Room for fewer operators than the list holds: the rest is dropped.
    std::array<Text<20>, 2> two;
    start = 1;
    read_cif_symm(l, start, last(l), count, two);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(two[1], "-x, y+1/2, -z");
}

TEST(CifItems, SymmetryValueOnTheLineOfTheName) {
    const Lines l = lines_of({"_symmetry_equiv_pos_as_xyz 'x,y,z'", "'-x,-y,-z'", ""});
    std::array<Text<20>, 4> ops;
    int count = 0;
    int start = 1;
    read_cif_symm(l, start, last(l), count, ops);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(ops[0], "x,y,z");
    EXPECT_EQ(ops[1], "-x,-y,-z");
    EXPECT_EQ(start, 1);
}

// The lists as database and refinement programs write them: the name of the
// current dictionary, operators without quotes (also with blanks after their
// commas), an index column after the operators, a text field.
TEST(CifItems, SymmetryListsAsFilesWriteThem) {
    struct Case {
        std::vector<std::string> text;
        std::vector<std::string> ops;
    } cases[] = {
        {{"loop_", "_space_group_symop_id", "_space_group_symop_operation_xyz", "1 x,y,z", "2 -x,-y,-z",
          "loop_"},
         {"x,y,z", "-x,-y,-z"}},
        {{"loop_", "_space_group_symop_operation_xyz", "  x,y,z", "  x,1/2-y,1/2+z", "", "loop_"},
         {"x,y,z", "x,1/2-y,1/2+z"}},
        {{"loop_", " _space_group_symop_operation_xyz", " 'x, y, z'", " 'x, -y-1/2, z-1/2'"},
         {"x, y, z", "x, -y-1/2, z-1/2"}},
        {{"loop_", "_symmetry_equiv_pos_as_xyz", "_symmetry_equiv_pos_site_id", "x,y,z 1", "-x,-y,-z 2"},
         {"x,y,z", "-x,-y,-z"}},
        {{"loop_", "_symmetry_equiv_pos_as_xyz", "x, y, z", "-x, -y, -z # inversion"}, {"x, y, z", "-x, -y, -z"}},
        {{"_symmetry_equiv_pos_as_xyz", ";", "x,y,z", ";"}, {"x,y,z"}},
        // Prose where the operators should be: its words, which the builder refuses.
        {{"_symmetry_equiv_pos_as_xyz", "see International Tables"}, {"see", "International", "Tables"}},
        {{"_symmetry_equiv_pos_as_xyz ?"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.back());
        const Lines l = to_lines(c.text);
        std::array<Text<30>, 8> ops;
        int count = -1;
        int start = 1;
        read_cif_symm(l, start, last(l), count, ops);
        ASSERT_EQ(count, static_cast<int>(c.ops.size()));
        for (std::size_t k = 0; k < c.ops.size(); ++k) EXPECT_EQ(ops[k], c.ops[k]);
    }
}

TEST(CifItems, NoSymmetryListWithoutItsDataName) {
    const Lines l = lines_of({"data_x", "_symmetry_space_group_name_H-M 'P 1'", "_title 'text'", ""});
    std::array<Text<20>, 4> ops;
    ops[0] = "junk";
    int count = -1;
    int start = 1;
    read_cif_symm(l, start, last(l), count, ops);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(ops[0].is_blank());
    EXPECT_EQ(start, 1);
}
