// Free-form records: values written without a format, and values read
// separated by blanks, commas and record ends.
#include "zept_io.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace zept::io {
namespace {

// A real as the shortest digit string that reads back to the same value:
// plain for 10^-6 <= |x| < 10^7 with its point always written, otherwise a
// mantissa with one digit before the point and an exponent of at least two
// digits ("1.E+10").
template <class T>
void append_real(std::string& out, T x) {
    if (std::isnan(x)) {
        out.append("NaN");
        return;
    }
    if (std::isinf(x)) {
        out.append(x < 0 ? "-Inf" : "+Inf");
        return;
    }
    char buf[64];
    const T ax = std::fabs(x);
    // 10^-6 is not representable: its nearest value lies below it in both
    // precisions, so "at least 10^-6" is "above that nearest value".
    const T low = std::is_same_v<T, float> ? T(1e-6F) : T(1e-6);
    const bool plain = ax == 0 || (ax > low && ax < T(1e7));
    if (plain) {
        char* end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed).ptr;
        out.append(buf, static_cast<std::size_t>(end - buf));
        if (std::memchr(buf, '.', static_cast<std::size_t>(end - buf)) == nullptr) out.push_back('.');
        return;
    }
    // "d.ddde+XX" -> "d.dddE+XX"; a single digit keeps its point: "1.E+10".
    char* end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific).ptr;
    const auto n = static_cast<std::size_t>(end - buf);
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', n));
    const auto mant = static_cast<std::size_t>(e - buf);
    out.append(buf, mant);
    if (std::memchr(buf, '.', mant) == nullptr) out.push_back('.');
    out.push_back('E');
    out.append(e + 1, static_cast<std::size_t>(end - (e + 1)));
}

// ---------------------------------------------------------------------------
// Input

// The records of one free-form read, with the current position.
struct Cursor {
    RecordSource src;
    std::string rec;
    std::size_t pos = 0;

    // Skips blanks, reading further records at record ends; returns the
    // status of the record read (-1 at the end of the records).
    int skip_blanks() {
        for (;;) {
            while (pos < rec.size() && rec[pos] == ' ') ++pos;
            if (pos < rec.size()) return iostat_ok;
            if (const int st = src.next(src.ctx, rec)) return st;
            pos = 0;
        }
    }
    bool at_end() const { return pos >= rec.size(); }
    char here() const { return rec[pos]; }
};

bool ends_token(char c) { return c == ' ' || c == ',' || c == '/'; }

// A quoted text value: doubled quotes stand for one; a record that ends
// before the closing quote ends the value.  Returns the status.
int read_quoted(Cursor& c, std::string& value) {
    const char q = c.rec[c.pos++];
    value.clear();
    while (c.pos < c.rec.size()) {
        const char ch = c.rec[c.pos++];
        if (ch != q) {
            value.push_back(ch);
            continue;
        }
        if (c.pos < c.rec.size() && c.rec[c.pos] == q) {
            value.push_back(q);
            ++c.pos;
            continue;
        }
        // After the closing quote comes a separator.
        return c.at_end() || ends_token(c.here()) ? iostat_ok : iostat_error;
    }
    return iostat_ok;
}

// One value into x, starting at a character that is not a separator.
int read_value(Cursor& c, const InValue& x) {
    if (x.kind == Kind::text && (c.here() == '\'' || c.here() == '"')) {
        thread_local std::string value;
        if (const int st = read_quoted(c, value)) return st;
        assign_padded(static_cast<char*>(x.p), x.len, value);
        return iostat_ok;
    }
    const std::size_t begin = c.pos;
    while (!c.at_end() && !ends_token(c.here())) ++c.pos;
    const std::string_view token = std::string_view(c.rec).substr(begin, c.pos - begin);
    switch (x.kind) {
    case Kind::integer: return detail::parse_int_field(token, *static_cast<std::int32_t*>(x.p));
    case Kind::real: return detail::parse_real_field(token, 0, *static_cast<float*>(x.p));
    case Kind::dreal: return detail::parse_real_field(token, 0, *static_cast<double*>(x.p));
    default: assign_padded(static_cast<char*>(x.p), x.len, token); return iostat_ok;
    }
}

}  // namespace

void free_write(std::span<const OutValue> v, std::string& out) {
    out.push_back(' ');
    for (std::size_t k = 0; k < v.size(); ++k) {
        const OutValue& x = v[k];
        if (k > 0 && !(x.kind == Kind::text && v[k - 1].kind == Kind::text)) out.push_back(' ');
        switch (x.kind) {
        case Kind::integer: {
            char buf[16];
            out.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, x.i).ptr - buf));
            break;
        }
        case Kind::real: append_real(out, x.f); break;
        case Kind::dreal: append_real(out, x.d); break;
        case Kind::text: out.append(x.s); break;
        }
    }
}

// Values are separated by blanks, one comma, or record ends; two commas with
// nothing between leave their variable unchanged; a slash ends the read and
// leaves the remaining variables unchanged.  The rest of the last record read
// is discarded.
int free_read(std::span<const InValue> v, RecordSource src) {
    Cursor c{src, {}};
    if (const int st = src.next(src.ctx, c.rec)) return st;
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (const int st = c.skip_blanks()) return st;
        if (c.here() == '/') return iostat_ok;
        if (c.here() == ',') {
            ++c.pos;  // a null value
            continue;
        }
        if (const int st = read_value(c, v[k])) return st;
        // The separator after a value: blanks and at most one comma.
        while (!c.at_end() && c.here() == ' ') ++c.pos;
        if (!c.at_end() && c.here() == ',') ++c.pos;
    }
    return iostat_ok;
}

}  // namespace zept::io
