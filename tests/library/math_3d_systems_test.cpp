// Small linear systems with free coordinates: the worked cases, the error
// reports, and the solution form checked on every rotation of the cubic and
// hexagonal holohedries and on random consistent systems.
#include "zept_math_3d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace m3 = zept::math_3d;
using zept::Mat;
using zept::Mat3i;
using zept::Vec;
using zept::Vec3f;
using zept::Vec3i;

namespace {

// Holds a solver's three outputs. Coordinate i equals ts[i] when ix[i] is 0. Otherwise it equals
// ts[i] + x[i] times the parameter numbered ix[i], counting parameters from 1, which is how
// evaluate reads them.
struct Result {
    Vec3f ts, x;
    Vec3i ix;
};

// Wraps the output-argument call so a case can compare one value; the error flag set by the call
// is still read from m3::err_math3d afterwards.
Result solve3(const Mat3i& w, const Vec3f& t) {
    Result r;
    m3::resolv_sist_3x3(w, t, r.ts, r.x, r.ix);
    return r;
}

Result solve23(const Mat<int, 2, 3>& w, const Vec<float, 2>& t) {
    Result r;
    m3::resolv_sist_2x3(w, t, r.ts, r.x, r.ix);
    return r;
}

// The coordinates of the solution for given parameter values.
Vec3f evaluate(const Result& r, const Vec3f& p) {
    Vec3f u;
    // Example: with ts {0, 0.5, 0.25}, x {1, -1, 0}, ix {1, 1, 0} and p[0] = 2, the result is u =
    // {2, -1.5, 0.25}, which satisfies x + y = 0.5, 2x + 2y = 1 and z = 0.25.
    for (int i = 0; i < 3; ++i) u[i] = r.ix[i] == 0 ? r.ts[i] : r.ts[i] + r.x[i] * p[r.ix[i] - 1];
    return u;
}

template <std::size_t R>
int rank_of(const Mat<int, R, 3>& w) {
    // Fraction-free elimination on a copy.
    std::vector<std::vector<long long>> m(R, std::vector<long long>(3));
    for (std::size_t i = 0; i < R; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = w[i][j];
    // Gauss-Jordan style: each column gives at most one pivot, and a column with no non-zero entry
    // at or below the current rank is skipped, so rank counts pivots.
    int rank = 0;
    for (int col = 0; col < 3 && rank < static_cast<int>(R); ++col) {
        int piv = -1;
        for (int i = rank; i < static_cast<int>(R); ++i)
            if (m[i][col] != 0) piv = i;
        if (piv < 0) continue;
        std::swap(m[piv], m[rank]);
        // Row i becomes g times itself minus f times the pivot row, which zeroes column col
        // without division. g is non-zero, so the row space is unchanged. Example: rows {2,2,0}
        // and {1,1,0} give {1,1,0}*2 - {2,2,0}*1 = {0,0,0}, for rank 1.
        for (int i = 0; i < static_cast<int>(R); ++i)
            if (i != rank) {
                const long long f = m[i][col], g = m[rank][col];
                for (int j = 0; j < 3; ++j) m[i][j] = m[i][j] * g - m[rank][j] * f;
            }
        ++rank;
    }
    return rank;
}

// Checks the solution form: every parameter named is a free coordinate,
// the parameters count 3 - rank, and every choice of them solves w.u = t.
template <std::size_t R>
void expect_solution_set(const Mat<int, R, 3>& w, const Vec<float, R>& t, const Result& r, std::mt19937& gen) {
    // Collects the distinct parameter numbers in use; a coordinate with no parameter must carry a
    // zero coefficient.
    std::set<int> params;
    for (int i = 0; i < 3; ++i) {
        if (r.ix[i] == 0) {
            EXPECT_EQ(r.x[i], 0.0f);
            continue;
        }
        params.insert(r.ix[i]);
        // A parameter k is free only if coordinate k itself uses parameter k, so u[k-1] equals ts
        // plus x times the parameter.
        EXPECT_EQ(r.ix[r.ix[i] - 1], r.ix[i]) << "parameter " << r.ix[i] << " is not a free coordinate";
    }
    // A system of rank r in three unknowns leaves 3 - r free parameters. A repeated parameter
    // counts once in the set, so two coordinates tied to one parameter are not counted twice.
    EXPECT_EQ(static_cast<int>(params.size()), 3 - rank_of(w));
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    // Four random parameter choices. The residual of each row is summed in double and checked
    // against t to 2e-5, which allows for single-precision outputs.
    for (int trial = 0; trial < 4; ++trial) {
        const Vec3f v = evaluate(r, {u(gen), u(gen), u(gen)});
        for (std::size_t i = 0; i < R; ++i) {
            double s = 0;
            for (int j = 0; j < 3; ++j) s += double(w[i][j]) * v[j];
            EXPECT_NEAR(s, t[i], 2e-5) << "row " << i;
        }
    }
}

// Builds the group generated by gens. Starting from the identity, it multiplies each element found
// so far on the right by every generator and appends each new product, scanning linearly for
// duplicates. The loop runs until no new product appears, which needs a finite group; the test
// asserts the sizes 48 and 24.
std::vector<Mat3i> closure(std::vector<Mat3i> gens) {
    std::vector<Mat3i> group{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
    for (std::size_t k = 0; k < group.size(); ++k)
        for (const Mat3i& g : gens) {
            Mat3i p{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    for (int l = 0; l < 3; ++l) p[i][j] += group[k][i][l] * g[l][j];
            bool seen = false;
            for (const Mat3i& q : group) seen = seen || q == p;
            if (!seen) group.push_back(p);
        }
    return group;
}

}  // namespace

// Each case fixes the exact particular solution, coefficients and parameter numbers. In the fourth
// case only -2z = 0.5 constrains, so z = -0.25 and x, y become parameters 1 and 2. In the first
// case z is free as parameter 3.
TEST(LinearSystems, WorkedThreeByThreeCases) {
    struct Case { Mat3i w; Vec3f t; Vec3f ts, x; Vec3i ix; };
    const Case cases[] = {
        {{{{-2, 0, 0}, {0, -2, 0}, {0, 0, 0}}}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 3}},
        {{{{-1, -1, 0}, {-1, -1, 0}, {0, 0, -2}}}, {0, 0, 0}, {0, 0, 0}, {1, -1, 0}, {1, 1, 0}},
        {{{{-1, 0, 1}, {1, -1, 0}, {0, 1, -1}}}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}},
        {{{{0, 0, 0}, {0, 0, 0}, {0, 0, -2}}}, {0, 0, 0.5f}, {0, 0, -0.25f}, {1, 1, 0}, {1, 2, 0}},
        {{{{-2, 0, 0}, {0, -2, 0}, {0, 0, -2}}}, {0.5f, 0.25f, -1}, {-0.25f, -0.125f, 0.5f}, {0, 0, 0}, {0, 0, 0}},
        {{{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}},
        {{{{1, 1, 0}, {2, 2, 0}, {0, 0, 1}}}, {0.5f, 1.0f, 0.25f}, {0, 0.5f, 0.25f}, {1, -1, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        const Result r = solve3(c.w, c.t);
        EXPECT_EQ(r.ts, c.ts);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.ix, c.ix);
        EXPECT_FALSE(m3::err_math3d);
    }
}

// On a reported failure every output is reset to ts = 0, x = 1, ix = 0. The case with a nullptr
// message, x = 0 and 2x = 0, is consistent and must not be reported.
TEST(LinearSystems, InconsistentSystemsAreReported) {
    const float e = m3::eps;
    struct Case { Mat3i w; Vec3f t; const char* message; };
    const Case cases[] = {
        {{{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 0, e}, "Inconsistent system (3 x 3)"},
        {{{{1, 1, 1}, {0, 0, 0}, {0, 0, 0}}}, {0, 0, 0}, "Inconsistent case ax+by+cz=t (1x3)"},
        {{{{1, 1, 1}, {1, 2, 3}, {0, 0, 0}}}, {0, 0, 0}, "Inconsistent case ax+by+cz=t (1x3)"},
        {{{{1, 0, 0}, {0, 0, 0}, {2, 0, 0}}}, {0, 0, 0}, nullptr},
        // A right-hand side that is not finite passes or fails every test
        // against eps, even in a row that is not examined.
        {{{{1, 0, 0}, {1, 0, 0}, {0, 0, 0}}}, {0, NAN, 0}, "Right-hand side not finite (3x3)"},
        {{{{-2, 0, 0}, {0, -2, 0}, {0, 0, -2}}}, {0, 0, -INFINITY}, "Right-hand side not finite (3x3)"},
    };
    for (const Case& c : cases) {
        const Result r = solve3(c.w, c.t);
        if (c.message) {
            EXPECT_TRUE(m3::err_math3d) << c.message;
            EXPECT_EQ(m3::err_math3d_mess, c.message);
            EXPECT_EQ(r.ts, (Vec3f{0, 0, 0}));
            EXPECT_EQ(r.x, (Vec3f{1, 1, 1}));
            EXPECT_EQ(r.ix, (Vec3i{0, 0, 0}));
        } else {
            EXPECT_FALSE(m3::err_math3d);
        }
    }
    // A following call that succeeds clears the report.
    solve3({{{-2, 0, 0}, {0, -2, 0}, {0, 0, -2}}}, {0, 0, 0});
    EXPECT_FALSE(m3::err_math3d);
    EXPECT_TRUE(m3::err_math3d_mess.is_blank());
}

// Tolerances as the expectations encode them. A right-hand side of magnitude eps counts as
// non-zero in the 1x2 and 1x3 routines and in 3x3 (first case above). In 2x2 and 2x3 it counts as
// zero, while 2*eps is reported. Half of eps passes in 1x3.
TEST(LinearSystems, ZeroTolerancesDifferBetweenTheRoutines) {
    const float e = m3::eps;
    Vec<float, 2> ts2, x2;
    Vec<int, 2> ix2;
    Vec3f ts, x;
    Vec3i ix;
    m3::resolv_sist_2x2({{{0, 0}, {0, 0}}}, {e, -e}, ts2, x2, ix2);
    EXPECT_FALSE(m3::err_math3d);
    EXPECT_EQ(ix2, (Vec<int, 2>{1, 2}));
    m3::resolv_sist_2x3({{{0, 0, 0}, {0, 0, 0}}}, {e, e}, ts, x, ix);
    EXPECT_FALSE(m3::err_math3d);
    EXPECT_EQ(ix, (Vec3i{1, 2, 3}));
    m3::resolv_sist_2x3({{{0, 0, 0}, {0, 0, 0}}}, {e, 2 * e}, ts, x, ix);
    EXPECT_EQ(m3::err_math3d_mess, "Inconsistent solution in (2x3)");
    m3::resolv_sist_2x2({{{0, 0}, {0, 0}}}, {0, 2 * e}, ts2, x2, ix2);
    EXPECT_EQ(m3::err_math3d_mess, "Inconsistent solution (2x2)");
    m3::resolv_sist_1x2({0, 0}, e, ts2, x2, ix2);
    EXPECT_EQ(m3::err_math3d_mess, "Inconsistent solution (1x2)");
    m3::resolv_sist_1x3({0, 0, 0}, -e, ts, x, ix);
    EXPECT_EQ(m3::err_math3d_mess, "Inconsistent solution (1 x 3)");
    // A right-hand side that is not finite, in every routine.
    m3::resolv_sist_1x3({1, 0, 0}, NAN, ts, x, ix);
    EXPECT_EQ(m3::err_math3d_mess, "Right-hand side not finite (1x3)");
    // A non-finite right-hand side also resets ts to zero, as in the 3x3 failures.
    EXPECT_EQ(ts, (Vec3f{0, 0, 0}));
    m3::resolv_sist_2x3({{{1, 0, 0}, {0, 1, 0}}}, {0, INFINITY}, ts, x, ix);
    EXPECT_EQ(m3::err_math3d_mess, "Right-hand side not finite (2x3)");
    m3::resolv_sist_2x2({{{1, 2}, {3, 4}}}, {NAN, 1}, ts2, x2, ix2);
    EXPECT_EQ(m3::err_math3d_mess, "Right-hand side not finite (2x2)");
    m3::resolv_sist_1x2({1, 0}, -INFINITY, ts2, x2, ix2);
    EXPECT_EQ(m3::err_math3d_mess, "Right-hand side not finite (1x2)");
    m3::resolv_sist_1x3({0, 0, 0}, 0.5f * e, ts, x, ix);
    EXPECT_FALSE(m3::err_math3d);
}

TEST(LinearSystems, WorkedSmallerCases) {
    Vec<float, 2> ts2, x2;
    Vec<int, 2> ix2;
    // x free as parameter 1 and y = 1 - x/2 satisfy the second row: p + 2(1 - p/2) = 2.
    m3::resolv_sist_2x2({{{0, 0}, {1, 2}}}, {5, 2}, ts2, x2, ix2);
    EXPECT_EQ(ts2, (Vec<float, 2>{0, 1}));
    EXPECT_EQ(x2, (Vec<float, 2>{1, -0.5f}));
    EXPECT_EQ(ix2, (Vec<int, 2>{1, 1}));
    EXPECT_FALSE(m3::err_math3d);
    // Determinant 1*4 - 2*3 = -2, so by Cramer x = (4 - 2)/-2 = -1 and y = (1 - 3)/-2 = 1, with no
    // parameters.
    m3::resolv_sist_2x2({{{1, 2}, {3, 4}}}, {1, 1}, ts2, x2, ix2);
    EXPECT_EQ(ts2, (Vec<float, 2>{-1, 1}));
    EXPECT_EQ(x2, (Vec<float, 2>{0, 0}));
    EXPECT_EQ(ix2, (Vec<int, 2>{0, 0}));
    // Both rows fix x = 0.5; y appears in neither and becomes parameter 2 with zero offset.
    m3::resolv_sist_2x2({{{2, 0}, {4, 0}}}, {1, 2}, ts2, x2, ix2);
    EXPECT_EQ(ts2, (Vec<float, 2>{0.5f, 0}));
    EXPECT_EQ(ix2, (Vec<int, 2>{0, 2}));

    const float ra = 0.25f, rb = 0.75f;
    // y + z = ra and x + y = rb with x free give y = rb - x and z = ra - rb + x, so every
    // coordinate uses parameter 1.
    const Result r = solve23({{{0, 1, 1}, {1, 1, 0}}}, {ra, rb});
    EXPECT_EQ(r.ts, (Vec3f{0, rb, ra - rb}));
    EXPECT_EQ(r.x, (Vec3f{1, -1, 1}));
    EXPECT_EQ(r.ix, (Vec3i{1, 1, 1}));

    Vec3f ts, x;
    Vec3i ix;
    // 4y = 1 fixes y = 0.25; x and z keep their own parameter numbers 1 and 3.
    m3::resolv_sist_1x3({0, 4, 0}, 1, ts, x, ix);
    EXPECT_EQ(ts, (Vec3f{0, 0.25f, 0}));
    EXPECT_EQ(x, (Vec3f{1, 0, 1}));
    EXPECT_EQ(ix, (Vec3i{1, 0, 3}));
    // 2x - 4z = 1 with x and y free gives z = -0.25 + 0.5x; check: 2p + 1 - 2p = 1.
    m3::resolv_sist_1x3({2, 0, -4}, 1, ts, x, ix);
    EXPECT_EQ(ts, (Vec3f{0, 0, -0.25f}));
    EXPECT_EQ(x, (Vec3f{1, 1, 0.5f}));
    EXPECT_EQ(ix, (Vec3i{1, 2, 1}));
}

TEST(LinearSystems, FixedPointsOfEveryHolohedryOperation) {
    std::mt19937 gen(99);
    const Mat3i inversion{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    // The generators include the inversion, so each closure covers all proper and improper
    // operations, giving the 48 and 24 matrices asserted below.
    const std::vector<Mat3i> cubic = closure({{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
                                              {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, inversion});
    const std::vector<Mat3i> hexagonal = closure({{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}, inversion});
    ASSERT_EQ(cubic.size(), 48u);
    ASSERT_EQ(hexagonal.size(), 24u);
    std::uniform_int_distribution<int> frac(0, 11);
    for (const auto* set : {&cubic, &hexagonal})
        for (const Mat3i& rot : *set) {
            Mat3i w = rot;
            // w = rot - I, so w.u = t asks for the points that rot moves by t. Its rank ranges
            // from 0 for the identity to 3 for the inversion.
            for (int i = 0; i < 3; ++i) --w[i][i];
            for (int trial = 0; trial < 3; ++trial) {
                // A fixed point u0 in twelfths gives a consistent right-hand side.
                const Vec3f u0{frac(gen) / 12.0f, frac(gen) / 12.0f, frac(gen) / 12.0f};
                Vec3f t{};
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) t[i] += static_cast<float>(w[i][j]) * u0[j];
                const Result r = solve3(w, t);
                // Any failure here is a wrong report, since t comes from an actual solution u0;
                // the trimmed message is printed with it.
                ASSERT_FALSE(m3::err_math3d) << m3::err_math3d_mess.trimmed();
                expect_solution_set(w, t, r, gen);
            }
        }
}

// About half the coefficients are zero, so the rows have every rank and zero pattern. t is built
// from u0, so each system is consistent.
TEST(LinearSystems, RandomConsistentTwoByThreeSystems) {
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> coef(-3, 3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int solved = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        Mat<int, 2, 3> w;
        for (auto& row : w)
            for (int& v : row) v = gen() % 2 ? coef(gen) : 0;  // many zeros
        const Vec3f u0{u(gen), u(gen), u(gen)};
        Vec<float, 2> t{};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) t[i] += static_cast<float>(w[i][j]) * u0[j];
        const Result r = solve23(w, t);
        // The one report allowed is the three-non-zero-coefficient case; any other message fails
        // the test.
        if (m3::err_math3d) {
            // Only an equation with three non-zero coefficients is left unsolved.
            ASSERT_EQ(m3::err_math3d_mess, "Inconsistent case ax+by+cz=t (1x3)");
            continue;
        }
        ++solved;
        expect_solution_set(w, t, r, gen);
    }
    // Requires more than half of the 4000 trials to be solved, so the allowed failure cannot hide
    // most cases.
    EXPECT_GT(solved, 2000);
}
