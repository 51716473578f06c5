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
//   store_high_words(out, v, k)  the high 16 bits of the first k lanes of
//                              v to out
//   zero_width, store_zeros(out)  zeros to the zero_width pixels from out
//                              (twice lanes: one register of 16-bit words)
//   max_u(a, b)                the unsigned maximum of each lane
//   at_most(a, n)              the lanes where a <= n, unsigned
//   bytes(pattern)             a shuffle picking each lane's bytes by
//                              pattern's (the lane's byte number, or 0x80
//                              for a zero), low byte first
//   shuffle(v, s)              v's bytes picked so
//   madd(a, b)                 each lane's two 16-bit products added
//   xor_                       bitwise exclusive or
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
// but they are not read, and where they are stored they hold 0.
bool row_fits_32_bits(int count, std::int64_t sx, std::int64_t sy, std::int64_t ux, std::int64_t uy)
{
    const std::int64_t last = std::max(0, count - 1);
    const auto fits = [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    return fits(sx) && fits(sy) && fits(sx + last * ux) && fits(sy + last * uy);
}

// True when every point of a whole turned tip's w rows of w pixels fits a
// 32-bit lane: the points are linear in the pixel and the row, so the four
// corners bound them, and every row's run lies among them. Each row then
// goes without its own check (a call a row, a twelfth of a 68-pixel turned
// tip's instructions).
bool rows_fit_32_bits(const tip_turn& turn, int w)
{
    const std::int64_t last = std::max(0, w - 1);
    return row_fits_32_bits(w, turn.sx, turn.sy, turn.ux, turn.uy) &&
           row_fits_32_bits(w, turn.sx + last * turn.vx, turn.sy + last * turn.vy, turn.ux, turn.uy);
}

// The row's steps of lanes pixels: mix(cx, cy, in, fx, gx, fy, gy) gives
// the bilinear sum of the lanes in (0 elsewhere) for the cells (cx, cy) and
// the fractions fx, fy (gx = 255 - fx, gy = 255 - fy).
// room (at least count) is how many pixels from out may be written: lanes
// past count give 0 and go out with a whole register where there is room.
// fits: the row's points are known to fit 32-bit lanes.
template <typename L, typename Mix>
[[gnu::always_inline]] inline void rotate_tip_steps(std::uint16_t* out, const BrushBitmap& source, int count,
                                                    int room, std::int64_t sx, std::int64_t sy, std::int64_t ux,
                                                    std::int64_t uy, Mix mix, bool fits = false)
{
    using reg = typename L::reg;
    using mask = typename L::mask;
    constexpr int lanes = L::lanes;
    if (count <= 0)
        return;
    if (!fits && !row_fits_32_bits(count, sx, sy, ux, uy)) {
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

template <typename L>
void rotate_tip_lanes(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                      std::int64_t ux, std::int64_t uy)
{
    rotate_tip_steps<L>(out, source, count, count, sx, sy, ux, uy, source_mix<L>(source));
}

// The steps from the tip's neighbour entries (made from source), as
// rotate_tip_steps takes them: one read a point gives its four cells as
// bytes. Each lane's point (x, y) lies in the source or its border while
// 0 <= x >> 16 <= n in both axes, one unsigned comparison of the larger;
// entry (x >> 16 - 1, y >> 16 - 1) is then the one at (x >> 16, y >> 16)
// from the entries' start. The bytes a, b (upper row) and c, d (lower) mix
// by rows first, two 16-bit products added each: gy a + fy c and
// gy b + fy d, then gx and fx weigh those; every sum is exact (below
// 255^3), so it is the one-by-one path's value, whose high half it gives.
template <typename L>
[[gnu::always_inline]] inline void rotate_entries_steps(std::uint16_t* out, const BrushBitmap& source,
                                                        const tip_neighbours& cells, int count, int room,
                                                        std::int64_t sx, std::int64_t sy, std::int64_t ux,
                                                        std::int64_t uy, bool fits = false)
{
    using reg = typename L::reg;
    using mask = typename L::mask;
    constexpr int lanes = L::lanes;
    if (count <= 0)
        return;
    if (!fits && !row_fits_32_bits(count, sx, sy, ux, uy)) {
        rotate_tip_row_scalar(out, source, count, sx, sy, ux, uy);
        return;
    }
    const reg lane = L::lane_index();
    reg x = L::add(L::set1(std::int32_t(sx)), L::mullo(lane, L::set1(std::int32_t(ux))));
    reg y = L::add(L::set1(std::int32_t(sy)), L::mullo(lane, L::set1(std::int32_t(uy))));
    const reg x_step = L::set1(std::int32_t(ux * lanes)), y_step = L::set1(std::int32_t(uy * lanes));
    const reg n = L::set1(cells.size), stride = L::set1(cells.stride), byte = L::set1(255);
    // Bytes by number: a, c and b, d as 16-bit pairs; a coordinate's
    // fraction byte (its second) alone and twice.
    const reg upper_left_lower = L::bytes(0x80028000u), upper_right_lower = L::bytes(0x80038001u);
    const reg fraction = L::bytes(0x80808001u), fraction_twice = L::bytes(0x80018001u);
    const std::uint32_t* first_entry = cells.entries.data();
    // The point's sum, its value in the high half, in the lanes of in (0
    // elsewhere).
    const auto value = [&](mask in) __attribute__((always_inline)) {
        const reg four = L::gather_entries(first_entry, L::add(L::mullo(L::template sar<16>(y), stride),
                                                               L::template sar<16>(x)), in);
        // gy and fy (gy = 255 - fy, the same as 255 ^ fy) as a 16-bit pair.
        const reg down = L::xor_(L::shuffle(y, fraction_twice), byte);
        const reg lefts = L::madd(L::shuffle(four, upper_left_lower), down);
        const reg rights = L::madd(L::shuffle(four, upper_right_lower), down);
        const reg fx = L::shuffle(x, fraction);
        // A point outside reads four zeros and gives 0.
        return L::add(L::mullo(L::xor_(fx, byte), lefts), L::mullo(fx, rights));
    };
    const auto on_tip = [&]() __attribute__((always_inline)) {
        return L::at_most(L::max_u(L::template sar<16>(x), L::template sar<16>(y)), n);
    };
    // The whole steps, then the row's last lanes with those past it 0.
    int i = 0;
    for (; i + lanes <= count; i += lanes, x = L::add(x, x_step), y = L::add(y, y_step))
        L::store_high_words(out + i, value(on_tip()), lanes);
    if (i < count) {
        const int left = count - i;
        L::store_high_words(out + i, value(L::first(on_tip(), left)), room - i >= lanes ? lanes : left);
    }
}

template <typename L>
void rotate_tip_lanes(std::uint16_t* out, const BrushBitmap& source, const tip_neighbours& cells, int count,
                      std::int64_t sx, std::int64_t sy, std::int64_t ux, std::int64_t uy)
{
    rotate_entries_steps<L>(out, source, cells, count, count, sx, sy, ux, uy);
}

// Zeros over pixels [from, to) of a row of w pixels (w at least lanes) in
// whole registers, the last one moved back to end at the row's end where it
// would pass it: it may clear pixels before from as well. Rows of at least
// zero_width pixels take registers of that many 16-bit words.
template <typename L>
[[gnu::always_inline]] inline void clear_pixels(std::uint16_t* row, int from, int to, int w)
{
    if (w >= L::zero_width) {
        for (int i = from; i < to; i += L::zero_width)
            L::store_zeros(row + std::min(i, w - L::zero_width));
        return;
    }
    const typename L::reg zero = L::set1(0);
    for (int i = from; i < to; i += L::lanes)
        L::store_words(row + std::min(i, w - L::lanes), zero, L::lanes);
}

// steps(out, count, room, sx, sy) makes a row's run as rotate_tip_steps.
template <typename L, typename Steps>
void rotate_rows_with(BrushBitmap& out, int w, const BrushBitmap& source, const tip_turn& turn, Steps steps)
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
            steps(row + first, last - first, last - first, sx, sy);
            continue;
        }
        // The clears first: their registers may reach into the run, which
        // the steps then write over; the steps' whole registers past the
        // run are zeros.
        clear_pixels<L>(row, 0, first, w);
        clear_pixels<L>(row, last, w, w);
        steps(row + first, last - first, w - first, sx, sy);
    }
}

template <typename L>
void rotate_tip_rows_lanes(BrushBitmap& out, int w, const BrushBitmap& source, const tip_neighbours* cells,
                           const tip_turn& turn)
{
    const std::int64_t ux = turn.ux, uy = turn.uy;
    const bool fits = rows_fit_32_bits(turn, w);
    if (cells) {
        rotate_rows_with<L>(out, w, source, turn,
                            [&](std::uint16_t* row, int count, int room, std::int64_t sx, std::int64_t sy)
                                __attribute__((always_inline)) {
                                    rotate_entries_steps<L>(row, source, *cells, count, room, sx, sy, ux, uy, fits);
                                });
    } else {
        const auto mix = source_mix<L>(source);
        rotate_rows_with<L>(out, w, source, turn,
                            [&](std::uint16_t* row, int count, int room, std::int64_t sx, std::int64_t sy)
                                __attribute__((always_inline)) {
                                    rotate_tip_steps<L>(row, source, count, room, sx, sy, ux, uy, mix, fits);
                                });
    }
}

}  // namespace
}  // namespace paint
