// Conversions between Cartesian coordinates and spherical or cylindrical
// ones, in single and double precision.
#include "zept_math_3d.hpp"

#include <cmath>

namespace zept::math_3d {

namespace {

using ext = long double;

constexpr double to_rad = 0.017453292519943295;  // pi/180
constexpr double to_deg = 57.29577951308232;     // 180/pi
constexpr double pi = 3.141592653589793;

bool in_degrees(const std::optional<std::string_view>& mode) {
    return mode && !mode->empty() && (mode->front() == 'D' || mode->front() == 'd');
}

// How each precision evaluates its functions: the single-precision members
// take the two-argument arc tangent in double precision and round it, and
// the sine and cosine in extended precision; the double-precision members
// use the double-precision functions.  The polar angle of both is the
// extended arc tangent, rounded once.
template <class R>
struct Functions;

template <>
struct Functions<float> {
    static float atan2(float y, float x) { return static_cast<float>(std::atan2(double(y), double(x))); }
    static ext sin(float a) { return std::sin(ext(a)); }
    static ext cos(float a) { return std::cos(ext(a)); }
};

template <>
struct Functions<double> {
    static double atan2(double y, double x) { return std::atan2(y, x); }
    static ext sin(double a) { return std::sin(a); }
    static ext cos(double a) { return std::cos(a); }
};

template <class R>
R scaled(R angle, double factor) {
    return static_cast<R>(ext(angle) * factor);
}

template <class R>
void spheric(const Vec<R, 3>& xo, R& ss, R& theta, R& phi, const std::optional<std::string_view>& mode) {
    using F = Functions<R>;
    const ext x = xo[0], y = xo[1], z = xo[2];
    const ext s = std::sqrt(x * x + y * y + z * z);
    ss = static_cast<R>(s);
    if (!(s > 0)) {
        theta = 0;
        phi = 0;
    } else {
        // The polar angle from the arc tangent, which keeps it right near
        // the poles, where the arc cosine of a rounded z/s loses up to 0.02
        // degree.
        theta = static_cast<R>(std::atan2(std::sqrt(x * x + y * y), z));
        const bool on_axis = std::fabs(theta) < eps || std::fabs(ext(theta) - pi) < eps;
        phi = on_axis ? R(0) : F::atan2(xo[1], xo[0]);
    }
    if (in_degrees(mode)) {
        theta = scaled(theta, to_deg);
        phi = scaled(phi, to_deg);
    }
}

template <class R>
void from_spheric(R ss, R theta, R phi, Vec<R, 3>& xo, const std::optional<std::string_view>& mode) {
    using F = Functions<R>;
    if (in_degrees(mode)) {
        theta = scaled(theta, to_rad);
        phi = scaled(phi, to_rad);
    }
    const ext st = F::sin(theta);
    const R cp = static_cast<R>(F::cos(phi)), sp = static_cast<R>(F::sin(phi));
    xo[0] = static_cast<R>(st * (ext(ss) * cp));
    xo[1] = static_cast<R>(st * (ext(ss) * sp));
    xo[2] = static_cast<R>(F::cos(theta) * ss);
}

template <class R>
void cylindric(const Vec<R, 3>& xo, R& rho, R& phi, R& zeta, const std::optional<std::string_view>& mode) {
    using F = Functions<R>;
    zeta = xo[2];
    const bool on_axis = !(std::fabs(xo[1]) > eps || std::fabs(xo[0]) > eps);
    phi = on_axis ? R(0) : F::atan2(xo[1], xo[0]);
    const ext x = xo[0], y = xo[1];
    rho = static_cast<R>(std::sqrt(x * x + y * y));
    if (in_degrees(mode)) phi = scaled(phi, to_deg);
}

template <class R>
void from_cylindric(R rho, R phi, R zeta, Vec<R, 3>& xo, const std::optional<std::string_view>& mode) {
    using F = Functions<R>;
    if (in_degrees(mode)) phi = scaled(phi, to_rad);
    xo[0] = static_cast<R>(F::cos(phi) * rho);
    xo[1] = static_cast<R>(F::sin(phi) * rho);
    xo[2] = zeta;
}

}  // namespace

void get_spheric_coord_sp(const Vec3f& xo, float& ss, float& theta, float& phi,
                          std::optional<std::string_view> mode) {
    spheric(xo, ss, theta, phi, mode);
}
void get_spheric_coord_dp(const Vec3d& xo, double& ss, double& theta, double& phi,
                          std::optional<std::string_view> mode) {
    spheric(xo, ss, theta, phi, mode);
}
void get_cart_from_spher_sp(float ss, float theta, float phi, Vec3f& xo, std::optional<std::string_view> mode) {
    from_spheric(ss, theta, phi, xo, mode);
}
void get_cart_from_spher_dp(double ss, double theta, double phi, Vec3d& xo, std::optional<std::string_view> mode) {
    from_spheric(ss, theta, phi, xo, mode);
}
void get_cylindr_coord_sp(const Vec3f& xo, float& rho, float& phi, float& zeta,
                          std::optional<std::string_view> mode) {
    cylindric(xo, rho, phi, zeta, mode);
}
void get_cylindr_coord_dp(const Vec3d& xo, double& rho, double& phi, double& zeta,
                          std::optional<std::string_view> mode) {
    cylindric(xo, rho, phi, zeta, mode);
}
void get_cart_from_cylin_sp(float rho, float phi, float zeta, Vec3f& xo, std::optional<std::string_view> mode) {
    from_cylindric(rho, phi, zeta, xo, mode);
}
void get_cart_from_cylin_dp(double rho, double phi, double zeta, Vec3d& xo, std::optional<std::string_view> mode) {
    from_cylindric(rho, phi, zeta, xo, mode);
}

}  // namespace zept::math_3d
