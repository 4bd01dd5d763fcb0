// Vector geometry: distances, reductions, angles between vectors, torsion
// angles, and the module's error state.
#include "zept_geom_calc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zept;
using namespace zept::geometry_calc;

TEST(GeomVectors, DistanceInCartesianAndSphericalCoordinates) {
    EXPECT_FLOAT_EQ(distance_sc({0, 0, 0}, {3, 4, 0}), 5.0F);
    EXPECT_FLOAT_EQ(distance_sc({0, 0, 0}, {3, 4, 0}, "c"), 5.0F);
    EXPECT_EQ(distance_sc({0, 0, 0}, {3, 4, 0}, "X"), 0.0F);
    EXPECT_EQ(distance_sc({0, 0, 0}, {3, 4, 0}, ""), 0.0F);
    EXPECT_EQ(distance_sc({1, 90, 0}, {1, 90, 90}, "S"), 1.4142135F);
    EXPECT_EQ(distance_sc({2, 0, 0}, {2, 180, 0}, "s"), 4.0F);
}

TEST(GeomVectors, DistanceInFractionalCoordinates) {
    crystal_metrics::Cell_Type cell;
    cell.Cr_Orth_cel = {{{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}};
    EXPECT_EQ(distance_fr({0, 0, 0}, {0.1F, 0.1F, 0}, cell), 1.4142135F);
}

TEST(GeomVectors, ReductionIntoTheCell) {
    const struct { float x, r; } cases[] = {
        {1.25F, 0.25F}, {12.75F, 0.75F}, {1.0F, 0.0F}, {-0.3F, 0.6999998F}, {0.3F, 0.3000002F},
        {-0.0000001F, 0.0F}, {-0.000001F, 0.99999905F}, {-10.5F, -0.5F},
    };
    std::vector<float> xs, rs;
    for (const auto& c : cases) {
        EXPECT_EQ(coord_modn(c.x), c.r) << c.x;
        xs.push_back(c.x);
        rs.push_back(c.r);
    }
    EXPECT_EQ(coord_modv(xs), rs);
    EXPECT_TRUE(coord_modv({}).empty());
}

TEST(GeomVectors, ReductionIntoOneTurn) {
    const struct { float x, r; } cases[] = {
        {0.0F, 0.0F}, {7.0F, 0.7168147F}, {4.0F, -2.2831852F}, {-4.0F, 2.2831852F},
        {3.1415927F, -3.1415925F}, {3.1415925F, 3.1415925F}, {-20.0F, -1.150444F}, {-25.0F, -6.150444F},
    };
    std::vector<float> xs, rs;
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(angle_modn(c.x), c.r) << c.x;
        xs.push_back(c.x);
        rs.push_back(angle_modn(c.x));
    }
    EXPECT_EQ(angle_modv(xs), rs);
    EXPECT_TRUE(angle_modv({}).empty());
    EXPECT_GT(angle_modn(3.1415925F), 0.0F);
    EXPECT_LT(angle_modn(3.1415927F), 0.0F);
}

TEST(GeomVectors, AngleBetweenVectors) {
    const std::vector<float> x{1, 0, 0}, y{0, 1, 0}, mx{-1, 0, 0}, zero{0, 0, 0}, xy{1, 1, 0};
    EXPECT_EQ(angle_uvr(x, y), 90.0F);
    EXPECT_EQ(angle_uvr(x, mx), 180.0F);
    EXPECT_EQ(angle_uvr(x, zero), 0.0F);
    EXPECT_FLOAT_EQ(angle_uvi(std::vector<int>{1, 1, 0}, std::vector<int>{1, 0, 0}), 45.0F);
    // A hexagonal metric, a = b = 5, c = 7.
    const Mat3f g{{{25, -12.5F, 0}, {-12.5F, 25, 0}, {0, 0, 49}}};
    EXPECT_FLOAT_EQ(angle_uvr(x, y, MatView<const float>(g)), 120.0F);
    EXPECT_FLOAT_EQ(angle_uvr(x, xy, MatView<const float>(g)), 60.0F);
    EXPECT_FLOAT_EQ(angle_uvi(std::vector<int>{1, 0, 0}, std::vector<int>{0, 1, 0}, MatView<const float>(g)), 120.0F);
    // Vectors of two components.
    EXPECT_FLOAT_EQ(angle_uvr(std::vector<float>{1, 0}, std::vector<float>{1, 1}), 45.0F);
}

