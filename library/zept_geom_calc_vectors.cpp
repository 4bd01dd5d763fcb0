// Geometry error state and vector geometry: distances, reductions into the
// cell and into one turn, angles between vectors and torsion angles.
#include "zept_geom_calc.hpp"

#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"

#include <algorithm>
#include <cmath>

namespace zept::geometry_calc {

bool err_geom = false;
Text<150> err_geom_mess;

void init_err_geom() {
    err_geom = false;
    err_geom_mess.clear();
}

namespace {

using crystal_metrics::detail::dot_ext;

constexpr long double degrees_per_radian = 57.295779513082320876798L;

// u.(g v), or u.v without a metric, in extended precision; the metric's
// rows and columns beyond its extents count as zero.
long double quadratic_form(std::span<const long double> u, std::span<const long double> v,
                           const std::optional<MatView<const float>>& g) {
    long double s = 0.0L;
    for (std::size_t i = 0; i < u.size(); ++i) {
        if (!g) {
            s += u[i] * v[i];
            continue;
        }
        for (std::size_t j = 0; j < v.size(); ++j)
            if (i < g->rows && j < g->cols) s += u[i] * static_cast<long double>((*g)(i, j)) * v[j];
    }
    return s;
}

using math_3d::difference;

Vec3f spherical_to_cartesian(const Vec3f& p) {
    using math_general::cosd_sp;
    using math_general::sind_sp;
    const float st = sind_sp(p[1]);
    return {p[0] * st * cosd_sp(p[2]), p[0] * st * sind_sp(p[2]), p[0] * cosd_sp(p[1])};
}

// The angle of two real vectors (of the same length n), with the metric g
// when given; 0 when either is shorter than 0.00001.
float angle_of(std::span<const float> u, std::span<const float> v, const std::optional<MatView<const float>>& g) {
    const std::size_t n = u.size() < v.size() ? u.size() : v.size();
    const std::vector<long double> ue(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<long double> ve(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
    const long double nu = std::sqrt(quadratic_form(ue, ue, g)), nv = std::sqrt(quadratic_form(ve, ve, g));
    if (nu < 0.00001L || nv < 0.00001L) return 0.0F;
    return static_cast<float>(detail::angle_ext(ue, ve, g));
}

}  // namespace

long double detail::angle_ext(std::span<const long double> u, std::span<const long double> v,
                              std::optional<MatView<const float>> g) {
    const std::size_t n = u.size() < v.size() ? u.size() : v.size();
    const long double nu = std::sqrt(quadratic_form(u.first(n), u.first(n), g));
    const long double nv = std::sqrt(quadratic_form(v.first(n), v.first(n), g));
    std::vector<long double> diff(n), sum(n);
    for (std::size_t i = 0; i < n; ++i) {
        diff[i] = u[i] / nu - v[i] / nv;
        sum[i] = u[i] / nu + v[i] / nv;
    }
    // Both squares are sums of squares without a metric; a metric that is not
    // positive definite could make one a rounding below zero.
    const long double dn = std::sqrt(std::max(quadratic_form(diff, diff, g), 0.0L));
    const long double sn = std::sqrt(std::max(quadratic_form(sum, sum, g), 0.0L));
    return 2.0L * std::atan2(dn, sn) * degrees_per_radian;
}

float distance_sc(const Vec3f& u, const Vec3f& v, std::optional<std::string_view> mode) {
    Vec3f d{};
    const char m = !mode ? 'C' : (mode->empty() ? ' ' : (*mode)[0]);
    if (m == 'C' || m == 'c') {
        d = difference(v, u);
    } else if (m == 'S' || m == 's') {
        d = difference(spherical_to_cartesian(u), spherical_to_cartesian(v));
    }
    return crystal_metrics::detail::length_ext(d);
}

float distance_fr(const Vec3f& x0, const Vec3f& x1, const crystal_metrics::Cell_Type& cell) {
    return math_3d::veclength(cell.Cr_Orth_cel, difference(x1, x0));
}

float coord_modn(float x) { return math_general::detail::modulo_lat_element(x); }

std::vector<float> coord_modv(std::span<const float> x) { return math_general::modulo_lat(x); }

float angle_modn(float x) {
    constexpr double two_pi = 6.283185307179586;
    const double a = static_cast<double>(x) + 18.84955592153876;
    const double q = std::trunc(a / two_pi);
    float r = static_cast<float>(a - q * two_pi);
    if (static_cast<double>(r) > 3.141592653589793) r = static_cast<float>(static_cast<double>(r) - two_pi);
    return r;
}

std::vector<float> angle_modv(std::span<const float> x) {
    std::vector<float> r(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) r[i] = angle_modn(x[i]);
    return r;
}

float angle_uvr(std::span<const float> u, std::span<const float> v, std::optional<MatView<const float>> g) {
    return angle_of(u, v, g);
}

float angle_uvi(std::span<const int> u, std::span<const int> v, std::optional<MatView<const float>> g) {
    const std::vector<float> ur(u.begin(), u.end()), vr(v.begin(), v.end());
    return angle_of(ur, vr, g);
}

float angle_dihedral_uvw(const Vec3f& u, const Vec3f& v, const Vec3f& w) {
    using math_3d::cross_product_sp;
    const Vec3f a = cross_product_sp(u, v);
    const Vec3f b = cross_product_sp(v, w);
    const float t = static_cast<float>(dot_ext(cross_product_sp(a, b), v));
    const float s = t < 0.0F ? -1.0F : 1.0F;
    const long double la = std::sqrt(dot_ext(a, a));
    const long double lb = std::sqrt(dot_ext(b, b));
    if (la < 0.00001L || lb < 0.00001L) return 0.0F;
    // The angle of the two normals from extended-precision cross products:
    // those of single precision lose a trans torsion's last 0.02 degree.
    auto cross = [](const Vec3f& x, const Vec3f& y) {
        const Vec<long double, 3> xe{x[0], x[1], x[2]}, ye{y[0], y[1], y[2]};
        return Vec<long double, 3>{xe[1] * ye[2] - xe[2] * ye[1], xe[2] * ye[0] - xe[0] * ye[2],
                                   xe[0] * ye[1] - xe[1] * ye[0]};
    };
    return -s * static_cast<float>(detail::angle_ext(cross(u, v), cross(v, w)));
}

float angle_dihedral_ijkn(const Vec3f& ri, const Vec3f& rj, const Vec3f& rk, const Vec3f& rn) {
    return angle_dihedral_uvw(difference(rj, ri), difference(rk, rj), difference(rn, rk));
}

}  // namespace zept::geometry_calc
