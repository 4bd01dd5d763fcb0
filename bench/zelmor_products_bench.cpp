// The leverage and t products of zelmor, 20,000 observations by 400
// parameters, against the plain loops of the same sums measured in the same
// run: a column of M at a time over eight rows, vectorised by the compiler
// along the column (the products as they were before the row tiles), and for
// t the dot product of one row at a time.  Both give the same bits.  Run with
// ZEPT_THREADS=1 for the rate of one core (the products share their rows among
// the machine's threads otherwise); compare items_per_second (the
// multiplications and additions of the sums, per second).
#include "products.hpp"
#include "zelmor.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr std::size_t nobs = 20000;
constexpr std::size_t npar = 400;

struct Operands {
    zept::zelmor::Design_Matrix_Type a;
    zept::zelmor::Normal_Matrix_Type m;
    zept::zelmor::Two_Column_Table lev;
    Operands() : lev(nobs) {
        std::mt19937 rng(400);
        std::normal_distribution<float> value(0.0F, 1.0F);
        a.allocate(nobs, npar);
        m.allocate(npar);
        for (auto& v : a.v) v = value(rng);
        for (auto& v : m.v) v = value(rng);
    }
};

const Operands& operands() {
    static const Operands x;
    return x;
}

// The previous products: C(:,i) = M A(i,:)^T for eight rows, a column of M at
// a time, then the leverage of each row.
#if defined(__x86_64__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void accumulate_columns(const float* __restrict m, std::size_t np, const float* const* a, std::size_t count,
                        float* __restrict c) {
    std::fill(c, c + count * np, 0.0F);
    for (std::size_t j = 0; j < np; ++j) {
        const float* __restrict mj = m + j * np;
        for (std::size_t r = 0; r < count; ++r) {
            const float arj = a[r][j];
            float* __restrict cr = c + r * np;
            for (std::size_t k = 0; k < np; ++k) cr[k] = cr[k] + mj[k] * arj;
        }
    }
}

void plain_leverages(const Operands& x, std::vector<float>& lev) {
    std::vector<float> c(8 * npar);
    for (std::size_t i = 0; i < nobs; i += 8) {
        const std::size_t count = std::min<std::size_t>(8, nobs - i);
        const float* a[8];
        for (std::size_t r = 0; r < count; ++r) a[r] = x.a.row(i + r + 1);
        accumulate_columns(x.m.v.data(), npar, a, count, c.data());
        for (std::size_t r = 0; r < count; ++r) {
            float s = 0.0F;
            for (std::size_t k = 0; k < npar; ++k) s = c[r * npar + k] * a[r][k] + s;
            lev[i + r] = s;
        }
    }
}

void BM_Leverages(benchmark::State& state) {
    const Operands& x = operands();
    zept::zelmor::Two_Column_Table lev(nobs);
    for (auto _ : state) {
        zept::zelmor::get_lev(x.m, x.a, lev, npar, nobs - 10, 10);
        benchmark::DoNotOptimize(lev.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2 * nobs * npar * (npar + 1)));
}

void BM_LeveragesPlainLoops(benchmark::State& state) {
    const Operands& x = operands();
    std::vector<float> lev(nobs);
    for (auto _ : state) {
        plain_leverages(x, lev);
        benchmark::DoNotOptimize(lev.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2 * nobs * npar * (npar + 1)));
}

void BM_TOfOneParameter(benchmark::State& state) {
    const Operands& x = operands();
    zept::zelmor::Two_Column_Table t(nobs);
    for (auto _ : state) {
        zept::zelmor::make_t_single(1, x.a, x.m, x.lev, t);
        benchmark::DoNotOptimize(t.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2 * nobs * npar));
}

void BM_TOfOneParameterPlainLoops(benchmark::State& state) {
    const Operands& x = operands();
    std::vector<float> t(nobs);
    for (auto _ : state) {
        const float* mp = x.m.col(1);
        for (std::size_t i = 0; i < nobs; ++i) {
            const float* a = x.a.row(i + 1);
            float s = 0.0F;
            for (std::size_t k = 0; k < npar; ++k) s = s + a[k] * mp[k];
            t[i] = s;
        }
        benchmark::DoNotOptimize(t.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2 * nobs * npar));
}

}  // namespace

BENCHMARK(BM_Leverages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LeveragesPlainLoops)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TOfOneParameter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TOfOneParameterPlainLoops)->Unit(benchmark::kMillisecond)->UseRealTime();
