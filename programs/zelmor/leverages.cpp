// Leverages and the t-matrix.
//
// Every product keeps the order of the column-at-a-time single-precision
// accumulation, one rounding per addition; the loops run across rows or
// across the elements of a column, never reordering a sum, so that they
// vectorise without changing a result.
#include "zelmor.hpp"

#include "zept_io.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace zept::zelmor {
namespace {

namespace io = zept::io;

// C(:,i) = M A(i,:)^T for `count` consecutive rows (count <= 8), a column of
// M at a time, so that each column of M is loaded once per block.  The
// accumulation of every element keeps its order whatever the vector width,
// so each instruction set gives the same sums; on x86-64 the widest one the
// machine has is chosen when the program starts.
#if defined(__x86_64__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void accumulate_columns(const float* __restrict m, std::size_t np, const float* const* a, std::size_t count,
                        float* __restrict c) {
    std::fill(c, c + count * np, 0.0F);
    for (std::size_t j = 0; j < np; ++j) {
        const float* __restrict mj = m + j * np;
        for (std::size_t r = 0; r < count; ++r) {
            const float arj = a[r][j];
            float* __restrict cr = c + r * np;
            for (std::size_t k = 0; k < np; ++k) cr[k] = cr[k] + mj[k] * arj;
        }
    }
}

// Leverages of rows i .. i+count-1.
void leverage_block(const Normal_Matrix_Type& M, const Design_Matrix_Type& A, std::size_t i, std::size_t count,
                    float* c, Two_Column_Table& lev) {
    const std::size_t np = A.npar;
    const float* a[8];
    for (std::size_t r = 0; r < count; ++r) a[r] = A.row(i + r);
    accumulate_columns(M.v.data(), np, a, count, c);
    for (std::size_t r = 0; r < count; ++r) {
        const float* cr = c + r * np;
        float s = 0.0F;
        for (std::size_t k = 0; k < np; ++k) s = cr[k] * a[r][k] + s;
        lev[i + r - 1][0] = s;
    }
}

// The t of parameter p for observation i, before scaling: A(i,:) M(:,p)
// summed in column order.
float t_term(const float* a, const float* mp, std::size_t np) {
    float s = 0.0F;
    for (std::size_t k = 0; k < np; ++k) s = s + a[k] * mp[k];
    return s;
}

}  // namespace

void get_lev(const Normal_Matrix_Type& M, const Design_Matrix_Type& A, Two_Column_Table& lev, int npar, int nref,
             int nrestr) {
    const std::size_t nobs = count_of(nref) + count_of(nrestr);
    for (auto& row : lev) row = {0.0F, 0.0F};
    constexpr std::size_t block = 8;
    std::vector<float> c(block * count_of(npar));
    for (std::size_t i = 1; i <= nobs; i += block) leverage_block(M, A, i, std::min(block, nobs - i + 1), c.data(), lev);
    for (std::size_t r = 0; r < nobs; ++r)
        lev[r][1] = static_cast<float>(static_cast<long double>(lev[r][0]) * static_cast<long double>(nobs) /
                                       static_cast<long double>(npar));
}

void make_t_single(int p, const Design_Matrix_Type& A, const Normal_Matrix_Type& M, const Two_Column_Table& lev,
                   Two_Column_Table& T) {
    const std::size_t nobs = A.nobs;
    const std::size_t np = A.npar;
    for (auto& row : T) row = {0.0F, 0.0F};
    const float* mp = M.col(static_cast<std::size_t>(p));
    for (std::size_t i = 1; i <= nobs; ++i)
        T[i - 1][0] = t_term(A.row(i), mp, np) / std::sqrt(lev[i - 1][0] + 1.0F);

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
    const std::size_t np = A.npar;
    for (auto& row : T) row = {0.0F, 0.0F};
    for (int q : params) {
        const float* mq = M.col(static_cast<std::size_t>(q));
        for (std::size_t i = 1; i <= nobs; ++i) {
            const float s = t_term(A.row(i), mq, np);
            T[i - 1][1] = T[i - 1][1] + s * s;
        }
    }
    for (std::size_t i = 0; i < nobs; ++i) T[i][1] = T[i][1] / (lev[i][0] + 1.0F);
    float largest = -FLT_MAX;
    for (std::size_t i = 0; i < nobs; ++i)
        for (float x : T[i])
            if (x > largest) largest = x;
    const float scale = 10000.0F / largest;
    for (std::size_t i = 0; i < nobs; ++i) T[i][1] = T[i][1] * scale;
}

void maket(int npar, int nref, int nrestr, const Design_Matrix_Type& A, const Normal_Matrix_Type& M,
           const Two_Column_Table& lev, Two_Column_Table& T) {
    static const io::Format npar_line("('  Number of parameters = ', i6)");
    static const io::Format refused_line(
        "('  Error: parameters.dat lists parameter', i6, ', outside 1 to', i6, '; it is skipped.')");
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

        io::open_file(parameters_unit, "parameters.dat", io::Access::read);
        say("  Combined t-values being calculated for parameters listed in parameters.dat.");
        std::vector<int> params;
        std::int32_t q = 0;
        while (io::try_read_free(parameters_unit, q) == io::iostat_ok) {
            // A number outside the matrix would address columns that do not exist.
            if (q < 1 || q > npar) {
                io::write_fmt(io::stdout_unit, refused_line, q, npar);
                continue;
            }
            params.push_back(q);
        }
        io::close_unit(parameters_unit);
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
