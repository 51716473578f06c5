// The lane type of the SSE2 paths: four pixels a register (pixel_lanes.h).
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "image/blend/pixel_lanes.h"

namespace paint {
namespace {

struct lanes_sse2 {
    using reg = __m128i;
    static constexpr int pixels = 4;
    // v as a value the compiler cannot see into: a constant made once before
    // a loop stays in its register instead of being built again inside it.
    static reg held(reg v)
    {
        asm("" : "+x"(v));
        return v;
    }
    // No byte multiply-add before SSSE3: the normal kernel splits channels
    // in place (composite_lanes.h).
    static constexpr bool byte_madd = false;
    // No byte shuffle either: the weights are spread and unpacked.
    static constexpr bool byte_shuffle = false;

    static reg load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static void store(void* p, reg v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    static reg zero() { return _mm_setzero_si128(); }
    static reg c16(short v) { return _mm_set1_epi16(v); }
    static reg add(reg a, reg b) { return _mm_add_epi16(a, b); }
    static reg sub(reg a, reg b) { return _mm_sub_epi16(a, b); }
    static reg mul(reg a, reg b) { return _mm_mullo_epi16(a, b); }
    static reg mulhi(reg a, reg b) { return _mm_mulhi_epu16(a, b); }
    template <int n>
    static reg shr(reg a) { return _mm_srli_epi16(a, n); }
    template <int n>
    static reg shl(reg a) { return _mm_slli_epi16(a, n); }
    static reg low_half(reg v) { return _mm_unpacklo_epi8(v, zero()); }
    static reg high_half(reg v) { return _mm_unpackhi_epi8(v, zero()); }
    static reg pack(reg low, reg high) { return _mm_packus_epi16(low, high); }
    // Each byte of a half in both bytes of its 16-bit lane: the value times 257.
    static reg doubled_low(reg v) { return _mm_unpacklo_epi8(v, v); }
    static reg doubled_high(reg v) { return _mm_unpackhi_epi8(v, v); }
    // Every bit of a flipped.
    static reg bits_not(reg a) { return _mm_xor_si128(a, _mm_set1_epi32(-1)); }
    // (a + b + 1) >> 1 per unsigned 16-bit lane, from the 17-bit sum.
    static reg avg(reg a, reg b) { return _mm_avg_epu16(a, b); }
    // Per 16-bit lane: yes where x < limit (both below 2^15), else no.
    static reg below(reg x, short limit, reg yes, reg no)
    {
        const reg m = _mm_cmplt_epi16(x, c16(limit));
        return _mm_or_si128(_mm_and_si128(m, yes), _mm_andnot_si128(m, no));
    }

    // The weights of a register's pixels, each spread over blue, green and
    // red with the alpha byte 0: from consecutive bytes, from the pixels'
    // own alpha bytes (sv), or from bytes stride apart.
    static reg contiguous_weights(const unsigned char* wp)
    {
        int four;
        std::memcpy(&four, wp, 4);
        __m128i w = _mm_cvtsi32_si128(four);
        w = _mm_unpacklo_epi8(w, w);
        w = _mm_unpacklo_epi16(w, w);
        return _mm_and_si128(w, _mm_set1_epi32(0x00FFFFFF));
    }
    // The same weights unspread: one a 32-bit lane, 0..255.
    static reg contiguous_weights32(const unsigned char* wp)
    {
        int four;
        std::memcpy(&four, wp, 4);
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero()), zero());
    }
    static reg strided_weights32(const unsigned char* wp, int stride)
    {
        return _mm_set_epi32(wp[3 * stride], wp[2 * stride], wp[stride], wp[0]);
    }
    static reg own_alpha_weights(reg sv)
    {
        const __m128i w = _mm_srli_epi32(sv, 24);
        return _mm_or_si128(_mm_or_si128(w, _mm_slli_epi32(w, 8)), _mm_slli_epi32(w, 16));
    }
    static reg strided_weights(const unsigned char* wp, int stride)
    {
        return _mm_set_epi32(static_cast<int>(spread_one_weight(wp[3 * stride])),
            static_cast<int>(spread_one_weight(wp[2 * stride])), static_cast<int>(spread_one_weight(wp[stride])),
            static_cast<int>(spread_one_weight(wp[0])));
    }

