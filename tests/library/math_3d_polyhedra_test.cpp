// Rotations about the axes, centroids of vertex sets and polyhedron volumes.
#include "zept_math_3d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace m3 = zept::math_3d;
using zept::Vec3f;

namespace {

// Component-wise comparison, so a failure names the component that differs.
void expect_near(const Vec3f& a, const Vec3f& b, float tol) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

// The vertex list moved by a vector, used to check that centroids follow the vertices.
std::vector<Vec3f> shifted(std::vector<Vec3f> v, const Vec3f& by) {
    for (auto& p : v)
        for (int i = 0; i < 3; ++i) p[i] += by[i];
    return v;
}

// Six vertices at unit distance on the axes; the volume is 4/3.
const std::vector<Vec3f> octahedron{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// The eight corners of [-1, 1]^3; the volume is 8.
std::vector<Vec3f> cube() {
    std::vector<Vec3f> v;
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f})
            for (float z : {-1.0f, 1.0f}) v.push_back({x, y, z});
    return v;
}

}  // namespace

// Angles are in degrees. A positive angle turns y toward z about x, z toward x about y, and x
// toward y about z.
TEST(Polyhedra, RotationsFollowTheRightHandRule) {
    expect_near(m3::rotate_oz({1, 0, 0}, 90), {0, 1, 0}, 1e-7f);
    expect_near(m3::rotate_ox({0, 1, 0}, 90), {0, 0, 1}, 1e-7f);
    expect_near(m3::rotate_oy({0, 0, 1}, 90), {1, 0, 0}, 1e-7f);
    expect_near(m3::rotate_oz({1, 2, 3}, 180), {-1, -2, 3}, 1e-6f);
    // About x by -90 degrees: y' = 2 * 0 - 3 * (-1) = 3 and z' = 2 * (-1) + 3 * 0 = -2.
    expect_near(m3::rotate_ox({1, 2, 3}, -90), {1, 3, -2}, 1e-6f);
    EXPECT_EQ(m3::rotate_oy({1, 2, 3}, 0), (Vec3f{1, 2, 3}));
    const Vec3f r = m3::rotate_oz({3, 4, 0}, 30);
    // A rotation keeps the length of (3, 4) at 5.
    EXPECT_FLOAT_EQ(std::hypot(r[0], r[1]), 5.0f);
}

TEST(Polyhedra, CentroidOfThreeAndOfMoreVertices) {
    Vec3f c, b;
    const std::vector<Vec3f> triangle{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    // c is the point equidistant from the vertices, (1, 1, 0) here, and b is their mean, (2/3,
    // 2/3, 0).
    m3::get_centroid_coord(3, triangle, c, b);
    EXPECT_FALSE(m3::err_math3d);
    expect_near(c, {1, 1, 0}, 1e-6f);
    expect_near(b, {2.0f / 3, 2.0f / 3, 0}, 1e-7f);

    const Vec3f centre{1, 2, 3};
    // For symmetric solids both points fall on the centre of the shifted vertices.
    m3::get_centroid_coord(6, shifted(octahedron, centre), c, b);
    EXPECT_FALSE(m3::err_math3d);
    expect_near(c, centre, 1e-5f);
    expect_near(b, centre, 1e-6f);

    const std::vector<Vec3f> tetra{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    m3::get_centroid_coord(4, shifted(tetra, centre), c, b);
    EXPECT_FALSE(m3::err_math3d);
    expect_near(c, centre, 1e-5f);
    expect_near(b, centre, 1e-6f);

    // A tilted triangle: the centre is equidistant from the three vertices.
    const std::vector<Vec3f> tilted{{1, 0, 2}, {0, 3, 1}, {2, 2, 0}};
    m3::get_centroid_coord(3, tilted, c, b);
    ASSERT_FALSE(m3::err_math3d);
    float radius[3];
    for (int k = 0; k < 3; ++k)
        radius[k] = std::hypot(c[0] - tilted[k][0], c[1] - tilted[k][1], c[2] - tilted[k][2]);
    EXPECT_NEAR(radius[0], radius[1], 1e-5f);
    EXPECT_NEAR(radius[0], radius[2], 1e-5f);
}

TEST(Polyhedra, UndefinedCentroidsAreReported) {
    struct Case { std::vector<Vec3f> v; int nv; const char* message; };
    // Too few vertices, collinear points, four coplanar vertices and non-finite input each set the
    // message and zero both outputs.
    const Case cases[] = {
        {{{0, 0, 0}, {1, 0, 0}}, 2, "Centroid calculation needs 3 vertives as minimum"},
        {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, 3, "Imposible to define a Plane with the three given points"},
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 4, "Determinant is singular to calculate Centroid point"},
        {{{0, 0, 0}, {1, 0, NAN}, {0, 1, 0}}, 3, "Centroid calculation needs finite vertices"},
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, INFINITY}}, 4, "Centroid calculation needs finite vertices"},
    };
    for (const Case& c : cases) {
        Vec3f centroid{9, 9, 9}, baryc{9, 9, 9};
        m3::get_centroid_coord(c.nv, c.v, centroid, baryc);
        EXPECT_TRUE(m3::err_math3d) << c.message;
        EXPECT_EQ(m3::err_math3d_mess, c.message);
        EXPECT_EQ(centroid, (Vec3f{0, 0, 0}));
        EXPECT_EQ(baryc, (Vec3f{0, 0, 0}));
    }
}

