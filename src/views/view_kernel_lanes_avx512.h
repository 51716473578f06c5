// The lane code of the sixteen-lane 4 x 4 supersampling kernel for turned
// views, built twice: by view_kernels_avx512vbmi.cpp for processors with
// AVX-512 F, BW and VBMI (FP_VIEW_LANES_VBMI 1), whose byte permutes pick
// window bytes and table entries in one instruction each, and by
// view_kernels_avx512.cpp for AVX-512 F and BW alone, which picks them from
// 16-bit permutes instead. Both compute the scalar reference's
// bytes: every sub-sample is the same
// integer bilinear sum of the same four source pixels, shifted right by 16,
// and a pixel's sixteen sub-samples add up before the same shift.
//
// The sixteen lanes are the sixteen sub-samples of one destination pixel.
// While the sub-steps are small (the smoothing pass from about zoom 0.55 up
// at any turn), a pixel's sub-samples lie within a few source pixels, so one
// window of source rows in a register holds every pixel they read: 4 x 4
// pixels sorted by channel (small_window_walk), or 4 rows of 16 bytes
// (turned_walk, for sub-samples that spread further across than down),
// whose byte permutes pick each lane's left and right pixel, and the
// weight table, as bytes in four registers, is looked up the same way
// (without VBMI, through 16-bit permutes). turned_walk also takes windows in
// two registers (8 rows of 16 bytes, or 6 rows of 21), which the lane walk
// now beats (see supersample_turned_lanes). The pixel sums come from a tree
// of lane shuffles over eight pixels at a time. Positions are 64-bit per
// pixel and only the offsets of the sub-samples from their pixel are
// 32-bit, so a view far off its source works as well. Wider steps and
// turned 2 x 2 go to supersample_wide, other pixel counts and views with no
// turn to the AVX2 path.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "views/view_kernels.h"
#include "views/view_kernels_shared.h"

#ifndef FP_VIEW_LANES_VBMI
#define FP_VIEW_LANES_VBMI 0
#endif

namespace paint {
namespace {

// What every pixel of a call shares.
struct pixel_plan {
    std::int64_t min_x, min_y;    // the smallest sub-sample offsets from the pixel's position
    std::int64_t extent_x, extent_y;  // the largest offsets less the smallest
    __m512i offset_x, offset_y;   // each lane's offset less the smallest
};

// The pixel sums, eight pixels at a time, come from a tree of lane
// shuffles that adds as it goes: a pixel's two vectors (blue with green in
// the high halves, and red) first, then pairs of pixels, then fours. Input
// i of the sixteen (2p and 2p + 1 for pixel p) ends up in lane
// (i % 4) * 4 + i / 4 of the last step.
__attribute__((always_inline)) inline __m512i add_pixel(__m512i a, __m512i b)
{
    return _mm512_add_epi32(_mm512_shuffle_i32x4(a, b, 0x44), _mm512_shuffle_i32x4(a, b, 0xEE));
}
__attribute__((always_inline)) inline __m512i add_pair(__m512i a, __m512i b)
{
    return _mm512_add_epi32(_mm512_shuffle_i32x4(a, b, 0x88), _mm512_shuffle_i32x4(a, b, 0xDD));
}
__attribute__((always_inline)) inline __m512i add_four(__m512i a, __m512i b)
{
    return _mm512_add_epi32(_mm512_unpacklo_epi64(a, b), _mm512_unpackhi_epi64(a, b));
}
__attribute__((always_inline)) inline __m512i add_eight(__m512i a, __m512i b)
{
    const __m512 x = _mm512_castsi512_ps(a), y = _mm512_castsi512_ps(b);
    return _mm512_add_epi32(
        _mm512_castps_si512(_mm512_shuffle_ps(x, y, 0x88)), _mm512_castps_si512(_mm512_shuffle_ps(x, y, 0xDD)));
}

constexpr int lane_of(int input)
{
    return (input % 4) * 4 + input / 4;
}

// The walk of one call through a window of rows source rows of pitch
// bytes each: 4 x 16 in one register, or in two 8 x 16 or 6 x 21 (three
// rows to a register, as a row must not cross from one to the next).
template <int pitch, int rows>
class turned_walk {
    static constexpr int per_register = 64 / pitch;
    static_assert(rows <= 2 * per_register && (pitch == 16 || rows % per_register == 0));

    // The window byte where row r starts.
    static constexpr int row_start(int r) { return r / per_register * 64 + r % per_register * pitch; }

public:
    turned_walk(const view_image& s, const pixel_plan& plan, const BYTE* table)
        : min_x(plan.min_x), min_y(plan.min_y), s_(s), plan_(plan), last_start_(std::int64_t(s.width) * 3 - pitch),
          last_row0_(std::int64_t(s.height) - rows)
    {
        t0_ = _mm512_load_si512(table);
        t1_ = _mm512_load_si512(table + 64);
        t2_ = _mm512_load_si512(table + 128);
        t3_ = _mm512_load_si512(table + 192);
        for (int ch = 0; ch < 3; ++ch)
            channel_at_[ch] = _mm512_set1_epi32(ch | (ch + 3) << 16);
        alignas(64) std::int32_t upper[16] = {}, lower[16] = {};
        for (int r = 0; r + 1 < rows; ++r) {
            upper[r] = row_start(r);
            lower[r] = row_start(r + 1);
        }
        upper_rows_ = _mm512_load_si512(upper);
        lower_rows_ = _mm512_load_si512(lower);
    }

    // The first sub-sample's offsets from a pixel's position.
    const std::int64_t min_x, min_y;

    // This walk clamps every window.
    static constexpr bool inside(std::int64_t, std::int64_t) { return false; }
    static constexpr bool group_inside(std::int64_t, std::int64_t) { return false; }
    static constexpr void span(std::int64_t, std::int64_t) {}

    // One pixel whose first sub-sample (the smallest offsets) is at bx, by:
    // its sums as add_pixel gives them.
    template <bool>
    __attribute__((always_inline)) __m512i pixel(std::int64_t bx, std::int64_t by) const
    {
        const std::int64_t width = s_.width, height = s_.height;
        const std::int64_t ix = bx >> 16, iy = by >> 16;
        // The window: rows row0 .. row0 + rows - 1 from byte start, kept
        // inside the source; it holds every pixel of the lanes inside the
        // source.
        const std::int64_t start = ix * 3 < 0 ? 0 : ix * 3 > last_start_ ? last_start_ : ix * 3;
        const std::int64_t row0 = iy < 0 ? 0 : iy > last_row0_ ? last_row0_ : iy;
        const BYTE* top = s_.bits + std::ptrdiff_t(height - 1 - row0) * s_.stride + start;
        window w;
        w.part[0] = window_part(top);
        w.part[1] = w.part[0];
        if constexpr (rows > per_register)
            w.part[1] = window_part(top - std::ptrdiff_t(per_register) * s_.stride);
#if !FP_VIEW_LANES_VBMI
        // Without byte permutes the window's bytes are widened to 16-bit
        // words once per pixel, so each look-up below is one 16-bit permute
        // (picking a byte from the words that hold it took four more
        // instructions, and there are six look-ups a pixel).
        for (int k = 0; k < (rows > per_register ? 2 : 1); ++k) {
            w.words[2 * k] = _mm512_cvtepu8_epi16(_mm512_castsi512_si256(w.part[k]));
            w.words[2 * k + 1] = _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(w.part[k], 1));
        }
#endif

