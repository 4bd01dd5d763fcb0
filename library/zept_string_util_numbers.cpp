// Number parsing: plain numbers and numbers with a standard uncertainty in
// parentheses.
//
// The digit-by-digit accumulation below is the library's own conversion and
// not a correctly rounded one: 0.0003 reads as 2.99999985e-4, one unit in
// the last place below the nearest single-precision value.  Stored values
// depend on it, so it is kept exactly.
#include "zept_string_util.hpp"
#include "zept_io.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace zept::string_utilities {
namespace {

constexpr const char* msg_not_number = "The variable cannot be computed as a number in GETNUM";
constexpr const char* msg_digit_limits = "Limits of digit variable exceeded in GETNUM";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_e(char c) { return c == 'E' || c == 'e'; }

enum class WordStatus { ok, not_number, digit_limits };

// 10^k as std::pow(10.0, k) gives it: a table of the powers of the digits of
// ordinary numbers, filled by std::pow itself so that every value is the
// same, and std::pow beyond it.  Reading a large CIF parses a few hundred
// thousand numbers.
double power_of_ten(long k) {
    constexpr long low = -64, high = 64;
    static const auto table = [] {
        std::array<double, high - low + 1> t{};
        for (long i = low; i <= high; ++i) t[static_cast<std::size_t>(i - low)] = std::pow(10.0, static_cast<double>(i));
        return t;
    }();
    return k >= low && k <= high ? table[static_cast<std::size_t>(k - low)] : std::pow(10.0, static_cast<double>(k));
}

// One word (no blanks) as a number: its value and the signed digits before
// its point.
WordStatus parse_word(std::string_view w, float& value, std::int32_t& int_part) {
    for (char c : w)
        if (!is_e(c) && !is_digit(c) && c != '.' && c != '-') return WordStatus::not_number;

    const bool negative = w[0] == '-';
    const std::size_t start = negative ? 1 : 0;
    std::size_t e_pos = w.size();
    for (std::size_t i = 0; i < w.size(); ++i)
        if (is_e(w[i])) { e_pos = i; break; }
    // Without a point in the word the point stands just after the mantissa.
    std::size_t point = w.find('.');
    if (point == std::string_view::npos) point = e_pos;

    float sum = 0.0F;
    std::uint32_t digits = 0;  // wraps like 32-bit integer arithmetic
    long k = static_cast<long>(point) - static_cast<long>(start) - 1;
    for (std::size_t i = start; i < e_pos; ++i) {
        const char c = w[i];
        if (c == '.') continue;  // later points are skipped too: 1.2.3 reads 1.23
        if (c == '-') return WordStatus::digit_limits;
        const int d = c - '0';
        // A zero adds nothing; beyond 10^38 its power is an infinity (the
        // leading zeros of a long word), and zero times it no number.
        if (k < 39 || d != 0) {
            const auto p = static_cast<float>(power_of_ten(k));
            sum = static_cast<float>(static_cast<long double>(sum) + static_cast<long double>(d) * p);
        }
        if (k >= 0) digits = digits * 10U + static_cast<std::uint32_t>(d);
        --k;
    }

    bool neg_exponent = false;
    long exponent = 0;
    if (e_pos < w.size()) {
        std::size_t i = e_pos + 1;
        if (i < w.size() && w[i] == '-') {
            neg_exponent = true;
            ++i;
        }
        for (; i < w.size(); ++i) {
            if (!is_digit(w[i])) return WordStatus::digit_limits;
            // Beyond this every power over- or underflows anyway.
            if (exponent < 100000) exponent = exponent * 10 + (w[i] - '0');
        }
    }

    const float sign = negative ? -1.0F : 1.0F;
    value = sign * sum;
    int_part = static_cast<std::int32_t>(negative ? 0U - digits : digits);
    // A zero stays one, whatever its exponent ("0e400").
    if (e_pos < w.size() && value != 0.0F) {
        const double power = std::pow(10.0, static_cast<double>(exponent));
        value = static_cast<float>(static_cast<double>(value) * (neg_exponent ? 1.0 / power : power));
    }
    return WordStatus::ok;
}

template <class T>
void store(std::span<T> a, int count, T v) {
    if (count >= 1 && static_cast<std::size_t>(count) <= a.size()) a[static_cast<std::size_t>(count) - 1] = v;
}

template <class T>
void zero(std::span<T> a) {
    for (T& x : a) x = T{};
}

void fail(const char* message) {
    err_string = true;
    set_message(err_string_mess, message);
}

// The number of one part of a word with getnum_std's rule: exactly one
// number, without error.  A part of a word holds no blank: it is that one
// word, read as getnum reads it (whose state getnum_std sets after).
bool single_number(std::string_view part, float& v) {
    v = 0.0F;
    std::int32_t int_part = 0;
    return !part.empty() && parse_word(part, v, int_part) == WordStatus::ok;
}

}  // namespace

