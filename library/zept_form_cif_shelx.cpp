// Keyword readers of SHELX-style instruction files: TITL, CELL and ZERR,
// LATT, SYMM, SFAC and UNIT, FVAR.  Each moves the start line to the line of
// its instruction, so that the next reader searches on from there.
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace zept::io_formats {

namespace su = string_utilities;

namespace {

constexpr std::size_t max_shx_values = 15;  // numbers of one FVAR or UNIT line

// The numbers after `keyword`; their count, which exceeds the buffer when
// the line holds more than it can take.
int shx_numbers(CTextSpan filevar, int& n_ini, int n_end, std::string_view keyword, std::span<float> v,
                std::span<int> iv) {
    int n = 0;
    su::read_key_value(filevar, n_ini, n_end, keyword, v, iv, n);
    return n;
}

// Copies the values read into `out`, as many as it holds, zeros after them.
void take_values(std::span<const float> values, int n, std::span<float> out) {
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = k < values.size() && static_cast<int>(k) < n ? values[k] : 0.0F;
}

}  // namespace

void read_shx_titl(CTextSpan filevar, int& n_ini, int n_end, TextRef title) {
    su::read_key_strval(filevar, n_ini, n_end, "TITL", title);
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

void read_shx_symm(CTextSpan filevar, int& n_ini, int n_end, int& n_oper, TextSpan oper_symm) {
    n_oper = 0;
    for (std::size_t k = 0; k < oper_symm.size(); ++k) oper_symm[k].clear();
    for (;;) {
        Text<80> op;
        su::read_key_strval(filevar, n_ini, n_end, "SYMM", op);
        if (op.is_blank()) return;
        // Operators beyond the room of the array are not taken.
        if (static_cast<std::size_t>(n_oper) < oper_symm.size()) {
            oper_symm[static_cast<std::size_t>(n_oper)] = op;
            ++n_oper;
        }
        ++n_ini;
    }
}

void read_shx_fvar(CTextSpan filevar, int& n_ini, int n_end, int& n_fvar, std::span<float> fvar) {
    n_fvar = 1;
    std::fill(fvar.begin(), fvar.end(), 1.0F);
    std::array<float, max_shx_values> v{};
    std::array<int, max_shx_values> iv{};
    const int n = shx_numbers(filevar, n_ini, n_end, "FVAR", v, iv);
    // A line of more values than the buffer holds is not taken.
    if (n < 1 || n > static_cast<int>(max_shx_values)) return;
    n_fvar = n;
    take_values(v, n, fvar);
}

void read_shx_cont(CTextSpan filevar, int& n_ini, int n_end, int& n_elem_type, TextSpan elem_type,
                   std::optional<std::span<float>> n_elem) {
    n_elem_type = 0;
    for (std::size_t k = 0; k < elem_type.size(); ++k) elem_type[k].clear();
    if (n_elem) std::fill(n_elem->begin(), n_elem->end(), 0.0F);

    std::string names(filevar.width, blank);
    su::read_key_strval(filevar, n_ini, n_end, "SFAC", names);
    if (!is_blank(names)) {
        int ic = 0;
        su::getword(names, elem_type, ic);
        // More names than the array holds: the instruction is not taken.
        if (su::err_string) {
            for (std::size_t k = 0; k < elem_type.size(); ++k) elem_type[k].clear();
        } else {
            n_elem_type = ic;
        }
    }
    if (!n_elem) return;
    std::array<float, max_shx_values> v{};
    std::array<int, max_shx_values> iv{};
    const int n = shx_numbers(filevar, n_ini, n_end, "UNIT", v, iv);
    if (n >= 1 && n <= static_cast<int>(max_shx_values)) take_values(v, n, *n_elem);
}

}  // namespace zept::io_formats
