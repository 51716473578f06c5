// The lane type of the AVX-512 paths (F and BW): sixteen pixels a register
// (pixel_lanes.h). Included only where the processor target is raised to
// AVX-512 F and BW.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "image/blend/pixel_lanes.h"

namespace paint {
namespace {

struct lanes_avx512 {
    using reg = __m512i;
    static constexpr int pixels = 16;
    // v as a value the compiler cannot see into: a constant made once before
    // a loop stays in its register instead of being built again inside it.
    static reg held(reg v)
    {
        asm("" : "+v"(v));
        return v;
    }

    static reg load(const void* p) { return _mm512_loadu_si512(p); }
    static void store(void* p, reg v) { _mm512_storeu_si512(p, v); }
    static reg zero() { return _mm512_setzero_si512(); }
    static reg c16(short v) { return _mm512_set1_epi16(v); }
    static reg add(reg a, reg b) { return _mm512_add_epi16(a, b); }
    static reg sub(reg a, reg b) { return _mm512_sub_epi16(a, b); }
    static reg mul(reg a, reg b) { return _mm512_mullo_epi16(a, b); }
    static reg mulhi(reg a, reg b) { return _mm512_mulhi_epu16(a, b); }
    template <int n>
    static reg shr(reg a) { return _mm512_srli_epi16(a, n); }
    template <int n>
    static reg shl(reg a) { return _mm512_slli_epi16(a, n); }
    static reg low_half(reg v) { return _mm512_unpacklo_epi8(v, zero()); }
    static reg high_half(reg v) { return _mm512_unpackhi_epi8(v, zero()); }
    static reg pack(reg low, reg high) { return _mm512_packus_epi16(low, high); }
    // Each byte of a half in both bytes of its 16-bit lane: the value times 257.
    static reg doubled_low(reg v) { return _mm512_unpacklo_epi8(v, v); }
    static reg doubled_high(reg v) { return _mm512_unpackhi_epi8(v, v); }
    // Every bit of a flipped, written as the three-input logic on a alone:
    // an exclusive or with all ones, whose register the compiler may take as
    // a free destination, came out as that logic with a loaded operand
    // into whatever register was last written, which tied each register's
    // work to the one before it (the screen kernel ran at half its speed).
    static reg bits_not(reg a) { return _mm512_ternarylogic_epi32(a, a, a, 0x55); }
    // (a + b + 1) >> 1 per unsigned 16-bit lane, from the 17-bit sum.
    static reg avg(reg a, reg b) { return _mm512_avg_epu16(a, b); }
    static reg below(reg x, short limit, reg yes, reg no)
    {
        return _mm512_mask_blend_epi16(_mm512_cmplt_epu16_mask(x, c16(limit)), no, yes);
    }

