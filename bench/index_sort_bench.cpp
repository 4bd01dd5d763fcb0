// The index sort of 10^6 single-precision keys against std::stable_sort of
// an index array by the same keys (the same task: a permutation, keys not
// moved) and of the keys themselves, on distinct keys and on keys with many
// ties.  Compare the times of one run: sort_r should stay within twice the
// index stable_sort.
#include "zept_math_gen.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr int n_keys = 1'000'000;

// distinct = 0: uniform random reals; otherwise that many distinct values.
std::vector<float> make_keys(int distinct) {
    std::mt19937 gen(42);
    std::vector<float> keys(n_keys);
    std::uniform_real_distribution<float> u(-1000.0f, 1000.0f);
    std::uniform_int_distribution<int> pick(0, std::max(distinct - 1, 0));
    for (float& k : keys) k = distinct ? 0.25f * static_cast<float>(pick(gen)) : u(gen);
    return keys;
}

void BM_sort_r(benchmark::State& state) {
    const std::vector<float> keys = make_keys(static_cast<int>(state.range(0)));
    std::vector<int> indx(n_keys);
    for (auto _ : state) {
        zept::math_general::sort_r(keys, n_keys, indx);
        benchmark::DoNotOptimize(indx.data());
    }
}

void BM_stable_sort_index(benchmark::State& state) {
    const std::vector<float> keys = make_keys(static_cast<int>(state.range(0)));
    std::vector<int> indx(n_keys);
    for (auto _ : state) {
        std::iota(indx.begin(), indx.end(), 0);
        std::stable_sort(indx.begin(), indx.end(), [&](int a, int b) { return keys[a] < keys[b]; });
        benchmark::DoNotOptimize(indx.data());
    }
}

void BM_stable_sort_keys(benchmark::State& state) {
    const std::vector<float> keys = make_keys(static_cast<int>(state.range(0)));
    std::vector<float> work(n_keys);
    for (auto _ : state) {
        std::copy(keys.begin(), keys.end(), work.begin());
        std::stable_sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
}

}  // namespace

// Argument: 0 for distinct keys, else the number of distinct values.
BENCHMARK(BM_sort_r)->Arg(0)->Arg(1000)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stable_sort_index)->Arg(0)->Arg(1000)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stable_sort_keys)->Arg(0)->Arg(1000)->Arg(10)->Unit(benchmark::kMillisecond);
