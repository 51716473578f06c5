// One row of a turned tip: each output pixel samples the source tip at a
// point that moves by (ux, uy) per pixel, in 16.16 fixed point, and takes
// its four neighbours' bilinear mix with 8-bit fractions. Points whose cell
// lies outside the source (and its one-pixel border) give 0.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace paint {

class BrushBitmap;

// A tip's cells as bytes, each beside its right, lower and lower-right
// neighbours, so that one 32-bit read gives a point's four samples: entry
// (x, y), x and y from -1 to size - 1, holds cell (x, y) in its low byte,
// then (x + 1, y), (x, y + 1) and (x + 1, y + 1). Only a tip whose cells are
// all at most 255 (every tip the factory makes) has them.
struct tip_neighbours {
    // Fills the entries from source, whose border is cleared; false, with
    // size 0, where a cell is above 255.
    bool make(const BrushBitmap& source);
    // Entry (0, 0); entry (x, y) lies y * stride + x from it.
    const std::uint32_t* origin() const { return entries.data() + stride + 1; }

    int size = 0;    // the tip's n; 0 while there are no entries
    int stride = 0;  // n + 1
    std::vector<std::uint32_t> entries;
};

// The points a turned tip's rows sample, in 16.16 fixed point: row j's
// first pixel at (sx + j vx, sy + j vy), each next one (ux, uy) further.
struct tip_turn {
    std::int64_t sx = 0, sy = 0, ux = 0, uy = 0, vx = 0, vy = 0;
};

// Where each row of a turned tip may meet the source: a row's points lie
// inside the source (or on its border) only within [first, last), found
// from the row's ends and widened by a pixel for rounding. The bounds move
// along the rows by a fixed step, so each row's take two additions instead
// of the divisions they took worked out row by row.
class tip_row_runs {
public:
    // Rows of w pixels over a source of n cells a side.
    tip_row_runs(const tip_turn& turn, int n, int w);
    // Row j's run; first == last == w where it meets nothing. (Inlined into
    // the rows' loops: as a call it was a twentieth of a turned tip.)
    [[gnu::always_inline]] void run(int j, int& first, int& last) const
    {
        double lo = 0;
        double hi = w;
        bool none = false;
        bound(x, j, lo, hi, none);
        bound(y, j, lo, hi, none);
        // A row whose bounds cross by less than a pixel is taken all the
        // same: rounding may have crossed them over a point on both edges.
        if (none || lo > hi + 1) {
            first = last = w;
            return;
        }
        // lo is at least 0, where truncating is flooring; hi truncated and
        // moved on by three reaches at least two past its ceiling.
        first = std::max(0, static_cast<int>(lo) - 1);
        last = std::min(w, static_cast<int>(hi) + 3);
    }

private:
    // One axis: inside while 0 <= start + j v + i u < limit.
    struct axis {
        std::int64_t start = 0, row_step = 0, limit = 0;
        bool flat = false;   // u == 0: the row is inside whole or not at all
        double from = 0;     // the bound at i where the axis enters, row 0
        double to = 0;       // and where it leaves
        double slope = 0;    // both bounds' move a row
    };
    static axis make_axis(std::int64_t start, std::int64_t u, std::int64_t v, std::int64_t limit);
    [[gnu::always_inline]] static void bound(const axis& a, int j, double& lo, double& hi, bool& none)
    {
        if (a.flat) {
            const std::int64_t at = a.start + j * a.row_step;
            none = none || at < 0 || at >= a.limit;
            return;
        }
        // The row's bounds differ from those worked out from its own start
        // by rounding alone, far below the pixel the run is widened by.
        const double from = a.from + j * a.slope;
        const double to = a.to + j * a.slope;
        lo = std::max(lo, std::min(from, to));
        hi = std::min(hi, std::max(from, to));
    }
    axis x, y;
    int w = 0;
};

// count pixels from the point (sx, sy); the widest path the dab kernels take
// (current_dab_path).
void rotate_tip_row(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                    std::int64_t ux, std::int64_t uy);

// The same values from the tip's neighbour entries (made from source): one
// read a pixel where AVX2 or AVX-512 is the widest path.
void rotate_tip_row(std::uint16_t* out, const BrushBitmap& source, const tip_neighbours& cells, int count,
                    std::int64_t sx, std::int64_t sy, std::int64_t ux, std::int64_t uy);

// The paths, the same values on every input: one pixel after another, eight
// at a time (processors with AVX2) and sixteen (with AVX-512), in 32-bit
// lanes while the row's points fit them.
void rotate_tip_row_scalar(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                           std::int64_t ux, std::int64_t uy);
void rotate_tip_row_avx2(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                         std::int64_t ux, std::int64_t uy);
void rotate_tip_row_avx512(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                           std::int64_t ux, std::int64_t uy);
// The vector paths from the neighbour entries (a source with cells of at
// most 255 and its entries).
void rotate_tip_row_avx2(std::uint16_t* out, const BrushBitmap& source, const tip_neighbours& cells, int count,
                         std::int64_t sx, std::int64_t sy, std::int64_t ux, std::int64_t uy);
void rotate_tip_row_avx512(std::uint16_t* out, const BrushBitmap& source, const tip_neighbours& cells, int count,
                           std::int64_t sx, std::int64_t sy, std::int64_t ux, std::int64_t uy);

// A whole turned tip: rows 0 .. w - 1 of out, w pixels each, as
// rotate_tip_row makes them from turn's points (every pixel outside the
// runs of tip_row_runs 0), on the widest path the dab kernels take; from
// cells (the source's neighbour entries) where given and that path is AVX2
// or AVX-512.
void rotate_tip_rows(BrushBitmap& out, int w, const BrushBitmap& source, const tip_neighbours* cells,
                     const tip_turn& turn);
// The paths: one row after another through rotate_tip_row_scalar, and the
// vector ones (from cells where given).
void rotate_tip_rows_scalar(BrushBitmap& out, int w, const BrushBitmap& source, const tip_turn& turn);
void rotate_tip_rows_avx2(BrushBitmap& out, int w, const BrushBitmap& source, const tip_neighbours* cells,
                          const tip_turn& turn);
void rotate_tip_rows_avx512(BrushBitmap& out, int w, const BrushBitmap& source, const tip_neighbours* cells,
                            const tip_turn& turn);

}  // namespace paint
