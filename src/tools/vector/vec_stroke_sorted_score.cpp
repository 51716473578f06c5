#include "tools/vector/vec_stroke_sorted_score.h"

#include <algorithm>
#include <cmath>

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

// With a need the score mostly stops after a few dozen last boxes, so the
// boxes are worked out for a node this many halvings above them when the
// walk reaches it, and serve the walk below it (64 boxes: on a straight
// stroke of 5000 points 1 % fewer instructions than 32 and 3 % fewer than
// 16 or 128; on a round one within 1 % of 32).
constexpr int need_piece_depth = 6;

// The halving as the score walks it, down to the boxes below which nothing
// can stop it but the need; their last boxes are counted by the kernel all
// at once. Without a need the last boxes of the whole bezier are at hand;
// with one, each piece's are worked out when the walk reaches it.
struct sorted_run::walk {
    sorted_run& run;
    const box_kernels& kernels;
    const sorted_points& points;
    // The last boxes at hand: those of the node whose first last box is
    // box_first, halved box_depth times (the whole bezier's without a need).
    key_boxes boxes;
    std::size_t box_first;
    int box_depth;
    std::int32_t* counts;
    score_lists& s;
    std::size_t hint = 0;

    bool at_hand(std::size_t first, int depth) const
    {
        return boxes.k0 && first >= box_first
            && first + (std::size_t{1} << depth) <= box_first + (std::size_t{1} << box_depth);
    }

    // Counts the last boxes d << depth on (in the score's order) and adds
    // them up in order until the leaves counted reach the need.
    int leaves(int depth, std::size_t d)
    {
        const std::size_t first = d << depth, size = std::size_t{1} << depth;
        kernels.piece_counts(points, boxes, run.order(box_depth) + (first - box_first), size, counts + first, hint);
        int sum = 0;
        for (std::size_t k = first; k < first + size; ++k) {
            sum += counts[k];
            s.counted += counts[k];
            if (s.need > 0 && s.counted >= s.need)
                break;
        }
        return sum;
    }

    // The node whose last boxes are those from d << depth on, with controls
    // (bx, by) while its boxes are not at hand.
    int node(const std::int32_t* bx, const std::int32_t* by, int depth, int expected, std::size_t d)
    {
        const std::size_t first = d << depth;
        bool ready = at_hand(first, depth);
        if (!ready && depth <= need_piece_depth) {
            boxes = run.piece_boxes_of(bx, by, depth, kernels);
            box_first = first;
            box_depth = depth;
            ready = true;
        }
        const int half = expected / 2;
        // Below here halves expect no more than this one.
        const bool unpruned = !s.pruning || half <= pruned_above;
        if (ready && (depth == 0 || unpruned))
            return leaves(depth, d);
        std::int32_t hx[7] = {}, hy[7] = {};
        if (!ready) {
            halving::halve(bx, hx);
            halving::halve(by, hy);
        }
        const int first_score = node(hx, hy, depth - 1, half, 2 * d);
        if (halving::stops(first_score, half, s))
            return first_score;
        return first_score + node(hx + 3, hy + 3, depth - 1, half, 2 * d + 1);
    }
};

const std::uint16_t* sorted_run::order(int depth)
{
    std::vector<std::uint16_t>& o = orders_[static_cast<std::size_t>(depth)];
    if (o.empty()) {
        // The score reaches its last boxes in the order of the choices, the
        // kernel stores them by the choices' bits reversed.
        const std::size_t size = std::size_t{1} << depth;
        o.resize(size);
        for (std::size_t d = 0; d < size; ++d) {
            std::size_t at = 0;
            for (int b = 0; b < depth; ++b)
                at |= ((d >> b) & 1u) << (depth - 1 - b);
            o[d] = static_cast<std::uint16_t>(at);
        }
    }
    return o.data();
}

key_boxes sorted_run::piece_boxes_of(const std::int32_t* bx, const std::int32_t* by, int depth, const box_kernels& kernels)
{
    const std::size_t size = std::size_t{1} << depth;
    if (boxes_.size() < 22 * size)
        boxes_.resize(22 * size);
    piece_boxes out;
    out.x0 = boxes_.data();
    out.x1 = out.x0 + size;
    out.y0 = out.x1 + size;
    out.y1 = out.y0 + size;
    out.work = out.y1 + size;
    kernels.pieces(bx, by, depth, out);
    std::int32_t* k0 = by_x_ ? out.x0 : out.y0;
    std::int32_t* k1 = by_x_ ? out.x1 : out.y1;
    if (turned_) {
        // The kernel's room is free again.
        std::int32_t* t0 = out.work;
        std::int32_t* t1 = out.work + size;
        for (std::size_t k = 0; k < size; ++k) {
            t0[k] = turned(k1[k]);
            t1[k] = turned(k0[k]);
        }
        k0 = t0;
        k1 = t1;
    }
    return by_x_ ? key_boxes{k0, k1, out.y0, out.y1} : key_boxes{k0, k1, out.x0, out.x1};
}

