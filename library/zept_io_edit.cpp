// Field editing of numbers: the I, F and G output fields, and the numeric
// input fields shared by formatted and free-form reads.
//
// Output digits always come from the exact binary value, rounded once with
// std::to_chars (ties to the even last digit); input goes through
// std::from_chars on a cleaned-up digit string, so it is correctly rounded to
// the variable's own precision.
#include "zept_io.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace zept::io::detail {
namespace {

// Room for any field that can fit: w <= max_field_width, plus a sign, a point
// and a zero that may be dropped.
constexpr std::size_t field_buffer = static_cast<std::size_t>(max_field_width) + 8;
// Room for "d.ddd...e+eee" with d significant digits.
constexpr std::size_t sci_buffer = static_cast<std::size_t>(max_field_width) + 16;

void stars(char* p, int w) { std::memset(p, '*', static_cast<std::size_t>(w)); }

// `s` right-aligned in the w columns at p (the caller checked that it fits).
void right_align(char* p, int w, const char* s, std::size_t n) {
    const std::size_t pad = static_cast<std::size_t>(w) - n;
    std::memset(p, ' ', pad);
    std::memcpy(p + pad, s, n);
}

// Writes "+Inf", "-Inf" or "NaN" right-aligned; the field is starred when it
// is too narrow.
template <class T>
void edit_special(char* p, int w, T x) {
    const char* s = std::isnan(x) ? "NaN" : (std::signbit(x) ? "-Inf" : "+Inf");
    const std::size_t n = std::strlen(s);
    if (n > static_cast<std::size_t>(w))
        stars(p, w);
    else
        right_align(p, w, s, n);
}

// Places `sign` + body right-aligned in w columns, dropping the zero before
// the point when the field is exactly one column short.  Returns false when it
// does not fit.
bool place_fixed(char* p, int w, bool neg, const char* body, std::size_t n) {
    std::size_t total = n + (neg ? 1 : 0);
    const auto width = static_cast<std::size_t>(w);
    if (total == width + 1 && n >= 2 && body[0] == '0' && body[1] == '.') {
        ++body;
        --n;
        --total;
    }
    if (total > width) return false;
    std::size_t pad = width - total;
    std::memset(p, ' ', pad);
    if (neg) p[pad++] = '-';
    std::memcpy(p + pad, body, n);
    return true;
}

// The digits of |x| rounded to d decimals ("123.46", "0." for d = 0), written
// to buf; returns the length, or 0 when the result is longer than `room`.
template <class T>
std::size_t fixed_digits(char* buf, std::size_t room, T ax, int d) {
    const auto r = std::to_chars(buf, buf + room, ax, std::chars_format::fixed, d);
    if (r.ec != std::errc()) return 0;
    auto n = static_cast<std::size_t>(r.ptr - buf);
    if (d == 0) {
        if (n + 1 > room) return 0;
        buf[n++] = '.';
    }
    return n;
}

template <class T>
void edit_f_impl(char* p, int w, int d, T x) {
    if (!std::isfinite(x)) return edit_special(p, w, x);
    // Even ".ddd" needs d+1 columns.
    if (d + 1 > w) return stars(p, w);
    const bool neg = std::signbit(x);
    char buf[field_buffer];
    const std::size_t n = fixed_digits(buf, static_cast<std::size_t>(w) + 2, std::fabs(x), d);
    if (n == 0 || !place_fixed(p, w, neg, buf, n)) stars(p, w);
}

// The F part of G editing: body right-aligned in w-4 columns and four blanks,
// or (w-4) stars and four blanks when it does not fit; a field too narrow for
// any F part is starred whole.
void place_g_fixed(char* p, int w, bool neg, const char* body, std::size_t n) {
    if (w < 5) return stars(p, w);
    if (!place_fixed(p, w - 4, neg, body, n)) stars(p, w - 4);
    std::memset(p + w - 4, ' ', 4);
}

template <class T>
void edit_g_impl(char* p, int w, int d, T x) {
    if (!std::isfinite(x)) return edit_special(p, w, x);
    const bool neg = std::signbit(x);
    const T ax = std::fabs(x);
    char buf[sci_buffer];
    if (ax == 0) {
        const std::size_t n = fixed_digits(buf, sizeof buf, ax, d - 1);
        return place_g_fixed(p, w, neg, buf, n);
    }
    // |x| rounded once to d significant digits: "D.DDDe+XX".
    const auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, d - 1);
    const char* end = r.ptr;
    const char* e_at = static_cast<const char*>(std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)));
    int e = 0;
    std::from_chars(e_at + (e_at[1] == '+' ? 2 : 1), end, e);
    // The d significant digits, without the point.
    char digits[sci_buffer];
    digits[0] = buf[0];
    if (d > 1) std::memcpy(digits + 1, buf + 2, static_cast<std::size_t>(d - 1));
    const auto nd = static_cast<std::size_t>(d);

    char out[sci_buffer + 8];
    std::size_t n = 0;
    if (e >= -1 && e <= d - 1) {
        // 0.1 <= rounded |x| < 10^d: F editing with d-k decimals, k digits
        // before the point.
        const auto k = static_cast<std::size_t>(e + 1);
        if (k == 0) {
            out[n++] = '0';
            out[n++] = '.';
            std::memcpy(out + n, digits, nd);
            n += nd;
        } else {
            std::memcpy(out, digits, k);
            n = k;
            out[n++] = '.';
            std::memcpy(out + n, digits + k, nd - k);
            n += nd - k;
        }
        return place_g_fixed(p, w, neg, out, n);
    }
    // 0.DDDDE+ee: the exponent of the 0.D form is one more.
    const int ex = e + 1;
    if (neg) out[n++] = '-';
    out[n++] = '0';
    out[n++] = '.';
    std::memcpy(out + n, digits, nd);
    n += nd;
    out[n++] = 'E';
    out[n++] = ex < 0 ? '-' : '+';
    const int ae = ex < 0 ? -ex : ex;
    if (ae < 10) out[n++] = '0';
    n = static_cast<std::size_t>(std::to_chars(out + n, out + sizeof out, ae).ptr - out);
    // As under F, the zero before the point goes when the field is exactly
    // one column short.
    const char* body = out;
    if (n == static_cast<std::size_t>(w) + 1) {
        if (neg) out[1] = '-';
        ++body;
        --n;
    }
    if (n > static_cast<std::size_t>(w))
        stars(p, w);
    else
        right_align(p, w, body, n);
}

