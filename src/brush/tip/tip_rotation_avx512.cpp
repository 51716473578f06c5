// The turned tip's rows on processors with AVX-512 (tip_rotation_lanes.h):
// sixteen pixels a step.
#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "brush/tip/brush_bitmap.h"
#include "brush/tip/tip_rotation.h"
#include "platform/core/cpu_target.h"

// Raised before the lane header so its templates may use these instructions. The byte and 16-bit
// operations below (shuffle, madd, the word permute and the masked word store) need AVX-512BW
// besides the foundation set.
FP_TARGET_BEGIN_AVX512

#include "brush/tip/tip_rotation_lanes.h"

namespace paint {

namespace {

// The AVX-512 operations behind the same templates. A mask is a 16-bit number with one bit a lane,
// so conditions combine with plain integer operators.
struct tip_lanes_avx512 {
    static constexpr int lanes = 16;
    using reg = __m512i;
    using mask = __mmask16;

    static reg set1(int v) { return _mm512_set1_epi32(v); }
    static reg add(reg a, reg b) { return _mm512_add_epi32(a, b); }
    static reg sub(reg a, reg b) { return _mm512_sub_epi32(a, b); }
    static reg mullo(reg a, reg b) { return _mm512_mullo_epi32(a, b); }
    static reg and_(reg a, reg b) { return _mm512_and_si512(a, b); }
    template <int n>
    static reg sar(reg a)
    {
        return _mm512_srai_epi32(a, n);
    }
    template <int n>
    static reg shr(reg a)
    {
        return _mm512_srli_epi32(a, n);
    }
    static reg lane_index() { return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }
    static mask inside(reg cx, reg cy, int n)
    {
        // Signed comparisons of every kind exist here, so the border's lower bound is tested
        // directly as >= -1.
        const reg lowest = set1(-1), cells = set1(n);
        return _mm512_cmpge_epi32_mask(cx, lowest) & _mm512_cmplt_epi32_mask(cx, cells) &
               _mm512_cmpge_epi32_mask(cy, lowest) & _mm512_cmplt_epi32_mask(cy, cells);
    }
    // k = 5 keeps the bits of 0x1F.
    static mask first(mask m, int k) { return mask(m & ((1u << k) - 1)); }
    static reg gather(const std::uint16_t* origin, reg at, mask m)
    {
        // Lanes whose bit is clear are not read and take the zero of the first argument, so a
        // point off the tip adds nothing to the mix.
        return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), m, at, origin, 2);
    }
    static reg gather_entries(const std::uint32_t* origin, reg at, mask m)
    {
        return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), m, at, origin, 4);
    }
    static reg max_u(reg a, reg b) { return _mm512_max_epu32(a, b); }
    // Being unsigned, this also rejects negative coordinates, which count as numbers far above n.
    static mask at_most(reg a, reg n) { return _mm512_cmple_epu32_mask(a, n); }
    static reg bytes(std::uint32_t pattern)
    {
        // The byte numbers within each 128-bit quarter, where the shuffle
        // picks.
        const reg within = _mm512_setr_epi32(0, 0x04040404, 0x08080808, 0x0C0C0C0C, 0, 0x04040404, 0x08080808,
                                             0x0C0C0C0C, 0, 0x04040404, 0x08080808, 0x0C0C0C0C, 0, 0x04040404,
                                             0x08080808, 0x0C0C0C0C);
        // In lane 2 the pattern 0x80018001 becomes 0x88098809: byte 9, a zero, byte 9 and a zero,
        // which is the second byte of that lane twice as 16-bit values.
        return add(set1(int(pattern)), within);
    }
    static reg shuffle(reg v, reg s) { return _mm512_shuffle_epi8(v, s); }
    static reg madd(reg a, reg b) { return _mm512_madd_epi16(a, b); }
    static reg xor_(reg a, reg b) { return _mm512_xor_si512(a, b); }
    // The row clearing uses this width only for rows of at least 32 pixels; narrower ones are
    // cleared through store_words, 16 at a time.
    static constexpr int zero_width = 32;
    static void store_zeros(std::uint16_t* out) { _mm512_storeu_si512(out, _mm512_setzero_si512()); }
    // The conversion keeps each lane's low 16 bits in lane order, without saturating.
    static void store_words(std::uint16_t* out, reg v, int k) { put_words(out, _mm512_cvtepi32_epi16(v), k); }
    static void store_high_words(std::uint16_t* out, reg v, int k)
    {
        // Word 2i + 1 to word i.
        const reg high = _mm512_setr_epi32(0x00030001, 0x00070005, 0x000B0009, 0x000F000D, 0x00130011, 0x00170015,
                                           0x001B0019, 0x001F001D, 0, 0, 0, 0, 0, 0, 0, 0);
        put_words(out, _mm512_castsi512_si256(_mm512_permutexvar_epi16(high, v)), k);
    }
    static void put_words(std::uint16_t* out, __m256i words, int k)
    {
        if (k == lanes) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), words);
            return;
        }
        // The masked store leaves pixels from out + k on untouched. k is below 16 here, so the
        // mask never selects the upper half of the widened register, whose contents the cast
        // leaves undefined.
        _mm512_mask_storeu_epi16(out, __mmask32((1u << k) - 1), _mm512_castsi256_si512(words));
    }
};

}  // namespace

void rotate_tip_row_avx512(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx,
                           std::int64_t sy, std::int64_t ux, std::int64_t uy)
{
    rotate_tip_lanes<tip_lanes_avx512>(out, source, count, sx, sy, ux, uy);
}

void rotate_tip_row_avx512(std::uint16_t* out, const BrushBitmap& source, const tip_neighbours& cells, int count,
                           std::int64_t sx, std::int64_t sy, std::int64_t ux, std::int64_t uy)
{
    // Rows too far out for 32-bit lanes are sampled from source, not from cells.
    rotate_tip_lanes<tip_lanes_avx512>(out, source, cells, count, sx, sy, ux, uy);
}

void rotate_tip_rows_avx512(BrushBitmap& out, int w, const BrushBitmap& source, const tip_neighbours* cells,
                            const tip_turn& turn)
{
    // The 32-bit check is made once for the whole tip. If it fails, each run is checked by itself,
    // so runs that do fit still go sixteen pixels at a time.
    rotate_tip_rows_lanes<tip_lanes_avx512>(out, w, source, cells, turn);
}

}  // namespace paint

FP_TARGET_END