void getnum(std::string_view line, std::span<float> vet, std::span<int> ivet, int& iv) {
    init_err_string();
    iv = 0;
    zero(vet);
    zero(ivet);
    detail::for_each_word(line, [&](std::string_view w) {
        float v = 0.0F;
        std::int32_t ip = 0;
        switch (parse_word(w, v, ip)) {
        case WordStatus::not_number: fail(msg_not_number); return false;
        case WordStatus::digit_limits: fail(msg_digit_limits); return false;
        case WordStatus::ok: break;
        }
        ++iv;
        store(vet, iv, v);
        store(ivet, iv, static_cast<int>(ip));
        return true;
    });
}

void getnum_std(std::string_view line, std::span<float> value, std::span<float> std_, int& ic) {
    ic = 0;
    zero(value);
    zero(std_);
    init_err_string();
    if (is_blank(line)) {
        fail("Blank line");
        return;
    }
    detail::for_each_word(line, [&](std::string_view w) {
        const std::size_t p1 = w.find('(');
        const std::size_t p2 = w.find(')');
        const bool has1 = p1 != std::string_view::npos;
        const bool has2 = p2 != std::string_view::npos;
        if (has1 != has2 || (has1 && p1 > p2)) {
            fail("Wrong format using Standard values");
            return false;
        }
        float v = 0.0F;
        if (!single_number(has1 ? w.substr(0, p1) : w, v)) {
            fail("Bad format");
            return false;
        }
        ++ic;
        store(value, ic, v);
        if (!has1) return true;

        float su = 0.0F;
        if (!single_number(w.substr(p1 + 1, p2 - p1 - 1), su)) {
            fail("Bad format");
            return false;
        }
        // The s.u. counts in units of the value's last written character.
        const std::size_t q = w.substr(0, p1).find('.');
        if (q != std::string_view::npos) {
            const double scale = power_of_ten(static_cast<long>(p1 - q - 1));
            su = static_cast<float>(static_cast<double>(su) / scale);
        }
        store(std_, ic, su);
        return true;
    });
}

