// Free-form records.  The first line of the input names the values to read,
// one letter each (i an integer, f a real, d a double-precision real, a a
// text; at most 16, the others ignored); the lines after it are records.
// The values read are written back in free form and read again: a written
// record must read back to the values it was written from.
#include "fuzz_support.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace fz = zept::fuzz;
namespace io = zept::io;

namespace {

constexpr std::size_t max_values = 16;

struct Values {
    std::array<std::int32_t, max_values> i{};
    std::array<float, max_values> f{};
    std::array<double, max_values> d{};
    std::array<zept::Text<10>, max_values> a;

    std::vector<io::InValue> in(std::string_view kinds) {
        std::vector<io::InValue> v;
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            if (kinds[k] == 'i') v.push_back(io::detail::in_value(i[k]));
            else if (kinds[k] == 'f') v.push_back(io::detail::in_value(f[k]));
            else if (kinds[k] == 'd') v.push_back(io::detail::in_value(d[k]));
            else v.push_back(io::detail::in_value(zept::TextRef(a[k])));
        }
        return v;
    }
};

template <class T>
bool same(T x, T y) {
    return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof x) == 0;
}

}  // namespace

ZEPT_FUZZ_TARGET_OF(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest = fz::as_text(data, size);
    std::string kinds;
    for (char c : fz::take_line(rest))
        if ((c == 'i' || c == 'f' || c == 'd' || c == 'a') && kinds.size() < max_values) kinds += c;

    Values v;
    fz::Record_Lines src{rest};
    if (io::free_read(v.in(kinds), src.source()) != io::iostat_ok) return 0;
    io::detail::read_text_values(fz::take_line(rest), nullptr, Values{}.in(kinds));

    // Texts are left out of the round trip: a text read without quotes may
    // hold what a written one cannot show.
    std::string numeric;
    for (char c : kinds)
        if (c != 'a') numeric += c;
    std::vector<io::OutValue> out;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        if (kinds[k] == 'i') out.push_back(io::detail::out_value(v.i[k]));
        else if (kinds[k] == 'f') out.push_back(io::detail::out_value(v.f[k]));
        else if (kinds[k] == 'd') out.push_back(io::detail::out_value(v.d[k]));
    }
    std::string record;
    io::free_write(out, record);
    Values back;
    if (io::detail::read_text_values(record, nullptr, back.in(numeric)) != io::iostat_ok) std::abort();
    for (std::size_t k = 0, m = 0; k < kinds.size(); ++k) {
        if (kinds[k] == 'a') continue;
        const bool ok = kinds[k] == 'i'   ? back.i[m] == v.i[k]
                        : kinds[k] == 'f' ? same(back.f[m], v.f[k])
                                          : same(back.d[m], v.d[k]);
        if (!ok) std::abort();
        ++m;
    }
    return 0;
}
