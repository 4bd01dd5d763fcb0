// Readers of design.m (the design matrix) and normal0.m (the inverse normal
// matrix), both in the matrix text that CRYSTALS punches.
#include "free_values.hpp"
#include "zelmor.hpp"

#include "zept_io.hpp"

#include <string>

namespace zept::zelmor {
namespace {

namespace io = zept::io;

constexpr std::string_view vc_marker = "VC{length(VC)+1} = [";

[[noreturn]] void normal_matrix_fault(const std::string& what) {
    io::fatal_io_error("normal0.m: " + what);
}

}  // namespace

void read_design_dot_m(int npar, int nref, int nrestr, Design_Matrix_Type& A) {
    const std::size_t np = count_of(npar);
    const std::size_t nr = count_of(nref);
    const std::size_t nx = count_of(nrestr);
    io::open_file(design_unit, "design.m", io::Access::read);
    Free_Value_Reader in;
    in.unit = design_unit;
    in.file = "design.m";
    in.skip_record();
    // A reflection: an ignored record, then its derivatives five to a read.
    for (std::size_t i = 1; i <= nr; ++i) {
        in.skip_record();
        float* row = A.row(i);
        std::size_t k = 0;
        for (; k + 5 <= np; k += 5) in.read(row + k, 5);
        if (k < np) in.read(row + k, np - k);
    }
    // A restraint: one derivative per read, then an ignored record.
    for (std::size_t i = nr + 1; i <= nr + nx; ++i) {
        float* row = A.row(i);
        for (std::size_t k = 0; k < np; ++k) in.read(row + k, 1);
        in.skip_record();
    }
    io::close_unit(design_unit);
}

void read_inm(int npar, Normal_Matrix_Type& M) {
    static const io::Format five("(5G16.8)");
    static const io::Format six("(6G16.8)");
    // The rows are laid out five values first, then six to a record; fewer
    // than five parameters do not fit that layout.
    if (npar < 5)
        normal_matrix_fault("a matrix of " + std::to_string(npar) +
                            " parameters cannot be read: the layout needs at least 5");
    const int rem = (npar - 5) % 6;
    const int nfull = (npar - 5 - rem) / 6;

    io::open_file(normal_unit, "normal0.m", io::Access::read);
    std::string record;
    for (;;) {
        if (io::try_read_record(normal_unit, record) != io::iostat_ok)
            normal_matrix_fault("no record begins with \"" + std::string(vc_marker) + "\"");
        if (record.compare(0, vc_marker.size(), vc_marker) == 0) break;
    }

    auto next_record = [&](int row) {
        if (io::try_read_record(normal_unit, record) != io::iostat_ok)
            normal_matrix_fault("end of file in row " + std::to_string(row) + " of the matrix");
    };
    auto read_values = [&](const io::Format& f, int row, std::span<float> dst) {
        next_record(row);
        if (io::read_text_fmt(padded(record, 129), f, dst) != io::iostat_ok)
            normal_matrix_fault("bad value in row " + std::to_string(row) + " of the matrix");
    };

    const auto n = static_cast<std::size_t>(npar);
    std::vector<float> r(n);
    for (int i = 1; i <= npar; ++i) {
        read_values(five, i, std::span(r).first(5));
        for (int b = 0; b < nfull; ++b) read_values(six, i, std::span(r).subspan(5 + 6 * static_cast<std::size_t>(b), 6));
        if (rem != 0) {
            next_record(i);
            std::string text = padded(record, 132);
            // The row ends with ";", the last one with "];".
            for (int drop = i == npar ? 2 : 1; drop > 0; --drop) text.resize(len_trim(text) > 0 ? len_trim(text) - 1 : 0);
            if (io::read_text_free(text, std::span(r).last(static_cast<std::size_t>(rem))) != io::iostat_ok)
                normal_matrix_fault("row " + std::to_string(i) + " of the matrix is short of its last " +
                                    std::to_string(rem) + " value(s)");
        }
        for (std::size_t j = 1; j <= n; ++j) M(static_cast<std::size_t>(i), j) = r[j - 1];
    }
    io::close_unit(normal_unit);
}

}  // namespace zept::zelmor
