// The fills of the settings catalogue and of the Wyckoff table, which every
// space-group construction runs, against a plain copy of the same bytes.
// Compare the times of one run: each fill should stay within twice the copy.
#include "zept_sym_table.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace st = zept::symmetry_tables;

namespace {

template <class Row, std::size_t N>
void copy_bytes(benchmark::State& state, const std::array<Row, N>& rows) {
    std::vector<unsigned char> target(sizeof rows);
    for (auto _ : state) {
        std::memcpy(target.data(), rows.data(), sizeof rows);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

template <class Row>
void fill(benchmark::State& state, std::vector<Row>& table, void (*set)()) {
    set();
    for (auto _ : state) {
        set();
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
}

void BM_set_spgr_info(benchmark::State& state) { fill(state, st::spgr_info, st::set_spgr_info); }
void BM_copy_spgr_info_bytes(benchmark::State& state) { copy_bytes(state, st::detail::spgr_info_rows); }
void BM_set_wyckoff_info(benchmark::State& state) { fill(state, st::wyckoff_info, st::set_wyckoff_info); }
void BM_copy_wyckoff_info_bytes(benchmark::State& state) { copy_bytes(state, st::detail::wyckoff_info_rows); }

}  // namespace

BENCHMARK(BM_set_spgr_info);
BENCHMARK(BM_copy_spgr_info_bytes);
BENCHMARK(BM_set_wyckoff_info);
BENCHMARK(BM_copy_wyckoff_info_bytes);
