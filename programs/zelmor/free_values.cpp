#include "free_values.hpp"

#include "zept_io.hpp"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

unsigned digit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

constexpr std::uint64_t bytes_of(unsigned char b) { return 0x0101010101010101U * b; }

// Eight characters as one little-endian word: the first in the lowest byte.
std::uint64_t word_at(const char* p) noexcept {
    std::uint64_t x = 0;
    std::memcpy(&x, p, sizeof x);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    return x;
}

// The high bit of every byte of d that is not 0.
std::uint64_t nonzero_bytes(std::uint64_t d) noexcept {
    return (((d & bytes_of(0x7F)) + bytes_of(0x7F)) | d) & bytes_of(0x80);
}

// The number of characters before the first one flagged in `flags`
// (high bits of bytes), 8 when none is.
unsigned first_flagged(std::uint64_t flags) noexcept {
    return flags == 0 ? 8U : static_cast<unsigned>(__builtin_ctzll(flags)) / 8U;
}

// The number of leading decimal digits among the eight characters of x.  A
// byte from 0xFA up carries into the next one, which then lies after a
// character that is no digit and so does not count.
unsigned leading_digits(std::uint64_t x) noexcept {
    const std::uint64_t high = x & bytes_of(0xF0);
    const std::uint64_t high_plus_6 = (x + bytes_of(0x06)) & bytes_of(0xF0);
    return first_flagged(nonzero_bytes((high ^ bytes_of(0x30)) | (high_plus_6 ^ bytes_of(0x30))));
}

// The value of the first n (1 to 8) characters of x, all digits: they are
// moved to the top, so that the bytes below read as leading zeros, and the
// eight digits are then combined in pairs, fours and eights.
std::uint64_t digits_value(std::uint64_t x, unsigned n) noexcept {
    x <<= 8 * (8 - n);
    x = (x & bytes_of(0x0F)) * 2561 >> 8;
    x = (x & 0x00FF00FF00FF00FFU) * 6553601 >> 16;
    return (x & 0x0000FFFF0000FFFFU) * 42949672960001U >> 32;
}

constexpr std::uint64_t pow10_int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The rest of a plain decimal number, from its exponent letter on (if any),
// given the digits and the power of ten read so far: formed exactly in double
// precision (mantissa and power of ten are exact, one division or product
// rounds) and then rounded to single precision.  That second rounding could
// differ from a direct one only when the double lies exactly half-way between
// two floats; those, and every other form, return nullptr and take the
// general path.  Returns the end of the number.
// m × 10^exponent rounded to single precision, m an integer below 2^53
// and the exponent within ±22, so that m and the power of ten are exact and
// one product or quotient rounds; false for a value that single precision
// holds only as a subnormal or not at all, or that lies exactly half-way
// between two floats (where rounding the double would round twice).
[[gnu::always_inline]] inline bool round_to_float(double m, int exponent, bool negative, float& value) noexcept {
    static constexpr double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    static constexpr double inv_pow10[] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                           1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                           1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
    constexpr std::uint64_t below_float = 0x1FFFFFFFU;  // the bits of a double below a float's last
    constexpr std::uint64_t half_way = 0x10000000U;
    double d = 0.0;
    std::uint64_t bits = 0;
    if (exponent >= 0) {
        d = m * pow10[exponent];
        std::memcpy(&bits, &d, sizeof bits);
    } else {
        // A product with the rounded reciprocal is within a few units in the
        // last place of the double of the exact quotient, and rounds to the
        // same float unless it lies that close to half-way between two
        // floats; only then is the quotient formed by division.
        d = m * inv_pow10[-exponent];
        std::memcpy(&bits, &d, sizeof bits);
        if ((bits & below_float) - (half_way - 8) <= 16) {
            d = m / pow10[-exponent];
            std::memcpy(&bits, &d, sizeof bits);
        }
    }
    // Beyond the normal floats the rounding is not this one.
    if (d != 0.0 && (d < static_cast<double>(FLT_MIN) || d > static_cast<double>(FLT_MAX))) return false;
    if ((bits & below_float) == half_way) return false;
    // The sign set without a branch: signs follow no pattern in a matrix.
    value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(static_cast<float>(d)) |
                                 static_cast<std::uint32_t>(negative) << 31);
    return true;
}

