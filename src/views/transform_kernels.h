// The sampling kernels of the free-transform preview: one floating tile of
// 64 x 64 pixels at a time, walked in 16.16 fixed point from a start
// position with one step per pixel along a row and one per row. A sample
// inside the lifted pixels is the integer bilinear blend of its four
// neighbours; one outside is 0, 0, 0, 0.
//
// The scalar kernel reads like the formula; the AVX2 kernel (eight pixels
// at a time) and the AVX-512 one (sixteen on turned rows), chosen at run
// time, give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace paint {

// One tile's walk. A position (x, y) is sampled when x < limit_x and
// y < limit_y as unsigned numbers, which leaves room for the second column
// and row of the blend.
struct tf_walk {
    std::int64_t x = 0, y = 0;      // the first pixel
    std::int64_t xsx = 0, xsy = 0;  // per pixel along a row
    std::int64_t ysx = 0, ysy = 0;  // per row
    std::uint64_t limit_x = 0, limit_y = 0;
};

// rows[y] is lifted row y, whose first cell is column -1 (rows[-1] and the
// row below the last exist); four bytes a cell.
using tf_rows = const unsigned char* const*;

// The sampled pixels of one row of n: from the first to one before the
// second, every position is inside the limits and every other is outside
// (positions move in a straight line, so the inside ones are one run).
struct tf_span {
    int first = 0, end = 0;
};
tf_span tf_row_span(std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy, std::uint64_t limit_x,
    std::uint64_t limit_y, int n);

// The picture pixels a tile's walk can read: columns and rows from the
// smallest position inside the limits to one past the largest (its corner
// pixels bound it, as positions move in straight lines). Empty when no
// position is inside.
struct tf_cells {
    bool empty = true;
    std::int64_t first_column = 0, last_column = 0, first_row = 0, last_row = 0;
};
tf_cells tf_walk_cells(const tf_walk& walk);

// Whether rows first to last (two or more) of a row table lie one fixed
// distance apart in memory, so a cell is found by computed offset from the
// first without the table: cell x + 1 of row r is at
// first + (r - first_row) stride + 4 x + 4. Each row is its own allocation,
// so this holds only where the allocator happened to lay them out so (it
// usually does for rows made one after another); even is false otherwise,
// and when some offset into the range (bytes read of each row) would not
// fit 31 bits.
struct tf_even_rows {
    bool even = false;
    const unsigned char* first = nullptr;
    std::int64_t first_row = 0;
    std::int32_t stride = 0;
};
tf_even_rows tf_find_even_rows(tf_rows rows, std::int64_t first_row, std::int64_t last_row, std::size_t bytes);

using tf_tile_kernel = void (*)(unsigned char* pixels, const tf_walk& walk, tf_rows rows);

// 64 x 64 pixels of 4 bytes, rows 256 bytes apart.
void transform_tile_scalar(unsigned char* pixels, const tf_walk& walk, tf_rows rows);
// The same bytes eight pixels at a time; only on processors with AVX2.
// Walks whose positions need more than 32 bits go to the scalar kernel.
void transform_tile_avx2(unsigned char* pixels, const tf_walk& walk, tf_rows rows);
// The same bytes sixteen pixels at a time where a turned tile reads evenly
// spaced rows (the rest as the AVX2 kernel); only on processors with
// AVX-512 (foundation and byte-and-word instructions).
void transform_tile_avx512(unsigned char* pixels, const tf_walk& walk, tf_rows rows);
bool avx512_transform_available();
// The fastest kernel on this processor.
tf_tile_kernel transform_tile_kernel();

// The AVX2 kernel handing each turned row over evenly spaced source rows
// first to a wider run, which does what it can of pixels first .. end from
// position (x, y) of pixel first and gives the first pixel it left.
using tf_turned_run = int (*)(unsigned char* out, std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy,
    int first, int end, const tf_even_rows& even);
// The same for turned rows stepping at most one pixel each way, over any
// rows; cells before column readable_end may be read.
using tf_windows_run = int (*)(unsigned char* out, std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy,
    int first, int end, tf_rows rows, std::int64_t readable_end);
// The same for blocks of pixels over several rows of the tile at once:
// out is the first row's pixel 0, the rows below follow 256 bytes apart;
// (x, y) is the position of the first row's pixel first. Every row of the
// block is inside the limits from first to end.
using tf_block_run = int (*)(unsigned char* out, std::int64_t x, std::int64_t y, const tf_walk& walk, int first,
    int end, tf_rows rows, std::int64_t readable_end);
// A wider kernel's runs, each null where it has none: blocks2 and blocks4
// take blocks of 2 and 4 rows of pixels_per_block / 2 and / 4 pixels.
struct tf_wider_runs {
    tf_turned_run even = nullptr;
    tf_windows_run windows = nullptr;
    tf_block_run blocks2 = nullptr, blocks4 = nullptr;
    int pixels_per_block = 0;
};
void transform_tile_avx2_with(unsigned char* pixels, const tf_walk& walk, tf_rows rows, const tf_wider_runs& wider);

// How many rows of the tile a turned walk stepping at most one pixel each
// way is taken at a time (1, 2 or 4) in blocks of n pixels: the shape
// whose pixels lie over the fewest source rows, as each block reads every
// row from its highest pixel's to one below its lowest's.
int tf_block_rows(const tf_walk& walk, int n);

// The samples of one row from first to end, all inside the limits, from
// position (x, y) of pixel first; the scalar reference the AVX2 kernel
// finishes its rows with.
void transform_row_scalar(unsigned char* out, std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy,
    int first, int end, tf_rows rows);

}  // namespace paint
