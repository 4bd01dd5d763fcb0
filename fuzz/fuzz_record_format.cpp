// Format texts and formatted records.  The first line of the input is a
// format text; the lines after it are records.  A format that parses reads
// the records into values of the kinds its first pass asks for (reals once
// in single, once in double precision), and writes those values back.
#include "fuzz_support.hpp"

#include <array>
#include <vector>

namespace fz = zept::fuzz;
namespace io = zept::io;

namespace {

constexpr std::size_t max_values = 24;
constexpr int max_steps = 4096;

// The codes of the data items of one pass over items[from, to), in order,
// until `codes` holds max_values or the walk has taken max_steps.
void pass_codes(const io::Format& f, std::size_t from, std::size_t to, std::vector<char>& codes, int& steps) {
    for (std::size_t k = from; k < to && codes.size() < max_values && steps < max_steps; ++k, ++steps) {
        const io::FormatItem& it = f.items[k];
        if (it.code == '(') {
            const auto close = static_cast<std::size_t>(it.match);
            for (int r = 0; r < it.repeat && codes.size() < max_values && steps < max_steps; ++r)
                pass_codes(f, k + 1, close, codes, steps);
            k = close;
        } else if (it.code == 'I' || it.code == 'F' || it.code == 'G' || it.code == 'A') {
            for (int r = 0; r < it.repeat && codes.size() < max_values; ++r) codes.push_back(it.code);
        }
    }
}

struct Values {
    std::array<std::int32_t, max_values> i{};
    std::array<float, max_values> f{};
    std::array<double, max_values> d{};
    std::array<zept::Text<12>, max_values> a;
};

void read_and_write(const io::Format& f, const std::vector<char>& codes, bool dp, std::string_view records) {
    Values v;
    std::vector<io::InValue> in;
    for (std::size_t k = 0; k < codes.size(); ++k) {
        if (codes[k] == 'I') in.push_back(io::detail::in_value(v.i[k]));
        else if (codes[k] == 'A') in.push_back(io::detail::in_value(zept::TextRef(v.a[k])));
        else if (dp) in.push_back(io::detail::in_value(v.d[k]));
        else in.push_back(io::detail::in_value(v.f[k]));
    }
    fz::Record_Lines src{records};
    io::format_read(f, in, src.source());
    io::detail::read_text_values(fz::take_line(records), &f, in);

    std::vector<io::OutValue> out;
    for (std::size_t k = 0; k < codes.size(); ++k) {
        if (codes[k] == 'I') out.push_back(io::detail::out_value(v.i[k]));
        else if (codes[k] == 'A') out.push_back(io::detail::out_value(v.a[k].view()));
        else if (dp) out.push_back(io::detail::out_value(v.d[k]));
        else out.push_back(io::detail::out_value(v.f[k]));
    }
    std::string text;
    io::format_write(f, out, text, "\n");
}

}  // namespace

ZEPT_FUZZ_TARGET_OF(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest = fz::as_text(data, size);
    const io::Format f(fz::take_line(rest));
    if (!f.ok()) return 0;
    std::vector<char> codes;
    int steps = 0;
    pass_codes(f, 0, f.items.size(), codes, steps);
    for (bool dp : {false, true}) read_and_write(f, codes, dp, rest);
    return 0;
}
