// A structure of geom_references as the tests measure it, by routines of
// their own: the group's operators with their translations as the fractions
// they stand for, the cell the group keeps (the metric given averaged over
// the group's rotations), and each atom on its site (the mean of its images
// within 0.01 angstrom).  All in double precision.
#pragma once

#include "geom_references.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace geom_sites {

using namespace zept;
using V = std::array<double, 3>;

struct Op {
    Mat3i r{};
    V t{};
};

inline double fraction(double t) {
    const double k = std::round(t * 48.0);
    return std::fabs(t * 48.0 - k) < 1e-3 ? k / 48.0 : t;
}

inline V op_image(const Op& o, const V& x) {
    V y{};
    for (int i = 0; i < 3; ++i) y[i] = o.r[i][0] * x[0] + o.r[i][1] * x[1] + o.r[i][2] * x[2] + o.t[i];
    return y;
}

inline V minus(const V& a, const V& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

struct Crystal : geom_references::Structure {
    std::vector<Op> ops;
    std::array<std::array<double, 3>, 3> g{};  // metric of the cell the group keeps
    std::vector<V> sites;                     // each atom on its site

    double length(const V& d) const {
        double s = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) s += d[i] * g[i][j] * d[j];
        return std::sqrt(s);
    }
    double angle(const V& vertex, const V& p, const V& q) const {
        const V u = minus(p, vertex), w = minus(q, vertex);
        double uw = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) uw += u[i] * g[i][j] * w[j];
        return std::acos(std::clamp(uw / (length(u) * length(w)), -1.0, 1.0)) * 180.0 / std::numbers::pi;
    }
    // The lattice vector that brings y nearest to x, searched over the cells around.
    V nearest_translate(const V& y, const V& x) const {
        V best = y;
        double d = 1e300;
        for (int a = -1; a <= 1; ++a)
            for (int b = -1; b <= 1; ++b)
                for (int c = -1; c <= 1; ++c) {
                    const V z{y[0] - std::floor(y[0] - x[0]) + a, y[1] - std::floor(y[1] - x[1]) + b,
                              y[2] - std::floor(y[2] - x[2]) + c};
                    const double e = length(minus(z, x));
                    if (e < d) {
                        d = e;
                        best = z;
                    }
                }
        return best;
    }
    // The constants of the cell the group keeps: a, b, c, alpha, beta, gamma
    // (degrees).
    std::array<double, 6> constants() const {
        std::array<double, 6> p{};
        for (int i = 0; i < 3; ++i) p[i] = std::sqrt(g[i][i]);
        for (int k = 0; k < 3; ++k) {
            const int i = (k + 1) % 3, j = (k + 2) % 3;
            p[k + 3] = std::acos(g[i][j] / (p[i] * p[j])) * 180.0 / std::numbers::pi;
        }
        return p;
    }
};

inline Crystal crystal_of(const geom_references::Reference& r) {
    Crystal c;
    static_cast<geom_references::Structure&>(c) = geom_references::build(r);
    for (int j = 0; j < c.spg.multiplicity; ++j) {
        Op o;
        o.r = c.spg.ops[static_cast<std::size_t>(j)].rot;
        for (int i = 0; i < 3; ++i) o.t[i] = fraction(c.spg.ops[static_cast<std::size_t>(j)].tr[i]);
        c.ops.push_back(o);
    }
    const double deg = std::numbers::pi / 180.0;
    const V len{r.len[0], r.len[1], r.len[2]};
    const V cosines{std::cos(r.ang[0] * deg), std::cos(r.ang[1] * deg), std::cos(r.ang[2] * deg)};
    std::array<std::array<double, 3>, 3> given{};
    for (int i = 0; i < 3; ++i) given[i][i] = len[i] * len[i];
    given[1][2] = given[2][1] = len[1] * len[2] * cosines[0];
    given[0][2] = given[2][0] = len[0] * len[2] * cosines[1];
    given[0][1] = given[1][0] = len[0] * len[1] * cosines[2];
    // R^T G R averaged over the operators.
    for (const Op& o : c.ops)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l)
                        c.g[i][j] += o.r[k][i] * given[k][l] * o.r[l][j] / static_cast<double>(c.ops.size());
    if (c.ops.empty()) c.g = given;
    // An atom stands at the mean of its images within 0.01 angstrom.
    for (const auto& at : r.atoms) {
        const V x{at.x[0], at.x[1], at.x[2]};
        V sum{};
        int n = 0;
        for (const Op& o : c.ops) {
            const V y = c.nearest_translate(op_image(o, x), x);
            if (c.length(minus(y, x)) > 0.01) continue;
            for (int i = 0; i < 3; ++i) sum[i] += y[i];
            ++n;
        }
        c.sites.push_back(n > 0 ? V{sum[0] / n, sum[1] / n, sum[2] / n} : x);
    }
    return c;
}

}  // namespace geom_sites