void sorted_run::build(const std::int32_t* xs, const std::int32_t* ys, std::size_t n)
{
    n_ = 0;
    x0_ = x1_ = n > 0 ? xs[0] : 0;
    y0_ = y1_ = n > 0 ? ys[0] : 0;
    travel_x_ = travel_y_ = 0;
    take_in(xs, ys, n);
    by_x_ = better_by_x(by_x_, false);
    n_ = n;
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

void sorted_run::take_in(const std::int32_t* xs, const std::int32_t* ys, std::size_t n)
{
    for (std::size_t k = n_; k < n; ++k) {
        x0_ = std::min(x0_, xs[k]);
        x1_ = std::max(x1_, xs[k]);
        y0_ = std::min(y0_, ys[k]);
        y1_ = std::max(y1_, ys[k]);
        if (k > 0) {
            travel_x_ += std::abs(static_cast<double>(xs[k]) - xs[k - 1]);
            travel_y_ += std::abs(static_cast<double>(ys[k]) - ys[k - 1]);
        }
    }
}

bool sorted_run::better_by_x(bool now, bool settled) const
{
    // A stretch holds the points whose key falls in a box's range, from each
    // time the run passes that range: about its travel along the axis over
    // its spread there. Where the axes differ little, the wider spread
    // gives narrower stretches.
    const double spread_x = static_cast<double>(x1_) - x0_, spread_y = static_cast<double>(y1_) - y0_;
    // A run that keeps one value passes its one range once, with every point.
    const double passes_x = std::max(travel_x_, 1.0) / std::max(spread_x, 1.0);
    const double passes_y = std::max(travel_y_, 1.0) / std::max(spread_y, 1.0);
    // A sorting kept from earlier windows stays unless the other axis is
    // clearly better.
    const double margin = settled ? 1.5 : 1.25;
    if (passes_x * margin < passes_y)
        return true;
    if (passes_y * margin < passes_x)
        return false;
    if (settled)
        return now ? !(spread_y > 2 * spread_x) : spread_x > 2 * spread_y;
    return spread_x >= spread_y;
}

void sorted_run::extend(const std::int32_t* xs, const std::int32_t* ys, std::size_t n)
{
    if (n_ == 0 || n < n_) {
        build(xs, ys, n);
        return;
    }
    take_in(xs, ys, n);
    if (better_by_x(by_x_, true) != by_x_) {
        build(xs, ys, n);
        return;
    }
    const std::int32_t* keys = by_x_ ? xs : ys;
    const std::int32_t* others = by_x_ ? ys : xs;
    sorting_.clear();
    for (std::size_t k = n_; k < n; ++k) {
        const std::int32_t key = turned_ ? turned(keys[k]) : keys[k];
        sorting_.push_back(static_cast<std::int64_t>(key) * (std::int64_t{1} << 32) + static_cast<std::uint32_t>(others[k]));
    }
    std::sort(sorting_.begin(), sorting_.end());
    // Merged in from the back; on a run that keeps going the way its keys
    // grow, the new points go to the end and nothing moves.
    key_.resize(n + box_list_slack);
    other_.resize(n + box_list_slack);
    std::size_t old = n_, fresh = sorting_.size(), to = n;
    while (fresh > 0) {
        const std::int32_t key = static_cast<std::int32_t>(sorting_[fresh - 1] >> 32);
        --to;
        if (old > 0 && key_[old - 1] > key) {
            --old;
            key_[to] = key_[old];
            other_[to] = other_[old];
        } else {
            --fresh;
            key_[to] = key;
            other_[to] = static_cast<std::int32_t>(static_cast<std::uint32_t>(sorting_[fresh] & 0xFFFFFFFF));
        }
    }
    n_ = n;
}

int sorted_run::score(const std::int32_t* bx, const std::int32_t* by, int depth, score_lists& s, const box_kernels& kernels)
{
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

    const std::size_t size = std::size_t{1} << depth;
    if (counts_.size() < size)
        counts_.resize(size);
    const sorted_points points{key_.data(), other_.data(), n_};
    const key_boxes boxes = s.need > 0 ? key_boxes{} : piece_boxes_of(bx, by, depth, kernels);
    walk w{*this, kernels, points, boxes, 0, depth, counts_.data(), s};
    return w.node(bx, by, depth, static_cast<int>(n_), 0);
}

}  // namespace vec
