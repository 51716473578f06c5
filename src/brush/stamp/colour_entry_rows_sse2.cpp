// The SSE2 forms of colour_entry_rows.h: two entries to a register, four a
// round, in 16-bit lanes. SSE2 has no 32-bit multiply, but each mix
//
//   (x (256 - w) + y w) >> 8        x, y below 2^16, w at most 256
//
// is one multiply-add of signed 16-bit pairs: with x and y less 32768 the
// pair (x - 32768, y - 32768) times (256 - w, w) is the sum less 2^23, a
// 32-bit value whose arithmetic shift by 8 is the mix less 32768, so a
// saturating pack to 16 bits loses nothing and gives the mix less 32768
// again, which the next mix takes as it is. A row's rounds are laid as the
// wider forms lay them (colour_entry_lanes.h).
#include <emmintrin.h>

#include "brush/stamp/colour_entry_lanes.h"

namespace paint {

namespace {

struct entry_lanes_sse2 {
    static constexpr int entries = 4;
};

__m128i load(const std::uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(std::uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
__m128i flip(__m128i v) { return _mm_xor_si128(v, _mm_set1_epi16(short(0x8000))); }

// The mix of x and y (both less 32768) by the weight pairs (256 - w, w) of
// the low and high two entries' values, less 32768.
__m128i mix_flipped(__m128i x, __m128i y, __m128i weights_low, __m128i weights_high)
{
    const __m128i low = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(x, y), weights_low), 8);
    const __m128i high = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(x, y), weights_high), 8);
    return _mm_packs_epi32(low, high);
}

// The weight pairs (256 - w, w) for 16-bit weights w.
__m128i weights_low(__m128i w) { return _mm_unpacklo_epi16(_mm_sub_epi16(_mm_set1_epi16(256), w), w); }
__m128i weights_high(__m128i w) { return _mm_unpackhi_epi16(_mm_sub_epi16(_mm_set1_epi16(256), w), w); }

// Each entry's alpha value in its four lanes.
__m128i spread_alpha(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }

// The colour lanes of every entry.
__m128i colour_lanes() { return _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1); }

// v where m, keep elsewhere.
__m128i select(__m128i m, __m128i v, __m128i keep) { return _mm_or_si128(_mm_and_si128(m, v), _mm_andnot_si128(m, keep)); }

// The paint (blue, green, red, 0 in every entry) less 32768.
__m128i paint_flipped(const colour_entry_row& row)
{
    const auto b = static_cast<short>(row.paint[0]), g = static_cast<short>(row.paint[1]),
               r = static_cast<short>(row.paint[2]);
    return flip(_mm_setr_epi16(b, g, r, 0, b, g, r, 0));
}

// Two cells (alpha, blue, green, red) as sample entries (blue, green, red,
// alpha).
__m128i two_cells(const paper_cell* cell)
{
    const __m128i both = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&cell[0].a)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&cell[1].a)));
    return _mm_or_si128(_mm_srli_epi64(both, 16), _mm_slli_epi64(both, 48));
}

}  // namespace

void sample_entries_sse2(const colour_entry_row& row, std::uint32_t a, std::uint32_t b)
{
    const __m128i paint = paint_flipped(row);
    const __m128i supplement = _mm_set1_epi16(static_cast<short>(b));
    const __m128i supplement_low = weights_low(supplement), supplement_high = weights_high(supplement);
    const __m128i mix_a = _mm_set1_epi16(static_cast<short>(a));
    const __m128i counter = _mm_set1_epi16(static_cast<short>(row.counter));
    struct values {
        __m128i out[2], under[2];
    };
    auto compute = [&](const std::uint16_t* e, const std::uint16_t* q, const paper_cell* cells)
        __attribute__((always_inline)) {
        values v;
        __m128i taken[2];
        for (int h = 0; h < 2; ++h) {
            v.out[h] = load(e + 8 * h);
            v.under[h] = two_cells(cells + 2 * h);
            taken[h] = spread_alpha(_mm_cmpeq_epi16(load(q + 8 * h), counter));
        }
        // Once a stroke is under way nearly every sample is taken, and a
        // round whose samples all are leaves its entries as they are.
        if (_mm_movemask_epi8(_mm_and_si128(taken[0], taken[1])) == 0xFFFF)
            return v;
        for (int h = 0; h < 2; ++h) {
            const __m128i entry = v.out[h], under = v.under[h];
            const __m128i u = _mm_mulhi_epu16(spread_alpha(under), mix_a);
            const __m128i toward_paint = mix_flipped(flip(entry), paint, supplement_low, supplement_high);
            const __m128i mixed = flip(mix_flipped(toward_paint, flip(under), weights_low(u), weights_high(u)));
            v.out[h] = select(_mm_andnot_si128(taken[h], colour_lanes()), mixed, entry);
        }
        return v;
    };
    auto put = [&](std::uint16_t* e, std::uint16_t* q, const values& v) __attribute__((always_inline)) {
        for (int h = 0; h < 2; ++h) {
            store(e + 8 * h, v.out[h]);
            store(q + 8 * h, v.under[h]);
        }
    };
    entry_rounds<entry_lanes_sse2>(row, compute, put);
}

void replenish_entries_sse2(const colour_entry_row& row, std::uint32_t m, std::uint32_t e)
{
    const __m128i paint = paint_flipped(row);
    const __m128i supplement = _mm_set1_epi16(static_cast<short>(e));
    const __m128i supplement_low = weights_low(supplement), supplement_high = weights_high(supplement);
    const __m128i mix_m = _mm_set1_epi16(static_cast<short>(m));
    const __m128i counter = _mm_set1_epi16(static_cast<short>(row.counter));
    struct values {
        __m128i out[2], samples[2];
    };
    auto compute = [&](const std::uint16_t* entries, const std::uint16_t* q, const paper_cell*)
        __attribute__((always_inline)) {
        values v;
        for (int h = 0; h < 2; ++h) {
            const __m128i entry = load(entries + 8 * h);
            const __m128i sample = load(q + 8 * h);
            const __m128i u = _mm_mulhi_epu16(spread_alpha(sample), mix_m);
            const __m128i toward_paint = mix_flipped(flip(entry), paint, supplement_low, supplement_high);
            const __m128i mixed = flip(mix_flipped(toward_paint, flip(sample), weights_low(u), weights_high(u)));
            v.out[h] = select(colour_lanes(), mixed, entry);
            v.samples[h] = select(colour_lanes(), sample, counter);
        }
        return v;
    };
    auto put = [&](std::uint16_t* entries, std::uint16_t* q, const values& v) __attribute__((always_inline)) {
        for (int h = 0; h < 2; ++h) {
            store(entries + 8 * h, v.out[h]);
            store(q + 8 * h, v.samples[h]);
        }
    };
    entry_rounds<entry_lanes_sse2>(row, compute, put);
}

}  // namespace paint
