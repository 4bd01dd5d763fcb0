// Cubic splines and their derivatives, smoothing, and points on a segment.
// A clamped spline through a cubic with its true end slopes is that cubic,
// which gives an exact oracle for the second derivatives, the values and
// the derivatives.
#include "zept_math_gen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace mg = zept::math_general;

namespace {

const float inf_f = std::numeric_limits<float>::infinity();

// f(x) = 0.5 x^3 - 2 x^2 + x - 3 and its derivatives.
double cubic(double x) { return ((0.5 * x - 2) * x + 1) * x - 3; }
double cubic_1(double x) { return (1.5 * x - 4) * x + 1; }
double cubic_2(double x) { return 3 * x - 4; }

const std::vector<float> nodes{-2.0f, -1.25f, 0.0f, 0.5f, 1.75f, 3.0f, 3.5f, 5.0f};

std::vector<float> values_of(double (*f)(double)) {
    std::vector<float> y;
    for (float x : nodes) y.push_back(static_cast<float>(f(x)));
    return y;
}

}  // namespace

TEST(Spline, ClampedSplineReproducesACubic) {
    const auto y = values_of(cubic);
    const int n = static_cast<int>(nodes.size());
    std::vector<float> y2(nodes.size()), y1(nodes.size());
    mg::spline(nodes, y, n, static_cast<float>(cubic_1(nodes.front())), static_cast<float>(cubic_1(nodes.back())), y2);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(y2[i], cubic_2(nodes[i]), 2e-5) << i;
    for (float x : {-2.5f, -1.9f, -0.3f, 0.5f, 1.0f, 2.2f, 4.99f, 5.0f, 6.0f}) {
        float v = 0;
        mg::splint(nodes, y, y2, n, x, v);
        EXPECT_NEAR(v, cubic(x), 2e-5 * (1 + std::fabs(cubic(x)))) << x;
    }
    // The central difference of a cubic over the step h is f' + f''' h^2 / 24.
    mg::first_derivative(nodes, y, n, y2, y1);
    for (int i = 0; i < n; ++i) {
        const double h = i < n - 1 ? nodes[i + 1] - nodes[i] : nodes[n - 1] - nodes[n - 2];
        EXPECT_NEAR(y1[i], cubic_1(nodes[i]) + 3.0 * h * h / 24, 1e-4) << i;
    }
}

TEST(Spline, EndConditions) {
    const auto y = values_of(cubic);
    const int n = static_cast<int>(nodes.size());
    std::vector<float> natural(nodes.size()), big(nodes.size()), infinite(nodes.size()), clamped(nodes.size());
    mg::spline(nodes, y, n, 2.0e30f, 2.0e30f, natural);
    mg::spline(nodes, y, n, inf_f, inf_f, infinite);
    EXPECT_EQ(natural.front(), 0.0f);
    EXPECT_EQ(natural.back(), 0.0f);
    EXPECT_EQ(natural, infinite);
    // 1e30 itself is a slope, not the natural end.
    mg::spline(nodes, y, n, 1.0e30f, 1.0e30f, big);
    EXPECT_GT(std::fabs(big.front()), 1.0e20f);
    EXPECT_GT(std::fabs(big.back()), 1.0e20f);

    // Clamped to the end chords: 2 y''(1) + y''(2) = 0 at the start and
    // y''(n-1) + 2 y''(n) = 0 at the end.
    mg::second_derivative(nodes, y, n, clamped);
    EXPECT_NEAR(2 * clamped[0] + clamped[1], 0.0f, 1e-5f);
    EXPECT_NEAR(clamped[n - 2] + 2 * clamped[n - 1], 0.0f, 1e-5f);

    // Points of a straight line: no curvature either way, and the slope at
    // every node.
    std::vector<float> line;
    for (float x : nodes) line.push_back(2.5f * x - 1.0f);
    mg::spline(nodes, line, n, 2e30f, 2e30f, natural);
    mg::second_derivative(nodes, line, n, clamped);
    std::vector<float> slope(nodes.size());
    mg::first_derivative(nodes, line, n, natural, slope);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(natural[i], 0.0f, 1e-5f);
        EXPECT_NEAR(clamped[i], 0.0f, 1e-5f);
        EXPECT_NEAR(slope[i], 2.5f, 1e-5f);
    }
}

