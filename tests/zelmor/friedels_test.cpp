// Friedel-pair matching: the indexed search against the direct scan of every
// later row, and the cases that decide where the scan stops.
#include "reflections.hpp"

#include "zept_symmetry.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using zept::Mat3i;
using zept::Vec3i;
using zept::zelmor::Ref_Data_Type;
using zept::zelmor::match_friedel_pairs;

Mat3i diag(int a, int b, int c) { return {{{a, 0, 0}, {0, b, 0}, {0, 0, c}}}; }

// Rotations of some reduced operator sets, as they act on coordinates.
const std::vector<Mat3i> p1 = {diag(1, 1, 1)};
const std::vector<Mat3i> p212121 = {diag(1, 1, 1), diag(-1, -1, 1), diag(1, -1, -1), diag(-1, 1, -1)};
const std::vector<Mat3i> p4 = {diag(1, 1, 1), {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, diag(-1, -1, 1),
                               {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}};
// P 3: x,y,z; -y,x-y,z; -x+y,-x,z
const std::vector<Mat3i> p3 = {diag(1, 1, 1), {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}},
                               {{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}};

std::vector<Ref_Data_Type> table(const std::vector<Vec3i>& hkl) {
    std::vector<Ref_Data_Type> t(hkl.size());
    for (std::size_t i = 0; i < hkl.size(); ++i) {
        t[i].h = static_cast<float>(hkl[i][0]);
        t[i].k = static_cast<float>(hkl[i][1]);
        t[i].l = static_cast<float>(hkl[i][2]);
    }
    return t;
}

std::vector<int> mates(const std::vector<Ref_Data_Type>& t) {
    std::vector<int> m;
    for (const auto& r : t) m.push_back(static_cast<int>(r.friedel_mate));
    return m;
}

// The scan as it is defined: every later unmatched row under every operator.
std::vector<int> direct_scan(const std::vector<Vec3i>& hkl, const std::vector<Mat3i>& rots, int n) {
    std::vector<int> mate(hkl.size(), 0);
    for (int i = 0; i < n; ++i) {
        if (mate[i]) continue;
        if (hkl[i] == Vec3i{0, 0, 0}) break;
        for (int j = i + 1; j < n && !mate[i]; ++j) {
            if (mate[j]) continue;
            for (const auto& w : rots) {
                const auto v = zept::zelmor::mvmuli(w, hkl[j]);
                if (-v[0] == hkl[i][0] && -v[1] == hkl[i][1] && -v[2] == hkl[i][2]) {
                    mate[i] = j + 1;
                    mate[j] = i + 1;
                    break;
                }
            }
        }
    }
    return mate;
}

TEST(FriedelPairs, IndexedSearchGivesThePairsOfTheDirectScan) {
    std::mt19937 rng(20110527);
    for (const auto* rots : {&p1, &p212121, &p4}) {
        for (int trial = 0; trial < 40; ++trial) {
            // Small index ranges, so that rows repeat and compete for mates;
            // an occasional 0 0 0 row ends the scan early.
            std::uniform_int_distribution<int> idx(-2, 2);
            std::uniform_int_distribution<int> size(0, 120);
            std::vector<Vec3i> hkl(static_cast<std::size_t>(size(rng)));
            for (auto& h : hkl) h = {idx(rng), idx(rng), idx(rng)};
            auto t = table(hkl);
            const int nref = trial % 5 == 0 ? static_cast<int>(hkl.size()) / 2 : static_cast<int>(hkl.size());
            match_friedel_pairs(nref, t, *rots);
            EXPECT_EQ(mates(t), direct_scan(hkl, *rots, nref)) << "trial " << trial << ", " << rots->size() << " ops";
        }
    }
}

TEST(FriedelPairs, ScanOrderDecidesTheMates) {
    struct Case {
        const char* what;
        std::vector<Vec3i> hkl;
        std::vector<int> mates;
    };
    const std::vector<Case> cases = {
        {"h, -h, -h: the first two pair", {{1, 2, 3}, {-1, -2, -3}, {-1, -2, -3}}, {2, 1, 0}},
        {"a first row of zeros ends the scan", {{0, 0, 0}, {1, 2, 3}, {-1, -2, -3}}, {0, 0, 0}},
        {"zeros in the middle end the scan", {{1, 1, 1}, {0, 0, 0}, {2, 2, 2}, {-2, -2, -2}, {-1, -1, -1}},
         {5, 0, 0, 0, 1}},
        {"a mate through a two-fold axis", {{1, 2, 3}, {-1, 2, 3}, {1, -2, 3}}, {2, 1, 0}},
        {"the first later row wins", {{1, 2, 3}, {4, 4, 4}, {1, 2, -3}, {-1, -2, -3}}, {3, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        auto t = table(c.hkl);
        match_friedel_pairs(static_cast<int>(t.size()), t, p212121);
        EXPECT_EQ(mates(t), c.mates) << c.what;
    }
}

TEST(FriedelPairs, NothingToMatch) {
    auto t = table({{1, 0, 0}, {-1, 0, 0}});
    match_friedel_pairs(0, t, p1);
    match_friedel_pairs(-3, t, p1);
    match_friedel_pairs(2, t, {});
    EXPECT_EQ(mates(t), (std::vector<int>{0, 0}));
}

// Indices beyond any real list (a value like 9E9 in the four columns of an
// index) come to the ends of the int range and must not overflow the products.
TEST(FriedelPairs, IndicesAtTheEndsOfTheIntRange) {
    auto t = table({{1, 2, 3}, {0, 1, 1}, {0, 1, 1}, {-1, -2, -3}});
    t[1].h = -9e9F;
    t[2].h = 9e9F;
    match_friedel_pairs(4, t, p212121);
    EXPECT_EQ(mates(t), (std::vector<int>{4, 0, 0, 1}));
}

TEST(FriedelPairs, StoredIndicesRoundHalvesAwayFromZero) {
    auto t = table({});
    t.resize(2);
    t[0].h = 2.5F;
    t[1].h = -2.5F;
    t[0].k = t[1].k = 0.0F;
    match_friedel_pairs(2, t, p1);
    EXPECT_EQ(mates(t), (std::vector<int>{2, 1}));
    EXPECT_EQ(zept::zelmor::row_indices(t[0]), (Vec3i{3, 0, 0}));
}

// On hexagonal axes mates keep their d-spacing: (1,0,0) pairs with (0,1,0),
// an opposite of an equivalent, and never with (1,1,0).
TEST(FriedelPairs, HexagonalAxesPairReflectionsOfEqualSpacing) {
    auto t = table({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    match_friedel_pairs(3, t, p3);
    EXPECT_EQ(mates(t), (std::vector<int>{3, 0, 1}));

    // The same holds on random tables: every pair is h1 = -h2 W for some W.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> idx(-3, 3);
    std::vector<Vec3i> hkl(200);
    for (auto& h : hkl) h = {idx(rng), idx(rng), idx(rng) == 0 ? 1 : idx(rng)};
    auto r = table(hkl);
    match_friedel_pairs(200, r, p3);
    for (std::size_t i = 0; i < hkl.size(); ++i) {
        const int m = static_cast<int>(r[i].friedel_mate);
        if (m == 0) continue;
        const Vec3i h2 = hkl[static_cast<std::size_t>(m - 1)];
        bool related = false;
        for (const auto& w : p3) {
            Vec3i row{};  // h2 as a row times W
            for (int c = 0; c < 3; ++c) row[c] = h2[0] * w[0][c] + h2[1] * w[1][c] + h2[2] * w[2][c];
            related = related || (row[0] == -hkl[i][0] && row[1] == -hkl[i][1] && row[2] == -hkl[i][2]);
        }
        EXPECT_TRUE(related) << "row " << i + 1 << " and row " << m;
    }
}

}  // namespace

namespace {

// Through the space group built from its symbol, as the programs do.
std::vector<int> group_mates(const char* symbol, const std::vector<Vec3i>& hkl) {
    zept::crystallographic_symmetry::Space_Group_Type spg;
    zept::crystallographic_symmetry::set_spacegroup(symbol, spg);
    auto t = table(hkl);
    zept::zelmor::find_friedels(static_cast<int>(t.size()), t, spg);
    return mates(t);
}

TEST(FriedelPairsOfAGroup, BuiltFromTheSymbol) {
    const std::vector<Vec3i> hkl = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 2, 3}, {-1, 2, 3}};
    EXPECT_EQ(group_mates("P 3", hkl), (std::vector<int>{3, 0, 1, 0, 0}));
    EXPECT_EQ(group_mates("P 21 21 21", hkl), (std::vector<int>{0, 0, 0, 5, 4}));
    // P -1: the reduced set is the identity, so only opposites pair.
    EXPECT_EQ(group_mates("P -1", {{1, 2, 3}, {-1, 2, 3}, {-1, -2, -3}}), (std::vector<int>{3, 0, 1}));
    // A symbol that builds no group leaves no operators and no pairs.
    EXPECT_EQ(group_mates("X 9 9", hkl), (std::vector<int>(5, 0)));
}

}  // namespace
