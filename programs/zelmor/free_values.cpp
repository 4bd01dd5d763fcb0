#include "free_values.hpp"

#include "zept_io.hpp"

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace zept::zelmor {
namespace {

// Characters by their part in a record: within a value, or a separator.
enum Char_Class : unsigned char { value_char, gap, comma, slash };

struct Char_Classes {
    Char_Class of[256];
    constexpr Char_Classes() : of() {
        for (auto& c : of) c = value_char;
        of[static_cast<unsigned char>(' ')] = gap;
        of[static_cast<unsigned char>(',')] = comma;
        of[static_cast<unsigned char>('/')] = slash;
    }
};
constexpr Char_Classes classes;

Char_Class class_of(char c) { return classes.of[static_cast<unsigned char>(c)]; }

}  // namespace

// The common case, a plain decimal number of at most 19 significant digits
// with a small power of ten: it is formed exactly in double precision
// (mantissa and power of ten are exact, one division or product rounds) and
// then rounded to single precision.  That second rounding could differ from a
// direct one only when the double lies exactly half-way between two floats;
// those, and every other form, take the general path.
bool parse_decimal_fast(std::string_view t, float& value) noexcept {
    static constexpr double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = t.data();
    const char* const end = p + t.size();
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    std::uint64_t mantissa = 0;
    int digits = 0;
    int exponent = 0;
    bool any = false;
    for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p, any = true) {
        if (digits > 0 || *p != '0') {
            if (++digits > 19) return false;
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        }
    }
    if (p < end && *p == '.') {
        for (++p; p < end && static_cast<unsigned>(*p - '0') < 10; ++p, any = true) {
            if (digits > 0 || *p != '0') {
                if (++digits > 19) return false;
                mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
            }
            --exponent;
        }
    }
    if (!any) return false;
    if (p < end && (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd')) {
        ++p;
        bool minus = false;
        if (p < end && (*p == '-' || *p == '+')) minus = *p++ == '-';
        if (p == end) return false;
        int e = 0;
        for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p) {
            if (e > 10000) return false;
            e = e * 10 + (*p - '0');
        }
        exponent += minus ? -e : e;
    }
    if (p != end) return false;
    if (mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
    double d = static_cast<double>(mantissa);
    d = exponent < 0 ? d / pow10[-exponent] : d * pow10[exponent];
    // Beyond the normal floats the rounding is not this one.
    if (d != 0.0 && (d < static_cast<double>(FLT_MIN) || d > static_cast<double>(FLT_MAX))) return false;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    // Half-way between two floats: the 29 bits below a float's last are 1000...
    if (d != 0.0 && (bits & 0x1FFFFFFFU) == 0x10000000U) return false;
    const auto f = static_cast<float>(d);
    value = negative ? -f : f;
    return true;
}

bool parse_real(std::string_view t, float& value) {
    return parse_decimal_fast(t, value) || io::detail::parse_real_field(t, 0, value) == io::iostat_ok;
}

void Free_Value_Reader::next_record() {
    const int status = io::try_read_record(unit, record);
    if (status == io::iostat_end)
        io::fatal_io_error("end of file reading " + std::string(file) + " after record " +
                           std::to_string(records_read));
    if (status != io::iostat_ok) io::fatal_io_error("cannot read " + std::string(file));
    ++records_read;
}

void Free_Value_Reader::bad_value(std::string_view token) const {
    io::fatal_io_error("bad value '" + std::string(token) + "' in record " + std::to_string(records_read) + " of " +
                       std::string(file));
}

void Free_Value_Reader::skip_record() { next_record(); }

void Free_Value_Reader::read(float* dst, std::size_t n) {
    next_record();
    std::size_t got = 0;
    std::size_t pos = 0;
    bool after_comma = true;  // a comma here is a null value
    while (got < n) {
        const char* s = record.data();
        const std::size_t len = record.size();
        while (pos < len && class_of(s[pos]) == gap) ++pos;
        if (pos == len) {
            next_record();
            pos = 0;
            continue;
        }
        const Char_Class c = class_of(s[pos]);
        if (c == comma) {
            if (after_comma) ++got;
            after_comma = true;
            ++pos;
            continue;
        }
        if (c == slash) return;
        std::size_t end = pos + 1;
        while (end < len && class_of(s[end]) == value_char) ++end;
        const std::string_view token(s + pos, end - pos);
        pos = end;
        after_comma = false;
        if (!parse_real(token, dst[got])) bad_value(token);
        ++got;
    }
}

}  // namespace zept::zelmor
