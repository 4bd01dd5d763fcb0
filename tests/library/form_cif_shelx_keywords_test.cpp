// Keyword readers of SHELX-style instruction files: what each instruction
// gives, its defaults, malformed and oversized instructions, and how the
// start line carries the search from one reader to the next.
#include "form_lines.hpp"
#include "zept_form_cif.hpp"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

using namespace zept::io_formats;
using namespace zept::test;
using zept::Text;
using zept::Vec;

TEST(ShelxKeywords, TitleCellAndUncertainties) {
    const Lines l = lines_of({"TITL zx117 in P2(1)/c",
                              "CELL 0.71073 9.6542 8.0161 13.3027 90.000 98.413 90.000",
                              "ZERR 4.00 0.0003 0.0002 0.0004 0.000 0.002 0.000", "LATT 1"});
    Text<40> title;
    int start = 1;
    read_shx_titl(l, start, last(l), title);
    EXPECT_EQ(title, "zx117 in P2(1)/c");

    Vec<float, 6> cell{};
    Vec<float, 6> su{};
    float lambda = 0.0F;
    int z = 0;
    start = 1;
    read_shx_cell(l, start, last(l), cell, &su, &lambda, &z);
    EXPECT_FLOAT_EQ(lambda, 0.71073F);
    EXPECT_FLOAT_EQ(cell[0], 9.6542F);
    EXPECT_FLOAT_EQ(cell[4], 98.413F);
    EXPECT_EQ(z, 4);
    EXPECT_FLOAT_EQ(su[2], 0.0004F);
    EXPECT_FLOAT_EQ(su[4], 0.002F);
    EXPECT_EQ(start, 3);
}

TEST(ShelxKeywords, CellInstructionsNotTaken) {
    struct Case {
        std::vector<std::string> text;
        float a, su_a, lambda;
        int z;
    } cases[] = {
        {{"CELL 9.6 8.0 13.3 90 98 90"}, 0, 0, 0, 0},                       // no wavelength
        {{"CELL 1.5 9.6 8.0 13.3 90 98 90 7"}, 0, 0, 0, 0},                 // one number too many
        {{"CELL 1.5 9.6 8.0 13.3 90 98 90", "ZERR 4 0.1 0.1 0.1 0 0"}, 9.6F, 0, 1.5F, 0},
        {{"ZERR 4 0.1 0.1 0.1 0 0 0", "CELL 1.5 9.6 8.0 13.3 90 98 90"}, 9.6F, 0, 1.5F, 0},  // ZERR before CELL
        {{"cell 1.5 9.6 8.0 13.3 90 98 90", "zerr 2 0.1 0.1 0.1 0 0 0"}, 9.6F, 0.1F, 1.5F, 2},
        {{"! CELL 1.5 1 1 1 90 90 90", "CELL 1.5 9.6 8.0 13.3 90 98 90"}, 9.6F, 0, 1.5F, 0},
    };
    for (const auto& c : cases) {
        Lines l;
        for (const auto& t : c.text) l.emplace_back(t);
        Vec<float, 6> cell{1, 1, 1, 1, 1, 1};
        Vec<float, 6> su{1, 1, 1, 1, 1, 1};
        float lambda = -1.0F;
        int z = -1;
        int start = 1;
        read_shx_cell(l, start, last(l), cell, &su, &lambda, &z);
        EXPECT_FLOAT_EQ(cell[0], c.a) << c.text[0];
        EXPECT_FLOAT_EQ(su[0], c.su_a) << c.text[0];
        EXPECT_FLOAT_EQ(lambda, c.lambda) << c.text[0];
        EXPECT_EQ(z, c.z) << c.text[0];
    }
}

TEST(ShelxKeywords, LatticeCode) {
    struct Case {
        const char* line;
        int latt;
    } cases[] = {{"LATT -7", -7}, {"LATT 4", 4}, {"LATT", 1}, {"LATT 2 3", 1}, {"REM nothing", 1},
                 {"latt -2.0", -2}, {"LATT x", 1}};
    for (const auto& c : cases) {
        const Lines l = lines_of({c.line});
        int latt = 99;
        int start = 1;
        read_shx_latt(l, start, 1, latt);
        EXPECT_EQ(latt, c.latt) << c.line;
    }
}

