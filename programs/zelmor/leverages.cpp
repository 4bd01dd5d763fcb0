// Leverages and the t-matrix.
//
// The products run over blocks of rows (see products.cpp), shared among the
// machine's threads; every row is summed on its own, in the same order
// whatever the number of threads, so the results never depend on it.
#include "products.hpp"
#include "machine.hpp"
#include "zelmor.hpp"

#include "zept_io.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace zept::zelmor {
namespace {

namespace io = zept::io;
namespace su = zept::string_utilities;

// Rows to a task: enough to keep a thread busy, few enough to share well.
constexpr std::size_t rows_per_task = 64;

Product_Operands operands(const Design_Matrix_Type& A, const Normal_Matrix_Type& M) {
    return {A.v.data(), M.v.data(), A.npar};
}

}  // namespace

void get_lev(const Normal_Matrix_Type& M, const Design_Matrix_Type& A, Two_Column_Table& lev, int npar, int nref,
             int nrestr) {
    const std::size_t nobs = count_of(nref) + count_of(nrestr);
    for (auto& row : lev) row = {0.0F, 0.0F};
    std::vector<float> l(nobs);
    const Product_Operands ops = operands(A, M);
    const Instruction_Set set = widest_instruction_set();
    for_row_ranges(nobs, rows_per_task,
                   [&](std::size_t first, std::size_t last) { leverage_rows(ops, first, last, l.data() + first, set); });
    for (std::size_t r = 0; r < nobs; ++r) {
        lev[r][0] = l[r];
        lev[r][1] = static_cast<float>(static_cast<long double>(l[r]) * static_cast<long double>(nobs) /
                                       static_cast<long double>(npar));
    }
}

void make_t_single(int p, const Design_Matrix_Type& A, const Normal_Matrix_Type& M, const Two_Column_Table& lev,
                   Two_Column_Table& T) {
    const std::size_t nobs = A.nobs;
    for (auto& row : T) row = {0.0F, 0.0F};
    const std::size_t q = static_cast<std::size_t>(p) - 1;
    std::vector<float> t(nobs);
    const Product_Operands ops = operands(A, M);
    const Instruction_Set set = widest_instruction_set();
    for_row_ranges(nobs, rows_per_task, [&](std::size_t first, std::size_t last) {
        column_sums(ops, std::span(&q, 1), first, last, t.data() + first, set);
    });
    for (std::size_t i = 0; i < nobs; ++i) T[i][0] = t[i] / std::sqrt(lev[i][0] + 1.0F);

    // Both columns take part; the second is still 0 here.
    float smallest = FLT_MAX;
    float largest = -FLT_MAX;
    for (std::size_t i = 0; i < nobs; ++i)
        for (float x : T[i]) {
            if (x < smallest) smallest = x;
            if (x > largest) largest = x;
        }
    const float scale = std::abs(smallest) < std::abs(largest) ? 100.0F / std::abs(largest) : 100.0F / std::abs(smallest);
    for (std::size_t i = 0; i < nobs; ++i) {
        T[i][0] = T[i][0] * scale;
        T[i][1] = T[i][0] * T[i][0];
    }
}

void make_t_combined(std::span<const int> params, const Design_Matrix_Type& A, const Normal_Matrix_Type& M,
                     const Two_Column_Table& lev, Two_Column_Table& T) {
    const std::size_t nobs = A.nobs;
    for (auto& row : T) row = {0.0F, 0.0F};
    std::vector<std::size_t> columns(params.size());
    std::transform(params.begin(), params.end(), columns.begin(),
                   [](int q) { return static_cast<std::size_t>(q) - 1; });
    // The columns go a batch at a time, so that the sums of a task stay small
    // however long the list is; each row still adds them in list order.
    constexpr std::size_t batch = 64;
    const Product_Operands ops = operands(A, M);
    const Instruction_Set set = widest_instruction_set();
    for_row_ranges(nobs, rows_per_task, [&](std::size_t first, std::size_t last) {
        std::vector<float> s((last - first) * batch);
        for (std::size_t c0 = 0; c0 < columns.size(); c0 += batch) {
            const auto cols = std::span(columns).subspan(c0, std::min(batch, columns.size() - c0));
            column_sums(ops, cols, first, last, s.data(), set);
            for (std::size_t i = first; i < last; ++i)
                for (std::size_t c = 0; c < cols.size(); ++c) {
                    const float v = s[(i - first) * cols.size() + c];
                    T[i][1] = T[i][1] + v * v;
                }
        }
    });
    for (std::size_t i = 0; i < nobs; ++i) T[i][1] = T[i][1] / (lev[i][0] + 1.0F);
    float largest = -FLT_MAX;
    for (std::size_t i = 0; i < nobs; ++i)
        for (float x : T[i])
            if (x > largest) largest = x;
    const float scale = 10000.0F / largest;
    for (std::size_t i = 0; i < nobs; ++i) T[i][1] = T[i][1] * scale;
}

