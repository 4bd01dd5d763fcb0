// set_spacegroup over the 612 settings of the catalogue, from their
// Hermann-Mauguin symbols as the programs call it.  One iteration builds all
// 612 groups; per_group, the mean time of one construction, must stay below
// 50 microseconds.  The reference is what every construction spends before
// it looks at its symbol: the fills of the two catalogues and the reset of
// the record; the ratio of the two per_group times is the cost of the
// construction itself.
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace cs = zept::crystallographic_symmetry;
namespace st = zept::symmetry_tables;

namespace {

std::vector<std::string> symbols() {
    st::set_spgr_info();
    std::vector<std::string> out;
    for (const auto& row : st::spgr_info) out.emplace_back(row.hm_symbol.trimmed());
    return out;
}

// Items per second, and the time of one construction.
void count_groups(benchmark::State& state, std::size_t groups) {
    state.SetItemsProcessed(state.iterations() * static_cast<long>(groups));
    state.counters["per_group"] = benchmark::Counter(
        static_cast<double>(groups), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_set_spacegroup_all_settings(benchmark::State& state) {
    const auto names = symbols();
    cs::Space_Group_Type g;
    for (auto _ : state) {
        for (const auto& name : names) {
            cs::set_spacegroup(name, g);
            benchmark::DoNotOptimize(g.multiplicity);
        }
        benchmark::ClobberMemory();
    }
    count_groups(state, names.size());
}

void BM_fills_and_reset_all_settings(benchmark::State& state) {
    const auto names = symbols();
    static const cs::Space_Group_Type defaults{};
    cs::Space_Group_Type g;
    for (auto _ : state) {
        for (std::size_t k = 0; k < names.size(); ++k) {
            g = defaults;
            st::set_spgr_info();
            st::set_wyckoff_info();
            benchmark::DoNotOptimize(g.multiplicity);
        }
        benchmark::ClobberMemory();
    }
    count_groups(state, names.size());
}

}  // namespace

BENCHMARK(BM_set_spacegroup_all_settings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fills_and_reset_all_settings)->Unit(benchmark::kMillisecond);
