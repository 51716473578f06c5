// The eight-pixel path of the free-transform kernel, chosen at run time on
// processors with AVX2: the lane code of transform_lanes.h built for that
// set, with the same bytes as the scalar kernel.
//
// A run of sampled pixels keeps every position inside the limits; when the
// limits fit 32 bits, positions are walked in 32-bit lanes, where wrapping
// sums still land on the exact position. A row that does not move down
// reads two fixed source rows, and a row that also steps one whole pixel
// reads them straight, without gathers.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/core/cpu_target.h"
#include "views/transform_kernels.h"

FP_TARGET_BEGIN_AVX2

#include "image/blend/pixel_lanes_avx2.h"
#include "views/transform_lanes.h"

namespace paint {

namespace {

constexpr int edge = 64;

using L = lanes_avx2;

// Four 8-byte words at the cell offsets from four row starts.
inline __m256i words_at(__m256i row, __m128i cell)
{
    const __m256i address = _mm256_add_epi64(row, _mm256_cvtepu32_epi64(cell));
    return _mm256_i64gather_epi64(static_cast<const long long*>(nullptr), address, 1);
}

// The horizontal blends (255 - fx) c0 + fx c1 of eight neighbouring
// pixels' two cells in one source row, from the cells of the first on, less
// 255 * 128 a channel as 16-bit words (one byte multiply-add of the cells
// less 128 by wx, the (255 - fx, fx) byte pairs): pixels 0 1 | 4 5 in low,
// 2 3 | 6 7 in high, each pixel's four channels in order.
struct row_blends {
    __m256i low, high;
};

__attribute__((always_inline)) inline row_blends blend_across(const unsigned char* cells, __m256i wx)
{
    const __m256i flip = _mm256_set1_epi8(-128);
    const __m256i c0 = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells)), flip);
    const __m256i c1 = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + 4)), flip);
    // Each pixel's cells byte by byte: blue of c0, blue of c1, green of c0, ...
    return {_mm256_maddubs_epi16(wx, _mm256_unpacklo_epi8(c0, c1)),
        _mm256_maddubs_epi16(wx, _mm256_unpackhi_epi8(c0, c1))};
}

// ((255 - fy) t + fy b) >> 16 a channel from the blends of the top and the
// bottom row (one register of row_blends each), wy the (255 - fy, fy) word
// pairs: a multiply-add of each channel's two blends, the 255 * 255 * 128
// they lack added back. The register's pixels as 16-bit channels.
__attribute__((always_inline)) inline __m256i blend_down(__m256i top, __m256i bottom, __m256i wy)
{
    const __m256i lacking = _mm256_set1_epi32(255 * 255 * 128);
    const __m256i first =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(top, bottom), wy), lacking), 16);
    const __m256i second =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(top, bottom), wy), lacking), 16);
    return _mm256_packus_epi32(first, second);
}

