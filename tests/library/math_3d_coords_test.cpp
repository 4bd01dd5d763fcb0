// Spherical and cylindrical coordinates and back.
#include "zept_math_3d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace m3 = zept::math_3d;
using zept::Vec3d;
using zept::Vec3f;

namespace {
// Kept in double and narrowed to float where single-precision angles are expected.
constexpr double pi = 3.141592653589793;
}  // namespace

TEST(Coordinates, SphericalFromCartesian) {
    struct Case { Vec3f xo; const char* mode; float ss, theta, phi; };
    // Each case gives the point, the angle mode (null leaves the argument out), the radius, the
    // polar angle from +z and the azimuth from +x. "D", "d" and "degrees" give degrees; "R", ""
    // and no mode give radians.
    const float pif = static_cast<float>(pi);
    const Case cases[] = {
        {{0, 0, 0}, "D", 0, 0, 0},
        {{0, 0, -2}, nullptr, 2, pif, 0},
        {{0, 0, -2}, "D", 2, 180, 0},
        {{1, 1, 0}, "D", std::sqrt(2.0f), 90, 45},
        {{1, 1, 0}, "degrees", std::sqrt(2.0f), 90, 45},
        {{1, 1, 0}, "d", std::sqrt(2.0f), 90, 45},
        {{1, 1, 0}, "R", std::sqrt(2.0f), pif / 2, pif / 4},
        {{1, 1, 0}, "", std::sqrt(2.0f), pif / 2, pif / 4},
        {{-1, 0, 0}, nullptr, 1, pif / 2, pif},
        {{0, -1, 0}, nullptr, 1, pif / 2, -pif / 2},
        // Next to the axis: its true polar angle (which an arc cosine of the
        // rounded z/r gave as 0), and no azimuth.
        {{1.0e-6f, 1.0e-6f, 5}, nullptr, 5, std::sqrt(2.0f) * 1.0e-6f / 5, 0},
        // 0.01 degree from the pole (and from the opposite one), in degrees.
        {{0, std::sin(1.0e-2f * pif / 180), 1}, "D", 1, 1.0e-2f, 90},
        {{0, std::sin(1.0e-2f * pif / 180), -1}, "D", 1, 179.99f, 90},
    };
    // Each case goes through both precisions. The double results are checked only to a tolerance,
    // because the expected values are floats.
    for (const Case& c : cases) {
        float ss = -1, theta = -1, phi = -1;
        // A null mode calls the overload without a mode, to test its default.
        if (c.mode)
            m3::get_spheric_coord_sp(c.xo, ss, theta, phi, c.mode);
        else
            m3::get_spheric_coord_sp(c.xo, ss, theta, phi);
        EXPECT_FLOAT_EQ(ss, c.ss);
        EXPECT_FLOAT_EQ(theta, c.theta);
        EXPECT_FLOAT_EQ(phi, c.phi);

        double ssd, thetad, phid;
        m3::get_spheric_coord_dp(Vec3d{c.xo[0], c.xo[1], c.xo[2]}, ssd, thetad, phid,
                                 c.mode ? std::optional<std::string_view>(c.mode) : std::nullopt);
        EXPECT_NEAR(ssd, c.ss, 1e-6);
        EXPECT_NEAR(thetad, c.theta, 1e-5);
        EXPECT_NEAR(phid, c.phi, 1e-5);
    }
}

TEST(Coordinates, CylindricalFromCartesian) {
    float rho, phi, zeta;
    // This point lies so close to the axis that its azimuth comes out 0.
    m3::get_cylindr_coord_sp({5.0e-6f, 5.0e-6f, 3}, rho, phi, zeta);
    EXPECT_EQ(phi, 0.0f);
    EXPECT_FLOAT_EQ(rho, std::sqrt(2.0f) * 5.0e-6f);
    EXPECT_EQ(zeta, 3.0f);
    m3::get_cylindr_coord_sp({2.0e-5f, 0, 3}, rho, phi, zeta);
    EXPECT_EQ(phi, 0.0f);
    // A radius of 2e-5 is past the default tolerance, so this azimuth is computed and comes out pi
    // rather than 0.
    m3::get_cylindr_coord_sp({-2.0e-5f, 0, 3}, rho, phi, zeta);
    EXPECT_FLOAT_EQ(phi, static_cast<float>(pi));
    // Azimuths are signed: (0, -2) gives -90 degrees, not 270.
    m3::get_cylindr_coord_sp({0, -2, 1}, rho, phi, zeta, "D");
    EXPECT_EQ(phi, -90.0f);
    EXPECT_EQ(rho, 2.0f);
    double rd, pd, zd;
    m3::get_cylindr_coord_dp({-1, 1, 7}, rd, pd, zd, "d");
    EXPECT_DOUBLE_EQ(pd, 135.0);
    EXPECT_DOUBLE_EQ(rd, std::sqrt(2.0));
    EXPECT_EQ(zd, 7.0);
}

