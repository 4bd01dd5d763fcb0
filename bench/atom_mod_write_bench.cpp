// write_qex of a 20,000-atom structure (half of the atoms anisotropic, every
// value with its s.u.) to a file: the time of one whole file.
#include "zept_atom_mod.hpp"
#include "zept_io.hpp"
#include "zept_symmetry.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace at = zept::atom_typedef;
namespace cm = zept::crystal_metrics;

// Every odd index below gets anisotropic values, so exactly 10,000 of the 20,000 atoms are
// anisotropic.
constexpr int atoms = 20000;

// Built once, as a function-local static in the benchmark, so filling 20,000 atoms is never part
// of the timed loop.
struct Structure {
    cm::Cell_Type cell;
    zept::crystallographic_symmetry::Space_Group_Type spg;
    at::Atom_List_Type list;
    Structure() {
        // The s.u. of the cell lengths and angles go in by pointer; alpha and gamma get zero s.u.
        // because they are fixed at 90 degrees.
        const zept::Vec3f scell{0.0012F, 0.0004F, 0.0011F}, sang{0.0F, 0.012F, 0.0F};
        cm::set_crystal_cell({24.2345F, 15.4321F, 37.8901F}, {90.0F, 105.123F, 90.0F}, cell, std::nullopt, &scell,
                             &sang);
        spg.hm_symbol = "P 1 21/c 1";
        at::allocate_atom_list(atoms, list);
        unsigned seed = 12345;
        // A linear congruential step from the fixed seed 12345 makes every run write the same
        // values: bits 8 to 23 of the seed, scaled by 1/65536, give a value in [lo, hi); for
        // example, 0x8000 gives the midpoint.
        const auto next = [&seed](float lo, float hi) {
            seed = seed * 1103515245u + 12345u;
            return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xFFFFu) / 65536.0F;
        };
        for (int i = 0; i < atoms; ++i) {
            at::Atom_Type& a = list.atoms[static_cast<std::size_t>(i)];
            char label[12];
            std::snprintf(label, sizeof label, "C%d", i + 1);
            a.label = label;
            a.chem_symbol = "C";
            for (std::size_t k = 0; k < 3; ++k) {
                a.x[k] = next(-1.0F, 1.0F);
                a.x_std[k] = next(0.00001F, 0.003F);
            }
            a.biso = next(0.5F, 6.0F);
            a.biso_std = next(0.01F, 0.3F);
            a.occ = 1.0F;
            // i = 1, 3, ..., 19999: half of the atoms; the others keep only biso.
            if (i % 2 == 1) {
                a.thermal_type = "aniso";
                a.u_type = "beta";
                for (std::size_t k = 0; k < 6; ++k) {
                    // The first three terms are the diagonal and stay positive; the last three are
                    // cross terms and may be negative.
                    a.u[k] = k < 3 ? next(0.0001F, 0.003F) : next(-0.0005F, 0.0005F);
                    a.u_std[k] = next(0.000001F, 0.00005F);
                }
            }
        }
    }
};

void BM_WriteQex20000Atoms(benchmark::State& state) {
    static const Structure s;
    // The process id in the name keeps runs started at the same time from writing the same file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zept_write_qex_bench_" + std::to_string(::getpid()) + ".qex"))
            .string();
    constexpr int unit = 41;
    // Each iteration opens with replace, writes the whole file and closes the unit, so the cost of
    // closing is timed as well.
    for (auto _ : state) {
        zept::io::open_file(unit, path, zept::io::Access::replace);
        at::write_qex(unit, s.cell, s.spg, s.list, "bench");
        zept::io::close_unit(unit);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteQex20000Atoms)->Unit(benchmark::kMillisecond);

}  // namespace
