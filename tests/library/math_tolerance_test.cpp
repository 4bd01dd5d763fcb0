// The general tolerance and the tests built on it: negligible and integral
// values, reduction into the cell, equality and collinearity.
#include "zept_math_gen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace mg = zept::math_general;

namespace {

const float nan_f = std::numeric_limits<float>::quiet_NaN();
const float inf_f = std::numeric_limits<float>::infinity();

// Every test leaves the tolerance at its default.
class Tolerance : public ::testing::Test {
protected:
    // The tolerance epss is global state read by every test below, so each test restores it here;
    // without this, set_epsg in one test would change the results of the tests that run after it.
    void TearDown() override { mg::set_epsg_default(); }
};

}  // namespace

// Before any setter runs, the tolerance is 1e-5 in single precision and the error flag is clear.
TEST_F(Tolerance, StartsAtTheSinglePrecisionValueOfOneE5) {
    EXPECT_EQ(mg::epss, 1.0e-5f);
    EXPECT_FALSE(mg::err_mathgen);
}

// The bound is inclusive, so ±1e-5 is negligible. NaN counts as negligible and infinity does not.
// For complex values the modulus is compared: 6e-6 and 7.9e-6 give about 9.92e-6, while 6e-6 and
// 8.1e-6 give about 1.008e-5. 3e38 squared would overflow a float, yet the test still expects
// false.
TEST_F(Tolerance, NegligibleRealsAndComplexValues) {
    struct Case { float x; bool expected; };
    for (const Case& c : {Case{1.0e-5f, true}, Case{-1.0e-5f, true}, Case{1.1e-5f, false}, Case{0.0f, true},
                          Case{nan_f, true}, Case{inf_f, false}})
        EXPECT_EQ(mg::negligibler(c.x), c.expected) << c.x;

    EXPECT_TRUE(mg::negligiblec({0.0f, -1.0e-5f}));
    EXPECT_TRUE(mg::negligiblec({6.0e-6f, 7.9e-6f}));
    EXPECT_FALSE(mg::negligiblec({6.0e-6f, 8.1e-6f}));
    EXPECT_FALSE(mg::negligiblec({3.0e38f, 3.0e38f}));   // no overflow to a false negative
    EXPECT_TRUE(mg::negligiblec({0.0f, 0.0f}));
    EXPECT_FALSE(mg::negligiblec({inf_f, inf_f}));
}

// The expectations follow the range of a 32-bit int. -2^31 and 2147483520, the largest float below
// 2^31, pass; 2^31 and 3e9 do not. Infinities fail and NaN passes.
TEST_F(Tolerance, IntegralValues) {
    struct Case { float x; bool expected; };
    for (const Case& c : {Case{2.000009f, true}, Case{2.00001f, false}, Case{0.999991f, true}, Case{0.99999f, false},
                          Case{0.5f, false}, Case{-3.000005f, true}, Case{3.0e9f, false}, Case{-2147483648.0f, true},
                          Case{2147483648.0f, false}, Case{2147483520.0f, true}, Case{inf_f, false}, Case{-inf_f, false},
                          Case{nan_f, true}})
        EXPECT_EQ(mg::zbelongn(c.x), c.expected) << c.x;

    // An empty vector, or a matrix view with no rows or no columns, has nothing to check and
    // passes, even with null data.
    EXPECT_TRUE(mg::zbelongv(std::vector<float>{}));
    EXPECT_TRUE(mg::zbelongv(std::vector<float>{1.0f, -2.000001f, 0.0f}));
    EXPECT_FALSE(mg::zbelongv(std::vector<float>{1.0f, 0.5f, 0.0f}));

    zept::Mat3f m{{{1, 0, 0}, {0, -1, 0}, {0, 0, 2.000002f}}};
    EXPECT_TRUE(mg::zbelongm(m));
    m[2][1] = 0.25f;
    EXPECT_FALSE(mg::zbelongm(m));
    EXPECT_TRUE(mg::zbelongm(zept::MatView<const float>(nullptr, 0, 3)));
    EXPECT_TRUE(mg::zbelongm(zept::MatView<const float>(nullptr, 2, 0)));
}

// A tolerance of zero accepts only exact integers, so the float just above 2 fails. A negative
// tolerance makes even 0 not negligible, but NaN still passes.
TEST_F(Tolerance, SetterAndResetChangeEveryTest) {
    mg::set_epsg(0.0f);
    EXPECT_TRUE(mg::zbelongn(2.0f));
    EXPECT_FALSE(mg::zbelongn(2.0000002f));
    EXPECT_TRUE(mg::negligibler(0.0f));
    EXPECT_FALSE(mg::negligibler(1.0e-30f));
    mg::set_epsg(-1.0f);
    EXPECT_FALSE(mg::negligibler(0.0f));
    EXPECT_TRUE(mg::negligibler(nan_f));
    mg::set_epsg_default();
    EXPECT_EQ(mg::epss, 1.0e-5f);
    EXPECT_TRUE(mg::zbelongn(2.000009f));
}

