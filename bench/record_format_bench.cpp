// Writing a 13-column table row with a parsed format against formatting the
// same fields with snprintf, and reading a record of six 16-column reals
// (a row of normal0.m) against strtof on the same fields.  BM_RowRatio and
// BM_ReadRatio report ours/reference as the counter "ratio" (at most 1 is
// the target for writing; reading checks the fields as strtof does not).
#include "zept_io.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace io = zept::io;

namespace {

// The 13 fields match the 13 columns of both formats below: three indices, seven f fields, two g
// fields and a count.
struct Row {
    std::int32_t h, k, l;
    float f[7];
    float g[2];
    std::int32_t n;
};

// The fixed seed makes the same 256 rows on each call, so both writers format identical data.
std::vector<Row> make_rows() {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> hkl(-30, 30);
    std::uniform_real_distribution<float> big(-5000.0F, 5000.0F), small(0.0F, 2.0F), tiny(1e-4F, 1.0F);
    std::vector<Row> rows(256);
    for (Row& r : rows) {
        r.h = hkl(rng);
        r.k = hkl(rng);
        r.l = hkl(rng);
        r.f[0] = big(rng);
        // The scales keep each value within its field: big values up to 5000 fit f10.2, and n
        // below 100,000 fits i6.
        r.f[1] = small(rng) * 10;
        r.f[2] = big(rng);
        r.f[3] = small(rng);
        r.f[4] = big(rng) / 10;
        r.f[5] = small(rng) * 5;
        r.f[6] = small(rng);
        r.g[0] = tiny(rng);
        r.g[1] = big(rng) * 100;
        r.n = static_cast<std::int32_t>(rng() % 100000);
    }
    return rows;
}

// Both formats are parsed or written once, outside the timed loops. Their field widths agree
// column by column (4,4,4,10,8,10,8,9,7,8,12,12,6), so a row is 102 characters plus the newline.
const io::Format row_format("(3i4,f10.2,f8.2,f10.2,f8.4,f9.2,f7.2,f8.3,2g12.4,i6)");
constexpr const char* row_printf = "%4d%4d%4d%10.2f%8.2f%10.2f%8.4f%9.2f%7.2f%8.3f%12.4E%12.4E%6d\n";

// The scratch vector is reused between rows; collect_out takes the scalars and the arrays r.f and
// r.g in field order before format_write adds the row to out.
void write_ours(const Row& r, std::string& out) {
    auto& v = io::detail::out_scratch();
    io::detail::collect_out(v, r.h, r.k, r.l, r.f, r.g, r.n);
    io::format_write(row_format, v, out, "\n");
}

void write_snprintf(const Row& r, std::string& out) {
    char buf[256];
    // snprintf returns the row length; the 256-byte buffer holds the 103-character row.
    const int n = std::snprintf(buf, sizeof buf, row_printf, r.h, r.k, r.l, r.f[0], r.f[1], r.f[2], r.f[3], r.f[4],
                                r.f[5], r.f[6], r.g[0], r.g[1], r.n);
    out.append(buf, static_cast<std::size_t>(n));
}

// The writer is a template argument, so both writers run in the same loop and differ only in the
// call.
template <void (*Write)(const Row&, std::string&)>
void BM_Row(benchmark::State& state) {
    const auto rows = make_rows();
    std::string out;
    out.reserve(1 << 16);
    std::size_t k = 0;
    for (auto _ : state) {
        // Clearing above 60,000 characters keeps out within the 65,536 reserved, so no
        // reallocation falls in the timed loop.
        if (out.size() > 60000) out.clear();
        // The mask 255 cycles through the 256 rows.
        Write(rows[k++ & 255], out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// Both writers run on the same rows in each iteration and their times add up separately; a ratio
// below 1 means the formatted writer was faster.
void BM_RowRatio(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    const auto rows = make_rows();
    std::string out;
    // 131,072 characters hold 512 rows of 103 characters each, so appending never reallocates.
    out.reserve(1 << 17);
    clock::duration ours{}, theirs{};
    for (auto _ : state) {
        out.clear();
        const auto t0 = clock::now();
        for (const Row& r : rows) write_ours(r, out);
        const auto t1 = clock::now();
        for (const Row& r : rows) write_snprintf(r, out);
        const auto t2 = clock::now();
        benchmark::DoNotOptimize(out.data());
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    state.counters["ratio"] = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(theirs).count();
}

// Records of six reals in 16 columns each, as "(6G16.8)" writes them.
std::vector<std::string> make_records() {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0F, 1.0F);
    const io::Format six("(6G16.8)");
    std::vector<std::string> recs(256);
    for (std::string& r : recs) {
        std::array<float, 6> v{};
        for (float& x : v) x = u(rng) * 1000.0F;
        // Each record is six 16-column fields, 96 characters, the layout read_strtof below depends
        // on.
        r = io::format_line(six, v);
    }
    return recs;
}

const io::Format read_format("(6G16.8)");

void read_ours(const std::string& rec, std::array<float, 6>& v) { io::read_text_fmt(rec, read_format, v); }

void read_strtof(const std::string& rec, std::array<float, 6>& v) {
    char field[17];
    for (std::size_t k = 0; k < 6; ++k) {
        // Copying each field into a NUL-terminated buffer stops strtof at column 16 instead of
        // reading on into the next field.
        std::memcpy(field, rec.data() + 16 * k, 16);
        field[16] = '\0';
        v[k] = std::strtof(field, nullptr);
    }
}

// This uses the same scheme as BM_RowRatio: both readers fill the same array from the same 256
// records.
void BM_ReadRatio(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    const auto recs = make_records();
    std::array<float, 6> v{};
    clock::duration ours{}, theirs{};
    for (auto _ : state) {
        const auto t0 = clock::now();
        for (const std::string& r : recs) read_ours(r, v);
        const auto t1 = clock::now();
        for (const std::string& r : recs) read_strtof(r, v);
        const auto t2 = clock::now();
        benchmark::DoNotOptimize(v.data());
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    state.counters["ratio"] = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(theirs).count();
}

}  // namespace

// Name gives the two template instances their own names in the report.
BENCHMARK_TEMPLATE(BM_Row, write_ours)->Name("BM_RowFormatted");
BENCHMARK_TEMPLATE(BM_Row, write_snprintf)->Name("BM_RowSnprintf");
BENCHMARK(BM_RowRatio);
BENCHMARK(BM_ReadRatio);
