// The vector paths of the computed opacity weights (alpha_tables.h),
// written once over a lane type (pixel_lanes.h) and built per instruction
// set: alpha_tables.cpp for SSE2, alpha_tables_avx2.cpp for AVX2.
//
// out[k] = alpha[k * stride] * opacity / 255, one register of bytes (four
// values a pixel of the lane type) at a time, for strides 1 and 4; the
// last values of a run go to the next narrower path. The quotient is the
// high half of one 16-bit multiply by opacity_multiplier (alpha_tables.h)
// below opacity 255, which leaves every value as it is.
#pragma once

#include <cstddef>

#include "image/blend/alpha_tables.h"

namespace paint {
namespace {

using scale_alpha_fn = void (*)(int opacity, unsigned char* out, const unsigned char* alpha, int stride, int count);

template <class L>
void scale_alpha_lanes(int opacity, unsigned char* out, const unsigned char* alpha, int stride, int count,
    scale_alpha_fn rest)
{
    using reg = typename L::reg;
    constexpr int group = 4 * L::pixels;  // values a register of bytes holds
    const bool full = opacity == 255;
    const reg factor = L::c16(static_cast<short>(opacity_multiplier(full ? 0 : opacity)));
    const auto scaled = [&](reg values) { return full ? values : L::mulhi(values, factor); };
    int k = 0;
    if (stride == 4) {
        // The values of four registers of pixels, one in each 32-bit lane.
        // The run's first group loads from its first alpha and so ends 3
        // bytes past its last alpha, inside the next pixel: it is taken
        // only when the run has one more. Every later group loads from 3
        // bytes before its first alpha (a byte of the run) to its last
        // alpha and shifts the alpha down.
        const auto narrowed = [&](reg a0, reg a1, reg a2, reg a3) {
            L::store(out + k, L::parts_in_order(L::pack(scaled(L::pack32(a0, a1)), scaled(L::pack32(a2, a3)))));
        };
        constexpr int bytes = 4 * L::pixels;  // the bytes of one register of pixels
        if (count >= group + 1) {
            const reg low_byte = L::c32(0xFF);
            narrowed(L::bits_and(L::load(alpha), low_byte), L::bits_and(L::load(alpha + bytes), low_byte),
                L::bits_and(L::load(alpha + 2 * bytes), low_byte), L::bits_and(L::load(alpha + 3 * bytes), low_byte));
            for (k = group; k + group <= count; k += group) {
                const unsigned char* a = alpha + 4 * k - 3;
                narrowed(L::template shr32<24>(L::load(a)), L::template shr32<24>(L::load(a + bytes)),
                    L::template shr32<24>(L::load(a + 2 * bytes)), L::template shr32<24>(L::load(a + 3 * bytes)));
            }
        }
    } else if (stride == 1) {
        for (; k + group <= count; k += group) {
            const reg a = L::load(alpha + k);
            L::store(out + k, L::pack(scaled(L::low_half(a)), scaled(L::high_half(a))));
        }
    }
    if (k < count)
        rest(opacity, out + k, alpha + std::size_t(k) * std::size_t(stride), stride, count - k);
}

}  // namespace
}  // namespace paint
