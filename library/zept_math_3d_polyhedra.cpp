// Rotations about the coordinate axes, the centroid of a set of polyhedron
// vertices, and the volume of the polyhedron they span.
#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"

#include <algorithm>
#include <cmath>

namespace zept::math_3d {

namespace {

using ext = long double;

}  // namespace

Vec3f rotate_ox(const Vec3f& vec, float angle) {
    const float c = math_general::cosd_sp(angle), s = math_general::sind_sp(angle);
    return mat_vec(Mat3f{{{1, 0, 0}, {0, c, -s}, {0, s, c}}}, vec);
}

Vec3f rotate_oy(const Vec3f& vec, float angle) {
    const float c = math_general::cosd_sp(angle), s = math_general::sind_sp(angle);
    // Here +s sits in the first row and −s in the third, the reverse of rotate_ox and rotate_oz,
    // which keeps the turn in the cyclic order from z to x about y.
    return mat_vec(Mat3f{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}}, vec);
}

Vec3f rotate_oz(const Vec3f& vec, float angle) {
    const float c = math_general::cosd_sp(angle), s = math_general::sind_sp(angle);
    return mat_vec(Mat3f{{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}}, vec);
}

namespace {

// One threshold serves for the plane-normal length, the edge lengths and the Cramer determinant.
constexpr float centroid_tolerance = 1.0e-4f;

float length(const Vec3f& v) { return math_general::euclidean_norm(3, v); }

ext dot(const Vec3f& a, const Vec3f& b) {
    ext s = 0;
    for (int i = 0; i < 3; ++i) s += ext(a[i]) * b[i];
    return s;
}

// Solves m.c = r by Cramer's rule; false when |det m| <= 1.0e-4.
bool cramer(const Mat3f& m, const Vec3f& r, Vec3f& c) {
    const float det = determ_a_r(m);
    if (std::fabs(det) <= centroid_tolerance) return false;
    for (int i = 0; i < 3; ++i) {
        Mat3f mi = m;
        for (int k = 0; k < 3; ++k) mi[k][i] = r[k];
        c[i] = static_cast<float>(ext(determ_a_r(mi)) / det);
    }
    return true;
}

// The centre solves three equations: it lies on the plane a x + b y + c z + d = 0 through the
// points, and it is equidistant from p2 and p3 and from p1 and p3. Only the message is set here;
// the caller raises err_math3d.
bool circle_centre(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, Vec3f& centroid) {
    float a, b, c, d;
    get_plane_from_points(p1, p2, p3, a, b, c, d);
    // A near-zero plane normal means the points are collinear or coincide.
    if (length({a, b, c}) <= centroid_tolerance) {
        err_math3d_mess = "Imposible to define a Plane with the three given points";
        return false;
    }
    const Vec3f u = difference(p2, p3), w = difference(p1, p3);
    const float lu = length(u), lw = length(w);
    // This check comes before nu and nw are normalised, which divides by these lengths.
    if (lu <= centroid_tolerance || lw <= centroid_tolerance) {
        err_math3d_mess = "Check your points! Seems that two of them are equal";
        return false;
    }
    // The perpendicular bisector planes of p2-p3 and p1-p3.
    Vec3f mu, nu, mw, nw;
    for (int i = 0; i < 3; ++i) {
        mu[i] = p3[i] + 0.5f * u[i];
        nu[i] = u[i] / lu;
        mw[i] = p3[i] + 0.5f * w[i];
        nw[i] = w[i] / lw;
    }
    // Each bisector plane has the form n · c = n · midpoint.
    const float su = static_cast<float>(dot(nu, mu)), sw = static_cast<float>(dot(nw, mw));
    const Mat3f m{{{a, b, c}, nu, nw}};
    if (!cramer(m, {-d, su, sw}, centroid)) {
        err_math3d_mess = "Determinant is singular to calculate Centroid point";
        return false;
    }
    return true;
}

// This is a least-squares sphere fit. Minimising the sum of (|p − c|² − R²)² over the centre c
// gives M c = r, with M the centred scatter matrix and r half the centred sums of p |p|². For
// (2,0,0), (0,0,0), (1,±1,0) and (1,0,±1), M = diag(2,2,2) and r = (2,0,0), so the centre is
// (1,0,0).
bool sphere_centre(std::span<const Vec3f> p, Vec3f& centroid, Vec3f& baryc) {
    float sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
    float sxxx = 0, sxyy = 0, sxzz = 0, sxxy = 0, syyy = 0, syzz = 0, sxxz = 0, syyz = 0, szzz = 0;
    // The sums accumulate in single precision; only the centring below is extended.
    for (const Vec3f& v : p) {
        const float x = v[0], y = v[1], z = v[2];
        sx += x;
        sy += y;
        sz += z;
        sxx += x * x;
        syy += y * y;
        szz += z * z;
        sxy += x * y;
        sxz += x * z;
        syz += y * z;
        sxxx += x * x * x;
        sxyy += x * y * y;
        sxzz += x * z * z;
        sxxy += x * x * y;
        syyy += y * y * y;
        syzz += y * z * z;
        sxxz += x * x * z;
        syyz += y * y * z;
        szzz += z * z * z;
    }
    const ext n = static_cast<float>(p.size());
    const ext q = ext(sxx) + syy + szz;
    auto f = [](ext v) { return static_cast<float>(v); };
    const float m12 = f(sxy - sx * ext(sy) / n), m13 = f(sxz - sx * ext(sz) / n), m23 = f(syz - sy * ext(sz) / n);
    const Mat3f m{{{f(sxx - sx * ext(sx) / n), m12, m13},
                   {m12, f(syy - sy * ext(sy) / n), m23},
                   {m13, m23, f(szz - sz * ext(sz) / n)}}};
    const Vec3f r{f(0.5L * ((ext(sxxx) + sxyy + sxzz) - sx * q / n)), f(0.5L * ((ext(sxxy) + syyy + syzz) - sy * q / n)),
                  f(0.5L * ((ext(sxxz) + syyz + szzz) - sz * q / n))};
    // Coplanar points make M singular.
    if (!cramer(m, r, centroid)) {
        err_math3d_mess = "Determinant is singular to calculate Centroid point";
        return false;
    }
    baryc = {f(sx / n), f(sy / n), f(sz / n)};
    return true;
}

}  // namespace

