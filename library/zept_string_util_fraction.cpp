// Fraction texts: reals written as signed integers or signed fractions n/d,
// and translations written as triples of them.
#include "zept_io.hpp"
#include "zept_math_gen.hpp"
#include "zept_string_util.hpp"

#include <cmath>
#include <cstdint>
#include <string>

namespace zept::string_utilities {
namespace {

namespace mg = zept::math_general;

// Nearest integer, halves away from zero.
std::int32_t nint(float v) { return static_cast<std::int32_t>(std::lround(v)); }

// The first fraction n/d, numerator outermost, that lies within the tolerance
// of |v|: found in lowest terms, since the smallest numerator comes first.
bool find_fraction(float v, int max_n, int max_d, int& n, int& d) {
    const long double a = std::fabs(static_cast<long double>(v));
    for (n = 1; n <= max_n; ++n)
        for (d = 2; d <= max_d; ++d)
            if (mg::negligibler(static_cast<float>(static_cast<long double>(n) / d - a))) return true;
    return false;
}

std::string_view sign_of(float v) { return v > 0.0F ? "+" : "-"; }

// The fraction text of one value, with `digits` digits at most in the
// numerator and the denominator.
void fraction_text(float v, int digits, TextRef fracc) {
    using io::Format;
    if (mg::zbelongn(v)) {
        // The widths follow v itself, not its nearest integer.
        static const Format plus1("(a,i1)"), plus2("(a,i2)"), int2("(i2)"), int3("(i3)");
        if (v > 0.0F) fracc = io::format_line(digits == 2 && v >= 10.0F ? plus2 : plus1, sign_of(v), nint(v));
        else fracc = io::format_line(digits == 2 && v <= -10.0F ? int3 : int2, nint(v));
        return;
    }
    const int max = digits == 1 ? 9 : 24;
    int n = 0;
    int d = 0;
    if (!find_fraction(v, max, max, n, d)) {
        fracc = digits == 1 ? "**/*" : "***/**";
        return;
    }
    static const Format one("(2(a,i1))");
    static const Format two[2][2] = {{Format("(a1,i1,a1,i1)"), Format("(a1,i1,a1,i2)")},
                                     {Format("(a1,i2,a1,i1)"), Format("(a1,i2,a1,i2)")}};
    const Format& f = digits == 1 ? one : two[n > 9][d > 9];
    fracc = io::format_line(f, sign_of(v), n, std::string_view("/"), d);
}

// A translation in the frame `frame`, each component's fraction text with
// its first "+" blanked and put into a field of `width` columns after each
// bracket or comma.
std::string translation_text(const Vec3f& t, int digits, std::string frame) {
    const std::size_t width = digits == 1 ? 4 : 6;
    std::string field(width, blank);
    for (std::size_t k = 0; k < 3; ++k) {
        fraction_text(t[k], digits, field);
        if (const std::size_t plus = field.find('+'); plus != std::string::npos) field[plus] = blank;
        frame.replace(1 + k * (width + 1), width, field);
    }
    return frame;
}

}  // namespace

void get_fraction_1dig(float v, TextRef fracc) { fraction_text(v, 1, fracc); }

void get_fraction_2dig(float v, TextRef fracc) { fraction_text(v, 2, fracc); }

void frac_trans_1dig(const Vec3f& t, TextRef text) { text = translation_text(t, 1, "(    ,    ,    )"); }

void frac_trans_2dig(const Vec3f& t, TextRef text) {
    text = pack_string(translation_text(t, 2, "(      ,      ,      )"));
}

}  // namespace zept::string_utilities
