// The border brush's inner dab on processors with AVX2: eight cells a step,
// the same values as dab_inner_coverage.
//
// Eight cells are 24 doublewords, three registers; cell i's third
// doubleword (3i + 2: its inner, outer, reference and spare bytes) holds
// the inner flag in its low byte. Doubleword permutes bring the eight into
// one register and back, and a masked store writes only the covered cells'
// third doublewords, their other three bytes as they were read.
#include <immintrin.h>

#include <cstdint>

#include "brush/kernels/dab_span.h"
#include "brush/kernels/inner_coverage.h"
#include "image/paper/paper_cell.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX2

namespace paint {

namespace {

constexpr int group = 8;

// The flags of count (1..8) cells from cells on, with their coverage;
// nothing past them is read or written. Whole groups come with count a
// constant 8: the row's groups run in a loop of their own and its last one
// to seven cells after it.
[[gnu::always_inline]] inline void inner_group8(paper_cell* cells, const std::uint16_t* coverage, int count)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m128i words;
    if (count == group) {
        words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage));
    } else {
        // The whole pairs by a masked move, an odd last value put in its
        // lane.
        const __m128i pairs = _mm_cmpgt_epi32(_mm_set1_epi32(count / 2), _mm_setr_epi32(0, 1, 2, 3));
        words = _mm_maskload_epi32(reinterpret_cast<const int*>(coverage), pairs);
        if (count & 1)
            words = _mm_or_si128(words, _mm_and_si128(_mm_set1_epi16(static_cast<short>(coverage[count - 1])),
                                                      _mm_cmpeq_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7),
                                                                      _mm_set1_epi16(static_cast<short>(count - 1)))));
    }
    const __m256i c = _mm256_cvtepu16_epi32(words);
    // level(c) = (257 c + 127) >> 16 is above 0 exactly where c passes 254
    // (the lanes past the row hold 0).
    const __m256i covered = _mm256_cmpgt_epi32(c, _mm256_set1_epi32(254));
    if (_mm256_testz_si256(covered, covered))
        return;
    auto* dwords = reinterpret_cast<int*>(cells);
    // The doublewords of the live cells in each register. Both loops over
    // the three registers are unrolled by force: as loops at -O2 they read
    // their index and mask tables from memory at every step (a 64 x 64 dab
    // in bench_dab_kernels went from 340-450 to 460-720 megapixels per
    // second).
    __m256i raw[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k)
        raw[k] = count == group ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dwords + 8 * k))
                                : _mm256_maskload_epi32(dwords + 8 * k,
                                                        _mm256_cmpgt_epi32(_mm256_set1_epi32(3 * count - 8 * k), lane));
    // Third doublewords: cells 0-1 at 2, 5 of the first register, 2-4 at
    // 0, 3, 6 of the second, 5-7 at 1, 4, 7 of the third.
    const __m256i third = _mm256_blend_epi32(
        _mm256_blend_epi32(_mm256_permutevar8x32_epi32(raw[0], _mm256_setr_epi32(2, 5, 0, 0, 0, 0, 0, 0)),
                           _mm256_permutevar8x32_epi32(raw[1], _mm256_setr_epi32(0, 0, 0, 3, 6, 0, 0, 0)), 0x1C),
        _mm256_permutevar8x32_epi32(raw[2], _mm256_setr_epi32(0, 0, 0, 0, 0, 1, 4, 7)), 0xE0);
    const __m256i low_byte = _mm256_set1_epi32(0xFF);
    const __m256i inner = _mm256_and_si256(third, low_byte);
    // (i 2^24 + c 2^16 - i 256 c) >> 24, wrapping as the cell-by-cell pass.
    const __m256i sum = _mm256_sub_epi32(_mm256_add_epi32(_mm256_slli_epi32(inner, 24), _mm256_slli_epi32(c, 16)),
                                         _mm256_mullo_epi32(_mm256_slli_epi32(inner, 8), c));
    const __m256i fresh = _mm256_or_si256(_mm256_andnot_si256(low_byte, third), _mm256_srli_epi32(sum, 24));
    // Back to doubleword 3i + 2 of register (3i + 2) / 8 for the covered
    // cells; each register's index picks, for its third doublewords, the
    // cell they belong to.
    const __m256i to[3] = {_mm256_setr_epi32(0, 0, 0, 0, 0, 1, 0, 0), _mm256_setr_epi32(2, 0, 0, 3, 0, 0, 4, 0),
                           _mm256_setr_epi32(0, 5, 0, 0, 6, 0, 0, 7)};
    const __m256i thirds[3] = {_mm256_setr_epi32(0, 0, -1, 0, 0, -1, 0, 0), _mm256_setr_epi32(-1, 0, 0, -1, 0, 0, -1, 0),
                               _mm256_setr_epi32(0, -1, 0, 0, -1, 0, 0, -1)};
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        const __m256i write = _mm256_and_si256(thirds[k], _mm256_permutevar8x32_epi32(covered, to[k]));
        _mm256_maskstore_epi32(dwords + 8 * k, write, _mm256_permutevar8x32_epi32(fresh, to[k]));
    }
}

}  // namespace

void dab_inner_coverage_avx2(dab_span_context& span)
{
    // Held apart from the span: the cells' stores might otherwise reach its
    // fields, which were read again after every group.
    paper_cell* const cells = span.cells;
    const std::uint16_t* const coverage = span.coverage;
    const int count = span.count;
    const int whole = count & ~(group - 1);
    for (int i = 0; i < whole; i += group)
        inner_group8(cells + i, coverage + i, group);
    if (whole < count)
        inner_group8(cells + whole, coverage + whole, count - whole);
}

}  // namespace paint

FP_TARGET_END
