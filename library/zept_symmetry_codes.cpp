// Symmetry-translation codes: "_2.655" names operator 2 followed by the
// whole-cell translation (1, 0, 0), each digit being the component plus 5.
#include "zept_io.hpp"
#include "zept_symmetry.hpp"

#include <cmath>
#include <string>

namespace zept::crystallographic_symmetry {

void write_symtrans_code(int num, const Vec3f& t, TextRef code) {
    static const io::Format number_fmt("(i3)");
    code.clear();
    // A number of 0 or less leaves the code empty.
    if (num <= 0) return;
    std::string s = "_";
    const std::string n = io::format_line(number_fmt, num);
    // Drops the leading blanks of the three-wide integer field.
    s += n.substr(n.find_first_not_of(' '));

    bool shifted = false;
    char digits[3];
    for (int i = 0; i < 3; ++i) {
        const float r = std::round(t[i]);  // halves away from zero
        if (r != 0.0F) shifted = true;
        const float d = r + 5.0F;
        // Only components -5..4 have a digit; any other shift prints '*'. t = (1, 0, 0) gives
        // digits 6, 5, 5.
        digits[i] = (d >= 0.0F && d <= 9.0F) ? static_cast<char>('0' + static_cast<int>(d)) : '*';
    }
    if (shifted) {
        s += '.';
        s.append(digits, 3);
    } else if (s == "_1") {
        return;
    }
    code = std::string_view(s);
}

namespace {

// A free-form integer; a field that does not read is an unchecked input error.
int read_integer(std::string_view field) {
    std::int32_t v = 0;
    if (io::read_text_free(field, v) != io::iostat_ok)
        io::fatal_io_error("symmetry-translation code: cannot read an integer from \"" + std::string(field) + "\"");
    return v;
}

}  // namespace

void read_symtrans_code(std::string_view code, int& num, Vec3f& t) {
    num = 1;
    t = {0.0F, 0.0F, 0.0F};
    if (is_blank(code)) return;
    std::string_view s = code.substr(code.find_first_not_of(' '));
    // Only the first 8 characters after the leading blanks are read.
    s = trim_right(s.substr(0, 8));

    const auto under = s.find('_');
    const auto point = s.find('.');
    const std::size_t from = under == std::string_view::npos ? 0 : under + 1;
    const std::size_t to = point == std::string_view::npos ? s.size() : point;
    // The operator number lies between '_' (or the start) and '.' (or the end).
    num = read_integer(from <= to ? s.substr(from, to - from) : std::string_view{});
    if (point != std::string_view::npos) {
        const int k = read_integer(s.substr(point + 1));
        // Each decimal digit minus 5 is a component: 655 gives (1, 0, 0); a field shorter than
        // three digits reads as if padded with leading zeros, so 55 gives (-5, 0, 0).
        t = {static_cast<float>(k / 100 - 5), static_cast<float>((k % 100) / 10 - 5), static_cast<float>(k % 10 - 5)};
    }
}

}  // namespace zept::crystallographic_symmetry
