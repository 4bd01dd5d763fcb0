// The direct readers of records: the values of a record that holds only
// plain numbers separated by blanks, read without a scan of the record for
// its separators first, and the count of line feeds that tells where the
// rows of a file begin.  Each has a version for the vector instructions of
// the machine; anything else goes to the exact reader.
#include "decimal.hpp"
#include "free_values.hpp"
#include "machine.hpp"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zept::zelmor {
namespace {

using namespace decimal;

// The line feeds among n characters, a vector of W at a time: each lane
// counts up to 255 of them before the lanes are added up.
using Bytes16 = unsigned char __attribute__((vector_size(16)));
using Bytes32 = unsigned char __attribute__((vector_size(32)));
using Bytes64 = unsigned char __attribute__((vector_size(64)));

template <class Bytes>
[[gnu::always_inline]] inline std::size_t count_line_feeds_by(const char* p, std::size_t n) {
    constexpr std::size_t W = sizeof(Bytes);
    std::size_t count = 0;
    std::size_t k = 0;
    while (n - k >= W) {
        Bytes lanes{};
        const std::size_t stop = k + std::min<std::size_t>(255, (n - k) / W) * W;
        for (; k < stop; k += W) {
            Bytes v;
            std::memcpy(&v, p + k, sizeof v);
            lanes -= reinterpret_cast<Bytes>(v == '\n');
        }
        for (std::size_t b = 0; b < W; ++b) count += lanes[b];
    }
    for (; k < n; ++k) count += p[k] == '\n';
    return count;
}

#if defined(__x86_64__)
// With VL as well: clang 14 cannot compile the lanes' sum at -O3 for AVX-512
// BW alone (a crash in its code generator), and every processor with BW has VL.
[[gnu::target("avx512bw,avx512vl")]] std::size_t count_line_feeds_avx512(const char* p, std::size_t n) {
    return count_line_feeds_by<Bytes64>(p, n);
}
[[gnu::target("avx2")]] std::size_t count_line_feeds_avx2(const char* p, std::size_t n) {
    return count_line_feeds_by<Bytes32>(p, n);
}
#endif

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

std::size_t count_line_feeds(const char* p, std::size_t n) {
#if defined(__x86_64__)
    static const bool bw = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vl") != 0;
    }();
    if (bw) return count_line_feeds_avx512(p, n);
    if (widest_instruction_set() != Instruction_Set::generic) return count_line_feeds_avx2(p, n);
#endif
    return count_line_feeds_by<Bytes16>(p, n);
}

}  // namespace zept::zelmor