        const __m512i rel_x = _mm512_add_epi32(_mm512_set1_epi32(std::int32_t(bx & 0xffff)), plan_.offset_x);
        const __m512i rel_y = _mm512_add_epi32(_mm512_set1_epi32(std::int32_t(by & 0xffff)), plan_.offset_y);
        // Weights: fx in bytes 0 and 2 of each lane, fy in 1 and 3, looked
        // up by bits 8..15 of each lane's position.
        const __m512i looked_up = weights(rel_x, rel_y);
        // (255 - fx, fx) as 16-bit halves; 255 - w is w with its bits
        // flipped, as every weight is a byte.
        const __m512i complement = _mm512_set1_epi32(0x000000ff);
        const __m512i wx = _mm512_ternarylogic_epi32(looked_up, _mm512_set1_epi32(0x00ff00ff), complement, 0x6A);
        const __m512i wy = _mm512_xor_si512(_mm512_srli_epi16(looked_up, 8), complement);
        const __m512i wy0 = _mm512_and_si512(wy, _mm512_set1_epi32(0xffff)), wy1 = _mm512_srli_epi32(wy, 16);
        // The window bytes of each lane's upper and lower left pixel, in
        // bytes 0 and 2 of the lane.
        const __m512i dx = _mm512_srli_epi32(rel_x, 16);
        const __m512i spread = _mm512_set4_epi32(std::int32_t(0x800C800C), std::int32_t(0x80088008),
            std::int32_t(0x80048004), std::int32_t(0x80008000));
        __m512i upper, lower;
        if constexpr (pitch == 16) {
            // dx | dy << 16 through madd: 3 dx + 16 dy.
            const __m512i dxy = _mm512_mask_blend_epi16(0xAAAAAAAAu, dx, rel_y);
            const std::int64_t base = (ix * 3 - start) + (iy - row0) * pitch;
            upper = _mm512_shuffle_epi8(_mm512_add_epi32(_mm512_madd_epi16(dxy, _mm512_set1_epi32((pitch << 16) | 3)),
                                            _mm512_set1_epi32(std::int32_t(base))),
                spread);
            lower = _mm512_add_epi8(upper, _mm512_set1_epi32(pitch | pitch << 16));
        } else {
            const __m512i row = _mm512_add_epi32(_mm512_srli_epi32(rel_y, 16), _mm512_set1_epi32(std::int32_t(iy - row0)));
            const __m512i column =
                _mm512_add_epi32(_mm512_add_epi32(dx, _mm512_add_epi32(dx, dx)), _mm512_set1_epi32(std::int32_t(ix * 3 - start)));
            upper = _mm512_shuffle_epi8(_mm512_add_epi32(column, _mm512_permutexvar_epi32(row, upper_rows_)), spread);
            lower = _mm512_shuffle_epi8(_mm512_add_epi32(column, _mm512_permutexvar_epi32(row, lower_rows_)), spread);
        }
        __m512i b = channel(upper, lower, 0, w, wx, wy0, wy1);
        __m512i g = channel(upper, lower, 1, w, wx, wy0, wy1);
        __m512i r = channel(upper, lower, 2, w, wx, wy0, wy1);
        const std::int64_t ix_last = (bx + plan_.extent_x) >> 16, iy_last = (by + plan_.extent_y) >> 16;
        if (!(ix >= 0 && iy >= 0 && ix_last <= width - 2 && iy_last <= height - 2)) {
            // Per lane: 0 <= ix + dx <= width - 2, the same for y; the
            // bounds are clamped to a range that keeps the answers for dx,
            // dy in 0..15.
            const __m512i dy = _mm512_srli_epi32(rel_y, 16);
            const __mmask16 in = _mm512_cmpge_epi32_mask(dx, bound(-ix)) &
                                 _mm512_cmple_epi32_mask(dx, bound(width - 2 - ix)) &
                                 _mm512_cmpge_epi32_mask(dy, bound(-iy)) &
                                 _mm512_cmple_epi32_mask(dy, bound(height - 2 - iy));
            const __m512i grey = _mm512_set1_epi32(view_outside_grey);
            b = _mm512_mask_blend_epi32(in, grey, b);
            g = _mm512_mask_blend_epi32(in, grey, g);
            r = _mm512_mask_blend_epi32(in, grey, r);
        }
        return add_pixel(_mm512_or_si512(b, _mm512_slli_epi32(g, 16)), r);
    }

private:
    // The window of one pixel: one or two registers of source rows, and
    // without VBMI the same bytes widened to 16-bit words.
    struct window {
        __m512i part[2];
#if !FP_VIEW_LANES_VBMI
        __m512i words[4];
#endif
    };

    // One register of the window: per_register source rows from top, top -
    // stride, ... (rows going up the picture), pitch bytes each.
    __attribute__((always_inline)) __m512i window_part(const BYTE* top) const
    {
        auto line = [&](int k) { return top - std::ptrdiff_t(k) * s_.stride; };
        if constexpr (pitch == 16) {
            auto load = [&](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(line(k))); };
            const __m512i w = _mm512_inserti32x4(_mm512_castsi128_si512(load(0)), load(1), 1);
            return _mm512_inserti32x4(_mm512_inserti32x4(w, load(2), 2), load(3), 3);
        } else {
            // Masked loads read only the bytes of their row; each is
            // addressed so its row lands at its place in the register.
            const __mmask64 one_row = (__mmask64(1) << pitch) - 1;
            __m512i w = _mm512_maskz_loadu_epi8(one_row, line(0));
            for (int k = 1; k < per_register; ++k)
                w = _mm512_mask_loadu_epi8(w, one_row << (k * pitch), line(k) - k * pitch);
            return w;
        }
    }

    // ((255 - fy) top + fy bottom) >> 16 of one channel, where top and
    // bottom are (255 - fx) left + fx right.
    __attribute__((always_inline)) __m512i channel(
        __m512i upper, __m512i lower, int ch, const window& w, __m512i wx, __m512i wy0, __m512i wy1) const
    {
        __m512i h[2];
        for (int row = 0; row < 2; ++row) {
            const __m512i at = _mm512_add_epi8(row ? lower : upper, channel_at_[ch]);
            __m512i pixels;
            pixels = window_bytes(at, w);
            h[row] = _mm512_madd_epi16(pixels, wx);
        }
        return _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(h[0], wy0), _mm512_mullo_epi32(h[1], wy1)), 16);
    }

    // The weight table's entries for bits 8..15 of each lane's x and y
    // position: fx in bytes 0 and 2 of the lane, fy in 1 and 3.
    __attribute__((always_inline)) __m512i weights(__m512i rel_x, __m512i rel_y) const
    {
#if FP_VIEW_LANES_VBMI
        // The index bits into every byte, x in the even bytes and y in the
        // odd ones, then four 64-byte table registers looked up at once.
        const __m512i index_bits = _mm512_set1_epi64(0x2828282808080808);
        const __m512i weight_index = _mm512_mask_blend_epi8(0xAAAAAAAAAAAAAAAAull,
            _mm512_multishift_epi64_epi8(index_bits, rel_x), _mm512_multishift_epi64_epi8(index_bits, rel_y));
        return _mm512_mask_blend_epi8(_mm512_movepi8_mask(weight_index),
            _mm512_permutex2var_epi8(t0_, weight_index, t1_), _mm512_permutex2var_epi8(t2_, weight_index, t3_));
#else
        // Without byte permutes: the table's bytes as 128 16-bit words, the
        // word of x's index in the low half of each lane and y's in the high
        // one, looked up by two 16-bit permutes over two registers each; the
        // index's lowest bit picks the byte of the word. (Gathering the two
        // indices from the 32-bit table instead took a third of the kernel's
        // time.) Positions relative to the pixel stay under 2^20, so no
        // bit of x reaches the high half.
        const __m512i word = _mm512_ternarylogic_epi32(_mm512_srli_epi32(rel_x, 9), _mm512_slli_epi32(rel_y, 7),
            _mm512_set1_epi32(0x007f007f), 0xA8);  // (a | b) & c
        const __m512i low = _mm512_permutex2var_epi16(t0_, word, t1_);
        const __m512i high = _mm512_permutex2var_epi16(t2_, word, t3_);
        const __m512i pair = _mm512_mask_blend_epi16(_mm512_test_epi16_mask(word, _mm512_set1_epi16(0x40)), low, high);
        // Bit 8 of each position, as a shift of 0 or 8 in its half.
        const __m512i odd = _mm512_ternarylogic_epi32(_mm512_srli_epi32(rel_x, 5), _mm512_slli_epi32(rel_y, 11),
            _mm512_set1_epi32(0x00080008), 0xA8);
        const __m512i fx_fy = _mm512_and_si512(_mm512_srlv_epi16(pair, odd), _mm512_set1_epi16(0xff));
        // fx | fy << 16 to fx, fy, fx, fy in the lane's bytes.
        return _mm512_shuffle_epi8(fx_fy, _mm512_set4_epi32(0x0E0C0E0C, 0x0A080A08, 0x06040604, 0x02000200));
#endif
    }

    // Per 16-bit lane, the window byte whose index (0..63, or 0..127 over
    // both window registers) is in the lane's low byte.
    __attribute__((always_inline)) static __m512i window_bytes(__m512i at, const window& w)
    {
#if FP_VIEW_LANES_VBMI
        const __mmask64 low_bytes = 0x5555555555555555ull;
        if constexpr (rows <= per_register)
            return _mm512_maskz_permutexvar_epi8(low_bytes, at, w.part[0]);
        else
            return _mm512_maskz_permutex2var_epi8(low_bytes, w.part[0], at, w.part[1]);
#else
        // The index's low six bits pick one of 64 words over a register
        // pair; bit 6 the pair.
        const __m512i first = _mm512_permutex2var_epi16(w.words[0], at, w.words[1]);
        if constexpr (rows <= per_register)
            return first;
        else
            return _mm512_mask_blend_epi16(_mm512_test_epi16_mask(at, _mm512_set1_epi16(0x40)), first,
                _mm512_permutex2var_epi16(w.words[2], at, w.words[3]));
#endif
    }

    static __m512i bound(std::int64_t v) { return _mm512_set1_epi32(std::int32_t(v < -1 ? -1 : v > 16 ? 16 : v)); }

    const view_image& s_;
    const pixel_plan& plan_;
    const std::int64_t last_start_, last_row0_;
    __m512i t0_, t1_, t2_, t3_;
    __m512i channel_at_[3];  // ch in byte 0 and ch + 3 in byte 2 of each lane
    __m512i upper_rows_, lower_rows_;  // row_start of window row r and of r + 1, in lane r
};

