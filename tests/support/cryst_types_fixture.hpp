// Shared helpers of the unit-cell tests: the table of reference cells and
// small matrix checks in double precision.
#pragma once

#include "zept_core.hpp"
#include "zept_cryst_types.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace cryst_test {

using zept::Mat3d;
using zept::Mat3f;
using zept::Vec3f;

// One row of tests/data/cryst_types_cells.tsv (see tools/gen_cryst_types_cells.py).
struct RefCell {
    std::string family;
    Vec3f cell{}, angles{};
    double volume = 0;
    std::array<double, 6> recip{};
    std::array<double, 6> gd{}, gr{};  // 11 22 33 12 13 23
    Mat3d orth_a{}, orth_c{};
    std::array<float, 6> u{};
    std::array<double, 6> beta{};
    double ueq = 0;
    std::array<Mat3d, 6> d_a{}, d_c{};
};

inline void read_mat(std::istream& in, Mat3d& m) {
    for (auto& r : m)
        for (double& x : r) in >> x;
}

inline std::vector<RefCell> reference_cells() {
    std::ifstream in(std::string(ZEPT_TEST_DATA) + "/cryst_types_cells.tsv");
    std::vector<RefCell> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        RefCell r;
        s >> r.family;
        for (float& x : r.cell) s >> x;
        for (float& x : r.angles) s >> x;
        s >> r.volume;
        for (double& x : r.recip) s >> x;
        for (double& x : r.gd) s >> x;
        for (double& x : r.gr) s >> x;
        read_mat(s, r.orth_a);
        read_mat(s, r.orth_c);
        for (float& x : r.u) s >> x;
        for (double& x : r.beta) s >> x;
        s >> r.ueq;
        for (Mat3d& m : r.d_a) read_mat(s, m);
        for (Mat3d& m : r.d_c) read_mat(s, m);
        if (s) out.push_back(r);
    }
    EXPECT_GT(out.size(), 50U) << "reference cells not found";
    return out;
}

template <class A, class B>
Mat3d mul(const A& a, const B& b) {
    Mat3d c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c[i][j] += double(a[i][k]) * double(b[k][j]);
    return c;
}

template <class A>
Mat3d trans(const A& a) {
    Mat3d t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = double(a[j][i]);
    return t;
}

// Symmetric 3x3 from its six components 11 22 33 12 13 23.
inline Mat3d sym6(const std::array<double, 6>& v) {
    return {{{v[0], v[3], v[4]}, {v[3], v[1], v[5]}, {v[4], v[5], v[2]}}};
}

// Largest |a - b| relative to the largest |b| (or absolute when b is small).
template <class A, class B>
double mat_diff(const A& a, const B& b) {
    double scale = 0, d = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            scale = std::max(scale, std::fabs(double(b[i][j])));
            d = std::max(d, std::fabs(double(a[i][j]) - double(b[i][j])));
        }
    return d / std::max(scale, 1e-30);
}

inline Mat3d eye() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

inline zept::crystal_metrics::Cell_Type build(const Vec3f& cell, const Vec3f& ang,
                                              std::optional<std::string_view> frame = std::nullopt) {
    zept::crystal_metrics::Cell_Type c;
    zept::crystal_metrics::set_crystal_cell(cell, ang, c, frame);
    return c;
}

// The cell has these constants: lengths within a relative, angles within an
// absolute tolerance.
inline void expect_cell(const zept::crystal_metrics::Cell_Type& c, const Vec3f& cell, const Vec3f& ang,
                        double len_rel, double ang_abs) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(c.cell[i], cell[i], len_rel * cell[i]) << "length " << i + 1;
        EXPECT_NEAR(c.angles[i], ang[i], ang_abs) << "angle " << i + 1;
    }
}

// How far T G T^T of `from` is from the metric of `to`: the transformation
// takes the one cell onto the other when this is small.
template <class M>
double metric_mismatch(const M& t, const zept::crystal_metrics::Cell_Type& from,
                       const zept::crystal_metrics::Cell_Type& to) {
    return mat_diff(mul(mul(t, from.GD), trans(t)), to.GD);
}

}  // namespace cryst_test
