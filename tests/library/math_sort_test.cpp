// Index sorting: the exact permutation of the quicksort (ties and
// not-a-number keys included), the counting sort of positions and the sort
// of texts.
#include "zept_math_gen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace mg = zept::math_general;

namespace {

const float nan_f = std::numeric_limits<float>::quiet_NaN();

// Fills the result with -99 first so an unwritten entry shows, and returns the 1-based positions
// of the keys in ascending order.
std::vector<int> sorted_r(const std::vector<float>& keys) {
    std::vector<int> indx(keys.size(), -99);
    mg::sort_r(keys, static_cast<int>(keys.size()), indx);
    return indx;
}

// The quicksort written out literally on 1-based arrays, as an oracle for the
// permutation on large inputs.
template <class T>
std::vector<int> reference_sort(const std::vector<T>& keys) {
    // Both arrays are used from index 1 with slot 0 unused; stack keeps the bounds of pending
    // segments as pairs at jstack-1 and jstack.
    const int n = static_cast<int>(keys.size());
    std::vector<T> a(n + 1);
    std::copy(keys.begin(), keys.end(), a.begin() + 1);
    std::vector<int> ix(n + 1);
    int stack[51];
    for (int j = 1; j <= n; ++j) ix[j] = j;
    int jstack = 0, l = 1, r = n;
    if (n <= 0) return {};
    for (;;) {
        // Segments of at most seven elements are finished by insertion; shifting while !(key <= v)
        // keeps equal keys in order and passes over any NaN, which fails every comparison. The
        // scan runs down to 1, not to l.
        if (r - l < 7) {
            for (int j = l + 1; j <= r; ++j) {
                const int t = ix[j];
                const T v = a[t];
                int i = j - 1;
                while (i >= 1 && !(a[ix[i]] <= v)) {
                    ix[i + 1] = ix[i];
                    --i;
                }
                ix[i + 1] = t;
            }
            if (jstack == 0) break;
            r = stack[jstack];
            l = stack[jstack - 1];
            jstack -= 2;
        } else {
            // Median of three: the middle entry moves to l+1 and the three swaps leave a[ix[l+1]]
            // <= a[ix[l]] <= a[ix[r]], so ix[l] is the pivot and the outer two bound the scans
            // below.
            std::swap(ix[(l + r) / 2], ix[l + 1]);
            if (a[ix[l + 1]] > a[ix[r]]) std::swap(ix[l + 1], ix[r]);
            if (a[ix[l]] > a[ix[r]]) std::swap(ix[l], ix[r]);
            if (a[ix[l + 1]] > a[ix[l]]) std::swap(ix[l + 1], ix[l]);
            int i = l + 1, j = r;
            const int t = ix[l];
            const T v = a[t];
            for (;;) {
                // Both scans stop on keys equal to the pivot, so equal keys are exchanged across
                // the segment; that is why nine equal keys come back permuted.
                do ++i; while (a[ix[i]] < v);
                do --j; while (a[ix[j]] > v);
                if (j < i) break;
                std::swap(ix[i], ix[j]);
            }
            ix[l] = ix[j];
            ix[j] = t;
            jstack += 2;
            // The larger part is pushed and the smaller one processed next, keeping the depth near
            // log2(n) pairs, well inside 51 entries for 5000 keys.
            if (r - i + 1 >= j - l) {
                stack[jstack] = r;
                stack[jstack - 1] = i;
                r = j - 1;
            } else {
                stack[jstack] = j - 1;
                stack[jstack - 1] = l;
                l = i;
            }
        }
    }
    return {ix.begin() + 1, ix.end()};
}

}  // namespace

