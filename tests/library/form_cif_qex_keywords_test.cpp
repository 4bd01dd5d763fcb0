// Keyword readers of QEX files: cell constants with and without
// uncertainties, the CELL line, space-group text, transformation, sin(theta)/
// lambda range and wavelengths, with their errors and defaults.
#include "form_lines.hpp"
#include "zept_form_cif.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

using namespace zept::io_formats;
using namespace zept::test;
using zept::Text;
using zept::Vec;

TEST(QexKeywords, CellConstantsWithoutUncertainties) {
    // A sentinel of 7 in every slot shows whether a read wrote into the cell.
    Vec<float, 6> cell{7, 7, 7, 7, 7, 7};
    // A line starting with "!" is passed over, and the "! quartz" after the six numbers is
    // ignored.
    Lines l = lines_of({"! cell 1 1 1 90 90 90", "Cell 4.91 4.91 5.40 90 90 120 ! quartz"});
    int n_ini = 1;
    const int n_end = last(l);
    // n_ini is passed by reference, but a successful read leaves it at 1.
    read_file_cellc(l, n_ini, n_end, cell);
    EXPECT_FALSE(err_form);
    EXPECT_FLOAT_EQ(cell[2], 5.40F);
    EXPECT_FLOAT_EQ(cell[5], 120.0F);
    EXPECT_EQ(n_ini, 1);

    // A constant with its s.u., which this reader does not take, is named.
    struct Case {
        std::vector<std::string> text;
        const char* message = " Bad Cell Parameters...";
    } bad[] = {
        {{"Cell 4.91(2) 4.91(2) 5.40(3) 90 90 120"}, " Bad Cell Parameters: '4.91(2)' on line 1 is no number"},
        {{"TITLE unit cell of quartz", "cell 4.91 4.91 5.40 90 90 120"}},
        {{"cell 4.91 4.91 5.40 90 90"}},
        {{"cell 4.91 4.91 5.40 90 90 120 1"}},
        {{"spgr P 1"}},
    };
    // Cases in order: a value with an s.u.; a title mentioning the cell found before the real
    // line; five numbers; seven numbers; no cell keyword. Only the first case names its token.
    for (const auto& c : bad) {
        l.clear();
        for (const auto& t : c.text) l.emplace_back(t);
        cell = {7, 7, 7, 7, 7, 7};
        read_file_cellc(l, 1, last(l), cell);
        EXPECT_TRUE(err_form) << c.text[0];
        EXPECT_EQ(err_form_mess, c.message);
        // A refused cell leaves all six values untouched.
        EXPECT_FLOAT_EQ(cell[0], 7.0F);
    }
}

TEST(QexKeywords, CellLine) {
    struct Case {
        const char* line;
        const char* message;
        float a;
        const char* rest;
    } cases[] = {
        {"CELL 5.1 5.2 5.3 90 91 92", "", 5.1F, "5.1 5.2 5.3 90 91 92"},
        {"  cellx 5.1 5.2 5.3 90 91 92", "", 5.1F, "5.1 5.2 5.3 90 91 92"},
        {"CEL 5.1 5.2 5.3 90 91 92", " Error reading the CELL keyword", 7.0F, "5.1 5.2 5.3 90 91 92"},
        {"CELL 5.1 5.2 5.3 90 91", " Error reading the Cell Parameters", 7.0F, "5.1 5.2 5.3 90 91"},
        {"CELL 5.1(1) 5.2 5.3 90 91 92", " Error reading the Cell Parameters: '5.1(1)' is no number", 7.0F,
         "5.1(1) 5.2 5.3 90 91 92"},
    };
    for (const auto& c : cases) {
        Text<40> line = c.line;
        Vec<float, 6> cell{7, 7, 7, 7, 7, 7};
        // Starting from true proves that the successful rows clear err_form; a row expects an
        // error exactly when its message is non-empty.
        err_form = true;
        read_cell(line, cell);
        EXPECT_EQ(err_form, *c.message != 0) << c.line;
        EXPECT_EQ(err_form_mess, c.message) << c.line;
        EXPECT_FLOAT_EQ(cell[0], c.a) << c.line;
        // The first word is removed even when it is refused, as "CEL" shows. A longer word such as
        // "cellx" and leading blanks are accepted.
        EXPECT_EQ(line, c.rest) << c.line;
    }
}

