// The lane code of the free-transform kernel, written once over a lane type
// of image/blend/pixel_lanes.h (lanes_avx2: eight pixels, lanes_avx512:
// sixteen) and built by transform_kernels_avx2.cpp and
// transform_kernels_avx512.cpp. Each channel is the scalar formula
// regrouped exactly: ((255 - fy) t + fy b) >> 16 with t = (255 - fx) c00 +
// fx c10 and b = (255 - fx) c01 + fx c11 is the four-weight sum, taken as
// (255 - fx) v0 + fx v1 with v0 = (255 - fy) c00 + fy c01 and v1 likewise,
// every product and sum in whole numbers (the 128 taken off each byte for
// the signed multiply-adds added back whole), so the bytes are those of the
// scalar kernel.
//
// The helpers are forced inline: called, they take and return whole
// registers through memory on every pixel (a quarter of the speed).
//
// A 128-bit part of a register holds two 8-byte words of two neighbouring
// cells each (c00 c10, or c01 c11), that is two pixels; a register of
// words holds half as many pixels as a register of output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "views/transform_kernels.h"

namespace paint {
namespace {

// The weights of positions in 32-bit lanes from bits 8..15 of each (the
// fraction f), by one byte shuffle and a flip (255 - f is 255 ^ f):
// (255 - f) | f << 16, a pair of 16-bit words for the horizontal blend ...
template <class L>
__attribute__((always_inline)) inline typename L::reg word_weights(typename L::reg position)
{
    constexpr char z = -128;
    const auto spread = L::repeat_part(_mm_setr_epi8(1, z, 1, z, 5, z, 5, z, 9, z, 9, z, 13, z, 13, z));
    return L::bits_xor(L::shuffle_bytes(position, spread), L::c32(255));
}

// ... and (255 - f) | f << 8 in both 16-bit halves, pairs of bytes for the
// vertical one.
template <class L>
__attribute__((always_inline)) inline typename L::reg byte_weights(typename L::reg position)
{
    const auto spread = L::repeat_part(_mm_setr_epi8(1, 1, 1, 1, 5, 5, 5, 5, 9, 9, 9, 9, 13, 13, 13, 13));
    return L::bits_xor(L::shuffle_bytes(position, spread), L::c32(0x00FF00FF));
}

// One pixel a 128-bit part from its four cells, each byte less 128 (a
// signed byte): tb holds c00 and c01 byte by byte (blue of c00, blue of
// c01, green of c00, ...), then c10 and c11 the same way; wy the pixel's
// (255 - fy, fy) byte pairs in every 16-bit lane, wx its (255 - fx, fx)
// word pairs in every 32-bit lane. The column blends (255 - fy) c00 +
// fy c01 and (255 - fy) c10 + fy c11 come out less 255 * 128 as 16-bit
// words (within -32640 .. 32385, so the byte multiply-add never
// saturates), and their blend (255 - fx) v0 + fx v1 less 255 * 255 * 128:
// the four-weight sum of the scalar formula, whose added-back value
// shifted right by 16 gives the channels in 32-bit lanes. Two multiply-adds
// a channel and no 32-bit multiply (the row-first form took four multiplies
// of 32 bits and two fifths more instructions a register).
template <class L>
__attribute__((always_inline)) inline typename L::reg blend_cells(
    typename L::reg tb, typename L::reg wy, typename L::reg wx)
{
    const auto columns = L::madd_bytes(wy, tb);
    const auto pairs = L::shuffle_bytes(
        columns, L::repeat_part(_mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15)));
    return L::template shr32<16>(L::add32(L::madd(pairs, wx), L::c32(255 * 255 * 128)));
}

// One register of pixels from their words, gathered in the order
// L::even_odd64 gives: top0 and bottom0 hold pixels 0 1 4 5 8 9 ..., top1
// and bottom1 pixels 2 3 6 7 10 11 ...; so each 128-bit part of a register
// of words holds pixels k and k + 1 of one group of four, whose weights an
// in-part shuffle reaches, and the packed result comes out in pixel order.
// px and py are the pixels' 16.16 positions (of which only the fractions
// count) in pixel order. A part's top and bottom words interleaved byte by
// byte give each of its two pixels its four cells as blend_cells takes
// them.
template <class L>
__attribute__((always_inline)) inline void blend_gathered(unsigned char* out, typename L::reg top0,
    typename L::reg bottom0, typename L::reg top1, typename L::reg bottom1, typename L::reg px, typename L::reg py)
{
    const auto wx = word_weights<L>(px), wy = byte_weights<L>(py);
    const auto flip = L::c32(int(0x80808080u));  // less 128 a byte
    top0 = L::bits_xor(top0, flip);
    bottom0 = L::bits_xor(bottom0, flip);
    top1 = L::bits_xor(top1, flip);
    bottom1 = L::bits_xor(bottom1, flip);
    const auto low = L::pack32(
        blend_cells<L>(L::interleave_low(top0, bottom0), L::template shuffle32<0x00>(wy),
            L::template shuffle32<0x00>(wx)),
        blend_cells<L>(L::interleave_high(top0, bottom0), L::template shuffle32<0x55>(wy),
            L::template shuffle32<0x55>(wx)));
    const auto high = L::pack32(
        blend_cells<L>(L::interleave_low(top1, bottom1), L::template shuffle32<0xAA>(wy),
            L::template shuffle32<0xAA>(wx)),
        blend_cells<L>(L::interleave_high(top1, bottom1), L::template shuffle32<0xFF>(wy),
            L::template shuffle32<0xFF>(wx)));
    L::store(out, L::pack(low, high));
}

// Pixels first .. end of a turned row over evenly spaced rows, all inside
// the limits, from position (x, y) of pixel first, a register of pixels at
// a time: each pixel's cell by computed offset from the first row, the row
// below one stride on. Positions are walked in 32-bit lanes (the limits fit
// 31 bits), where wrapping sums still land on the exact position. Returns
// the first pixel not done.
template <class L>
int even_rows_run(unsigned char* out, std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy, int first,
    int end, const tf_even_rows& even)
{
    using reg = typename L::reg;
    constexpr int n = L::pixels;
    const int blocks = (end - first) / n;
    if (blocks == 0)
        return first;
    out += std::size_t(first) * 4;
    const auto step_x = std::uint32_t(sx), step_y = std::uint32_t(sy);
    reg px = L::add32(L::c32(int(std::uint32_t(x))), L::mul32(L::lane_numbers(), L::c32(int(step_x))));
    reg py = L::add32(L::c32(int(std::uint32_t(y))), L::mul32(L::lane_numbers(), L::c32(int(step_y))));
    const reg block_x = L::c32(int(step_x * n)), block_y = L::c32(int(step_y * n));
    const reg four = L::c32(4), first_row = L::c32(int(even.first_row)), stride = L::c32(even.stride);
    const unsigned char* top_words = even.first;
    const unsigned char* bottom_words = even.first + even.stride;
    for (int k = 0; k < blocks; ++k, out += 4 * n, px = L::add32(px, block_x), py = L::add32(py, block_y)) {
        const reg cell = L::add32(L::template shl32<2>(L::template shr32<16>(px)), four);
        const reg row = L::sub32(L::template shr32<16>(py), first_row);
        const reg offset = L::even_odd64(L::add32(L::mul32(row, stride), cell));
        const auto offset0 = L::low_part(offset), offset1 = L::high_part(offset);
        blend_gathered<L>(out, L::gather64(top_words, offset0), L::gather64(bottom_words, offset0),
            L::gather64(top_words, offset1), L::gather64(bottom_words, offset1), px, py);
    }
    return first + blocks * n;
}

}  // namespace
}  // namespace paint
