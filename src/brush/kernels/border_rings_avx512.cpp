// The border rings sixteen cells at a time: each cell's alpha (word 0 of its
// six) and flag bytes (word 4: inner, outer) are picked out of the cells
// with 16-bit permutes, worked in 32-bit lanes, and only the words of the
// cells drawn are written back. (Eight cells at a time, a dab row of 18 to
// 20 cells took three groups; sixteen take two, and the pass fell from 6.4 %
// to 3.9 % of an inking preset's samples: bench_view_painting_bench
// BM_SamplePreset/11, perf, load 12-15.)
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "brush/kernels/border_rings.h"
#include "image/paper/paper_cell.h"
#include "platform/core/cpu_target.h"

namespace paint {

namespace {

constexpr int cell_words = int(sizeof(paper_cell) / 2);
constexpr int alpha_word = 0, flags_word = 4;
static_assert(offsetof(paper_cell, inner) == 2 * flags_word && offsetof(paper_cell, outer) == 2 * flags_word + 1);

// For each set of drawn cells among eight, the bits of their alpha and flag
// words among the 48 words the eight cells hold.
const std::array<std::uint64_t, 256>& drawn_words()
{
    static const std::array<std::uint64_t, 256> table = [] {
        std::array<std::uint64_t, 256> t{};
        for (unsigned drawn = 0; drawn < 256; ++drawn)
            for (int c = 0; c < 8; ++c)
                if (drawn >> c & 1)
                    t[drawn] |= (std::uint64_t(1) << (cell_words * c + alpha_word)) |
                                (std::uint64_t(1) << (cell_words * c + flags_word));
        return t;
    }();
    return table;
}

}  // namespace

}  // namespace paint

FP_TARGET_BEGIN_AVX512

