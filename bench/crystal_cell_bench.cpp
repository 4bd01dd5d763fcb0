// Cost of building a unit-cell record.  The reference is the least a caller
// could do instead: the direct metric tensor from the six constants in double
// precision and its inverse by cofactors, which needs three cosines.  Report
// the ratio of set_crystal_cell to the reference, both measured in one run.
#include "zept_cryst_types.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

namespace cm = zept::crystal_metrics;

namespace {

const zept::Vec3f kCell{5.4312F, 7.1204F, 9.8765F};
const zept::Vec3f kAngles{82.31F, 97.62F, 103.44F};

void BM_set_crystal_cell(benchmark::State& state, const char* frame) {
    cm::Cell_Type cell;
    for (auto _ : state) {
        cm::set_crystal_cell(kCell, kAngles, cell, frame);
        benchmark::DoNotOptimize(cell);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_set_crystal_cell, frame_C, "C");
BENCHMARK_CAPTURE(BM_set_crystal_cell, frame_A, "A");

void BM_reference_metric_and_inverse(benchmark::State& state) {
    double g[3][3], r[3][3];
    for (auto _ : state) {
        zept::Vec3f l = kCell, w = kAngles;
        benchmark::DoNotOptimize(l);
        benchmark::DoNotOptimize(w);
        const double a = l[0], b = l[1], c = l[2];
        const double k = M_PI / 180.0;
        const double ca = std::cos(w[0] * k), cb = std::cos(w[1] * k), cg = std::cos(w[2] * k);
        g[0][0] = a * a, g[1][1] = b * b, g[2][2] = c * c;
        g[0][1] = g[1][0] = a * b * cg;
        g[0][2] = g[2][0] = a * c * cb;
        g[1][2] = g[2][1] = b * c * ca;
        r[0][0] = g[1][1] * g[2][2] - g[1][2] * g[2][1];
        r[0][1] = g[0][2] * g[2][1] - g[0][1] * g[2][2];
        r[0][2] = g[0][1] * g[1][2] - g[0][2] * g[1][1];
        r[1][1] = g[0][0] * g[2][2] - g[0][2] * g[2][0];
        r[1][2] = g[0][2] * g[1][0] - g[0][0] * g[1][2];
        r[2][2] = g[0][0] * g[1][1] - g[0][1] * g[1][0];
        const double det = g[0][0] * r[0][0] + g[0][1] * r[0][1] + g[0][2] * r[0][2];
        for (auto& row : r)
            for (double& x : row) x /= det;
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_reference_metric_and_inverse);

}  // namespace