// Pixels first .. end of a row, all inside the limits, from position (x, y)
// of pixel first; a whole number of eight is done here and the rest left to
// the scalar kernel. Returns the first pixel not done.
int row_avx2(unsigned char* out, std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy, int first, int end,
    tf_rows rows, std::int64_t readable_end)
{
    const int blocks = (end - first) / 8;
    if (blocks == 0)
        return first;
    out += std::size_t(first) * 4;
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const auto step_x = std::uint32_t(sx), step_y = std::uint32_t(sy);
    if (sy == 0) {
        // One pair of source rows and one vertical weight for the whole row.
        const std::int64_t iy = y >> 16;
        const unsigned char* top = rows[iy];
        const unsigned char* bottom = rows[iy + 1];
        if (sx == 65536) {
            // Whole-pixel steps: one horizontal weight, cells read in order.
            const std::int64_t fx = (x >> 8) & 255, fy = (y >> 8) & 255;
            const __m256i wx = _mm256_set1_epi16(short((255 - fx) | fx << 8));
            const __m256i wy = _mm256_set1_epi32(int((255 - fy) | fy << 16));
            const unsigned char* t = top + std::size_t((x >> 16) + 1) * 4;
            const unsigned char* b = bottom + std::size_t((x >> 16) + 1) * 4;
            for (int k = 0; k < blocks; ++k, t += 32, b += 32, out += 32) {
                const row_blends above = blend_across(t, wx), below = blend_across(b, wx);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                    _mm256_packus_epi16(
                        blend_down(above.low, below.low, wy), blend_down(above.high, below.high, wy)));
            }
            return first + blocks * 8;
        }
        __m256i px = _mm256_add_epi32(_mm256_set1_epi32(int(std::uint32_t(x))),
            _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int(step_x))));
        const __m256i py = _mm256_set1_epi32(int(std::uint32_t(y)));
        const __m256i step8 = _mm256_set1_epi32(int(step_x * 8));
        const __m256i four = _mm256_set1_epi32(4);
        const auto* top_words = reinterpret_cast<const long long*>(top);
        const auto* bottom_words = reinterpret_cast<const long long*>(bottom);
        // Steps of at most one pixel (enlarged, or mirrored and enlarged):
        // the columns of eight pixels lie within nine from the lowest, so two
        // plain loads a row and a pick by lane give every cell, where the
        // nine columns are inside the row. Every tile of a 4000 x 4000
        // source at scale 2 on one thread (BM_TileKernel): about 640
        // megapixels per second with gathers, 1000 with the picks.
        const bool windows = sx >= -65536 && sx <= 65536;
        std::int64_t block_x = x;  // the position of the block's first pixel
        for (int k = 0; k < blocks; ++k, out += 32, px = _mm256_add_epi32(px, step8), block_x += sx * 8) {
            const std::int64_t low = std::min(block_x, block_x + sx * 7) >> 16;
            if (windows && low + 9 <= readable_end) {
                const __m256i pick = _mm256_sub_epi32(_mm256_srli_epi32(px, 16), _mm256_set1_epi32(int(low)));
                const unsigned char* t = top + std::size_t(low + 1) * 4;
                const unsigned char* b = bottom + std::size_t(low + 1) * 4;
                const __m256i t0 = _mm256_permutevar8x32_epi32(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t)), pick);
                const __m256i t1 = _mm256_permutevar8x32_epi32(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + 4)), pick);
                const __m256i b0 = _mm256_permutevar8x32_epi32(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)), pick);
                const __m256i b1 = _mm256_permutevar8x32_epi32(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 4)), pick);
                // Words c00 c10 of pixels 0 1 | 4 5 and 2 3 | 6 7: gather order.
                blend_gathered<L>(out, _mm256_unpacklo_epi32(t0, t1), _mm256_unpacklo_epi32(b0, b1),
                    _mm256_unpackhi_epi32(t0, t1), _mm256_unpackhi_epi32(b0, b1), px, py);
                continue;
            }
            const __m256i cell =
                L::even_odd64(_mm256_add_epi32(_mm256_slli_epi32(_mm256_srli_epi32(px, 16), 2), four));
            const __m128i cell0 = _mm256_castsi256_si128(cell), cell1 = _mm256_extracti128_si256(cell, 1);
            blend_gathered<L>(out, _mm256_i32gather_epi64(top_words, cell0, 1),
                _mm256_i32gather_epi64(bottom_words, cell0, 1), _mm256_i32gather_epi64(top_words, cell1, 1),
                _mm256_i32gather_epi64(bottom_words, cell1, 1), px, py);
        }
        return first + blocks * 8;
    }
    __m256i px = _mm256_add_epi32(_mm256_set1_epi32(int(std::uint32_t(x))),
        _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int(step_x))));
    __m256i py = _mm256_add_epi32(_mm256_set1_epi32(int(std::uint32_t(y))),
        _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int(step_y))));
    const __m256i step8x = _mm256_set1_epi32(int(step_x * 8)), step8y = _mm256_set1_epi32(int(step_y * 8));
    const __m256i four = _mm256_set1_epi32(4);
    // Turned: each pixel's two rows come from the row table.
    const auto* row_table = reinterpret_cast<const long long*>(rows);
    const auto* below_table = reinterpret_cast<const long long*>(rows + 1);
    for (int k = 0; k < blocks; ++k, out += 32, px = _mm256_add_epi32(px, step8x), py = _mm256_add_epi32(py, step8y)) {
        const __m256i cell = L::even_odd64(_mm256_add_epi32(_mm256_slli_epi32(_mm256_srli_epi32(px, 16), 2), four));
        const __m256i iy = L::even_odd64(_mm256_srli_epi32(py, 16));
        const __m128i cell0 = _mm256_castsi256_si128(cell), cell1 = _mm256_extracti128_si256(cell, 1);
        const __m128i iy0 = _mm256_castsi256_si128(iy), iy1 = _mm256_extracti128_si256(iy, 1);
        blend_gathered<L>(out, words_at(_mm256_i32gather_epi64(row_table, iy0, 8), cell0),
            words_at(_mm256_i32gather_epi64(below_table, iy0, 8), cell0),
            words_at(_mm256_i32gather_epi64(row_table, iy1, 8), cell1),
            words_at(_mm256_i32gather_epi64(below_table, iy1, 8), cell1), px, py);
    }
    return first + blocks * 8;
}