// Per-lane tables of the small window walk: a lane's weight index is bits
// 8..15 of its position, the pixel's fraction F (16 bits) plus the lane's
// offset O from the pixel's first sub-sample. With F = 256 Fh + Fl it is
// row Fh of the lane's table, or row Fh + 1 where Fl + (O mod 256) carries
// past 255; the same way a lane's whole pixels on are O >> 16, plus one
// where F + (O mod 65536) carries past 65535. Each thread keeps the tables
// of its last call, as the tiles of a view share the steps and the weights.
struct small_window_tables {
    struct axis {
        alignas(64) std::uint32_t row[257][16];
        alignas(64) std::int32_t weight_carry[16];  // 255 - (O mod 256): an Fl above it carries
        alignas(64) std::int32_t pixel_carry[16];   // 65535 - (O mod 65536): an F above it carries
        alignas(64) std::int32_t whole[16];         // O >> 16

        // Across, each entry holds the weights of a (left, right) pair for
        // the upper and the lower row, (255 - w, w, 255 - w, w) as bytes;
        // down, (255 - w, w) as 16-bit words.
        void fill(const std::int32_t* weights, const std::int32_t offset[16], bool across)
        {
            for (int l = 0; l < 16; ++l) {
                weight_carry[l] = 255 - (offset[l] & 255);
                pixel_carry[l] = 65535 - (offset[l] & 0xffff);
                whole[l] = offset[l] >> 16;
                for (int fh = 0; fh < 257; ++fh) {
                    const std::uint32_t w = std::uint32_t(weights[(fh + (offset[l] >> 8)) & 255]);
                    row[fh][l] = across ? ((255 - w) | w << 8) * 0x10001u : (255 - w) | w << 16;
                }
            }
        }
    };

    axis x, y;
    // Per lane the table bytes of its upper left, upper right, lower left
    // and lower right pixel, 4 dy + dx on from the window's first, for the
    // lane's whole pixels on without carries.
    // Row dx + 3 dy holds them for a window that starts dx columns and dy
    // rows before the pixel's first sub-sample's pixel (two pixels sharing
    // one window).
    alignas(64) std::uint32_t place[9][16];
    std::int32_t weights[256];
    std::int32_t offset_x[16], offset_y[16];
    bool filled = false;

    // The tables for lane offsets lx, ly (each 0..2^17); null where a weight
    // lies outside 0..255.
    static const small_window_tables* of(
        const std::int32_t* weights, const std::int32_t lx[16], const std::int32_t ly[16])
    {
        return cached_lane_tables<small_window_tables>(weights, lx, ly);
    }
    void make(const std::int32_t* weights, const std::int32_t lx[16], const std::int32_t ly[16])
    {
        x.fill(weights, lx, true);
        y.fill(weights, ly, false);
        for (int k = 0; k < 9; ++k)
            for (int l = 0; l < 16; ++l)
                place[k][l] =
                    std::uint32_t(4 * (y.whole[l] + k / 3) + x.whole[l] + k % 3) * 0x01010101u + 0x05040100u;
    }
};

// The walk of the sixteen lanes of a pixel while its sub-samples spread at
// most two source pixels across and down (the smoothing pass from about
// zoom 0.55 up, at any turn): a window of 4 x 4 source pixels holds every
// pixel they read. Its four rows, one to each 128-bit quarter of a register
// and sorted by channel, give per channel a table of sixteen bytes (row 0's
// four pixels, then row 1's, ...), which a 32-bit permute copies to every
// quarter. One byte shuffle per channel then picks each lane's four pixels
// at once, as bytes less 128; a multiply-add of bytes with the lane's
// across weights gives both rows' blends in 16 bits and one of 16-bit
// words with its down weights the sub-sample's four-weight sum, with no
// 32-bit multiply and no permute of words (the wider windows of
// turned_walk take six 32-bit multiplies a pixel, and without VBMI eight
// 16-bit permutes).
// Each sub-sample's sum comes out whole in the high half of its lane, so
// blue and green share a lane with one shift and one blend.
class small_window_walk {
public:
    small_window_walk(const view_image& s, const small_window_tables& tables, std::int64_t extent_x,
        std::int64_t extent_y)
        : s_(s), t_(tables), row_bytes_(std::int64_t(s.width) * 3), extent_x_(extent_x), extent_y_(extent_y)
    {
        for (int skip = 0; skip < 5; ++skip) {
            alignas(64) BYTE order[64];
            for (int quarter = 0; quarter < 4; ++quarter)
                for (int i = 0; i < 16; ++i)
                    order[quarter * 16 + i] = i < 12 ? BYTE(skip + (i % 4) * 3 + i / 4) : 0x80;
            sort_[skip] = _mm512_load_si512(order);
        }
    }

    // The first sub-sample's offsets from a pixel's position.
    std::int64_t min_x = 0, min_y = 0;

    // Whether the pixel at bx, by needs no clamping: its window starts at
    // its first sub-sample's pixel, its rows read as 16 bytes from there
    // stay inside them, and every lane's pixels lie inside the source.
    // Each bound is of a position that moves on linearly, so a group of
    // pixels whose first and last pass needs none.
    bool inside(std::int64_t bx, std::int64_t by) const
    {
        const std::int64_t ix = bx >> 16, iy = by >> 16;
        return ix >= 0 && iy >= 0 && ix <= s_.width - 4 && iy <= s_.height - 4 && ix * 3 <= row_bytes_ - 16 &&
               ((bx + extent_x_) >> 16) <= s_.width - 2 && ((by + extent_y_) >> 16) <= s_.height - 2;
    }

    // Whether inside() holds for the pixels at bx, by and at span_x,
    // span_y on (set by span()), in two unsigned compares, as in the AVX2
    // window walk: inside() asks for 0 <= bx < (width - 5) 65536 and bx +
    // extent_x < (width - 1) 65536, and for 0 <= by < (height - 3) 65536
    // and by + extent_y < (height - 1) 65536.
    bool group_inside(std::int64_t bx, std::int64_t by) const
    {
        return std::uint64_t(bx + span_low_x_) < room_x_ && std::uint64_t(by + span_low_y_) < room_y_;
    }

    void span(std::int64_t span_x, std::int64_t span_y)
    {
        const std::int64_t one = 65536, width = s_.width, height = s_.height;
        const std::int64_t end_x = std::min((width - 5) * one, (width - 1) * one - extent_x_);
        const std::int64_t end_y = std::min((height - 3) * one, (height - 1) * one - extent_y_);
        span_low_x_ = std::min<std::int64_t>(span_x, 0);
        span_low_y_ = std::min<std::int64_t>(span_y, 0);
        const std::int64_t room_x = end_x - (span_x < 0 ? -span_x : span_x);
        const std::int64_t room_y = end_y - (span_y < 0 ? -span_y : span_y);
        room_x_ = std::uint64_t(room_x > 0 ? room_x : 0);
        room_y_ = std::uint64_t(room_y > 0 ? room_y : 0);
    }

