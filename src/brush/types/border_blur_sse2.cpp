// The border blur's wave (border_blur_wave.h) on SSE2: four rows to a
// register and to a block, the rows staged. SSE2 has no gathers, no 32-bit
// multiply, minimum, maximum or blend: the staged cells are unpacked by
// word interleaves, the products of two 32-bit lanes come from the two
// 64-bit products of the even and odd lanes, and the rest from compares and
// bit masks.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "brush/types/border_blur_wave.h"

namespace paint {

namespace {

struct wave_lanes_sse2 {
    static constexpr int lanes = 4;
    static constexpr bool staged = true;
    static constexpr int fewest_wave_rows = 2;
    using reg = __m128i;
    using mask = __m128i;
    struct cells {
        reg a, b, g, r;
    };
    // 1 / d a little enlarged, in double precision: lanes 0 and 1, then 2
    // and 3.
    struct inverse {
        __m128d low, high;
    };

    static reg set1(int v) { return _mm_set1_epi32(v); }
    static reg zero() { return _mm_setzero_si128(); }
    static reg add(reg a, reg b) { return _mm_add_epi32(a, b); }
    static reg sub(reg a, reg b) { return _mm_sub_epi32(a, b); }
    // The low 32 bits of each lane's product: lanes 0 and 2 by one 64-bit
    // multiply, 1 and 3 by another.
    static reg mullo(reg a, reg b)
    {
        const __m128i even = _mm_mul_epu32(a, b);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                  _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    }
    static reg mulhi16(reg a, reg b) { return _mm_mulhi_epu16(a, b); }
    template <int n>
    static reg shl(reg a)
    {
        return _mm_slli_epi32(a, n);
    }
    static reg pair(reg lo, reg hi) { return _mm_or_si128(lo, _mm_slli_epi32(hi, 16)); }
    static reg flip(reg v) { return _mm_xor_si128(v, _mm_set1_epi16(short(0x8000))); }
    static reg madd16(reg a, reg b) { return _mm_madd_epi16(a, b); }
    template <int n>
    static reg shr(reg a)
    {
        return _mm_srli_epi32(a, n);
    }
    static reg select(mask m, reg yes, reg no) { return _mm_or_si128(_mm_and_si128(m, yes), _mm_andnot_si128(m, no)); }
    static reg max(reg a, reg b) { return select(_mm_cmpgt_epi32(a, b), a, b); }
    // The values the wave takes the smaller of lie below 2^31, where the
    // signed order is the unsigned one.
    static reg min_unsigned(reg a, reg b) { return select(_mm_cmpgt_epi32(a, b), b, a); }
    static mask greater(reg a, reg b) { return _mm_cmpgt_epi32(a, b); }
    static reg ones_where(mask m) { return _mm_srli_epi32(m, 31); }
    static reg add_one_where(reg v, mask m) { return _mm_sub_epi32(v, m); }
    static reg keep_where(mask m, reg v) { return _mm_and_si128(m, v); }
    static mask and_nonzero(mask m, reg v) { return _mm_andnot_si128(_mm_cmpeq_epi32(v, zero()), m); }
    static reg lane_index() { return _mm_setr_epi32(0, 1, 2, 3); }
    static mask lane_bits(std::uint32_t bits)
    {
        const __m128i bit = _mm_setr_epi32(1, 2, 4, 8);
        return _mm_cmpeq_epi32(_mm_and_si128(set1(int(bits & 0xFu)), bit), bit);
    }

    static reg shifted_up_edge(reg v, std::int32_t edge)
    {
        return _mm_or_si128(_mm_slli_si128(v, 4), _mm_cvtsi32_si128(edge));
    }
    static reg shifted_down_edge(reg v, std::int32_t edge)
    {
        return _mm_or_si128(_mm_srli_si128(v, 4), _mm_slli_si128(_mm_cvtsi32_si128(edge), 12));
    }