// Each lane's pixel's two cells in its top row (t0: left, t1: right) and
// in the row below (b0, b1), from the rows top_row .. last_row + 1 read at
// columns low + 1 on: two plain loads of each row and a pick by lane. The
// first row's cells start as every lane's top ones and the second's as its
// bottom ones; each row on replaces them in the lanes whose top row it
// reaches, the top cells by that row's and the bottom ones by the next
// row's. Each row is read once, and one comparison a row serves both (a
// block over three rows: about 20 operations against 40 for a row's cells
// kept by two comparisons of its own).
struct window_cells {
    __m256i t0, t1, b0, b1;
};

inline window_cells pick_window_cells(
    tf_rows rows, std::int64_t low, std::int64_t top_row, std::int64_t last_row, __m256i px, __m256i py)
{
    const __m256i pick = _mm256_sub_epi32(_mm256_srli_epi32(px, 16), _mm256_set1_epi32(int(low)));
    const std::size_t at = std::size_t(low + 1) * 4;
    const auto picked = [&](const unsigned char* cells) {
        return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells)), pick);
    };
    const unsigned char* second = rows[top_row + 1] + at;
    window_cells c{picked(rows[top_row] + at), picked(rows[top_row] + at + 4), picked(second), picked(second + 4)};
    if (top_row == last_row)
        return c;  // one top row for every lane (nearly level rows, mostly)
    // How many rows below the first each lane's top row lies, and the
    // lanes whose top row is reached, less one.
    const __m256i down = _mm256_sub_epi32(_mm256_srli_epi32(py, 16), _mm256_set1_epi32(int(top_row)));
    if (last_row == top_row + 1) {
        // Two top rows, the loop below run once and written out: most
        // blocks of a slightly turned tile that do not lie on one row
        // (turning the preview by 1 to 10 degrees, callgrind: the loop's
        // register copies and set-up took a fifth of the kernel; without
        // them 3.25 -> 2.97 billion instructions, BM_TileKernel at 5
        // degrees 520 -> 461 million, at 30 degrees about the same).
        const __m256i reached = _mm256_cmpgt_epi32(down, _mm256_setzero_si256());
        const unsigned char* third = rows[top_row + 2] + at;
        c.t0 = _mm256_blendv_epi8(c.t0, c.b0, reached);
        c.t1 = _mm256_blendv_epi8(c.t1, c.b1, reached);
        c.b0 = _mm256_blendv_epi8(c.b0, picked(third), reached);
        c.b1 = _mm256_blendv_epi8(c.b1, picked(third + 4), reached);
        return c;
    }
    __m256i passed = _mm256_setzero_si256();
    __m256i w0 = c.b0, w1 = c.b1;  // the cells of row r
    for (std::int64_t r = top_row + 1; r <= last_row; ++r, passed = _mm256_add_epi32(passed, _mm256_set1_epi32(1))) {
        const __m256i reached = _mm256_cmpgt_epi32(down, passed);
        c.t0 = _mm256_blendv_epi8(c.t0, w0, reached);
        c.t1 = _mm256_blendv_epi8(c.t1, w1, reached);
        const unsigned char* next = rows[r + 1] + at;
        w0 = picked(next);
        w1 = picked(next + 4);
        c.b0 = _mm256_blendv_epi8(c.b0, w0, reached);
        c.b1 = _mm256_blendv_epi8(c.b1, w1, reached);
    }
    return c;
}