TEST(ShelxKeywords, SymmetryOperatorsAnywhereInTheRange) {
    const Lines l = lines_of({"LATT 1", "SYMM -X, 1/2+Y, 1/2-Z", "REM between", "symm X, -Y, Z",
                              "SFAC C H", "SYMM", "SYMM -X,-Y,-Z"});
    std::array<Text<60>, 4> ops;
    int n = 0;
    int start = 1;
    init_err_form();
    read_shx_symm(l, start, 5, n, ops);
    EXPECT_FALSE(err_form);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(ops[0], "-X, 1/2+Y, 1/2-Z");
    EXPECT_EQ(ops[1], "X, -Y, Z");
    EXPECT_EQ(start, 5);  // the line after the last SYMM

    // A SYMM without an operator is refused with its line: nothing is taken.
    start = 1;
    read_shx_symm(l, start, last(l), n, ops);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess.trimmed(), " => SYMM on line 6 has no operator");
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(ops[0].is_blank());
    EXPECT_EQ(start, 6);
    init_err_form();

    // No SYMM: count 0, operators blank, the start line unchanged.
    ops[0] = "junk";
    start = 1;
    read_shx_symm(l, start, 1, n, ops);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(ops[0].is_blank());
    EXPECT_EQ(start, 1);

    // More operators than room: the first are kept, the start line passes them all.
    std::array<Text<60>, 1> one;
    start = 1;
    read_shx_symm(l, start, 5, n, one);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(one[0], "-X, 1/2+Y, 1/2-Z");
    EXPECT_EQ(start, 5);
}

// A SYMM is read whole with the lines that go on from a line ending in
// "=", however long, or refused with a message that names its line; never
// cut into another operator.  Blanks run the last term of the first case
// past the 80th character, and past the 60 of the array.
TEST(ShelxKeywords, SymmReadWholeOrRefusedWithItsLine) {
    const std::string long_op = "-y,x-y,z" + std::string(70, ' ') + "+1/3";
    struct Case {
        std::vector<std::string> text;
        std::string op;       // the operator taken into Text<100>, joined as read
        int start;            // where the search ends
        std::string message;  // into Text<100>; the same into Text<60> unless `narrow`
        std::string narrow;
    } cases[] = {
        {{"REM x", "SYMM " + long_op, "SFAC C"}, long_op, 3, "",
         " => SYMM on line 2 is longer than the 60 characters an operator text holds here: " + long_op},
        {{"SYMM -Y, =", "   X-Y, =", "   1/3+Z", "SFAC C"}, "-Y,     X-Y,     1/3+Z", 4, "", ""},
        {{"symm -X, -Y,  =  ! continued", " Z+1/2 ! as SHELXL writes it"}, "-X, -Y,    Z+1/2", 3, "", ""},
        {{"SYMM", "SYMM X,Y,Z"}, "", 1, " => SYMM on line 1 has no operator", ""},
        {{"REM", "SYMM   ! no operator"}, "", 2, " => SYMM on line 2 has no operator", ""},
        {{"SYMM -X,Y,-Z", "SYMM =", "", "SYMM X,Y,Z"}, "", 2, " => SYMM on line 2 has no operator", ""},
        {{"SYMM -X,Y,-Z", "SYMM -X, -Y, ="}, "", 2, " => SYMM on line 2 ends in \"=\" and no line continues it",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text[0] + " / " + c.text[1]);
        std::vector<Text<132>> l;
        for (const auto& t : c.text) l.emplace_back(t);
        std::array<Text<100>, 2> wide;
        int n = -1;
        int start = 1;
        init_err_form();
        read_shx_symm(l, start, last(l), n, wide);
        EXPECT_EQ(err_form_mess.trimmed(), c.message);
        EXPECT_EQ(err_form, !c.message.empty());
        EXPECT_EQ(n, c.op.empty() ? 0 : 1);
        EXPECT_EQ(wide[0].trimmed(), c.op);
        EXPECT_EQ(start, c.start);

        std::array<Text<60>, 2> narrow;
        start = 1;
        init_err_form();
        read_shx_symm(l, start, last(l), n, narrow);
        const std::string message = c.narrow.empty() ? c.message : c.narrow;
        EXPECT_EQ(err_form_mess.trimmed(), zept::trim_right(message.substr(0, 150)));
        if (!c.narrow.empty()) {
            EXPECT_EQ(n, 0);
            EXPECT_TRUE(narrow[0].is_blank());
        }
    }
    init_err_form();
}

