// The fitted bezier path of a vector stroke: a chain of nodes, each with an
// anchor, an incoming and an outgoing handle, and pressures along the
// segment that leaves it. The fitter fills it; the stroke record owns it.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/ptrvector.h"

namespace vec {

class c_path_item {
public:
    c_path_item() = default;
    virtual ~c_path_item() = default;

    paint::Pos2d in;      // incoming handle: second control of the segment arriving here
    paint::Pos2d out;     // outgoing handle: first control of the segment leaving here
    paint::Pos2d anchor;
    // Pressure at the anchor, then at 1/4, 2/4 and 3/4 of the leaving segment.
    double pressure[4] = {0.0, 1.0, 1.0, 1.0};
    int flag = 1;  // 1: the leaving segment is drawn
};

class Path {
public:
    Path() = default;
    // Deletes the nodes.
    virtual ~Path();
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;

    ptrvector<c_path_item> items;  // owned, in path order
};

}  // namespace vec
