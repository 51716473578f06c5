#include "tools/vector/vec_stroke_kernels.h"

#include <bit>
#include <utility>

#include "image/blend/composite_kernels.h"
#include "tools/vector/vec_stroke_score.h"

namespace vec {

namespace {

inline std::size_t holds(const fixed_box& b, std::int32_t px, std::int32_t py)
{
    return static_cast<std::size_t>((px >= b.x0) & (px <= b.x1) & (py >= b.y0) & (py <= b.y1));
}

struct plain_tests {
    static std::size_t filter(const fixed_box& box, const std::int32_t* xs, const std::int32_t* ys, std::size_t n,
        std::int32_t* in_x, std::int32_t* in_y)
    {
        std::size_t count = 0;
        // Branch-free: every point is written, and only a kept one advances.
        for (std::size_t k = 0; k < n; ++k) {
            const std::int32_t px = xs[k], py = ys[k];
            in_x[count] = px;
            in_y[count] = py;
            count += holds(box, px, py);
        }
        return count;
    }

    static std::size_t count(const fixed_box& box, const std::int32_t* xs, const std::int32_t* ys, std::size_t n)
    {
        std::size_t count = 0;
        for (std::size_t k = 0; k < n; ++k)
            count += holds(box, xs[k], ys[k]);
        return count;
    }

    static constexpr std::size_t group_size = 8;
    struct group {
        const std::int32_t* x;
        const std::int32_t* y;
        std::size_t n;
    };
    static group load(const std::int32_t* xs, const std::int32_t* ys, std::size_t n) { return {xs, ys, n}; }
    static unsigned inside(const fixed_box& box, const group& g)
    {
        unsigned bits = 0;
        for (std::size_t k = 0; k < g.n; ++k)
            bits |= static_cast<unsigned>(holds(box, g.x[k], g.y[k])) << k;
        return bits;
    }
    static int bits(unsigned mask) { return std::popcount(mask); }
};

using plain_score = box_score<plain_tests>;

// Level by level: the curves of a level side by side, control q of x at
// q x size + i and of y at (4 + q) x size + i; the first halves stay where
// their curve was, the second halves follow all of them.
void pieces_plain(const std::int32_t* bx, const std::int32_t* by, int depth, const piece_boxes& out)
{
    const std::size_t size = std::size_t{1} << depth;
    std::int32_t* level = out.work;
    std::int32_t* next = out.work + 8 * size;
    for (std::size_t q = 0; q < 4; ++q) {
        level[q * size] = bx[q];
        level[(4 + q) * size] = by[q];
    }
    for (std::size_t count = 1; count < size; count *= 2) {
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t axis = 0; axis < 2; ++axis) {
                const std::int32_t* from = level + 4 * axis * size;
                std::int32_t* to = next + 4 * axis * size;
                const std::int32_t v[4] = {from[i], from[size + i], from[2 * size + i], from[3 * size + i]};
                std::int32_t h[7];
                plain_score::halve(v, h);
                for (std::size_t q = 0; q < 4; ++q) {
                    to[q * size + i] = h[q];
                    to[q * size + count + i] = h[3 + q];
                }
            }
        std::swap(level, next);
    }
    for (std::size_t i = 0; i < size; ++i) {
        const std::int32_t x[4] = {level[i], level[size + i], level[2 * size + i], level[3 * size + i]};
        const std::int32_t y[4] = {level[4 * size + i], level[5 * size + i], level[6 * size + i], level[7 * size + i]};
        const fixed_box b = plain_score::bounds(x, y);
        out.x0[i] = b.x0;
        out.x1[i] = b.x1;
        out.y0[i] = b.y0;
        out.y1[i] = b.y1;
    }
}

// Walks to a box's first point when it lies near the last box's, searches
// when not, and tests the box's stretch point by point.
void piece_counts_plain(const sorted_points& p, const key_boxes& b, const std::uint16_t* order, std::size_t count,
    std::int32_t* out, std::size_t& hint)
{
    // A straight stroke's boxes start about four points on.
    constexpr std::size_t walk = 8;
    for (std::size_t d = 0; d < count; ++d) {
        const std::size_t at = order[d];
        const std::int32_t k0 = b.k0[at], k1 = b.k1[at], o0 = b.o0[at], o1 = b.o1[at];
        std::size_t from = hint > p.n ? p.n : hint, steps = 0;
        for (; from < p.n && p.key[from] < k0 && steps < walk; ++steps)
            ++from;
        for (; from > 0 && p.key[from - 1] >= k0 && steps < walk; ++steps)
            --from;
        if (steps == walk)
            from = plain_score::first_not_before(p.key, p.n, from, [k0](std::int32_t k) { return k < k0; });
        std::int32_t inside = 0;
        // The next box mostly starts where this one ends.
        hint = from;
        for (std::size_t k = from; k < p.n && p.key[k] <= k1; ++k) {
            inside += static_cast<std::int32_t>((p.other[k] >= o0) & (p.other[k] <= o1));
            hint += static_cast<std::size_t>(p.key[k] < k1);
        }
        out[d] = inside;
    }
}

}  // namespace

box_kernels box_kernels_scalar()
{
    return {plain_tests::filter, plain_tests::count, plain_score::score, pieces_plain, piece_counts_plain};
}

box_kernels box_kernels_in_use()
{
    return paint::simd_kernels_enabled() && paint::avx2_available() ? box_kernels_avx2() : box_kernels_scalar();
}

}  // namespace vec