    static void mark_covered(std::uint32_t* bits, const std::uint16_t* cover, int count, std::uint32_t bit)
    {
        const __m128i lane_bit = set1(int(bit));
        int n = 0;
        for (; n + 8 <= count; n += 8) {
            const __m128i empty =
                _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cover + n)), zero());
            __m128i* to = reinterpret_cast<__m128i*>(bits + n);
            const __m128i low = _mm_andnot_si128(_mm_unpacklo_epi16(empty, empty), lane_bit);
            const __m128i high = _mm_andnot_si128(_mm_unpackhi_epi16(empty, empty), lane_bit);
            _mm_storeu_si128(to, _mm_or_si128(_mm_loadu_si128(to), low));
            _mm_storeu_si128(to + 1, _mm_or_si128(_mm_loadu_si128(to + 1), high));
        }
        for (; n < count; ++n)
            bits[n] |= cover[n] != 0 ? bit : 0;
    }

    // Four cell words to the four channels, lane l from word l.
    static cells unpack(const std::uint64_t* words)
    {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 2));
        // a0 a2 b0 b2 g0 g2 r0 r2 and a1 a3 b1 b3 g1 g3 r1 r3, then
        // a0 a1 a2 a3 b0 b1 b2 b3 and g0 .. g3 r0 .. r3.
        const __m128i even = _mm_unpacklo_epi16(first, second), odd = _mm_unpackhi_epi16(first, second);
        const __m128i ab = _mm_unpacklo_epi16(even, odd), gr = _mm_unpackhi_epi16(even, odd);
        return {_mm_unpacklo_epi16(ab, zero()), _mm_unpackhi_epi16(ab, zero()), _mm_unpacklo_epi16(gr, zero()),
                _mm_unpackhi_epi16(gr, zero())};
    }
    // The cells (each channel below 2^16) back to four cell words, lane l's
    // at word l.
    static void pack(std::uint64_t* words, const cells& v)
    {
        const __m128i ab = pair(v.a, v.b), gr = pair(v.g, v.r);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words), _mm_unpacklo_epi32(ab, gr));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words + 2), _mm_unpackhi_epi32(ab, gr));
    }
    static int word_of_lane(int l) { return l; }

    // The quotient in double precision, where SSE2 has neither a 32-bit
    // multiply to check a single-precision estimate by nor a fused
    // multiply-add: with e = (1 + 2^-30) / d, rounded once (relative error
    // 2^-53), s e lies in [s / d, s / d + 2^-14) for s / d below 2^16 (one
    // more rounding), and s / d is a whole number or at least 1 / d >
    // 2^-11 below the next, so truncating s e gives floor(s / d).
    static inverse inverse_of(reg d)
    {
        const __m128d enlarged = _mm_set1_pd(1.0 + 0x1p-30);
        return {_mm_div_pd(enlarged, _mm_cvtepi32_pd(d)),
                _mm_div_pd(enlarged, _mm_cvtepi32_pd(_mm_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2))))};
    }
    static reg quotient(reg s, const inverse& inverse)
    {
        const __m128i low = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(s), inverse.low));
        const __m128i high = _mm_cvttpd_epi32(
            _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2))), inverse.high));
        return _mm_unpacklo_epi64(low, high);
    }
    static reg load(const std::int32_t* v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v)); }
    static void store(std::int32_t* to, reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v); }
};

}  // namespace

void blur_dab_cells_sse2(const border_blur_area& area, const BrushBitmap& coverage, int size, int left, int top,
                         std::uint32_t amount)
{
    blur_wave<wave_lanes_sse2>(area, coverage, size, left, top, amount);
}

void blur_quotients_sse2(const std::int32_t* sums, const std::int32_t* divisors, std::int32_t* quotients, int count)
{
    wave_quotients<wave_lanes_sse2>(sums, divisors, quotients, count);
}

}  // namespace paint