TEST(ShelxKeywords, FreeVariables) {
    struct Case {
        const char* line;
        int count;
        std::vector<float> values;  // then zeros
    } cases[] = {
        {"REM no free variables", 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"FVAR 0.85", 1, {0.85F}},
        {"FVAR 0.5 0.7", 2, {0.5F, 0.7F}},
        {"FVAR 0.5 x 0.7", 1, {0.5F}},
        {"FVAR 1 2 3 4 5 6 7 8 9 10 11 12", 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"FVAR 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},  // too many
    };
    for (const auto& c : cases) {
        const Lines l = lines_of({c.line});
        std::array<float, 10> fvar{};
        int n = 0;
        int start = 1;
        read_shx_fvar(l, start, 1, n, fvar);
        EXPECT_EQ(n, c.count) << c.line;
        for (std::size_t k = 0; k < fvar.size(); ++k)
            EXPECT_FLOAT_EQ(fvar[k], k < c.values.size() ? c.values[k] : 0.0F) << c.line << " " << k;
    }
}

TEST(ShelxKeywords, ScatteringTypesAndCellContents) {
    std::array<Text<2>, 15> names;
    std::array<float, 15> units{};
    int n = 0;
    int start = 1;
    Lines l = lines_of({"UNIT 1 2", "SFAC C H N O", "REM", "UNIT 52 44 4 4"});
    read_shx_cont(l, start, last(l), n, names, units);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(names[3], "O");
    EXPECT_FLOAT_EQ(units[0], 52.0F);
    EXPECT_FLOAT_EQ(units[3], 4.0F);
    EXPECT_FLOAT_EQ(units[4], 0.0F);
    EXPECT_EQ(start, 4);

    // UNIT above SFAC is not found.
    l = lines_of({"UNIT 1 2", "SFAC Fe"});
    start = 1;
    read_shx_cont(l, start, last(l), n, names, units);
    EXPECT_EQ(n, 1);
    EXPECT_FLOAT_EQ(units[0], 0.0F);

    // Without SFAC, UNIT is searched from the start line.
    l = lines_of({"UNIT 1 2"});
    start = 1;
    read_shx_cont(l, start, last(l), n, names, units);
    EXPECT_EQ(n, 0);
    EXPECT_FLOAT_EQ(units[1], 2.0F);

    // More names than the array holds: SFAC is not taken.
    std::array<Text<2>, 3> three;
    l = lines_of({"SFAC C H N O", "UNIT 1 2 3 4"});
    start = 1;
    read_shx_cont(l, start, last(l), n, three);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(three[0].is_blank());
}

// An instruction is the first word of its line: a title or a remark that
// speaks of the cell, the lattice or symmetry gives no instruction.
TEST(ShelxKeywords, TitlesAndRemarksHoldNoInstructions) {
    const Lines l = lines_of({"TITL cell 1 2 3 4 5 6 7, lattice and symmetry", "REM LATT -1", "REM SYMM X,Y,-Z",
                              "CELL 0.71073 9.6542 8.0161 13.3027 90.000 98.413 90.000", "LATT -2",
                              "SYMM -X,-Y,Z", "SFAC C H", "REM FVAR 0.1", "FVAR 0.8"});
    Vec<float, 6> cell{};
    int start = 1;
    read_shx_cell(l, start, last(l), cell);
    EXPECT_FLOAT_EQ(cell[0], 9.6542F);
    EXPECT_EQ(start, 4);
    int latt = 0;
    read_shx_latt(l, start, last(l), latt);
    EXPECT_EQ(latt, -2);
    std::array<Text<60>, 4> ops;
    int n = 0;
    start = 1;
    read_shx_symm(l, start, last(l), n, ops);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(ops[0], "-X,-Y,Z");
    std::array<float, 4> fvar{};
    start = 1;
    read_shx_fvar(l, start, last(l), n, fvar);
    EXPECT_EQ(n, 1);
    EXPECT_FLOAT_EQ(fvar[0], 0.8F);
}

// Several SFAC instructions before UNIT give their types in turn; one that
// gives its type's scattering factors (over two lines) gives the name alone.
// FVAR lines that follow the first go on with the free variables.
TEST(ShelxKeywords, TypesAndFreeVariablesOverSeveralLines) {
    const Lines l = lines_of({"SFAC C H", "DISP $C 0.0033 0.0016 11.5",
                              "SFAC O 3.0485 13.2771 2.2868 5.7011 1.5463 0.3239 0.8670 32.9089 0.2508 =",
                              " 0.0106 0.0060 2.80 0.6600 15.9990", "sfac Cl", "UNIT 10 12 2 1", "SFAC Br",
                              "FVAR 0.1 0.2 0.3 0.4 0.5 0.6 0.7", "", "FVAR 0.8 0.9", "O1 3 0.1 0.2 0.3 11 0.02",
                              "FVAR 1.0"});
    std::array<Text<2>, 15> names;
    std::array<float, 15> units{};
    int n = 0;
    int start = 1;
    read_shx_cont(l, start, last(l), n, names, units);
    ASSERT_EQ(n, 4);
    const char* want[] = {"C", "H", "O", "Cl"};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(names[k], want[k]);
    EXPECT_FLOAT_EQ(units[3], 1.0F);
    std::array<float, 12> fvar{};
    read_shx_fvar(l, start, last(l), n, fvar);
    ASSERT_EQ(n, 9);
    EXPECT_FLOAT_EQ(fvar[6], 0.7F);
    EXPECT_FLOAT_EQ(fvar[8], 0.9F);
    EXPECT_FLOAT_EQ(fvar[9], 0.0F);
}
