// Eigen-decomposition of a 200 x 200 symmetric matrix, with and without the
// eigenvectors.  The matrix is read from the raw single-precision file named
// by ZEPT_EIGEN_MATRIX (bench/eigen_timing.py writes it and times LAPACK on
// the same matrix), or made from a fixed seed when that is not set.
#include "zept_math_gen.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>

namespace {

namespace mg = zept::math_general;

constexpr std::size_t order = 200;

const mg::Matrix<float>& matrix() {
    static const mg::Matrix<float> a = [] {
        mg::Matrix<float> m(order, order);
        if (const char* path = std::getenv("ZEPT_EIGEN_MATRIX")) {
            std::ifstream in(path, std::ios::binary);
            in.read(reinterpret_cast<char*>(m.v.data()), static_cast<std::streamsize>(m.v.size() * sizeof(float)));
            if (!in) std::abort();
            return m;
        }
        std::mt19937 rng(200);
        std::normal_distribution<float> value;
        for (std::size_t i = 0; i < order; ++i)
            for (std::size_t j = 0; j <= i; ++j) m(i, j) = m(j, i) = value(rng);
        return m;
    }();
    return a;
}

void BM_DiagonalizeSymmWithVectors(benchmark::State& state) {
    const auto& a = matrix();
    std::vector<float> w(order);
    mg::Matrix<float> v(order, order);
    for (auto _ : state) {
        mg::diagonalize_symm(a.view(), static_cast<int>(order), w, v.view());
        benchmark::DoNotOptimize(v.v.data());
    }
}

void BM_DiagonalizeSymmValuesOnly(benchmark::State& state) {
    const auto& a = matrix();
    std::vector<float> w(order);
    for (auto _ : state) {
        mg::diagonalize_symm(a.view(), static_cast<int>(order), w);
        benchmark::DoNotOptimize(w.data());
    }
}

BENCHMARK(BM_DiagonalizeSymmWithVectors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiagonalizeSymmValuesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
