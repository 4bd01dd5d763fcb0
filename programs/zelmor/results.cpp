// The sort menu and the result table zelmor.out.
#include "zelmor.hpp"

#include "zept_io.hpp"
#include "zept_math_gen.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace zept::zelmor {
namespace {

namespace io = zept::io;

// Character order with blank padding, as texts of different lengths compare.
int compare_padded(std::string_view a, std::string_view b) {
    // Texts of different lengths compare as if the shorter were padded with blanks, byte by byte
    // as unsigned characters: for "1" against "10", the blank (32) meets '0' (48), so "1" sorts
    // first.
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
        const auto cb = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

// The option chosen in the answer, or 0 when it is refused.  An answer that
// passes the character test but holds no number is an input error.
int sort_option(const Text<80>& answer) {
    const std::string_view a = adjusted(answer);
    // The character test keeps only answers that sort between "1" and "6" when padded. "7" or "a"
    // gives 0 here, but "10" passes, reads as 10 and is then refused by the range check below.
    if (compare_padded(a, "1") < 0 || compare_padded(a, "6") > 0) return 0;
    std::int32_t option = 0;
    // The whole answer is read free-form, not the adjusted text, so leading blanks do not matter
    // to the read.
    if (io::read_text_free(answer.view(), option) != io::iostat_ok)
        io::fatal_io_error("the answer '" + std::string(a) + "' to the sort menu is not a number");
    return option >= 1 && option <= 6 ? option : 0;
}

// Option 1 sorts on t squared (T column 2), 2 on the leverage (lev column 1), 3 on fo and 4 on
// f_sig. Every other option, in practice 5, sorts on sin(theta)/lambda.
float sort_key(int option, std::size_t i, const Two_Column_Table& lev, const Two_Column_Table& T,
               std::span<const Ref_Data_Type> refl) {
    switch (option) {
        case 1: return T[i][1];
        case 2: return lev[i][0];
        case 3: return refl[i].fo;
        case 4: return refl[i].f_sig;
        default: return refl[i].sth_l;
    }
}

}  // namespace

void sort_data(int nref, int nrestr, Two_Column_Table& lev, Two_Column_Table& T,
               std::span<Ref_Data_Type> reflections) {
    (void)nrestr;
    say("");
    say("  Enter option for preferred sort-field:");
    int option = 0;
    // The menu is shown again until sort_option gives an option from 1 to 6.
    for (;;) {
        say("               1. t**2 values (descending)");
        say("               2. Leverages   (descending)");
        say("               3. Fo**2       (descending)");
        say("               4. I/sigma     (descending)");
        say("               5. sin(th)/lam (ascending) ");
        say("               6. Don't sort: Leave as is.");
        option = sort_option(ask_line());
        if (option != 0) break;
        say("  Please enter a value between 1 and 6:");
    }
    // Option 6 leaves all three tables in their present order.
    if (option == 6) return;

    const std::size_t n = count_of(nref);
    std::vector<float> keys(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = sort_key(option, i, lev, T, reflections);
    std::vector<int> idx(n);
    // idx receives 1-based row numbers, as the subtraction below shows. The menu gives options 1
    // to 4 as descending and 5 as ascending, so only 1 to 4 reverse the order that sort_r gives.
    math_general::sort_r(keys, nref, idx);
    if (option <= 4) std::reverse(idx.begin(), idx.end());

    // Copies of the first n rows let the permutation read the old order while rows are overwritten
    // in place. Restraint rows of lev and T beyond n are never moved, so they stay unsorted.
    const Two_Column_Table old_lev(lev.begin(), lev.begin() + static_cast<std::ptrdiff_t>(n));
    const Two_Column_Table old_t(T.begin(), T.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<Ref_Data_Type> old_refl(reflections.begin(), reflections.begin() + static_cast<std::ptrdiff_t>(n));
    // Row i of every table takes old row idx[i]-1, so T, lev and the reflections stay aligned.
    // With idx {3,1,2}, row 0 takes old row 2.
    for (std::size_t i = 0; i < n; ++i) {
        const auto from = static_cast<std::size_t>(idx[i] - 1);
        T[i] = old_t[from];
        lev[i] = old_lev[from];
        reflections[i] = old_refl[from];
    }
}

void write_results(int nref, int nrestr, const Two_Column_Table& lev, const Two_Column_Table& T,
                   std::span<const Ref_Data_Type> reflections) {
    // The three indices and six reflection values are followed by 100 times the leverage, the
    // normalised leverage, T and T squared: 13 columns.
    static const io::Format reflection_line("(3i4,6f10.2,\"  \",2f10.4,2f10.2)");
    static const io::Format restraint_line(
        "(i4,\"   0   0      0.0       0.0       0.0       0.0       0.00      0.00  \", 2f10.4, 2f10.2)");
    const int fsq = fsq_flag();
    io::open_file(results_unit, "zelmor.out", io::Access::replace);
    io::write_record(results_unit,
                     fsq == 1 ? "   h   k   l     Fo^2      sigma     Fc^2      sth/l    F^2/sig 100F2/F2max  100lev    "
                                "Norm_lev      T       T^2 "
                              : "   h   k   l      Fo       sigma      Fc       sth/l     F/sig   100F/Fmax   100lev    "
                                "Norm_lev      T       T^2 ");
    const std::size_t nr = count_of(nref);
    const std::size_t nobs = nr + count_of(nrestr);
    write_rows(results_unit, reflection_line, nr, [&](std::size_t i, std::vector<io::OutValue>& v) {
        const Ref_Data_Type& r = reflections[i];
        io::detail::collect_out(v, row_indices(r), r.fo, r.sigma, r.fc, r.sth_l, r.f_sig, r.f_pct_max,
                                100.0F * lev[i][0], lev[i][1], T[i][0], T[i][1]);
    });
    // Each restraint k (0-based) reads lev and T at row nr+k and is numbered k+101. With 500
    // reflections, row 500 is printed as restraint 101.
    write_rows(results_unit, restraint_line, nobs - nr, [&](std::size_t k, std::vector<io::OutValue>& v) {
        const std::size_t i = nr + k;
        io::detail::collect_out(v, static_cast<int>(k + 101), 100.0F * lev[i][0], lev[i][1], T[i][0], T[i][1]);
    });
    // Closed at once, so that the table is complete on disk whatever ends the
    // run later.
    io::close_unit(results_unit);

    say("");
    say("  Output in zelmor.out for feeding into a spreadsheet (13 columns).");
    say("  The values of t are scaled so that |tmax| = 100.");
    say("  Norm_lev = leverage normalised by dividing by average leverage.");
    if (nrestr >= 1) say("  Information (unsorted) on restraints is at the end of zelmor.out.");
}

}  // namespace zept::zelmor
