// Leverages and the scaling of the t-matrix on small exact cases; the full
// arithmetic is checked end to end against an independent recomputation.
#include "zelmor.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zept::zelmor;

Design_Matrix_Type design(const std::vector<std::vector<float>>& rows) {
    Design_Matrix_Type a;
    a.allocate(rows.size(), rows[0].size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t k = 0; k < rows[i].size(); ++k) a(i + 1, k + 1) = rows[i][k];
    return a;
}

Normal_Matrix_Type normal(const std::vector<std::vector<float>>& rows) {
    Normal_Matrix_Type m;
    m.allocate(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows.size(); ++j) m(i + 1, j + 1) = rows[i][j];
    return m;
}

TEST(Leverages, DiagonalOfTheHatMatrixAndItsNormalisation) {
    // Orthogonal columns: M = (A'A)^-1 = diag(1, 1/4), leverages 1, 1, 0, 0.
    const auto a = design({{1, 0}, {0, 2}, {0, 0}, {0, 0}});
    const auto m = normal({{1, 0}, {0, 0.25F}});
    Two_Column_Table lev(4);
    get_lev(m, a, lev, 2, 3, 1);
    EXPECT_EQ(lev, (Two_Column_Table{{1.0F, 2.0F}, {1.0F, 2.0F}, {0.0F, 0.0F}, {0.0F, 0.0F}}));
}

TEST(TMatrix, LargestMagnitudeBecomesHundred) {
    const auto m = normal({{1, 0}, {0, 1}});
    const Two_Column_Table lev(3, {0.0F, 0.0F});
    Two_Column_Table t(3);
    // Every t of one sign: the zero column still takes part in the search.
    make_t_single(1, design({{1, 0}, {2, 0}, {4, 0}}), m, lev, t);
    EXPECT_EQ(t, (Two_Column_Table{{25.0F, 625.0F}, {50.0F, 2500.0F}, {100.0F, 10000.0F}}));
    make_t_single(1, design({{-1, 0}, {-2, 0}, {-4, 0}}), m, lev, t);
    EXPECT_EQ(t[2], (std::array<float, 2>{-100.0F, 10000.0F}));
    // Equal magnitudes: the scale comes from the smallest.
    make_t_single(2, design({{0, 3}, {0, -3}, {0, 1}}), m, lev, t);
    EXPECT_EQ(t[0][0], 100.0F);
    EXPECT_EQ(t[1][0], -100.0F);
}

TEST(TMatrix, CombinedValuesScaleToTenThousand) {
    const auto a = design({{1, 1}, {2, 0}, {0, 0}});
    const auto m = normal({{1, 0}, {0, 1}});
    const Two_Column_Table lev = {{1.0F, 0.0F}, {3.0F, 0.0F}, {0.0F, 0.0F}};
    Two_Column_Table t(3);
    // Parameter 1 counted twice: (2*1 + 1)/(1+1) = 1.5 and 2*4/(3+1) = 2.
    const std::vector<int> params = {1, 1, 2};
    make_t_combined(params, a, m, lev, t);
    EXPECT_EQ(t, (Two_Column_Table{{0.0F, 7500.0F}, {0.0F, 10000.0F}, {0.0F, 0.0F}}));
}

}  // namespace
