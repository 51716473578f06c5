// The wet normal kernel on processors with AVX-512 (foundation and
// byte/word): sixteen cells a lane each, the same values as the scalar and
// AVX2 paths.
//
// Sixteen 12-byte cells are 96 16-bit words in three registers, cell i's
// alpha, blue, green and red at words 6i .. 6i + 3; sixteen colour entries
// of step 4 are 64 words in two, entry i's blue, green, red and alpha at
// words 4i .. 4i + 3. Word permutes sort them into 32-bit lanes and back,
// and word-masked loads and stores take a row's last group, so nothing past
// the row is read or written and a cell's flag bytes are never touched.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "brush/brush.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/dab_span.h"
#include "brush/kernels/wet_normal.h"
#include "image/paper/paper_cell.h"
#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX512

namespace paint {

namespace {

constexpr int group = 16;

// The first n of 32 word lanes.
inline __mmask32 first_words(int n)
{
    return n >= 32 ? __mmask32(0xFFFFFFFFu) : n <= 0 ? __mmask32(0) : __mmask32((1u << n) - 1);
}

// The word permutes of a group, made once.
struct wet_places {
    // Channel ch (alpha, blue, green, red) of cells 0-10 from the first two
    // cell registers and of cells 11-15 from the third.
    __m512i cell_low[4], cell_high[4];
    // Each word of cell register k: its channel's word in the packed
    // channels (alpha and blue in one register, green and red in the
    // other: index below 32 picks the first).
    __m512i cell_back[3];
    // Entry channel ch (blue, green, red, alpha) of entries 0-15 from the
    // two entry registers, and each entry word back from the packed ones.
    __m512i entry_from[4];
    __m512i entry_back[2];
    // Each word of cell register k and entry register k: its cell's lane in
    // a register of sixteen word flags, or lane 31 (never a flag) for the
    // cells' flag words.
    __m512i cell_flag[3], entry_flag[2];

    wet_places()
    {
        alignas(64) std::uint16_t low[4][32] = {}, high[4][32] = {}, back[3][32] = {}, from[4][32] = {},
                                  entry[2][32] = {}, cell_flags[3][32] = {}, entry_flags[2][32] = {};
        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < group; ++i) {
                const int word = 6 * i + ch;
                (word < 64 ? low[ch][i] : high[ch][i]) = static_cast<std::uint16_t>(word & 63);
                from[ch][i] = static_cast<std::uint16_t>(4 * i + ch);
            }
        for (int k = 0; k < 3; ++k)
            for (int w = 0; w < 32; ++w) {
                const int word = 32 * k + w, cell = word / 6, ch = word % 6;
                // Channels 0, 1 (alpha, blue) in the first register, 2, 3
                // in the second; the flag words are not stored.
                back[k][w] = ch < 4 ? static_cast<std::uint16_t>((ch / 2) * 32 + (ch % 2) * 16 + cell) : 0;
                cell_flags[k][w] = static_cast<std::uint16_t>(ch < 4 ? cell : 31);
            }
        for (int k = 0; k < 2; ++k)
            for (int w = 0; w < 32; ++w) {
                const int word = 32 * k + w, cell = word / 4, ch = word % 4;
                entry[k][w] = static_cast<std::uint16_t>((ch / 2) * 32 + (ch % 2) * 16 + cell);
                entry_flags[k][w] = static_cast<std::uint16_t>(cell);
            }
        for (int ch = 0; ch < 4; ++ch) {
            cell_low[ch] = _mm512_load_si512(low[ch]);
            cell_high[ch] = _mm512_load_si512(high[ch]);
            entry_from[ch] = _mm512_load_si512(from[ch]);
        }
        for (int k = 0; k < 3; ++k) {
            cell_back[k] = _mm512_load_si512(back[k]);
            cell_flag[k] = _mm512_load_si512(cell_flags[k]);
        }
        for (int k = 0; k < 2; ++k) {
            entry_back[k] = _mm512_load_si512(entry[k]);
            entry_flag[k] = _mm512_load_si512(entry_flags[k]);
        }
    }
};

// The 32-bit lanes of two channels as the low and high 16 words of one
// register (each lane's value at most 0xFFFF after the mask).
inline __m512i pack_two(__m512i first, __m512i second)
{
    const __m256i low = _mm512_cvtepi32_epi16(_mm512_and_si512(first, _mm512_set1_epi32(0xFFFF)));
    const __m256i high = _mm512_cvtepi32_epi16(_mm512_and_si512(second, _mm512_set1_epi32(0xFFFF)));
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// divide_small of the lane code, sixteen lanes at a time.
inline __m512i divide_small16(__m512i x, __m512 twice_r, __m512i n, __m512i n_less_one)
{
    const __m512 estimate = _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_srli_epi32(x, 1)), twice_r);
    const __m512i q = _mm512_cvttps_epi32(_mm512_sub_ps(estimate, _mm512_set1_ps(0.0625f)));
    const __m512i rest = _mm512_sub_epi32(x, _mm512_mullo_epi32(q, n));
    return _mm512_mask_add_epi32(q, _mm512_cmpgt_epi32_mask(rest, n_less_one), q, _mm512_set1_epi32(1));
}

