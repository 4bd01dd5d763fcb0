// Linear dependence of a vector and the rows or columns of a matrix, real,
// integer and complex.
#include "zept_math_gen.hpp"

#include "matrix_fixtures.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace mg = zept::math_general;
using mg::Complex;
using mg::Matrix;
using zept::test::from_rows;

namespace {

// One call's inputs: only the leading mb by nb block of b is read, and a, of na = a.size()
// elements, is tested against the rows of that block when na equals nb and against its columns
// when na equals mb; dependent is the expected answer.
struct Case {
    const char* what;
    Matrix<float> b;
    int mb, nb;
    std::vector<float> a;
    bool dependent;
};

}  // namespace

// The real and the integer variants answer alike on integer-valued data.
TEST(LinearDependence, RowsAndColumns) {
    // The third case is dependent because its rows {1,0,0} and {2,0,0} already depend on each
    // other; a zero vector, or a third vector of two components, makes a dependent set whatever
    // the rows are.
    const std::vector<Case> cases = {
        {"combination of the rows", from_rows<float>({{1, 0, 0}, {0, 1, 0}}), 2, 3, {1, 1, 0}, true},
        {"outside the rows", from_rows<float>({{1, 0, 0}, {0, 1, 0}}), 2, 3, {0, 0, 1}, false},
        {"rows dependent among themselves", from_rows<float>({{1, 0, 0}, {2, 0, 0}}), 2, 3, {0, 1, 0}, true},
        {"multiple of the column", from_rows<float>({{1}, {2}, {3}}), 3, 1, {2, 4, 6}, true},
        {"outside the column", from_rows<float>({{1}, {2}, {3}}), 3, 1, {1, 0, 0}, false},
        {"zero vector", from_rows<float>({{1}, {2}, {3}}), 3, 1, {0, 0, 0}, true},
        {"more vectors than components", from_rows<float>({{1, 0}, {0, 1}, {1, 1}}), 3, 2, {5, 7}, true},
        {"leading block only", from_rows<float>({{1, 0, 9}, {0, 1, 9}, {9, 9, 9}}), 1, 2, {0, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag starts opposite to the expected answer and err_mathgen starts true, so the test
        // sees that a successful call writes both.
        bool dependent = !c.dependent;
        mg::err_mathgen = true;
        mg::linear_dependentr(c.a, static_cast<int>(c.a.size()), c.b.view(), c.mb, c.nb, dependent);
        EXPECT_EQ(dependent, c.dependent);
        EXPECT_FALSE(mg::err_mathgen);
        // The integer variant gets the same data as a Matrix<int> of equal shape, each element
        // converted from the float value.
        Matrix<int> bi(c.b.rows, c.b.cols);
        for (std::size_t k = 0; k < bi.v.size(); ++k) bi.v[k] = static_cast<int>(c.b.v[k]);
        const std::vector<int> ai(c.a.begin(), c.a.end());
        dependent = !c.dependent;
        mg::linear_dependenti(ai, static_cast<int>(ai.size()), bi.view(), c.mb, c.nb, dependent);
        EXPECT_EQ(dependent, c.dependent);
    }
}

TEST(LinearDependence, DimensionAndCompatibilityErrors) {
    const auto b = from_rows<float>({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}});
    const std::vector<float> a{1, 2, 3, 4};
    bool dependent = false;
    // Two components match neither the 3 rows nor the 4 columns, which is the compatibility error;
    // on any error the flag comes back true.
    mg::linear_dependentr(std::span<const float>(a).first(2), 2, b.view(), 3, 4, dependent);
    EXPECT_TRUE(dependent);
    EXPECT_TRUE(mg::err_mathgen);
    EXPECT_EQ(mg::err_mathgen_mess, " Linear_DependentR: input dimension of vector incompatible with matrix");
    // len_trim counts the leading blank: 70 characters up to the last letter.
    EXPECT_EQ(mg::err_mathgen_mess.len_trim(), 70u);
    // Each triple oversteps one bound: mb 4 exceeds the 3 rows, nb 5 the 4 columns, na 5 the 4
    // elements of a.
    for (const auto& [na, mb, nb] : {std::array{4, 4, 4}, std::array{4, 3, 5}, std::array{5, 3, 4}}) {
        dependent = false;
        mg::linear_dependentr(a, na, b.view(), mb, nb, dependent);
        EXPECT_TRUE(dependent);
        EXPECT_EQ(mg::err_mathgen_mess, " Linear_DependentR: Error in dimension of input matrix or vector");
    }
    EXPECT_EQ(mg::err_mathgen_mess.len_trim(), 64u);
    // A negative count is no dimension either, and nothing past the arrays
    // is read for it.
    for (const auto& [na, mb, nb] : {std::array{2, -5, 2}, std::array{-1, -3, -1}, std::array{-2, -2, 1}}) {
        dependent = false;
        mg::linear_dependentr(a, na, b.view(), mb, nb, dependent);
        EXPECT_TRUE(dependent);
        EXPECT_EQ(mg::err_mathgen_mess, " Linear_DependentR: Error in dimension of input matrix or vector");
    }
    const Matrix<int> bi(1, 1);
    const std::vector<int> ai{1};
    // mb 2 asks for more rows than the single one bi has.
    mg::linear_dependenti(ai, 1, bi.view(), 2, 1, dependent);
    EXPECT_EQ(mg::err_mathgen_mess, " Linear_DependentI: Error in dimension of input matrix or vector");
    const Matrix<Complex> bc(2, 3);
    const std::vector<Complex> ac(2);
    // Two elements fit neither mb 1 nor nb 3.
    mg::linear_dependentc(ac, 2, bc.view(), 1, 3, dependent);
    EXPECT_EQ(mg::err_mathgen_mess, " Linear_DependentC: input dimension of vector incompatible with matrix");

    // An element that is not finite has no rank to find; elements outside
    // the counts are not read.
    std::vector<float> with_nan = a;
    // One NaN in the vector, or one infinity at row 2, column 1 of the matrix, is enough for the
    // error.
    with_nan[1] = NAN;
    auto b_inf = b;
    b_inf(2, 1) = INFINITY;
    for (const auto& [vec, mat] : {std::pair{with_nan, b}, std::pair{a, b_inf}}) {
        dependent = false;
        mg::linear_dependentr(vec, 4, mat.view(), 3, 4, dependent);
        EXPECT_TRUE(dependent);
        EXPECT_EQ(mg::err_mathgen_mess, " Linear_DependentR: an element of the vector or of the matrix is not finite");
    }
    // With mb 2 the infinite element in row 2 lies outside the block, so no error is raised.
    mg::linear_dependentr(a, 4, b_inf.view(), 2, 4, dependent);
    EXPECT_FALSE(mg::err_mathgen);
    // A NaN in the imaginary part alone already counts as not finite.
    std::vector<Complex> acn{{1, 0}, {0, NAN}};
    const Matrix<Complex> bc2(1, 2);
    mg::linear_dependentc(acn, 2, bc2.view(), 1, 2, dependent);
    EXPECT_EQ(mg::err_mathgen_mess, " Linear_DependentC: an element of the vector or of the matrix is not finite");
}

// Over the complex numbers i (1, i) = (i, -1) depends on (1, i), although
// its real and imaginary parts are independent of those of (1, i).
TEST(LinearDependence, ComplexOverTheComplexNumbers) {
    const auto row = from_rows<Complex>({{Complex(1, 0), Complex(0, 1)}});
    bool dependent = false;
    mg::linear_dependentc(std::vector<Complex>{Complex(0, 1), Complex(-1, 0)}, 2, row.view(), 1, 2, dependent);
    EXPECT_TRUE(dependent);
    EXPECT_FALSE(mg::err_mathgen);
    mg::linear_dependentc(std::vector<Complex>{Complex(1, 0), Complex(0, 0)}, 2, row.view(), 1, 2, dependent);
    EXPECT_FALSE(dependent);

    // The same as columns.
    const auto column = from_rows<Complex>({{Complex(1, 0)}, {Complex(0, 1)}, {Complex(2, -1)}});
    // (0,2), (-2,0), (2,4) is 2i times the column, since 2i·(2 - i) = 2 + 4i; changing the last
    // element to (2,3) breaks the multiple.
    mg::linear_dependentc(std::vector<Complex>{Complex(0, 2), Complex(-2, 0), Complex(2, 4)}, 3, column.view(), 3, 1,
                          dependent);
    EXPECT_TRUE(dependent);
    mg::linear_dependentc(std::vector<Complex>{Complex(0, 2), Complex(-2, 0), Complex(2, 3)}, 3, column.view(), 3, 1,
                          dependent);
    EXPECT_FALSE(dependent);
}