    // 32-bit and single-precision lanes, one a pixel (the merge kernels).
    using freg = __m128;
    static reg c32(int v) { return _mm_set1_epi32(v); }
    static reg add32(reg a, reg b) { return _mm_add_epi32(a, b); }
    template <int n>
    static reg shr32(reg a) { return _mm_srli_epi32(a, n); }
    template <int n>
    static reg shl32(reg a) { return _mm_slli_epi32(a, n); }
    static reg bits_and(reg a, reg b) { return _mm_and_si128(a, b); }
    static reg bits_or(reg a, reg b) { return _mm_or_si128(a, b); }
    static reg bits_xor(reg a, reg b) { return _mm_xor_si128(a, b); }
    static reg min32(reg a, reg b)
    {
        const reg over = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_andnot_si128(over, a), _mm_and_si128(over, b));
    }
    // yes in the lanes where key is 0, no elsewhere.
    static reg where_zero(reg key, reg yes, reg no)
    {
        const reg m = _mm_cmpeq_epi32(key, zero());
        return _mm_or_si128(_mm_and_si128(m, yes), _mm_andnot_si128(m, no));
    }
    // table[alpha] of each pixel from p, as 32-bit lanes.
    static reg looked_up_alpha(const unsigned char* table, const unsigned char* p)
    {
        return _mm_set_epi32(table[p[15]], table[p[11]], table[p[7]], table[p[3]]);
    }
    // Whether every lane is 0, and whether every 32-bit lane is v.
    static bool all_zero(reg a) { return _mm_movemask_epi8(_mm_cmpeq_epi32(a, zero())) == 0xFFFF; }
    static bool all_equal32(reg a, int v) { return _mm_movemask_epi8(_mm_cmpeq_epi32(a, c32(v))) == 0xFFFF; }
    static freg f(float v) { return _mm_set1_ps(v); }
    static freg fadd(freg a, freg b) { return _mm_add_ps(a, b); }
    static freg fsub(freg a, freg b) { return _mm_sub_ps(a, b); }
    static freg fmul(freg a, freg b) { return _mm_mul_ps(a, b); }
    static freg fdiv(freg a, freg b) { return _mm_div_ps(a, b); }
    static freg to_float(reg a) { return _mm_cvtepi32_ps(a); }
    static reg truncate(freg a) { return _mm_cvttps_epi32(a); }
    // a * b + c: two roundings here, one where the set fuses them (the merge
    // kernels use it only where every value is a whole number below 2^24,
    // which both give exactly).
    static freg fmadd(freg a, freg b, freg c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
    static freg fmax(freg a, freg b) { return _mm_max_ps(a, b); }
    // Pixels from four registers of 32-bit values 0..255: blue, green, red
    // and alpha of each.
    static reg pack_channels(reg b, reg g, reg r, reg a)
    {
        return _mm_or_si128(_mm_or_si128(b, _mm_slli_epi32(g, 8)), _mm_or_si128(_mm_slli_epi32(r, 16), _mm_slli_epi32(a, 24)));
    }
    // Byte k of each 32-bit lane, as that lane's value.
    template <int k>
    static reg byte_lanes(reg v)
    {
        return _mm_and_si128(_mm_srli_epi32(v, 8 * k), _mm_set1_epi32(0xFF));
    }

    // Four registers of 32-bit values 0..255 narrowed to bytes (the
    // computed opacity weights): pack32 of two registers, then pack of two
    // such, then parts_in_order, which undoes the interleaving of the
    // 128-bit parts that both packs leave on the wider types.
    static reg pack32(reg a, reg b) { return _mm_packs_epi32(a, b); }
    static reg parts_in_order(reg v) { return v; }
};

}  // namespace
}  // namespace paint