    // Whether two neighbouring pixels share one window: their sub-samples
    // together spread at most two source pixels across and down.
    bool pairs = false;

    // One pixel whose first sub-sample (the smallest offsets) is at bx, by:
    // its sums as add_pixel gives them.
    template <bool deep>
    __attribute__((always_inline)) __m512i pixel(std::int64_t bx, std::int64_t by) const
    {
        const std::int64_t ix = bx >> 16, iy = by >> 16;
        // The window: columns first .. first + 3 of rows row0 .. row0 + 3,
        // kept inside the source.
        const std::int64_t width = s_.width, height = s_.height;
        const std::int64_t first = deep ? ix : ix < 0 ? 0 : ix > width - 4 ? width - 4 : ix;
        const std::int64_t row0 = deep ? iy : iy < 0 ? 0 : iy > height - 4 ? height - 4 : iy;
        const window w = window_at<deep>(first, row0);
        return lanes<deep>(w, bx, by, 0, deep ? 0 : (iy - row0) * 4 + (ix - first));
    }

    // Two deep pixels (see inside()) whose sub-samples fit one window
    // (pairs), the window of the smaller column and row of either, whose
    // top row starts top bytes into the source; each pixel given by the fraction of its position (fx, fy) and
    // its place (see small_window_tables::place), worked out for a group
    // of pixels at once.
    __attribute__((always_inline)) void pair_at(std::int64_t top, const std::int64_t fx[2], const std::int64_t fy[2],
        const std::int64_t place[2], __m512i& a, __m512i& b) const
    {
        const window w = window_from(s_.bits + top, sort_[0]);
        a = lanes<true>(w, fx[0], fy[0], int(place[0]), 0);
        b = lanes<true>(w, fx[1], fy[1], int(place[1]), 0);
    }

private:
    // Per channel, the window's sixteen bytes (row 0's four pixels, then
    // row 1's, ...) less 128, in every quarter.
    struct window {
        __m512i blue, green, red;
    };

    template <bool deep>
    __attribute__((always_inline)) window window_at(std::int64_t first, std::int64_t row0) const
    {
        // Each row is read as 16 bytes ending inside it.
        const std::int64_t load = deep || first * 3 <= row_bytes_ - 16 ? first * 3 : row_bytes_ - 16;
        return window_from(s_.bits + std::ptrdiff_t(s_.height - 1 - row0) * s_.stride + load,
            sort_[deep ? 0 : first * 3 - load]);
    }

    __attribute__((always_inline)) window window_from(const BYTE* top, __m512i sort) const
    {
        auto row = [&](int k) __attribute__((always_inline)) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(top - std::ptrdiff_t(k) * s_.stride));
        };
        __m512i rows = _mm512_castsi128_si512(row(0));
        rows = _mm512_inserti32x4(rows, row(1), 1);
        rows = _mm512_inserti32x4(rows, row(2), 2);
        rows = _mm512_inserti32x4(rows, row(3), 3);
        // Each quarter: its row's blue, green and red as three 32-bit
        // words, less 128 so they read as signed bytes.
        const __m512i sorted = _mm512_xor_si512(_mm512_shuffle_epi8(rows, sort), _mm512_set1_epi8(-128));
        return window{_mm512_permutexvar_epi32(_mm512_set4_epi32(12, 8, 4, 0), sorted),
            _mm512_permutexvar_epi32(_mm512_set4_epi32(13, 9, 5, 1), sorted),
            _mm512_permutexvar_epi32(_mm512_set4_epi32(14, 10, 6, 2), sorted)};
    }

    // The sums of the pixel at bx, by from window w: place picks the lanes'
    // table bytes for a window that starts before the pixel's first
    // sub-sample (see small_window_tables::place), and shift moves them on
    // byte by byte where a clamped window does.
    template <bool deep>
    __attribute__((always_inline)) __m512i lanes(const window& w, std::int64_t bx, std::int64_t by, int place, std::int64_t shift) const
    {
        const std::int64_t width = s_.width, height = s_.height;
        const std::int64_t ix = bx >> 16, iy = by >> 16;
        const __m512i blue = w.blue, green = w.green, red = w.red;

        // The lanes' weights, and their carries into the next whole pixel.
        const std::int32_t fx = std::int32_t(bx & 0xffff), fy = std::int32_t(by & 0xffff);
        const __m512i fx16 = _mm512_set1_epi32(fx), fy16 = _mm512_set1_epi32(fy);
        const __m512i low_byte = _mm512_set1_epi32(255);
        const __mmask16 next_wx = _mm512_cmpgt_epi32_mask(_mm512_and_si512(fx16, low_byte), load_lanes(t_.x.weight_carry));
        const __mmask16 next_wy = _mm512_cmpgt_epi32_mask(_mm512_and_si512(fy16, low_byte), load_lanes(t_.y.weight_carry));
        const std::uint32_t* rx = t_.x.row[fx >> 8];
        const std::uint32_t* ry = t_.y.row[fy >> 8];
        const __m512i wx = _mm512_mask_loadu_epi32(_mm512_load_si512(rx), next_wx, rx + 16);
        const __m512i wy = _mm512_mask_loadu_epi32(_mm512_load_si512(ry), next_wy, ry + 16);
        const __mmask16 carry_x = _mm512_cmpgt_epi32_mask(fx16, load_lanes(t_.x.pixel_carry));
        const __mmask16 carry_y = _mm512_cmpgt_epi32_mask(fy16, load_lanes(t_.y.pixel_carry));
        // Each lane's four table bytes.
        // The carries first, while no byte can pass 255 into its
        // neighbour; then the window's clamping, byte by byte.
        __m512i at = load_lanes(reinterpret_cast<const std::int32_t*>(t_.place[place]));
        at = _mm512_mask_add_epi32(at, carry_x, at, _mm512_set1_epi32(0x01010101));
        at = _mm512_mask_add_epi32(at, carry_y, at, _mm512_set1_epi32(0x04040404));
        if (!deep)
            at = _mm512_add_epi8(at, _mm512_set1_epi8(std::int8_t(shift)));
        __mmask16 in = 0xffff;
        const bool all_inside = deep || (ix >= 0 && iy >= 0 && ((bx + extent_x_) >> 16) <= width - 2 &&
                                            ((by + extent_y_) >> 16) <= height - 2);
        if (!all_inside) {
            // Per lane: 0 <= ix + dx <= width - 2, the same for y; the
            // bounds are clamped to a range that keeps the answers for dx,
            // dy in 0..3.
            const __m512i one = _mm512_set1_epi32(1);
            __m512i dx = load_lanes(t_.x.whole), dy = load_lanes(t_.y.whole);
            dx = _mm512_mask_add_epi32(dx, carry_x, dx, one);
            dy = _mm512_mask_add_epi32(dy, carry_y, dy, one);
            in = _mm512_cmpge_epi32_mask(dx, bound(-ix)) & _mm512_cmple_epi32_mask(dx, bound(width - 2 - ix)) &
                 _mm512_cmpge_epi32_mask(dy, bound(-iy)) & _mm512_cmple_epi32_mask(dy, bound(height - 2 - iy));
        }
        // Across: the signed (upper left, upper right, lower left, lower
        // right) bytes times the unsigned weights (255 - fx, fx) twice give
        // each row's blend h less 32640: the weights add up to 255, so it
        // lies within +-32640 and never saturates. Down: those two times
        // (255 - fy, fy) give v - 8323200, v the sub-sample's four-weight
        // sum (the same integer whichever way round it is added), so
        // adding 8323200 back gives v, whose high half is the sub-sample.
        const __m512i restore = _mm512_set1_epi32(8323200);
        const __m512i grey = _mm512_set1_epi32(view_outside_grey << 16);
        auto channel = [&](__m512i table) __attribute__((always_inline)) {
            const __m512i rows_blended = _mm512_maddubs_epi16(wx, _mm512_shuffle_epi8(table, at));
            const __m512i v = _mm512_add_epi32(_mm512_madd_epi16(rows_blended, wy), restore);
            return all_inside ? v : _mm512_mask_blend_epi32(in, grey, v);
        };
        // Blue's sub-sample moves to the low half of each lane and green's
        // stays in the high one, one shift and one blend for both: sixteen
        // sub-samples of at most 255 add up within 16 bits.
        const __m512i bg = _mm512_mask_blend_epi16(0xAAAAAAAAu, _mm512_srli_epi32(channel(blue), 16), channel(green));
        return add_pixel(bg, _mm512_srli_epi32(channel(red), 16));
    }

    static __m512i load_lanes(const std::int32_t* v) { return _mm512_load_si512(v); }
    static __m512i bound(std::int64_t v) { return _mm512_set1_epi32(std::int32_t(v < -1 ? -1 : v > 8 ? 8 : v)); }

    const view_image& s_;
    const small_window_tables& t_;
    const std::int64_t row_bytes_, extent_x_, extent_y_;
    std::int64_t span_low_x_ = 0, span_low_y_ = 0;
    std::uint64_t room_x_ = 0, room_y_ = 0;
    __m512i sort_[5];  // by how many bytes a row is read before its first pixel
};