// ---------------------------------------------------------------------------
// Input

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The field without its blanks, into `s`.
void squeeze(std::string_view field, std::string& s) {
    s.clear();
    for (char c : field)
        if (c != ' ') s.push_back(c);
}

// "Inf", "Infinity" or "NaN" in any case, with an optional sign before Inf.
template <class T>
bool parse_special(std::string_view s, T& out) {
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    auto same = [&](std::string_view word) {
        if (s.size() != word.size()) return false;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (upper(s[i]) != word[i]) return false;
        return true;
    };
    if (same("INF") || same("INFINITY")) {
        out = neg ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return true;
    }
    if (same("NAN")) {
        out = std::numeric_limits<T>::quiet_NaN();
        return true;
    }
    return false;
}

template <class T>
int parse_real_impl(std::string_view field, int d, T& out) {
    thread_local std::string s;
    squeeze(field, s);
    if (s.empty()) {
        out = 0;
        return iostat_ok;
    }
    if (parse_special(s, out)) return iostat_ok;

    std::size_t i = 0;
    const std::size_t n = s.size();
    bool neg = false;
    if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
    // Mantissa: digits with at most one point.
    const std::size_t int_begin = i;
    while (i < n && is_digit(s[i])) ++i;
    const std::size_t int_end = i;
    std::size_t frac_begin = i, frac_end = i;
    const bool point = i < n && s[i] == '.';
    if (point) {
        frac_begin = ++i;
        while (i < n && is_digit(s[i])) ++i;
        frac_end = i;
    }
    if (int_end == int_begin && frac_end == frac_begin) return iostat_error;
    // Exponent: a letter E or D with an optional sign, or a sign alone.
    long exponent = 0;
    if (i < n) {
        const char c = upper(s[i]);
        if (c == 'E' || c == 'D')
            ++i;
        else if (c != '+' && c != '-')
            return iostat_error;
        bool eneg = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
        if (i == n) return iostat_error;
        for (; i < n; ++i) {
            if (!is_digit(s[i])) return iostat_error;
            // Beyond any representable magnitude the value is already 0 or Inf.
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
        }
        if (eneg) exponent = -exponent;
    }
    // Without a point the last d digits are decimals.
    if (!point) exponent -= d;

    // Rebuild as "-DDDD.FFFFe<exponent>" for from_chars.
    thread_local std::string t;
    t.clear();
    if (neg) t.push_back('-');
    std::size_t lead = int_begin;
    while (lead < int_end && s[lead] == '0') ++lead;
    t.append(s, lead, int_end - lead);
    if (lead == int_end) t.push_back('0');
    if (frac_end > frac_begin) {
        t.push_back('.');
        t.append(s, frac_begin, frac_end - frac_begin);
    }
    t.push_back('e');
    char ebuf[24];
    t.append(ebuf, static_cast<std::size_t>(std::to_chars(ebuf, ebuf + sizeof ebuf, exponent).ptr - ebuf));

    T v{};
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::scientific);
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow gives an infinity, underflow zero: the decimal exponent of
        // the leading significant digit tells which.
        long lead_exp = exponent + static_cast<long>(int_end - lead) - 1;
        if (lead == int_end) {
            std::size_t f = frac_begin;
            while (f < frac_end && s[f] == '0') ++f;
            lead_exp = exponent - static_cast<long>(f - frac_begin) - 1;
        }
        v = lead_exp > 0 ? std::numeric_limits<T>::infinity() : T(0);
        if (neg) v = -v;
    } else if (r.ec != std::errc() || r.ptr != t.data() + t.size()) {
        return iostat_error;
    }
    out = v;
    return iostat_ok;
}

}  // namespace

