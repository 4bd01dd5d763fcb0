#include "decimal.hpp"
#include "free_values.hpp"

#include "zept_io.hpp"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace zept::zelmor {
namespace {

using namespace decimal;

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

namespace {

// The general reader takes "Inf", "NaN" and a decimal beyond single
// precision (as an infinity); none is a value of these files, and each
// would pass into every sum of the run.
bool finite_field(std::string_view field, int d, float& value) {
    float v = 0.0F;
    if (io::detail::parse_real_field(field, d, v) != io::iostat_ok || !std::isfinite(v)) return false;
    value = v;
    return true;
}

}  // namespace

bool parse_real(std::string_view t, float& value) {
    const char* const end = t.data() + t.size();
    float v = 0.0F;
    // The plain decimals of this path are finite.
    if (parse_decimal(t.data(), end, end, v) == end) {
        value = v;
        return true;
    }
    return finite_field(t, 0, value);
}

bool read_fixed_real(std::string_view field, int d, float& value) {
    std::string_view token = field;
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    // Blanks within a field are no part of its number, and a field without a
    // point has d decimals: such fields go to the general reader.
    if (!token.empty() && token.find(' ') == std::string_view::npos &&
        (d == 0 || token.find('.') != std::string_view::npos))
        return parse_real(token, value);
    return finite_field(field, d, value);
}

Record_Scan scan_record(std::string_view record, const char* readable, float* dst, std::size_t n,
                        Free_Read_State& state, std::string_view& bad) {
    const char* p = record.data();
    const char* const end = p + record.size();
    while (state.got < n) {
        p = skip_blanks(p, end, readable);
        if (p == end) return Record_Scan::needs_more;
        const Char_Class c = class_of(*p);
        if (c == comma) {
            if (state.after_comma) ++state.got;
            state.after_comma = true;
            ++p;
            continue;
        }
        if (c == slash) return Record_Scan::done;
        state.after_comma = false;
        const char* q = parse_decimal(p, end, readable, dst[state.got]);
        if (q == nullptr || (q < end && class_of(*q) == value_char)) {
            // Not a plain number, or more follows it: the whole token goes
            // to the general reader.
            q = p + 1;
            while (q < end && class_of(*q) == value_char) ++q;
            const std::string_view token(p, static_cast<std::size_t>(q - p));
            if (!parse_real(token, dst[state.got])) {
                bad = token;
                return Record_Scan::bad_value;
            }
        }
        ++state.got;
        p = q;
    }
    return Record_Scan::done;
}

bool next_record(std::string_view text, std::size_t pos, std::string_view& record, std::size_t& next) noexcept {
    if (pos >= text.size()) return false;
    const char* const start = text.data() + pos;
    const void* nl = std::memchr(start, '\n', text.size() - pos);
    if (nl == nullptr) return false;
    std::size_t len = static_cast<std::size_t>(static_cast<const char*>(nl) - start);
    next = pos + len + 1;
    if (len > 0 && start[len - 1] == '\r') --len;
    record = std::string_view(start, len);
    return true;
}

void Free_Value_Reader::fail(const std::string& message) const {
    const std::string reason = explain ? explain() : std::string();
    io::fatal_io_error(reason.empty() ? message : reason);
}

std::string_view Free_Value_Reader::take_record() {
    std::string_view record;
    std::size_t next = 0;
    if (!next_record(text, pos, record, next))
        fail("end of file reading " + std::string(file) + " after record " + std::to_string(records_read));
    pos = next;
    ++records_read;
    return record;
}

void Free_Value_Reader::bad_value(std::string_view token) const {
    fail("bad value '" + std::string(token) + "' in record " + std::to_string(records_read) + " of " +
         std::string(file));
}

void Free_Value_Reader::skip_record() { take_record(); }

void Free_Value_Reader::read(float* dst, std::size_t n) {
    Free_Read_State state;
    std::string_view bad;
    for (;;) {
        switch (scan_record(take_record(), text.data() + text.size(), dst, n, state, bad)) {
            case Record_Scan::done: return;
            case Record_Scan::needs_more: continue;
            case Record_Scan::bad_value: bad_value(bad);
        }
    }
}

}  // namespace zept::zelmor
