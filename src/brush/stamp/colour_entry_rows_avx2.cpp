// The AVX2 forms of colour_entry_rows.h: four entries at a time, each in
// four 32-bit lanes (blue, green, red, alpha), two entries to a vector.
#include <immintrin.h>

#include "brush/stamp/colour_entry_rows.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX2

namespace paint {

namespace {

// Two entries (eight 16-bit values) widened to 32-bit lanes.
__m256i load_two(const std::uint16_t* p) { return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))); }

// Four entries in two vectors back to sixteen 16-bit values (all below 2^16).
void store_four(std::uint16_t* p, __m256i first, __m256i second)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                        _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), _MM_SHUFFLE(3, 1, 2, 0)));
}

// Each entry's fourth lane in all four of its lanes.
__m256i spread_fourth(__m256i v) { return _mm256_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)); }

// The colour lanes of every entry (alpha lanes 3 and 7 are kept).
constexpr int colour_lanes = 0x77;

// (x (256 - w) + y w) >> 8 for lanes below 2^16 and w <= 256.
__m256i mix(__m256i x, __m256i y, __m256i w)
{
    return _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(x, _mm256_sub_epi32(_mm256_set1_epi32(256), w)), _mm256_mullo_epi32(y, w)),
        8);
}

// Two cells' alpha, blue, green, red as blue, green, red, alpha.
__m128i two_cells(const paper_cell* cell)
{
    const __m128i both = _mm_castps_si128(
        _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&cell[0].a))),
                     reinterpret_cast<const __m64*>(&cell[1].a)));
    return _mm_shuffle_epi8(both, _mm_setr_epi8(2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9));
}

}  // namespace

void sample_entries_avx2(const colour_entry_row& row, std::uint32_t a, std::uint32_t b)
{
    const __m256i paint = _mm256_setr_epi32(int(row.paint[0]), int(row.paint[1]), int(row.paint[2]), 0,
                                            int(row.paint[0]), int(row.paint[1]), int(row.paint[2]), 0);
    const __m256i mix_a = _mm256_set1_epi32(int(a)), supplement = _mm256_set1_epi32(int(b));
    const __m256i counter = _mm256_set1_epi32(row.counter);
    const int whole = row.count & ~3;
    for (int i = 0; i < whole; i += 4) {
        std::uint16_t* e = row.entries + 4 * i;
        std::uint16_t* q = row.samples + 4 * i;
        const __m128i under16[2] = {two_cells(row.cells + i), two_cells(row.cells + i + 2)};
        __m256i out[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i entry = load_two(e + 8 * h);
            const __m256i fresh = _mm256_xor_si256(_mm256_cmpeq_epi32(spread_fourth(load_two(q + 8 * h)), counter),
                                                   _mm256_set1_epi32(-1));
            const __m256i under = _mm256_cvtepu16_epi32(under16[h]);
            const __m256i u = _mm256_srli_epi32(_mm256_mullo_epi32(mix_a, spread_fourth(under)), 16);
            const __m256i taken = mix(mix(entry, paint, supplement), under, u);
            out[h] = _mm256_blendv_epi8(entry, _mm256_blend_epi32(entry, taken, colour_lanes), fresh);
        }
        store_four(e, out[0], out[1]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), under16[0]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 8), under16[1]);
    }
    if (whole < row.count) {
        colour_entry_row rest = row;
        rest.cells += whole;
        rest.entries += 4 * whole;
        rest.samples += 4 * whole;
        rest.count -= whole;
        sample_entries(rest, a, b);
    }
}

void replenish_entries_avx2(const colour_entry_row& row, std::uint32_t m, std::uint32_t e)
{
    const __m256i paint = _mm256_setr_epi32(int(row.paint[0]), int(row.paint[1]), int(row.paint[2]), 0,
                                            int(row.paint[0]), int(row.paint[1]), int(row.paint[2]), 0);
    const __m256i mix_m = _mm256_set1_epi32(int(m)), supplement = _mm256_set1_epi32(int(e));
    const __m256i counter = _mm256_set1_epi16(static_cast<short>(row.counter));
    const int whole = row.count & ~3;
    for (int i = 0; i < whole; i += 4) {
        std::uint16_t* entries = row.entries + 4 * i;
        std::uint16_t* q = row.samples + 4 * i;
        const __m256i q16 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        __m256i out[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i entry = load_two(entries + 8 * h);
            const __m256i sample = load_two(q + 8 * h);
            const __m256i u = _mm256_srli_epi32(_mm256_mullo_epi32(spread_fourth(sample), mix_m), 16);
            out[h] = _mm256_blend_epi32(entry, mix(mix(entry, paint, supplement), sample, u), colour_lanes);
        }
        store_four(entries, out[0], out[1]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), _mm256_blend_epi16(q16, counter, 0x88));
    }
    if (whole < row.count) {
        colour_entry_row rest = row;
        rest.entries += 4 * whole;
        rest.samples += 4 * whole;
        rest.count -= whole;
        replenish_entries(rest, m, e);
    }
}

}  // namespace paint

FP_TARGET_END