namespace detail {

namespace {

// Whether a word is one whole number of the form, whether a plus sign
// stands in it, where its s.u. opens, and whether it may hold a value
// beyond single precision: one pass, as the readers check every number of
// a file.
struct Form_Scan {
    bool whole = false;
    bool plus = false;
    bool large = false;  // an exponent, or digits enough to pass 10^38
    std::size_t su = std::string_view::npos;
};

Form_Scan scan_form(std::string_view w, Number_Form form) {
    Form_Scan r;
    const char* p = w.data();
    const char* const end = p + w.size();
    const auto sign = [&] {
        if (p == end) return;
        if (*p == '-') {
            ++p;
        } else if (*p == '+' && form.plus) {
            ++p;
            r.plus = true;
        }
    };
    const auto digits = [&] {
        const char* const first = p;
        while (p < end && is_digit(*p)) ++p;
        return p != first;
    };
    sign();
    const char* const mantissa = p;
    bool whole = digits();
    bool point = false;
    if (p < end && *p == '.') {
        ++p;
        point = true;
        whole = digits() || whole;
    }
    // 38 digits stay below 10^38, which single precision holds; 39 may not.
    r.large = p - mantissa - (point ? 1 : 0) > 38;
    if (whole && p < end && is_e(*p)) {
        ++p;
        sign();
        whole = digits();
        r.large = true;
    }
    if (whole && form.su && p < end && *p == '(') {
        r.su = static_cast<std::size_t>(p - w.data());
        ++p;
        const char* const first = p;
        whole = digits() && p < end && *p == ')';
        r.large = r.large || p - first > 38;
        if (whole) ++p;
    }
    r.whole = whole && p == end;
    return r;
}

// Whether the number of a whole word, as getnum reads it, and its s.u. are
// finite.
bool finite_number(std::string_view w, const Form_Scan& r) {
    if (!r.large) return true;
    std::string number(w.substr(0, r.su));
    std::erase(number, '+');
    float v = 0.0F;
    std::int32_t int_part = 0;
    parse_word(number, v, int_part);
    return std::isfinite(v) && std::isfinite(su_of_word(w));
}

// "nan", "inf" or "infinity" in any case, with a sign or none: words the
// record formatter and other programs write for what is no finite number.
bool infinity_or_nan(std::string_view w) {
    if (!w.empty() && (w[0] == '+' || w[0] == '-')) w.remove_prefix(1);
    const auto is = [&](std::string_view name) {
        return w.size() == name.size() &&
               std::equal(w.begin(), w.end(), name.begin(), [](char a, char b) { return (a | 0x20) == b; });
    };
    return is("nan") || is("inf") || is("infinity");
}

Number_Word classify(std::string_view w, Number_Form form, Form_Scan& r) {
    r = scan_form(w, form);
    if (r.whole) return finite_number(w, r) ? Number_Word::whole : Number_Word::beyond;
    if (infinity_or_nan(w)) return Number_Word::not_finite;
    for (const char c : w)
        if (!is_digit(c) && !is_e(c) && c != '.' && c != '-' && c != '+' && c != '(' && c != ')')
            return Number_Word::other;
    return w.empty() ? Number_Word::other : Number_Word::malformed;
}

}  // namespace

Number_Word number_word(std::string_view w, Number_Form form) {
    Form_Scan r;
    return classify(w, form, r);
}

std::string_view refusal(Number_Word kind) {
    return kind == Number_Word::beyond ? "is beyond single precision" : "is no number";
}

std::string_view parsed_text(std::string_view word, Number_Form form, std::string& spare) {
    Form_Scan r;
    if (classify(word, form, r) != Number_Word::whole) return {};
    if (!r.plus) return word;
    spare.assign(word);
    std::erase(spare, '+');
    return spare;
}

Refused_Word refused_number(std::string_view text, Number_Form form) {
    Refused_Word bad;
    for_each_word(text, [&](std::string_view w) {
        const Number_Word kind = number_word(w, form);
        if (refused(kind)) bad = {w, kind};
        return kind == Number_Word::whole;
    });
    return bad;
}

float su_of_word(std::string_view w) {
    // One pass over the number before the s.u.: its point and exponent.
    const std::size_t n = w.size();
    std::size_t point = n, e = n, open = 0;
    while (open < n && w[open] != '(') {
        if (w[open] == '.' && point == n) point = open;
        else if (is_e(w[open]) && e == n) e = open;
        ++open;
    }
    if (open == n) return 0.0F;
    // The digits of the s.u.: up to 7 of them every partial sum of the
    // parser is exact, and the integer is its value.
    std::size_t close = open + 1;
    long k = 0;
    for (; close < n && is_digit(w[close]); ++close)
        if (close - open <= 7) k = k * 10 + (w[close] - '0');
    float su = static_cast<float>(k);
    if (close == n || w[close] != ')' || close == open + 1 || close - open - 1 > 7) {
        const std::size_t end = w.find(')', open);
        if (end == std::string_view::npos || !single_number(w.substr(open + 1, end - open - 1), su)) return 0.0F;
    }
    long scale = point < e ? static_cast<long>(std::min(e, open) - point - 1) : 0;  // decimals of the mantissa
    long exponent = 0;
    bool negative = false;
    for (std::size_t i = e + 1; i < open; ++i) {
        if (w[i] == '-') negative = true;
        // Beyond this every power over- or underflows anyway.
        else if (is_digit(w[i]) && exponent < 100000) exponent = exponent * 10 + (w[i] - '0');
    }
    scale -= negative ? -exponent : exponent;
    // Divided as getnum_std divides, so that a word without an exponent
    // gives its s.u. to the bit.
    if (scale == 0) return su;
    if (scale > 0) return static_cast<float>(static_cast<double>(su) / power_of_ten(scale));
    return static_cast<float>(static_cast<double>(su) * power_of_ten(-scale));
}

}  // namespace detail