// Pixels first .. end of a turned row whose steps move at most one pixel
// across and one down, all inside the limits, from position (x, y) of pixel
// first; the blocks of eight whose cells lie inside the rows are done here.
// The cells of a block's eight pixels then lie within nine columns and
// within the rows from the highest pixel's to one below the lowest's, every
// one of them read: two plain loads of each such row and a pick by lane
// give each pixel that row's two cells, kept where the row is the pixel's
// top or its bottom one. Plain loads instead of gathers: gathers are slow
// on many processors. Returns the first pixel not done.
int turned_windows_run(unsigned char* out, std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy,
    int first, int end, tf_rows rows, std::int64_t readable_end)
{
    const int blocks = (end - first) / 8;
    out += std::size_t(first) * 4;
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const auto step_x = std::uint32_t(sx), step_y = std::uint32_t(sy);
    __m256i px = _mm256_add_epi32(_mm256_set1_epi32(int(std::uint32_t(x))),
        _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int(step_x))));
    __m256i py = _mm256_add_epi32(_mm256_set1_epi32(int(std::uint32_t(y))),
        _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int(step_y))));
    const __m256i step8x = _mm256_set1_epi32(int(step_x * 8)), step8y = _mm256_set1_epi32(int(step_y * 8));
    // The block's first pixel's position, and how far its others reach
    // from it.
    std::int64_t bx = x, by = y;
    const std::int64_t reach_x0 = std::min<std::int64_t>(0, sx * 7);
    const std::int64_t reach_y0 = std::min<std::int64_t>(0, sy * 7), reach_y1 = std::max<std::int64_t>(0, sy * 7);
    int k = 0;
    for (; k < blocks;
         ++k, out += 32, px = _mm256_add_epi32(px, step8x), py = _mm256_add_epi32(py, step8y), bx += sx * 8, by += sy * 8) {
        const std::int64_t low = (bx + reach_x0) >> 16;
        if (low + 9 > readable_end)
            break;
        const std::int64_t top_row = (by + reach_y0) >> 16, last_row = (by + reach_y1) >> 16;
        const window_cells c = pick_window_cells(rows, low, top_row, last_row, px, py);
        // Words c00 c10 of pixels 0 1 | 4 5 and 2 3 | 6 7: gather order.
        blend_gathered<L>(out, _mm256_unpacklo_epi32(c.t0, c.t1), _mm256_unpacklo_epi32(c.b0, c.b1),
            _mm256_unpackhi_epi32(c.t0, c.t1), _mm256_unpackhi_epi32(c.b0, c.b1), px, py);
    }
    return first + k * 8;
}

