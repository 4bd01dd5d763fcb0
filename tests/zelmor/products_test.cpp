// The leverage and t-matrix products over blocks of rows give, on every
// instruction set the machine has and for any number of threads, the bits of
// the plain loops in the order the sums are defined.
#include "products.hpp"
#include "thread_count.hpp"
#include "zelmor.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace zept::zelmor;

struct Operands {
    std::size_t nobs = 0;
    std::size_t npar = 0;
    std::vector<float> a;  // rows
    std::vector<float> m;  // columns
};

Operands random_operands(std::size_t nobs, std::size_t npar, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> value(0.0F, 1.0F);
    std::uniform_real_distribution<float> scale(-3.0F, 3.0F);
    Operands x{nobs, npar, std::vector<float>(nobs * npar), std::vector<float>(npar * npar)};
    // Values over several orders of magnitude, so that the order of the sums
    // shows in the last bits.
    for (auto& v : x.a) v = value(rng) * std::pow(10.0F, scale(rng));
    for (auto& v : x.m) v = value(rng) * std::pow(10.0F, scale(rng));
    return x;
}

// C(k,i) = sum over j of M(k,j) A(i,j), a column of M at a time; then
// lev(i) = C(k,i) A(i,k) + lev(i) over k in order.
float plain_leverage(const Operands& x, std::size_t i) {
    std::vector<float> c(x.npar, 0.0F);
    for (std::size_t j = 0; j < x.npar; ++j)
        for (std::size_t k = 0; k < x.npar; ++k) c[k] = c[k] + x.m[j * x.npar + k] * x.a[i * x.npar + j];
    float lev = 0.0F;
    for (std::size_t k = 0; k < x.npar; ++k) lev = c[k] * x.a[i * x.npar + k] + lev;
    return lev;
}

float plain_column_sum(const Operands& x, std::size_t i, std::size_t q) {
    float s = 0.0F;
    for (std::size_t k = 0; k < x.npar; ++k) s = s + x.a[i * x.npar + k] * x.m[q * x.npar + k];
    return s;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Products, EveryInstructionSetGivesThePlainLoopsBits) {
    for (std::size_t npar : {1U, 3U, 4U, 5U, 16U, 17U, 29U, 40U, 53U}) {
        const Operands x = random_operands(203, npar, static_cast<unsigned>(npar));
        const Product_Operands ops{x.a.data(), x.m.data(), npar};
        std::vector<float> lev(x.nobs);
        std::vector<float> t(x.nobs);
        for (std::size_t i = 0; i < x.nobs; ++i) lev[i] = plain_leverage(x, i);
        const std::vector<std::size_t> columns = {npar - 1, 0, npar / 2, 0};
        for (Instruction_Set set : usable_instruction_sets()) {
            // Whole tables, and ranges that start and end inside a block.
            for (auto [first, last] : {std::pair<std::size_t, std::size_t>{0, x.nobs}, {5, 100}, {37, 38}}) {
                std::vector<float> got(last - first, -1.0F);
                leverage_rows(ops, first, last, got.data(), set);
                for (std::size_t i = first; i < last; ++i)
                    ASSERT_TRUE(same_bits(got[i - first], lev[i]))
                        << "npar " << npar << ", set " << static_cast<int>(set) << ", row " << i << ": "
                        << got[i - first] << ", not " << lev[i];
                // Several columns, and the single one of the t of one parameter.
                for (const auto& cols : {columns, std::vector<std::size_t>{npar / 2}}) {
                    std::vector<float> sums((last - first) * cols.size(), -1.0F);
                    column_sums(ops, cols, first, last, sums.data(), set);
                    for (std::size_t i = first; i < last; ++i)
                        for (std::size_t c = 0; c < cols.size(); ++c)
                            ASSERT_TRUE(same_bits(sums[(i - first) * cols.size() + c], plain_column_sum(x, i, cols[c])))
                                << "npar " << npar << ", set " << static_cast<int>(set) << ", row " << i
                                << ", column " << cols[c];
                }
            }
        }
    }
}

TEST(Products, LeveragesAndTMatrixDoNotDependOnTheNumberOfThreads) {
    const Operands x = random_operands(1003, 23, 7);
    Design_Matrix_Type a;
    a.allocate(x.nobs, x.npar);
    a.v.assign(x.a.begin(), x.a.end());
    Normal_Matrix_Type m;
    m.allocate(x.npar);
    m.v = x.m;
    const std::vector<int> params = {3, 23, 3, 1};
    std::vector<Two_Column_Table> results;
    for (int threads : {1, 2, 5}) {
        const zept::test::Thread_Count count(threads);
        Two_Column_Table lev(x.nobs), t(x.nobs), tc(x.nobs);
        get_lev(m, a, lev, 23, 1000, 3);
        make_t_single(7, a, m, lev, t);
        make_t_combined(params, a, m, lev, tc);
        Two_Column_Table all = lev;
        all.insert(all.end(), t.begin(), t.end());
        all.insert(all.end(), tc.begin(), tc.end());
        results.push_back(all);
    }
    for (std::size_t r = 1; r < results.size(); ++r)
        ASSERT_EQ(std::memcmp(results[r].data(), results[0].data(), results[0].size() * sizeof results[0][0]), 0);
}

}  // namespace