[[gnu::always_inline]] inline const char* finish_decimal(const char* p, const char* const end, bool negative, std::uint64_t mantissa,
                           std::ptrdiff_t digits, int exponent, float& value) noexcept {
    if (digits == 0 || digits > 19) return nullptr;
    if (p < end && (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd')) {
        ++p;
        bool minus = false;
        if (p < end && (*p == '-' || *p == '+')) minus = *p++ == '-';
        const char* const e0 = p;
        int e = 0;
        for (; p < end && digit(*p) < 10 && p - e0 < 4; ++p) e = e * 10 + static_cast<int>(digit(*p));
        if (p == e0 || (p < end && digit(*p) < 10)) return nullptr;
        exponent += minus ? -e : e;
    }
    if (mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) return nullptr;
    return round_to_float(static_cast<double>(mantissa), exponent, negative, value) ? p : nullptr;
}

// A plain decimal number of at most 19 digits with a small power of ten,
// starting at p and ending at or before `end`: sign, digits, point, digits,
// exponent.  Every digit goes into the mantissa, leading zeros too: more than
// 19 of them could overflow it, and such texts take the general path.  The
// characters up to `readable` may be looked at, and the one at `end` (when
// end < readable) is no digit: then the digits go eight at a time.  Returns
// the end of the number, which need not be the end of the token, or nullptr.
[[gnu::always_inline]] inline const char* parse_decimal(const char* p, const char* const end,
                                                       const char* const readable, float& value) noexcept {
    const bool negative = p < end && *p == '-';
    p += static_cast<unsigned>(negative) | static_cast<unsigned>(p < end && *p == '+');
    const char* const first = p;
    // Up to seven digits, a point and sixteen digits fit.
    if (readable - p >= 32) {
        const std::uint64_t x = word_at(p);
        const unsigned whole = leading_digits(x);
        if (whole < 8) {
            std::uint64_t mantissa = whole > 0 ? digits_value(x, whole) : 0;
            p += whole;
            if (p == end || *p != '.') return finish_decimal(p, end, negative, mantissa, whole, 0, value);
            ++p;
            unsigned fraction = 0;
            for (int word = 0; word < 2; ++word) {
                const std::uint64_t y = word_at(p);
                const unsigned n = leading_digits(y);
                if (n > 0) mantissa = mantissa * pow10_int[n] + digits_value(y, n);
                fraction += n;
                p += n;
                if (n < 8)
                    return finish_decimal(p, end, negative, mantissa, whole + fraction, -static_cast<int>(fraction),
                                          value);
            }
        }
        // Longer runs of digits: the plain loops below, from the start.
        p = first;
    }
    std::uint64_t mantissa = 0;
    for (; p < end && digit(*p) < 10; ++p) mantissa = mantissa * 10 + digit(*p);
    std::ptrdiff_t digits = p - first;
    int exponent = 0;
    if (p < end && *p == '.') {
        const char* const point = ++p;
        for (; p < end && digit(*p) < 10; ++p) mantissa = mantissa * 10 + digit(*p);
        digits += p - point;
        exponent = -static_cast<int>(p - point);
    }
    return finish_decimal(p, end, negative, mantissa, digits, exponent, value);
}

// The first character from p on that is not a blank, or end.  The
// characters up to `readable` may be looked at.
[[gnu::always_inline]] inline const char* skip_blanks(const char* p, const char* const end, const char* const readable) noexcept {
    while (readable - p >= 8) {
        const unsigned n = first_flagged(nonzero_bytes(word_at(p) ^ bytes_of(' ')));
        p += n;
        if (n < 8) return std::min(p, end);
        if (p >= end) return end;
    }
    while (p < end && *p == ' ') ++p;
    return p;
}

}  // namespace

