// The group transformations on the largest groups: the translationengleiche
// subgroups of P m -3 m (97 subgroups from about 1200 generator sets, each
// a construction from generators), the Hall symbol of every setting of the
// catalogue, and the multiplication table of the 192 operators of F d -3 m.
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace cs = zept::crystallographic_symmetry;
namespace st = zept::symmetry_tables;

namespace {

void BM_t_subgroups_pm3m(benchmark::State& state) {
    cs::Space_Group_Type g;
    cs::set_spacegroup("P m -3 m", g);
    std::vector<cs::Space_Group_Type> subgroups(120);
    int n = 0;
    for (auto _ : state) {
        cs::get_t_subgroups(g, subgroups, n);
        benchmark::DoNotOptimize(n);
    }
    state.counters["subgroups"] = n;
}

void BM_hall_symbol_all_settings(benchmark::State& state) {
    st::set_spgr_info();
    std::vector<cs::Space_Group_Type> groups(st::spgr_info.size());
    for (std::size_t k = 0; k < groups.size(); ++k)
        cs::set_spacegroup(st::spgr_info[k].hall_symbol.trimmed(), groups[k], std::nullopt, std::nullopt, "HAL");
    for (auto _ : state) {
        for (auto& g : groups) cs::get_hallsymb_from_gener(g);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(groups.size()));
}

void BM_mult_table_fd3m_all_ops(benchmark::State& state) {
    cs::Space_Group_Type g;
    cs::set_spacegroup("F d -3 m", g);
    std::vector<int> table(static_cast<std::size_t>(g.multiplicity * g.multiplicity));
    for (auto _ : state) {
        cs::set_spg_mult_table(g, zept::MatView<int>(table.data(), g.multiplicity, g.multiplicity), true);
        benchmark::DoNotOptimize(table.data());
    }
}

}  // namespace

BENCHMARK(BM_t_subgroups_pm3m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hall_symbol_all_settings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_mult_table_fd3m_all_ops)->Unit(benchmark::kMillisecond);
