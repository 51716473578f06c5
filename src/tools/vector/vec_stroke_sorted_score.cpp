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

// With a need, the last boxes are counted in batches of this many as the
// halving reaches them, since it mostly stops after a few dozen.
constexpr std::size_t need_batch = 16;

}  // namespace

// The halving with a need: as the score walks it, with the counts of the
// last boxes taken from the kernel a batch ahead.
struct sorted_run::walk {
    const box_kernels& kernels;
    const sorted_points& points;
    const key_boxes& boxes;
    const std::uint16_t* order;
    std::size_t size;
    std::int32_t* counts;
    score_lists& s;
    std::size_t ready = 0;  // counts below this are taken
    std::size_t hint = 0;

    int node(int depth, int expected, std::size_t d)
    {
        if (depth == 0) {
            if (d >= ready) {
                const std::size_t batch = std::min(need_batch, size - d);
                kernels.piece_counts(points, boxes, order + d, batch, counts + d, hint);
                ready = d + batch;
            }
            s.counted += counts[d];
            return counts[d];
        }
        const int half = expected / 2;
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
    // Key and other value in one number whose order is the key's.
    sorting_.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        sorting_[k] = static_cast<std::int64_t>(keys[k]) * (std::int64_t{1} << 32) + static_cast<std::uint32_t>(others[k]);
    std::sort(sorting_.begin(), sorting_.end());
    key_.resize(n + box_list_slack);
    x_.resize(n + box_list_slack);
    y_.resize(n + box_list_slack);
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t kv = static_cast<std::int32_t>(sorting_[k] >> 32);
        const std::int32_t ov = static_cast<std::int32_t>(static_cast<std::uint32_t>(sorting_[k] & 0xFFFFFFFF));
        key_[k] = kv;
        x_[k] = by_x_ ? kv : ov;
        y_[k] = by_x_ ? ov : kv;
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
        boxes_.resize(21 * size);
        order_depth_ = depth;
    }
    piece_boxes out;
    out.x0 = boxes_.data();
    out.x1 = out.x0 + size;
    out.y0 = out.x1 + size;
    out.y1 = out.y0 + size;
    out.work = out.y1 + size;
    kernels.pieces(bx, by, depth, out);
    std::int32_t* counts = out.work;  // the kernel's room is free again
    const sorted_points points{key_.data(), by_x_ ? y_.data() : x_.data(), n_};
    const key_boxes boxes = by_x_ ? key_boxes{out.x0, out.x1, out.y0, out.y1} : key_boxes{out.y0, out.y1, out.x0, out.x1};
    if (s.need > 0) {
        walk w{kernels, points, boxes, order_.data(), size, counts, s};
        return w.node(depth, static_cast<int>(n_), 0);
    }
    // Without a need the halving only stops for the pruning, which looks at
    // a first half's score: every node's score follows from its halves',
    // level by level from the last boxes up.
    std::size_t hint = 0;
    kernels.piece_counts(points, boxes, order_.data(), size, counts, hint);
    int expected[score_lists::max_depth + 1];
    expected[depth] = static_cast<int>(n_);
    for (int level = depth; level > 0; --level)
        expected[level - 1] = expected[level] / 2;
    for (int level = 1; level <= depth; ++level) {
        const int half = expected[level - 1];
        const bool prunes = s.pruning && half > 20;
        const std::size_t nodes = size >> level;
        for (std::size_t k = 0; k < nodes; ++k) {
            const int first = counts[2 * k];
            counts[k] = prunes && first < 0.2 * half ? first : first + counts[2 * k + 1];
        }
    }
    // The leaves counted are those of the score.
    s.counted += counts[0];
    return counts[0];
}

}  // namespace vec