TEST(Spline, FewNodesAndEvaluationAtNodes) {
    const std::vector<float> x{1, 3}, y{2, 6};
    std::vector<float> y2(2, 9.0f);
    mg::spline(x, y, 2, 2e30f, 2e30f, y2);
    EXPECT_EQ(y2, (std::vector<float>{0, 0}));
    float v = 0;
    mg::splint(x, y, y2, 2, 2.5f, v);
    EXPECT_EQ(v, 5.0f);

    // At a node the spline is the node's ordinate.
    const auto yc = values_of(cubic);
    std::vector<float> y2c(nodes.size());
    mg::spline(nodes, yc, 8, 0.0f, 0.0f, y2c);
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        mg::splint(nodes, yc, y2c, 8, nodes[k], v);
        EXPECT_EQ(v, yc[k]) << k;
    }

    // One node: no interval to evaluate on; none at all: nothing written.
    mg::splint(x, y, y2, 1, 1.0f, v);
    EXPECT_FALSE(std::isfinite(v));
    mg::splint(x, y, y2, 0, 1.0f, v);
    EXPECT_TRUE(std::isnan(v));
    y2.assign(2, 9.0f);
    mg::spline(x, y, 1, 0.0f, 0.0f, y2);
    EXPECT_EQ(y2, (std::vector<float>{0, 9}));
    std::vector<float> y1(2, 9.0f);
    mg::first_derivative(x, y, 1, y2, y1);
    EXPECT_TRUE(std::isnan(y1[0]));
    EXPECT_EQ(y1[1], 9.0f);
    mg::second_derivative(x, y, 0, y2);
    EXPECT_EQ(y2, (std::vector<float>{0, 9}));
    // An order beyond the arrays is limited to them.
    mg::second_derivative(x, y, 5, y2);
    EXPECT_EQ(y2, (std::vector<float>{0, 0}));
}

TEST(Smoothing, WeightsAtTheEndsAndInside) {
    // An isolated spike spreads 10/32, 5/32 and 1/32 to each side and
    // vanishes where it stood.
    std::vector<float> v(13, 0.0f);
    v[6] = 1.0f;
    mg::smoothingvec(v, 13, 1);
    EXPECT_EQ(v, (std::vector<float>{0, 0, 0, 1 / 32.f, 5 / 32.f, 10 / 32.f, 0, 10 / 32.f, 5 / 32.f, 1 / 32.f, 0, 0, 0}));

    // Six values: only the end formulas, each with the weights of the
    // neighbours that exist.
    v = {0, 0, 1, 0, 0, 0};
    mg::smoothingvec(v, 6, 1);
    const std::vector<float> six{5 / 16.f, 10 / 26.f, 0, 10 / 31.f, 5 / 26.f, 1 / 16.f};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(v[i], six[i]) << i;
    v = {0, 0, 0, 1, 0, 0, 0};
    mg::smoothingvec(v, 7, 1);
    EXPECT_EQ(v[3], 0.0f);
    EXPECT_FLOAT_EQ(v[0], 1 / 16.f);
    EXPECT_FLOAT_EQ(v[2], 10 / 31.f);

    // Constants stay, for every length.
    for (int n : {1, 2, 3, 5, 6, 7, 20}) {
        std::vector<float> c(static_cast<std::size_t>(n), 2.5f);
        mg::smoothingvec(c, n, 3);
        for (float x : c) EXPECT_FLOAT_EQ(x, 2.5f) << n;
    }
    // Fewer than six: the same rule of the neighbours that exist.
    v = {0, 1, 0};
    mg::smoothingvec(v, 3, 1);
    EXPECT_EQ(v, (std::vector<float>{10 / 15.f, 0, 10 / 15.f}));
}

TEST(Smoothing, PassesInPlaceAndIntoAnotherVector) {
    std::vector<float> v{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5};
    const auto v0 = v;
    std::vector<float> out(v.size(), -1.0f);
    mg::smoothingvec(v, 11, 0, out);
    mg::smoothingvec(v, 11, -2);
    EXPECT_EQ(v, v0);
    EXPECT_EQ(out, std::vector<float>(v.size(), -1.0f));

    // Into another vector the input stays and the passes chain as they do
    // in place.
    mg::smoothingvec(v, 11, 3, out);
    EXPECT_EQ(v, v0);
    auto in_place = v0;
    mg::smoothingvec(in_place, 11, 3);
    EXPECT_EQ(out, in_place);
    auto once = v0;
    mg::smoothingvec(once, 11, 1);
    EXPECT_NE(once, in_place);
}