std::vector<int> read_parameters_dat(int npar) {
    static const io::Format refused_line(
        "('  Error: parameters.dat lists parameter', i6, ', outside 1 to', i6, '; it is skipped.')");
    io::open_file(parameters_unit, "parameters.dat", io::Access::read);
    say("  Combined t-values being calculated for parameters listed in parameters.dat.");
    std::vector<int> params;
    std::int32_t q = 0;
    // One free-form read a record, as a read of the unit would take it:
    // blank records passed over, values after the first ignored.
    std::string record;
    int line = 0;
    while (io::try_read_record(parameters_unit, record) == io::iostat_ok) {
        ++line;
        if (is_blank(record)) continue;
        if (io::read_text_free(record, q) != io::iostat_ok) {
            // An entry that is no integer ends the list, the numbers before
            // it counting; one written as a number that is none ("1.2.3")
            // is refused, as no entry means it.  A parenthesis ("(3)") marks
            // an entry as no number at all, as it always has here.
            const std::string_view entry = first_entry(record);
            if (entry.find_first_of("()") == std::string_view::npos &&
                su::detail::number_word(entry, {.plus = true}) == su::detail::Number_Word::malformed)
                io::fatal_io_error("parameters.dat: '" + std::string(entry) + "' on line " + std::to_string(line) +
                                   " is no number");
            break;
        }
        // A number outside the matrix would address columns that do not exist.
        if (q < 1 || q > npar) {
            io::write_fmt(io::stdout_unit, refused_line, q, npar);
            continue;
        }
        params.push_back(q);
    }
    io::close_unit(parameters_unit);
    return params;
}

void maket(int npar, int nref, int nrestr, const Design_Matrix_Type& A, const Normal_Matrix_Type& M,
           const Two_Column_Table& lev, Two_Column_Table& T) {
    static const io::Format npar_line("('  Number of parameters = ', i6)");
    (void)nref;
    (void)nrestr;
    say("");
    for (;;) {
        say("  Which parameter's dependence should be tested? ");
        say("  [Use the internal CRYSTALS identifier. For example this is usually 1 for the ]");
        say("  [scale factor. A listing can be obtained with the CRYSTALS command \\print 22.]");
        say("  Enter zero to combine parameters listed in parameters.dat. Note that in this");
        say("  mode only t^2 values are calculated and values of t are listed as zero.");
        io::write_partial(io::stdout_unit, "=> ");
        std::int32_t p = 0;
        io::read_free(io::stdin_unit, p);
        if (p > npar) {
            say("  Error: Value can't be greater than total number of parameters. ");
            io::write_fmt(io::stdout_unit, npar_line, npar);
            say("  Please try again... ");
            say("");
            continue;
        }
        if (p >= 1) {
            make_t_single(p, A, M, lev, T);
            return;
        }

        const std::vector<int> params = read_parameters_dat(npar);
        // Without a parameter every combined value would be 0/0.
        if (params.empty()) {
            say("  Error: parameters.dat lists no parameter number that can be used.");
            say("  Please try again... ");
            say("");
            continue;
        }
        make_t_combined(params, A, M, lev, T);
        return;
    }
}

}  // namespace zept::zelmor
