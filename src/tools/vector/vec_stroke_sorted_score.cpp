#include "tools/vector/vec_stroke_sorted_score.h"

#include <algorithm>

#include "tools/vector/vec_stroke_score.h"

namespace vec {

namespace {

// Only the stop rule of the halving score is used here, which does not
// depend on how points are tested.
struct no_tests {
    struct group {};
};
using halving = box_score<no_tests>;

// The pruning looks only at halves expected to hold more than this many
// points (see score_lists).
constexpr int pruned_above = 20;

// A key turned around: ~v reverses the order and stays inside 32 bits.
std::int32_t turned(std::int32_t v) { return ~v; }

}  // namespace

// The halving as the score walks it, down to the boxes below which nothing
// can stop it; their last boxes are counted by the kernel all at once.
struct sorted_run::walk {
    const box_kernels& kernels;
    const sorted_points& points;
    const key_boxes& boxes;
    const std::uint16_t* order;
    std::int32_t* counts;
    score_lists& s;
    std::size_t hint = 0;

    // The node whose last boxes are those from d << depth on, in the order
    // the score reaches them.
    int node(int depth, int expected, std::size_t d)
    {
        const int half = expected / 2;
        if (depth == 0 || !s.pruning || half <= pruned_above) {
            // Below here halves expect no more than this one, so only the
            // need stops the count: the leaves go in order until the leaves
            // counted reach it.
            const std::size_t first = d << depth, size = std::size_t{1} << depth;
            kernels.piece_counts(points, boxes, order + first, size, counts + first, hint);
            int sum = 0;
            for (std::size_t k = first; k < first + size; ++k) {
                sum += counts[k];
                s.counted += counts[k];
                if (s.need > 0 && s.counted >= s.need)
                    break;
            }
            return sum;
        }
        const int first = node(depth - 1, half, 2 * d);
        if (halving::stops(first, half, s))
            return first;
        return first + node(depth - 1, half, 2 * d + 1);
    }
};

void sorted_run::build(const std::int32_t* xs, const std::int32_t* ys, std::size_t n)
{
    n_ = n;
    std::int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (n > 0) {
        x0 = x1 = xs[0];
        y0 = y1 = ys[0];
    }
    for (std::size_t k = 1; k < n; ++k) {
        x0 = std::min(x0, xs[k]);
        x1 = std::max(x1, xs[k]);
        y0 = std::min(y0, ys[k]);
        y1 = std::max(y1, ys[k]);
    }
    by_x_ = static_cast<std::int64_t>(x1) - x0 >= static_cast<std::int64_t>(y1) - y0;
    const std::int32_t* keys = by_x_ ? xs : ys;
    const std::int32_t* others = by_x_ ? ys : xs;
    // The boxes follow the curve from the run's start to its end; keys that
    // grow that way let each box's search start where the last one ended.
    turned_ = n > 1 && keys[n - 1] < keys[0];
    // Key and other value in one number whose order is the key's.
    sorting_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t key = turned_ ? turned(keys[k]) : keys[k];
        sorting_[k] = static_cast<std::int64_t>(key) * (std::int64_t{1} << 32) + static_cast<std::uint32_t>(others[k]);
    }
    std::sort(sorting_.begin(), sorting_.end());
    key_.resize(n + box_list_slack);
    other_.resize(n + box_list_slack);
    for (std::size_t k = 0; k < n; ++k) {
        key_[k] = static_cast<std::int32_t>(sorting_[k] >> 32);
        other_[k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(sorting_[k] & 0xFFFFFFFF));
    }
}

int sorted_run::score(const std::int32_t* bx, const std::int32_t* by, int depth, score_lists& s, const box_kernels& kernels)
{
    const std::size_t size = std::size_t{1} << depth;
    if (order_depth_ != depth) {
        // The score reaches its last boxes in the order of the choices, the
        // kernel stores them by the choices' bits reversed.
        order_.resize(size);
        for (std::size_t d = 0; d < size; ++d) {
            std::size_t at = 0;
            for (int b = 0; b < depth; ++b)
                at |= ((d >> b) & 1u) << (depth - 1 - b);
            order_[d] = static_cast<std::uint16_t>(at);
        }
        boxes_.resize(22 * size);
        order_depth_ = depth;
    }
    // A bezier whose box holds no key of the run scores nothing.
    const fixed_box whole = halving::bounds(bx, by);
    std::int32_t lo_key = by_x_ ? whole.x0 : whole.y0, hi_key = by_x_ ? whole.x1 : whole.y1;
    if (turned_) {
        const std::int32_t lo = turned(hi_key);
        hi_key = turned(lo_key);
        lo_key = lo;
    }
    const std::int32_t* keys = key_.data();
    const std::size_t from = static_cast<std::size_t>(std::lower_bound(keys, keys + n_, lo_key) - keys);
    if (from == n_ || keys[from] > hi_key)
        return 0;

    piece_boxes out;
    out.x0 = boxes_.data();
    out.x1 = out.x0 + size;
    out.y0 = out.x1 + size;
    out.y1 = out.y0 + size;
    out.work = out.y1 + size;
    kernels.pieces(bx, by, depth, out);
    // The kernel's room is free again: for the turned keys and the counts.
    std::int32_t* k0 = by_x_ ? out.x0 : out.y0;
    std::int32_t* k1 = by_x_ ? out.x1 : out.y1;
    if (turned_) {
        std::int32_t* t0 = out.work;
        std::int32_t* t1 = out.work + size;
        for (std::size_t k = 0; k < size; ++k) {
            t0[k] = turned(k1[k]);
            t1[k] = turned(k0[k]);
        }
        k0 = t0;
        k1 = t1;
    }
    std::int32_t* counts = out.work + 2 * size;
    const sorted_points points{key_.data(), other_.data(), n_};
    const key_boxes boxes =
        by_x_ ? key_boxes{k0, k1, out.y0, out.y1} : key_boxes{k0, k1, out.x0, out.x1};
    walk w{kernels, points, boxes, order_.data(), counts, s};
    return w.node(depth, static_cast<int>(n_), 0);
}

}  // namespace vec
