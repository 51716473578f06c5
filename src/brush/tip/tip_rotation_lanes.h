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
//
// The whole tip's rows (rotate_tip_rows) go through the same steps; there a
// row's last step stores a whole register where the row has room for it
// (the lanes past the row's run are 0, as the pixels there are), and the
// pixels outside the runs are cleared with whole registers too.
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
// room (at least count) is how many pixels from out may be written: lanes
// past count give 0 and go out with a whole register where there is room.
template <typename L, typename Mix>
[[gnu::always_inline]] inline void rotate_tip_steps(std::uint16_t* out, const BrushBitmap& source, int count,
                                                    int room, std::int64_t sx, std::int64_t sy, std::int64_t ux,
                                                    std::int64_t uy, Mix mix)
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
        L::store_words(out + i, L::and_(L::template shr<16>(v), byte), room - i >= lanes ? lanes : left);
    }
}

// The bilinear mix from the source's own cells: two 32-bit reads a point.
template <typename L>
auto source_mix(const BrushBitmap& source)
{
    using reg = typename L::reg;
    using mask = typename L::mask;
    const reg stride = L::set1(source.stride), low_word = L::set1(0xFFFF);
    const std::uint16_t* origin = source.row(0);
    return [=](reg cx, reg cy, mask in, reg fx, reg gx, reg fy, reg gy) __attribute__((always_inline)) {
        // Cells outside the source are not read, so their rows may be taken
        // as 32-bit.
        const reg at = L::add(L::mullo(cy, stride), cx);
        const reg top = L::gather(origin, at, in);
        const reg bottom = L::gather(origin, L::add(at, stride), in);
        // The four products of the one-by-one path, grouped by row: the
        // same sum modulo 2^32.
        const reg upper = L::add(L::mullo(gx, L::and_(top, low_word)), L::mullo(fx, L::template shr<16>(top)));
        const reg lower = L::add(L::mullo(gx, L::and_(bottom, low_word)), L::mullo(fx, L::template shr<16>(bottom)));
        return L::add(L::mullo(gy, upper), L::mullo(fy, lower));
    };
}

// The same from the tip's neighbour entries: one read a point gives its four
// cells as bytes.
template <typename L>
auto entries_mix(const tip_neighbours& cells)
{
    using reg = typename L::reg;
    using mask = typename L::mask;
    const reg stride = L::set1(cells.stride), byte = L::set1(255);
    const std::uint32_t* origin = cells.origin();
    return [=](reg cx, reg cy, mask in, reg fx, reg gx, reg fy, reg gy) __attribute__((always_inline)) {
        const reg four = L::gather_entries(origin, L::add(L::mullo(cy, stride), cx), in);
        const reg upper =
            L::add(L::mullo(gx, L::and_(four, byte)), L::mullo(fx, L::and_(L::template shr<8>(four), byte)));
        const reg lower = L::add(L::mullo(gx, L::and_(L::template shr<16>(four), byte)),
                                 L::mullo(fx, L::template shr<24>(four)));
        return L::add(L::mullo(gy, upper), L::mullo(fy, lower));
    };
}

template <typename L>
void rotate_tip_lanes(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                      std::int64_t ux, std::int64_t uy)
{
    rotate_tip_steps<L>(out, source, count, count, sx, sy, ux, uy, source_mix<L>(source));
}

template <typename L>
void rotate_tip_lanes(std::uint16_t* out, const BrushBitmap& source, const tip_neighbours& cells, int count,
                      std::int64_t sx, std::int64_t sy, std::int64_t ux, std::int64_t uy)
{
    rotate_tip_steps<L>(out, source, count, count, sx, sy, ux, uy, entries_mix<L>(cells));
}

// Zeros over pixels [from, to) of a row of w pixels (w at least lanes) in
// whole registers, the last one moved back to end at the row's end where it
// would pass it: it may clear pixels before from as well.
template <typename L>
[[gnu::always_inline]] inline void clear_pixels(std::uint16_t* row, int from, int to, int w)
{
    const typename L::reg zero = L::set1(0);
    for (int i = from; i < to; i += L::lanes)
        L::store_words(row + std::min(i, w - L::lanes), zero, L::lanes);
}

template <typename L, typename Mix>
void rotate_rows_with(BrushBitmap& out, int w, const BrushBitmap& source, const tip_turn& turn, Mix mix)
{
    const tip_row_runs runs(turn, source.size, w);
    for (int j = 0; j < w; ++j) {
        std::uint16_t* row = out.row(j);
        int first = 0, last = 0;
        runs.run(j, first, last);
        const std::int64_t sx = turn.sx + j * turn.vx + first * turn.ux;
        const std::int64_t sy = turn.sy + j * turn.vy + first * turn.uy;
        if (w < L::lanes) {
            std::fill(row, row + first, std::uint16_t(0));
            std::fill(row + last, row + w, std::uint16_t(0));
            rotate_tip_steps<L>(row + first, source, last - first, last - first, sx, sy, turn.ux, turn.uy, mix);
            continue;
        }
        // The clears first: their registers may reach into the run, which
        // the steps then write over; the steps' whole registers past the
        // run are zeros.
        clear_pixels<L>(row, 0, first, w);
        clear_pixels<L>(row, last, w, w);
        rotate_tip_steps<L>(row + first, source, last - first, w - first, sx, sy, turn.ux, turn.uy, mix);
    }
}

template <typename L>
void rotate_tip_rows_lanes(BrushBitmap& out, int w, const BrushBitmap& source, const tip_neighbours* cells,
                           const tip_turn& turn)
{
    if (cells)
        rotate_rows_with<L>(out, w, source, turn, entries_mix<L>(*cells));
    else
        rotate_rows_with<L>(out, w, source, turn, source_mix<L>(source));
}

}  // namespace
}  // namespace paint
