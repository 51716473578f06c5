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
//   gather_entries(origin, at, m)  the 32-bit entries at index at from
//                              origin, in the lanes of m (0 elsewhere)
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

// The row's steps of lanes pixels: mix(cx, cy, in, fx, gx, fy, gy) gives
// the bilinear sum of the lanes in (0 elsewhere) for the cells (cx, cy) and
// the fractions fx, fy (gx = 255 - fx, gy = 255 - fy).
template <typename L, typename Mix>
void rotate_tip_steps(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                      std::int64_t ux, std::int64_t uy, Mix mix)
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
    const reg one = L::set1(1), byte = L::set1(255);
    for (int i = 0; i < count; i += lanes, x = L::add(x, x_step), y = L::add(y, y_step)) {
        const reg cx = L::sub(L::template sar<16>(x), one);
        const reg cy = L::sub(L::template sar<16>(y), one);
        const int left = count - i;
        mask in = L::inside(cx, cy, source.size);
        if (left < lanes)
            in = L::first(in, left);
        const reg fx = L::and_(L::template sar<8>(x), byte);
        const reg fy = L::and_(L::template sar<8>(y), byte);
        const reg v = mix(cx, cy, in, fx, L::sub(byte, fx), fy, L::sub(byte, fy));
        // A point outside reads four zeros and gives 0.
        L::store_words(out + i, L::and_(L::template shr<16>(v), byte), std::min(left, lanes));
    }
}

template <typename L>
void rotate_tip_lanes(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                      std::int64_t ux, std::int64_t uy)
{
    using reg = typename L::reg;
    using mask = typename L::mask;
    const reg stride = L::set1(source.stride), low_word = L::set1(0xFFFF);
    const std::uint16_t* origin = source.row(0);
    rotate_tip_steps<L>(out, source, count, sx, sy, ux, uy,
                        [&](reg cx, reg cy, mask in, reg fx, reg gx, reg fy, reg gy) {
                            // Cells outside the source are not read, so their
                            // rows may be taken as 32-bit.
                            const reg at = L::add(L::mullo(cy, stride), cx);
                            const reg top = L::gather(origin, at, in);
                            const reg bottom = L::gather(origin, L::add(at, stride), in);
                            // The four products of the one-by-one path,
                            // grouped by row: the same sum modulo 2^32.
                            const reg upper = L::add(L::mullo(gx, L::and_(top, low_word)),
                                                     L::mullo(fx, L::template shr<16>(top)));
                            const reg lower = L::add(L::mullo(gx, L::and_(bottom, low_word)),
                                                     L::mullo(fx, L::template shr<16>(bottom)));
                            return L::add(L::mullo(gy, upper), L::mullo(fy, lower));
                        });
}

// The same from the tip's neighbour entries: one read a pixel gives its four
// cells as bytes.
template <typename L>
void rotate_tip_lanes(std::uint16_t* out, const BrushBitmap& source, const tip_neighbours& cells, int count,
                      std::int64_t sx, std::int64_t sy, std::int64_t ux, std::int64_t uy)
{
    using reg = typename L::reg;
    using mask = typename L::mask;
    const reg stride = L::set1(cells.stride), byte = L::set1(255);
    const std::uint32_t* origin = cells.origin();
    rotate_tip_steps<L>(out, source, count, sx, sy, ux, uy,
                        [&](reg cx, reg cy, mask in, reg fx, reg gx, reg fy, reg gy) {
                            const reg four = L::gather_entries(origin, L::add(L::mullo(cy, stride), cx), in);
                            const reg upper = L::add(L::mullo(gx, L::and_(four, byte)),
                                                     L::mullo(fx, L::and_(L::template shr<8>(four), byte)));
                            const reg lower = L::add(L::mullo(gx, L::and_(L::template shr<16>(four), byte)),
                                                     L::mullo(fx, L::template shr<24>(four)));
                            return L::add(L::mullo(gy, upper), L::mullo(fy, lower));
                        });
}

}  // namespace
}  // namespace paint