// The symbol is the text after the keyword, including any trailing "! remark", cut to the 20
// characters of spg. With subgroup true it comes from the subg line. An empty result is the only
// error.
TEST(QexKeywords, SpaceGroupText) {
    struct Case {
        std::vector<std::string> text;
        bool subgroup;
        const char* symbol;
    } cases[] = {
        {{"spgr P 21/c ! monoclinic"}, false, "P 21/c ! monoclinic"},
        {{"SPGR", "cell 1 1 1 90 90 90", "SPACEG P 21/c"}, false, "P 21/c"},
        {{"SPACEG P 21/c", "SPGR"}, false, ""},
        {{"SPACEG P -1"}, false, "P -1"},
        {{"! spgr P 1"}, false, "P 1"},
        {{"spgr 14", "subg P 1 1 21/c"}, true, "P 1 1 21/c"},
        {{"spgr 14"}, true, ""},
        {{"spgr  Fm-3m  long text beyond twenty characters"}, false, "Fm-3m  long text bey"},
    };
    for (const auto& c : cases) {
        Lines l;
        for (const auto& t : c.text) l.emplace_back(t);
        // "junk" is overwritten by a blank symbol even when the read fails.
        Text<20> spg = "junk";
        read_file_spg(l, 1, last(l), spg, c.subgroup);
        EXPECT_EQ(spg, c.symbol) << c.text[0];
        EXPECT_EQ(err_form, *c.symbol == 0) << c.text[0];
        if (err_form) {
            EXPECT_EQ(err_form_mess, " Problems reading the Space Group symbol/number");
        }
    }
}

