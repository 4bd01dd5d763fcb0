// Rotation matrices, orientation angles and the angle and axis of a rotation.
#include "zept_geom_calc.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zept;
using namespace zept::geometry_calc;

namespace {

const Mat3f ident{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

Mat3f diag(float a, float b, float c) { return {{{a, 0, 0}, {0, b, 0}, {0, 0, c}}}; }

// Compares all nine elements with the given tolerance, 1e-6 by default. Each failure message
// carries the row and column of the element that differs.
void expect_near(const Mat3f& a, const Mat3f& b, float tol = 1e-6F) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << i << "," << j;
}

struct Angles {
    // The -99 defaults show whether a call wrote the angles at all. The test of a non-orthogonal
    // matrix relies on them staying -99.
    float phi = -99, theta = -99, chi = -99;
};

Angles angles_of(const Mat3f& m) {
    Angles a;
    // Passing "D" makes every angle from angles_of come back in degrees.
    get_phithechi(m, a.phi, a.theta, a.chi, "D");
    return a;
}

}  // namespace

TEST(GeomRotations, AxisRotations) {
    // In single precision the cosine of 90 degrees comes out as -4.371139e-08, not 0, so the exact
    // comparison has to spell that value out.
    EXPECT_EQ(matrix_rz(90, "D"), (Mat3f{{{-4.371139e-08F, -1, 0}, {1, -4.371139e-08F, 0}, {0, 0, 1}}}));
    // Lower-case "d" selects degrees too, as the sines and cosines of 30 below show.
    const Mat3f ry = matrix_ry(30, "d");
    EXPECT_FLOAT_EQ(ry[0][0], 0.8660254F);
    EXPECT_FLOAT_EQ(ry[0][2], 0.5F);
    EXPECT_FLOAT_EQ(ry[2][0], -0.5F);
    EXPECT_FLOAT_EQ(ry[2][2], 0.8660254F);
    EXPECT_EQ(ry[1], (Vec3f{0, 1, 0}));
    EXPECT_EQ(matrix_rx(0), ident);
    // "R" and no mode at all give the same matrix, so radians are the default.
    EXPECT_EQ(matrix_rx(90, "R"), matrix_rx(90));
    // With no mode the 90 is taken as radians, so element [1][1] is cos(90 rad).
    EXPECT_FLOAT_EQ(matrix_rx(90)[1][1], std::cos(90.0F));
    // Right-handed: rx turns y into z, ry turns z into x.
    expect_near(matrix_rx(90, "D"), Mat3f{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}});
    expect_near(matrix_ry(90, "D"), Mat3f{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}});
}

TEST(GeomRotations, OrientationMatrixIsTheProductOfAxisRotations) {
    EXPECT_EQ(matrix_phithechi(0, 0, 0), ident);
    const Mat3f m = matrix_phithechi(30, 40, 50, "D");
    const Mat3f a = matrix_rz(30, "D"), b = matrix_ry(40, "D"), c = matrix_rz(50, "D");
    // Starts at zero and accumulates rz(phi) * ry(theta) * rz(chi), element by element.
    Mat3f p{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) p[i][j] += a[i][k] * b[k][l] * c[l][j];
    expect_near(m, p);
}

TEST(GeomRotations, AnglesOfOrthogonalMatrices) {
    const Angles general = angles_of(matrix_phithechi(30, 40, 50, "D"));
    EXPECT_FLOAT_EQ(general.phi, 30.0F);
    EXPECT_FLOAT_EQ(general.theta, 40.0F);
    // The round trip holds chi only to 1e-5, looser than phi and theta.
    EXPECT_NEAR(general.chi, 50.0F, 1e-5F);

    const Angles id = angles_of(ident);
    EXPECT_EQ(id.phi, 0.0F);
    EXPECT_EQ(id.theta, 0.0F);
    EXPECT_EQ(id.chi, 0.0F);

    const Angles rz = angles_of(matrix_rz(-30, "D"));
    EXPECT_EQ(rz.phi, 0.0F);
    EXPECT_EQ(rz.theta, 0.0F);
    // A pure z turn of -30 degrees is reported with phi and theta at zero and chi at +30.
    EXPECT_FLOAT_EQ(rz.chi, 30.0F);

    for (const Mat3f& m : {diag(1, -1, -1), diag(1, 1, -1)}) {  // a reflection passes the test
        // err_geom is global, so it is cleared before each case to test that case alone.
        init_err_geom();
        const Angles a = angles_of(m);
        EXPECT_FALSE(err_geom);
        EXPECT_EQ(a.phi, 0.0F);
        EXPECT_FLOAT_EQ(a.theta, 180.0F);
        EXPECT_FLOAT_EQ(a.chi, 180.0F);
    }

    // Near the pole the sum of phi and chi survives; a little further away all three do.
    const Angles pole = angles_of(matrix_phithechi(30, 0.1F, 50, "D"));
    // At theta 0.1 degree the routine returns phi and theta as exactly zero and puts the sum 30 +
    // 50 = 80 into chi.
    EXPECT_EQ(pole.phi, 0.0F);
    EXPECT_EQ(pole.theta, 0.0F);
    EXPECT_NEAR(pole.chi, 80.0F, 1e-4F);
    const Angles off = angles_of(matrix_phithechi(30, 0.3F, 50, "D"));
    EXPECT_NEAR(off.phi, 30.0F, 1e-3F);
    EXPECT_NEAR(off.theta, 0.3F, 1e-4F);
    EXPECT_NEAR(off.chi, 50.0F, 1e-3F);

    // In radians without the mode.
    float p, t, c;
    // In radians a negative chi such as -2 comes back negative.
    get_phithechi(matrix_phithechi(0.5F, 1.0F, -2.0F), p, t, c);
    EXPECT_NEAR(p, 0.5F, 1e-6F);
    EXPECT_NEAR(t, 1.0F, 1e-6F);
    EXPECT_NEAR(c, -2.0F, 1e-6F);
}

