// publish.cif read by the CIF grammar: the items both programs take from it
// are found only where they stand as data names, and lines are read whole.
#include "scratch_dir.hpp"
#include "zelmor.hpp"
#include "zept_io.hpp"
#include "zept_symmetry.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using zept::test::Scratch_Dir;
using namespace zept::zelmor;

namespace {

// publish.cif as written, read: its counts are 1234 reflections and 157
// parameters, without restraints, and its goodness of fit 1.05.
Cif_Lines counts_read() {
    Cif_Lines lines;
    EXPECT_TRUE(read_publish_cif(lines));
    float real = 0.0F;
    int integer = 0;
    EXPECT_TRUE(item_value(lines, "_refine_ls_number_reflns", real, integer));
    EXPECT_EQ(integer, 1234);
    EXPECT_TRUE(item_value(lines, "_refine_ls_number_parameters", real, integer));
    EXPECT_EQ(integer, 157);
    EXPECT_FALSE(item_value(lines, "_refine_ls_number_restraints", real, integer));
    EXPECT_TRUE(item_value(lines, "_refine_ls_goodness_of_fit_ref", real, integer));
    EXPECT_FLOAT_EQ(real, 1.05F);
    return lines;
}

}  // namespace

TEST(PublishCif, ItemsOnlyWhereTheyStandAsNames) {
    Scratch_Dir dir{ZELMOR_SCRATCH "/unit"};
    Scratch_Dir::write("publish.cif",
                       {"data_global", "# _refine_ls_number_reflns 99", "_refine_ls_number_reflns_note 98",
                        "_publ_section_comment", ";", "_refine_ls_number_parameters 97", ";",
                        "_publ_section_title '_refine_ls_number_restraints 96'", "_refine_ls_number_reflns 1234",
                        "_refine_ls_number_parameters", "  157", "_refine_ls_goodness_of_fit_ref 1.05 # CRYSTALS",
                        "_cell_length_a 10.0 " + std::string(200, ' ') + "# a line of 220 characters",
                        "_cell_length_b 11.0", "_cell_length_c 12.0",
                        "_symmetry_space_group_name_H-M 'P 21 21 21'"});
    const Cif_Lines lines = counts_read();

    zept::Mat3f G{};
    zept::crystallographic_symmetry::Space_Group_Type spg;
    zept::Text<80> symbol;
    cell_and_space_group(lines, G, spg, symbol);
    EXPECT_FLOAT_EQ(G[0][0], 0.01F);
    EXPECT_EQ(spg.multiplicity, 4);
}

// The values both programs take, however written; a file that breaks the
// grammar is refused with its line (an unquoted "P 21 21 21" would have
// given the symbol "P").
TEST(PublishCif, ValuesHoweverWrittenAndBreaksOfTheGrammar) {
    Scratch_Dir dir{ZELMOR_SCRATCH "/unit"};
    Scratch_Dir::write("publish.cif",
                       {"data_x", "_refine_ls_number_reflns '1234'", "_refine_ls_number_parameters", ";", "157", ";",
                        "_refine_ls_goodness_of_fit_ref \"1.05\"", "_cell_length_a 10.0", "_cell_length_b '11.0'",
                        "_cell_length_c 12.0", "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
                        "_symmetry_space_group_name_H-M P212121"});
    Cif_Lines lines = counts_read();
    zept::Mat3f G{};
    zept::crystallographic_symmetry::Space_Group_Type spg;
    zept::Text<80> symbol;
    testing::internal::CaptureStderr();
    cell_and_space_group(lines, G, spg, symbol);
    zept::io::flush_unit(zept::io::stderr_unit);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FLOAT_EQ(G[1][1], 1.0F / 121.0F);
    EXPECT_EQ(spg.number, 19);

    for (const auto& [text, fault] :
         {std::pair<std::vector<std::string>, std::string>{{"data_x", "_symmetry_space_group_name_H-M P 21 21 21"},
                                                           "A value has no data name: '21' on line 2"},
          {{"data_x", "_refine_ls_number_reflns", "_refine_ls_number_parameters 7"},
           "A data name has no value: _refine_ls_number_reflns on line 2"},
          {{"data_x", "_publ_section_title 'Cu complex"}, "A quoted value is not closed: the one opened on line 2"}}) {
        Scratch_Dir::write("publish.cif", text);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(read_publish_cif(lines));
        zept::io::flush_unit(zept::io::stdout_unit);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: publish.cif: " + fault + ".\n");
        // What ends the run on standard error names the line too.
        EXPECT_EQ(publish_cif_failure(), "publish.cif breaks the CIF grammar (" + fault + ")");
    }
}

// Every word of the table of gemmi's verdicts (tests/data/formats) as the
// goodness of fit and as the cell edge a: a number is read with its plus
// sign, and a count or the goodness of fit given with an s.u. is its value
// (it was once asked for as a missing item); a word that is no number
// ("1.2.3" once gave 1.23) is not read, and standard error names it with
// its line.
TEST(PublishCif, NumbersAsGemmiReadsThemAndTheOthersNamed) {
    Scratch_Dir dir{ZELMOR_SCRATCH "/unit"};
    std::ifstream table(ZEPT_TEST_DATA "/formats/number_words_gemmi.tsv");
    std::string row;
    int words = 0;
    while (std::getline(table, row)) {
        if (row.empty() || row[0] == '#') continue;
        std::istringstream fields(row);
        std::string word, verdict;
        double value = 0.0;
        fields >> word >> verdict >> value;
        SCOPED_TRACE(word);
        ++words;
        const bool number = verdict == "number";
        Scratch_Dir::write("publish.cif", {"data_x", "_refine_ls_goodness_of_fit_ref " + word, "_cell_length_a " + word,
                                           "_cell_length_b 11 _cell_length_c 12",
                                           "_cell_angle_alpha 90 _cell_angle_beta 90 _cell_angle_gamma 90"});
        Cif_Lines lines;
        ASSERT_TRUE(read_publish_cif(lines));
        float real = 0.0F;
        int integer = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(item_value(lines, "_refine_ls_goodness_of_fit_ref", real, integer), number);
        zept::Mat3f G{};
        zept::crystallographic_symmetry::Space_Group_Type spg;
        zept::Text<80> symbol;
        cell_and_space_group(lines, G, spg, symbol);
        zept::io::flush_unit(zept::io::stderr_unit);
        const std::string err = testing::internal::GetCapturedStderr();
        if (number) {
            EXPECT_FLOAT_EQ(real, static_cast<float>(value));
            EXPECT_EQ(err.find("_cell_length_a"), std::string::npos) << err;
            EXPECT_EQ(err.find("_refine_ls_goodness_of_fit_ref"), std::string::npos) << err;
        } else {
            EXPECT_NE(err.find("_refine_ls_goodness_of_fit_ref of publish.cif is '" + word +
                               "' on line 2, not a number.\n"),
                      std::string::npos)
                << err;
            EXPECT_NE(err.find("_cell_length_a of publish.cif is '" + word +
                               "' on line 3, not a number: 1 is used in its place.\n"),
                      std::string::npos)
                << err;
            EXPECT_FLOAT_EQ(G[0][0], 1.0F);
        }
    }
    EXPECT_GE(words, 60);
}
