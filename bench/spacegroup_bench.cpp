// set_spacegroup over the 612 settings of the catalogue, from their
// Hermann-Mauguin symbols as the programs call it.  One iteration builds all
// 612 groups; per_group, the mean time of one construction, must stay below
// 50 microseconds.  The reference is what every construction spends before
// it looks at its symbol: the fills of the two catalogues and the reset of
// the record; the ratio of the two per_group times is the cost of the
// construction itself.
//
// BM_identify_vs_hall times, in one run and pass by pass, the construction
// of each setting from its Hall symbol and the identification of the same
// group built from its operators (its catalogue row, symbols and Wyckoff
// positions, on a copy of the record as the operator routes leave it, the
// copy itself not timed);
// identify_over_hall, the ratio of the two, must stay at or below 1.
// BM_identify_other_settings_vs_hall does the same for settings away from
// the catalogue: each type's reference setting with its axes turned and its
// origin moved, identified from its operators (its type, the Hall symbol
// with the change of basis, the positions carried into it), against the
// construction of the same setting from that Hall symbol
// (identify_over_hall, at or below 1), and, for scale, against the
// construction of the reference setting from its own symbol
// (identify_over_reference_hall): orbits in a setting whose points have
// translations in every coordinate take longer to write.
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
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

// Thread CPU time.
std::chrono::nanoseconds thread_now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The group built from a Hall symbol, its time added to `time`.
void timed_hall(const std::string& hall, cs::Space_Group_Type& g, std::chrono::nanoseconds& time) {
    const auto t0 = thread_now();
    cs::set_spacegroup(hall, g, std::nullopt, std::nullopt, "HAL");
    benchmark::DoNotOptimize(g.multiplicity);
    time += thread_now() - t0;
}

// A copy of a group identified, the identification's time added to `time`.
void timed_identify(const cs::Space_Group_Type& from_ops, cs::Space_Group_Type& g, std::chrono::nanoseconds& time) {
    g = from_ops;
    const auto t0 = thread_now();
    cs::detail::identify_setting(g);
    benchmark::DoNotOptimize(g.number);
    time += thread_now() - t0;
}

// Microseconds per group, and a ratio of times.
double per_group(std::chrono::nanoseconds time, double groups) {
    return std::chrono::duration<double, std::micro>(time).count() / groups;
}
double ratio(std::chrono::nanoseconds a, std::chrono::nanoseconds b) {
    return std::chrono::duration<double>(a).count() / std::chrono::duration<double>(b).count();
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

void BM_identify_vs_hall(benchmark::State& state) {
    st::set_spgr_info();
    std::vector<std::string> halls;
    std::vector<cs::Space_Group_Type> from_ops;
    for (const auto& row : st::spgr_info) {
        halls.emplace_back(row.hall_symbol.trimmed());
        cs::Space_Group_Type g;
        cs::set_spacegroup(halls.back(), g, std::nullopt, std::nullopt, "HAL");
        std::vector<zept::Text<40>> ops(g.op_symbols.begin(), g.op_symbols.begin() + g.multiplicity);
        cs::set_spacegroup("", g, zept::CTextSpan(ops), static_cast<int>(ops.size()), "GEN");
        from_ops.push_back(g);
    }
    // Thread CPU time, each setting built then identified in turn, so that
    // the load of the machine weighs on both alike.
    std::chrono::nanoseconds hall{}, identify{};
    cs::Space_Group_Type g;
    for (auto _ : state) {
        for (std::size_t k = 0; k < halls.size(); ++k) {
            timed_hall(halls[k], g, hall);
            timed_identify(from_ops[k], g, identify);
        }
        benchmark::ClobberMemory();
    }
    const double groups = static_cast<double>(state.iterations()) * static_cast<double>(halls.size());
    state.counters["hall_us"] = per_group(hall, groups);
    state.counters["identify_us"] = per_group(identify, groups);
    state.counters["identify_over_hall"] = ratio(identify, hall);
}

void BM_identify_other_settings_vs_hall(benchmark::State& state) {
    st::set_spgr_info();
    std::vector<std::string> references, halls;
    std::vector<cs::Space_Group_Type> from_ops;
    const zept::Mat3f turned{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
    const zept::Mat3f same{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const zept::Vec3f origin{1.0F / 12, 1.0F / 6, 1.0F / 4};
    for (int number = 1; number <= st::num_space_groups; ++number) {
        const std::string hall(st::spgr_info[cs::detail::reference_row_of(number)].hall_symbol.trimmed());
        cs::Space_Group_Type g, moved;
        cs::set_spacegroup(hall, g, std::nullopt, std::nullopt, "HAL");
        // Hexagonal axes do not turn into a cell of their lattice.
        cs::similar_transf_sg(turned, origin, g, moved);
        if (cs::err_symm) cs::similar_transf_sg(same, origin, g, moved);
        if (cs::err_symm) continue;
        std::vector<zept::Text<40>> ops(moved.op_symbols.begin(), moved.op_symbols.begin() + moved.multiplicity);
        cs::set_spacegroup("", moved, zept::CTextSpan(ops), static_cast<int>(ops.size()), "GEN");
        if (cs::detail::catalogue_row_of(std::span<const cs::Sym_Op_Type>(moved.ops.data(), ops.size())) >= 0)
            continue;
        references.push_back(hall);
        halls.emplace_back(moved.hall_symbol.trimmed());
        from_ops.push_back(moved);
    }
    std::chrono::nanoseconds reference{}, hall{}, identify{};
    cs::Space_Group_Type g;
    for (auto _ : state) {
        for (std::size_t k = 0; k < halls.size(); ++k) {
            timed_hall(references[k], g, reference);
            timed_hall(halls[k], g, hall);
            timed_identify(from_ops[k], g, identify);
        }
        benchmark::ClobberMemory();
    }
    const double groups = static_cast<double>(state.iterations()) * static_cast<double>(halls.size());
    state.counters["settings"] = static_cast<double>(halls.size());
    state.counters["hall_us"] = per_group(hall, groups);
    state.counters["reference_hall_us"] = per_group(reference, groups);
    state.counters["identify_us"] = per_group(identify, groups);
    state.counters["identify_over_hall"] = ratio(identify, hall);
    state.counters["identify_over_reference_hall"] = ratio(identify, reference);
}

}  // namespace

BENCHMARK(BM_identify_vs_hall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_identify_other_settings_vs_hall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_set_spacegroup_all_settings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fills_and_reset_all_settings)->Unit(benchmark::kMillisecond);
