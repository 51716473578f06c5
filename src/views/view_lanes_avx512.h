// The sixteen-lane type of view_sampler_lanes.h, for the turned
// supersampling whose sub-samples spread too far for a window and whose
// weights the pixel walk of view_kernel_lanes_avx512.h does not take (a
// weight outside 0..255). Included only where the processor target is
// raised to AVX-512 F and BW.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "image/blend/pixel_lanes_avx512.h"
#include "views/view_sampler_lanes.h"

namespace paint {
namespace {

// The pairs of source pixels of sixteen samples, each lane's 16-bit halves
// holding one channel of the left and the right pixel.
struct pixel_pairs16 {
    __m512i b, g, r;
};

// As the AVX2 walk reads them: each pair one 8-byte load (one that would
// pass the end of the source read two bytes earlier and shifted into
// place), eight words a register in the order 0, 1, 4, 5, 8, 9, 12, 13 and
// 2, 3, 6, 7, ..., so the byte shuffles within each 128-bit part give the
// lanes in their own order.
__attribute__((always_inline)) inline pixel_pairs16 load_pairs16(const BYTE* bits, __m512i offsets, __m512i last_word)
{
    const __m512i clamped = _mm512_min_epi32(offsets, last_word);
    const __m512i back = _mm512_slli_epi32(_mm512_sub_epi32(offsets, clamped), 3);
    alignas(64) std::int32_t at[16];
    _mm512_store_si512(at, clamped);
    auto word = [&](int i) __attribute__((always_inline)) {
        long long v;
        std::memcpy(&v, bits + at[i], 8);
        return v;
    };
    const __m512i first_order = _mm512_setr_epi32(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
    const __m512i shifts = _mm512_permutexvar_epi32(first_order, back);
    __m512i a = _mm512_setr_epi64(word(0), word(1), word(4), word(5), word(8), word(9), word(12), word(13));
    __m512i c = _mm512_setr_epi64(word(2), word(3), word(6), word(7), word(10), word(11), word(14), word(15));
    a = _mm512_srlv_epi64(a, _mm512_cvtepu32_epi64(_mm512_castsi512_si256(shifts)));
    c = _mm512_srlv_epi64(c, _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(shifts, 1)));
    // Bytes b0 g0 r0 b1 g1 r1 of each word: channel k of the left pixel is
    // byte k, of the right one byte k + 3.
    auto channel = [&](int ch) __attribute__((always_inline)) {
        const char l = char(ch), r = char(ch + 3), l2 = char(ch + 8), r2 = char(ch + 11);
        const __m128i from_a = _mm_setr_epi8(l, -1, r, -1, l2, -1, r2, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        const __m128i from_c = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, l, -1, r, -1, l2, -1, r2, -1);
        return _mm512_or_si512(_mm512_shuffle_epi8(a, _mm512_broadcast_i32x4(from_a)),
            _mm512_shuffle_epi8(c, _mm512_broadcast_i32x4(from_c)));
    };
    return pixel_pairs16{channel(0), channel(1), channel(2)};
}

// Writes count (1..16) pixels of the sixteen lanes' channels.
inline void store_pixels16(BYTE* d, __m512i b, __m512i g, __m512i r, int count)
{
    const __m512i packed = _mm512_or_si512(b, _mm512_or_si512(_mm512_slli_epi32(g, 8), _mm512_slli_epi32(r, 16)));
    const __m128i squeeze = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m512i parts = _mm512_shuffle_epi8(packed, _mm512_broadcast_i32x4(squeeze));
    const __m512i bytes =
        _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 15, 15, 15), parts);
    if (count == 16) {
        // Exactly 48 bytes in two plain stores: the masked store took a
        // twelfth of the 2 x 2 pixel walk's samples in a profile of the
        // full redraw at zoom 0.33, 30 degrees (without VBMI, one thread,
        // processor ms, eight runs side by side on a loaded machine,
        // fastest / median: 13.6 / 15.2 -> 13.1 / 14.9).
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm512_castsi512_si256(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), _mm512_extracti32x4_epi32(bytes, 2));
        return;
    }
    _mm512_mask_storeu_epi8(d, (std::uint64_t(1) << (3 * count)) - 1, bytes);
}

struct view_lanes_avx512 : lanes_avx512 {
    template <int n>
    static reg sar32(reg a) { return _mm512_srai_epi32(a, n); }
    static reg greater(reg a, reg b) { return _mm512_maskz_mov_epi32(_mm512_cmpgt_epi32_mask(a, b), _mm512_set1_epi32(-1)); }
    static reg mul_small(reg a, reg b) { return _mm512_mullo_epi32(a, b); }
    static reg select(reg mask, reg yes, reg no) { return _mm512_mask_blend_epi32(_mm512_test_epi32_mask(mask, mask), no, yes); }
    static reg steps(std::int32_t v) { return _mm512_mullo_epi32(_mm512_set1_epi32(v), lane_numbers()); }
    // Plain loads, as in the AVX2 walk.
    static reg gather32(const std::int32_t* table, reg index)
    {
        alignas(64) std::int32_t at[16];
        _mm512_store_si512(at, index);
        return _mm512_setr_epi32(table[at[0]], table[at[1]], table[at[2]], table[at[3]], table[at[4]], table[at[5]],
            table[at[6]], table[at[7]], table[at[8]], table[at[9]], table[at[10]], table[at[11]], table[at[12]],
            table[at[13]], table[at[14]], table[at[15]]);
    }
    static __m128i count_of(int n) { return _mm_cvtsi32_si128(n); }
    static reg srl(reg a, __m128i n) { return _mm512_srl_epi32(a, n); }
    static pixel_pairs16 pairs(const BYTE* bits, reg offsets, reg last_word) { return load_pairs16(bits, offsets, last_word); }
    static void store_pixels(BYTE* d, reg b, reg g, reg r, int n) { store_pixels16(d, b, g, r, n); }
};

}  // namespace
}  // namespace paint