// This uses the first min(nv, cord.size()) vertices, with a negative nv counted as zero. Three
// vertices give the circumcentre of their triangle, and four or more give the fitted sphere
// centre; baryc is their mean. On any failure both outputs are zero and err_math3d is set.
void get_centroid_coord(int nv, std::span<const Vec3f> cord, Vec3f& centroid, Vec3f& baryc) {
    init_err_math3d();
    centroid = {0, 0, 0};
    baryc = {0, 0, 0};
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(nv, 0)), cord.size());
    bool ok;
    if (n < 3) {
        err_math3d_mess = "Centroid calculation needs 3 vertives as minimum";
        ok = false;
    } else if (!all_finite(cord.first(n))) {
        err_math3d_mess = "Centroid calculation needs finite vertices";
        ok = false;
    } else if (n == 3) {
        ok = circle_centre(cord[0], cord[1], cord[2], centroid);
        if (ok)
            for (int i = 0; i < 3; ++i) baryc[i] = static_cast<float>((ext(cord[0][i]) + cord[1][i] + cord[2][i]) / 3);
    } else {
        ok = sphere_centre(cord.first(n), centroid, baryc);
    }
    if (!ok) {
        err_math3d = true;
        centroid = {0, 0, 0};
        baryc = {0, 0, 0};
    }
}

// The volume sums, over each triple of vertices whose plane leaves no vertex on the side away from
// cent, the pyramid with apex cent and that triangle as base, of volume area |h| / 3. For a convex
// polyhedron with cent inside, these pyramids fill it.
float polyhedron_volume(int nv, std::span<const Vec3f> cord, const Vec3f& cent) {
    init_err_math3d();
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(nv, 0)), cord.size());
    if (n < 4) {
        err_math3d = true;
        err_math3d_mess = "The number of vertices for polyhedron volume is less than 4";
        return 0.0f;
    }
    // A face through a not-a-number vertex is passed over as no face.
    if (!all_finite(cord.first(n)) || !all_finite(cent)) {
        err_math3d = true;
        err_math3d_mess = "The vertices or the centre for polyhedron volume are not finite";
        return 0.0f;
    }
    std::vector<Vec3f> q(n);
    for (std::size_t k = 0; k < n; ++k) q[k] = difference(cord[k], cent);
    constexpr float in_plane = 0.001f, through_apex = 1.0e-5f;
    float volume = 0.0f;
    for (std::size_t i = 0; i + 2 < n; ++i)
        for (std::size_t j = i + 1; j + 1 < n; ++j)
            for (std::size_t k = j + 1; k < n; ++k) {
                // The length of nrm is twice the triangle's area, so dividing by 2 · area below
                // turns it into a unit normal.
                const Vec3f nrm = cross_product_sp(difference(q[j], q[i]), difference(q[k], q[i]));
                const ext area = 0.5L * std::sqrt(dot(nrm, nrm));
                if (!(area > 0)) continue;  // collinear or coincident vertices: no face
                // Signed distance of the triangle's plane from the apex.
                const ext h = dot(q[i], nrm) * 0.5L / area;
                // A plane through cent gives a pyramid of no height, and every t below would be
                // near zero.
                if (std::fabs(static_cast<float>(h)) < through_apex) continue;
                int factor = 3;
                bool beyond = false;
                for (std::size_t m = 0; m < n && !beyond; ++m) {
                    if (m == i || m == j || m == k) continue;
                    // t is the signed distance of vertex m from the plane, positive on cent's
                    // side, times h; cent itself would give h². A fourth vertex in the plane marks
                    // a quadrilateral face, which its four triangles cover twice, hence factor 6.
                    const ext t = dot(difference(q[i], q[m]), nrm) * 0.5L / area * h;
                    if (t < -in_plane)
                        beyond = true;
                    else if (std::fabs(t) < in_plane)
                        factor = 6;
                }
                if (!beyond) volume = static_cast<float>(volume + area * std::fabs(h) / factor);
            }
    return volume;
}

}  // namespace zept::math_3d