TEST(PointsOnSegment, RulesAndDegenerateSegments) {
    zept::math_general::Matrix<float> p(2, 8, 7.0f);
    mg::points_in_line2d({0, 0}, {3, 4}, 6, p.view());
    const std::vector<float> xs{0, 0.6f, 1.2f, 1.8f, 2.4f, 3}, ys{0, 0.8f, 1.6f, 2.4f, 3.2f, 4};
    for (std::size_t j = 0; j < 6; ++j) {
        EXPECT_NEAR(p(0, j), xs[j], 2e-6f) << j;
        EXPECT_NEAR(p(1, j), ys[j], 2e-6f) << j;
    }
    for (std::size_t j = 6; j < 8; ++j) EXPECT_TRUE(p(0, j) == 0 && p(1, j) == 0) << j;
    EXPECT_EQ(p(0, 5), 3.0f);  // the ends exactly
    EXPECT_EQ(p(1, 5), 4.0f);
    mg::points_in_line2d({3, 4}, {0, 0}, 6, p.view());
    for (std::size_t j = 0; j < 6; ++j) {
        EXPECT_NEAR(p(0, j), xs[5 - j], 2e-6f) << j;
        EXPECT_NEAR(p(1, j), ys[5 - j], 2e-6f) << j;
    }

    // Far from the origin compared with their length, the points still lie
    // equally spaced on the segment.
    for (const auto& [start, end] : {std::pair<zept::Vec<float, 2>, zept::Vec<float, 2>>{{1000, 500}, {1001, 502}},
                                     {{-3000, 20}, {-2999, 21.5f}},
                                     {{5000, 5000}, {5000.5f, 5000.75f}}}) {
        mg::points_in_line2d(start, end, 5, p.view());
        for (std::size_t j = 0; j < 5; ++j)
            for (std::size_t k = 0; k < 2; ++k)
                EXPECT_NEAR(p(k, j), start[k] + (end[k] - start[k]) * static_cast<float>(j) / 4, 1e-3f) << start[0] << " " << j;
    }

    // Horizontal, backwards: steps of 1 from 5 down to 1.
    mg::points_in_line2d({5, 1}, {1, 1}, 5, p.view());
    for (std::size_t j = 0; j < 5; ++j) {
        EXPECT_EQ(p(0, j), 5.0f - static_cast<float>(j));
        EXPECT_EQ(p(1, j), 1.0f);
    }
    // Vertical.
    mg::points_in_line2d({2, 0}, {2, 3}, 4, p.view());
    for (std::size_t j = 0; j < 4; ++j) {
        EXPECT_EQ(p(0, j), 2.0f);
        EXPECT_EQ(p(1, j), static_cast<float>(j));
    }
    // Both differences within the tolerance, the length above it: the
    // horizontal rule, so only the last point leaves y = 0.
    mg::points_in_line2d({0, 0}, {9e-5f, 9e-5f}, 3, p.view());
    EXPECT_EQ(p(1, 1), 0.0f);
    EXPECT_EQ(p(1, 2), 9e-5f);
    EXPECT_NEAR(p(0, 1), 4.5e-5f, 1e-11f);

    // Too few points, or the ends too close: all zero.
    for (const auto& [n, end] : {std::pair{0, 3.0f}, std::pair{1, 3.0f}, std::pair{2, 0.5e-4f}, std::pair{5, 0.5e-4f}}) {
        p = zept::math_general::Matrix<float>(2, 8, 7.0f);
        mg::points_in_line2d({0, 0}, {end, 0}, n, p.view());
        EXPECT_EQ(p.v, std::vector<float>(16, 0.0f)) << n;
    }
    // More points than columns: those that fit.
    zept::math_general::Matrix<float> few(2, 2, 7.0f);
    mg::points_in_line2d({0, 0}, {3, 4}, 6, few.view());
    EXPECT_EQ(few(0, 0), 0.0f);
    EXPECT_NEAR(few(0, 1), 0.6f, 2e-6f);
    EXPECT_NEAR(few(1, 1), 0.8f, 2e-6f);
}
