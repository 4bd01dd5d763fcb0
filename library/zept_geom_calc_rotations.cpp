// Rotation matrices about the Cartesian axes, the orientation matrix of the
// angles phi, theta, chi and its inverse, the orientation of a frame set by
// three points, and the angle and axis of a rotation.
#include "zept_geom_calc.hpp"

#include "zept_math_3d.hpp"

#include <cmath>
#include <limits>

namespace zept::geometry_calc {

namespace {

using crystal_metrics::detail::dot_ext;
using math_3d::mat_vec;

bool in_degrees(const std::optional<std::string_view>& mode) {
    return mode && !mode->empty() && ((*mode)[0] == 'D' || (*mode)[0] == 'd');
}

float to_radians(float a, const std::optional<std::string_view>& mode) {
    return in_degrees(mode) ? static_cast<float>(static_cast<double>(a) * 0.017453292519943295) : a;
}

float to_degrees(float a) { return static_cast<float>(static_cast<double>(a) * 57.29577951308232); }

// v scaled to unit length, the length taken in extended precision.
Vec3f normalised(const Vec3f& v) {
    const long double l = std::sqrt(dot_ext(v, v));
    return {static_cast<float>(v[0] / l), static_cast<float>(v[1] / l), static_cast<float>(v[2] / l)};
}

// -1 for a value carrying a minus sign (a negative zero included), else +1.
float sign_of(float v) { return std::signbit(v) ? -1.0F : 1.0F; }

}  // namespace

Mat3f matrix_rx(float angle, std::optional<std::string_view> mode) {
    const float a = to_radians(angle, mode);
    const float c = std::cos(a), s = std::sin(a);
    return {{{1.0F, 0.0F, 0.0F}, {0.0F, c, -s}, {0.0F, s, c}}};
}

Mat3f matrix_ry(float angle, std::optional<std::string_view> mode) {
    const float a = to_radians(angle, mode);
    const float c = std::cos(a), s = std::sin(a);
    return {{{c, 0.0F, s}, {0.0F, 1.0F, 0.0F}, {-s, 0.0F, c}}};
}

Mat3f matrix_rz(float angle, std::optional<std::string_view> mode) {
    const float a = to_radians(angle, mode);
    const float c = std::cos(a), s = std::sin(a);
    return {{{c, -s, 0.0F}, {s, c, 0.0F}, {0.0F, 0.0F, 1.0F}}};
}

Mat3f matrix_phithechi(float phi, float theta, float chi, std::optional<std::string_view> mode) {
    const float p = to_radians(phi, mode), t = to_radians(theta, mode), x = to_radians(chi, mode);
    const float cp = std::cos(p), sp = std::sin(p);
    const float ct = std::cos(t), st = std::sin(t);
    const float cc = std::cos(x), sc = std::sin(x);
    return {{{cp * ct * cc - sp * sc, -cp * ct * sc - sp * cc, cp * st},
             {sp * ct * cc + cp * sc, cp * cc - sp * ct * sc, sp * st},
             {-st * cc, st * sc, ct}}};
}

void get_phithechi(const Mat3f& m, float& phi, float& theta, float& chi, std::optional<std::string_view> mode) {
    if (!all_finite(m)) {
        err_geom = true;
        err_geom_mess = " Error in Get_PhiTheChi ... the input matrix is not finite!";
        return;
    }
    const Mat3f mtm = math_3d::mat_mul(math_3d::transposed(m), m);
    float s = 0.0F;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += std::fabs(mtm[i][j] - (i == j ? 1.0F : 0.0F));
    if (!(s <= 0.00005F)) {  // an overflow to infinity fails too
        err_geom = true;
        err_geom_mess = " Error in Get_PhiTheChi ... the input matrix is not orthogonal!";
        return;
    }
    if (std::fabs(m[2][2] - 1.0F) < 0.00001F) {
        theta = 0.0F;
        phi = 0.0F;
        chi = std::acos(m[0][0]);
    } else if (std::fabs(m[2][2] + 1.0F) < 0.00001F) {
        theta = 3.1415927F;
        phi = 0.0F;
        chi = std::acos(-m[0][0]);
    } else {
        theta = std::acos(m[2][2]);
        phi = std::atan2(m[1][2], m[0][2]);
        chi = std::atan2(m[2][1], -m[2][0]);
    }
    if (in_degrees(mode)) {
        phi = to_degrees(phi);
        theta = to_degrees(theta);
        chi = to_degrees(chi);
    }
}

void get_euler_from_fract(const Vec3f& x1, const Vec3f& x2, const Vec3f& xo, const Mat3f& mt, float& phi, float& theta,
                          float& chi, Mat3f* frame, std::optional<std::string_view> mode) {
    if (!all_finite(x1) || !all_finite(x2) || !all_finite(xo) || !all_finite(mt)) {
        err_geom = true;
        err_geom_mess = " Error in Get_Euler_From_Fract ... a point or the matrix is not finite!";
        return;
    }
    const Vec3f z = normalised(mat_vec(mt, {x1[0] - xo[0], x1[1] - xo[1], x1[2] - xo[2]}));
    const Vec3f t = normalised(mat_vec(mt, {x2[0] - xo[0], x2[1] - xo[1], x2[2] - xo[2]}));
    const Vec3f y = normalised(math_3d::cross_product_sp(z, t));
    const Vec3f x = math_3d::cross_product_sp(y, z);
    Mat3f e{};
    for (int i = 0; i < 3; ++i) {
        e[i][0] = x[i];
        e[i][1] = y[i];
        e[i][2] = z[i];
    }
    if (!all_finite(e)) {  // coincident or collinear points
        err_geom = true;
        err_geom_mess = " Error in Get_Euler_From_Fract ... the three points do not fix a frame!";
        return;
    }
    if (frame) *frame = e;
    get_phithechi(e, phi, theta, chi, mode);
}

void get_anglen_axis_from_rotmat(const Mat3f& r, Vec3f& axis, float& angle) {
    // 2 sin and 2 cos of the angle, from the skew part and the trace: the arc
    // tangent of the two keeps the angle right near 180 degrees, where the
    // arc cosine of the rounded cosine loses up to 0.02 degree.
    using ext = long double;
    if (!all_finite(r)) {  // an infinity could still give a finite angle
        angle = std::numeric_limits<float>::quiet_NaN();
        axis = {angle, angle, angle};
        return;
    }
    const ext s1 = ext(r[1][2]) - r[2][1], s2 = ext(r[2][0]) - r[0][2], s3 = ext(r[0][1]) - r[1][0];
    const ext c2 = ext(r[0][0]) + r[1][1] + r[2][2] - 1.0L;
    angle = static_cast<float>(std::atan2(std::sqrt(s1 * s1 + s2 * s2 + s3 * s3), c2) * 57.295779513082320876798L);
    if (std::fabs(std::fabs(angle) - 180.0F) < 0.001F) {
        axis = {std::sqrt(r[0][0] + 1.0F), sign_of(r[0][1]) * std::sqrt(r[1][1] + 1.0F),
                sign_of(r[0][2]) * std::sqrt(r[2][2] + 1.0F)};
    } else {
        axis = {r[1][2] - r[2][1], r[2][0] - r[0][2], r[0][1] - r[1][0]};
    }
}

}  // namespace zept::geometry_calc
