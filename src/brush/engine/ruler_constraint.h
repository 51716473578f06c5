// The geometry of the ruler constraint: points of a stroke pulled onto the
// straight ruler line or onto the nearest point of the curve ruler.
#pragma once

#include "foundation/geometry/geometry.h"

namespace paint {

// (x, y) := the foot of the perpendicular from (x, y) to the line through
// (x1, y1) and (x2, y2); a vertical line sets only x, a horizontal only y.
void foot_on_ruler_line(double x1, double y1, double x2, double y2, double& x, double& y);

// Searches the cubic bezier p0 .. p3 for a point nearer to target than
// best_distance (a squared distance); on success best and best_distance
// take it. Halves are searched nearest end first and only while one of
// their control points is nearer than the best so far; a piece whose ends
// lie within 0.05 of each other counts as its first end.
void nearest_point_on_bezier(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3,
                             const Pos2d& target, Pos2d& best, double& best_distance);

}  // namespace paint
