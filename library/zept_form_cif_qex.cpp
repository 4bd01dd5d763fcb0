// Keyword readers of QEX files: cell constants, space group, transformation
// matrix, sin(theta)/lambda range and wavelengths.
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace zept::io_formats {

namespace su = string_utilities;

namespace {

using detail::fail;

// Whether the text after `keyword`, found as the key readers find it,
// holds a word written as a number that is none (with `with_su`, numbers
// may carry their s.u.) or beyond single precision: the key readers would
// read "1.2.3" as 1.23 and "1e39" as an infinity.  The error state then
// says `what` and names the word and its line.
bool refused(CTextSpan filevar, int n_ini, int n_end, std::string_view keyword, bool with_su, std::string_view what) {
    int line = n_ini;
    std::string rest(filevar.width, blank);
    su::read_key_str(filevar, line, n_end, keyword, rest);
    const su::detail::Refused_Word bad = su::detail::refused_number(rest, {.su = with_su});
    if (bad.empty()) return false;
    fail(what, ": " + detail::no_number(bad, line));
    return true;
}

// The numbers after `keyword`; the count may exceed the buffer, which holds
// the first of them.  -1 when a word is refused, as `refused` says.
template <std::size_t N>
int qex_numbers(CTextSpan filevar, int n_ini, int n_end, std::string_view keyword, std::array<float, N>& v,
                std::string_view what) {
    v = {};
    if (refused(filevar, n_ini, n_end, keyword, false, what)) return -1;
    std::array<int, N> iv{};
    int n = 0;
    su::read_key_value(filevar, n_ini, n_end, keyword, v, iv, n);
    return n;
}

}  // namespace

void read_file_cellt(CTextSpan filevar, int n_ini, int n_end, crystal_metrics::Cell_Type& celda,
                     std::optional<std::string_view> cartype) {
    init_err_form();
    if (refused(filevar, n_ini, n_end, "cell", true, " Bad Cell Parameters")) return;
    std::array<float, 6> v{};
    std::array<float, 6> s{};
    int n = 0;
    su::read_key_valuestd(filevar, n_ini, n_end, "cell", v, s, n);
    if (n != 6) {
        fail(" Bad Cell Parameters...");
        return;
    }
    crystal_metrics::Cell_Type built;
    crystal_metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, built, cartype.value_or("A"));
    if (!detail::cell_closes(v)) return;
    celda = built;
    celda.cell_std = {s[0], s[1], s[2]};
    celda.angles_std = {s[3], s[4], s[5]};
}

void read_file_cellc(CTextSpan filevar, int n_ini, int n_end, Vec<float, 6>& celda) {
    init_err_form();
    std::array<float, 6> v{};
    const int n = qex_numbers(filevar, n_ini, n_end, "cell", v, " Bad Cell Parameters");
    if (n < 0) return;
    if (n != 6) {
        fail(" Bad Cell Parameters...");
        return;
    }
    celda = v;
}

void read_cell(TextRef line, Vec<float, 6>& celda) {
    init_err_form();
    std::string word(4, blank);
    su::cutst(line, nullptr, word);
    if (su::u_case(word) != "CELL") {
        fail(" Error reading the CELL keyword");
        return;
    }
    if (const su::detail::Refused_Word bad = su::detail::refused_number(line.view()); !bad.empty())
        return fail(" Error reading the Cell Parameters: ", detail::no_number(bad, 0));
    std::array<float, 6> v{};
    std::array<int, 6> iv{};
    int n = 0;
    su::getnum(line, v, iv, n);
    if (n != 6) {
        fail(" Error reading the Cell Parameters");
        return;
    }
    celda = v;
}

int detail::file_spg(CTextSpan filevar, int n_ini, int n_end, TextRef spg, bool subgroup) {
    init_err_form();
    int start = n_ini;
    su::read_key_strval(filevar, start, n_end, subgroup ? "subg" : "spgr", spg);
    if (is_blank(spg)) su::read_key_strval(filevar, start, n_end, "spaceg", spg);
    if (!is_blank(spg)) return start;
    fail(" Problems reading the Space Group symbol/number");
    return 0;
}

void read_file_spg(CTextSpan filevar, int n_ini, int n_end, TextRef spg, bool subgroup) {
    detail::file_spg(filevar, n_ini, n_end, spg, subgroup);
}

void read_file_transf(CTextSpan filevar, int n_ini, int n_end, Mat3f& matrix, Vec3f& origin) {
    init_err_form();
    std::array<float, 12> v{};
    const int n = qex_numbers(filevar, n_ini, n_end, "trans", v, " Bad matrix/origin setting");
    if (n < 0) return;
    if (n != 12) {
        fail(" Bad matrix/origin setting...");
        return;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) matrix[i][j] = v[3 * i + j];
        origin[i] = v[9 + i];
    }
}

void read_file_rngsintl(CTextSpan filevar, int n_ini, int n_end, float& stlmin, float& stlmax) {
    init_err_form();
    std::array<float, 2> v{};
    // Numbers after the first two are ignored; a refused word gives none.
    switch (std::clamp(qex_numbers(filevar, n_ini, n_end, "rngsl", v, " Bad sin(theta)/lambda range"), 0, 2)) {
    case 0: stlmin = 0.0F; stlmax = 1.0F; break;
    case 1: stlmin = 0.0F; stlmax = v[0]; break;
    default: stlmin = v[0]; stlmax = v[1]; break;
    }
}

void read_file_lambda(CTextSpan filevar, int n_ini, int n_end, float& lambda1, float& lambda2, float& ratio) {
    init_err_form();
    constexpr float cu_ka1 = 1.54056F;
    ratio = 0.0F;
    lambda1 = cu_ka1;
    std::array<float, 3> v{};
    // Numbers after the first three are ignored; a refused word gives none.
    switch (std::clamp(qex_numbers(filevar, n_ini, n_end, "wave", v, " Bad wavelengths"), 0, 3)) {
    case 0: lambda2 = cu_ka1; break;
    case 1: lambda1 = v[0]; lambda2 = v[0]; break;
    case 2: lambda1 = v[0]; lambda2 = v[1]; ratio = 0.5F; break;
    default: lambda1 = v[0]; lambda2 = v[1]; ratio = v[2]; break;
    }
}

}  // namespace zept::io_formats