TEST_F(Tolerance, ReductionIntoTheCellIsTheFractionOfTheRoundedSum) {
    const std::vector<float> in{0.3f, 12.3f, -0.25f, 1.5f, -1.0e-7f, 0.9999999f, 0.999999f, -10.25f, 1.0e8f, -12.5f};
    const std::vector<float> expected{0.30000019f, 0.29999924f, 0.75f, 0.5f, 0.0f, 0.0f, 0.99999905f, -0.25f, 0.0f, -0.5f};
    const std::vector<float> out = mg::modulo_lat(in);
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i], expected[i]) << in[i];

    EXPECT_TRUE(mg::modulo_lat(std::vector<float>{}).empty());
    // In the fixed-size overload, NaN and infinity both come back as NaN.
    const zept::Vec3f v = mg::modulo_lat(zept::Vec3f{nan_f, inf_f, -1.75f});
    EXPECT_TRUE(std::isnan(v[0]));
    EXPECT_TRUE(std::isnan(v[1]));
    EXPECT_EQ(v[2], 0.25f);
}

// Only the first n entries, or the leading n by n block, are compared, and a difference within
// epss counts as equal. A NaN difference passes. Integers must match exactly. With n of zero or
// negative, nothing is compared and the result is true.
TEST_F(Tolerance, EqualityOfVectorsAndMatrices) {
    const std::vector<float> a{1.0f, nan_f}, b{1.0f, 2.0f};
    EXPECT_TRUE(mg::equal_vector_r(a, b, 2));  // a not-a-number difference passes
    EXPECT_TRUE(mg::equal_vector_r(std::vector<float>{1.0e-6f}, std::vector<float>{9.0e-6f}, 1));
    EXPECT_FALSE(mg::equal_vector_r(std::vector<float>{1.0f, 2.0f}, std::vector<float>{1.0f, 2.0001f}, 2));
    EXPECT_TRUE(mg::equal_vector_r(std::vector<float>{1.0f, 2.0f}, std::vector<float>{1.0f, 2.0001f}, 1));
    EXPECT_TRUE(mg::equal_vector_i(std::vector<int>{1, 2, 3}, std::vector<int>{1, 2, 4}, 2));
    EXPECT_FALSE(mg::equal_vector_i(std::vector<int>{1, 2, 3}, std::vector<int>{1, 2, 4}, 3));

    zept::Mat3i ia{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, ib = ia;
    ib[2][2] = -1;
    EXPECT_TRUE(mg::equal_matrix_i(ia, ib, 2));
    EXPECT_FALSE(mg::equal_matrix_i(ia, ib, 3));
    zept::Mat3f ra{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, rb = ra;
    rb[2][2] = 5;
    rb[0][1] = 5.0e-6f;
    EXPECT_TRUE(mg::equal_matrix_r(ra, rb, 2));
    EXPECT_FALSE(mg::equal_matrix_r(ra, rb, 3));

    for (int n : {0, -1}) {
        EXPECT_TRUE(mg::equal_vector_r(std::vector<float>{1.0f}, std::vector<float>{2.0f}, n));
        EXPECT_TRUE(mg::equal_vector_i(std::vector<int>{1}, std::vector<int>{2}, n));
        EXPECT_TRUE(mg::equal_matrix_r(ra, rb, n));
        EXPECT_TRUE(mg::equal_matrix_i(ia, ib, n));
    }
}

// Proportional vectors pass, including a negative ratio. A component negligible in one vector but
// not in the other breaks collinearity, even though 1/1e-6 and 1e6/1 are the same ratio. A ratio
// off by about 3e-4 fails. If either vector is negligible throughout, the pair counts as
// collinear; a zero vector against a non-negligible one does not.
TEST_F(Tolerance, Collinearity) {
    using V = std::vector<float>;
    using I = std::vector<int>;
    EXPECT_TRUE(mg::co_linear_r(V{1, 2, 3}, V{-2, -4, -6}, 3));
    EXPECT_TRUE(mg::co_linear_r(V{1.0e-6f, 1, 2}, V{0, 2, 4}, 3));
    EXPECT_FALSE(mg::co_linear_r(V{1.0e-6f, 1}, V{1, 1.0e6f}, 2));
    EXPECT_FALSE(mg::co_linear_r(V{1, 2, 3}, V{1, 2, 3.001f}, 3));
    EXPECT_TRUE(mg::co_linear_r(V{0, 0, 0}, V{0, 1.0e-6f, 0}, 3));  // both negligible
    EXPECT_FALSE(mg::co_linear_r(V{0, 0, 0}, V{0, 1, 0}, 3));

    EXPECT_TRUE(mg::co_linear_i(I{1, 3}, I{3, 9}, 2));
    EXPECT_TRUE(mg::co_linear_i(I{0, 2}, I{0, 4}, 2));
    EXPECT_FALSE(mg::co_linear_i(I{1, 0, 1}, I{2, 0, 3}, 3));
    EXPECT_TRUE(mg::co_linear_i(I{1, 0, 1}, I{2, 0, 3}, 2));
    // Only the first n components are compared, so n = 0 compares nothing.
    EXPECT_TRUE(mg::co_linear_i(I{1, 2}, I{3, 4}, 0));

    using C = std::complex<float>;
    using CV = std::vector<C>;
    // The ratio is (1+i)/(2i) = 2/(2+2i) = 0.5-0.5i; in the next case 2/(1+i) = 1-i breaks it, and
    // a zero against 2i fails the one after.
    EXPECT_TRUE(mg::co_linear_c(CV{C(1, 1), C(2, 0)}, CV{C(0, 2), C(2, 2)}, 2));  // ratio 0.5 - 0.5i
    EXPECT_FALSE(mg::co_linear_c(CV{C(1, 1), C(2, 0)}, CV{C(0, 2), C(1, 1)}, 2));
    EXPECT_FALSE(mg::co_linear_c(CV{C(0, 0), C(2, 0)}, CV{C(0, 2), C(1, 1)}, 2));
}