TEST(Coordinates, CartesianFromSphericalAndCylindrical) {
    Vec3f x;
    // Radius 2 at polar angle 90 and azimuth 180 degrees lands on the negative x axis.
    m3::get_cart_from_spher_sp(2, 90, 180, x, "D");
    EXPECT_FLOAT_EQ(x[0], -2.0f);
    EXPECT_NEAR(x[1], 0.0f, 1e-6f);
    EXPECT_NEAR(x[2], 0.0f, 1e-6f);
    m3::get_cart_from_cylin_sp(1, 90, 5, x, "D");
    EXPECT_NEAR(x[0], 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(x[1], 1.0f);
    EXPECT_EQ(x[2], 5.0f);
    Vec3d xd;
    m3::get_cart_from_spher_dp(1, pi / 2, pi / 2, xd);
    EXPECT_NEAR(xd[0], 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(xd[1], 1.0);
    // Azimuth -pi at radius 2 gives x = -2, with z passed straight through.
    m3::get_cart_from_cylin_dp(2, -pi, -1, xd);
    EXPECT_DOUBLE_EQ(xd[0], -2.0);
    EXPECT_EQ(xd[2], -1.0);
}

TEST(Coordinates, RoundTripsReturnThePoint) {
    // The seed is fixed; trials alternate between degrees ("D") and radians ("r").
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> u(-10.0f, 10.0f);
    for (int trial = 0; trial < 500; ++trial) {
        const Vec3f p{u(gen), u(gen), u(gen)};
        const char* mode = trial % 2 ? "D" : "r";
        float a, b, c;
        Vec3f q;
        m3::get_spheric_coord_sp(p, a, b, c, mode);
        m3::get_cart_from_spher_sp(a, b, c, q, mode);
        // Coordinates reach magnitude 10, so the float allowance is 20 times 2e-5.
        for (int i = 0; i < 3; ++i) ASSERT_NEAR(q[i], p[i], 2e-5f * 20) << trial;
        m3::get_cylindr_coord_sp(p, a, b, c, mode);
        m3::get_cart_from_cylin_sp(a, b, c, q, mode);
        for (int i = 0; i < 3; ++i) ASSERT_NEAR(q[i], p[i], 2e-5f * 20) << trial;

        const Vec3d pd{p[0], p[1], p[2]};
        double ad, bd, cd;
        Vec3d qd;
        m3::get_spheric_coord_dp(pd, ad, bd, cd, mode);
        m3::get_cart_from_spher_dp(ad, bd, cd, qd, mode);
        for (int i = 0; i < 3; ++i) ASSERT_NEAR(qd[i], pd[i], 1e-12) << trial;
    }
}

// set_eps changes the axis tolerance: with eps 1e-3 a point at radius 7.1e-4 counts as on the
// axis. After the reset, the same point gets its true azimuth of pi/4.
TEST(Coordinates, TheZeroToleranceFollowsTheSetter) {
    float rho, phi, zeta;
    m3::set_eps(1.0e-3f);
    m3::get_cylindr_coord_sp({5.0e-4f, 5.0e-4f, 0}, rho, phi, zeta);
    EXPECT_EQ(phi, 0.0f);
    m3::set_eps_default();
    m3::get_cylindr_coord_sp({5.0e-4f, 5.0e-4f, 0}, rho, phi, zeta);
    EXPECT_FLOAT_EQ(phi, static_cast<float>(pi / 4));
}