// Blocks of eight pixels over `height` rows of the tile, 8 / height pixels
// of each, for turned rows stepping at most one pixel each way, all inside
// the limits: as turned_windows_run, the rows a block's pixels lie over
// read one after the other, but a block spread over rows as well as along
// them lies over fewer source rows (at 30 degrees, four pixels of two rows
// over about four and a half rows against five and a half for eight of
// one). The block's cells then lie within 8 / height - 1 + height - 1
// columns from the lowest, inside the nine two loads give. Every tile of a
// 4000 x 4000 source at 30 degrees on one thread (BM_TileKernel, a machine
// loaded with other work): 105-125 ms a pass with rows of eight, 97-111
// with blocks of two rows (AVX-512: 80-96 with rows of sixteen, 54-63
// with blocks of four rows). Returns the first pixel not done in any of
// the rows.
template <int height>
int turned_blocks_run(unsigned char* out, std::int64_t x, std::int64_t y, const tf_walk& walk, int first, int end,
    tf_rows rows, std::int64_t readable_end)
{
    constexpr int width = 8 / height;
    const std::int64_t sx = walk.xsx, sy = walk.xsy, dx = walk.ysx, dy = walk.ysy;
    const int blocks = (end - first) / width;
    out += std::size_t(first) * 4;
    // Lane k is pixel k % width of the block's row k / width.
    const __m256i along = _mm256_setr_epi32(0, 1 % width, 2 % width, 3 % width, 4 % width, 5 % width, 6 % width,
        7 % width);
    const __m256i down = _mm256_setr_epi32(0, 1 / width, 2 / width, 3 / width, 4 / width, 5 / width, 6 / width,
        7 / width);
    __m256i px = _mm256_add_epi32(_mm256_set1_epi32(int(std::uint32_t(x))),
        _mm256_add_epi32(_mm256_mullo_epi32(along, _mm256_set1_epi32(int(std::uint32_t(sx)))),
            _mm256_mullo_epi32(down, _mm256_set1_epi32(int(std::uint32_t(dx))))));
    __m256i py = _mm256_add_epi32(_mm256_set1_epi32(int(std::uint32_t(y))),
        _mm256_add_epi32(_mm256_mullo_epi32(along, _mm256_set1_epi32(int(std::uint32_t(sy)))),
            _mm256_mullo_epi32(down, _mm256_set1_epi32(int(std::uint32_t(dy))))));
    const __m256i block_x = _mm256_set1_epi32(int(std::uint32_t(sx) * width));
    const __m256i block_y = _mm256_set1_epi32(int(std::uint32_t(sy) * width));
    // The block's corner pixels bound its positions.
    const std::int64_t ax = sx * (width - 1), ay = sy * (width - 1), bx = dx * (height - 1), by = dy * (height - 1);
    const std::int64_t reach_x0 = std::min<std::int64_t>(0, ax) + std::min<std::int64_t>(0, bx);
    const std::int64_t reach_y0 = std::min<std::int64_t>(0, ay) + std::min<std::int64_t>(0, by);
    const std::int64_t reach_y1 = std::max<std::int64_t>(0, ay) + std::max<std::int64_t>(0, by);
    int k = 0;
    for (; k < blocks; ++k, out += 4 * width, px = _mm256_add_epi32(px, block_x), py = _mm256_add_epi32(py, block_y)) {
        const std::int64_t cx = x + sx * width * k, cy = y + sy * width * k;
        const std::int64_t low = (cx + reach_x0) >> 16;
        if (low + 9 > readable_end)
            break;
        const std::int64_t top_row = (cy + reach_y0) >> 16, last_row = (cy + reach_y1) >> 16;
        const window_cells c = pick_window_cells(rows, low, top_row, last_row, px, py);
        alignas(32) unsigned char block[32];
        blend_gathered<L>(block, _mm256_unpacklo_epi32(c.t0, c.t1), _mm256_unpacklo_epi32(c.b0, c.b1),
            _mm256_unpackhi_epi32(c.t0, c.t1), _mm256_unpackhi_epi32(c.b0, c.b1), px, py);
        for (int g = 0; g < height; ++g)
            std::memcpy(out + std::size_t(g) * edge * 4, block + g * width * 4, std::size_t(width) * 4);
    }
    return first + k * width;
}

// The cells the tile to the right of this one reads (the tile a row of
// tiles usually renders next), asked into the second-level cache a share
// at each row of this tile. The reads of a tile jump from row to row of the
// source, so without this nearly every one waits for memory: a 4000 x 4000
// source on one thread rendered at 116 megapixels per second without it and
// 290 with it at 30 degrees (476 and 915 at 0).
// (The prefetch loop is forced inline into the kernel's own loops: a call to
// a function doing only prefetches counts as free of effects and is dropped.)
struct next_tile_cells {
    explicit next_tile_cells(const tf_walk& walk)
    {
        tf_walk next = walk;
        next.x += walk.xsx * edge;
        next.y += walk.xsy * edge;
        const tf_cells cells = tf_walk_cells(next);
        if (cells.empty)
            return;
        // Cell x + 1 of a row is picture column x.
        first_row = cells.first_row;
        row_count = cells.last_row + 1 - first_row;
        first_byte = std::size_t(cells.first_column + 1) * 4;
        end_byte = std::size_t(cells.last_column + 2) * 4;
        // A far-reaching scale would ask for more than the cache holds.
        constexpr std::int64_t most_lines = 2048;
        if (row_count * std::int64_t((end_byte - first_byte) / 64 + 1) > most_lines)
            row_count = 0;
    }

    std::int64_t first_row = 0, row_count = 0;
    std::size_t first_byte = 0, end_byte = 0;
};