void edit_i(char* p, int w, std::int32_t x) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    const auto n = static_cast<std::size_t>(r.ptr - buf);
    if (n > static_cast<std::size_t>(w))
        stars(p, w);
    else
        right_align(p, w, buf, n);
}

void edit_f(char* p, int w, int d, float x) { edit_f_impl(p, w, d, x); }
void edit_f(char* p, int w, int d, double x) { edit_f_impl(p, w, d, x); }
void edit_g(char* p, int w, int d, float x) { edit_g_impl(p, w, d, x); }
void edit_g(char* p, int w, int d, double x) { edit_g_impl(p, w, d, x); }

int parse_int_field(std::string_view field, std::int32_t& out) {
    std::size_t i = 0;
    const std::size_t n = field.size();
    while (i < n && field[i] == ' ') ++i;
    bool neg = false;
    const bool sign = i < n && (field[i] == '+' || field[i] == '-');
    if (sign) neg = field[i++] == '-';
    bool any = false;
    std::int64_t v = 0;
    for (; i < n; ++i) {
        const char c = field[i];
        if (c == ' ') continue;
        if (!is_digit(c)) return iostat_error;
        v = v * 10 + (c - '0');
        if (v > std::int64_t{1} << 31) return iostat_error;
        any = true;
    }
    // A sign without digits is no number; an all-blank field is zero.
    if (sign && !any) return iostat_error;
    if (neg) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) return iostat_error;
    out = static_cast<std::int32_t>(v);
    return iostat_ok;
}

int parse_real_field(std::string_view field, int d, float& out) { return parse_real_impl(field, d, out); }
int parse_real_field(std::string_view field, int d, double& out) { return parse_real_impl(field, d, out); }

}  // namespace zept::io::detail
