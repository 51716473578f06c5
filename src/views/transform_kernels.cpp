#include "views/transform_kernels.h"

#include <algorithm>
#include <cstring>

#include "image/blend/composite_kernels.h"

namespace paint {

namespace {

constexpr int edge = 64;

}  // namespace

namespace {

// The pixels i of 0 .. n - 1 whose position p + s i along one axis lies in
// 0 .. limit - 1, as lo .. hi (empty when lo > hi): solved for i in whole
// numbers, wide enough that no product or sum can overflow.
void axis_run(std::int64_t p, std::int64_t s, std::uint64_t limit, int n, int& lo, int& hi)
{
    using wide = __int128;
    const wide top = wide(limit) - 1;  // the last position inside
    if (s == 0) {
        if (p < 0 || wide(p) > top)
            lo = n, hi = -1;
        return;
    }
    // floor and ceiling of a / b for b > 0.
    const auto floor_div = [](wide a, wide b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const auto ceil_div = [&](wide a, wide b) { return -floor_div(-a, b); };
    wide first, last;
    if (s > 0) {
        first = ceil_div(-wide(p), s);      // p + s i >= 0
        last = floor_div(top - wide(p), s);  // p + s i <= top
    } else {
        first = ceil_div(wide(p) - top, -wide(s));
        last = floor_div(wide(p), -wide(s));
    }
    if (first > lo)
        lo = first > n ? n : int(first);
    if (last < hi)
        hi = last < -1 ? -1 : int(last);
}

}  // namespace

tf_span tf_row_span(std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy, std::uint64_t limit_x,
    std::uint64_t limit_y, int n)
{
    // Each limit keeps one run of a straight walk, so their common part is
    // one run too: each is solved for its ends rather than walked pixel by
    // pixel (the walk from both ends took a twentieth of the kernel's time
    // over tiles at the content's edges); a row inside at both ends is
    // wholly inside, and needs no division.
    if (n <= 0)
        return {};
    // Most rows lie wholly inside: both ends inside, and so every pixel.
    const auto inside = [&](std::int64_t i) {
        return std::uint64_t(x + sx * i) < limit_x && std::uint64_t(y + sy * i) < limit_y;
    };
    if (inside(0) && inside(n - 1))
        return {0, n};
    int lo = 0, hi = n - 1;
    axis_run(x, sx, limit_x, n, lo, hi);
    axis_run(y, sy, limit_y, n, lo, hi);
    if (lo > hi)
        return {};
    return {lo, hi + 1};
}

tf_cells tf_walk_cells(const tf_walk& walk)
{
    std::int64_t x0 = walk.x, x1 = walk.x, y0 = walk.y, y1 = walk.y;
    for (int k = 1; k < 4; ++k) {
        const std::int64_t x = walk.x + walk.xsx * (edge - 1) * (k & 1) + walk.ysx * (edge - 1) * (k >> 1);
        const std::int64_t y = walk.y + walk.xsy * (edge - 1) * (k & 1) + walk.ysy * (edge - 1) * (k >> 1);
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    const auto lx = std::int64_t(walk.limit_x), ly = std::int64_t(walk.limit_y);
    tf_cells cells;
    if (x1 < 0 || y1 < 0 || x0 >= lx || y0 >= ly)
        return cells;
    cells.empty = false;
    cells.first_column = std::max<std::int64_t>(x0, 0) >> 16;
    cells.last_column = (std::min(x1, lx - 1) >> 16) + 1;
    cells.first_row = std::max<std::int64_t>(y0, 0) >> 16;
    cells.last_row = (std::min(y1, ly - 1) >> 16) + 1;
    return cells;
}

int tf_block_rows(const tf_walk& walk, int n)
{
    // The rows a block's pixels spread over, as a sum of steps down: n - 1
    // steps along a row, or fewer along a row and some from row to row.
    const std::int64_t along = walk.xsy < 0 ? -walk.xsy : walk.xsy, down = walk.ysy < 0 ? -walk.ysy : walk.ysy;
    int best = 1;
    std::int64_t least = along * (n - 1);
    for (int rows : {2, 4}) {
        const std::int64_t spread = along * (n / rows - 1) + down * (rows - 1);
        if (spread < least) {
            least = spread;
            best = rows;
        }
    }
    return best;
}

tf_even_rows tf_find_even_rows(tf_rows rows, std::int64_t first_row, std::int64_t last_row, std::size_t bytes)
{
    tf_even_rows found;
    if (last_row <= first_row)
        return found;
    const auto address = [&](std::int64_t r) { return reinterpret_cast<std::uintptr_t>(rows[r]); };
    // Distances are taken as wrapping differences of addresses, so rows laid
    // out downwards give a negative stride.
    const auto stride = std::int64_t(address(first_row + 1) - address(first_row));
    constexpr std::int64_t lane_limit = std::int64_t(1) << 31;
    const std::int64_t magnitude = stride < 0 ? -stride : stride;
    if (magnitude >= lane_limit || std::int64_t(bytes) >= lane_limit
        || (last_row - first_row) * magnitude >= lane_limit - std::int64_t(bytes))
        return found;
    for (std::int64_t r = first_row + 1; r <= last_row; ++r)
        if (std::int64_t(address(r) - address(r - 1)) != stride)
            return found;
    found.even = true;
    found.first = rows[first_row];
    found.first_row = first_row;
    found.stride = std::int32_t(stride);
    return found;
}

void transform_row_scalar(unsigned char* out, std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy,
    int first, int end, tf_rows rows)
{
    out += std::size_t(first) * 4;
    for (int i = first; i < end; ++i, x += sx, y += sy, out += 4) {
        const unsigned fx = unsigned(x >> 8) & 255, fy = unsigned(y >> 8) & 255;
        const std::size_t cell = std::size_t((x >> 16) + 1) * 4;
        const std::int64_t iy = y >> 16;
        const unsigned char* c00 = rows[iy] + cell;
        const unsigned char* c01 = rows[iy + 1] + cell;
        const unsigned w00 = (255 - fx) * (255 - fy), w10 = fx * (255 - fy);
        const unsigned w01 = (255 - fx) * fy, w11 = fx * fy;
        for (int k = 0; k < 4; ++k)
            out[k] = static_cast<unsigned char>((w00 * c00[k] + w10 * c00[k + 4] + w01 * c01[k] + w11 * c01[k + 4]) >> 16);
    }
}

void transform_tile_scalar(unsigned char* pixels, const tf_walk& walk, tf_rows rows)
{
    for (int j = 0; j < edge; ++j) {
        const std::int64_t x = walk.x + walk.ysx * j, y = walk.y + walk.ysy * j;
        unsigned char* out = pixels + std::size_t(j) * edge * 4;
        const tf_span span = tf_row_span(x, y, walk.xsx, walk.xsy, walk.limit_x, walk.limit_y, edge);
        std::memset(out, 0, std::size_t(span.first) * 4);
        std::memset(out + std::size_t(span.end) * 4, 0, std::size_t(edge - span.end) * 4);
        transform_row_scalar(out, x + walk.xsx * span.first, y + walk.xsy * span.first, walk.xsx, walk.xsy, span.first,
            span.end, rows);
    }
}

tf_tile_kernel transform_tile_kernel()
{
    // Every tile of a 4000 x 4000 source at scale 1 on one thread
    // (BM_TileKernel, megapixels per second, scalar / AVX2 / AVX-512, rows
    // evenly spaced): about 110 / 1000 / 1000 at 0 degrees, 105 / 590 / 700
    // at 30.
    static const tf_tile_kernel kernel = avx512_transform_available() ? transform_tile_avx512
        : avx2_available()                                          ? transform_tile_avx2
                                                                    : transform_tile_scalar;
    return kernel;
}

}  // namespace paint
