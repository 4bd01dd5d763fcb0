// Reading design.m: the free-form reader of the design matrix against the
// bare reading of the same records (the floor set by the file layer), on a
// design matrix of 4,000 observations by 400 parameters.
#include "zelmor.hpp"

#include "zept_io.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

constexpr int nref = 3990;
constexpr int nrestr = 10;
constexpr int npar = 400;

// A design.m in CRYSTALS' layout in a scratch directory, made once; the
// benchmarks run in that directory.
std::uintmax_t prepare() {
    static std::uintmax_t size = [] {
        const auto dir = std::filesystem::temp_directory_path() / "zelmor-design-bench";
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        std::ofstream out("design.m", std::ios::binary);
        std::mt19937 rng(400);
        std::normal_distribution<double> value(0.0, 300.0);
        char buf[32];
        out << "a=[\r\n";
        for (int i = 0; i < nref; ++i) {
            out << " %   1   2   3\r\n";
            for (int k = 0; k < npar; ++k) {
                std::snprintf(buf, sizeof buf, "%16.8G", value(rng));
                out << buf << ((k + 1) % 5 == 0 || k + 1 == npar ? (k + 1 == npar ? "\r\n" : " ...\r\n") : "");
            }
        }
        for (int i = 0; i < nrestr; ++i) {
            for (int k = 0; k < npar; ++k) out << "   0.0000000     ...\r\n";
            out << " % restraint\r\n";
        }
        out << "];\r\n";
        out.close();
        return std::filesystem::file_size("design.m");
    }();
    return size;
}

void BM_ReadDesignMatrix(benchmark::State& state) {
    const auto bytes = prepare();
    zept::zelmor::Design_Matrix_Type a;
    a.allocate(nref + nrestr, npar);
    for (auto _ : state) {
        zept::zelmor::read_design_dot_m(npar, nref, nrestr, a);
        benchmark::DoNotOptimize(a.v.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ReadRecordsOnly(benchmark::State& state) {
    const auto bytes = prepare();
    std::string record;
    for (auto _ : state) {
        zept::io::open_file(11, "design.m", zept::io::Access::read);
        std::size_t total = 0;
        while (zept::io::try_read_record(11, record) == zept::io::iostat_ok) total += record.size();
        zept::io::close_unit(11);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

BENCHMARK(BM_ReadDesignMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecordsOnly)->Unit(benchmark::kMillisecond);

}  // namespace
