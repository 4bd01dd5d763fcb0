// The leverage and t-matrix products over blocks of rows, one row to a
// vector lane.
//
// A block of rows is first transposed, so that a vector holds one value of
// every row of the block.  C = M A^T is then formed a few of its rows at a
// time (a tile of K values of k for every row of the block), each C(k,i)
// summed over j in order in a register; the leverage sum over k takes the
// tiles in order of k as they are finished.  Only the rows of the block are
// in the lanes: each lane does exactly the arithmetic of the plain loops.
// The sums of a single column of M (the t of one parameter) read each value
// of A once, so on the widest vectors they transpose in registers and sum at
// once instead of going through a transposed copy.
#include "products.hpp"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zept::zelmor {
namespace {

template <class V>
constexpr std::size_t lanes = sizeof(V) / sizeof(float);

// Lanes of vectors are filled and read through memcpy (no vector value
// crosses a call, so no call depends on the vector width).
template <class V>
[[gnu::always_inline]] inline void load(V& v, const float* p) {
    std::memcpy(&v, p, sizeof v);
}

// Rows i0 .. i0+count-1 of A, transposed into at: at[j*L + r] = A(i0+r, j),
// the lanes past count 0.
using Transpose = void (*)(const Product_Operands& x, std::size_t i0, std::size_t count, float* at);

template <std::size_t L>
void transpose_rows(const Product_Operands& x, std::size_t i0, std::size_t count, float* at) {
    const std::size_t np = x.npar;
    for (std::size_t r = 0; r < L; ++r) {
        if (r < count) {
            const float* row = x.a + (i0 + r) * np;
            for (std::size_t j = 0; j < np; ++j) at[j * L + r] = row[j];
        } else {
            for (std::size_t j = 0; j < np; ++j) at[j * L + r] = 0.0F;
        }
    }
}

// C(k,i) for k0 <= k < k0+K and the rows of the block, each summed over the
// columns j of M in order; then lev = C(k,i) A(i,k) + lev in order of k.
template <class V, std::size_t K>
[[gnu::always_inline]] inline void leverage_tile(const Product_Operands& x, const float* at, std::size_t k0,
                                                 V& lev) {
    constexpr std::size_t L = lanes<V>;
    const std::size_t np = x.npar;
    V c[K];
#pragma GCC unroll 32
    for (std::size_t k = 0; k < K; ++k) c[k] = V{};
    for (std::size_t j = 0; j < np; ++j) {
        V aj;
        load(aj, at + j * L);
        const float* mj = x.m + j * np + k0;
#pragma GCC unroll 32
        for (std::size_t k = 0; k < K; ++k) c[k] = c[k] + aj * mj[k];
    }
#pragma GCC unroll 32
    for (std::size_t k = 0; k < K; ++k) {
        V ak;
        load(ak, at + (k0 + k) * L);
        lev = c[k] * ak + lev;
    }
}

template <class V, std::size_t K, Transpose transpose>
[[gnu::always_inline]] inline void leverages_with(const Product_Operands& x, std::size_t first, std::size_t last,
                                                  float* out) {
    constexpr std::size_t L = lanes<V>;
    const std::size_t np = x.npar;
    std::vector<float> at(np * L);
    for (std::size_t i0 = first; i0 < last; i0 += L) {
        const std::size_t count = std::min(L, last - i0);
        transpose(x, i0, count, at.data());
        V lev{};
        std::size_t k0 = 0;
        for (; k0 + K <= np; k0 += K) leverage_tile<V, K>(x, at.data(), k0, lev);
        for (; k0 + 4 <= np; k0 += 4) leverage_tile<V, 4>(x, at.data(), k0, lev);
        for (; k0 < np; ++k0) leverage_tile<V, 1>(x, at.data(), k0, lev);
        float v[L];
        std::memcpy(v, &lev, sizeof v);
        std::copy(v, v + count, out + (i0 - first));
    }
}

// s = s + A(i,k) M(k,q) over k in order, for each listed column q.
template <class V, Transpose transpose>
[[gnu::always_inline]] inline void column_sums_with(const Product_Operands& x, std::span<const std::size_t> columns,
                                                    std::size_t first, std::size_t last, float* out) {
    constexpr std::size_t L = lanes<V>;
    const std::size_t np = x.npar;
    const std::size_t nc = columns.size();
    std::vector<float> at(np * L);
    for (std::size_t i0 = first; i0 < last; i0 += L) {
        const std::size_t count = std::min(L, last - i0);
        transpose(x, i0, count, at.data());
        for (std::size_t c = 0; c < nc; ++c) {
            const float* mq = x.m + columns[c] * np;
            V s{};
            for (std::size_t k = 0; k < np; ++k) {
                V ak;
                load(ak, at.data() + k * L);
                s = s + ak * mq[k];
            }
            float v[L];
            std::memcpy(v, &s, sizeof v);
            for (std::size_t r = 0; r < count; ++r) out[(i0 - first + r) * nc + c] = v[r];
        }
    }
}

using V4 = float __attribute__((vector_size(16)));

void leverages_generic(const Product_Operands& x, std::size_t first, std::size_t last, float* out) {
    leverages_with<V4, 12, transpose_rows<4>>(x, first, last, out);
}
void column_sums_generic(const Product_Operands& x, std::span<const std::size_t> columns, std::size_t first,
                         std::size_t last, float* out) {
    column_sums_with<V4, transpose_rows<4>>(x, columns, first, last, out);
}

#if defined(__x86_64__)
using V8 = float __attribute__((vector_size(32)));
using V16 = float __attribute__((vector_size(64)));

[[gnu::target("avx2")]] void leverages_avx2(const Product_Operands& x, std::size_t first, std::size_t last,
                                            float* out) {
    leverages_with<V8, 12, transpose_rows<8>>(x, first, last, out);
}
[[gnu::target("avx2")]] void column_sums_avx2(const Product_Operands& x, std::span<const std::size_t> columns,
                                              std::size_t first, std::size_t last, float* out) {
    column_sums_with<V8, transpose_rows<8>>(x, columns, first, last, out);
}
// The unpack intrinsics of GCC 12 pass an undefined vector for the lanes no
// mask selects, which its flow analysis takes for an uninitialised one.
#pragma GCC diagnostic push
#if !defined(__clang__)  // clang has no such warning (the fuzz build)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Sixteen rows of sixteen values, r[i] = A(i0+i, j0 .. j0+15), into the
// sixteen columns, col[c] = A(i0 .. i0+15, j0+c), in registers: pairs of rows
// interleaved by values, then by pairs of values, then the 128-bit quarters
// of four rows gathered into the columns.
[[gnu::target("avx512f")]] [[gnu::always_inline]] inline void transpose16(const __m512 (&r)[16], __m512 (&col)[16]) {
    __m512 t[16];
    for (std::size_t i = 0; i < 16; i += 2) {
        t[i] = _mm512_unpacklo_ps(r[i], r[i + 1]);
        t[i + 1] = _mm512_unpackhi_ps(r[i], r[i + 1]);
    }
    __m512 u[16];
    for (std::size_t g = 0; g < 16; g += 4) {
        const __m512d a0 = _mm512_castps_pd(t[g]), a1 = _mm512_castps_pd(t[g + 1]);
        const __m512d a2 = _mm512_castps_pd(t[g + 2]), a3 = _mm512_castps_pd(t[g + 3]);
        u[g] = _mm512_castpd_ps(_mm512_unpacklo_pd(a0, a2));
        u[g + 1] = _mm512_castpd_ps(_mm512_unpackhi_pd(a0, a2));
        u[g + 2] = _mm512_castpd_ps(_mm512_unpacklo_pd(a1, a3));
        u[g + 3] = _mm512_castpd_ps(_mm512_unpackhi_pd(a1, a3));
    }
    // u[4g + c], quarter L: rows 4g .. 4g+3 of column c + 4L.
    for (std::size_t c = 0; c < 4; ++c) {
        const __m512 lo01 = _mm512_shuffle_f32x4(u[c], u[4 + c], 0x88);
        const __m512 hi01 = _mm512_shuffle_f32x4(u[c], u[4 + c], 0xDD);
        const __m512 lo23 = _mm512_shuffle_f32x4(u[8 + c], u[12 + c], 0x88);
        const __m512 hi23 = _mm512_shuffle_f32x4(u[8 + c], u[12 + c], 0xDD);
        col[c] = _mm512_shuffle_f32x4(lo01, lo23, 0x88);
        col[c + 8] = _mm512_shuffle_f32x4(lo01, lo23, 0xDD);
        col[c + 4] = _mm512_shuffle_f32x4(hi01, hi23, 0x88);
        col[c + 12] = _mm512_shuffle_f32x4(hi01, hi23, 0xDD);
    }
}

// Values j0 .. j0+15 of the rows i0 .. i0+count-1 of A, the rows past count 0.
[[gnu::target("avx512f")]] [[gnu::always_inline]] inline void load16(const Product_Operands& x, std::size_t i0,
                                                                      std::size_t count, std::size_t j0,
                                                                      __m512 (&r)[16]) {
    for (std::size_t i = 0; i < 16; ++i)
        r[i] = i < count ? _mm512_loadu_ps(x.a + (i0 + i) * x.npar + j0) : _mm512_setzero_ps();
}

// transpose_rows for sixteen lanes, sixteen columns at a time in registers.
[[gnu::target("avx512f")]] void transpose_rows_avx512(const Product_Operands& x, std::size_t i0, std::size_t count,
                                                     float* at) {
    const std::size_t np = x.npar;
    std::size_t j0 = 0;
    for (; j0 + 16 <= np; j0 += 16) {
        __m512 r[16];
        load16(x, i0, count, j0, r);
        __m512 col[16];
        transpose16(r, col);
        for (std::size_t c = 0; c < 16; ++c) _mm512_storeu_ps(at + (j0 + c) * 16, col[c]);
    }
    for (; j0 < np; ++j0)
        for (std::size_t r = 0; r < 16; ++r) at[j0 * 16 + r] = r < count ? x.a[(i0 + r) * np + j0] : 0.0F;
}

// s = s + A(i,k) M(k,q) over k in order for a single column q, which reads
// every value of A once: each sixteen values of sixteen rows are transposed
// in registers and summed straight away, with no copy through memory, and
// two blocks of rows go side by side so that their sums overlap.
[[gnu::target("avx512f")]] void single_column_avx512(const Product_Operands& x, std::size_t q, std::size_t first,
                                                    std::size_t last, float* out) {
    const std::size_t np = x.npar;
    const float* mq = x.m + q * np;
    for (std::size_t i0 = first; i0 < last; i0 += 32) {
        const std::size_t count0 = std::min<std::size_t>(16, last - i0);
        const std::size_t count1 = last - i0 > 16 ? std::min<std::size_t>(16, last - i0 - 16) : 0;
        __m512 s0 = _mm512_setzero_ps();
        __m512 s1 = _mm512_setzero_ps();
        std::size_t k0 = 0;
        for (; k0 + 16 <= np; k0 += 16) {
            __m512 r[16];
            __m512 col[16];
            load16(x, i0, count0, k0, r);
            transpose16(r, col);
            for (std::size_t k = 0; k < 16; ++k)
                s0 = _mm512_add_ps(s0, _mm512_mul_ps(col[k], _mm512_set1_ps(mq[k0 + k])));
            if (count1 > 0) {
                load16(x, i0 + 16, count1, k0, r);
                transpose16(r, col);
                for (std::size_t k = 0; k < 16; ++k)
                    s1 = _mm512_add_ps(s1, _mm512_mul_ps(col[k], _mm512_set1_ps(mq[k0 + k])));
            }
        }
        for (; k0 < np; ++k0) {
            float v[32] = {};
            for (std::size_t r = 0; r < count0 + count1; ++r) v[r] = x.a[(i0 + r) * np + k0];
            const __m512 m = _mm512_set1_ps(mq[k0]);
            s0 = _mm512_add_ps(s0, _mm512_mul_ps(_mm512_loadu_ps(v), m));
            s1 = _mm512_add_ps(s1, _mm512_mul_ps(_mm512_loadu_ps(v + 16), m));
        }
        float v[32];
        _mm512_storeu_ps(v, s0);
        _mm512_storeu_ps(v + 16, s1);
        std::copy(v, v + count0 + count1, out + (i0 - first));
    }
}
#pragma GCC diagnostic pop

[[gnu::target("avx512f")]] void leverages_avx512(const Product_Operands& x, std::size_t first, std::size_t last,
                                                 float* out) {
    leverages_with<V16, 24, transpose_rows_avx512>(x, first, last, out);
}
[[gnu::target("avx512f")]] void column_sums_avx512(const Product_Operands& x, std::span<const std::size_t> columns,
                                                   std::size_t first, std::size_t last, float* out) {
    if (columns.size() == 1) return single_column_avx512(x, columns[0], first, last, out);
    column_sums_with<V16, transpose_rows_avx512>(x, columns, first, last, out);
}
#endif

}  // namespace

void leverage_rows(const Product_Operands& x, std::size_t first, std::size_t last, float* lev, Instruction_Set set) {
    if (first >= last) return;
    switch (set) {
#if defined(__x86_64__)
        case Instruction_Set::avx512: leverages_avx512(x, first, last, lev); return;
        case Instruction_Set::avx2: leverages_avx2(x, first, last, lev); return;
#endif
        default: leverages_generic(x, first, last, lev); return;
    }
}

void column_sums(const Product_Operands& x, std::span<const std::size_t> columns, std::size_t first,
                 std::size_t last, float* s, Instruction_Set set) {
    if (first >= last || columns.empty()) return;
    switch (set) {
#if defined(__x86_64__)
        case Instruction_Set::avx512: column_sums_avx512(x, columns, first, last, s); return;
        case Instruction_Set::avx2: column_sums_avx2(x, columns, first, last, s); return;
#endif
        default: column_sums_generic(x, columns, first, last, s); return;
    }
}

}  // namespace zept::zelmor