namespace paint {

namespace {

// Sixteen cells' 96 words lie in three vectors (words 0-31, 32-63, 64-95).
// Word indices: the alphas then the flags of the sixteen cells, out of the
// first two vectors (part 0) and the last two (part 1); back, for each
// vector (parts 2-4), the place of each alpha or flag word in that order.
struct ring_word_table {
    alignas(64) std::uint16_t at[5][32];
};

constexpr ring_word_table make_ring_words()
{
    ring_word_table t{};
    for (int i = 0; i < 32; ++i) {
        const int cell = i % 16, word = cell_words * cell + (i < 16 ? alpha_word : flags_word);
        t.at[0][i] = std::uint16_t(word < 64 ? word : 0);
        t.at[1][i] = std::uint16_t(word >= 32 ? word - 32 : 0);
        for (int part = 0; part < 3; ++part) {
            const int w = 32 * part + i;
            t.at[2 + part][i] = std::uint16_t(w / cell_words + (w % cell_words == flags_word ? 16 : 0));
        }
    }
    return t;
}

constexpr ring_word_table ring_words = make_ring_words();

// The picked words that come from the first two vectors (the rest from the
// last two).
constexpr std::uint32_t picked_from_first()
{
    std::uint32_t m = 0;
    for (int i = 0; i < 32; ++i)
        if (cell_words * (i % 16) + (i < 16 ? alpha_word : flags_word) < 64)
            m |= 1u << i;
    return m;
}

// The rings of sixteen cells in 32-bit lanes, as rings_of_eight
// (border_rings_eight.h) takes eight.
struct ring_lanes16 {
    __m512i alpha, flags;
    __mmask16 drawn;
};

inline ring_lanes16 rings_of_sixteen(__m512i opacity, __m512i cap, __m512i a, __m512i flags, __m512i c)
{
    const __m512i byte = _mm512_set1_epi32(255);
    const __m512i level = _mm512_srli_epi32(
        _mm512_add_epi32(_mm512_mullo_epi32(c, _mm512_set1_epi32(257)), _mm512_set1_epi32(127)), 16);
    const __mmask16 drawn = _mm512_test_epi32_mask(level, level);
    const __m512i inner = _mm512_and_si512(flags, byte), old_outer = _mm512_srli_epi32(flags, 8);
    // i + c (1 - i) in 8 bits, wrapping in 32 bits as the reference does.
    const __m512i outer = _mm512_srli_epi32(
        _mm512_sub_epi32(_mm512_add_epi32(_mm512_slli_epi32(old_outer, 24), _mm512_slli_epi32(c, 16)),
                         _mm512_mullo_epi32(_mm512_slli_epi32(old_outer, 8), c)),
        24);
    const __m512i ring = _mm512_max_epi32(_mm512_sub_epi32(outer, inner), _mm512_setzero_si512());
    const __m512i alpha = _mm512_and_si512(_mm512_add_epi32(_mm512_mullo_epi32(ring, opacity), _mm512_min_epu32(cap, a)),
                                           _mm512_set1_epi32(0xFFFF));
    return {alpha, _mm512_or_si512(inner, _mm512_slli_epi32(outer, 8)), drawn};
}

}  // namespace

void border_rings_avx512(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap)
{
    const std::uint64_t* words_of = drawn_words().data();
    const __m512i from_first = _mm512_load_si512(ring_words.at[0]), from_last = _mm512_load_si512(ring_words.at[1]);
    const __m512i back0 = _mm512_load_si512(ring_words.at[2]), back1 = _mm512_load_si512(ring_words.at[3]),
                  back2 = _mm512_load_si512(ring_words.at[4]);
    const __mmask32 first_picked = picked_from_first();
    const __m512i opacity = _mm512_set1_epi32(int(b)), cap = _mm512_set1_epi32(int(interior_cap));
    for (int i = 0; i < span.count; i += 16) {
        const int n = span.count - i < 16 ? span.count - i : 16;
        auto* words = reinterpret_cast<std::uint16_t*>(span.cells + i);
        // The words the n cells hold, of the 96 of sixteen.
        using word_bits = unsigned __int128;
        const word_bits held = (word_bits(1) << (cell_words * n)) - 1;
        const auto held0 = __mmask32(std::uint32_t(held)), held1 = __mmask32(std::uint32_t(held >> 32)),
                   held2 = __mmask32(std::uint32_t(held >> 64));
        const __m512i v0 = _mm512_maskz_loadu_epi16(held0, words);
        const __m512i v1 = _mm512_maskz_loadu_epi16(held1, words + 32);
        const __m512i v2 = _mm512_maskz_loadu_epi16(held2, words + 64);
        const __m512i picked = _mm512_mask_blend_epi16(first_picked, _mm512_permutex2var_epi16(v1, from_last, v2),
                                                       _mm512_permutex2var_epi16(v0, from_first, v1));
        const __m512i a = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(picked));
        const __m512i flags = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(picked, 1));
        const __m512i c16 = _mm512_maskz_loadu_epi16(__mmask32((1u << n) - 1), span.coverage + i);
        const ring_lanes16 rings = rings_of_sixteen(opacity, cap, a, flags, _mm512_cvtepu16_epi32(_mm512_castsi512_si256(c16)));
        const unsigned drawn = unsigned(rings.drawn) & ((1u << n) - 1);
        if (drawn == 0)
            continue;
        const __m512i back = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi32_epi16(rings.alpha)),
                                                _mm512_cvtepi32_epi16(rings.flags), 1);
        const word_bits changed = word_bits(words_of[drawn & 0xFFu]) | (word_bits(words_of[drawn >> 8]) << 48);
        const auto changed0 = __mmask32(std::uint32_t(changed)), changed1 = __mmask32(std::uint32_t(changed >> 32)),
                   changed2 = __mmask32(std::uint32_t(changed >> 64));
        const __m512i out0 = _mm512_permutexvar_epi16(back0, back);
        const __m512i out1 = _mm512_permutexvar_epi16(back1, back);
        const __m512i out2 = _mm512_permutexvar_epi16(back2, back);
        if (n == 16) {
            // Sixteen whole cells of the row: the words kept are blended in
            // and all 192 bytes stored plainly. Masked stores here made the
            // next group's loads wait for them to reach the cache.
            _mm512_storeu_si512(words, _mm512_mask_blend_epi16(changed0, v0, out0));
            _mm512_storeu_si512(words + 32, _mm512_mask_blend_epi16(changed1, v1, out1));
            _mm512_storeu_si512(words + 64, _mm512_mask_blend_epi16(changed2, v2, out2));
        } else {
            _mm512_mask_storeu_epi16(words, changed0, out0);
            if (changed1)
                _mm512_mask_storeu_epi16(words + 32, changed1, out1);
            if (changed2)
                _mm512_mask_storeu_epi16(words + 64, changed2, out2);
        }
    }
}

}  // namespace paint

FP_TARGET_END
