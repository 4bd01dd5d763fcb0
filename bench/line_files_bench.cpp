// Whole-file reads: number_lines followed by reading_lines into 132-character
// lines, on a 50 MB text file, against two references measured in the same
// run: a raw read that only counts line feeds, and one pass of std::getline.
// Compare the bytes_per_second columns.
#include "zept_string_util.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t file_bytes = 50u << 20;

// Lines of 20 to 120 characters, like a CIF or a reflection list, in a
// file made once and removed when the benchmarks end (by the destructor of
// the static object, which runs after the path it holds is complete).
struct Bench_File {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("zept_line_files_bench_" + std::to_string(::getpid()) + ".txt"))
                           .string();
    Bench_File() {
        std::ofstream out(path, std::ios::binary);
        std::string line;
        std::size_t written = 0;
        unsigned seed = 12345;
        while (written < file_bytes) {
            seed = seed * 1103515245u + 12345u;
            const std::size_t len = 20 + (seed >> 16) % 101;
            line.assign(len, ' ');
            for (std::size_t k = 0; k < len; ++k) line[k] = static_cast<char>('0' + (k * 7 + seed) % 43);
            line += '\n';
            out << line;
            written += line.size();
        }
    }
    ~Bench_File() { std::remove(path.c_str()); }
};

const std::string& bench_file() {
    static const Bench_File file;
    return file.path;
}

std::int64_t size_of(const std::string& path) { return static_cast<std::int64_t>(std::filesystem::file_size(path)); }

void BM_NumberLinesAndReadingLines(benchmark::State& state) {
    const std::string& path = bench_file();
    // The caller allocates the line array once it knows the count; that
    // allocation (page faults of 100 MB of lines) is not the readers' cost.
    int count = 0;
    zept::string_utilities::number_lines(path, count);
    std::vector<zept::Text<132>> lines(static_cast<std::size_t>(count));
    for (auto _ : state) {
        int n = 0;
        zept::string_utilities::number_lines(path, n);
        zept::string_utilities::reading_lines(path, n, lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(state.iterations() * size_of(path));
}

void BM_ReferenceRawCount(benchmark::State& state) {
    const std::string& path = bench_file();
    std::vector<char> buf(1u << 20);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::size_t lines = 0;
        std::size_t k;
        while ((k = std::fread(buf.data(), 1, buf.size(), f)) > 0)
            for (const char* p = buf.data(); (p = static_cast<const char*>(std::memchr(p, '\n', buf.data() + k - p)));
                 ++p)
                ++lines;
        std::fclose(f);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * size_of(path));
}

// One pass of std::getline into a reused string, each line copied into the
// same preallocated array.
void BM_ReferenceGetline(benchmark::State& state) {
    const std::string& path = bench_file();
    int count = 0;
    zept::string_utilities::number_lines(path, count);
    std::vector<zept::Text<132>> lines(static_cast<std::size_t>(count));
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        std::size_t i = 0;
        while (std::getline(in, line) && i < lines.size()) lines[i++] = line;
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(state.iterations() * size_of(path));
}

}  // namespace

BENCHMARK(BM_NumberLinesAndReadingLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceRawCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceGetline)->Unit(benchmark::kMillisecond);
