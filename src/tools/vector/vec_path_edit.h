// Geometry of editing a vector stroke's bezier path: evaluating, splitting
// and hit-testing its segments, removing a node with a refit of its
// neighbours, trimming short ends, copies and bounds, and snapping to the
// other strokes of the layer. A segment runs from node k to node k + 1:
// anchor of k, out-control of k, in-control of k + 1, anchor of k + 1.
// Paths come from files: every operation passes over segments holding a
// coordinate that is not a finite number.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/ptrvector.h"
#include "image/vector/vec_path.h"

namespace paint {
class c_pen_point;
class c_pen_points;
}  // namespace paint

namespace vec {

paint::Pos2d bezier_point(const paint::Pos2d& p0, const paint::Pos2d& p1, const paint::Pos2d& p2,
    const paint::Pos2d& p3, double t);
// The same segment at 1 - t.
paint::Pos2d bezier_point_reversed(const paint::Pos2d& p0, const paint::Pos2d& p1, const paint::Pos2d& p2,
    const paint::Pos2d& p3, double t);
// The parameter, in steps of 0.001, whose point is closest to pt; the first
// one on ties; 0 for a segment that is not finite.
double nearest_bezier_parameter(const paint::Pos2d& p0, const paint::Pos2d& p1, const paint::Pos2d& p2,
    const paint::Pos2d& p3, const paint::Pos2d& pt);
// Splits the segment a -> b at t; n, already inserted after a, takes the
// new anchor and handles. Pressures are halved at the segment's middle.
void split_vector_segment(c_path_item& a, c_path_item& n, c_path_item& b, double t);

struct path_hit {
    c_path_item* node = nullptr;  // the node starting the segment; null when none
    paint::Pos2d point;
};
// The point of the path nearest to pt.
path_hit nearest_point(const Path& path, const paint::Pos2d& pt);
// Deepest halving of a segment while searching for the nearest point.
inline constexpr int nearest_point_max_depth = 24;

// Takes node out of the path (the caller deletes it); an inner node's
// neighbours keep their anchors and get controls refitted to the two
// segments it joined.
void remove_node(Path& path, c_path_item* node);
// Deletes end nodes whose segment is under 5 view pixels long, one by one,
// while four or more nodes remain. A null path is left alone.
void trim_short_ends(Path* path, double scale);
// A copy the caller owns.
Path* clone_vector_path(const Path& path);

// Bounds over the anchors and the controls that belong to a segment (not
// the first in-control nor the last out-control); 0 for an empty path.
double path_min_x(const Path& path);
double path_min_y(const Path& path);
double path_max_x(const Path& path);
double path_max_y(const Path& path);

// The point of the own segment (node -> next) that comes closest to the
// curves of the other strokes passing within r of c; (0, 0) when none does.
paint::Pos2d nearest_point_on_other_paths(const Path* own, const c_path_item* node, const c_path_item* next,
    const ptrvector<paint::c_pen_points>& strokes, const paint::Pos2d& c, double r);

}  // namespace vec

namespace paint {

// Integer bounds of a stroke's pen points (truncated toward zero); 0 for a
// missing stroke or one without points.
int stroke_min_x(const c_pen_points* stroke);
int stroke_min_y(const c_pen_points* stroke);
int stroke_max_x(const c_pen_points* stroke);
int stroke_max_y(const c_pen_points* stroke);
double distance_to_pen_point(const Pos2d& p, const c_pen_point& q);

}  // namespace paint
