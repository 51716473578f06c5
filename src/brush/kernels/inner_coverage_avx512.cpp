// The border brush's inner dab on processors with AVX-512: sixteen cells a
// step, the same values as dab_inner_coverage.
//
// Sixteen cells are 192 bytes, three registers. Each cell's inner flag byte
// is the low byte of its fifth 16-bit word (word 6i + 4); word permutes
// bring the sixteen flags into one register and the new ones back to their
// places, and a byte-masked store writes only the flags of the covered
// cells, so every other byte of the row stays as it was.
#include <immintrin.h>

#include <cstdint>

#include "brush/kernels/dab_span.h"
#include "brush/kernels/inner_coverage.h"
#include "image/paper/paper_cell.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX512

namespace paint {

namespace {

constexpr int group = 16;

// The word permutes and byte masks of a group, made once.
struct inner_flag_places {
    __m512i from_low;   // cells 0-9: word 6i + 4 of the first two registers
    __m512i from_high;  // cells 10-15: word 6i + 4 - 64 of the third
    __m512i to[3];      // each word of register k: the cell it belongs to
    __m512i flag[3];    // 0xFF at each inner flag byte of register k

    inner_flag_places()
    {
        alignas(64) std::uint16_t low[32] = {}, high[32] = {}, to_words[3][32];
        alignas(64) std::uint8_t flag_bytes[3][64];
        for (int i = 0; i < group; ++i) {
            const int word = 6 * i + 4;
            (word < 64 ? low[i] : high[i]) = static_cast<std::uint16_t>(word & 63);
        }
        for (int k = 0; k < 3; ++k) {
            for (int w = 0; w < 32; ++w)
                to_words[k][w] = static_cast<std::uint16_t>((32 * k + w) / 6);
            for (int b = 0; b < 64; ++b)
                flag_bytes[k][b] = (64 * k + b) % 12 == 8 ? 0xFF : 0;
        }
        from_low = _mm512_load_si512(low);
        from_high = _mm512_load_si512(high);
        for (int k = 0; k < 3; ++k) {
            to[k] = _mm512_load_si512(to_words[k]);
            flag[k] = _mm512_load_si512(flag_bytes[k]);
        }
    }
};

// The first count (1..16) cells from cells on, with their coverage; nothing
// past them is read or written (the masked loads read nothing there, and
// only covered cells' flags are stored). Whole groups come with count a
// constant 16.
[[gnu::always_inline]] inline void inner_group(paper_cell* cells, const std::uint16_t* coverage, int count,
                                               const inner_flag_places& at)
{
    const __m512i c = _mm512_cvtepu16_epi32(
        count == group ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coverage))
                       : _mm512_castsi512_si256(_mm512_maskz_loadu_epi16(__mmask32((1u << count) - 1), coverage)));
    // level(c) = (257 c + 127) >> 16 is above 0 exactly where c passes 254.
    const __mmask16 covered = _mm512_cmpgt_epu32_mask(c, _mm512_set1_epi32(254));
    if (!covered)
        return;
    auto* bytes = reinterpret_cast<std::uint8_t*>(cells);
    __m512i row[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        if (count == group) {
            row[k] = _mm512_loadu_si512(bytes + 64 * k);
        } else {
            const int dwords = 3 * count - 16 * k;
            const __mmask16 live = dwords >= 16 ? __mmask16(0xFFFF) : dwords <= 0 ? __mmask16(0) : __mmask16((1u << dwords) - 1);
            row[k] = _mm512_maskz_loadu_epi32(live, bytes + 64 * k);
        }
    }
    const __m512i words = _mm512_mask_permutexvar_epi16(_mm512_permutex2var_epi16(row[0], at.from_low, row[1]),
                                                        0xFC00, at.from_high, row[2]);
    const __m512i inner =
        _mm512_cvtepu16_epi32(_mm256_and_si256(_mm512_castsi512_si256(words), _mm256_set1_epi16(0xFF)));
    // (i 2^24 + c 2^16 - i 256 c) >> 24, wrapping as the cell-by-cell pass.
    const __m512i sum = _mm512_sub_epi32(_mm512_add_epi32(_mm512_slli_epi32(inner, 24), _mm512_slli_epi32(c, 16)),
                                         _mm512_mullo_epi32(_mm512_slli_epi32(inner, 8), c));
    const __m512i fresh = _mm512_zextsi256_si512(_mm512_cvtepi32_epi16(_mm512_srli_epi32(sum, 24)));
    // 0xFFFF in the words of the covered cells.
    const __m512i drawn = _mm512_movm_epi16(covered);
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        const __mmask64 write = _mm512_test_epi8_mask(_mm512_permutexvar_epi16(at.to[k], drawn), at.flag[k]);
        _mm512_mask_storeu_epi8(bytes + 64 * k, write, _mm512_permutexvar_epi16(at.to[k], fresh));
    }
}

}  // namespace

void dab_inner_coverage_avx512(dab_span_context& span)
{
    static const inner_flag_places at;
    // Held apart from the span, which the cells' stores might otherwise
    // reach. The last one to fifteen cells by masked moves: copied out to a
    // group's worth and back, they took three of the library's copies a
    // row.
    paper_cell* const cells = span.cells;
    const std::uint16_t* const coverage = span.coverage;
    const int count = span.count;
    const int whole = count & ~(group - 1);
    for (int i = 0; i < whole; i += group)
        inner_group(cells + i, coverage + i, group, at);
    if (whole < count)
        inner_group(cells + whole, coverage + whole, count - whole, at);
}

}  // namespace paint

FP_TARGET_END