// The next tile's share of prefetches at row j of this one.
__attribute__((always_inline)) inline void ask_for_next_tile(const next_tile_cells& next, tf_rows rows, int j)
{
    const std::int64_t share_end = next.first_row + next.row_count * (j + 1) / edge;
    for (std::int64_t r = next.first_row + next.row_count * j / edge; r < share_end; ++r) {
        const unsigned char* row = rows[r];
        for (std::size_t b = next.first_byte; b < next.end_byte; b += 64)
            _mm_prefetch(reinterpret_cast<const char*>(row + b), _MM_HINT_T1);
        _mm_prefetch(reinterpret_cast<const char*>(row + next.end_byte - 1), _MM_HINT_T1);
    }
}

// A tile that steps one whole pixel across and one whole row down, unturned
// (a plain drag at scale 1): every row inside the limits reads the same
// columns with the same weights, from the source row below the one the row
// above it started on, so all of them share one run of pixels. Going down
// the tile eight pixels across at a time, each source row's horizontal
// blend is worked out once, as the bottom of one row and the top of the
// next: half the horizontal work of the straight rows of row_avx2, the same
// bytes. Every tile of a 4000 x 4000 source at scale 1, unturned, on one
// thread (BM_TileKernel, a loaded machine): 730-800 megapixels per second
// row by row, 960-1100 so (a fifth fewer instructions); the blends of
// blend_across and blend_down, a byte multiply-add a row and one word
// multiply-add a channel, took the pass (callgrind, FP_ISA=avx2) from 172
// to 136 million instructions against 32-bit products. Kept out of line:
// inlined, it cost the other tiles' paths a tenth of a per cent more
// instructions.
__attribute__((noinline)) void whole_steps_down(
    unsigned char* pixels, const tf_walk& walk, tf_rows rows, const next_tile_cells& next)
{
    // The rows do not move across, so each row's run is the one run across
    // the limit on x where the row is inside the limit on y, and none
    // elsewhere (the rows inside are one run of rows): the run is solved
    // once for the tile (solved for every row, it took a ninth of the
    // walk's instructions).
    const tf_span across = tf_row_span(walk.x, 0, walk.xsx, 0, walk.limit_x, 1, edge);
    tf_span spans[edge];
    int j0 = edge, j1 = 0;
    for (int j = 0; j < edge; ++j) {
        spans[j] = std::uint64_t(walk.y + walk.ysy * j) < walk.limit_y ? across : tf_span{};
        if (spans[j].first < spans[j].end) {
            j0 = std::min(j0, j);
            j1 = j + 1;
        }
    }
    // Most rows of most tiles are sampled whole: the calls are made only
    // for what is outside (two calls of nothing a row took 7 % of the
    // processor time of a plain drag's preview step, perf, FP_ISA=avx2).
    for (int j = 0; j < edge; ++j) {
        unsigned char* out = pixels + std::size_t(j) * edge * 4;
        if (spans[j].first > 0)
            std::memset(out, 0, std::size_t(spans[j].first) * 4);
        if (spans[j].end < edge)
            std::memset(out + std::size_t(spans[j].end) * 4, 0, std::size_t(edge - spans[j].end) * 4);
    }
    int asked = 0;  // rows whose share of the next tile's prefetches is asked
    if (j0 < j1) {
        const int first = spans[j0].first, end = spans[j0].end, blocks = (end - first) / 8;
        const std::int64_t x = walk.x + walk.xsx * first, y = walk.y + walk.ysy * j0;
        const std::int64_t fx = (x >> 8) & 255, fy = (y >> 8) & 255;
        const __m256i wx = _mm256_set1_epi16(short((255 - fx) | fx << 8));
        const __m256i wy = _mm256_set1_epi32(int((255 - fy) | fy << 16));
        const std::int64_t top_row = y >> 16;
        const std::size_t cells = std::size_t((x >> 16) + 1) * 4;
        for (int k = 0; k < blocks; ++k) {
            // A share of the prefetches at each column of blocks.
            for (const int until = edge * (k + 1) / blocks; asked < until; ++asked)
                ask_for_next_tile(next, rows, asked);
            const std::size_t at = cells + std::size_t(k) * 32;
            unsigned char* out = pixels + std::size_t(j0) * edge * 4 + std::size_t(first + 8 * k) * 4;
            row_blends top = blend_across(rows[top_row] + at, wx);
            for (int j = j0; j < j1; ++j, out += edge * 4) {
                const row_blends bottom = blend_across(rows[top_row + (j - j0) + 1] + at, wx);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                    _mm256_packus_epi16(blend_down(top.low, bottom.low, wy), blend_down(top.high, bottom.high, wy)));
                top = bottom;
            }
        }
        // Rows of a whole number of eight are done (most rows of most tiles).
        const int done = first + blocks * 8;
        for (int j = j0; j < j1 && done < end; ++j)
            transform_row_scalar(pixels + std::size_t(j) * edge * 4, walk.x + walk.ysx * j + walk.xsx * done,
                walk.y + walk.ysy * j + walk.xsy * done, walk.xsx, walk.xsy, done, end, rows);
    }
    for (; asked < edge; ++asked)
        ask_for_next_tile(next, rows, asked);
}

}  // namespace