template <class walk_type, class tag>
const walk_type& walk_of(const walk_type& walk, tag)
{
    return walk;
}

// The turned walks share the loop over pixels: eight at a time, their sums
// from one add tree. A walk's pixel sums, as add_pixel gives them, are the
// sub-samples' less bias each.
template <class walk_type>
void supersample_turned(const view_super_job& sj, const view_image& s, const walk_type& walk, int bias)
{
    const view_job& j = sj.job;
    // Output bytes: blue and green of pixel p in the low bytes of 16-bit
    // lanes 2 l and 2 l + 1 of its lane l, red in that of 2 l of its other
    // lane, each 16-bit half shifted.
#if FP_VIEW_LANES_VBMI
    alignas(64) BYTE order[64] = {};
    for (int p = 0; p < 8; ++p) {
        order[3 * p] = BYTE(4 * lane_of(2 * p));
        order[3 * p + 1] = BYTE(4 * lane_of(2 * p) + 2);
        order[3 * p + 2] = BYTE(4 * lane_of(2 * p + 1));
    }
#else
    alignas(64) std::uint16_t order[32] = {};
    for (int p = 0; p < 8; ++p) {
        order[3 * p] = std::uint16_t(2 * lane_of(2 * p));
        order[3 * p + 1] = std::uint16_t(2 * lane_of(2 * p) + 1);
        order[3 * p + 2] = std::uint16_t(2 * lane_of(2 * p + 1));
    }
#endif
    const __m512i out_order = _mm512_load_si512(order);
    // Input 2 p of the add tree (blue and green) ends in lanes 0..3 and
    // 8..11, input 2 p + 1 (red) in lanes 4..7 and 12..15.
    alignas(64) std::int32_t biases[16];
    for (int l = 0; l < 16; ++l)
        biases[l] = l / 4 % 2 ? 16 * bias : 16 * bias * 65537;
    const __m512i bias_back = _mm512_load_si512(biases);
    const __m128i shift = _mm_cvtsi32_si128(sj.shift);
    const std::int64_t pixel_x = 4 * j.xsx, pixel_y = 4 * j.xsy;
    const std::int64_t ahead_x = window_prefetch_rows * 4 * j.ysx, ahead_y = window_prefetch_rows * 4 * j.ysy;
    // For pairs of deep pixels: the eight pixels' offsets from a group's
    // first, the fractions' mask, and what places a window's top row in
    // memory (rows within the source, so 32-bit products).
    const __m512i steps_x = _mm512_setr_epi64(0, pixel_x, 2 * pixel_x, 3 * pixel_x, 4 * pixel_x, 5 * pixel_x,
        6 * pixel_x, 7 * pixel_x);
    const __m512i steps_y = _mm512_setr_epi64(0, pixel_y, 2 * pixel_y, 3 * pixel_y, 4 * pixel_y, 5 * pixel_y,
        6 * pixel_y, 7 * pixel_y);
    const __m512i fraction = _mm512_set1_epi64(0xffff), last_row = _mm512_set1_epi64(s.height - 1),
                  stride = _mm512_set1_epi64(s.stride);
    // The pairs' set-up, for a stretch of a row at a time, worked out
    // before the stretch's pixels are: group by group just before each
    // group read it, the reads waited on the stores (BM_Kernel_Super4x4Zoom1
    // at 30 degrees, processor us, medians of six runs side by side on a
    // loaded machine: without VBMI 749 -> 713, with 748 -> 699).
    constexpr bool may_pair = requires { walk.pairs; };
    bool pairs = false;
    if constexpr (may_pair)
        pairs = walk.pairs;
    constexpr int stretch = 256;
    struct pair_setup {
        alignas(64) std::int64_t fx[stretch], fy[stretch], place[stretch], top[stretch];
    };
    alignas(64) pair_setup set_up;
    // The eight pixels' fractions, places and windows from slot at on, the
    // first at x0, y0, in 64-bit lanes.
    auto set_up_group = [&](int at, std::int64_t x0, std::int64_t y0) __attribute__((always_inline)) {
        const __m512i x = _mm512_add_epi64(_mm512_set1_epi64(x0), steps_x);
        const __m512i y = _mm512_add_epi64(_mm512_set1_epi64(y0), steps_y);
        const __m512i ix = _mm512_srai_epi64(x, 16), iy = _mm512_srai_epi64(y, 16);
        const __m512i first = _mm512_min_epi64(ix, _mm512_permutex_epi64(ix, 0xB1));
        const __m512i row0 = _mm512_min_epi64(iy, _mm512_permutex_epi64(iy, 0xB1));
        const __m512i dy = _mm512_sub_epi64(iy, row0);
        const __m512i place =
            _mm512_add_epi64(_mm512_sub_epi64(ix, first), _mm512_add_epi64(dy, _mm512_add_epi64(dy, dy)));
        const __m512i top = _mm512_add_epi64(_mm512_mul_epi32(_mm512_sub_epi64(last_row, row0), stride),
            _mm512_add_epi64(first, _mm512_add_epi64(first, first)));
        _mm512_store_si512(set_up.fx + at, _mm512_and_si512(x, fraction));
        _mm512_store_si512(set_up.fy + at, _mm512_and_si512(y, fraction));
        _mm512_store_si512(set_up.place + at, place);
        _mm512_store_si512(set_up.top + at, top);
    };
    for (int r = 0; r < j.h; ++r) {
        BYTE* d = j.dest.row(j.y + r) + std::ptrdiff_t(j.x) * 3;
        const std::int64_t row_x = j.px + std::int64_t(r) * 4 * j.ysx, row_y = j.py + std::int64_t(r) * 4 * j.ysy;
        std::int64_t bx = row_x + walk.min_x, by = row_y + walk.min_y;
        for (int c = 0; c < j.w; c += 8, bx += 8 * pixel_x, by += 8 * pixel_y) {
            if (pairs && c % stretch == 0) {
                const int end = j.w - c < stretch ? j.w : c + stretch;
                std::int64_t gx = bx, gy = by;
                for (int g = c; g < end; g += 8, gx += 8 * pixel_x, gy += 8 * pixel_y)
                    set_up_group(g - c, gx, gy);
            }
            // The window of the group's first pixel window_prefetch_rows
            // rows on.
            prefetch_window(s, bx + ahead_x, by + ahead_y);
            // A last group of under eight works out all eight, each inside
            // the source's memory as every pixel is, and writes its own.
            auto eight = [&](auto deep) __attribute__((always_inline)) {
                __m512i sums[8];
                // The walk through the lambda's own parameter, so a walk
                // without pairs never meets the code that takes them.
                const auto& pair_walk = walk_of(walk, deep);
                if constexpr (may_pair && decltype(deep)::value) {
                    if (pairs) {
                        const int at = c % stretch;
                        // Unrolled, each pair's sums into the add tree at
                        // once, so they need not wait on the stack
                        // (BM_PageView at zoom 1, 30 degrees, smoothed, one
                        // thread, processor ms, eight runs side by side on a
                        // loaded machine, median: without VBMI 14.5 -> 13.8,
                        // with 14.3 -> 13.3).
                        __m512i pair_sums[4];
#pragma GCC unroll 4
                        for (int q = 0; q < 4; ++q) {
                            const int p = at + 2 * q;
                            __m512i a, b;
                            pair_walk.pair_at(set_up.top[p], set_up.fx + p, set_up.fy + p, set_up.place + p, a, b);
                            pair_sums[q] = add_pair(a, b);
                        }
                        return add_eight(add_four(pair_sums[0], pair_sums[1]), add_four(pair_sums[2], pair_sums[3]));
                    }
                }
                for (int p = 0; p < 8; ++p)
                    sums[p] = walk.template pixel<decltype(deep)::value>(bx + p * pixel_x, by + p * pixel_y);
                return add_eight(add_four(add_pair(sums[0], sums[1]), add_pair(sums[2], sums[3])),
                    add_four(add_pair(sums[4], sums[5]), add_pair(sums[6], sums[7])));
            };
            const __m512i sums = walk.group_inside(bx, by)
                                     ? eight(std::true_type{})
                                     : eight(std::false_type{});
            // Sixteen sub-samples of at most 255 stay in 16 bits, so blue
            // and green shift in their halves.
            const __m512i total = _mm512_srl_epi16(_mm512_add_epi32(sums, bias_back), shift);
            const int count = j.w - c < 8 ? j.w - c : 8;
#if FP_VIEW_LANES_VBMI
            const __m512i bytes = _mm512_permutexvar_epi8(out_order, total);
#else
            const __m512i bytes = _mm512_castsi256_si512(_mm512_cvtepi16_epi8(_mm512_permutexvar_epi16(out_order, total)));
#endif
            _mm512_mask_storeu_epi8(d + std::ptrdiff_t(c) * 3, (std::uint64_t(1) << (3 * count)) - 1, bytes);
        }
        if (j.tint.mask)
            tint_supersampled_row(j, s, d, row_x, row_y, 4);
    }
}

