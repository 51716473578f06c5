// The darkness scoring behind the trace-bezier brush mode: a cubic scores
// the darkness of the picture under 2^depth points along it, white stretches
// costing more the longer they run. The handlers themselves live on the
// tool set (c_ctools::trace_bezier_down and its neighbours).
#pragma once

#include <cstdint>

#include "foundation/geometry/geometry.h"
#include "foundation/ptrvector.h"

namespace paint {

class Pic;

// A cubic's points in 1/256 picture units (each coordinate x 256 truncated
// toward zero) and its score.
class m_bezier_i {
public:
    std::int32_t x[4] = {0, 0, 0, 0};
    std::int32_t y[4] = {0, 0, 0, 0};
    int score = 0;
};

// One candidate cubic of a trace fit.
class m_bezier {
public:
    m_bezier(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3);
    virtual ~m_bezier();
    m_bezier(const m_bezier&) = delete;
    m_bezier& operator=(const m_bezier&) = delete;

    Pos2d p0, p1, p2, p3;
    m_bezier_i* scoring = nullptr;  // owned
    int score = 0;
};

// The darkness score of q at the depth, also written into q.score. A pixel
// scores its darkness (255 - luminance, at most 100; white -51), or with a
// reference layer that layer's alpha (at most 50; 0 gives -1); points
// outside the picture score 0.
int bezier_darkness(m_bezier_i& q, Pic& pic, int depth);
// The candidate with the highest score, the first of equals; null for an
// empty list.
m_bezier* best_scored_bezier(const ptrvector<m_bezier>& list);

// Snapping distance of trace-bezier clicks, in view pixels.
inline constexpr double trace_snap_distance = 5.0;

}  // namespace paint
