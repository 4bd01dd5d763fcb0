// publish.cif read by the CIF grammar: the items both programs take from it
// are found only where they stand as data names, and lines are read whole.
#include "scratch_dir.hpp"
#include "zelmor.hpp"
#include "zept_symmetry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zept::test::Scratch_Dir;
using namespace zept::zelmor;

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
    Cif_Lines lines;
    ASSERT_TRUE(read_publish_cif(lines));
    float real = 0.0F;
    int integer = 0;
    ASSERT_TRUE(item_value(lines, "_refine_ls_number_reflns", real, integer));
    EXPECT_EQ(integer, 1234);
    ASSERT_TRUE(item_value(lines, "_refine_ls_number_parameters", real, integer));
    EXPECT_EQ(integer, 157);
    EXPECT_FALSE(item_value(lines, "_refine_ls_number_restraints", real, integer));
    ASSERT_TRUE(item_value(lines, "_refine_ls_goodness_of_fit_ref", real, integer));
    EXPECT_FLOAT_EQ(real, 1.05F);

    zept::Mat3f G{};
    zept::crystallographic_symmetry::Space_Group_Type spg;
    zept::Text<80> symbol;
    cell_and_space_group(lines, G, spg, symbol);
    EXPECT_FLOAT_EQ(G[0][0], 0.01F);
    EXPECT_EQ(spg.multiplicity, 4);
}
