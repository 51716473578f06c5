// The vector forms of rotate_tip_row (tip_rotation.h), written once over a
// lane type. Each instruction set's file raises the processor target to its
// set, defines its lane type and includes this file:
//
//   tip_rotation_avx2.cpp    eight pixels a step
//   tip_rotation_avx512.cpp  sixteen pixels a step
//
// A pixel takes a 32-bit lane: the same arithmetic as the one-by-one path
// (which wraps the same way) while the row's points fit 32 bits, which they
// do for every tip the factory makes; other rows go one by one. A lane type
// L gives, under these names:
//   lanes                      pixels a step
//   reg, mask                  32-bit lanes, and a condition per lane
//   set1 add sub mullo and_    32-bit arithmetic
//   sar<n>, shr<n>             arithmetic and logical shifts right
//   lane_index()               each lane's number
//   inside(cx, cy, n)          the lanes whose cell (cx, cy) lies in the
//                              source of n cells a side or its one-cell
//                              border below: -1 <= cx, cy < n
//   first(m, k)                m's lanes below k (k < lanes)
//   gather(origin, at, m)      the 32 bits at 16-bit index at from origin,
//                              in the lanes of m (0 elsewhere)
//   store_words(out, v, k)     the low 16 bits of the first k lanes of v
//                              (each at most 0xFFFF) to out
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "brush/tip/brush_bitmap.h"
#include "brush/tip/tip_rotation.h"

namespace paint {
namespace {

// True when every point of the row fits a 32-bit lane. The points lie on a
// line, so the row's two ends bound them; lanes past the row's end may wrap,
// but they are neither read nor stored.
bool row_fits_32_bits(int count, std::int64_t sx, std::int64_t sy, std::int64_t ux, std::int64_t uy)
{
    const std::int64_t last = std::max(0, count - 1);
    const auto fits = [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    return fits(sx) && fits(sy) && fits(sx + last * ux) && fits(sy + last * uy);
}

template <typename L>
void rotate_tip_lanes(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                      std::int64_t ux, std::int64_t uy)
{
    using reg = typename L::reg;
    using mask = typename L::mask;
    constexpr int lanes = L::lanes;
    if (count <= 0)
        return;
    if (!row_fits_32_bits(count, sx, sy, ux, uy)) {
        rotate_tip_row_scalar(out, source, count, sx, sy, ux, uy);
        return;
    }
    const reg lane = L::lane_index();
    reg x = L::add(L::set1(std::int32_t(sx)), L::mullo(lane, L::set1(std::int32_t(ux))));
    reg y = L::add(L::set1(std::int32_t(sy)), L::mullo(lane, L::set1(std::int32_t(uy))));
    const reg x_step = L::set1(std::int32_t(ux * lanes)), y_step = L::set1(std::int32_t(uy * lanes));
    const reg stride = L::set1(source.stride), one = L::set1(1);
    const reg byte = L::set1(255), low_word = L::set1(0xFFFF);
    const std::uint16_t* origin = source.row(0);
    for (int i = 0; i < count; i += lanes, x = L::add(x, x_step), y = L::add(y, y_step)) {
        const reg cx = L::sub(L::template sar<16>(x), one);
        const reg cy = L::sub(L::template sar<16>(y), one);
        const int left = count - i;
        mask in = L::inside(cx, cy, source.size);
        if (left < lanes)
            in = L::first(in, left);
        // Cells outside the source are not read, so their rows may be
        // taken as 32-bit.
        const reg at = L::add(L::mullo(cy, stride), cx);
        const reg top = L::gather(origin, at, in);
        const reg bottom = L::gather(origin, L::add(at, stride), in);
        const reg fx = L::and_(L::template sar<8>(x), byte);
        const reg fy = L::and_(L::template sar<8>(y), byte);
        const reg gx = L::sub(byte, fx), gy = L::sub(byte, fy);
        // The four products of the one-by-one path, grouped by row: the
        // same sum modulo 2^32.
        const reg upper = L::add(L::mullo(gx, L::and_(top, low_word)), L::mullo(fx, L::template shr<16>(top)));
        const reg lower = L::add(L::mullo(gx, L::and_(bottom, low_word)), L::mullo(fx, L::template shr<16>(bottom)));
        const reg v = L::add(L::mullo(gy, upper), L::mullo(fy, lower));
        // A point outside gathers four zeros and gives 0.
        L::store_words(out + i, L::and_(L::template shr<16>(v), byte), std::min(left, lanes));
    }
}

}  // namespace
}  // namespace paint