// Seven equal keys (r - l = 6) go straight to insertion and keep their order; nine reach the
// partition. For {2, NaN, 1} insertion moves NaN before 2, giving 2,1,3, then passes 1 over both,
// giving 3,2,1.
TEST(IndexSort, WorkedPermutations) {
    using V = std::vector<float>;
    using I = std::vector<int>;
    struct Case { V keys; I expected; };
    const Case cases[] = {
        {V(9, 1.0f), I{6, 5, 8, 7, 1, 2, 4, 3, 9}},
        {V(7, 1.0f), I{1, 2, 3, 4, 5, 6, 7}},
        {V{4, 4, 3, 3, 2, 2, 1, 1}, I{8, 7, 5, 6, 4, 3, 2, 1}},
        {V{2, 1, 2, 1, 2, 1, 2, 1, 2, 1}, I{8, 10, 4, 2, 6, 9, 1, 7, 3, 5}},
        {V{3, 1, 2}, I{2, 3, 1}},
        {V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, I{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {V{8, 7, 6, 5, 4, 3, 2, 1}, I{8, 7, 6, 5, 4, 3, 2, 1}},
        {V{2, nan_f, 1}, I{3, 2, 1}},
        {V{nan_f, 3, 1, 2}, I{3, 4, 2, 1}},
        {V{5}, I{1}},
    };
    for (const Case& c : cases) EXPECT_EQ(sorted_r(c.keys), c.expected);
}

TEST(IndexSort, IntegerKeysFollowTheSameSteps) {
    std::vector<int> indx(10);
    mg::sort_i(std::vector<int>{2, 1, 2, 1, 2, 1, 2, 1, 2, 1}, 10, indx);
    EXPECT_EQ(indx, (std::vector<int>{8, 10, 4, 2, 6, 9, 1, 7, 3, 5}));
}

// With n = 3 only keys 3, 2, 1 are sorted and only three positions written; n = 0 writes none.
TEST(IndexSort, OnlyTheFirstNKeysAndPositionsAreTouched) {
    const std::vector<float> keys{3, 2, 1, -5, -6};
    std::vector<int> indx(5, -1);
    mg::sort_r(keys, 3, indx);
    EXPECT_EQ(indx, (std::vector<int>{3, 2, 1, -1, -1}));
    mg::err_mathgen = true;
    mg::sort_r(keys, 0, indx);
    EXPECT_EQ(indx, (std::vector<int>{3, 2, 1, -1, -1}));
    EXPECT_FALSE(mg::err_mathgen);  // the error state is reset even for n = 0
    EXPECT_TRUE(mg::err_mathgen_mess.is_blank());
}

// At most eight distinct values force ties, every tenth trial mixes NaN into the float keys, and
// the last 50 trials reach 5000 keys to work the partition and the stack.
TEST(IndexSort, MatchesTheLiteralStepsOnRandomKeysWithManyTies) {
    std::mt19937 gen(12345);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = std::uniform_int_distribution<int>(0, trial < 250 ? 60 : 5000)(gen);
        const int distinct = std::uniform_int_distribution<int>(1, 8)(gen);
        std::uniform_int_distribution<int> pick(0, distinct - 1);
        std::vector<float> rkeys(n);
        std::vector<int> ikeys(n);
        for (int k = 0; k < n; ++k) {
            // Integer keys lie in -3..4 and the float keys are their halves, exact in float, so
            // both orders agree apart from NaN.
            ikeys[k] = pick(gen) - 3;
            rkeys[k] = trial % 10 == 0 && pick(gen) == 0 ? nan_f : 0.5f * static_cast<float>(ikeys[k]);
        }
        const std::vector<int> rexp = reference_sort(rkeys);
        ASSERT_EQ(sorted_r(rkeys), rexp) << "trial " << trial;

        std::vector<int> indx(n);
        mg::sort_i(ikeys, n, indx);
        const std::vector<int> iexp = reference_sort(ikeys);
        ASSERT_EQ(indx, iexp) << "trial " << trial;
        for (int k = 1; k < n; ++k) ASSERT_LE(ikeys[indx[k - 1] - 1], ikeys[indx[k] - 1]);
        std::vector<int> perm = indx;
        std::sort(perm.begin(), perm.end());
        for (int k = 0; k < n; ++k) ASSERT_EQ(perm[k], k + 1);
    }
}

// q gets the listed positions ordered by their keys in id, equal keys in list order: keys 5, 3, 5,
// 1 at positions 1..4 give 4, 2, 1, 3.
TEST(IndexSort, CountingSortKeepsTheOrderOfEqualKeys) {
    const std::vector<int> id{5, 3, 5, 1};
    std::vector<int> q(4);
    mg::in_sort(id, 4, std::vector<int>{1, 2, 3, 4}, q);
    EXPECT_EQ(q, (std::vector<int>{4, 2, 1, 3}));
    mg::in_sort(id, 4, std::vector<int>{3, 2, 1, 4}, q);
    EXPECT_EQ(q, (std::vector<int>{4, 2, 3, 1}));

    std::vector<int> q2{7, 7};
    mg::in_sort(id, 2, std::vector<int>{3, 4}, q2);  // the table still spans all of id
    EXPECT_EQ(q2, (std::vector<int>{4, 3}));
    mg::in_sort(id, 0, std::vector<int>{3, 4}, q2);
    EXPECT_EQ(q2, (std::vector<int>{4, 3}));
}

// The keys span INT_MIN to INT_MAX, a width that does not fit in int; positions 5..1 carry big,
// small, 0, small, big, so the stable order is 4, 2, 3, 5, 1.
TEST(IndexSort, CountingSortOfKeysSpanningTheWholeIntegerRange) {
    const int big = std::numeric_limits<int>::max();
    const int small = std::numeric_limits<int>::min();
    const std::vector<int> id{big, small, 0, small, big};
    std::vector<int> q(5);
    mg::in_sort(id, 5, std::vector<int>{5, 4, 3, 2, 1}, q);
    EXPECT_EQ(q, (std::vector<int>{4, 2, 3, 5, 1}));
}

// Bytes compare unsigned: 0x80 sorts after '~' and 'z', the blank before letters, capitals before
// lowercase.
TEST(IndexSort, TextsSortAsUnsignedBytes) {
    std::vector<zept::Text<1>> t{"b", "a", "b", "a"};
    mg::sort_strings(t);
    EXPECT_EQ(t, (std::vector<zept::Text<1>>{"a", "a", "b", "b"}));

    std::vector<zept::Text<3>> u{"ab\x80", "ab ", "abz", "ab~", "a", "AB"};
    mg::sort_strings(u);
    EXPECT_EQ(u, (std::vector<zept::Text<3>>{"AB", "a", "ab ", "abz", "ab~", "ab\x80"}));

    std::vector<zept::Text<4>> one{"zz"};
    mg::sort_strings(one);
    EXPECT_EQ(one[0], "zz");
}

TEST(IndexSort, TextsOnRandomInputMatchAnOrdinarySort) {
    std::mt19937 gen(7);
    for (int trial = 0; trial < 50; ++trial) {
        const int n = std::uniform_int_distribution<int>(0, 400)(gen);
        std::vector<zept::Text<2>> t(n);
        std::uniform_int_distribution<int> ch(0, 255);
        for (auto& s : t) {
            s[0] = static_cast<char>(ch(gen) % 4 + 'a');
            s[1] = static_cast<char>(ch(gen));
        }
        std::vector<std::string> expected;
        for (const auto& s : t) expected.push_back(s.str());
        std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
        });
        mg::sort_strings(t);
        for (int k = 0; k < n; ++k) ASSERT_EQ(t[k].str(), expected[k]);
    }
}

// marker is 1-based: every element before 0-based index marker-1 is no greater than any element
// from there on.
TEST(IndexSort, PartitionSplitsAtTheMarker) {
    std::vector<zept::Text<1>> t{"c", "a", "d", "b", "c"};
    int marker = 0;
    mg::partition(t, marker);
    ASSERT_GE(marker, 2);
    ASSERT_LE(marker, 5);
    for (int k = 0; k < marker - 1; ++k)
        for (int m = marker - 1; m < 5; ++m) EXPECT_LE(t[k].str(), t[m].str());

    std::vector<zept::Text<1>> none;  // no pivot to take: the upper part is the whole (empty) array
    mg::partition(none, marker);
    EXPECT_EQ(marker, 1);
}