TEST(GeomRotations, NonOrthogonalMatrixIsReportedAndAnglesKept) {
    init_err_geom();
    const Angles a = angles_of(diag(2, 2, 2));
    // The error is raised, and the angles are left at their -99 defaults.
    EXPECT_TRUE(err_geom);
    EXPECT_EQ(err_geom_mess, " Error in Get_PhiTheChi ... the input matrix is not orthogonal!");
    EXPECT_EQ(a.phi, -99.0F);
    EXPECT_EQ(a.theta, -99.0F);
    EXPECT_EQ(a.chi, -99.0F);
    // A later success leaves the failure standing.
    angles_of(ident);
    EXPECT_TRUE(err_geom);
    // Clears the global flag so the failure does not carry into later tests.
    init_err_geom();
}

TEST(GeomRotations, FrameFromThreePoints) {
    // With 10 on the diagonal, a fractional step of 0.1 is 1 angstrom along an axis.
    const Mat3f mt = diag(10, 10, 10);
    Mat3f frame;
    Angles a;
    // The first point lies along z from xo and the second along x, so the frame is the identity.
    get_euler_from_fract({0, 0, 0.1F}, {0.1F, 0, 0}, {0, 0, 0}, mt, a.phi, a.theta, a.chi, &frame, "D");
    EXPECT_EQ(frame, ident);
    EXPECT_EQ(a.phi, 0.0F);
    EXPECT_EQ(a.theta, 0.0F);
    EXPECT_EQ(a.chi, 0.0F);

    get_euler_from_fract({0.1F, 0, 0}, {0, 0.1F, 0}, {0, 0, 0}, mt, a.phi, a.theta, a.chi, &frame, "D");
    EXPECT_EQ(frame, (Mat3f{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}));  // columns (0,1,0), (0,0,1), (1,0,0)
    EXPECT_EQ(a.phi, 0.0F);
    EXPECT_FLOAT_EQ(a.theta, 90.0F);
    EXPECT_FLOAT_EQ(a.chi, 90.0F);

    // Without the frame argument: the same angles; the frame's z axis is the
    // direction from xo to x1 in a skew cell.
    Angles b;
    const Mat3f skew{{{5, 1, 0.5F}, {0, 6, 0.7F}, {0, 0, 7}}};
    get_euler_from_fract({0.3F, 0.1F, 0.4F}, {0.2F, 0.5F, 0.1F}, {0.1F, 0.1F, 0.1F}, skew, b.phi, b.theta, b.chi,
                         &frame, "D");
    // The second point minus xo is (0.2, 0, 0.3). Multiplied by skew it gives (1.15, 0.21, 2.1),
    // the unnormalised z column.
    const Vec3f d{5 * 0.2F + 0 + 0.5F * 0.3F, 0.7F * 0.3F, 7 * 0.3F};
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(frame[i][2], d[i] / l, 1e-6F);
    Angles c;
    get_euler_from_fract({0.3F, 0.1F, 0.4F}, {0.2F, 0.5F, 0.1F}, {0.1F, 0.1F, 0.1F}, skew, c.phi, c.theta, c.chi,
                         nullptr, "D");
    EXPECT_EQ(c.phi, b.phi);
    EXPECT_EQ(c.chi, b.chi);
    // The angles rebuild the frame to within 2e-6.
    expect_near(matrix_phithechi(b.phi, b.theta, b.chi, "D"), frame, 2e-6F);
}

TEST(GeomRotations, AngleAndAxisOfARotation) {
    Vec3f axis;
    float angle;
    // The identity gives a zero angle and a zero axis.
    get_anglen_axis_from_rotmat(ident, axis, angle);
    EXPECT_EQ(angle, 0.0F);
    EXPECT_EQ(axis, (Vec3f{0, 0, 0}));
    get_anglen_axis_from_rotmat(matrix_rz(90, "D"), axis, angle);
    EXPECT_FLOAT_EQ(angle, 90.0F);
    // The axis is not normalised. Its length is 2 for 90 degrees, sqrt(3) = 1.7320509 for 60
    // degrees, and sqrt(2) for the half turn.
    EXPECT_EQ(axis, (Vec3f{0, 0, -2}));
    get_anglen_axis_from_rotmat(diag(-1, -1, 1), axis, angle);
    EXPECT_EQ(angle, 180.0F);
    EXPECT_EQ(axis, (Vec3f{0, 0, 1.4142135F}));
    // 0.01 degree short of a half turn: its cosine rounds to -1.
    get_anglen_axis_from_rotmat(matrix_rz(179.99F, "D"), axis, angle);
    // Even though the cosine rounds to -1, the angle is held to 2e-5.
    EXPECT_NEAR(angle, 179.99F, 2e-5F);
    get_anglen_axis_from_rotmat(matrix_rx(-60, "D"), axis, angle);
    // A turn of -60 degrees about x is reported as a positive angle of 60 degrees.
    EXPECT_FLOAT_EQ(angle, 60.0F);
    EXPECT_FLOAT_EQ(axis[0], 1.7320509F);
    EXPECT_EQ(axis[1], 0.0F);
    EXPECT_EQ(axis[2], 0.0F);
}
