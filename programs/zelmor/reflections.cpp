// The publish.fcf reader, the F or F-squared test and the small helpers of
// the reflection table.
#include "free_values.hpp"
#include "reflections.hpp"

#include "zept_io.hpp"
#include "zept_math_3d.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace zept::zelmor {
namespace {

namespace io = zept::io;

bool starts_with(const std::string& record, std::string_view key) {
    return record.size() >= key.size() && record.compare(0, key.size(), key) == 0;
}

// The columns of a record, as the record formatter hands them to an edit
// descriptor: what the record holds of them, nothing past its end.
std::string_view columns(std::string_view record, std::size_t first, std::size_t width) {
    return first < record.size() ? record.substr(first, width) : std::string_view();
}

// A data record of publish.fcf as the format "(3F4.0, 3F12.2,a2,G13.4)"
// reads it; false when a field cannot be read.
bool read_fcf_record(std::string_view record, float& h, float& k, float& l, float& fo, float& fc, float& sigma,
                     Text<2>& flag, float& w) {
    flag = columns(record, 48, 2);
    return read_fixed_real(columns(record, 0, 4), 0, h) && read_fixed_real(columns(record, 4, 4), 0, k) &&
           read_fixed_real(columns(record, 8, 4), 0, l) && read_fixed_real(columns(record, 12, 12), 2, fo) &&
           read_fixed_real(columns(record, 24, 12), 2, fc) && read_fixed_real(columns(record, 36, 12), 2, sigma) &&
           read_fixed_real(columns(record, 50, 13), 4, w);
}

// A record as a message shows it: its first 80 characters.
std::string shown(std::string_view record) {
    return std::string(trim_right(record.substr(0, std::min<std::size_t>(record.size(), 80))));
}

[[noreturn]] void unreadable(std::size_t line, std::string_view record) {
    io::fatal_io_error("publish.fcf: line " + std::to_string(line) + " is no reflection record of the list: '" +
                       shown(record) + "'");
}

// The weight, the last field of a data record, fills columns 51 to 63;
// G13.4 writes one from 0.1 to 9999 as "0.1375" and four blanks, whose
// number ends in column 59, and any other as "0.1333E-01".
constexpr std::size_t weight_column = 50;
constexpr std::size_t record_columns = 63;
constexpr std::size_t fixed_weight_end = 59;

// Whether a record was cut short.  Only the blanks that end it may be
// missing (some copies drop trailing blanks, or pad a line with them): the
// record must reach the end of a weight written as F, and one that stops
// before column 63 must not stop in its exponent ("0.1333E-0").
bool cut_short(std::string_view record) {
    const std::string_view text = trim_right(record);
    if (text.size() >= record_columns) return false;
    if (text.size() < fixed_weight_end) return true;
    const std::string_view weight = adjusted(text.substr(weight_column));
    const std::size_t mark = weight.find_last_of("EeDd+-");
    if (mark == std::string_view::npos || mark == 0) return false;
    // The exponent's digits follow its sign, or its letter when it has none.
    return weight.size() - (mark + 1) < 2;
}

// A record cut short: the fields it lacks would read as blanks, that is as
// zeros, with a blank status flag.  When it is the file's last record the
// file itself was cut, and the message says how far the list got.
[[noreturn]] void refuse_cut(std::size_t line, std::string_view record, bool last, int used, int nref) {
    const std::size_t end = trim_right(record).size();
    std::string m = "publish.fcf: line " + std::to_string(line) + " is cut short: it ends at column " +
                    std::to_string(end) + (end > weight_column ? ", within its weight" : ", before its weight") +
                    " (columns " + std::to_string(weight_column + 1) + "-" + std::to_string(record_columns) +
                    "): '" + shown(record) + "'";
    if (last)
        m += "; the file ends there, after " + std::to_string(used) +
             " reflections used in the refinement, where publish.cif gives " + std::to_string(nref);
    io::fatal_io_error(m);
}

// The next header record; the end of the file first ends the run, naming
// the line that the header lacks.
void read_header_record(std::string& record, std::string_view awaited) {
    if (io::try_read_record(fcf_unit, record) != io::iostat_ok)
        io::fatal_io_error("publish.fcf: the header has no line '" + std::string(awaited) +
                           "': the file ends before it");
}

}  // namespace

int nint(float x) noexcept {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0F) return INT32_MAX;
    if (x <= -2147483648.0F) return INT32_MIN;
    // Halves away from zero, as lround: |x| + 1/2 is exact in double
    // precision, and its integer part is the rounded magnitude.
    const double magnitude = std::abs(static_cast<double>(x)) + 0.5;
    const auto n = static_cast<std::int64_t>(magnitude);
    return static_cast<int>(x < 0.0F ? -n : n);
}

Vec3i row_indices(const Ref_Data_Type& r) noexcept { return {nint(r.h), nint(r.k), nint(r.l)}; }

Vec<std::int64_t, 3> mvmuli(const Mat3i& m, const Vec3i& v) noexcept {
    Vec<std::int64_t, 3> r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i] += std::int64_t{m[i][j]} * v[j];
    return r;
}

void f_or_fsq(int& flag) {
    io::open_file(fcf_unit, "publish.fcf", io::Access::read);
    std::string record;
    for (;;) {
        read_header_record(record, "_refln_observed_status");
        if (starts_with(record, "_refln_F_squared_meas")) flag = 1;
        if (starts_with(record, "_refln_F_meas")) flag = 0;
        if (starts_with(record, "_refln_observed_status")) break;
    }
    io::close_unit(fcf_unit);
}

