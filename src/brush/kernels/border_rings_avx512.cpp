// The border rings eight cells at a time: each cell's alpha (word 0 of its
// six) and flag bytes (word 4: inner, outer) are picked out of the cells
// with 16-bit permutes, worked in 32-bit lanes, and only the words of the
// cells drawn are written back.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

#include "brush/kernels/border_rings_eight.h"

namespace paint {

namespace {

// Word indices: out of eight cells' 48 words, the alphas then the flags
// (part 0); back, for the first 32 words (part 1) and the last 16 (part 2),
// the place of each alpha or flag word in that order.
__m512i ring_indices(int part)
{
    alignas(64) std::uint16_t at[32] = {};
    for (int i = 0; i < 32; ++i) {
        if (part == 0) {
            if (i < 16)
                at[i] = std::uint16_t(cell_words * (i % 8) + (i < 8 ? alpha_word : flags_word));
        } else {
            const int word = i + (part == 2 ? 32 : 0);
            at[i] = std::uint16_t(word / cell_words + (word % cell_words == flags_word ? 8 : 0));
        }
    }
    return _mm512_load_si512(at);
}

}  // namespace

void border_rings_avx512(dab_span_context& span, std::uint32_t b, std::uint32_t interior_cap)
{
    const std::uint64_t* words_of = drawn_words().data();
    const __m512i picked_order = ring_indices(0), first_back = ring_indices(1), last_back = ring_indices(2);
    const ring_constants constants{_mm256_set1_epi32(int(b)), _mm256_set1_epi32(int(interior_cap))};
    for (int i = 0; i < span.count; i += 8) {
        const int n = span.count - i < 8 ? span.count - i : 8;
        auto* words = reinterpret_cast<std::uint16_t*>(span.cells + i);
        const int held = cell_words * n;
        const __mmask32 first_held = held >= 32 ? ~__mmask32(0) : __mmask32((1u << held) - 1);
        const __mmask32 last_held = held > 32 ? __mmask32((1u << (held - 32)) - 1) : 0;
        const __m512i first = _mm512_maskz_loadu_epi16(first_held, words);
        const __m512i last = _mm512_maskz_loadu_epi16(last_held, words + 32);
        const __m512i picked = _mm512_permutex2var_epi16(first, picked_order, last);
        const __m256i a = _mm256_cvtepu16_epi32(_mm512_castsi512_si128(picked));
        const __m256i flags = _mm256_cvtepu16_epi32(_mm512_extracti32x4_epi32(picked, 1));
        __m128i c16;
        if (n == 8) {
            c16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span.coverage + i));
        } else {
            alignas(16) std::uint16_t rest[8] = {};
            std::memcpy(rest, span.coverage + i, sizeof(std::uint16_t) * std::size_t(n));
            c16 = _mm_load_si128(reinterpret_cast<const __m128i*>(rest));
        }
        const ring_lanes rings = rings_of_eight(constants, a, flags, _mm256_cvtepu16_epi32(c16));
        const unsigned drawn = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(rings.drawn))) & ((1u << n) - 1);
        if (drawn == 0)
            continue;
        const __m256i alpha = rings.alpha, new_flags = rings.flags;
        const __m512i back = _mm512_castsi256_si512(
            _mm256_permute4x64_epi64(_mm256_packus_epi32(alpha, new_flags), _MM_SHUFFLE(3, 1, 2, 0)));
        const std::uint64_t changed = words_of[drawn];
        const auto first_changed = __mmask32(changed), last_changed = __mmask32(changed >> 32);
        const __m512i first_out = _mm512_permutexvar_epi16(first_back, back);
        const __m512i last_out = _mm512_permutexvar_epi16(last_back, back);
        if (n == 8) {
            // Eight whole cells of the row: the words kept are blended in
            // and all 96 bytes stored plainly. Masked stores here made the
            // next group's loads wait for them to reach the cache (the pass
            // took as long as the cell-by-cell one).
            _mm512_storeu_si512(words, _mm512_mask_blend_epi16(first_changed, first, first_out));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + 32),
                                _mm512_castsi512_si256(_mm512_mask_blend_epi16(last_changed, last, last_out)));
        } else {
            _mm512_mask_storeu_epi16(words, first_changed, first_out);
            if (last_changed)
                _mm512_mask_storeu_epi16(words + 32, last_changed, last_out);
        }
    }
}

}  // namespace paint

FP_TARGET_END
