// Integer arithmetic and the table of primes.
#include "zept_math_gen.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace mg = zept::math_general;

// The table must hold 2, 3, 5 first and primes[998] = 7907, primes[999] = 7919, so it has at least
// the first thousand primes; the loop demands strict increase over all of it, which also rules out
// duplicates.
TEST(IntegerArithmetic, PrimeTable) {
    EXPECT_EQ(mg::primes[0], 2);
    EXPECT_EQ(mg::primes[1], 3);
    EXPECT_EQ(mg::primes[2], 5);
    EXPECT_EQ(mg::primes[998], 7907);
    EXPECT_EQ(mg::primes[999], 7919);
    for (std::size_t k = 1; k < mg::primes.size(); ++k) ASSERT_LT(mg::primes[k - 1], mg::primes[k]);
}

// Negative n gives the factorial of |n| (-4 gives 24), and results wrap modulo 2^32: 13! =
// 6227020800 minus 4294967296 is 1932053504.
TEST(IntegerArithmetic, FactorialWrapsAround) {
    struct Case { int n, f; };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{-1, 1}, Case{2, 2}, Case{-4, 24}, Case{12, 479001600},
                          Case{13, 1932053504}})
        EXPECT_EQ(mg::factorial(c.n), c.f) << c.n;
}

// Results may be negative: for nonzero b the result takes the sign of b, so (-4, 6) gives 2 and
// (-4, -6) gives -2; for b = 0 the result is a, and (0, 0) gives 0.
TEST(IntegerArithmetic, GreatestCommonDivisor) {
    struct Case { int a, b, g; };
    const int int_min = std::numeric_limits<int>::min();
    for (const Case& c : {Case{12, 18, 6}, Case{18, 12, 6}, Case{5, 3, 1}, Case{9, 1, 1}, Case{7, 7, 7},
                          Case{-4, 6, 2}, Case{-4, -6, -2}, Case{0, -5, -5}, Case{0, 5, 5}, Case{5, 0, 5},
                          Case{0, 0, 0}, Case{-1, int_min, -1}})
        EXPECT_EQ(mg::pgcd(c.a, c.b), c.g) << c.a << " " << c.b;
}

TEST(IntegerArithmetic, LeastCommonMultiple) {
    struct Case { int a, b, m; };
    for (const Case& c : {Case{4, 6, 12}, Case{12, 18, 36}, Case{9, 12, 36}, Case{8, 8, 8}, Case{1, 7, 7},
                          Case{0, 7, 7}, Case{7, 0, 7}, Case{-2, 3, 3}, Case{6, 35, 210}, Case{2, 3, 6},
                          Case{7, 14, 14}, Case{49, 7, 49}, Case{11, 13, 143}})
        EXPECT_EQ(mg::ppcm(c.a, c.b), c.m) << c.a << " " << c.b;
}

// Zero and empty vectors count as not co-prime here, and imax limits the factors looked at: {3, 6,
// 9} passes with imax 2 but fails with imax 3.
TEST(IntegerArithmetic, CoPrimeVectors) {
    using V = std::vector<int>;
    struct Case { V v; int imax; bool expected; };
    const Case cases[] = {
        {V{1, 0, 0}, 1, true},   {V{0, -1, 1}, 50, true}, {V{0, 0, 0}, 5, false}, {V{}, 5, false},
        {V{2, 4, 0}, 2, false},  {V{-2, 2, 0}, 2, false}, {V{3, 6, 9}, 2, true},  {V{3, 6, 9}, 3, false},
        {V{0, 0, 5}, 5, false},  {V{0, 0, 5}, 3, true},   {V{0, 0, 5}, 4, false}, {V{7927, 0, 0}, 8000, true},
    };
    for (const Case& c : cases) EXPECT_EQ(mg::co_prime(c.v, c.imax), c.expected);
}

// Each element is divided by the common factor f with its sign kept, and f is 1 when nothing
// divides out; 15854 = 2·7927 and 23781 = 3·7927 keep their common factor 7927, which is larger
// than primes[999].
TEST(IntegerArithmetic, CommonFactorsDividedOut) {
    using V = std::vector<int>;
    struct Case { V v; V cop; int f; };
    const Case cases[] = {
        {V{4, 6, 0}, V{2, 3, 0}, 2},       {V{-6, 9, 0}, V{-2, 3, 0}, 3}, {V{12, -18, 30}, V{2, -3, 5}, 6},
        {V{0, 0, 6}, V{0, 0, 1}, 6},       {V{5}, V{1}, 5},               {V{0, 0, -1}, V{0, 0, -1}, 1},
        {V{0, 0, 0}, V{0, 0, 0}, 1},       {V{15854, 23781}, V{15854, 23781}, 1}, {V{}, V{}, 1},
    };
    for (const Case& c : cases) {
        // Both outputs start at -7, so an element or factor left unwritten fails the comparison.
        V cop(c.v.size(), -7);
        int f = -7;
        mg::co_prime_vector(c.v, cop, &f);
        EXPECT_EQ(cop, c.cop);
        EXPECT_EQ(f, c.f);
    }
    V cop(3);
    mg::co_prime_vector(V{8, 12, 4}, cop);  // without the factor
    EXPECT_EQ(cop, (V{2, 3, 1}));
}