TEST(QexKeywords, Transformation) {
    zept::Mat3f m{};
    zept::Vec3f o{};
    // Nine matrix numbers, row by row, are followed by the three origin components.
    Lines l = lines_of({"transf 0 1 0 1 0 0 0 0 -1 0.5 0 0"});
    read_file_transf(l, 1, 1, m, o);
    EXPECT_FALSE(err_form);
    const zept::Mat3f want{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    EXPECT_EQ(m, want);
    EXPECT_FLOAT_EQ(o[0], 0.5F);
    EXPECT_FLOAT_EQ(o[2], 0.0F);

    // Numbers beyond single precision, which the parsers read as
    // infinities, are refused by name, so that no transformation receives them.
    const std::string_view count = " Bad matrix/origin setting...";
    const struct {
        const char* text;
        std::string_view message;
    } bad_lines[] = {
        {"trans 0 1 0 1 0 0 0 0 -1 0.5 0", count},
        {"trans 0 1 0 1 0 0 0 0 -1 0.5 0 0 0", count},
        {"none", count},
        {"trans 1 0 0 0 1 0 0 0 1 0 -1e40 0", " Bad matrix/origin setting: '-1e40' on line 1 is beyond single precision"},
        {"trans 1 0 0 0 1 0 0 0 1 inf 0 0", " Bad matrix/origin setting: 'inf' on line 1 is no number"},
    };
    for (const auto& bad : bad_lines) {
        l = lines_of({bad.text});
        // Zeroing m and filling o with 9 shows that a refused line writes neither.
        m = {};
        o = {9, 9, 9};
        read_file_transf(l, 1, 1, m, o);
        EXPECT_TRUE(err_form) << bad.text;
        EXPECT_EQ(err_form_mess, bad.message) << bad.text;
        EXPECT_EQ(m, zept::Mat3f{}) << bad.text;
        EXPECT_FLOAT_EQ(o[0], 9.0F);
    }
    l = fixture_lines("trans_not_finite.qex");
    read_file_transf(l, 1, last(l), m, o);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(m, zept::Mat3f{});
}

// One number gives the upper limit from 0, and a third number is ignored. With no numbers or no
// keyword the range defaults to 0 to 1 without error.
TEST(QexKeywords, RangeAndWavelengths) {
    struct Range {
        const char* line;
        float lo, hi;
    } ranges[] = {{"rngsl 0.6", 0, 0.6F}, {"rngsl 0.1 0.6", 0.1F, 0.6F}, {"rngsl 0.1 0.6 0.9", 0.1F, 0.6F},
                  {"rngsl", 0, 1}, {"none", 0, 1}};
    for (const auto& r : ranges) {
        const Lines l = lines_of({r.line});
        float lo = -1.0F;
        float hi = -1.0F;
        // Set to true so that each row proves a range read, default or not, clears the error.
        err_form = true;
        read_file_rngsintl(l, 1, 1, lo, hi);
        EXPECT_FALSE(err_form);
        EXPECT_FLOAT_EQ(lo, r.lo) << r.line;
        EXPECT_FLOAT_EQ(hi, r.hi) << r.line;
    }
    struct Wave {
        const char* line;
        float l1, l2, ratio;
    } waves[] = {{"wavelength 1.54", 1.54F, 1.54F, 0}, {"wave 1.54 1.55", 1.54F, 1.55F, 0.5F},
                 {"wave 1.54 CuKa", 1.54F, 1.54F, 0}, {"wave 1.54 1.55 0.4 9", 1.54F, 1.55F, 0.4F},
                 {"none", 1.54056F, 1.54056F, 0}};
    for (const auto& w : waves) {
        const Lines l = lines_of({w.line});
        float l1 = -1.0F;
        float l2 = -1.0F;
        float ratio = -1.0F;
        // One wavelength is copied to l2 with a ratio of 0. A second wavelength without a ratio
        // sets the ratio to 0.5. A non-numeric second word is ignored, as is a fourth number. With
        // no keyword, 1.54056 is used for both.
        read_file_lambda(l, 1, 1, l1, l2, ratio);
        EXPECT_FLOAT_EQ(l1, w.l1) << w.line;
        EXPECT_FLOAT_EQ(l2, w.l2) << w.line;
        EXPECT_FLOAT_EQ(ratio, w.ratio) << w.line;
    }
}

TEST(QexKeywords, CellRecordWithUncertainties) {
    const Lines l = lines_of({"TITLE quartz", "! cell 1 1 1 90 90 90", "Cell 4.91(2) 4.91(2) 5.40(3) 90 90 120"});
    zept::crystal_metrics::Cell_Type cell;
    read_file_cellt(l, 1, last(l), cell);
    EXPECT_FALSE(err_form);
    EXPECT_FLOAT_EQ(cell.cell[2], 5.40F);
    EXPECT_FLOAT_EQ(cell.angles[2], 120.0F);
    EXPECT_FLOAT_EQ(cell.cell_std[0], 0.02F);
    EXPECT_FLOAT_EQ(cell.cell_std[2], 0.03F);
    EXPECT_FLOAT_EQ(cell.angles_std[2], 0.0F);
    // The Cartesian frame is "A" when the call does not name one.
    EXPECT_EQ(cell.cart_frame, "A");
    // a^2 c sin(gamma) for the hexagonal cell
    EXPECT_NEAR(cell.cell_volume, 4.91 * 4.91 * 5.40 * std::sqrt(3.0) / 2.0, 1e-3);

    // An optional last argument chooses the Cartesian frame.
    read_file_cellt(l, 1, last(l), cell, "C");
    EXPECT_EQ(cell.cart_frame, "C");

    // A title that mentions the cell is found first: its rest holds no number.
    const Lines bad = lines_of({"TITLE unit cell of quartz", "cell 4.91 4.91 5.40 90 90 120"});
    // A copy taken before the failing read shows that a refusal leaves the cell constants and the
    // frame as they were.
    const zept::crystal_metrics::Cell_Type before = cell;
    read_file_cellt(bad, 1, last(bad), cell);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess, " Bad Cell Parameters...");
    EXPECT_EQ(cell.cell, before.cell);
    EXPECT_EQ(cell.cart_frame, "C");
}