bool parse_real(std::string_view t, float& value) {
    const char* const end = t.data() + t.size();
    float v = 0.0F;
    if (parse_decimal(t.data(), end, end, v) == end) {
        value = v;
        return true;
    }
    return io::detail::parse_real_field(t, 0, value) == io::iostat_ok;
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
    return io::detail::parse_real_field(field, d, value) == io::iostat_ok;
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

namespace {

// Whether the character after a number ends it as a value: a blank or the
// end of the record.
[[gnu::always_inline]] inline bool value_ends(const char* p) noexcept {
    return *p == ' ' || *p == '\n' || (*p == '\r' && p[1] == '\n');
}

// The start of the record after the one that holds p, or nullptr when no
// line feed ends it.
const char* after_record(const char* p, const char* readable) noexcept {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(readable - p));
    return nl != nullptr ? static_cast<const char*>(nl) + 1 : nullptr;
}

// Each of the readers of n plain numbers below takes the numbers separated
// by blanks from p on, well inside the text, without looking for the record
// end first (the characters that end a record end a number and a run of
// blanks too); p is left at the start of the next record.  False when the
// record holds anything else.  They differ only in the parser of a number.
bool plain_values_generic(const char*& p, const char* readable, float* dst, std::size_t n) {
    for (std::size_t got = 0; got < n; ++got) {
        if (readable - p < 64) return false;
        p = skip_blanks(p, readable, readable);
        p = parse_decimal(p, readable, readable, dst[got]);
        if (p == nullptr || !value_ends(p)) return false;
    }
    p = after_record(p, readable);
    return p != nullptr;
}

#if defined(__x86_64__)
// A plain decimal number at p, 32 characters readable, with the sixteen
// characters after its sign taken at once: digits and point are found from
// masks, the digits are gathered (without the point) at the top of a
// vector, leading zeros below them, and combined in pairs, fours and
// eights.  Numbers with more than eight digits before the point or more than
// fourteen in all take the eight-at-a-time path.
[[gnu::target("sse4.1"), gnu::always_inline]] inline const char* parse_decimal_sse41(const char* p,
                                                                                     const char* readable,
                                                                                     float& value) {
    const bool negative = *p == '-';
    const unsigned sign = static_cast<unsigned>(negative) | static_cast<unsigned>(*p == '+');
    const char* const q = p + sign;
    const __m128i d = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), _mm_set1_epi8('0'));
    const auto is_digit =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d)));
    const auto whole = static_cast<unsigned>(__builtin_ctz(~is_digit));
    unsigned fraction = 0;
    const bool point = whole < 16 && q[whole] == '.';
    if (point) fraction = static_cast<unsigned>(__builtin_ctz(~(is_digit >> (whole + 1))));
    const unsigned n = whole + fraction;
    if (whole > 8 || whole + point + fraction >= 16 || n == 0) return parse_decimal(p, readable, readable, value);
    // Lane j of the gathered digits holds digit k = j - (16 - n), taken from
    // q[k], or q[k + 1] past the point; lanes before the first digit are 0.
    const __m128i k = _mm_sub_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                   _mm_set1_epi8(static_cast<char>(16 - n)));
    __m128i from = _mm_sub_epi8(k, _mm_cmpgt_epi8(k, _mm_set1_epi8(static_cast<char>(whole - 1))));
    from = _mm_or_si128(from, _mm_cmpgt_epi8(_mm_setzero_si128(), k));
    const __m128i digits = _mm_shuffle_epi8(d, from);
    const __m128i pairs = _mm_maddubs_epi16(digits, _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
    const __m128i packed = _mm_packus_epi32(fours, fours);
    const __m128i eights = _mm_madd_epi16(packed, _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
    const char* const end = q + whole + point + fraction;
    if ((*end | 0x20) == 'e' || (*end | 0x20) == 'd') {
        const std::uint64_t mantissa = static_cast<std::uint64_t>(_mm_cvtsi128_si32(eights)) * 100000000U +
                                       static_cast<std::uint32_t>(_mm_extract_epi32(eights, 1));
        return finish_decimal(end, readable, negative, mantissa, n, -static_cast<int>(fraction), value);
    }
    // At most fourteen digits: the mantissa, formed from its two halves in
    // double precision, is exact, and so is the power of ten.
    const __m128d halves = _mm_cvtepi32_pd(eights);
    const double m = _mm_cvtsd_f64(halves) * 1e8 + _mm_cvtsd_f64(_mm_unpackhi_pd(halves, halves));
    return round_to_float(m, -static_cast<int>(fraction), negative, value) ? end : nullptr;
}

// The blanks and the line feeds among the 64 characters at p, one bit each.
[[gnu::target("sse4.1"), gnu::always_inline]] inline void blanks_of_64(const char* p, std::uint64_t& blanks,
                                                                      std::uint64_t& feeds) {
    blanks = 0;
    feeds = 0;
    for (int c = 0; c < 4; ++c) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * c));
        const auto b = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
        const auto f = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
        blanks |= std::uint64_t{b} << (16 * c);
        feeds |= std::uint64_t{f} << (16 * c);
    }
}

