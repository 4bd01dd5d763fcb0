// Geometry error state and vector geometry: distances, reductions into the
// cell and into one turn, angles between vectors and torsion angles.
#include "zept_geom_calc.hpp"

#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"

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

using math_3d::difference;

Vec3f spherical_to_cartesian(const Vec3f& p) {
    using math_general::cosd_sp;
    using math_general::sind_sp;
    const float st = sind_sp(p[1]);
    return {p[0] * st * cosd_sp(p[2]), p[0] * st * sind_sp(p[2]), p[0] * cosd_sp(p[1])};
}

// The angle of two real vectors (of the same length n), with the metric g
// when given.
float angle_of(std::span<const float> u, std::span<const float> v, const std::optional<MatView<const float>>& g) {
    long double nu = 0.0L, nv = 0.0L, p = 0.0L;
    const std::size_t n = u.size() < v.size() ? u.size() : v.size();
    if (!g) {
        for (std::size_t i = 0; i < n; ++i) {
            nu += static_cast<long double>(u[i]) * u[i];
            nv += static_cast<long double>(v[i]) * v[i];
            p += static_cast<long double>(u[i]) * v[i];
        }
        nu = std::sqrt(nu);
        nv = std::sqrt(nv);
    } else {
        // g u and g v in single precision, one column of g at a time.
        std::vector<float> gu(n, 0.0F), gv(n, 0.0F);
        for (std::size_t j = 0; j < n && j < g->cols; ++j)
            for (std::size_t i = 0; i < n && i < g->rows; ++i) {
                gu[i] += (*g)(i, j) * u[j];
                gv[i] += (*g)(i, j) * v[j];
            }
        for (std::size_t i = 0; i < n; ++i) {
            nu += static_cast<long double>(u[i]) * gu[i];
            nv += static_cast<long double>(v[i]) * gv[i];
            p += static_cast<long double>(u[i]) * gv[i];
        }
        nu = static_cast<float>(std::sqrt(nu));
        nv = static_cast<float>(std::sqrt(nv));
    }
    if (nu < 0.00001L || nv < 0.00001L) return 0.0F;
    return math_general::acosd_sp(static_cast<float>(p / nu / nv));
}

}  // namespace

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
    const float c = static_cast<float>(dot_ext(a, b) / la / lb);
    return -s * math_general::acosd_sp(c);
}

float angle_dihedral_ijkn(const Vec3f& ri, const Vec3f& rj, const Vec3f& rk, const Vec3f& rn) {
    return angle_dihedral_uvw(difference(rj, ri), difference(rk, rj), difference(rn, rk));
}

}  // namespace zept::geometry_calc
