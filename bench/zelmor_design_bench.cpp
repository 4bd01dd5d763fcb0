// Reading the matrix files.  design.m: the reader of the design matrix
// against two references measured in the same run, on a design matrix of
// 4,000 observations by 400 parameters with the spread of values of a real
// one: the exact reader alone, record by record (the path of files that
// leave CRYSTALS' layout), and the bare reading of the same records (the
// floor set by the file layer).  normal0.m: the reader of the inverse normal
// matrix at 400 and at 1,000 parameters, whose rates are the same when the
// time grows with the size of the file.  Compare the bytes_per_second
// columns; run with ZEPT_THREADS=1 for the rate of one core.
#include "free_values.hpp"
#include "zelmor.hpp"

#include "zept_io.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

constexpr int nref = 3990;
constexpr int nrestr = 10;
constexpr int npar = 400;

// A design.m in CRYSTALS' layout in a scratch directory, made once and
// removed when the benchmarks end; they run in that directory.
struct Design_File {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "zelmor-design-bench";
    std::uintmax_t size = 0;

    Design_File() {
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        std::ofstream out("design.m", std::ios::binary);
        std::mt19937 rng(400);
        std::normal_distribution<double> value(0.0, 1.0);
        std::uniform_real_distribution<double> scale(-1.0, 3.0);
        char buf[32];
        out << "a=[\r\n";
        for (int i = 0; i < nref; ++i) {
            out << " %   1   2   3\r\n";
            for (int k = 0; k < npar; ++k) {
                std::snprintf(buf, sizeof buf, "%16.8G", value(rng) * std::pow(10.0, scale(rng)));
                out << buf << ((k + 1) % 5 == 0 || k + 1 == npar ? (k + 1 == npar ? "\r\n" : " ...\r\n") : "");
            }
        }
        for (int i = 0; i < nrestr; ++i) {
            for (int k = 0; k < npar; ++k) out << "   0.0000000     ...\r\n";
            out << " % restraint\r\n";
        }
        out << "];\r\n";
        out.close();
        size = std::filesystem::file_size("design.m");
    }
    ~Design_File() {
        std::error_code ec;
        std::filesystem::current_path(dir.parent_path(), ec);
        std::filesystem::remove_all(dir, ec);
    }
};

std::uintmax_t prepare() {
    static const Design_File file;
    return file.size;
}

void BM_ReadDesignMatrix(benchmark::State& state) {
    const auto bytes = prepare();
    zept::zelmor::Design_Matrix_Type a;
    for (auto _ : state) {
        a.allocate(nref + nrestr, npar);
        zept::zelmor::read_design_dot_m(npar, nref, nrestr, a);
        benchmark::DoNotOptimize(a.v.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ReferenceExactReader(benchmark::State& state) {
    const auto bytes = prepare();
    std::ifstream in("design.m", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    zept::zelmor::Design_Matrix_Type a;
    a.allocate(nref + nrestr, npar);
    for (auto _ : state) {
        zept::zelmor::Free_Value_Reader r;
        r.text = text;
        r.file = "design.m";
        r.skip_record();
        for (int i = 1; i <= nref; ++i) {
            r.skip_record();
            for (int k = 0; k < npar; k += 5) r.read(a.row(static_cast<std::size_t>(i)) + k, 5);
        }
        for (int i = nref + 1; i <= nref + nrestr; ++i) {
            for (int k = 0; k < npar; ++k) r.read(a.row(static_cast<std::size_t>(i)) + k, 1);
            r.skip_record();
        }
        benchmark::DoNotOptimize(a.v.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ReferenceRecordsOnly(benchmark::State& state) {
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

// normal0.m of n parameters in the directory of design.m; its size.
std::uintmax_t write_normal_matrix(int n) {
    prepare();
    std::ofstream out("normal0.m", std::ios::binary);
    std::mt19937 rng(static_cast<unsigned>(n));
    std::normal_distribution<double> value(0.0, 1.0);
    char buf[32];
    out << "%  " << n << "\r\nVC={};\r\nVC{length(VC)+1} = [\r\n";
    for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= n; ++k) {
            std::snprintf(buf, sizeof buf, "%16.8G", value(rng));
            out << buf;
            if (k == n) {
                out << (i == n ? "];\r\n" : ";\r\n");
            } else if (k == 5 || (k > 5 && (k - 5) % 6 == 0)) {
                out << "...\r\n";
            }
        }
    out << "VC=collectBlocks(VC);\r\n";
    out.close();
    return std::filesystem::file_size("normal0.m");
}

void BM_ReadNormalMatrix(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto bytes = write_normal_matrix(n);
    zept::zelmor::Normal_Matrix_Type m;
    m.allocate(static_cast<std::size_t>(n));
    for (auto _ : state) {
        zept::zelmor::read_inm(n, m);
        benchmark::DoNotOptimize(m.v.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

BENCHMARK(BM_ReadDesignMatrix)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferenceExactReader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferenceRecordsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadNormalMatrix)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