// The AVX2 pixel lane walk (view_kernels_avx2.cpp) in sixteen lanes: a lane
// a destination pixel, each sub-sample's upper and lower 8-byte words of
// lanes k, k + 4, k + 8 and k + 12 in one register, taken apart by one byte
// shuffle and a transpose of 32-bit words, then two multiply-adds a
// channel. The same reads, so the same bytes and no read past either end of
// the source (see there).
struct pixel_lane_tables16 {
    alignas(64) std::int32_t across[257][16];           // bytes 255 - w, w, 255 - w, w
    alignas(64) std::int32_t down[257][16];             // 16-bit halves 255 - w and w
    std::int32_t weights[256];
    std::int32_t offset_x[16], offset_y[16];
    bool filled = false;

    void make(const std::int32_t* w, const std::int32_t lx[16], const std::int32_t ly[16])
    {
        for (int i = 0; i < 16; ++i) {
            for (int fh = 0; fh < 257; ++fh) {
                const std::uint32_t fx = std::uint32_t(w[(fh + (lx[i] >> 8)) & 255]);
                const std::uint32_t fy = std::uint32_t(w[(fh + (ly[i] >> 8)) & 255]);
                across[fh][i] = std::int32_t(((255u - fx) | fx << 8) * 0x10001u);
                down[fh][i] = std::int32_t((255u - fy) | fy << 16);
            }
        }
    }
};

// Row f >> 8 of a table, or lane by lane the next row where the low byte of
// f carries past the lane's limit: where the low byte of the lane's position
// lies below its offset's (low_bytes), as in the AVX2 walk.
__attribute__((always_inline)) inline __m512i pixel_lane_row16(
    const std::int32_t (*rows)[16], __m512i low_bytes, __m512i position, std::int64_t f)
{
    const std::int32_t* row = rows[(f >> 8) & 255];
    const __mmask16 next = _mm512_cmpgt_epi32_mask(low_bytes, _mm512_and_si512(position, _mm512_set1_epi32(255)));
    return _mm512_mask_loadu_epi32(_mm512_load_si512(row), next, row + 16);
}

