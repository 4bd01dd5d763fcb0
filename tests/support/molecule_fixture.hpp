// Molecules built in the tests: atoms given by their coordinates, with
// labels A1, A2, ... unless given; numbers as the readers read them.
#pragma once

#include "zept_cryst_types.hpp"
#include "zept_molecules.hpp"
#include "zept_string_util.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace zept::test {

inline molecular_crystals::Molecule_Type make_molecule(std::string_view type, const std::vector<Vec3f>& xyz,
                                                       const std::vector<std::string>& symbols = {}) {
    molecular_crystals::Molecule_Type m;
    molecular_crystals::init_molecule(m, static_cast<int>(xyz.size()));
    m.name = "Test";
    m.coordinates_type = type;
    for (std::size_t i = 0; i < xyz.size(); ++i) {
        m.coords[i] = xyz[i];
        std::string label = "A";
        label += std::to_string(i + 1);
        m.atom_labels[i] = label;
        m.atom_symbols[i] = i < symbols.size() ? symbols[i] : "C";
        m.biso[i] = 0.5F;
        m.occ[i] = 1.0F;
    }
    return m;
}

// A number as the readers read it (the library's own number parser).
inline float parsed(std::string_view text) {
    float v[1] = {0.0F};
    int iv[1] = {0};
    int n = 0;
    string_utilities::getnum(text, v, iv, n);
    return v[0];
}

// A cell with x along a.
inline crystal_metrics::Cell_Type cell_of(const Vec3f& abc, const Vec3f& angles) {
    crystal_metrics::Cell_Type c;
    crystal_metrics::set_crystal_cell(abc, angles, c, "A");
    return c;
}

inline void expect_near(const Vec3f& a, const Vec3f& b, float tol) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i + 1;
}

inline double distance(const Vec3f& a, const Vec3f& b) {
    double s = 0.0;
    for (int i = 0; i < 3; ++i) s += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return std::sqrt(s);
}

// Bond angle at b, in degrees.
inline double angle(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
    double u[3], v[3], uv = 0, uu = 0, vv = 0;
    for (int i = 0; i < 3; ++i) {
        u[i] = double(a[i]) - b[i];
        v[i] = double(c[i]) - b[i];
        uv += u[i] * v[i];
        uu += u[i] * u[i];
        vv += v[i] * v[i];
    }
    return std::acos(uv / std::sqrt(uu * vv)) * 180.0 / M_PI;
}

// Torsion a-b-c-d in degrees, IUPAC sign (the library's has the opposite).
inline double torsion(const Vec3f& a, const Vec3f& b, const Vec3f& c, const Vec3f& d) {
    auto sub = [](const Vec3f& p, const Vec3f& q) { return std::array<double, 3>{double(p[0]) - q[0], double(p[1]) - q[1], double(p[2]) - q[2]}; };
    auto cross = [](const std::array<double, 3>& p, const std::array<double, 3>& q) {
        return std::array<double, 3>{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
    };
    auto dot = [](const std::array<double, 3>& p, const std::array<double, 3>& q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; };
    const auto b1 = sub(b, a), b2 = sub(c, b), b3 = sub(d, c);
    const auto n1 = cross(b1, b2), n2 = cross(b2, b3);
    const double nb2 = std::sqrt(dot(b2, b2));
    const std::array<double, 3> u{b2[0] / nb2, b2[1] / nb2, b2[2] / nb2};
    return std::atan2(dot(u, cross(n1, n2)), dot(n1, n2)) * 180.0 / M_PI;
}

}  // namespace zept::test
