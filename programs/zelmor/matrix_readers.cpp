// The reader of normal0.m, the inverse normal matrix in the matrix text
// that CRYSTALS punches.
#include "free_values.hpp"
#include "zelmor.hpp"

#include "zept_io.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace zept::zelmor {
namespace {

namespace io = zept::io;

constexpr std::string_view vc_marker = "VC{length(VC)+1} = [";

[[noreturn]] void normal_matrix_fault(const std::string& what) {
    io::fatal_io_error("normal0.m: " + what);
}

// The fields of 16 columns of a record, read as the edit descriptor G16.8
// reads them; the first field that holds no number, or an empty text.
std::string_view read_g16_8(std::string_view record, std::span<float> dst) {
    for (std::size_t c = 0; c < dst.size(); ++c)
        if (!read_fixed_real(record.substr(16 * c, 16), 8, dst[c])) return record.substr(16 * c, 16);
    return {};
}

// The first value of a free-form text that is no number; empty when all are.
std::string_view first_bad_value(std::string_view text) {
    for (std::size_t b = text.find_first_not_of(" ,"); b != std::string_view::npos;
         b = text.find_first_not_of(" ,", b)) {
        const std::size_t e = std::min(text.find_first_of(" ,/", b), text.size());
        float v = 0.0F;
        if (text[b] == '/') break;
        if (!parse_real(text.substr(b, e - b), v)) return text.substr(b, e - b);
        b = e;
    }
    return {};
}

// The square n x n matrix in v transposed, a tile at a time.
void transpose_in_place(std::vector<float>& v, std::size_t n) {
    constexpr std::size_t tile = 32;
    for (std::size_t i0 = 0; i0 < n; i0 += tile)
        for (std::size_t j0 = i0; j0 < n; j0 += tile)
            for (std::size_t i = i0; i < std::min(n, i0 + tile); ++i)
                for (std::size_t j = std::max(j0, i + 1); j < std::min(n, j0 + tile); ++j)
                    std::swap(v[i * n + j], v[j * n + i]);
}

}  // namespace

void read_inm(int npar, Normal_Matrix_Type& M) {
    // The rows are laid out five values first, then six to a record; fewer
    // than five parameters do not fit that layout.
    if (npar < 5)
        normal_matrix_fault("a matrix of " + std::to_string(npar) +
                            " parameters cannot be read: the layout needs at least 5");
    const int rem = (npar - 5) % 6;
    const int nfull = (npar - 5 - rem) / 6;

    io::open_file(normal_unit, "normal0.m", io::Access::read);
    std::string record;
    int line = 0;
    for (;;) {
        if (io::try_read_record(normal_unit, record) != io::iostat_ok)
            normal_matrix_fault("no record begins with \"" + std::string(vc_marker) + "\"");
        ++line;
        if (record.compare(0, vc_marker.size(), vc_marker) == 0) break;
    }

    auto next_record = [&](int row) {
        if (io::try_read_record(normal_unit, record) != io::iostat_ok)
            normal_matrix_fault("end of file in row " + std::to_string(row) + " of the matrix");
        ++line;
    };
    // A value that is no number is named with its line.
    auto bad_value = [&](int row, std::string_view field) {
        normal_matrix_fault("bad value '" + std::string(adjusted(field)) + "' on line " + std::to_string(line) +
                            ", in row " + std::to_string(row) + " of the matrix");
    };
    // A record read with "(5G16.8)" or "(6G16.8)".
    auto read_values = [&](int row, std::span<float> dst) {
        next_record(row);
        const std::string text = padded(record, 129);
        if (const std::string_view bad = read_g16_8(text, dst); bad.data()) bad_value(row, bad);
    };

    // Each row is read into consecutive elements, as if M held rows, and M
    // is transposed at the end: storing a row straight into its column
    // layout would touch a new cache line for every value.
    const auto n = static_cast<std::size_t>(npar);
    for (int i = 1; i <= npar; ++i) {
        const std::span<float> r(M.v.data() + static_cast<std::size_t>(i - 1) * n, n);
        read_values(i, r.first(5));
        for (int b = 0; b < nfull; ++b) read_values(i, r.subspan(5 + 6 * static_cast<std::size_t>(b), 6));
        if (rem != 0) {
            next_record(i);
            std::string text = padded(record, 132);
            // The row ends with ";", the last one with "];".
            for (int drop = i == npar ? 2 : 1; drop > 0; --drop) text.resize(len_trim(text) > 0 ? len_trim(text) - 1 : 0);
            // The free-form read takes "Inf", "NaN" and overflows, which
            // first_bad_value names as the values that are none.
            if (io::read_text_free(text, r.last(static_cast<std::size_t>(rem))) != io::iostat_ok ||
                !all_finite(r.last(static_cast<std::size_t>(rem)))) {
                if (const std::string_view bad = first_bad_value(text); !bad.empty()) bad_value(i, bad);
                normal_matrix_fault("row " + std::to_string(i) + " of the matrix is short of its last " +
                                    std::to_string(rem) + " value(s)");
            }
        }
    }
    io::close_unit(normal_unit);
    transpose_in_place(M.v, n);
}

}  // namespace zept::zelmor