TEST(Polyhedra, Volumes) {
    const Vec3f centre{1, 2, 3};
    // The centre given is an inner point of the solid.
    EXPECT_FLOAT_EQ(m3::polyhedron_volume(6, shifted(octahedron, centre), centre), 4.0f / 3.0f);
    EXPECT_FALSE(m3::err_math3d);
    EXPECT_FLOAT_EQ(m3::polyhedron_volume(8, shifted(cube(), centre), centre), 8.0f);
    // A tetrahedron with the apex inside: edge 2 sqrt(2), volume 8/3.
    const std::vector<Vec3f> tetra{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    EXPECT_FLOAT_EQ(m3::polyhedron_volume(4, tetra, {0.1f, -0.2f, 0.05f}), 8.0f / 3.0f);

    // Fewer than 4 vertices gives volume 0 and sets the error.
    EXPECT_EQ(m3::polyhedron_volume(3, octahedron, {0, 0, 0}), 0.0f);
    EXPECT_TRUE(m3::err_math3d);
    EXPECT_EQ(m3::err_math3d_mess, "The number of vertices for polyhedron volume is less than 4");
    // A face through a not-a-number vertex would be passed over as no face.
    std::vector<Vec3f> with_nan = octahedron;
    with_nan[2][0] = NAN;
    // Any non-finite vertex or centre is refused with volume 0, rather than dropping a face.
    EXPECT_EQ(m3::polyhedron_volume(6, with_nan, {0, 0, 0}), 0.0f);
    EXPECT_EQ(m3::err_math3d_mess, "The vertices or the centre for polyhedron volume are not finite");
    EXPECT_EQ(m3::polyhedron_volume(6, octahedron, {0, INFINITY, 0}), 0.0f);
    EXPECT_TRUE(m3::err_math3d);

    // Collinear vertices span no face instead of spoiling the sum: the
    // midpoint of an edge splits its two faces into four-vertex faces.
    std::vector<Vec3f> with_midpoint = octahedron;
    // The midpoint of the edge from (1, 0, 0) to (0, -1, 0); the volume stays 4/3 without error.
    with_midpoint.push_back({0.5f, -0.5f, 0});
    EXPECT_FLOAT_EQ(m3::polyhedron_volume(7, with_midpoint, {0, 0, 0}), 4.0f / 3.0f);
    EXPECT_FALSE(m3::err_math3d);
}
