// Trigonometry with angles in degrees, and the arc tangent that places the
// angle of a point in its quadrant.
#include "zept_math_gen.hpp"

#include <cmath>

namespace zept::math_general {

namespace {

using ext = long double;

// The factors are double constants, but each product with them is formed in long double and only
// then rounded, so no double product is rounded before the conversion.
constexpr double to_rad = 0.017453292519943295;  // pi/180
constexpr double to_deg = 57.29577951308232;     // 180/pi
constexpr double pi = 3.141592653589793;
constexpr double half_pi = 1.5707963267948966;

// An angle in degrees as radians: the product in extended precision,
// rounded to double.
double radians(double x) { return static_cast<double>(ext(x) * to_rad); }

// An angle in radians as degrees, the product in extended precision.
ext degrees(ext x) { return x * to_deg; }

}  // namespace

// Each direct function turns its degrees into radians in extended precision, rounds that to double
// and calls the double library function. The single versions round the result to float once, at
// the end.
float sind_sp(float x) { return static_cast<float>(std::sin(radians(x))); }
double sind_dp(double x) { return std::sin(radians(x)); }
float cosd_sp(float x) { return static_cast<float>(std::cos(radians(x))); }
double cosd_dp(double x) { return std::cos(radians(x)); }
float tand_sp(float x) { return static_cast<float>(std::tan(radians(x))); }
double tand_dp(double x) { return std::tan(radians(x)); }

// Widening x to long double selects the long double arc tangent. atand_dp calls the double one and
// keeps only the conversion to degrees in extended precision.
float atand_sp(float x) { return static_cast<float>(degrees(std::atan(ext(x)))); }
double atand_dp(double x) { return static_cast<double>(degrees(std::atan(x))); }

float atan2d_sp(float y, float x) {
    // The angle in radians is rounded to float before it is turned into degrees.
    const float a = static_cast<float>(std::atan2(double(y), double(x)));
    return static_cast<float>(degrees(a));
}
double atan2d_dp(double y, double x) { return static_cast<double>(degrees(std::atan2(y, x))); }

float asind_sp(float x) {
    // An argument beyond [-1, 1] is clamped to the nearer end, giving plus or minus 90. A NaN
    // fails the test and reaches asin.
    if (std::fabs(x) > 1.0f) return x > 0.0f ? 90.0f : -90.0f;
    const float a = static_cast<float>(std::asin(double(x)));
    return static_cast<float>(degrees(a));
}
double asind_dp(double x) {
    if (std::fabs(x) > 1.0) return x > 0.0 ? 90.0 : -90.0;
    return static_cast<double>(degrees(std::asin(x)));
}

float acosd_sp(float x) {
    // Beyond [-1, 1] the result is the angle at the nearer end: 0 above 1, 180 below -1.
    if (std::fabs(x) > 1.0f) return x > 0.0f ? 0.0f : 180.0f;
    const float a = static_cast<float>(std::acos(double(x)));
    return static_cast<float>(degrees(a));
}
double acosd_dp(double x) {
    if (std::fabs(x) > 1.0) return x > 0.0 ? 0.0 : 180.0;
    return static_cast<double>(degrees(std::acos(x)));
}

namespace {
// Both parts below this in size count as the origin (angle 0). x alone below it counts as a
// vertical direction.
constexpr float near_zero = 1.0e-5f;
}  // namespace

// Example: y = -1, x = -1 gives a = atan(1) = pi/4, so ang = pi/2 - pi/4 = pi/4. x < 0 makes it
// 3pi/4, y < 0 makes it -3pi/4, and with deg that is -135.
void rtan_sp(float y, float x, float& ang, std::optional<std::string_view> deg) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    if (ax < near_zero && ay < near_zero) {
        ang = 0.0f;
        return;
    }
    if (ax < near_zero) {
        ang = static_cast<float>(half_pi);
    } else {
        // The arc tangent is taken of the smaller part over the larger, so the quotient never
        // exceeds 1. When y is the larger, the complement of atan(x/y) to pi/2 gives the
        // first-quadrant angle.
        if (ax > ay) {
            ang = static_cast<float>(std::atan(double(ay / ax)));
        } else {
            const float a = static_cast<float>(std::atan(double(ax / ay)));
            ang = static_cast<float>(ext(half_pi) - a);
        }
        // Reflecting about the y axis gives the second quadrant. The sign of y, applied last, then
        // gives results from -pi to pi.
        if (x < 0.0f) ang = static_cast<float>(ext(pi) - ang);
    }
    if (y < 0.0f) ang = -ang;
    // Only the presence of deg is tested: any text, even an empty one, gives degrees.
    if (deg) ang = static_cast<float>(degrees(ang));
}

void rtan_dp(double y, double x, double& ang, std::optional<std::string_view> deg) {
    const double ax = std::fabs(x), ay = std::fabs(y);
    const double e = near_zero;
    if (ax < e && ay < e) {
        ang = 0.0;
        return;
    }
    if (ax < e) {
        ang = half_pi;
    } else {
        ang = ax > ay ? std::atan(ay / ax) : half_pi - std::atan(ax / ay);
        if (x < 0.0) ang = pi - ang;
    }
    if (y < 0.0) ang = -ang;
    if (deg) ang = static_cast<double>(degrees(ang));
}

}  // namespace zept::math_general