template <int n>
void pixel_lanes16_walk(const view_super_job& sj, const view_image& s, const pixel_lane_tables16& t)
{
    const view_job& j = sj.job;
    const std::int64_t pixel_x = n * j.xsx, pixel_y = n * j.xsy;
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i lane_x = _mm512_mullo_epi32(_mm512_set1_epi32(std::int32_t(pixel_x)), lanes);
    const __m512i lane_y = _mm512_mullo_epi32(_mm512_set1_epi32(std::int32_t(pixel_y)), lanes);
    const __m512i width_limit = _mm512_set1_epi32(s.width - 1), height_limit = _mm512_set1_epi32(s.height - 1);
    const __m512i last_row = _mm512_set1_epi32(s.height - 1), stride = _mm512_set1_epi32(s.stride);
    const std::ptrdiff_t lower_row = -std::ptrdiff_t(s.stride);
    const __m512i base = _mm512_set1_epi64(std::int64_t(reinterpret_cast<std::uintptr_t>(s.bits)));
    // A deep group's byte offsets from the last row's start by a 16-bit
    // multiply-add where rows lie under 32768 bytes apart, as in the AVX2
    // walk (BM_Kernel_Super4x4Zoom033 at 30 degrees without VBMI, fastest
    // of runs side by side on a loaded machine: 2.90 -> 2.65 ms).
    const bool short_rows = s.stride > 0 && s.stride < 32768;
    const __m512i row_factors = _mm512_set1_epi32(std::int32_t(3u | std::uint32_t(-s.stride) << 16));
    const __m512i last_row_base = _mm512_set1_epi64(
        std::int64_t(reinterpret_cast<std::uintptr_t>(s.bits + std::ptrdiff_t(s.height - 1) * s.stride)));
    // Per 128-bit part, a lane's upper word (from two bytes before its left
    // pixel) then its lower word: blue's, green's and red's four bytes.
    const __m512i quads =
        _mm512_broadcast_i32x4(_mm_setr_epi8(2, 5, 8, 11, 3, 6, 9, 12, 4, 7, 10, 13, -1, -1, -1, -1));
    // Blue and green add up in one register, as in the AVX2 walk.
    const __m512i sign = _mm512_set1_epi8(-128), restore = _mm512_set1_epi32(8323200);
    const __m512i grey = _mm512_set1_epi32(view_outside_grey << 16);
    const __m128i shift = _mm_cvtsi32_si128(sj.shift);
    const __m512i low16 = _mm512_set1_epi32(0xffff);
    auto low = [](std::int64_t v) { return v < 0 ? v : 0; };
    auto high = [](std::int64_t v) { return v > 0 ? v : 0; };
    const std::int64_t low_x = low(15 * pixel_x) + low((n - 1) * j.xsx) + low((n - 1) * j.ysx);
    const std::int64_t high_x = high(15 * pixel_x) + high((n - 1) * j.xsx) + high((n - 1) * j.ysx);
    const std::int64_t low_y = low(15 * pixel_y) + low((n - 1) * j.xsy) + low((n - 1) * j.ysy);
    const std::int64_t high_y = high(15 * pixel_y) + high((n - 1) * j.xsy) + high((n - 1) * j.ysy);
    // The deep test, the sub-samples' lane positions and the carries of
    // their weights as in the AVX2 walk.
    auto room = [](std::int64_t size, std::int64_t low_offset, std::int64_t high_offset) {
        const std::int64_t v = (size - 1) * 65536 - (high_offset - low_offset);
        return std::uint64_t(v > 0 ? v : 0);
    };
    const std::uint64_t room_x = room(s.width, low_x, high_x), room_y = room(s.height, low_y, high_y);
    __m512i sub_x[16], sub_y[16];
    for (int k = 0; k < n * n; ++k) {
        sub_x[k] = _mm512_add_epi32(lane_x, _mm512_set1_epi32(std::int32_t((k % n) * j.xsx + (k / n) * j.ysx)));
        sub_y[k] = _mm512_add_epi32(lane_y, _mm512_set1_epi32(std::int32_t((k % n) * j.xsy + (k / n) * j.ysy)));
    }
    const __m512i byte = _mm512_set1_epi32(255);
    const __m512i low_bytes_x = _mm512_and_si512(lane_x, byte), low_bytes_y = _mm512_and_si512(lane_y, byte);
    const __m512i ahead_columns = _mm512_set1_epi32(s.width);
    const __m512i ahead_rows = _mm512_set1_epi32(s.height > n ? s.height - n : 0);
    const std::ptrdiff_t rows_down = -std::ptrdiff_t(n) * s.stride;
    // The source pixels of the sixteen lanes from (x, y) on, as in the AVX2
    // walk.
    auto prefetch_group = [&](std::int64_t x, std::int64_t y) __attribute__((always_inline)) {
        const __m512i ax = _mm512_srai_epi32(_mm512_add_epi32(_mm512_set1_epi32(std::int32_t(x)), lane_x), 16);
        const __m512i ay = _mm512_srai_epi32(_mm512_add_epi32(_mm512_set1_epi32(std::int32_t(y)), lane_y), 16);
        const __mmask16 in = _mm512_cmplt_epu32_mask(ax, ahead_columns) & _mm512_cmplt_epu32_mask(ay, ahead_rows);
        const __m512i top = _mm512_add_epi32(_mm512_mullo_epi32(_mm512_sub_epi32(last_row, ay), stride),
            _mm512_add_epi32(ax, _mm512_add_epi32(ax, ax)));
        // As addresses, the upper rows' only, as in the AVX2 walk.
        const __m512i offsets = _mm512_maskz_mov_epi32(in, top);
        alignas(64) const char* upper[16];
        _mm512_store_si512(upper, _mm512_add_epi64(base, _mm512_cvtepi32_epi64(_mm512_castsi512_si256(offsets))));
        _mm512_store_si512(
            upper + 8, _mm512_add_epi64(base, _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(offsets, 1))));
#pragma GCC unroll 16
        for (int p = 0; p < 16; ++p) {
            _mm_prefetch(upper[p], _MM_HINT_T0);
            _mm_prefetch(upper[p] + rows_down, _MM_HINT_T0);
        }
    };
    for (int r = 0; r < 2 && r < j.h; ++r)
        for (int c = 0; c < j.w; c += 16)
            prefetch_group(j.px + std::int64_t(r) * n * j.ysx + c * pixel_x, j.py + std::int64_t(r) * n * j.ysy + c * pixel_y);
    for (int r = 0; r < j.h; ++r) {
        BYTE* d = j.dest.row(j.y + r) + std::ptrdiff_t(j.x) * 3;
        const std::int64_t row_x = j.px + std::int64_t(r) * n * j.ysx, row_y = j.py + std::int64_t(r) * n * j.ysy;
        const std::int64_t next_x = row_x + 2 * n * j.ysx, next_y = row_y + 2 * n * j.ysy;
        const bool ahead = r + 2 < j.h;
        for (int c = 0; c < j.w; c += 16) {
            const std::int64_t group_x = row_x + c * pixel_x, group_y = row_y + c * pixel_y;
            if (ahead)
                prefetch_group(next_x + c * pixel_x, next_y + c * pixel_y);
            __m512i sum_bg = _mm512_setzero_si512(), sum_r = sum_bg;
            const __m512i first_x = _mm512_set1_epi32(std::int32_t(group_x));
            const __m512i first_y = _mm512_set1_epi32(std::int32_t(group_y));
            auto group = [&](auto deep, auto by_rows_madd) __attribute__((always_inline)) {
                constexpr bool inside = decltype(deep)::value;
                constexpr bool by_madd = decltype(by_rows_madd)::value;
                // Each sub-row's sub-samples unrolled, and for 2 x 2 both sub-rows,
                // as in the AVX2 walk (two 4 x 4 sub-rows at a time were no faster).
                auto sub_row = [&](int sr) __attribute__((always_inline)) {
                    std::int64_t x0 = group_x + sr * j.ysx, y0 = group_y + sr * j.ysy;
#pragma GCC unroll 4
                    for (int sc = 0; sc < n; ++sc, x0 += j.xsx, y0 += j.xsy) {
                        const __m512i px = _mm512_add_epi32(first_x, sub_x[sr * n + sc]);
                        const __m512i py = _mm512_add_epi32(first_y, sub_y[sr * n + sc]);
                        __mmask16 in = 0xffff;
                        __m512i top, from;
                        if constexpr (by_madd) {
                            top = _mm512_madd_epi16(
                                _mm512_mask_blend_epi16(0xAAAAAAAAu, _mm512_srli_epi32(px, 16), py), row_factors);
                            from = last_row_base;
                        } else {
                            __m512i ix = _mm512_srai_epi32(px, 16), iy = _mm512_srai_epi32(py, 16);
                            if constexpr (!inside) {
                                in = _mm512_cmplt_epu32_mask(ix, width_limit) &
                                     _mm512_cmplt_epu32_mask(iy, height_limit);
                                ix = _mm512_maskz_mov_epi32(in, ix);
                                iy = _mm512_maskz_mov_epi32(in, iy);
                            }
                            top = _mm512_add_epi32(_mm512_mullo_epi32(_mm512_sub_epi32(last_row, iy), stride),
                                _mm512_add_epi32(ix, _mm512_add_epi32(ix, ix)));
                            from = base;
                        }
                        // The lanes' addresses as 64-bit words, as in the
                        // AVX2 walk.
                        alignas(64) std::uint64_t at[16];
                        _mm512_store_si512(
                            at, _mm512_add_epi64(from, _mm512_cvtepi32_epi64(_mm512_castsi512_si256(top))));
                        _mm512_store_si512(
                            at + 8, _mm512_add_epi64(from, _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(top, 1))));
                        auto word = [&](const BYTE* p) __attribute__((always_inline)) {
                            long long v;
                            std::memcpy(&v, p, 8);
                            return v;
                        };
                        // Lanes k, k + 4, k + 8 and k + 12: each 128-bit
                        // part one lane's channels, four bytes each.
                        auto lanes_of = [&](int k) __attribute__((always_inline)) {
                            const BYTE* a = reinterpret_cast<const BYTE*>(at[k]);
                            const BYTE* b = reinterpret_cast<const BYTE*>(at[k + 4]);
                            const BYTE* e = reinterpret_cast<const BYTE*>(at[k + 8]);
                            const BYTE* f = reinterpret_cast<const BYTE*>(at[k + 12]);
                            return _mm512_shuffle_epi8(_mm512_setr_epi64(word(a - 2), word(a + lower_row), word(b - 2),
                                                           word(b + lower_row), word(e - 2), word(e + lower_row),
                                                           word(f - 2), word(f + lower_row)),
                                quads);
                        };
                        const __m512i p0 = lanes_of(0), p1 = lanes_of(1), p2 = lanes_of(2), p3 = lanes_of(3);
                        const __m512i bg01 = _mm512_unpacklo_epi32(p0, p1), bg23 = _mm512_unpacklo_epi32(p2, p3);
                        const __m512i r01 = _mm512_unpackhi_epi32(p0, p1), r23 = _mm512_unpackhi_epi32(p2, p3);
                        const __m512i wx = pixel_lane_row16(t.across, low_bytes_x, px, x0);
                        const __m512i wy = pixel_lane_row16(t.down, low_bytes_y, py, y0);
                        auto channel = [&](__m512i quad) __attribute__((always_inline)) {
                            const __m512i rows = _mm512_maddubs_epi16(wx, _mm512_xor_si512(quad, sign));
                            const __m512i v = _mm512_add_epi32(_mm512_madd_epi16(rows, wy), restore);
                            if constexpr (inside)
                                return v;
                            else
                                return _mm512_mask_blend_epi32(in, grey, v);
                        };
                        const __m512i blue = channel(_mm512_unpacklo_epi64(bg01, bg23));
                        const __m512i green = channel(_mm512_unpackhi_epi64(bg01, bg23));
                        sum_bg = _mm512_add_epi32(
                            sum_bg, _mm512_mask_blend_epi16(0xAAAAAAAAu, _mm512_srli_epi32(blue, 16), green));
                        sum_r = _mm512_add_epi32(sum_r, _mm512_srli_epi32(channel(_mm512_unpacklo_epi64(r01, r23)), 16));
                    }
                };
                if constexpr (n == 2) {
                    sub_row(0);
                    sub_row(1);
                } else {
                    for (int sr = 0; sr < n; ++sr)
                        sub_row(sr);
                }
            };
            if (std::uint64_t(group_x + low_x) < room_x && std::uint64_t(group_y + low_y) < room_y) {
                if (short_rows)
                    group(std::true_type{}, std::true_type{});
                else
                    group(std::true_type{}, std::false_type{});
            } else
                group(std::false_type{}, std::false_type{});
            const __m512i bg = _mm512_srl_epi16(sum_bg, shift);
            store_pixels16(d + std::ptrdiff_t(c) * 3, _mm512_and_si512(bg, low16), _mm512_srli_epi32(bg, 16),
                _mm512_srl_epi32(sum_r, shift), j.w - c < 16 ? j.w - c : 16);
        }
        if (j.tint.mask)
            tint_supersampled_row(j, s, d, row_x, row_y, n);
    }
}