[[gnu::target("sse4.1"), gnu::always_inline]] inline bool plain_values_sse41(const char*& p, const char* readable,
                                                                            float* dst, std::size_t n) {
    // Where the values begin is found first, from the blanks of the next 128
    // characters up to the record end, so that the values are then read
    // independently of each other.
    if (readable - p >= 160) {
        std::uint64_t blanks0 = 0, feeds0 = 0, blanks1 = 0, feeds1 = 0;
        blanks_of_64(p, blanks0, feeds0);
        blanks_of_64(p + 64, blanks1, feeds1);
        const std::uint64_t text0 = ~blanks0;
        const std::uint64_t text1 = ~blanks1;
        std::uint64_t starts0 = text0 & ~(text0 << 1);
        std::uint64_t starts1 = text1 & ~((text1 << 1) | (text0 >> 63));
        // Nothing from the first line feed on.
        const char* next = nullptr;
        if (feeds0 != 0) {
            starts0 &= (feeds0 & (0 - feeds0)) - 1;
            starts1 = 0;
            next = p + __builtin_ctzll(feeds0) + 1;
        } else if (feeds1 != 0) {
            starts1 &= (feeds1 & (0 - feeds1)) - 1;
            next = p + 64 + __builtin_ctzll(feeds1) + 1;
        }
        const char* last = p;
        std::size_t got = 0;
        for (; got < n; ++got) {
            unsigned at = 0;
            if (starts0 != 0) {
                at = static_cast<unsigned>(__builtin_ctzll(starts0));
                starts0 &= starts0 - 1;
            } else if (starts1 != 0) {
                at = 64 + static_cast<unsigned>(__builtin_ctzll(starts1));
                starts1 &= starts1 - 1;
            } else {
                break;
            }
            last = parse_decimal_sse41(p + at, readable, dst[got]);
            if (last == nullptr || !value_ends(last)) return false;
        }
        if (got == n) {
            p = next != nullptr ? next : after_record(last, readable);
            return p != nullptr;
        }
    }
    for (std::size_t got = 0; got < n; ++got) {
        if (readable - p < 64) return false;
        p = skip_blanks(p, readable, readable);
        p = parse_decimal_sse41(p, readable, dst[got]);
        if (p == nullptr || !value_ends(p)) return false;
    }
    p = after_record(p, readable);
    return p != nullptr;
}

[[gnu::target("sse4.1")]] bool plain_record_sse41(const char*& p, const char* readable, float* dst, std::size_t n) {
    return plain_values_sse41(p, readable, dst, n);
}

[[gnu::target("sse4.1")]] bool plain_records_sse41(const char*& p, const char* readable, float* dst, std::size_t n,
                                                   std::size_t per_read) {
    for (std::size_t k = 0; k < n; k += per_read)
        if (!plain_values_sse41(p, readable, dst + k, std::min(per_read, n - k))) return false;
    return true;
}
#endif

bool plain_records_generic(const char*& p, const char* readable, float* dst, std::size_t n, std::size_t per_read) {
    for (std::size_t k = 0; k < n; k += per_read)
        if (!plain_values_generic(p, readable, dst + k, std::min(per_read, n - k))) return false;
    return true;
}

}  // namespace

bool read_within_record(std::string_view text, std::size_t& pos, float* dst, std::size_t n) {
    return read_within_record(text, pos, dst, n, widest_instruction_set());
}

bool read_within_records(std::string_view text, std::size_t& pos, float* dst, std::size_t n, std::size_t per_read,
                         Instruction_Set set) {
    const char* const readable = text.data() + text.size();
    const char* p = text.data() + pos;
#if defined(__x86_64__)
    const bool plain = set == Instruction_Set::generic ? plain_records_generic(p, readable, dst, n, per_read)
                                                       : plain_records_sse41(p, readable, dst, n, per_read);
#else
    (void)set;
    const bool plain = plain_records_generic(p, readable, dst, n, per_read);
#endif
    if (plain) {
        pos = static_cast<std::size_t>(p - text.data());
        return true;
    }
    // The reads one at a time, the record scan taking whatever the plain
    // readers do not.
    for (std::size_t k = 0; k < n; k += per_read)
        if (!read_within_record(text, pos, dst + k, std::min(per_read, n - k), set)) return false;
    return true;
}

bool read_within_record(std::string_view text, std::size_t& pos, float* dst, std::size_t n, Instruction_Set set) {
    const char* const readable = text.data() + text.size();
    const char* p = text.data() + pos;
#if defined(__x86_64__)
    // Every processor with AVX2 has SSE4.1.
    const bool plain = set == Instruction_Set::generic ? plain_values_generic(p, readable, dst, n)
                                                       : plain_record_sse41(p, readable, dst, n);
#else
    (void)set;
    const bool plain = plain_values_generic(p, readable, dst, n);
#endif
    if (plain) {
        pos = static_cast<std::size_t>(p - text.data());
        return true;
    }
    // Anything else goes through the general scan of the record.
    std::string_view record;
    std::size_t next = 0;
    if (!next_record(text, pos, record, next)) return false;
    Free_Read_State state;
    std::string_view bad;
    if (scan_record(record, text.data() + text.size(), dst, n, state, bad) != Record_Scan::done) return false;
    pos = next;
    return true;
}

std::string_view Free_Value_Reader::take_record() {
    std::string_view record;
    std::size_t next = 0;
    if (!next_record(text, pos, record, next))
        io::fatal_io_error("end of file reading " + std::string(file) + " after record " +
                           std::to_string(records_read));
    pos = next;
    ++records_read;
    return record;
}

void Free_Value_Reader::bad_value(std::string_view token) const {
    io::fatal_io_error("bad value '" + std::string(token) + "' in record " + std::to_string(records_read) + " of " +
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
