// The box-halving score of a stroke fit, counted from the boxes of the last
// halving and the run's points sorted along one axis.
//
// Every box of the halving lies inside its parent's: integer midpoints stay
// between the values they join, so a half's controls stay inside the range
// of its parent's. A last box's points among those its parents kept are
// therefore all the run's points inside it, and the score is the sum of
// those counts over the last boxes the halving reaches, in the same order
// and with the same stops. The last boxes come from a kernel that halves
// every piece of a level at once; each box's points lie in the stretch of
// sorted points whose key falls in the box's range, found by a short search
// from the previous box's stretch (the boxes follow the curve). Only the
// boxes below which the score cannot stop are counted together; above them
// it walks the halving as the score does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/vector/vec_stroke_kernels.h"

namespace vec {

class sorted_run {
public:
    // Takes the n points of (xs, ys) in, sorted along the axis on which they
    // spread the most.
    void build(const std::int32_t* xs, const std::int32_t* ys, std::size_t n);

    // The score of the bezier with fixed controls (bx, by) against the run,
    // with the need, pruning and counted of s, as the kernels' score gives
    // it (the lists of s are not used).
    int score(const std::int32_t* bx, const std::int32_t* by, int depth, score_lists& s, const box_kernels& kernels);

    std::size_t size() const { return n_; }

private:
    struct walk;

    // The points in key order (ties in any order), with box_list_slack
    // values of room. The key is x or y, turned around (see build) when the
    // run goes toward lower values.
    std::vector<std::int32_t> key_, other_;
    std::vector<std::int64_t> sorting_;
    std::size_t n_ = 0;
    bool by_x_ = true;
    bool turned_ = false;
    // The last boxes of the bezier being scored, the kernel's room, and the
    // positions of the boxes in the order the score reaches them.
    std::vector<std::int32_t> boxes_;
    std::vector<std::uint16_t> order_;
    int order_depth_ = -1;
};

}  // namespace vec
