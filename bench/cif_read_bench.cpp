// Reading a large CIF: 20,000 sites in P 21/c with an anisotropic loop, in
// the layout SHELXL writes, through the dispatcher (file to lines, then the
// CIF structure builder) and through the builder on lines already read.  The
// file is written to ZEPT_CIF_BENCH_FILE when set (else to a temporary
// file), so that bench/cif_read_gemmi.py can time gemmi reading the same file
// in the same run.
#include "zept_form_cif.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ff = zept::io_formats;

namespace {

// Both benchmarks check after their loops that exactly this many sites were read.
constexpr int sites = 20000;

const std::string& cif_file() {
    // The lambda runs once, on the first call, and every later caller gets the same path without
    // rewriting the file.
    static const std::string path = [] {
        const char* env = std::getenv("ZEPT_CIF_BENCH_FILE");
        // With no environment variable set, the name has no process id, so runs started at the
        // same time share one file.
        std::string p = env ? env : (std::filesystem::temp_directory_path() / "zept_cif_read_bench.cif").string();
        std::ofstream out(p);
        std::uint64_t r = 12345;
        // A 64-bit linear congruential step; the high bits (shift 33) modulo 10^6 give values in
        // [0, 1) in steps of 10^-6.
        auto uniform = [&r] {
            r = r * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<double>((r >> 33) % 1000000) / 1000000.0;
        };
        char line[200];
        // The header holds the cell with s.u., both symbol forms and the four operators of P 21/c,
        // then the 15 column names of the atom_site loop.
        out << "data_large\n_audit_creation_method            SHELXL-2018/3\n"
               "_cell_length_a                    60.1234(5)\n_cell_length_b                    61.2345(6)\n"
               "_cell_length_c                    62.3456(7)\n_cell_angle_alpha                 90\n"
               "_cell_angle_beta                  101.234(1)\n_cell_angle_gamma                 90\n"
               "_space_group_name_H-M_alt         'P 1 21/c 1'\n_space_group_name_Hall           '-P 2ybc'\n"
               "loop_\n _space_group_symop_operation_xyz\n 'x, y, z'\n '-x, y+1/2, -z+1/2'\n '-x, -y, -z'\n"
               " 'x, -y-1/2, z-1/2'\n\nloop_\n _atom_site_label\n _atom_site_type_symbol\n _atom_site_fract_x\n"
               " _atom_site_fract_y\n _atom_site_fract_z\n _atom_site_U_iso_or_equiv\n _atom_site_adp_type\n"
               " _atom_site_occupancy\n _atom_site_site_symmetry_order\n _atom_site_calc_flag\n"
               " _atom_site_refinement_flags_posn\n _atom_site_refinement_flags_adp\n"
               " _atom_site_refinement_flags_occupancy\n _atom_site_disorder_assembly\n"
               " _atom_site_disorder_group\n";
        for (int i = 1; i <= sites; ++i) {
            // Each row has 15 fields to match the header, and the s.u. digits cycle with i: for i
            // = 10, x gets (2), y (4), z (1) and U (3).
            std::snprintf(line, sizeof line, "C%d C %.5f(%d) %.5f(%d) %.5f(%d) %.4f(%d) Uani 1 1 d . . . . .\n", i,
                          uniform(), 1 + i % 9, uniform(), 1 + i % 7, uniform(), 1 + i % 5, 0.01 + 0.05 * uniform(),
                          1 + i % 8);
            out << line;
        }
        // The aniso labels repeat C1 to C20000 in the same order; the diagonal U lie in 0.01 to
        // 0.06, the off-diagonal ones in -0.001 to 0.001.
        out << "\nloop_\n _atom_site_aniso_label\n _atom_site_aniso_U_11\n _atom_site_aniso_U_22\n"
               " _atom_site_aniso_U_33\n _atom_site_aniso_U_23\n _atom_site_aniso_U_13\n _atom_site_aniso_U_12\n";
        for (int i = 1; i <= sites; ++i) {
            std::snprintf(line, sizeof line, "C%d %.4f(%d) %.4f(%d) %.4f(%d) %.4f(%d) %.4f(%d) %.4f(%d)\n", i,
                          0.01 + 0.05 * uniform(), 1 + i % 9, 0.01 + 0.05 * uniform(), 1 + i % 7,
                          0.01 + 0.05 * uniform(), 1 + i % 5, 0.002 * uniform() - 0.001, 1 + i % 3,
                          0.002 * uniform() - 0.001, 1 + i % 4, 0.002 * uniform() - 0.001, 1 + i % 6);
            out << line;
        }
        out << "\n_refine_ls_goodness_of_fit_ref    1.043\n";
        return p;
    }();
    return path;
}

// Its members receive the read and are reused across iterations, so each read fills the same
// objects.
struct Structure {
    zept::crystal_metrics::Cell_Type cell;
    zept::crystallographic_symmetry::Space_Group_Type spg;
    zept::atom_typedef::Atom_List_Type atoms;
};

void BM_cif_file(benchmark::State& state) {
    const std::string& file = cif_file();
    Structure s;
    for (auto _ : state) {
        // The dispatcher goes from the file name to lines to the structure on each iteration, so
        // file input is timed.
        ff::readn_set_xtal_structure_split(file, s.cell, s.spg, s.atoms, "cif");
        benchmark::DoNotOptimize(s.atoms.atoms.data());
    }
    // Only the last iteration's result is checked: a read error or a short site count marks the
    // run failed, not timed as a success.
    if (ff::err_form || s.atoms.natoms != sites) state.SkipWithError("the file did not read");
    state.counters["sites"] = s.atoms.natoms;
}
BENCHMARK(BM_cif_file)->Unit(benchmark::kMillisecond);

void BM_cif_builder_on_lines(benchmark::State& state) {
    // The file is turned into lines once, outside the loop, so only the builder is timed.
    ff::File_List_Type list;
    ff::file_to_filelist(cif_file(), list);
    Structure s;
    for (auto _ : state) {
        // The error flag is reset before each build, so the check below reflects only the last
        // build.
        ff::init_err_form();
        ff::readn_set_xtal_cif(list.line, list.nlines, s.cell, s.spg, s.atoms);
        benchmark::DoNotOptimize(s.atoms.atoms.data());
    }
    if (ff::err_form || s.atoms.natoms != sites) state.SkipWithError("the lines did not read");
}
BENCHMARK(BM_cif_builder_on_lines)->Unit(benchmark::kMillisecond);

}  // namespace
