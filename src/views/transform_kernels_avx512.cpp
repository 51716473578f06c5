// The sixteen-pixel run of the free-transform kernel for turned rows over
// evenly spaced source rows, chosen at run time on processors with
// AVX-512: the lane code of transform_lanes.h built for that set, with the
// same bytes as the scalar kernel; the rest of each tile is the AVX2
// kernel's.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/core/cpu.h"
#include "platform/core/cpu_target.h"
#include "views/transform_kernels.h"

FP_TARGET_BEGIN_AVX512

#include "image/blend/pixel_lanes_avx512.h"
#include "views/transform_lanes.h"

namespace paint {

namespace {

// Each lane's pixel's two cells in its top row (t0: left, t1: right) and
// in the row below (b0, b1), from the rows top_row .. last_row + 1 read at
// columns low + 1 on: two plain loads of each row and a pick by lane. As in
// the AVX2 kernel, the first row's cells start as every lane's top ones and
// the second's as its bottom ones, and each row on replaces them where the
// lanes' top row reaches it, by that row's and the next row's: each row
// read once, and one comparison a row for both.
struct window_cells {
    __m512i t0, t1, b0, b1;
};

inline window_cells pick_window_cells(
    tf_rows rows, std::int64_t low, std::int64_t top_row, std::int64_t last_row, __m512i px, __m512i py)
{
    const __m512i pick = _mm512_sub_epi32(_mm512_srli_epi32(px, 16), _mm512_set1_epi32(int(low)));
    const std::size_t at = std::size_t(low + 1) * 4;
    const unsigned char* first = rows[top_row] + at;
    __m512i w0 = _mm512_loadu_si512(rows[top_row + 1] + at), w1 = _mm512_loadu_si512(rows[top_row + 1] + at + 4);
    window_cells c{_mm512_permutexvar_epi32(pick, _mm512_loadu_si512(first)),
        _mm512_permutexvar_epi32(pick, _mm512_loadu_si512(first + 4)), _mm512_permutexvar_epi32(pick, w0),
        _mm512_permutexvar_epi32(pick, w1)};
    if (top_row == last_row)
        return c;  // one top row for every lane
    // How many rows below the first each lane's top row lies.
    const __m512i down = _mm512_sub_epi32(_mm512_srli_epi32(py, 16), _mm512_set1_epi32(int(top_row)));
    __m512i passed = _mm512_setzero_si512();
    for (std::int64_t r = top_row + 1; r <= last_row; ++r, passed = _mm512_add_epi32(passed, _mm512_set1_epi32(1))) {
        const __mmask16 reached = _mm512_cmpgt_epi32_mask(down, passed);
        c.t0 = _mm512_mask_permutexvar_epi32(c.t0, reached, pick, w0);
        c.t1 = _mm512_mask_permutexvar_epi32(c.t1, reached, pick, w1);
        const unsigned char* next = rows[r + 1] + at;
        w0 = _mm512_loadu_si512(next);
        w1 = _mm512_loadu_si512(next + 4);
        c.b0 = _mm512_mask_permutexvar_epi32(c.b0, reached, pick, w0);
        c.b1 = _mm512_mask_permutexvar_epi32(c.b1, reached, pick, w1);
    }
    return c;
}

// The sixteen-pixel form of the AVX2 kernel's windows for turned rows that
// step at most one pixel each way: a block's cells lie within seventeen
// columns, and each row they lie in is read with two plain loads, its
// cells picked by lane into the pixels whose top or bottom row it is.
int turned_windows_run16(unsigned char* out, std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy,
    int first, int end, tf_rows rows, std::int64_t readable_end)
{
    using L = lanes_avx512;
    constexpr int n = L::pixels;
    const int blocks = (end - first) / n;
    out += std::size_t(first) * 4;
    const auto step_x = std::uint32_t(sx), step_y = std::uint32_t(sy);
    __m512i px = L::add32(L::c32(int(std::uint32_t(x))), L::mul32(L::lane_numbers(), L::c32(int(step_x))));
    __m512i py = L::add32(L::c32(int(std::uint32_t(y))), L::mul32(L::lane_numbers(), L::c32(int(step_y))));
    const __m512i block_x = L::c32(int(step_x * n)), block_y = L::c32(int(step_y * n));
    // The block's first pixel's position, and how far its others reach
    // from it.
    std::int64_t bx = x, by = y;
    const std::int64_t reach_x0 = std::min<std::int64_t>(0, sx * (n - 1));
    const std::int64_t reach_y0 = std::min<std::int64_t>(0, sy * (n - 1));
    const std::int64_t reach_y1 = std::max<std::int64_t>(0, sy * (n - 1));
    int k = 0;
    for (; k < blocks;
         ++k, out += 4 * n, px = L::add32(px, block_x), py = L::add32(py, block_y), bx += sx * n, by += sy * n) {
        const std::int64_t low = (bx + reach_x0) >> 16;
        if (low + n + 1 > readable_end)
            break;
        const std::int64_t top_row = (by + reach_y0) >> 16, last_row = (by + reach_y1) >> 16;
        const window_cells c = pick_window_cells(rows, low, top_row, last_row, px, py);
        // Words c00 c10 of pixels 0 1 | 4 5 | ... and 2 3 | 6 7 | ...: gather order.
        blend_gathered<L>(out, _mm512_unpacklo_epi32(c.t0, c.t1), _mm512_unpacklo_epi32(c.b0, c.b1),
            _mm512_unpackhi_epi32(c.t0, c.t1), _mm512_unpackhi_epi32(c.b0, c.b1), px, py);
    }
    return first + k * n;
}

// The sixteen-pixel form of the AVX2 kernel's blocks over several rows of
// the tile: 16 / height pixels of each of `height` rows, whose cells lie
// within the seventeen columns two loads give.
template <int height>
int turned_blocks_run16(unsigned char* out, std::int64_t x, std::int64_t y, const tf_walk& walk, int first, int end,
    tf_rows rows, std::int64_t readable_end)
{
    using L = lanes_avx512;
    constexpr int width = 16 / height;
    const std::int64_t sx = walk.xsx, sy = walk.xsy, dx = walk.ysx, dy = walk.ysy;
    const int blocks = (end - first) / width;
    out += std::size_t(first) * 4;
    // Lane k is pixel k % width of the block's row k / width.
    const __m512i lanes = L::lane_numbers();
    const __m512i along = _mm512_and_si512(lanes, _mm512_set1_epi32(width - 1));
    const __m512i down = _mm512_srli_epi32(lanes, width == 8 ? 3 : 2);
    __m512i px = _mm512_add_epi32(_mm512_set1_epi32(int(std::uint32_t(x))),
        _mm512_add_epi32(_mm512_mullo_epi32(along, _mm512_set1_epi32(int(std::uint32_t(sx)))),
            _mm512_mullo_epi32(down, _mm512_set1_epi32(int(std::uint32_t(dx))))));
    __m512i py = _mm512_add_epi32(_mm512_set1_epi32(int(std::uint32_t(y))),
        _mm512_add_epi32(_mm512_mullo_epi32(along, _mm512_set1_epi32(int(std::uint32_t(sy)))),
            _mm512_mullo_epi32(down, _mm512_set1_epi32(int(std::uint32_t(dy))))));
    const __m512i block_x = _mm512_set1_epi32(int(std::uint32_t(sx) * width));
    const __m512i block_y = _mm512_set1_epi32(int(std::uint32_t(sy) * width));
    // The block's corner pixels bound its positions.
    const std::int64_t ax = sx * (width - 1), ay = sy * (width - 1), bx = dx * (height - 1), by = dy * (height - 1);
    const std::int64_t reach_x0 = std::min<std::int64_t>(0, ax) + std::min<std::int64_t>(0, bx);
    const std::int64_t reach_y0 = std::min<std::int64_t>(0, ay) + std::min<std::int64_t>(0, by);
    const std::int64_t reach_y1 = std::max<std::int64_t>(0, ay) + std::max<std::int64_t>(0, by);
    int k = 0;
    for (; k < blocks; ++k, out += 4 * width, px = _mm512_add_epi32(px, block_x), py = _mm512_add_epi32(py, block_y)) {
        const std::int64_t cx = x + sx * width * k, cy = y + sy * width * k;
        const std::int64_t low = (cx + reach_x0) >> 16;
        if (low + 17 > readable_end)
            break;
        const std::int64_t top_row = (cy + reach_y0) >> 16, last_row = (cy + reach_y1) >> 16;
        const window_cells c = pick_window_cells(rows, low, top_row, last_row, px, py);
        alignas(64) unsigned char block[64];
        blend_gathered<L>(block, _mm512_unpacklo_epi32(c.t0, c.t1), _mm512_unpacklo_epi32(c.b0, c.b1),
            _mm512_unpackhi_epi32(c.t0, c.t1), _mm512_unpackhi_epi32(c.b0, c.b1), px, py);
        for (int g = 0; g < height; ++g)
            std::memcpy(out + std::size_t(g) * 64 * 4, block + g * width * 4, std::size_t(width) * 4);
    }
    return first + k * width;
}

}  // namespace

void transform_tile_avx512(unsigned char* pixels, const tf_walk& walk, tf_rows rows)
{
    tf_wider_runs wider;
    wider.even = even_rows_run<lanes_avx512>;
    wider.windows = turned_windows_run16;
    wider.blocks2 = turned_blocks_run16<2>;
    wider.blocks4 = turned_blocks_run16<4>;
    wider.pixels_per_block = 16;
    transform_tile_avx2_with(pixels, walk, rows, wider);
}

}  // namespace paint

FP_TARGET_END

namespace paint {

bool avx512_transform_available() { return kernel_instruction_set() >= instruction_set::avx512; }

}  // namespace paint
