// Bessel functions of the first kind against scipy.special.jv over orders
// 0 to 40 and arguments from -35.5 to 100, at small arguments and large
// orders, and the branch boundaries of the approximations and recurrences.
#include "zept_math_gen.hpp"

#include "table_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace mg = zept::math_general;

// The rational and asymptotic forms are good to about 1e-8 absolute; the
// phase |x| - pi/4 rounded to single precision shifts J by up to half a
// unit in the last place of |x| times |J'| <= 1, and the recurrences carry
// single-precision rounding along their steps.
TEST(Bessel, AgreesWithScipy) {
    const auto rows = zept::test::read_tsv("math_gen_bessel.tsv");
    ASSERT_GT(rows.size(), 400u);
    for (const auto& r : rows) {
        const int n = std::stoi(r[0]);
        const float x = std::stof(r[1]);
        const double ref = std::stod(r[2]);
        const double tol = 1.0e-7 + 2.0e-6 * std::fabs(ref) + std::ldexp(1.0, std::ilogb(std::fabs(x) + 1.0f) - 24);
        const float j = n == 0 ? mg::bessj0(x) : n == 1 ? mg::bessj1(x) : mg::bessj(n, x);
        if (n == 1 && std::fabs(x) < 1.0e-5f)
            EXPECT_EQ(j, 0.0f) << x;  // cut to zero below 1e-5, where J1 is x / 2
        else
            EXPECT_NEAR(j, ref, tol) << "J" << n << "(" << x << ")";
        if (n < 2) {
            EXPECT_EQ(mg::bessj(n, x), j);
        }
    }
}

// Small arguments, down to the smallest subnormal, and large orders: the
// value is the series' (|x|/2)^n / n! (1 - ...), tiny or below single
// precision, where the downward recurrence overflowed into not-a-numbers.
// Compared relatively, to within a unit in the last place of a subnormal.
TEST(Bessel, SmallArgumentsAndLargeOrdersAgreeWithScipyRelatively) {
    const auto rows = zept::test::read_tsv("math_gen_bessel_small.tsv");
    ASSERT_GT(rows.size(), 150u);
    for (const auto& r : rows) {
        const int n = std::stoi(r[0]);
        const float x = std::strtof(r[1].c_str(), nullptr);  // stof refuses subnormals
        const double ref = std::strtod(r[2].c_str(), nullptr);
        const float j = mg::bessj(n, x);
        EXPECT_NEAR(j, ref, 4.0e-7 * std::fabs(ref) + std::ldexp(1.0, -149)) << "J" << n << "(" << x << ")";
    }
}

TEST(Bessel, BranchBoundariesAndSymmetry) {
    EXPECT_EQ(mg::bessj0(0.0f), 1.0f);
    EXPECT_EQ(mg::bessj1(0.0f), 0.0f);
    EXPECT_EQ(mg::bessj0(5.0e-6f), 1.0f);
    EXPECT_EQ(mg::bessj1(5.0e-6f), 0.0f);
    EXPECT_NE(mg::bessj1(1.0e-5f), 0.0f);  // the rational form from 1e-5 on
    EXPECT_NEAR(mg::bessj1(1.0e-5f), 5.0e-6f, 1e-12f);
    for (float x : {0.3f, 7.99f, 8.0f, 13.7f}) {
        EXPECT_EQ(mg::bessj1(-x), -mg::bessj1(x)) << x;
        EXPECT_EQ(mg::bessj0(-x), mg::bessj0(x)) << x;
    }
    for (int n = 2; n <= 25; ++n) EXPECT_EQ(mg::bessj(n, 0.0f), 0.0f) << n;
    // Order 2 at 2.0 runs downward, at 2.5 upward; both agree with the
    // recurrence 2 J1(x) / x - J0(x).
    for (float x : {2.0f, 2.5f})
        EXPECT_NEAR(mg::bessj(2, x), 2 * mg::bessj1(x) / x - mg::bessj0(x), 1e-6f) << x;
    EXPECT_NEAR(mg::bessj(2, 2.0f), 0.352834f, 1e-6f);
    EXPECT_NEAR(mg::bessj(2, 2.5f), 0.446059f, 1e-6f);
    EXPECT_EQ(mg::bessj(3, -4.0f), -mg::bessj(3, 4.0f));
    EXPECT_EQ(mg::bessj(3, -2.0f), -mg::bessj(3, 2.0f));
    EXPECT_EQ(mg::bessj(2, -2.0f), mg::bessj(2, 2.0f));
    // The rescaling keeps a large order at a small argument finite.
    EXPECT_NEAR(mg::bessj(20, 1.0f), 3.873503e-25f, 1e-30f);
    // A negative order: J(-n) = (-1)^n J(n).
    EXPECT_EQ(mg::bessj(-3, 2.0f), -mg::bessj(3, 2.0f));
    EXPECT_EQ(mg::bessj(-2, 2.0f), mg::bessj(2, 2.0f));
    EXPECT_EQ(mg::bessj(-1, -9.0f), -mg::bessj1(-9.0f));
}
