// The distance search of structure checking at growing sizes: random sites
// in P 21/c at a constant density of about 18 cubic angstrom per atom (250,
// 1,000, 4,000 and 16,000 in the asymmetric unit, four times that in the
// cell) and 1,000 sites in F m -3 m (192 operators), with a 3.5 angstrom
// limit: the distance table alone, and with the angles of its listing
// (written to /dev/null); the table with uncertainties with its listing.  For the 250 sites also the coordination table and
// the exhaustive loops the search stands for.  One atom in P 21/c out to 50,
// 100 and 200 angstrom: the time grows with the neighbours found.  With ZEPT_GEOM_BENCH_STRUCTURE
// set to a directory, each structure is also written there as <name>.txt
// (cell and symbol, then x y z per site) for bench/geom_distance_gemmi.py,
// which compares the searches with gemmi's in the same run.
#include "../tests/support/geom_literal_search.hpp"
#include "zept_geom_calc.hpp"
#include "zept_io.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace gc = zept::geometry_calc;

namespace {

constexpr float dmax = 3.5F;

struct Structure {
    zept::crystal_metrics::Cell_Type cell;
    zept::crystallographic_symmetry::Space_Group_Type spg;
    zept::atom_typedef::Atom_List_Type atoms;
};

// Random sites in a cell of the given constants, written for the gemmi side
// when asked.
Structure make(const std::string& name, const char* symbol, const char* hm_full, int sites, zept::Vec3f len,
               zept::Vec3f ang) {
    Structure s;
    zept::crystal_metrics::set_crystal_cell(len, ang, s.cell, "A");
    zept::crystallographic_symmetry::set_spacegroup(symbol, s.spg);
    zept::atom_typedef::allocate_atom_list(sites, s.atoms);
    std::uint64_t r = 12345;
    auto uniform = [&r] {
        r = r * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<float>((r >> 33) % 1000000) / 1000000.0F;
    };
    for (int i = 0; i < sites; ++i) {
        auto& at = s.atoms.atoms[static_cast<std::size_t>(i)];
        at.label = std::string("C").append(std::to_string(i + 1));
        at.x = {uniform(), uniform(), uniform()};
        at.x_std = {0.0005F, 0.0006F, 0.0007F};
    }
    if (const char* dir = std::getenv("ZEPT_GEOM_BENCH_STRUCTURE")) {
        std::ofstream out(std::string(dir) + "/" + name + ".txt");
        out.precision(9);
        out << len[0] << ' ' << len[1] << ' ' << len[2] << ' ' << ang[0] << ' ' << ang[1] << ' ' << ang[2] << ' '
            << hm_full << '\n';
        for (const auto& at : s.atoms.atoms) out << at.x[0] << ' ' << at.x[1] << ' ' << at.x[2] << '\n';
    }
    return s;
}

// P 21/c with `sites` in the asymmetric unit: the cell of 250 sites scaled
// to keep the density.
const Structure& p21c(int sites) {
    static std::map<int, Structure> built;
    auto it = built.find(sites);
    if (it == built.end()) {
        const float f = std::cbrt(static_cast<float>(sites) / 250.0F);
        it = built.emplace(sites, make("p21c_" + std::to_string(sites), "P 21/c", "P 1 21/c 1", sites,
                                       {24.0F * f, 26.0F * f, 29.5F * f}, {90.0F, 95.0F, 90.0F}))
                 .first;
    }
    return it->second;
}

// F m -3 m with 1,000 sites: 192,000 atoms in the cell at 18 cubic angstrom each.
const Structure& fm3m() {
    static const Structure s = [] {
        const float a = std::cbrt(1000.0F * 192.0F * 18.0F);
        return make("fm3m_1000", "F m -3 m", "F m -3 m", 1000, {a, a, a}, {90.0F, 90.0F, 90.0F});
    }();
    return s;
}

long neighbours() {
    long n = 0;
    for (int i = 0; i < gc::coord_info.natoms; ++i) n += gc::coord_info.neighbour_count[static_cast<std::size_t>(i)];
    return n;
}

void distance_table(benchmark::State& state, const Structure& s) {
    for (auto _ : state) gc::calc_dist_angle(dmax, 0.0F, s.cell, s.spg, s.atoms);
    state.counters["neighbours"] = static_cast<double>(neighbours());
}

// The angles are formed for the listing, which goes to /dev/null.
void distance_angle_listing(benchmark::State& state, const Structure& s) {
    constexpr int unit = 47;
    zept::io::open_file(unit, "/dev/null", zept::io::Access::replace);
    for (auto _ : state) gc::calc_dist_angle(dmax, 3.5F, s.cell, s.spg, s.atoms, unit);
    zept::io::close_unit(unit);
    state.counters["neighbours"] = static_cast<double>(neighbours());
}

// The table with uncertainties and its listing with the angles (to
// /dev/null): the uncertainties' share of the cost.
void BM_distance_sigma_listing(benchmark::State& state) {
    const Structure& s = p21c(static_cast<int>(state.range(0)));
    constexpr int unit = 47;
    zept::io::open_file(unit, "/dev/null", zept::io::Access::replace);
    for (auto _ : state) gc::calc_dist_angle_sigma(dmax, 3.5F, s.cell, s.spg, s.atoms, unit);
    zept::io::close_unit(unit);
    state.counters["neighbours"] = static_cast<double>(neighbours());
}

void BM_distance_table(benchmark::State& state) { distance_table(state, p21c(static_cast<int>(state.range(0)))); }
void BM_distance_angle_listing(benchmark::State& state) {
    distance_angle_listing(state, p21c(static_cast<int>(state.range(0))));
}
void BM_distance_table_fm3m(benchmark::State& state) { distance_table(state, fm3m()); }
void BM_distance_angle_listing_fm3m(benchmark::State& state) { distance_angle_listing(state, fm3m()); }

// One atom in P 21/c, a 10 x 11 x 12 angstrom cell: some 1,600, 12,800 and
// 103,000 neighbours.
void BM_distance_table_one_atom(benchmark::State& state) {
    static const Structure s = make("p21c_one", "P 21/c", "P 1 21/c 1", 1, {10.0F, 11.0F, 12.0F}, {90.0F, 95.0F, 90.0F});
    const float limit = static_cast<float>(state.range(0));
    for (auto _ : state) gc::calc_dist_angle(limit, 0.0F, s.cell, s.spg, s.atoms);
    state.counters["neighbours"] = static_cast<double>(neighbours());
}

void BM_coordination_table(benchmark::State& state) {
    const Structure& s = p21c(250);
    int cap = 0;
    gc::allocate_coordination_type(250, s.spg.multiplicity, dmax, cap);
    for (auto _ : state) gc::set_tdist_coordination(cap, dmax, s.cell, s.spg, s.atoms);
    state.counters["neighbours"] = static_cast<double>(neighbours());
}

// The loops over the translations -n..n, n the nearest integer of
// dmax / a + 1: the cost of the exhaustive search.  That range misses the
// neighbours whose image lies two cells away (44 of the 2,524 here, all near
// an inversion centre on a cell edge), which the library's search and gemmi's
// find.
void BM_distance_table_exhaustive_loops(benchmark::State& state) {
    const Structure& s = p21c(250);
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

BENCHMARK(BM_distance_table)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_distance_angle_listing)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_distance_sigma_listing)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_distance_table_fm3m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_distance_angle_listing_fm3m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_distance_table_one_atom)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_coordination_table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_distance_table_exhaustive_loops)->Unit(benchmark::kMillisecond);
