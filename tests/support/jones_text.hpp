// A small reader of Jones-symbol texts ("x,-y,z+1/2", "-2x+y,-x-y,z",
// "( x, y, z)", "-Dx+Dy") for tests that check tables of such texts against
// their matrices: blanks, parentheses and the letters D and M before a
// coordinate are skipped.
#pragma once

#include "zept_core.hpp"

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace zept::test {

// rot holds, in row i, the integer coefficients of x, y and z in the i-th component, and num holds
// that component's translation in 24ths, so 1/2 is 12 and 1/3 is 8.
struct JonesOp {
    Mat3i rot{};
    std::array<int, 3> num{};  // translation, numerator over 24
};

// The text is cut into three comma-separated components, and each is read as signed terms; for
// example "-2x+y+1/2" adds -2 and 1 to the x and y columns and 12 to num. A missing comma, an
// empty component, a term with neither digits nor a letter, or an unusable denominator gives
// nullopt.
inline std::optional<JonesOp> read_jones(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '(' && c != ')' && c != 'D' && c != 'M') s += c;
    JonesOp op;
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        // Only the first two components end at a comma; the third takes the rest of the text.
        const std::size_t end = i < 2 ? s.find(',', pos) : s.size();
        if (end == std::string::npos) return std::nullopt;
        const std::string comp = s.substr(pos, end - pos);
        pos = end + 1;
        if (comp.empty()) return std::nullopt;
        std::size_t k = 0;
        while (k < comp.size()) {
            int sign = 1;
            if (comp[k] == '+' || comp[k] == '-') sign = comp[k++] == '-' ? -1 : 1;
            int value = 0;
            bool digits = false;
            while (k < comp.size() && std::isdigit(static_cast<unsigned char>(comp[k]))) {
                value = value * 10 + (comp[k++] - '0');
                digits = true;
            }
            if (k < comp.size() && (comp[k] == 'x' || comp[k] == 'y' || comp[k] == 'z')) {
                // A letter without digits counts as coefficient 1, and a letter that repeats adds
                // to its earlier coefficient.
                op.rot[i][comp[k++] - 'x'] += sign * (digits ? value : 1);
            } else if (digits) {
                int den = 1;
                if (k < comp.size() && comp[k] == '/') {
                    ++k;
                    den = 0;
                    while (k < comp.size() && std::isdigit(static_cast<unsigned char>(comp[k]))) den = den * 10 + (comp[k++] - '0');
                    // Only a denominator that divides 24 is accepted, so the translation stays
                    // exact in 24ths; "1/5" and "1/0" give nullopt.
                    if (den == 0 || 24 % den != 0) return std::nullopt;
                }
                // A number without '/' counts as whole cells, so "1" adds 24.
                op.num[i] += sign * value * (24 / den);
            } else {
                return std::nullopt;
            }
        }
    }
    return op;
}

inline int determinant(const Mat3i& m) {
    // Cofactor expansion along the first row.
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

inline Mat3i multiply(const Mat3i& a, const Mat3i& b) {
    // The row-by-column product, a applied after b.
    Mat3i c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}

}  // namespace zept::test
