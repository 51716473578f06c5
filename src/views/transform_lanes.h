// The lane code of the free-transform kernel, written once over a lane type
// of image/blend/pixel_lanes.h (lanes_avx2: eight pixels, lanes_avx512:
// sixteen) and built by transform_kernels_avx2.cpp and
// transform_kernels_avx512.cpp. Each channel is the scalar formula
// regrouped exactly: ((255 - fy) t + fy b) >> 16 with t = (255 - fx) c00 +
// fx c10 and b = (255 - fx) c01 + fx c11, every product and sum in whole
// numbers, so the bytes are those of the scalar kernel.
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

// The eight bytes of two neighbouring cells c0 c1 of the first (or second)
// word of each 128-bit part, widened to 16 bits channel by channel: blue of
// c0, blue of c1, green of c0, ...
template <class L>
__attribute__((always_inline)) inline typename L::reg widen_first()
{
    constexpr char z = -128;  // a zero byte
    return L::repeat_part(_mm_setr_epi8(0, z, 4, z, 1, z, 5, z, 2, z, 6, z, 3, z, 7, z));
}

template <class L>
__attribute__((always_inline)) inline typename L::reg widen_second()
{
    constexpr char z = -128;
    return L::repeat_part(_mm_setr_epi8(8, z, 12, z, 9, z, 13, z, 10, z, 14, z, 11, z, 15, z));
}

// (255 - fy) t + fy b = 255 t + fy (b - t) >> 16; never negative, under 2^24
// before the shift.
template <class L>
__attribute__((always_inline)) inline typename L::reg vertical(
    typename L::reg t, typename L::reg b, typename L::reg fy)
{
    const auto sum = L::add32(L::sub32(L::template shl32<8>(t), t), L::mul32(fy, L::sub32(b, t)));
    return L::template shr32<16>(sum);
}

// The pixels of one register of words: top and bottom hold their words
// (c00 c10 and c01 c11), two in each 128-bit part. wx_first / wx_second
// hold, for the first and second word of each part, (255 - fx) | fx << 16
// in every 32-bit lane of that part; wy_first / wy_second hold fy likewise.
// Gives 16-bit channels, each part its two pixels in the order of the words.
template <class L>
__attribute__((always_inline)) inline typename L::reg blend_words(typename L::reg top, typename L::reg bottom,
    typename L::reg wx_first, typename L::reg wx_second, typename L::reg wy_first, typename L::reg wy_second)
{
    const auto t0 = L::madd(L::shuffle_bytes(top, widen_first<L>()), wx_first);
    const auto t1 = L::madd(L::shuffle_bytes(top, widen_second<L>()), wx_second);
    const auto b0 = L::madd(L::shuffle_bytes(bottom, widen_first<L>()), wx_first);
    const auto b1 = L::madd(L::shuffle_bytes(bottom, widen_second<L>()), wx_second);
    return L::pack32(vertical<L>(t0, b0, wy_first), vertical<L>(t1, b1, wy_second));
}

// (255 - f) | f << 16 for fractions f in 32-bit lanes.
template <class L>
__attribute__((always_inline)) inline typename L::reg pair_weights(typename L::reg f)
{
    return L::bits_or(L::sub32(L::c32(255), f), L::template shl32<16>(f));
}

template <class L>
__attribute__((always_inline)) inline typename L::reg fraction(typename L::reg position)
{
    return L::bits_and(L::template shr32<8>(position), L::c32(255));
}

// One register of pixels from their words, gathered in the order
// L::even_odd64 gives: top0 and bottom0 hold pixels 0 1 4 5 8 9 ..., top1
// and bottom1 pixels 2 3 6 7 10 11 ...; so each 128-bit part of a register
// of words holds pixels k and k + 1 of one group of four, whose weights an
// in-part shuffle reaches, and the packed result comes out in pixel order.
// wx and wy are in pixel order.
template <class L>
__attribute__((always_inline)) inline void blend_gathered(unsigned char* out, typename L::reg top0,
    typename L::reg bottom0, typename L::reg top1, typename L::reg bottom1, typename L::reg wx, typename L::reg wy)
{
    const auto low = blend_words<L>(top0, bottom0, L::template shuffle32<0x00>(wx), L::template shuffle32<0x55>(wx),
        L::template shuffle32<0x00>(wy), L::template shuffle32<0x55>(wy));
    const auto high = blend_words<L>(top1, bottom1, L::template shuffle32<0xAA>(wx), L::template shuffle32<0xFF>(wx),
        L::template shuffle32<0xAA>(wy), L::template shuffle32<0xFF>(wy));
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
            L::gather64(top_words, offset1), L::gather64(bottom_words, offset1), pair_weights<L>(fraction<L>(px)),
            fraction<L>(py));
    }
    return first + blocks * n;
}

}  // namespace
}  // namespace paint
