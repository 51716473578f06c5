// The AVX-512 forms of colour_entry_rows.h: eight entries at a time, each
// in four 32-bit lanes (blue, green, red, alpha), four entries to a vector;
// a row's last few go to the AVX2 forms.
#include <immintrin.h>

#include "brush/stamp/colour_entry_rows.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX512

namespace paint {

namespace {

// Four entries (sixteen 16-bit values) widened to 32-bit lanes.
__m512i load_four(const std::uint16_t* p)
{
    return _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

// Eight entries in two vectors back to 32 16-bit values (all below 2^16).
void store_eight(std::uint16_t* p, __m512i first, __m512i second)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_cvtepi32_epi16(first));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 16), _mm512_cvtepi32_epi16(second));
}

// Each entry's fourth lane in all four of its lanes.
__m512i spread_fourth(__m512i v) { return _mm512_shuffle_epi32(v, _MM_PERM_DDDD); }

// The colour lanes of every entry (the alpha lanes are kept).
constexpr __mmask16 colour_lanes = 0x7777;

// (x (256 - w) + y w) >> 8 for lanes below 2^16 and w <= 256.
__m512i mix(__m512i x, __m512i y, __m512i w)
{
    return _mm512_srli_epi32(
        _mm512_add_epi32(_mm512_mullo_epi32(x, _mm512_sub_epi32(_mm512_set1_epi32(256), w)), _mm512_mullo_epi32(y, w)),
        8);
}

// Eight cells' alpha, blue, green, red as blue, green, red, alpha: 32 words
// out of the 48 the cells hold.
__m512i eight_cells(const paper_cell* cell)
{
    alignas(64) static const std::uint16_t order[32] = {
        1,  2,  3,  0,  7,  8,  9,  6,  13, 14, 15, 12, 19, 20, 21, 18,
        25, 26, 27, 24, 31, 32, 33, 30, 37, 38, 39, 36, 43, 44, 45, 42};
    const auto* words = reinterpret_cast<const std::uint16_t*>(cell);
    const __m512i first = _mm512_loadu_si512(words);
    const __m512i last = _mm512_maskz_loadu_epi16(0xFFFF, words + 32);
    return _mm512_permutex2var_epi16(first, _mm512_load_si512(order), last);
}

__m512i paint_of(const colour_entry_row& row)
{
    const int b = int(row.paint[0]), g = int(row.paint[1]), r = int(row.paint[2]);
    return _mm512_setr_epi32(b, g, r, 0, b, g, r, 0, b, g, r, 0, b, g, r, 0);
}

// The rest of a row from entry `from` on.
colour_entry_row rest_of(const colour_entry_row& row, int from)
{
    colour_entry_row rest = row;
    if (rest.cells)
        rest.cells += from;
    rest.entries += 4 * from;
    rest.samples += 4 * from;
    rest.count -= from;
    return rest;
}

}  // namespace

void sample_entries_avx512(const colour_entry_row& row, std::uint32_t a, std::uint32_t b)
{
    const __m512i paint = paint_of(row);
    const __m512i mix_a = _mm512_set1_epi32(int(a)), supplement = _mm512_set1_epi32(int(b));
    const __m512i counter = _mm512_set1_epi32(row.counter);
    const int whole = row.count & ~7;
    for (int i = 0; i < whole; i += 8) {
        std::uint16_t* e = row.entries + 4 * i;
        std::uint16_t* q = row.samples + 4 * i;
        const __m512i under16 = eight_cells(row.cells + i);
        const __m256i halves[2] = {_mm512_castsi512_si256(under16), _mm512_extracti64x4_epi64(under16, 1)};
        __m512i out[2];
        for (int h = 0; h < 2; ++h) {
            const __m512i entry = load_four(e + 16 * h);
            const __mmask16 fresh = _mm512_cmpneq_epi32_mask(spread_fourth(load_four(q + 16 * h)), counter);
            const __m512i under = _mm512_cvtepu16_epi32(halves[h]);
            const __m512i u = _mm512_srli_epi32(_mm512_mullo_epi32(mix_a, spread_fourth(under)), 16);
            const __m512i taken = mix(mix(entry, paint, supplement), under, u);
            out[h] = _mm512_mask_blend_epi32(fresh & colour_lanes, entry, taken);
        }
        store_eight(e, out[0], out[1]);
        _mm512_storeu_si512(q, under16);
    }
    if (whole < row.count)
        sample_entries_avx2(rest_of(row, whole), a, b);
}

void replenish_entries_avx512(const colour_entry_row& row, std::uint32_t m, std::uint32_t e)
{
    const __m512i paint = paint_of(row);
    const __m512i mix_m = _mm512_set1_epi32(int(m)), supplement = _mm512_set1_epi32(int(e));
    const __m512i counter = _mm512_set1_epi16(static_cast<short>(row.counter));
    const int whole = row.count & ~7;
    for (int i = 0; i < whole; i += 8) {
        std::uint16_t* entries = row.entries + 4 * i;
        std::uint16_t* q = row.samples + 4 * i;
        const __m512i q16 = _mm512_loadu_si512(q);
        __m512i out[2];
        for (int h = 0; h < 2; ++h) {
            const __m512i entry = load_four(entries + 16 * h);
            const __m512i sample = load_four(q + 16 * h);
            const __m512i u = _mm512_srli_epi32(_mm512_mullo_epi32(spread_fourth(sample), mix_m), 16);
            out[h] = _mm512_mask_blend_epi32(colour_lanes, entry, mix(mix(entry, paint, supplement), sample, u));
        }
        store_eight(entries, out[0], out[1]);
        _mm512_storeu_si512(q, _mm512_mask_mov_epi16(q16, 0x88888888u, counter));
    }
    if (whole < row.count)
        replenish_entries_avx2(rest_of(row, whole), m, e);
}

}  // namespace paint

FP_TARGET_END
