// Field editing of numbers: the I, F and G output fields, the numeric input
// fields shared by formatted and free-form reads, and the fields of records
// in columns that keep every value whole.
//
// Output digits always come from the exact binary value, rounded once, ties
// to the even last digit: with std::to_chars, or for single precision with
// exact double-precision arithmetic where that suffices; input goes through
// std::from_chars on a cleaned-up digit string, so it is correctly rounded to
// the variable's own precision.
#include "zept_io.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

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

// Single-precision values are rounded without to_chars where that is exact:
// |x| 10^k for k <= 9 is exact in double precision (the 24 bits of x and the
// at most 21 bits of 5^k fit in 53), and so is its rounding to an integer
// below 2^53, ties to even as to_chars rounds.  These are the common fields
// of the programs' tables (F12.2, G12.4), several times faster than to_chars.
constexpr double exact_pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr int fast_digits = 9;
constexpr double exact_integers = 9007199254740992.0;  // 2^53

// p (exact, 0 <= p < 2^53) rounded to the nearest integer, ties to even.
std::uint64_t round_even(double p) {
    auto n = static_cast<std::uint64_t>(p);
    const double rest = p - static_cast<double>(n);
    if (rest > 0.5 || (rest == 0.5 && (n & 1U) != 0)) ++n;
    return n;
}

// The `count` decimal digits of n, zero-filled on the left.
void put_digits(char* p, std::size_t count, std::uint64_t n) {
    for (std::size_t i = count; i-- > 0; n /= 10) p[i] = static_cast<char>('0' + n % 10);
}

// Fields up to this width are made in a buffer on the stack and copied with
// fixed-size moves: a table's fields are short and many, and a library call
// per field would cost more than the field itself.
constexpr std::size_t short_field = 32;

