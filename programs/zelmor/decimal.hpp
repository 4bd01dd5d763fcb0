// The parsing of plain decimal numbers, shared by the exact reader of free-
// form values and the direct readers of records: eight digits at a time in
// the bytes of a word, and the rounding to single precision.  Inline, as the
// readers call them for every value.
#pragma once

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zept::zelmor::decimal {

inline unsigned digit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

constexpr std::uint64_t bytes_of(unsigned char b) { return 0x0101010101010101U * b; }

// Eight characters as one little-endian word: the first in the lowest byte.
inline std::uint64_t word_at(const char* p) noexcept {
    std::uint64_t x = 0;
    std::memcpy(&x, p, sizeof x);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    return x;
}

// The high bit of every byte of d that is not 0.
inline std::uint64_t nonzero_bytes(std::uint64_t d) noexcept {
    return (((d & bytes_of(0x7F)) + bytes_of(0x7F)) | d) & bytes_of(0x80);
}

// The number of characters before the first one flagged in `flags`
// (high bits of bytes), 8 when none is.
inline unsigned first_flagged(std::uint64_t flags) noexcept {
    return flags == 0 ? 8U : static_cast<unsigned>(__builtin_ctzll(flags)) / 8U;
}

// The number of leading decimal digits among the eight characters of x.  A
// byte from 0xFA up carries into the next one, which then lies after a
// character that is no digit and so does not count.
inline unsigned leading_digits(std::uint64_t x) noexcept {
    const std::uint64_t high = x & bytes_of(0xF0);
    const std::uint64_t high_plus_6 = (x + bytes_of(0x06)) & bytes_of(0xF0);
    return first_flagged(nonzero_bytes((high ^ bytes_of(0x30)) | (high_plus_6 ^ bytes_of(0x30))));
}

// The value of the first n (1 to 8) characters of x, all digits: they are
// moved to the top, so that the bytes below read as leading zeros, and the
// eight digits are then combined in pairs, fours and eights.
inline std::uint64_t digits_value(std::uint64_t x, unsigned n) noexcept {
    x <<= 8 * (8 - n);
    x = (x & bytes_of(0x0F)) * 2561 >> 8;
    x = (x & 0x00FF00FF00FF00FFU) * 6553601 >> 16;
    return (x & 0x0000FFFF0000FFFFU) * 42949672960001U >> 32;
}

inline constexpr std::uint64_t pow10_int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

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

// The rest of a plain decimal number, from its exponent letter on (if any),
// given the digits and the power of ten read so far: formed exactly in double
// precision (mantissa and power of ten are exact, one division or product
// rounds) and then rounded to single precision.  That second rounding could
// differ from a direct one only when the double lies exactly half-way between
// two floats; those, and every other form, return nullptr and take the
// general path.  Returns the end of the number.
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

}  // namespace zept::zelmor::decimal
