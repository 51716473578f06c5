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

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/vector/vec_stroke_kernels.h"

namespace vec {

class sorted_run {
public:
    // Takes the n points of (xs, ys) in, sorted along the axis whose ranges
    // the run passes the fewest times.
    void build(const std::int32_t* xs, const std::int32_t* ys, std::size_t n);

    // The score of the bezier with fixed controls (bx, by) against the run,
    // with the need, pruning and counted of s, as the kernels' score gives
    // it (the lists of s are not used).
    int score(const std::int32_t* bx, const std::int32_t* by, int depth, score_lists& s, const box_kernels& kernels);

    // Takes the points of (xs, ys) from size() to n in as well; the first
    // size() must be the points it holds.
    void extend(const std::int32_t* xs, const std::int32_t* ys, std::size_t n);

    std::size_t size() const { return n_; }

private:
    struct walk;

    // The positions of the last boxes of a bezier halved depth times, in the
    // order the score reaches them.
    const std::uint16_t* order(int depth);
    // The last boxes of the bezier (bx, by) halved depth times, in this
    // run's key and other coordinate.
    key_boxes piece_boxes_of(const std::int32_t* bx, const std::int32_t* by, int depth, const box_kernels& kernels);

    // The points in key order (ties in any order), with box_list_slack
    // values of room. The key is x or y, turned around (see build) when the
    // run goes toward lower values.
    std::vector<std::int32_t> key_, other_;
    std::vector<std::int64_t> sorting_;
    std::size_t n_ = 0;
    bool by_x_ = true;
    bool turned_ = false;
    // The points' spread, and how far the run travels along each axis.
    std::int32_t x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
    double travel_x_ = 0, travel_y_ = 0;

    // Adds the points from n_ to n to the spread and the travel.
    void take_in(const std::int32_t* xs, const std::int32_t* ys, std::size_t n);
    // Whether sorting by x gives the shorter stretches; settled when the run
    // is sorted by x (now) or by y already.
    bool better_by_x(bool now, bool settled) const;
    // The last boxes of the bezier being scored with the kernel's room, their
    // counts, and the orders of the boxes by depth.
    std::vector<std::int32_t> boxes_;
    std::vector<std::int32_t> counts_;
    std::array<std::vector<std::uint16_t>, score_lists::max_depth + 1> orders_;
};

}  // namespace vec