namespace {

// `text` with one blank in front unless it starts with a minus sign, into `line`.
void put_signed(std::string_view text, TextRef line) {
    const std::size_t lead = !text.empty() && text[0] == '-' ? 0 : 1;
    line.clear();
    if (line.size() > lead) assign_padded(line.p + lead, line.size() - lead, text);
}

// Appends `s` after the trimmed text of `line`, cut at its end.
void append_trimmed(TextRef line, std::string_view s) {
    const std::size_t t = len_trim(line.view());
    assign_padded(line.p + t, line.n - t, s);
}

std::string_view left_adjusted(std::string_view s) {
    const std::size_t f = s.find_first_not_of(blank);
    return f == std::string_view::npos ? std::string_view() : s.substr(f);
}

// One text for both precisions: a value formed in double keeps the digits
// its s.u. asks for, which its single-precision rounding may not hold.
template <class Real>
void setnum_std_in(Real value, Real std_, TextRef line) {
    // A negative s.u. is taken by its magnitude; one that is not a number or
    // infinite has no digits to show, and the value is written alone.
    const Real su = std::fabs(std_);
    if (su < static_cast<Real>(1.0e-7F) || !std::isfinite(su)) {
        static const io::Format f14("(f14.5)");
        const std::string text = std::fabs(value) <= static_cast<Real>(999999.0F) ? io::format_line(f14, value) : io::format_free(value);
        put_signed(left_adjusted(text), line);
        return;
    }

    // Decimals: two s.u. digits when the first significant one is 1, else one.
    int n = 0;
    double s = su;
    while (s < 2.0) {
        s *= 10.0;
        ++n;
    }
    const float digits = static_cast<float>(s);

    // The width is that of the value's shortest text (in single precision,
    // whose text is short in either); when that cannot hold
    // the decimals the s.u. asks for, the value is written in the width it
    // needs rather than lost to asterisks.
    const std::size_t w = len_trim(padded(io::format_free(static_cast<float>(value)), 20));
    const io::Format f("(f" + std::to_string(w) + "." + std::to_string(n) + ")");
    std::string text = io::format_line(f, value);
    if (text.find('*') != std::string::npos) {
        const io::Format wide("(f20." + std::to_string(n) + ")");
        text = left_adjusted(io::format_line(wide, value));
    }
    line = trim_right(padded(text, 20));
    if (const std::size_t t = len_trim(line.view()); t > 0 && line[t - 1] == '.') line[t - 1] = blank;
    append_trimmed(line, "(");

    const long room = static_cast<long>(line.size()) - static_cast<long>(len_trim(line.view())) - 1;
    std::string ns;  // stays empty for digits that no integer holds
    if (digits < 2147483647.0F) ns = trim_right(pack_string(io::format_free(static_cast<std::int32_t>(std::lround(digits)))));
    append_trimmed(line, ns.empty() || static_cast<long>(ns.size()) > room ? "*)" : ns + ")");
    put_signed(pack_string(line.view()), line);
}

}  // namespace

void setnum_std(float value, float std_, TextRef line) { setnum_std_in(value, std_, line); }
void setnum_std_dp(double value, double std_, TextRef line) { setnum_std_in(value, std_, line); }

}  // namespace zept::string_utilities
