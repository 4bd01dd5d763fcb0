// Trigonometry in degrees and the quadrant arc tangents.
#include "zept_math_gen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mg = zept::math_general;

namespace {
const float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr double pi = 3.141592653589793;
}  // namespace

// The radian is formed in double precision, so 30, 60 and 90 degrees give exact single-precision
// results.
TEST(DegreeTrig, DirectFunctionsWorkThroughTheDoublePrecisionRadian) {
    EXPECT_EQ(mg::sind_sp(30.0f), 0.5f);
    EXPECT_EQ(mg::sind_sp(90.0f), 1.0f);
    EXPECT_EQ(mg::cosd_sp(60.0f), 0.5f);
    EXPECT_EQ(mg::cosd_sp(0.0f), 1.0f);
    EXPECT_EQ(mg::tand_sp(45.0f), 1.0f);
    // 180 degrees is pi rounded to double, whose sine is not zero.
    EXPECT_EQ(mg::sind_sp(180.0f), static_cast<float>(1.2246467991473532e-16));
    EXPECT_EQ(mg::sind_dp(180.0), 1.2246467991473532e-16);
    EXPECT_EQ(mg::cosd_dp(180.0), -1.0);
    EXPECT_DOUBLE_EQ(mg::tand_dp(-45.0), -1.0);
    EXPECT_FLOAT_EQ(mg::sind_sp(-123.4f), static_cast<float>(std::sin(-123.4f * pi / 180.0)));
}

// Arguments outside [-1, 1] are clamped, so 1.5 gives 90 and 0, and -1.5 gives -90 and 180; NaN
// stays NaN.
TEST(DegreeTrig, InverseFunctions) {
    struct Case { float x; float asin_deg; float acos_deg; };
    for (const Case& c : {Case{1.5f, 90.0f, 0.0f}, Case{-1.5f, -90.0f, 180.0f}, Case{1.0f, 90.0f, 0.0f},
                          Case{-1.0f, -90.0f, 180.0f}, Case{0.5f, 30.0f, 60.0f}, Case{0.0f, 0.0f, 90.0f}}) {
        EXPECT_FLOAT_EQ(mg::asind_sp(c.x), c.asin_deg) << c.x;
        EXPECT_FLOAT_EQ(mg::acosd_sp(c.x), c.acos_deg) << c.x;
        EXPECT_DOUBLE_EQ(mg::asind_dp(c.x), c.asin_deg) << c.x;
        EXPECT_NEAR(mg::acosd_dp(c.x), c.acos_deg, 1e-12) << c.x;
    }
    EXPECT_EQ(mg::asind_sp(1.5f), 90.0f);
    EXPECT_EQ(mg::acosd_sp(-1.5f), 180.0f);
    EXPECT_TRUE(std::isnan(mg::asind_sp(nan_f)));
    EXPECT_TRUE(std::isnan(mg::acosd_sp(nan_f)));
    EXPECT_TRUE(std::isnan(mg::acosd_dp(std::nan(""))));

    // The arguments are y then x, so (0, -1) lies at 180 and (-1, 0) at -90.
    EXPECT_EQ(mg::atand_sp(1.0f), 45.0f);
    EXPECT_FLOAT_EQ(mg::atand_sp(-1.0e30f), -90.0f);
    EXPECT_DOUBLE_EQ(mg::atand_dp(1.0), 45.0);
    EXPECT_EQ(mg::atan2d_sp(0.0f, -1.0f), 180.0f);
    EXPECT_EQ(mg::atan2d_sp(-1.0f, 0.0f), -90.0f);
    EXPECT_DOUBLE_EQ(mg::atan2d_dp(-1.0, -1.0), -135.0);
}

// The result is in radians unless a fourth argument is passed; rtan_dp gives degrees even for an
// empty string. An x of 9e-6 is within the tolerance and gives a right angle. When both y and x
// are negligible the result is 0, while an x of 2e-5 takes the plain arc tangent. A y of -0 with a
// negative x gives pi, not -pi.
TEST(DegreeTrig, QuadrantArcTangent) {
    struct Case { float y, x; double radians; };
    const Case cases[] = {
        {1.0f, -1.0f, 3 * pi / 4},  {-1.0f, -1.0f, -3 * pi / 4}, {0.0f, -2.0f, pi},
        {2.0f, 9.0e-6f, pi / 2},    {-9.0e-6f, 9.0e-6f, 0.0},    {9.0e-6f, 2.0e-5f, std::atan(double(9.0e-6f) / double(2.0e-5f))},
        {-2.0f, 9.0e-6f, -pi / 2},  {-2.0f, -9.0e-6f, -pi / 2},  {1.0f, 2.0f, std::atan(0.5)},
        {2.0f, 1.0f, pi / 2 - std::atan(0.5)}, {-0.0f, -1.0f, pi},
    };
    for (const Case& c : cases) {
        float a = 99.0f;
        mg::rtan_sp(c.y, c.x, a);
        EXPECT_FLOAT_EQ(a, static_cast<float>(c.radians)) << c.y << " " << c.x;
        mg::rtan_sp(c.y, c.x, a, "D");
        EXPECT_NEAR(a, c.radians * 180 / pi, 2e-5) << c.y << " " << c.x;
        double ad = 99.0;
        mg::rtan_dp(c.y, c.x, ad);
        EXPECT_NEAR(ad, c.radians, 1e-15) << c.y << " " << c.x;
        mg::rtan_dp(c.y, c.x, ad, "");
        EXPECT_NEAR(ad, c.radians * 180 / pi, 1e-13) << c.y << " " << c.x;
    }
    float a = 0.0f;
    mg::rtan_sp(2.0f, 9.0e-6f, a);
    // This is pi/2 rounded to float.
    EXPECT_EQ(a, 1.5707964f);  // the exact right angle
    mg::rtan_sp(1.0f, -1.0f, a, "D");
    EXPECT_EQ(a, 135.0f);
}