void transform_tile_avx2(unsigned char* pixels, const tf_walk& walk, tf_rows rows)
{
    tf_wider_runs own;
    own.blocks2 = turned_blocks_run<2>;
    own.blocks4 = turned_blocks_run<4>;
    own.pixels_per_block = 8;
    transform_tile_avx2_with(pixels, walk, rows, own);
}

void transform_tile_avx2_with(unsigned char* pixels, const tf_walk& walk, tf_rows rows, const tf_wider_runs& wider)
{
    // Every sampled position is below its limit; with limits of at most 2^31
    // the positions, cell offsets and row numbers all fit 32-bit lanes.
    // Pictures of at most 30000 pixels a side always do; this is a guard.
    constexpr std::uint64_t lane_limit = std::uint64_t(1) << 31;
    if (walk.limit_x > lane_limit || walk.limit_y > lane_limit) {
        transform_tile_scalar(pixels, walk, rows);
        return;
    }
    const next_tile_cells next(walk);
    if (walk.xsx == 65536 && walk.xsy == 0 && walk.ysx == 0 && walk.ysy == 65536) {
        whole_steps_down(pixels, walk, rows, next);
        return;
    }
    // Samples read up to column limit_x >> 16; a row holds at least one
    // column more (its cells reach the next whole tile, plus one).
    const std::int64_t readable_end = std::int64_t(walk.limit_x >> 16) + 2;
    // Turned by steps of at most a pixel each way: an enlarged or unscaled
    // tile.
    const bool turned_windows = walk.xsy != 0 && walk.xsx >= -65536 && walk.xsx <= 65536 && walk.xsy >= -65536
        && walk.xsy <= 65536;
    tf_even_rows even;
    if (walk.xsy != 0) {
        const tf_cells cells = tf_walk_cells(walk);
        if (!cells.empty)
            even = tf_find_even_rows(rows, cells.first_row, cells.last_row, std::size_t(cells.last_column + 2) * 4);
    }
    // Such a tile whose rows step down steeply goes in blocks over two or
    // four of its rows at a time, where the walk from row to row stays
    // within a pixel too.
    int group = 1;
    tf_block_run blocks = nullptr;
    if (turned_windows && wider.pixels_per_block > 0 && walk.ysx >= -65536 && walk.ysx <= 65536
        && walk.ysy >= -65536 && walk.ysy <= 65536) {
        group = tf_block_rows(walk, wider.pixels_per_block);
        blocks = group == 2 ? wider.blocks2 : group == 4 ? wider.blocks4 : nullptr;
        if (!blocks)
            group = 1;
    }
    // Pixels from .. to of row j, all inside the limits: turned by small
    // steps, the windows (the wider kernel's first); over evenly spaced
    // rows the wider kernel first where it has one, then eight pixels at a
    // time; then one at a time.
    const auto finish_row = [&](int j, int from, int to) {
        if (from >= to)
            return;
        const std::int64_t x = walk.x + walk.ysx * j, y = walk.y + walk.ysy * j;
        unsigned char* out = pixels + std::size_t(j) * edge * 4;
        int done = from;
        // Each run that leaves nothing ends the row (most rows inside the
        // picture end after the first).
        if (turned_windows) {
            if (wider.windows)
                done = wider.windows(out, x + walk.xsx * done, y + walk.xsy * done, walk.xsx, walk.xsy, done, to,
                    rows, readable_end);
            done = turned_windows_run(out, x + walk.xsx * done, y + walk.xsy * done, walk.xsx, walk.xsy, done, to,
                rows, readable_end);
            if (done == to)
                return;
        }
        if (even.even) {
            if (wider.even)
                done = wider.even(out, x + walk.xsx * done, y + walk.xsy * done, walk.xsx, walk.xsy, done, to, even);
            done = even_rows_run<L>(out, x + walk.xsx * done, y + walk.xsy * done, walk.xsx, walk.xsy, done, to,
                even);
            if (done == to)
                return;
        }
        done = row_avx2(out, x + walk.xsx * done, y + walk.xsy * done, walk.xsx, walk.xsy, done, to, rows,
            readable_end);
        transform_row_scalar(out, x + walk.xsx * done, y + walk.xsy * done, walk.xsx, walk.xsy, done, to, rows);
    };
    // Positions move in straight lines across and down the tile, so with
    // its four corner pixels inside the limits every pixel is, and no row
    // needs its run solved (solving it was a twentieth of a turned tile's
    // instructions).
    const auto inside = [&](int i, int j) {
        return std::uint64_t(walk.x + walk.xsx * i + walk.ysx * j) < walk.limit_x
            && std::uint64_t(walk.y + walk.xsy * i + walk.ysy * j) < walk.limit_y;
    };
    const bool all_inside = inside(0, 0) && inside(edge - 1, 0) && inside(0, edge - 1) && inside(edge - 1, edge - 1);
    if (all_inside && turned_windows && group == 1) {
        // Row by row through the windows straight away (the wider kernel's
        // first), the rest of a row (where its cells reach the end of the
        // source rows) as any row's: most tiles of a slightly turned preview
        // (the general row's set-up was a tenth of their instructions).
        for (int j = 0; j < edge; ++j) {
            ask_for_next_tile(next, rows, j);
            const std::int64_t x = walk.x + walk.ysx * j, y = walk.y + walk.ysy * j;
            unsigned char* out = pixels + std::size_t(j) * edge * 4;
            int done = 0;
            if (wider.windows)
                done = wider.windows(out, x, y, walk.xsx, walk.xsy, 0, edge, rows, readable_end);
            done = turned_windows_run(out, x + walk.xsx * done, y + walk.xsy * done, walk.xsx, walk.xsy, done, edge,
                rows, readable_end);
            if (done < edge)
                finish_row(j, done, edge);
        }
        return;
    }
    for (int j0 = 0; j0 < edge; j0 += group) {
        tf_span spans[4];
        int common_first = 0, common_end = edge;
        for (int g = 0; g < group; ++g) {
            const int j = j0 + g;
            ask_for_next_tile(next, rows, j);
            const std::int64_t x = walk.x + walk.ysx * j, y = walk.y + walk.ysy * j;
            unsigned char* out = pixels + std::size_t(j) * edge * 4;
            const tf_span span =
                all_inside ? tf_span{0, edge} : tf_row_span(x, y, walk.xsx, walk.xsy, walk.limit_x, walk.limit_y, edge);
            if (span.first > 0)
                std::memset(out, 0, std::size_t(span.first) * 4);
            if (span.end < edge)
                std::memset(out + std::size_t(span.end) * 4, 0, std::size_t(edge - span.end) * 4);
            spans[g] = span;
            common_first = std::max(common_first, span.first);
            common_end = std::min(common_end, span.end);
        }
        int block_end = common_first;
        if (blocks && common_first < common_end)
            block_end = blocks(pixels + std::size_t(j0) * edge * 4, walk.x + walk.ysx * j0 + walk.xsx * common_first,
                walk.y + walk.ysy * j0 + walk.xsy * common_first, walk, common_first, common_end, rows,
                readable_end);
        for (int g = 0; g < group; ++g) {
            if (block_end == common_first) {
                finish_row(j0 + g, spans[g].first, spans[g].end);
                continue;
            }
            finish_row(j0 + g, spans[g].first, common_first);
            finish_row(j0 + g, block_end, spans[g].end);
        }
    }
}

}  // namespace paint

FP_TARGET_END
