// The normal scores, the robust line and the count of pairs, on small cases
// whose answers are known; whole runs are checked end to end.
#include "dovuredo.hpp"
#include "scratch_dir.hpp"
#include "unit_records.hpp"

#include "zept_io.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zept::dovuredo;

TEST(NormalScores, QuantilesOfTheStandardNormal) {
    EXPECT_EQ(invnorm(0.5F), 0.0F);
    // Normal quantiles of 0.125 and 0.375 (to seven figures), symmetric.
    EXPECT_NEAR(invnorm(0.125F), -1.1503494F, 2e-6F);
    EXPECT_NEAR(invnorm(0.375F), -0.3186394F, 2e-6F);
    EXPECT_EQ(invnorm(0.875F), -invnorm(0.125F));
    EXPECT_EQ(invnorm(0.625F), -invnorm(0.375F));
    // Both sides of the region boundaries agree to the approximation's accuracy.
    EXPECT_NEAR(invnorm(0.02425F), -1.9728, 1e-3);
    EXPECT_NEAR(invnorm(0.0242F), -1.9738, 1e-3);
    EXPECT_NEAR(invnorm(0.001F), -3.0902323F, 1e-5F);
    EXPECT_NEAR(invnorm(0.999F), 3.0902323F, 1e-5F);
    EXPECT_TRUE(std::isnan(invnorm(NAN)));
}

std::vector<Bijvoet_Pair_Type> points(const std::vector<std::array<float, 2>>& xy) {
    std::vector<Bijvoet_Pair_Type> p(xy.size());
    for (std::size_t i = 0; i < xy.size(); ++i) {
        p[i].nscore = xy[i][0];
        p[i].d_sig = xy[i][1];
    }
    return p;
}


class RobustLine : public testing::Test {
protected:
    zept::test::Scratch_Dir dir{DOVUREDO_SCRATCH "/unit"};
};

TEST_F(RobustLine, OrdinaryLeastSquaresWithEqualWeights) {
    const std::vector<std::array<float, 2>> xy = {{0, 1}, {1, 3}, {2, 5}, {3, 7.5F}};
    const std::vector<float> w(4, 1.0F);
    std::array<float, 2> line{};
    linearlsq(4, xy, w, line);
    EXPECT_NEAR(line[0], 2.15F, 1e-5F);  // slope of the least-squares line
    EXPECT_NEAR(line[1], 0.9F, 1e-5F);
}

TEST_F(RobustLine, AnOutlierLosesItsWeight) {
    auto p = points({{-2, -3.9F}, {-1, -2.1F}, {-0.5F, -0.9F}, {0, 0.1F}, {0.5F, 1.0F}, {1, 2.05F}, {1.5F, 2.9F},
                     {2, 4.1F}, {0.2F, 30.0F}});
    ASSERT_TRUE(fit(9, p));
    const auto junk = zept::test::file_text_lines("junk.dat");
    ASSERT_EQ(junk.size(), 9U);
    EXPECT_EQ(junk[8].substr(28), "     0.00000\r");
    // The line follows the other points: slope near 2, intercept near 0.
    EXPECT_NEAR(p[3].ideal, 0.0F, 0.1F);
    EXPECT_NEAR(p[7].ideal - p[3].ideal, 4.0F, 0.2F);
    EXPECT_NEAR(p[8].diff, 30.0F - p[8].ideal, 1e-5F);
}

// Points exactly on the line that single precision finds leave a scale of
// 0: the iteration ends with that line and every point keeps its weight.
TEST_F(RobustLine, ScaleOfZeroEndsTheIteration) {
    auto p = points({{-1, -1}, {1, 3}, {-1, -1}, {1, 3}});
    ASSERT_TRUE(fit(4, p));
    const auto junk = zept::test::file_text_lines("junk.dat");
    ASSERT_EQ(junk.size(), 4U);
    for (const auto& line : junk) EXPECT_EQ(line.substr(28), "     1.00000\r");
    EXPECT_EQ(p[1].ideal, 3.0F);
    EXPECT_EQ(p[1].diff, 0.0F);
}

TEST(BijvoetPairs, CountsHalfTheMatchedRows) {
    std::vector<Ref_Data_Type> t(5);
    t[0].friedel_mate = 3;
    t[2].friedel_mate = 1;
    t[1].friedel_mate = 5;
    t[4].friedel_mate = 2;
    EXPECT_EQ(number_of_bijvoet_pairs(5, t), 2);
    EXPECT_EQ(number_of_bijvoet_pairs(0, t), 0);
    // A table paired one way only: the error line, and the count unhalved.
    t[4].friedel_mate = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(number_of_bijvoet_pairs(5, t), 3);
    zept::io::flush_unit(zept::io::stdout_unit);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error in function number_of_Bijvoet_pairs.\n");
    // Only rows that name a mate in the table make pairs.
    const auto pairs = zept::zelmor::friedel_pairs(5, t);
    ASSERT_EQ(pairs.size(), 2U);
    EXPECT_EQ(pairs[0], (std::array<std::size_t, 2>{0, 2}));
    EXPECT_EQ(pairs[1], (std::array<std::size_t, 2>{1, 4}));
}

}  // namespace