void make_ref_data(int nref, const Mat3f& G, std::span<Ref_Data_Type> reflections) {
    static const io::Format sigma_cutoff(
        "('  Reflection ',3i4,' omitted from refinement by the sigma cutoff condition')");
    static const io::Format other_condition(
        "('  Reflection ',3i4,' omitted from refinement by a condition other than the sigma cutoff')");
    static const io::Format sigma_reset("('  Sigma for ', 3i4,' reset to avoid division by zero')");
    static const io::Format counts_differ("('Warning: Number of reflections from cif and fcf differ: ' 2I6)");

    io::open_file(fcf_unit, "publish.fcf", io::Access::read);
    std::string record;
    std::size_t line = 0;  // the records read so far
    bool status_listed = false;
    do {
        read_header_record(record, "_refln_refinement_weight");
        ++line;
        status_listed = status_listed || starts_with(record, "_refln_observed_status");
    } while (!starts_with(record, "_refln_refinement_weight"));
    // Without it, the writers' test of F or F squared would end the run
    // only after some result files were written.
    if (!status_listed)
        io::fatal_io_error("publish.fcf: the header has no line '_refln_observed_status' before its line "
                           "'_refln_refinement_weight'");

    const std::size_t rows = count_rows(nref, reflections.size());
    int used = 0;
    float largest_fo = 0.0F;

    // The records are read a block at a time and their fields on the
    // machine's threads; they are then taken in order, up to the record
    // that ends the list.
    struct Fields {
        float h = 0, k = 0, l = 0, fo = 0, fc = 0, sigma = 0, w = 0;
        Text<2> flag;
        bool read = false;
    };
    // The records of a block are read into texts that keep their room from
    // block to block.
    constexpr std::size_t block = 8192;
    std::vector<std::string> records(block);
    std::vector<Fields> fields(block);
    bool listed = true;
    std::size_t ended_at = 0;  // the line of the record 0 0 0 that ends the list
    for (bool more = true; more && listed;) {
        std::size_t count = 0;
        for (; count < block; ++count)
            if (io::try_read_record(fcf_unit, records[count]) != io::iostat_ok) {
                more = false;
                break;
            }
        for_row_ranges(count, 256, [&](std::size_t first, std::size_t last) {
            for (std::size_t i = first; i < last; ++i) {
                Fields& f = fields[i];
                f.read = read_fcf_record(records[i], f.h, f.k, f.l, f.fo, f.fc, f.sigma, f.flag, f.w);
            }
        });
        for (std::size_t i = 0; i < count; ++i) {
            const Fields& f = fields[i];
            const std::string_view text = records[i];
            const float h = f.h, k = f.k, l = f.l, fo = f.fo, fc = f.fc, sigma = f.sigma, w = f.w;
            const Vec3i hkl{nint(h), nint(k), nint(l)};
            // The list ends at 0 0 0 (a record that need hold nothing
            // else) or at the end of the file.
            if (f.read && hkl[0] == 0 && hkl[1] == 0 && hkl[2] == 0) {
                listed = false;
                ended_at = line + i + 1;
                break;
            }
            // A record that is cut, or cannot be read, before either would
            // leave wrong values or the rest of the reflections in every
            // result.
            if (cut_short(text))
                refuse_cut(line + i + 1, text, !more && i + 1 == count, used, nref);
            if (!f.read) unreadable(line + i + 1, text);
            // A weight whose text goes on past its field would be read cut.
            if (text.size() > record_columns && text[record_columns] != blank)
                io::fatal_io_error("publish.fcf: the weight on line " + std::to_string(line + i + 1) +
                                   " runs on past column " + std::to_string(record_columns) +
                                   ", where its field ends: '" + shown(text) + "'");

            const std::string_view status = adjusted(f.flag);
            if (status != "o") {
                io::write_fmt(io::stdout_unit, status == "<" ? sigma_cutoff : other_condition, hkl);
                continue;
            }

            ++used;
            if (fo > largest_fo) largest_fo = fo;
            // Rows beyond the table are counted for the warning below, never stored.
            if (static_cast<std::size_t>(used) > rows) continue;
            Ref_Data_Type& r = reflections[static_cast<std::size_t>(used - 1)];
            r.h = h;
            r.k = k;
            r.l = l;
            r.fo = fo;
            r.sigma = sigma;
            r.fc = fc;
            const Vec3f hv{h, k, l};
            const Vec3f gh = math_3d::mat_vec(G, hv);
            const long double hgh = static_cast<long double>(hv[0]) * gh[0] + static_cast<long double>(hv[1]) * gh[1] +
                                    static_cast<long double>(hv[2]) * gh[2];
            r.sth_l = std::sqrt(static_cast<float>(hgh)) / 2.0F;
            if (sigma > 0.001F) {
                r.f_sig = fo / sigma;
            } else {
                r.f_sig = fo / 0.01F;
                io::write_fmt(io::stdout_unit, sigma_reset, hkl);
            }
            r.weight = w;
        }
        line += count;
    }
    // A list that ends early leaves rows without their reflections, and
    // every later row of the design matrix paired with the wrong one.
    if (used < nref)
        io::fatal_io_error("publish.fcf: the list ends " +
                           (listed ? "with the file" : "at line " + std::to_string(ended_at) + " (0 0 0)") +
                           ", after " + std::to_string(used) +
                           " reflections used in the refinement, where publish.cif gives " + std::to_string(nref));
    if (nref != used) io::write_fmt(io::stdout_unit, counts_differ, nref, used);
    for (std::size_t i = 0; i < rows; ++i) reflections[i].f_pct_max = reflections[i].fo * 100.0F / largest_fo;
    io::close_unit(fcf_unit);
}

}  // namespace zept::zelmor
