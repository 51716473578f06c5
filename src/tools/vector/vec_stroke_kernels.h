// The inner loops of a stroke fit's scoring: which of a run's fixed points
// lie inside a control box. A plain version that reads like the rule, and
// an eight-point AVX2 version chosen at run time that gives the same counts
// and the same lists (the tests compare the two on every kind of input).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vec {

// A control box in fixed values, its bounds included.
struct fixed_box {
    std::int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// Copies the points of (xs, ys) that lie inside the box, in their order, to
// (in_x, in_y) and returns how many there are. The two lists hold n values;
// what lies past the returned count is left undefined.
using box_filter_fn = std::size_t (*)(const fixed_box& box, const std::int32_t* xs, const std::int32_t* ys,
    std::size_t n, std::int32_t* in_x, std::int32_t* in_y);
// How many points of (xs, ys) lie inside the box.
using box_count_fn = std::size_t (*)(const fixed_box& box, const std::int32_t* xs, const std::int32_t* ys,
    std::size_t n);

struct box_kernels {
    box_filter_fn filter = nullptr;
    box_count_fn count = nullptr;
};

// The plain loops. Inline, so that the scoring runs short lists (most of
// them, deep in the halving) without a call.
inline std::size_t box_holds(const fixed_box& b, std::int32_t px, std::int32_t py)
{
    return static_cast<std::size_t>((px >= b.x0) & (px <= b.x1) & (py >= b.y0) & (py <= b.y1));
}

inline std::size_t box_filter_plain(const fixed_box& box, const std::int32_t* xs, const std::int32_t* ys,
    std::size_t n, std::int32_t* in_x, std::int32_t* in_y)
{
    std::size_t count = 0;
    // Branch-free: every point is written, and only a kept one advances.
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t px = xs[k], py = ys[k];
        in_x[count] = px;
        in_y[count] = py;
        count += box_holds(box, px, py);
    }
    return count;
}

inline std::size_t box_count_plain(const fixed_box& box, const std::int32_t* xs, const std::int32_t* ys,
    std::size_t n)
{
    std::size_t count = 0;
    for (std::size_t k = 0; k < n; ++k)
        count += box_holds(box, xs[k], ys[k]);
    return count;
}

box_kernels box_kernels_scalar();
// Only for processors with AVX2.
box_kernels box_kernels_avx2();
// The AVX2 pair while the pixel kernels run vectorised on a processor with
// AVX2 (so the kernel level setting turns it off with the others), else the
// plain pair.
box_kernels box_kernels_in_use();

}  // namespace vec
