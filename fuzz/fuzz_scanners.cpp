// Number and word scanners.  Each line of the input is cut into words,
// scanned for numbers with and without standard uncertainties (into arrays
// shorter than a line may need) and for the words the file readers refuse
// (a word they take must read as a finite number with a finite s.u., or the
// target aborts), cut word by word, searched for separators,
// and read as an integer and a real field; the numbers found are written
// back with their uncertainties.  The keyword readers then search the lines
// for a few keywords and for the first word of the input.
#include "fuzz_support.hpp"

#include "zept_string_util.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace fz = zept::fuzz;
namespace su = zept::string_utilities;
namespace io = zept::io;

ZEPT_FUZZ_TARGET_OF(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fz::as_text(data, size);
    const fz::Lines lines = fz::lines_of(text);
    const int n = static_cast<int>(lines.size());
    for (std::size_t k = 0; k < lines.size() && k < 64; ++k) {
        const std::string_view line = lines[k].view();
        std::array<zept::Text<20>, 6> words;
        int nw = 0;
        su::getword(line, words, nw);
        std::array<float, 6> v{};
        std::array<int, 6> iv{};
        int nv = 0;
        su::getnum(line, v, iv, nv);
        std::array<float, 6> value{}, sd{};
        int ns = 0;
        su::getnum_std(line, value, sd, ns);
        // The form the file readers check first, in each format's rule.
        for (const su::detail::Number_Form form : {su::detail::Number_Form{}, su::detail::Number_Form{true, true}})
            (void)su::detail::refused_number(line, form);
        // A word that passes as whole reads as a finite number with a finite s.u.
        su::detail::for_each_word(line, [](std::string_view w) {
            std::string spare;
            const std::string_view text = su::detail::parsed_text(w, {.plus = true, .su = true}, spare);
            if (text.empty()) return true;
            std::array<float, 1> x{}, s{};
            int count = 0;
            su::getnum_std(text, x, s, count);
            if (count != 1 || !std::isfinite(x[0]) || !std::isfinite(su::detail::su_of_word(text))) std::abort();
            return true;
        });
        for (std::size_t j = 0; j < value.size(); ++j) {
            zept::Text<20> written;
            su::setnum_std(value[j], sd[j], written);
        }
        zept::Text<132> rest(line);
        zept::Text<8> word;
        int n1 = 0, n2 = 0;
        for (int c = 0; c < 4; ++c) su::cutst(rest, &n1, zept::TextRef(word), &n2);
        std::array<int, 4> pos{};
        int ncar = 0;
        su::get_separator_pos(line, ',', pos, ncar);
        (void)su::pack_string(line);
        (void)su::strip_string(line, ".");
        std::int32_t i = 0;
        float f = 0.0F;
        double d = 0.0;
        io::detail::parse_int_field(line.substr(0, 12), i);
        io::detail::parse_real_field(line.substr(0, 20), 3, f);
        io::detail::parse_real_field(line.substr(0, 30), 0, d);
    }

    zept::Text<20> first;
    int nw = 0;
    std::array<zept::Text<20>, 1> one;
    if (n > 0) su::getword(lines[0].view(), one, nw);
    first = one[0].view();
    for (std::string_view key : {std::string_view("cell"), std::string_view("spgr"), std::string_view("atom"),
                                 first.trimmed()}) {
        std::array<float, 6> v{}, sd{};
        std::array<int, 6> iv{};
        int ni = 2, nv = 0;
        su::read_key_value(lines, ni, n, key, v, iv, nv);
        ni = 1;
        su::read_key_valuestd(lines, ni, n, key, v, sd, nv);
        zept::Text<40> s;
        ni = 0;
        su::read_key_str(lines, ni, n, key, s);
        ni = 1;
        su::read_key_strval(lines, ni, n, key, s, std::span<float>(v), std::span<int>(iv), &nv);
    }
    return 0;
}
