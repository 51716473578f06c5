// The turned tip's rows on processors with AVX2 (tip_rotation_lanes.h):
// eight pixels a step.
#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "brush/tip/brush_bitmap.h"
#include "brush/tip/tip_rotation.h"
#include "platform/core/cpu_target.h"

// The lane templates have to be compiled with AVX2 enabled, so their header comes after this line,
// while the general headers are included before it.
FP_TARGET_BEGIN_AVX2

#include "brush/tip/tip_rotation_lanes.h"

namespace paint {

namespace {

// The AVX2 operations behind the lane templates. A mask is a whole register here, each lane all
// ones or all zeros, so conditions combine with and_.
struct tip_lanes_avx2 {
    static constexpr int lanes = 8;
    using reg = __m256i;
    using mask = __m256i;

    static reg set1(int v) { return _mm256_set1_epi32(v); }
    static reg add(reg a, reg b) { return _mm256_add_epi32(a, b); }
    static reg sub(reg a, reg b) { return _mm256_sub_epi32(a, b); }
    static reg mullo(reg a, reg b) { return _mm256_mullo_epi32(a, b); }
    static reg and_(reg a, reg b) { return _mm256_and_si256(a, b); }
    template <int n>
    static reg sar(reg a)
    {
        return _mm256_srai_epi32(a, n);
    }
    template <int n>
    static reg shr(reg a)
    {
        return _mm256_srli_epi32(a, n);
    }
    static reg lane_index() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
    static mask inside(reg cx, reg cy, int n)
    {
        // AVX2 compares signed 32-bit lanes only for greater-than and equality, so -1 <= cx is
        // written as cx > -2, and cx < n as n > cx.
        const reg below = set1(-2), cells = set1(n);
        return and_(and_(_mm256_cmpgt_epi32(cx, below), _mm256_cmpgt_epi32(cells, cx)),
                    and_(_mm256_cmpgt_epi32(cy, below), _mm256_cmpgt_epi32(cells, cy)));
    }
    // With k = 3, lanes 0 to 2 keep their condition and the others are cleared.
    static mask first(mask m, int k) { return and_(m, _mm256_cmpgt_epi32(set1(k), lane_index())); }
    static reg gather(const std::uint16_t* origin, reg at, mask m)
    {
        // The scale of 2 makes at count 16-bit cells, so each 32-bit read brings a cell in its low
        // half and the right neighbour in its high half. Lanes outside m are not read at all,
        // which keeps points off the tip from touching memory beyond it.
        return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(origin), at, m, 2);
    }
    static reg gather_entries(const std::uint32_t* origin, reg at, mask m)
    {
        return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(origin), at, m, 4);
    }
    static reg max_u(reg a, reg b) { return _mm256_max_epu32(a, b); }
    // There is no unsigned comparison in AVX2, but the larger of a and n equals n exactly when a
    // <= n. A negative coordinate counts as a huge unsigned number and so fails as well.
    static mask at_most(reg a, reg n) { return _mm256_cmpeq_epi32(_mm256_max_epu32(a, n), n); }
    // Lane 1 turns the pattern 0x80028000 into 0x84068404, picking byte 4, a zero, byte 6 and a
    // zero. Adding at most 0x0C to 0x80 keeps the top bit that asks for a zero, and no byte
    // carries into the next.
    static reg bytes(std::uint32_t pattern)
    {
        // The byte numbers within each 128-bit half, where the shuffle picks.
        return add(set1(int(pattern)), _mm256_setr_epi32(0, 0x04040404, 0x08080808, 0x0C0C0C0C, 0, 0x04040404,
                                                         0x08080808, 0x0C0C0C0C));
    }
    static reg shuffle(reg v, reg s) { return _mm256_shuffle_epi8(v, s); }
    // The products are of signed 16-bit values. The bytes and weights passed here are at most 255,
    // so a pair adds up to at most 130050.
    static reg madd(reg a, reg b) { return _mm256_madd_epi16(a, b); }
    static reg xor_(reg a, reg b) { return _mm256_xor_si256(a, b); }
    static constexpr int zero_width = 16;
    static void store_zeros(std::uint16_t* out)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_setzero_si256());
    }
    static void store_words(std::uint16_t* out, reg v, int k)
    {
        // Packing the two 128-bit halves as separate arguments keeps the lanes in order; a 256-bit
        // pack would interleave them.
        put_words(out, _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)), k);
    }
    static void store_high_words(std::uint16_t* out, reg v, int k)
    {
        // Each half's high words to its low eight bytes, then the halves'
        // low quarters together.
        const reg high = _mm256_setr_epi8(2, 3, 6, 7, 10, 11, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, 2, 3, 6, 7,
                                          10, 11, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1);
        // 0x08 moves 64-bit quarters 0 and 2 side by side into the low half, the only part kept.
        put_words(out, _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, high), 0x08)), k);
    }
    static void put_words(std::uint16_t* out, __m128i words, int k)
    {
        if (k == lanes) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), words);
            return;
        }
        // A short end goes through a buffer so that pixels from out + k on stay as they are: k = 3
        // copies six bytes.
        alignas(16) std::uint16_t last[lanes];
        _mm_store_si128(reinterpret_cast<__m128i*>(last), words);
        std::memcpy(out, last, sizeof(std::uint16_t) * std::size_t(k));
    }
};

}  // namespace

void rotate_tip_row_avx2(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                         std::int64_t ux, std::int64_t uy)
{
    rotate_tip_lanes<tip_lanes_avx2>(out, source, count, sx, sy, ux, uy);
}

void rotate_tip_row_avx2(std::uint16_t* out, const BrushBitmap& source, const tip_neighbours& cells, int count,
                         std::int64_t sx, std::int64_t sy, std::int64_t ux, std::int64_t uy)
{
    // source still serves the rows whose points do not fit 32 bits.
    rotate_tip_lanes<tip_lanes_avx2>(out, source, cells, count, sx, sy, ux, uy);
}

void rotate_tip_rows_avx2(BrushBitmap& out, int w, const BrushBitmap& source, const tip_neighbours* cells,
                          const tip_turn& turn)
{
    // A null cells makes the rows sample the source's own cells, with two reads a point instead of
    // one.
    rotate_tip_rows_lanes<tip_lanes_avx2>(out, w, source, cells, turn);
}

}  // namespace paint

FP_TARGET_END
