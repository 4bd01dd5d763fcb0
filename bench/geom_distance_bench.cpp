// The distance search of structure checking: a P 21/c structure of 250 atoms
// in the asymmetric unit (1,000 in the cell) and a 3.5 angstrom limit, through
// the library's search (distance table, coordination table) and through the
// exhaustive loops it stands for.  With ZEPT_GEOM_BENCH_STRUCTURE set, the
// structure is also written there (cell, then x y z per atom) for
// bench/geom_distance_gemmi.py, which compares it with gemmi's neighbour
// search in the same run.
#include "../tests/support/geom_literal_search.hpp"
#include "zept_geom_calc.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace gc = zept::geometry_calc;

namespace {

constexpr float dmax = 3.5F;

struct Structure {
    zept::crystal_metrics::Cell_Type cell;
    zept::crystallographic_symmetry::Space_Group_Type spg;
    zept::atom_typedef::Atom_List_Type atoms;
};

const Structure& structure() {
    static const Structure s = [] {
        Structure s;
        zept::crystal_metrics::set_crystal_cell({24.0F, 26.0F, 29.5F}, {90.0F, 95.0F, 90.0F}, s.cell, "A");
        zept::crystallographic_symmetry::set_spacegroup("P 21/c", s.spg);
        zept::atom_typedef::allocate_atom_list(250, s.atoms);
        std::uint64_t r = 12345;
        auto uniform = [&r] {
            r = r * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<float>((r >> 33) % 1000000) / 1000000.0F;
        };
        for (int i = 0; i < 250; ++i) {
            auto& at = s.atoms.atoms[static_cast<std::size_t>(i)];
            at.label = std::string("C").append(std::to_string(i + 1));
            at.x = {uniform(), uniform(), uniform()};
        }
        if (const char* path = std::getenv("ZEPT_GEOM_BENCH_STRUCTURE")) {
            std::ofstream out(path);
            out.precision(9);
            out << "24.0 26.0 29.5 90.0 95.0 90.0 P 1 21/c 1\n";
            for (const auto& at : s.atoms.atoms) out << at.x[0] << ' ' << at.x[1] << ' ' << at.x[2] << '\n';
        }
        return s;
    }();
    return s;
}

int neighbours() {
    int n = 0;
    for (int i = 0; i < gc::coord_info.natoms; ++i) n += gc::coord_info.neighbour_count[static_cast<std::size_t>(i)];
    return n;
}

void BM_distance_table(benchmark::State& state) {
    const Structure& s = structure();
    for (auto _ : state) gc::calc_dist_angle(dmax, 0.0F, s.cell, s.spg, s.atoms);
    state.counters["neighbours"] = neighbours();
}

void BM_coordination_table(benchmark::State& state) {
    const Structure& s = structure();
    int cap = 0;
    gc::allocate_coordination_type(250, s.spg.multiplicity, dmax, cap);
    for (auto _ : state) gc::set_tdist_coordination(cap, dmax, s.cell, s.spg, s.atoms);
    state.counters["neighbours"] = neighbours();
}

// The loops over the translations -n..n, n the nearest integer of
// dmax / a + 1: the cost of the exhaustive search.  That range misses the
// neighbours whose image lies two cells away (44 of the 2,524 here, all near
// an inversion centre on a cell edge), which the library's search and gemmi's
// find.
void BM_distance_table_exhaustive_loops(benchmark::State& state) {
    const Structure& s = structure();
    std::vector<zept::Vec3f> x;
    for (const auto& at : s.atoms.atoms) x.push_back(at.x);
    geom_literal::Search p;
    p.nops = s.spg.centre_code == 2 ? 2 * s.spg.num_reduced_ops : s.spg.num_reduced_ops;
    p.nlat = s.spg.num_lattice_points;
    for (int a = 0; a < 3; ++a) p.range[a] = static_cast<int>(std::lround(dmax / s.cell.cell[a] + 1.0F));
    int n = 0;
    for (auto _ : state) {
        const auto rows = geom_literal::search(dmax, s.cell, s.spg, x, x, p);
        n = 0;
        for (const auto& r : rows) n += static_cast<int>(r.size());
        benchmark::DoNotOptimize(n);
    }
    state.counters["neighbours"] = n;
}

}  // namespace

BENCHMARK(BM_distance_table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_coordination_table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_distance_table_exhaustive_loops)->Unit(benchmark::kMillisecond);