// n <= short_field characters from src to dst, as two overlapping moves.
void copy_short(char* dst, const char* src, std::size_t n) {
    if (n >= 16) {
        std::memcpy(dst, src, 16);
        std::memcpy(dst + n - 16, src + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(dst, src, 4);
        std::memcpy(dst + n - 4, src + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
    }
}

// A short field (w <= short_field) of blanks, filled from the right by the
// caller and then copied to the record.
struct Short_Field {
    char text[short_field];
    char* end = text + short_field;
    Short_Field() { std::memset(text, ' ', short_field); }
    void copy_to(char* p, int w) const { copy_short(p, end - w, static_cast<std::size_t>(w)); }
};

// Writes the decimal digits of n to the left of q, at least one; returns the
// first.
char* digits_before(char* q, std::uint64_t n) {
    do *--q = static_cast<char>('0' + n % 10);
    while ((n /= 10) != 0);
    return q;
}

// F editing, in a field of w <= short_field columns, of a float |x| 10^d
// that rounds exactly to n below 2^53: placed as place_fixed places it.
void edit_f_scaled(char* p, int w, int d, bool neg, std::uint64_t n) {
    Short_Field f;
    char* q = f.end;
    for (int i = 0; i < d; ++i, n /= 10) *--q = static_cast<char>('0' + n % 10);
    *--q = '.';
    q = digits_before(q, n);
    auto length = static_cast<std::size_t>(f.end - q) + (neg ? 1 : 0);
    const auto width = static_cast<std::size_t>(w);
    // "0." loses its zero when the field is exactly one column short.
    if (length == width + 1 && q[0] == '0') {
        *q++ = ' ';
        --length;
    }
    if (length > width) return stars(p, w);
    if (neg) q[-1] = '-';
    f.copy_to(p, w);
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
    if constexpr (std::is_same_v<T, float>) {
        if (d >= 0 && d <= fast_digits && w <= static_cast<int>(short_field)) {
            const double scaled = static_cast<double>(std::fabs(x)) * exact_pow10[d];
            if (scaled < exact_integers) return edit_f_scaled(p, w, d, neg, round_even(scaled));
        }
    }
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

// The d significant digits of ax > 0 and the decimal exponent e of the first,
// when ax is a float and its digits are those of an exact product ax 10^k
// (0 <= k <= 9, 1 <= d <= 9); false otherwise.
template <class T>
bool float_significant_digits(T ax, int d, char* digits, int& e) {
    if constexpr (std::is_same_v<T, float>) {
        if (d < 1 || d > fast_digits) return false;
        const double low = exact_pow10[d - 1];
        const double high = exact_pow10[d];
        for (int k = 0; k <= fast_digits; ++k) {
            const double p = static_cast<double>(ax) * exact_pow10[k];
            if (p < low) continue;
            // Only at k = 0: more than d digits before the point.
            if (p >= high) return false;
            std::uint64_t n = round_even(p);
            int shift = k;
            if (static_cast<double>(n) == high) {
                // Rounded up to 10^d: one digit more before the point.
                if (k == 0) return false;
                n = static_cast<std::uint64_t>(low);
                shift = k - 1;
            }
            put_digits(digits, static_cast<std::size_t>(d), n);
            e = d - 1 - shift;
            return true;
        }
    }
    (void)ax, (void)d, (void)digits, (void)e;
    return false;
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
    // |x| rounded once to d significant digits, without the point, and the
    // decimal exponent of the first.
    char digits[sci_buffer];
    int e = 0;
    if (!float_significant_digits(ax, d, digits, e)) {
        // "D.DDDe+XX".
        const auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, d - 1);
        const char* end = r.ptr;
        const char* e_at = static_cast<const char*>(std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)));
        std::from_chars(e_at + (e_at[1] == '+' ? 2 : 1), end, e);
        digits[0] = buf[0];
        if (d > 1) std::memcpy(digits + 1, buf + 2, static_cast<std::size_t>(d - 1));
    }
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
            if (ascii_upper(s[i]) != word[i]) return false;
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
        const char c = ascii_upper(s[i]);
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
    if (w <= static_cast<int>(short_field)) {
        Short_Field f;
        const auto magnitude = static_cast<std::uint64_t>(x < 0 ? -static_cast<std::int64_t>(x) : x);
        char* q = digits_before(f.end, magnitude);
        if (x < 0) *--q = '-';
        if (f.end - q > w) return stars(p, w);
        return f.copy_to(p, w);
    }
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

namespace zept::io {
namespace {

// `text` into `record` from position `start` (0-based), later when the
// record has passed it, and one blank later when it would touch the word
// before it.
void place(std::string& record, std::size_t start, std::string_view text) {
    const bool touches = !text.empty() && text[0] != ' ' && !record.empty() && record.back() != ' ';
    const std::size_t earliest = record.size() + (touches ? 1 : 0);
    record.resize(std::max(start, earliest), ' ');
    record.append(text);
}

std::string_view without_leading_blanks(std::string_view s) {
    const std::size_t f = s.find_first_not_of(' ');
    return f == std::string_view::npos ? std::string_view() : s.substr(f);
}

}  // namespace

void put_left(std::string& record, std::size_t column, std::size_t width, std::string_view text) {
    const std::size_t start = column > 0 ? column - 1 : 0;
    place(record, start, text);
    if (record.size() < start + width) record.resize(start + width, ' ');
}

void put_right(std::string& record, std::size_t column, std::size_t width, std::string_view text) {
    const std::string_view t = without_leading_blanks(text);
    const std::size_t end = (column > 0 ? column - 1 : 0) + width;
    place(record, end > t.size() ? end - t.size() : 0, t);
}

void put_fixed(std::string& record, std::size_t column, int w, int d, float x) {
    // Every finite float has at most 39 digits before its point.
    constexpr int whole = 48;
    char field[detail::field_buffer];
    const int fw = std::clamp(w, 1, max_field_width);
    const int fd = std::clamp(d, 0, max_field_width - whole);
    detail::edit_f(field, fw, fd, x);
    const auto width = static_cast<std::size_t>(fw);
    if (field[0] != '*') return put_right(record, column, width, {field, width});
    const int ww = fd + whole;
    detail::edit_f(field, ww, fd, x);
    put_right(record, column, width, {field, static_cast<std::size_t>(ww)});
}

void put_integer(std::string& record, std::size_t column, int w, std::int32_t x) {
    char field[16];
    const auto r = std::to_chars(field, field + sizeof field, x);
    const auto n = static_cast<std::size_t>(r.ptr - field);
    put_right(record, column, static_cast<std::size_t>(std::max(w, 0)), {field, n});
}

}  // namespace zept::io
