// The lane type of the AVX2 paths: eight pixels a register (pixel_lanes.h).
// Included only where the processor target is raised to AVX2.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "image/blend/pixel_lanes.h"

namespace paint {
namespace {

struct lanes_avx2 {
    using reg = __m256i;
    static constexpr int pixels = 8;
    // v as a value the compiler cannot see into: a constant made once before
    // a loop stays in its register instead of being built again inside it.
    static reg held(reg v)
    {
        asm("" : "+x"(v));
        return v;
    }

    static reg load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static void store(void* p, reg v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    static reg zero() { return _mm256_setzero_si256(); }
    static reg c16(short v) { return _mm256_set1_epi16(v); }
    static reg add(reg a, reg b) { return _mm256_add_epi16(a, b); }
    static reg sub(reg a, reg b) { return _mm256_sub_epi16(a, b); }
    static reg mul(reg a, reg b) { return _mm256_mullo_epi16(a, b); }
    static reg mulhi(reg a, reg b) { return _mm256_mulhi_epu16(a, b); }
    template <int n>
    static reg shr(reg a) { return _mm256_srli_epi16(a, n); }
    template <int n>
    static reg shl(reg a) { return _mm256_slli_epi16(a, n); }
    static reg low_half(reg v) { return _mm256_unpacklo_epi8(v, zero()); }
    static reg high_half(reg v) { return _mm256_unpackhi_epi8(v, zero()); }
    static reg pack(reg low, reg high) { return _mm256_packus_epi16(low, high); }
    // Each byte of a half in both bytes of its 16-bit lane: the value times 257.
    static reg doubled_low(reg v) { return _mm256_unpacklo_epi8(v, v); }
    static reg doubled_high(reg v) { return _mm256_unpackhi_epi8(v, v); }
    // Every bit of a flipped.
    static reg bits_not(reg a) { return _mm256_xor_si256(a, _mm256_set1_epi32(-1)); }
    // (a + b + 1) >> 1 per unsigned 16-bit lane, from the 17-bit sum.
    static reg avg(reg a, reg b) { return _mm256_avg_epu16(a, b); }
    static reg below(reg x, short limit, reg yes, reg no)
    {
        return _mm256_blendv_epi8(no, yes, _mm256_cmpgt_epi16(c16(limit), x));
    }

    // The eight contiguous weights in both 128-bit parts, for the kernels'
    // byte shuffles (composite_lanes.h: pixel p of part k takes byte 4 k + p).
    static reg contiguous_bytes(const unsigned char* wp)
    {
        std::int64_t eight;
        std::memcpy(&eight, wp, 8);
        return _mm256_set1_epi64x(eight);
    }
    static reg contiguous_weights32(const unsigned char* wp)
    {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(wp)));
    }
    static reg strided_weights32(const unsigned char* wp, int stride)
    {
        alignas(32) std::int32_t w[8];
        for (int k = 0; k < 8; ++k)
            w[k] = wp[k * stride];
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(w));
    }
    static reg strided_weights(const unsigned char* wp, int stride)
    {
        alignas(32) std::uint32_t w[8];
        for (int k = 0; k < 8; ++k)
            w[k] = spread_one_weight(wp[k * stride]);
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(w));
    }

    // The byte multiply-add path of the normal kernel and the weights by
    // byte shuffles (composite_lanes.h).
    static constexpr bool byte_madd = true;
    static constexpr bool byte_shuffle = true;
    static reg bits_xor(reg a, reg b) { return _mm256_xor_si256(a, b); }
    static reg interleave_low(reg a, reg b) { return _mm256_unpacklo_epi8(a, b); }
    static reg interleave_high(reg a, reg b) { return _mm256_unpackhi_epi8(a, b); }
    static reg madd_bytes(reg u, reg s) { return _mm256_maddubs_epi16(u, s); }
    // Whether every byte of v is 0 or 255 (with alpha_only, every fourth
    // byte: the alpha of each pixel). Adding 1 to a byte takes 255 to 0 and
    // 0 to 1 and every other value to 2 or more, so the bytes are 0 or 255
    // where no bit of 0xFE is left in any of them; alone at the top of its
    // 32-bit lane, the alpha byte is added to by the lane's add.
    static bool bytes_none_or_full(reg v, bool alpha_only)
    {
        if (alpha_only)
            return _mm256_testz_si256(_mm256_add_epi32(v, c32(0x01000000)), c32(int(0xFE000000u)));
        return _mm256_testz_si256(_mm256_add_epi8(v, _mm256_set1_epi8(1)), _mm256_set1_epi8(char(0xFE)));
    }
    static reg take_full(reg dv, reg sv, reg spread)
    {
        const reg colours = _mm256_blendv_epi8(sv, dv, _mm256_set1_epi32(-0x1000000));
        return _mm256_blendv_epi8(dv, colours, _mm256_cmpeq_epi32(spread, c32(0x00FFFFFF)));
    }

    using freg = __m256;
    static reg c32(int v) { return _mm256_set1_epi32(v); }
    static reg add32(reg a, reg b) { return _mm256_add_epi32(a, b); }
    template <int n>
    static reg shr32(reg a) { return _mm256_srli_epi32(a, n); }
    template <int n>
    static reg shl32(reg a) { return _mm256_slli_epi32(a, n); }
    static reg bits_and(reg a, reg b) { return _mm256_and_si256(a, b); }
    static reg bits_or(reg a, reg b) { return _mm256_or_si256(a, b); }
    static reg min32(reg a, reg b) { return _mm256_min_epi32(a, b); }
    static reg where_zero(reg key, reg yes, reg no) { return _mm256_blendv_epi8(no, yes, _mm256_cmpeq_epi32(key, zero())); }
    static reg looked_up_alpha(const unsigned char* table, const unsigned char* p)
    {
        return _mm256_setr_epi32(table[p[3]], table[p[7]], table[p[11]], table[p[15]], table[p[19]], table[p[23]],
            table[p[27]], table[p[31]]);
    }
    static bool all_zero(reg a) { return _mm256_testz_si256(a, a); }
    // Whether a has no bit set under mask.
    static bool none_under(reg a, reg mask) { return _mm256_testz_si256(a, mask); }
    static bool all_equal32(reg a, int v) { return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, c32(v))) == -1; }
    static freg f(float v) { return _mm256_set1_ps(v); }
    static freg fadd(freg a, freg b) { return _mm256_add_ps(a, b); }
    static freg fsub(freg a, freg b) { return _mm256_sub_ps(a, b); }
    static freg fmul(freg a, freg b) { return _mm256_mul_ps(a, b); }
    static freg fdiv(freg a, freg b) { return _mm256_div_ps(a, b); }
    static freg to_float(reg a) { return _mm256_cvtepi32_ps(a); }
    static reg truncate(freg a) { return _mm256_cvttps_epi32(a); }
    // a * b + c, rounded twice (the target has no fused multiply-add; the
    // merge kernels use it only where every value is a whole number below
    // 2^24, which either way is exact).
    static freg fmadd(freg a, freg b, freg c) { return _mm256_add_ps(_mm256_mul_ps(a, b), c); }
    static freg fmax(freg a, freg b) { return _mm256_max_ps(a, b); }
    // Pixels from four registers of 32-bit values 0..255: blue, green, red
    // and alpha of each. The two packs leave each 128-bit part's four blues,
    // greens, reds and alphas in a row; one byte shuffle per part puts them
    // back pixel by pixel.
    static reg pack_channels(reg b, reg g, reg r, reg a)
    {
        const __m128i part = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
        return _mm256_shuffle_epi8(_mm256_packus_epi16(_mm256_packus_epi32(b, g), _mm256_packus_epi32(r, a)), _mm256_broadcastsi128_si256(part));
    }
    // Byte k of each 32-bit lane, as that lane's value: one byte shuffle
    // (its indices count from the start of each 128-bit part).
    template <int k>
    static reg byte_lanes(reg v)
    {
        const __m128i part = _mm_setr_epi32(int(0x80808000u | unsigned(k)), int(0x80808004u | unsigned(k)),
            int(0x80808008u | unsigned(k)), int(0x8080800Cu | unsigned(k)));
        return _mm256_shuffle_epi8(v, _mm256_broadcastsi128_si256(part));
    }

    static reg pack32(reg a, reg b) { return _mm256_packus_epi32(a, b); }
    static reg parts_in_order(reg v)
    {
        return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    }

    // The resampling operations (the free-transform kernel), on the AVX2
    // and AVX-512 types only: 32-bit products, madd of 16-bit pairs, byte
    // shuffles and 32-bit lane shuffles within each 128-bit part, and
    // gathers of 8-byte words by 32-bit offsets from half a register.
    using half = __m128i;
    static reg sub32(reg a, reg b) { return _mm256_sub_epi32(a, b); }
    static reg mul32(reg a, reg b) { return _mm256_mullo_epi32(a, b); }
    static reg madd(reg a, reg b) { return _mm256_madd_epi16(a, b); }
    static reg shuffle_bytes(reg v, reg control) { return _mm256_shuffle_epi8(v, control); }
    static reg repeat_part(__m128i part) { return _mm256_broadcastsi128_si256(part); }
    template <int order>
    static reg shuffle32(reg v) { return _mm256_shuffle_epi32(v, order); }
    static reg lane_numbers() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
    // The even 8-byte words of v, then the odd ones.
    static reg even_odd64(reg v) { return _mm256_permute4x64_epi64(v, 0xD8); }
    static half low_part(reg v) { return _mm256_castsi256_si128(v); }
    static half high_part(reg v) { return _mm256_extracti128_si256(v, 1); }
    static reg gather64(const unsigned char* base, half offsets)
    {
        return _mm256_i32gather_epi64(reinterpret_cast<const long long*>(base), offsets, 1);
    }
};

}  // namespace
}  // namespace paint
