// The inner loops of a stroke fit's scoring: which of a run's fixed points
// lie inside a control box, and the box-halving score built on them. A plain
// version that reads like the rule, and an eight-point AVX2 version chosen
// at run time that gives the same counts, lists and scores (the tests
// compare the two on every kind of input).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vec {

// A control box in fixed values, its bounds included.
struct fixed_box {
    std::int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// Room every point list handed to the kernels keeps past its n points: the
// vector forms read and write whole groups of eight.
inline constexpr std::size_t box_list_slack = 8;

// Copies the points of (xs, ys) that lie inside the box, in their order, to
// (in_x, in_y) and returns how many there are. What lies past the returned
// count is left undefined.
using box_filter_fn = std::size_t (*)(const fixed_box& box, const std::int32_t* xs, const std::int32_t* ys,
    std::size_t n, std::int32_t* in_x, std::int32_t* in_y);
// How many points of (xs, ys) lie inside the box.
using box_count_fn = std::size_t (*)(const fixed_box& box, const std::int32_t* xs, const std::int32_t* ys,
    std::size_t n);

// What one scoring works on: the run's fixed points, a pair of lists per
// halving depth for the points inside a box at that depth (the children of
// a box collect into the next depth's lists while the parent's stay), all
// holding n values and box_list_slack more.
struct score_lists {
    static constexpr int max_depth = 15;
    const std::int32_t* x = nullptr;
    const std::int32_t* y = nullptr;
    std::size_t n = 0;
    std::int32_t* lx[max_depth + 1] = {};
    std::int32_t* ly[max_depth + 1] = {};
    // With need above 0 the scoring stops once the leaves counted so far
    // reach it: a leaf once counted stays in the score (pruning only skips
    // second halves not yet begun), so the score is at least that much.
    std::int64_t need = 0;
    std::int64_t counted = 0;
    // The pruned form: a second half is skipped when the first, expected to
    // hold more than 20 points, holds under a fifth of them.
    bool pruning = false;
};

// The score of the bezier with fixed controls (bx, by) against the run:
// how many points lie in the control boxes of its halves, depth halvings
// deep (a point counts once per box). Adds the leaves it counts to counted.
using box_score_fn = int (*)(const std::int32_t* bx, const std::int32_t* by, int depth, score_lists& lists);

// The boxes of the halving's last pieces: the bezier with fixed controls
// (bx, by) halved depth times, as the score halves it, gives 2^depth pieces.
// Each halving puts all first halves before all second halves, so the piece
// reached by the choices c1 (at the top) .. c_depth, 1 for a second half,
// sits at position c1 + 2 c2 + 4 c3 + ...: the order the score reaches them
// in, with the bits of the position reversed. x0 .. y1 each receive 2^depth
// values; work holds 16 x 2^depth.
struct piece_boxes {
    std::int32_t* x0 = nullptr;
    std::int32_t* x1 = nullptr;
    std::int32_t* y0 = nullptr;
    std::int32_t* y1 = nullptr;
    std::int32_t* work = nullptr;
};
using box_pieces_fn = void (*)(const std::int32_t* bx, const std::int32_t* by, int depth, const piece_boxes& out);

// Points sorted by one coordinate (the key), the other beside each, with
// box_list_slack values of room past n.
struct sorted_points {
    const std::int32_t* key = nullptr;
    const std::int32_t* other = nullptr;
    std::size_t n = 0;
};
// Boxes as ranges of the key and of the other coordinate, their bounds
// included.
struct key_boxes {
    const std::int32_t* k0 = nullptr;
    const std::int32_t* k1 = nullptr;
    const std::int32_t* o0 = nullptr;
    const std::int32_t* o1 = nullptr;
};
// For each d below count: out[d] = how many points lie inside the box at
// order[d]. The search for a box's points starts at hint, and hint is left
// at the first point whose key is not below the last box's range: the boxes
// follow a curve, so the next box's points are mostly a few points on.
using piece_counts_fn = void (*)(const sorted_points& points, const key_boxes& boxes, const std::uint16_t* order,
    std::size_t count, std::int32_t* out, std::size_t& hint);

struct box_kernels {
    box_filter_fn filter = nullptr;
    box_count_fn count = nullptr;
    box_score_fn score = nullptr;
    box_pieces_fn pieces = nullptr;
    piece_counts_fn piece_counts = nullptr;
};

box_kernels box_kernels_scalar();
// Only for processors with AVX2.
box_kernels box_kernels_avx2();
// The AVX2 forms while the pixel kernels run vectorised on a processor with
// AVX2 (so the kernel level setting turns them off with the others), else
// the plain ones.
box_kernels box_kernels_in_use();

}  // namespace vec