// The sixteen-lane pixel walk where the job fits it (positions within 32
// bits, every weight 0..255); false, with nothing written, elsewhere.
bool supersample_pixel_lanes16(const view_super_job& sj, const view_image& s)
{
    const view_job& j = sj.job;
    if ((sj.n != 2 && sj.n != 4) || !view_walk_fits(j, sj.n) || !source_fits(s))
        return false;
    std::int32_t lx[16], ly[16];
    for (int i = 0; i < 16; ++i) {
        lx[i] = std::int32_t((i * sj.n * j.xsx) & 0xffff);
        ly[i] = std::int32_t((i * sj.n * j.xsy) & 0xffff);
    }
    const pixel_lane_tables16* t = cached_lane_tables<pixel_lane_tables16>(j.weights, lx, ly);
    if (!t)
        return false;
    if (sj.n == 2)
        pixel_lanes16_walk<2>(sj, s, *t);
    else
        pixel_lanes16_walk<4>(sj, s, *t);
    return true;
}

// Turned 2 x 2 and 4 x 4 supersampling whose sub-samples the windows of
// this file do not hold: the AVX2 window walk where they fit its window
// (two neighbouring 2 x 2 pixels' within two source pixels), else a lane a
// pixel, sixteen at a time (bench_view_render_bench's turned 2 x 2 kernel,
// processor ms, medians of five runs on a loaded machine, eight lanes /
// sixteen: 4.09 / 3.27): the pixel walk above, and the lane code of
// view_sampler_lanes.h for weights it does not take (without VBMI, 30
// degrees, fastest of twelve runs side by side on a loaded machine, that
// lane code / the pixel walk: 2 x 2 kernel at sub-step 0.7 1.17 / 0.78 ms,
// 4 x 4 at 0.7576 3.62 / 2.59 ms).
void supersample_wide(const view_super_job& sj, const view_image& s)
{
    if (view_supersample_window_avx2(sj, s))
        return;
    if (supersample_pixel_lanes16(sj, s))
        return;
    if (!supersample_lanes<view_lanes_avx512>(sj, s))
        view_kernels_scalar().supersample(sj, s);
}

void supersample_turned_lanes(const view_super_job& sj, const view_image& s)
{
    const view_job& j = sj.job;
    if ((sj.n != 4 && sj.n != 2) || (j.xsy == 0 && j.ysx == 0) || j.w <= 0 || j.h <= 0) {
        view_kernels_avx2().supersample(sj, s);
        return;
    }
    if (sj.n == 2) {
        supersample_wide(sj, s);
        return;
    }
    const auto fallback = supersample_wide;
    pixel_plan plan;
    std::int64_t off_x[16], off_y[16];
    plan.min_x = plan.min_y = INT64_MAX;
    std::int64_t max_x = INT64_MIN, max_y = INT64_MIN;
    for (int l = 0; l < 16; ++l) {
        const int sr = l / 4, sc = l % 4;
        off_x[l] = sc * j.xsx + sr * j.ysx;
        off_y[l] = sc * j.xsy + sr * j.ysy;
        plan.min_x = off_x[l] < plan.min_x ? off_x[l] : plan.min_x;
        plan.min_y = off_y[l] < plan.min_y ? off_y[l] : plan.min_y;
        max_x = off_x[l] > max_x ? off_x[l] : max_x;
        max_y = off_y[l] > max_y ? off_y[l] : max_y;
    }
    plan.extent_x = max_x - plan.min_x;
    plan.extent_y = max_y - plan.min_y;
    // A lane's left pixel lies at most extent / 65536 rounded up pixels on
    // from the pixel's first column or row, read with its right or lower
    // neighbour: up to 3 columns on fits 16 bytes (9 + 6), and up to 2 rows
    // on a window of 4 rows. Wider spreads take the lane walk, which with
    // its weights from per-lane tables beat the windows of 8 rows of 16
    // bytes and of 6 rows of 21 (the smoothing pass at zoom 0.33: 4 x 4
    // kernel, sub-step 0.7576, processor ms, medians of alternating runs on
    // a loaded machine, window / lane walk: at 11 degrees, with VBMI
    // 9.8 / 8.1, without 11.3 / 8.2; at 30 degrees 10.9 / 8.1 and 12.1 /
    // 8.0; at 45 degrees 11.0 / 10.9 and 12.5 / 10.8).
    const std::int64_t one = 65536, ex = plan.extent_x, ey = plan.extent_y;
    constexpr int pitch = 16, rows = 4;
    if (ex > 3 * one || ey > 2 * one || std::int64_t(s.width) * 3 < pitch || s.height < rows) {
        fallback(sj, s);
        return;
    }
    alignas(64) BYTE table[256];
    for (int i = 0; i < 256; ++i) {
        if (j.weights[i] < 0 || j.weights[i] > 255) {
            fallback(sj, s);
            return;
        }
        table[i] = BYTE(j.weights[i]);
    }
    alignas(64) std::int32_t lane_x[16], lane_y[16];
    for (int l = 0; l < 16; ++l) {
        lane_x[l] = std::int32_t(off_x[l] - plan.min_x);
        lane_y[l] = std::int32_t(off_y[l] - plan.min_y);
    }
    plan.offset_x = _mm512_load_si512(lane_x);
    plan.offset_y = _mm512_load_si512(lane_y);
    // Sub-samples within two pixels across and down fit the small window
    // (medians of alternating runs on a loaded machine, turned_walk / small
    // window: without VBMI, BM_PageView at zoom 1, 30 degrees, smoothed, one
    // thread, processor ms 58.8 / 48.6; with VBMI, the 4 x 4 kernel at
    // sub-step 0.25, 30 degrees, ms 3.87 / 3.08).
    if (ex <= 2 * one && ey <= 2 * one && s.width >= 6) {
        if (const small_window_tables* tables = small_window_tables::of(j.weights, lane_x, lane_y)) {
            small_window_walk walk(s, *tables, ex, ey);
            walk.min_x = plan.min_x, walk.min_y = plan.min_y;
            // Two neighbouring pixels read one window where their
            // sub-samples fit it together (the smoothing pass from about zoom
            // 0.95 up, at any turn). BM_Kernel_Super4x4Zoom1 at 30 degrees,
            // fastest of runs side by side on a loaded machine, without VBMI,
            // ms: a window a pixel 1.05, a pair 0.83 (with the sub-samples
            // kept whole, below), and 0.78 with the pairs' fractions, places
            // and windows worked out in vector lanes (BM_PageView at zoom 1,
            // 30 degrees, smoothed, two processors, processor ms, 14.7-16.6 /
            // 12.5-13.6).
            const std::int64_t step_x = 4 * j.xsx, step_y = 4 * j.xsy;
            walk.pairs = ex + (step_x < 0 ? -step_x : step_x) <= 2 * one && ey + (step_y < 0 ? -step_y : step_y) <= 2 * one;
            // A group's last pixel is its eighth.
            walk.span(7 * step_x, 7 * step_y);
            supersample_turned(sj, s, walk, 0);
            return;
        }
    }
    supersample_turned(sj, s, turned_walk<pitch, rows>(s, plan, table), 0);
}

}  // namespace
}  // namespace paint
