// Keyword readers of SHELX-style instruction files: TITL, CELL and ZERR,
// LATT, SYMM, SFAC and UNIT, FVAR.  Each moves the start line to the line of
// its instruction, so that the next reader searches on from there.
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace zept::io_formats {

namespace su = string_utilities;
using detail::fail;

namespace detail {

std::string shelx_keyword(std::string_view word) {
    std::string k(word.substr(0, std::min<std::size_t>(word.size(), 4)));
    k.resize(4, blank);
    for (char& c : k) c = ascii_upper(c);
    return k;
}

bool shelx_line(CTextSpan filevar, int i, std::string& text, int& last, std::size_t columns) {
    const int nlines = static_cast<int>(filevar.size());
    const auto physical = [&](int k) {
        std::string_view l = line_at(filevar, k);
        l = l.substr(0, std::min(l.size(), columns));
        return trim_right(l.substr(0, std::min(l.find('!'), l.size())));
    };
    text.assign(physical(i));
    last = i;
    while (!text.empty() && text.back() == '=') {
        text.pop_back();
        if (last >= nlines) return false;
        text += blank;
        text += physical(++last);
    }
    return true;
}

}  // namespace detail

namespace {

constexpr std::size_t max_shx_values = 15;  // numbers of one FVAR or UNIT line

// The first instruction `keyword` from line n_ini to n_end: a line whose
// first word begins with it, in any case, as the refinement programs read
// their instructions (a title or a remark that holds the word is none).
// `rest` is the instruction after its first word, with its continuation
// lines, left-adjusted; `last` the last line it takes; `whole` false when
// its last line ends in "=" and no line follows.  0 when absent.
int instruction(CTextSpan filevar, int n_ini, int n_end, std::string_view keyword, std::string& rest, int& last,
                bool* whole = nullptr) {
    const int nt = std::min(n_end, static_cast<int>(filevar.size()));
    for (int i = std::max(n_ini, 1); i <= nt; ++i) {
        const std::string_view line = detail::adjusted(detail::line_at(filevar, i));
        if (detail::shelx_keyword(line.substr(0, std::min(line.find(blank), line.size()))) != keyword) continue;
        std::string text;
        const bool ends = detail::shelx_line(filevar, i, text, last);
        if (whole) *whole = ends;
        const std::string_view t = detail::adjusted(text);
        rest.assign(detail::adjusted(t.substr(std::min(t.find(blank), t.size()))));
        return i;
    }
    return 0;
}

// The numbers of `text`, the values of `keyword` on line i; their count,
// which exceeds the buffer when the text holds more than it can take.  True
// when every word is a number.  A word written as a number that is none (a
// plus sign or an s.u. included, which these files do not write) or beyond
// single precision is refused, and no number is read.
bool numbers_of(std::string_view text, std::string_view keyword, int i, std::span<float> v, std::span<int> iv,
                int& n) {
    if (const su::detail::Refused_Word bad = su::detail::refused_number(text); !bad.empty()) {
        n = 0;
        detail::fail_no_number(trim_right(keyword), bad, i);
        return false;
    }
    su::getnum(text, v, iv, n);
    return !su::err_string;
}

// The numbers after `keyword`; their count.  The start line moves to the
// instruction when all its words are numbers.
int shx_numbers(CTextSpan filevar, int& n_ini, int n_end, std::string_view keyword, std::span<float> v,
                std::span<int> iv) {
    std::fill(v.begin(), v.end(), 0.0F);
    std::fill(iv.begin(), iv.end(), 0);
    std::string rest;
    int last = 0;
    const int i = instruction(filevar, n_ini, n_end, keyword, rest, last);
    if (i == 0) return 0;
    int n = 0;
    if (numbers_of(rest, keyword, i, v, iv, n)) n_ini = i;
    return n;
}

// The text after `keyword`; blank when absent.  The start line moves to the
// instruction.
std::string shx_text(CTextSpan filevar, int& n_ini, int n_end, std::string_view keyword, int* last = nullptr) {
    std::string rest;
    int l = 0;
    const int i = instruction(filevar, n_ini, n_end, keyword, rest, l);
    if (i == 0) return {};
    n_ini = i;
    if (last) *last = l;
    return rest;
}

// Copies the values read into `out`, as many as it holds, zeros after them.
void take_values(std::span<const float> values, int n, std::span<float> out) {
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = k < values.size() && static_cast<int>(k) < n ? values[k] : 0.0F;
}

// The type names of the SFAC instruction on line i: its words, or only the
// first when the instruction gives that type's scattering factors (numbers
// after the name).  False, with the error state set, when the word after
// the name is written as a number that is none.
bool sfac_names(std::string_view text, int i, std::vector<std::string>& names) {
    const std::size_t first = names.size();
    su::detail::for_each_word(text, [&](std::string_view word) {
        names.emplace_back(word);
        return true;
    });
    if (names.size() - first < 2) return true;
    const std::string& second = names[first + 1];
    if (const su::detail::Number_Word kind = su::detail::number_word(second); su::detail::refused(kind)) {
        detail::fail_no_number("SFAC", {second, kind}, i);
        return false;
    }
    float value = 0.0F;
    if (detail::one_number(second, value)) names.resize(first + 1);
    return true;
}

}  // namespace

void read_shx_titl(CTextSpan filevar, int& n_ini, int n_end, TextRef title) {
    title = shx_text(filevar, n_ini, n_end, "TITL");
}

void read_shx_cell(CTextSpan filevar, int& n_ini, int n_end, Vec<float, 6>& celda, Vec<float, 6>* stdceld,
                   float* lambda, int* z) {
    celda = {};
    Vec<float, 6> su_cell{};
    float wave = 0.0F;
    int zz = 0;
    std::array<float, 10> v{};
    std::array<int, 10> iv{};
    if (shx_numbers(filevar, n_ini, n_end, "CELL", v, iv) == 7) {
        wave = v[0];
        std::copy(v.begin() + 1, v.begin() + 7, celda.begin());
    }
    if (shx_numbers(filevar, n_ini, n_end, "ZERR", v, iv) == 7) {
        zz = iv[0];
        std::copy(v.begin() + 1, v.begin() + 7, su_cell.begin());
    }
    if (stdceld) *stdceld = su_cell;
    if (lambda) *lambda = wave;
    if (z) *z = zz;
}

void read_shx_latt(CTextSpan filevar, int& n_ini, int n_end, int& latt) {
    latt = 1;
    std::array<float, 2> v{};
    std::array<int, 2> iv{};
    if (shx_numbers(filevar, n_ini, n_end, "LATT", v, iv) == 1) latt = iv[0];
}

bool detail::shx_symm_texts(CTextSpan filevar, int& n_ini, int n_end, std::vector<Shx_Symm>& symm) {
    symm.clear();
    for (;;) {
        std::string text;
        int last = 0;
        bool whole = true;
        const int i = instruction(filevar, n_ini, n_end, "SYMM", text, last, &whole);
        if (i == 0) return true;
        n_ini = i;
        // Neither is an operator: a SYMM without one would leave the group
        // without it, and a text cut short at the end of the file is not
        // the operator meant.
        if (!whole || is_blank(text)) {
            fail(" => SYMM on line " + std::to_string(i),
                 whole ? " has no operator" : " ends in \"=\" and no line continues it");
            return false;
        }
        symm.push_back({std::move(text), i});
        n_ini = last + 1;
    }
}

void read_shx_symm(CTextSpan filevar, int& n_ini, int n_end, int& n_oper, TextSpan oper_symm) {
    n_oper = 0;
    for (std::size_t k = 0; k < oper_symm.size(); ++k) oper_symm[k].clear();
    std::vector<detail::Shx_Symm> symm;
    if (!detail::shx_symm_texts(filevar, n_ini, n_end, symm)) return;
    // Operators beyond the room of the array are not taken; one wider than
    // its element is refused, never cut into another operator.
    const std::size_t taken = std::min(symm.size(), oper_symm.size());
    for (std::size_t k = 0; k < taken; ++k)
        if (symm[k].text.size() > oper_symm.width) {
            n_ini = symm[k].line;
            return fail(" => SYMM on line " + std::to_string(symm[k].line) + " is longer than the " +
                            std::to_string(oper_symm.width) + " characters an operator text holds here: ",
                        symm[k].text);
        }
    for (std::size_t k = 0; k < taken; ++k) oper_symm[k] = symm[k].text;
    n_oper = static_cast<int>(taken);
}

void read_shx_fvar(CTextSpan filevar, int& n_ini, int n_end, int& n_fvar, std::span<float> fvar) {
    n_fvar = 1;
    std::fill(fvar.begin(), fvar.end(), 1.0F);
    std::array<float, max_shx_values> v{};
    std::array<int, max_shx_values> iv{};
    const int n = shx_numbers(filevar, n_ini, n_end, "FVAR", v, iv);
    // A line of more values than the buffer holds is not taken.
    if (n < 1 || n > static_cast<int>(max_shx_values)) return;
    std::vector<float> values(v.begin(), v.begin() + n);
    // The refinement program writes its free variables seven to a line: the
    // FVAR lines that follow the first go on with the list.
    const int nt = std::min(n_end, static_cast<int>(filevar.size()));
    for (int i = n_ini + 1; i <= nt; ++i) {
        std::string rest;
        int last = 0;
        if (is_blank(detail::line_at(filevar, i))) continue;
        if (instruction(filevar, i, i, "FVAR", rest, last) != i) break;
        int m = 0;
        if (!numbers_of(rest, "FVAR", i, v, iv, m) || m > static_cast<int>(max_shx_values)) break;
        values.insert(values.end(), v.begin(), v.begin() + m);
    }
    n_fvar = static_cast<int>(values.size());
    take_values(values, n_fvar, fvar);
}

void read_shx_cont(CTextSpan filevar, int& n_ini, int n_end, int& n_elem_type, TextSpan elem_type,
                   std::optional<std::span<float>> n_elem) {
    n_elem_type = 0;
    for (std::size_t k = 0; k < elem_type.size(); ++k) elem_type[k].clear();
    if (n_elem) std::fill(n_elem->begin(), n_elem->end(), 0.0F);

    int last = 0;
    const std::string first = shx_text(filevar, n_ini, n_end, "SFAC", &last);
    if (!is_blank(first)) {
        // The types of every SFAC instruction up to UNIT, in file order.
        std::vector<std::string> names;
        if (!sfac_names(first, n_ini, names)) return;
        const int nt = std::min(n_end, static_cast<int>(filevar.size()));
        for (int i = last + 1; i <= nt; ++i) {
            std::string rest;
            if (instruction(filevar, i, i, "UNIT", rest, last) == i) break;
            if (instruction(filevar, i, i, "SFAC", rest, last) == i) {
                if (!sfac_names(rest, i, names)) return;
                i = last;
            }
        }
        // More names than the array holds: the instruction is not taken.
        if (names.size() <= elem_type.size()) {
            for (std::size_t k = 0; k < names.size(); ++k) elem_type[k] = names[k];
            n_elem_type = static_cast<int>(names.size());
        }
    }
    if (!n_elem) return;
    std::array<float, max_shx_values> v{};
    std::array<int, max_shx_values> iv{};
    const int n = shx_numbers(filevar, n_ini, n_end, "UNIT", v, iv);
    if (n >= 1 && n <= static_cast<int>(max_shx_values)) take_values(v, n, *n_elem);
}

}  // namespace zept::io_formats