// Angles within a few thousandths of a degree of 0 and 180, where the arc
// cosine of a single-precision cosine (1 - 3e-8 rounds to 1) is off by
// all of that.  The vectors are exact in single precision; the expected
// angle is the arc tangent of the offset over the length.
TEST(GeomVectors, AnglesNearZeroAndStraightAreRight) {
    const float e = 1.0F / 4096;
    const double off = std::atan(1.0 / 4096) * 180 / M_PI;  // 0.0140 degree
    const struct { std::vector<float> u, v; double angle; } cases[] = {
        {{1, 0, 0}, {-1, e, 0}, 180 - off},
        {{1, 0, 0}, {1, e, 0}, off},
        {{3, 4, 0}, {-3 - 4 * e, -4 + 3 * e, 0}, 180 - off},  // (3, 4) turned by atan(1/4096) from straight
        {{0, 0, 2}, {0, 0, 2}, 0},
        {{1, 2, 3}, {-2, -4, -6}, 180},
    };
    for (const auto& c : cases) EXPECT_NEAR(angle_uvr(c.u, c.v), c.angle, 2e-5) << c.u[0] << " " << c.v[0];
    // Through a hexagonal metric (a = b = 5): a and -a + b/4096, whose
    // Cartesian forms are (5, 0) and (-5 - 2.5/4096, 5 sin 120 / 4096).
    const Mat3f g{{{25, -12.5F, 0}, {-12.5F, 25, 0}, {0, 0, 49}}};
    const double along = 5 + 2.5 / 4096, across = 5 * std::sin(2 * M_PI / 3) / 4096;
    EXPECT_NEAR(angle_uvr(std::vector<float>{1, 0, 0}, std::vector<float>{-1, e, 0}, MatView<const float>(g)),
                180 - std::atan2(across, along) * 180 / M_PI, 2e-5);
    // A torsion angle just short of trans.
    EXPECT_NEAR(std::fabs(angle_dihedral_ijkn({1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {-1, e, 1})), 180 - off, 2e-5);
}

TEST(GeomVectors, TorsionAngles) {
    const Vec3f a{1, 0, 0}, b{0, 0, 0}, c{0, 0, 1};
    EXPECT_EQ(angle_dihedral_ijkn(a, b, c, {0, 1, 1}), -90.0F);
    EXPECT_EQ(angle_dihedral_ijkn(a, b, c, {0, -1, 1}), 90.0F);
    EXPECT_FLOAT_EQ(angle_dihedral_ijkn(a, b, c, {1, 1, 1}), -45.0F);
    EXPECT_EQ(angle_dihedral_ijkn(a, b, c, {-1, 0, 1}), -180.0F);
    const float eclipsed = angle_dihedral_ijkn(a, b, c, {1, 0, 1});
    EXPECT_EQ(eclipsed, 0.0F);
    EXPECT_TRUE(std::signbit(eclipsed));
    // The central bond along the first one.
    EXPECT_EQ(angle_dihedral_ijkn(a, b, {2, 0, 0}, {0, 1, 1}), 0.0F);
    EXPECT_EQ(angle_dihedral_uvw({-1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -90.0F);
}

TEST(GeomVectors, ErrorStateIsClearedByInit) {
    float p = 1, t = 2, c = 3;
    get_phithechi(Mat3f{{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}}, p, t, c);
    ASSERT_TRUE(err_geom);
    init_err_geom();
    EXPECT_FALSE(err_geom);
    EXPECT_EQ(err_geom_mess.view(), std::string(150, ' '));
}