inline __m512i level16(__m512i v)
{
    return _mm512_srli_epi32(_mm512_add_epi32(_mm512_add_epi32(_mm512_slli_epi32(v, 8), v), _mm512_set1_epi32(127)), 16);
}

// dab_wet_normal over count cells (1..16) and their colour entries of step
// 4: the paint laid over the cell as dab_normal lays it, then deposit at the
// supplement e and exchange with the entry at the mix u. Cells with
// coverage level 0 keep their cell and entry.
inline void wet_normal_group16(paper_cell* cell, const std::uint16_t* coverage, std::uint16_t* s, int count,
                               __m512i u, __m512i e, const __m512i* paint, const wet_places& at)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i full = _mm512_set1_epi32(65280), whole = _mm512_set1_epi32(256);
    const __m512i c = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(_mm512_maskz_loadu_epi16(first_words(count), coverage)));
    const __m512i k = level16(c);
    const __mmask16 drawn = _mm512_test_epi32_mask(k, k);
    if (!drawn)
        return;
    auto* words = reinterpret_cast<std::uint16_t*>(cell);
    const int cell_words = 6 * count;
    __m512i raw[3];
#pragma GCC unroll 4
    for (int r = 0; r < 3; ++r)
        raw[r] = _mm512_maskz_loadu_epi16(first_words(cell_words - 32 * r), words + 32 * r);
    __m512i px[4];  // alpha, blue, green, red
    // Unrolled: as a loop its values went through the stack.
#pragma GCC unroll 4
    for (int ch = 0; ch < 4; ++ch) {
        const __m512i lanes = _mm512_mask_permutexvar_epi16(_mm512_permutex2var_epi16(raw[0], at.cell_low[ch], raw[1]),
                                                             0xF800, at.cell_high[ch], raw[2]);
        px[ch] = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(lanes));
    }
    const __m512i entry_low = _mm512_maskz_loadu_epi16(first_words(4 * count), s);
    const __m512i entry_high = _mm512_maskz_loadu_epi16(first_words(4 * count - 32), s + 32);
    __m512i old_s[4];  // blue, green, red, alpha
#pragma GCC unroll 4
    for (int ch = 0; ch < 4; ++ch)
        old_s[ch] = _mm512_cvtepu16_epi32(
            _mm512_castsi512_si256(_mm512_permutex2var_epi16(entry_low, at.entry_from[ch], entry_high)));

    const __m512i a = _mm512_min_epu32(px[0], full);
    const __m512i m = level16(a);
    // over_alpha: (a 65536 + c 65536 - a c) >> 16, wrapping.
    const __m512i n =
        _mm512_srli_epi32(_mm512_sub_epi32(_mm512_slli_epi32(_mm512_add_epi32(a, c), 16), _mm512_mullo_epi32(a, c)), 16);
    // n is at least the coverage, never 0 in a drawn lane.
    const __mmask16 blended = _mm512_mask_cmpneq_epi32_mask(drawn, m, zero);
    const __m512i mk = _mm512_madd_epi16(m, k);
    const __m512i w = _mm512_srli_epi32(
        _mm512_add_epi32(_mm512_add_epi32(_mm512_slli_epi32(mk, 8), mk), _mm512_set1_epi32(128)), 8);
    // The paint over the cell as dab_normal lays it: the same divisor and
    // sums, so the same single-precision division.
    const __m512i divisor = _mm512_mask_blend_epi32(
        blended, _mm512_set1_epi32(511), _mm512_sub_epi32(_mm512_slli_epi32(_mm512_add_epi32(m, k), 8), w));
    const __m512 r = _mm512_div_ps(_mm512_set1_ps(2.0f), _mm512_cvtepi32_ps(divisor));
    const __m512i divisor_less_one = _mm512_sub_epi32(divisor, _mm512_set1_epi32(1));
    const __m512i ks = _mm512_slli_epi32(k, 8);
    const __m512i xw = _mm512_sub_epi32(_mm512_slli_epi32(m, 8), w);
    const __m512i e_rest = _mm512_sub_epi32(whole, e);
    __m512i x[4];  // blue, green, red, alpha