    // The sixteen contiguous weights in every 128-bit part, for the kernels'
    // byte shuffles (composite_lanes.h: pixel p of part k takes byte 4 k + p).
    static reg contiguous_bytes(const unsigned char* wp)
    {
        return _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(wp)));
    }
    static reg contiguous_weights32(const unsigned char* wp)
    {
        return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(wp)));
    }
    static reg strided_weights32(const unsigned char* wp, int stride)
    {
        alignas(64) std::int32_t w[16];
        for (int k = 0; k < 16; ++k)
            w[k] = wp[k * stride];
        return _mm512_load_si512(w);
    }
    static reg strided_weights(const unsigned char* wp, int stride)
    {
        alignas(64) std::uint32_t w[16];
        for (int k = 0; k < 16; ++k)
            w[k] = spread_one_weight(wp[k * stride]);
        return _mm512_load_si512(w);
    }

    // The byte multiply-add path of the normal kernel and the weights by
    // byte shuffles (composite_lanes.h).
    static constexpr bool byte_madd = true;
    static constexpr bool byte_shuffle = true;
    static reg bits_xor(reg a, reg b) { return _mm512_xor_si512(a, b); }
    static reg interleave_low(reg a, reg b) { return _mm512_unpacklo_epi8(a, b); }
    static reg interleave_high(reg a, reg b) { return _mm512_unpackhi_epi8(a, b); }
    static reg madd_bytes(reg u, reg s) { return _mm512_maddubs_epi16(u, s); }
    // Whether every byte of v is 0 or 255 (with alpha_only, every fourth
    // byte: the alpha of each pixel).
    // (As on AVX2: each byte plus 1 has no bit of 0xFE left.)
    static bool bytes_none_or_full(reg v, bool alpha_only)
    {
        if (alpha_only)
            return _mm512_test_epi32_mask(_mm512_add_epi32(v, c32(0x01000000)), c32(int(0xFE000000u))) == 0;
        return _mm512_test_epi8_mask(_mm512_add_epi8(v, _mm512_set1_epi8(1)), _mm512_set1_epi8(char(0xFE))) == 0;
    }
    // Where a pixel's weight is 255 its colours from sv (0xCA: the first
    // operand's bits choose the second's, else the third's), else dv.
    static reg take_full(reg dv, reg sv, reg spread)
    {
        return _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(spread, c32(0x00FFFFFF)), dv,
            _mm512_ternarylogic_epi32(c32(-0x1000000), dv, sv, 0xCA));
    }

    using freg = __m512;
    static reg c32(int v) { return _mm512_set1_epi32(v); }
    static reg add32(reg a, reg b) { return _mm512_add_epi32(a, b); }
    template <int n>
    static reg shr32(reg a) { return _mm512_srli_epi32(a, n); }
    template <int n>
    static reg shl32(reg a) { return _mm512_slli_epi32(a, n); }
    static reg bits_and(reg a, reg b) { return _mm512_and_si512(a, b); }
    static reg bits_or(reg a, reg b) { return _mm512_or_si512(a, b); }
    static reg min32(reg a, reg b) { return _mm512_min_epi32(a, b); }
    static reg where_zero(reg key, reg yes, reg no)
    {
        return _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(key, zero()), no, yes);
    }
    static reg looked_up_alpha(const unsigned char* table, const unsigned char* p)
    {
        alignas(64) std::int32_t a[16];
        for (int k = 0; k < 16; ++k)
            a[k] = table[p[4 * k + 3]];
        return _mm512_load_si512(a);
    }
    static bool all_zero(reg a) { return _mm512_test_epi32_mask(a, a) == 0; }
    // Whether a has no bit set under mask.
    static bool none_under(reg a, reg mask) { return _mm512_test_epi32_mask(a, mask) == 0; }
    static bool all_equal32(reg a, int v) { return _mm512_cmpneq_epi32_mask(a, c32(v)) == 0; }
    static freg f(float v) { return _mm512_set1_ps(v); }
    static freg fadd(freg a, freg b) { return _mm512_add_ps(a, b); }
    static freg fsub(freg a, freg b) { return _mm512_sub_ps(a, b); }
    static freg fmul(freg a, freg b) { return _mm512_mul_ps(a, b); }
    static freg fdiv(freg a, freg b) { return _mm512_div_ps(a, b); }
    static freg to_float(reg a) { return _mm512_cvtepi32_ps(a); }
    static reg truncate(freg a) { return _mm512_cvttps_epi32(a); }
    // a * b + c, fused (the merge kernels use it only where every value is a
    // whole number below 2^24, which the unfused form gives as well).
    static freg fmadd(freg a, freg b, freg c) { return _mm512_fmadd_ps(a, b, c); }
    static freg fmax(freg a, freg b) { return _mm512_max_ps(a, b); }
    // Pixels from four registers of 32-bit values 0..255: blue, green, red
    // and alpha of each. The two packs leave each 128-bit part's four blues,
    // greens, reds and alphas in a row; one byte shuffle per part puts them
    // back pixel by pixel.
    static reg pack_channels(reg b, reg g, reg r, reg a)
    {
        const __m128i part = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
        return _mm512_shuffle_epi8(_mm512_packus_epi16(_mm512_packus_epi32(b, g), _mm512_packus_epi32(r, a)),
            repeat_part(part));
    }
    // Byte k of each 32-bit lane, as that lane's value: one byte shuffle
    // (its indices count from the start of each 128-bit part).
    template <int k>
    static reg byte_lanes(reg v)
    {
        const __m128i part = _mm_setr_epi32(int(0x80808000u | unsigned(k)), int(0x80808004u | unsigned(k)),
            int(0x80808008u | unsigned(k)), int(0x8080800Cu | unsigned(k)));
        return _mm512_shuffle_epi8(v, _mm512_broadcast_i32x4(part));
    }

    static reg pack32(reg a, reg b) { return _mm512_packus_epi32(a, b); }
    static reg parts_in_order(reg v)
    {
        return _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15), v);
    }

    using half = __m256i;
    static reg sub32(reg a, reg b) { return _mm512_sub_epi32(a, b); }
    static reg mul32(reg a, reg b) { return _mm512_mullo_epi32(a, b); }
    static reg madd(reg a, reg b) { return _mm512_madd_epi16(a, b); }
    static reg shuffle_bytes(reg v, reg control) { return _mm512_shuffle_epi8(v, control); }
    // (Masked with every lane: GCC 12's plain broadcast starts from an unset
    // register and warns where it is inlined.)
    static reg repeat_part(__m128i part) { return _mm512_maskz_broadcast_i32x4(0xFFFF, part); }
    template <int order>
    static reg shuffle32(reg v) { return _mm512_shuffle_epi32(v, static_cast<_MM_PERM_ENUM>(order)); }
    static reg lane_numbers() { return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }
    static reg even_odd64(reg v) { return _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), v); }
    static half low_part(reg v) { return _mm512_castsi512_si256(v); }
    static half high_part(reg v) { return _mm512_extracti64x4_epi64(v, 1); }
    static reg gather64(const unsigned char* base, half offsets) { return _mm512_i32gather_epi64(offsets, base, 1); }
};

}  // namespace
}  // namespace paint
