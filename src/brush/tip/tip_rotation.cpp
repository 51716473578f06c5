/*
 * Samples a turned tip from its source, choosing by current_dab_path at each call between AVX-512,
 * AVX2 and the scalar code held here. For a whole tip, tip_row_runs is set up once from the turn
 * and gives each row the stretch that may meet the source; that stretch is sampled and the pixels
 * on both sides become 0. tip_neighbours packs a source's cells beforehand for the vector paths.
 * The entries are a copy, so they have to be made again after the source's cells change.
 */
#include "brush/tip/tip_rotation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "brush/kernels/dab_kernels.h"
#include "brush/tip/brush_bitmap.h"

namespace paint {

void rotate_tip_row(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                    std::int64_t ux, std::int64_t uy)
{
    const dab_path path = current_dab_path();
    if (path >= dab_path::avx512)
        rotate_tip_row_avx512(out, source, count, sx, sy, ux, uy);
    else if (path == dab_path::avx2)
        rotate_tip_row_avx2(out, source, count, sx, sy, ux, uy);
    else
        rotate_tip_row_scalar(out, source, count, sx, sy, ux, uy);
}

// The scalar branch drops cells and reads source. The vector branches need source too: a row whose
// points leave 32 bits is sampled from it one pixel at a time.
void rotate_tip_row(std::uint16_t* out, const BrushBitmap& source, const tip_neighbours& cells, int count,
                    std::int64_t sx, std::int64_t sy, std::int64_t ux, std::int64_t uy)
{
    const dab_path path = current_dab_path();
    if (path >= dab_path::avx512)
        rotate_tip_row_avx512(out, source, cells, count, sx, sy, ux, uy);
    else if (path == dab_path::avx2)
        rotate_tip_row_avx2(out, source, cells, count, sx, sy, ux, uy);
    else
        rotate_tip_row_scalar(out, source, count, sx, sy, ux, uy);
}

void rotate_tip_rows(BrushBitmap& out, int w, const BrushBitmap& source, const tip_neighbours* cells,
                     const tip_turn& turn)
{
    const dab_path path = current_dab_path();
    if (path >= dab_path::avx512)
        rotate_tip_rows_avx512(out, w, source, cells, turn);
    else if (path == dab_path::avx2)
        rotate_tip_rows_avx2(out, w, source, cells, turn);
    else
        rotate_tip_rows_scalar(out, w, source, turn);
}

void rotate_tip_rows_scalar(BrushBitmap& out, int w, const BrushBitmap& source, const tip_turn& turn)
{
    const tip_row_runs runs(turn, source.size, w);
    for (int j = 0; j < w; ++j) {
        std::uint16_t* row = out.row(j);
        // An empty run comes back as first == last == w, so the fill before it clears the whole
        // row and the sampler gets a count of 0.
        int first = 0, last = 0;
        runs.run(j, first, last);
        std::fill(row, row + first, std::uint16_t(0));
        // Both coordinates skip ahead by first steps, so each pixel keeps the point it would have
        // had counting from pixel 0.
        rotate_tip_row_scalar(row + first, source, last - first, turn.sx + j * turn.vx + first * turn.ux,
                              turn.sy + j * turn.vy + first * turn.uy, turn.ux, turn.uy);
        std::fill(row + last, row + w, std::uint16_t(0));
    }
}

tip_row_runs::axis tip_row_runs::make_axis(std::int64_t start, std::int64_t u, std::int64_t v, std::int64_t limit)
{
    axis a;
    a.start = start;
    a.row_step = v;
    a.limit = limit;
    a.flat = u == 0;
    if (!a.flat) {
        // Solves start + j v + i u = 0 and = limit for i. With start 131072, u 65536, v 32768 and
        // limit 262144, row 0 runs from -2 to 2 and the slope is -0.5, so row 2 runs from -3 to 1.
        // A negative u swaps the two ends, which bound() puts in order.
        const auto step = static_cast<double>(u);
        a.from = static_cast<double>(-start) / step;
        a.to = static_cast<double>(limit - start) / step;
        a.slope = static_cast<double>(-v) / step;
    }
    return a;
}

tip_row_runs::tip_row_runs(const tip_turn& turn, int n, int w_) : w(w_)
{
    // A cell number is the coordinate's whole part less one and may be -1 to n - 1, so the whole
    // part may be 0 to n. For n = 4 the limit is 5 << 16.
    const std::int64_t limit = static_cast<std::int64_t>(n + 1) << 16;
    x = make_axis(turn.sx, turn.ux, turn.vx, limit);
    y = make_axis(turn.sy, turn.uy, turn.vy, limit);
}

bool tip_neighbours::make(const BrushBitmap& source)
{
    // Cleared first, so a failed make leaves size 0 even where an earlier one had succeeded.
    size = 0;
    const int n = source.size;
    if (n <= 0)
        return false;
    stride = n + 1;
    entries.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(stride));
    std::uint32_t any = 0;
    // Reads cells -1 to n in both directions, so the source needs its border on all four sides.
    for (int y = -1; y < n; ++y) {
        const std::uint16_t* top = source.row(y);
        const std::uint16_t* bottom = source.row(y + 1);
        std::uint32_t* entry = entries.data() + static_cast<std::ptrdiff_t>(y + 1) * stride + 1;
        for (int x = -1; x < n; ++x) {
            const std::uint32_t a = top[x], b = top[x + 1], c = bottom[x], d = bottom[x + 1];
            // A bit above the low eight in one cell survives the OR, so a single test after the
            // loops covers the whole tip.
            any |= a | b | c | d;
            // Cells 1, 2, 3 and 4 pack to 0x04030201.
            entry[x] = a | b << 8 | c << 16 | d << 24;
        }
    }
    // A larger cell would spill into its neighbours' bytes.
    if (any > 255)
        return false;
    size = n;
    return true;
}

void rotate_tip_row_scalar(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                           std::int64_t ux, std::int64_t uy)
{
    const int n = source.size;
    for (int i = 0; i < count; ++i, sx += ux, sy += uy) {
        // The shift rounds towards minus infinity: sx = -1 gives cell -2, which is outside, while
        // sx = 0 gives the border cell -1.
        std::int64_t cx = (sx >> 16) - 1;
        std::int64_t cy = (sy >> 16) - 1;
        if (cx < -1 || cx >= n || cy < -1 || cy >= n) {
            out[i] = 0;
            continue;
        }
        std::uint32_t fxb = static_cast<std::uint32_t>((sx >> 8) & 255);
        std::uint32_t fyb = static_cast<std::uint32_t>((sy >> 8) & 255);
        const std::uint16_t* top = source.row(static_cast<int>(cy)) + cx;
        const std::uint16_t* bottom = top + source.stride;
        // The four weights add up to 255 x 255 = 65025, not 65536, so a point amid cells of 255
        // gives 16581375 >> 16 = 253. The vector paths keep these weights to match.
        std::uint32_t v = (255 - fxb) * (255 - fyb) * top[0] + fxb * (255 - fyb) * top[1] +
                          (255 - fxb) * fyb * bottom[0] + fxb * fyb * bottom[1];
        out[i] = static_cast<std::uint16_t>((v >> 16) & 255);
    }
}

}  // namespace paint