#pragma GCC unroll 4
    for (int ch = 0; ch < 3; ++ch) {
        const __m512i cell_channel = px[ch + 1];
        const __m512i sum = _mm512_add_epi32(
            _mm512_add_epi32(_mm512_mullo_epi32(ks, paint[ch]), _mm512_mullo_epi32(cell_channel, xw)),
            _mm512_set1_epi32(65534));
        const __m512i p =
            _mm512_mask_blend_epi32(blended, paint[ch], divide_small16(sum, r, divisor, divisor_less_one));
        x[ch] = _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(p, e), _mm512_mullo_epi32(cell_channel, e_rest)),
                                  8);
    }
    x[3] = _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(n, e), _mm512_mullo_epi32(a, e_rest)), 8);
    // u c stays below 2^25.
    const __m512i v = _mm512_srli_epi32(_mm512_mullo_epi32(u, c), 16);
    const __m512i v_rest = _mm512_sub_epi32(whole, v);
    __m512i new_x[4], new_s[4];
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        new_x[j] = _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(old_s[j], v), _mm512_mullo_epi32(x[j], v_rest)), 8);
        new_s[j] = _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(old_s[j], v_rest), _mm512_mullo_epi32(x[j], v)), 8);
    }

    // Back into the drawn cells' first four words and their entries.
    const __m512i alpha_blue = pack_two(new_x[3], new_x[0]);
    const __m512i green_red = pack_two(new_x[1], new_x[2]);
    // Bit i of drawn spread to the words of cell i (four of six) and of
    // entry i (all four).
    const __m512i flags = _mm512_movm_epi16(drawn);
#pragma GCC unroll 4
    for (int r = 0; r < 3; ++r)
        _mm512_mask_storeu_epi16(words + 32 * r, _mm512_movepi16_mask(_mm512_permutexvar_epi16(at.cell_flag[r], flags)),
                                 _mm512_permutex2var_epi16(alpha_blue, at.cell_back[r], green_red));
    const __m512i blue_green = pack_two(new_s[0], new_s[1]);
    const __m512i red_alpha = pack_two(new_s[2], new_s[3]);
#pragma GCC unroll 4
    for (int r = 0; r < 2; ++r)
        _mm512_mask_storeu_epi16(s + 32 * r, _mm512_movepi16_mask(_mm512_permutexvar_epi16(at.entry_flag[r], flags)),
                                 _mm512_permutex2var_epi16(blue_green, at.entry_back[r], red_alpha));
}

}  // namespace

void dab_wet_normal_avx512(dab_span_context& span)
{
    if (!span.brush || span.color_step != 4) {
        dab_kernel_on_path(dab_kernel_id::dab_wet_normal, dab_path::scalar)(span);
        return;
    }
    static const wet_places at;
    const __m512i u = _mm512_set1_epi32(static_cast<int>(std::min<std::uint32_t>(span.brush->uparam(bp_mix), 256)));
    const __m512i e =
        _mm512_set1_epi32(static_cast<int>(std::min<std::uint32_t>(span.brush->uparam(bp_supplement), 256)));
    const __m512i paint[3] = {_mm512_set1_epi32(span.paint_color.b), _mm512_set1_epi32(span.paint_color.g),
                              _mm512_set1_epi32(span.paint_color.r)};
    for (int i = 0; i < span.count; i += group)
        wet_normal_group16(span.cells + i, span.coverage + i, span.color + 4 * i, std::min(group, span.count - i), u, e,
                           paint, at);
}

}  // namespace paint

FP_TARGET_END
