// Sub paths: polybeziers of nodes with an anchor and two control points, the
// curve type of working paths, shapes, overlays and the brush-cursor
// outline. The image model stores and deletes them; the tools edit them.
#pragma once

#include <memory>

#include "foundation/geometry/geometry.h"
#include "foundation/ptrvector.h"

namespace paint {

// One node.
class c_path_item {
public:
    c_path_item() = default;
    virtual ~c_path_item() = default;

    Pos2d in;      // second control of the segment arriving here
    Pos2d out;     // first control of the segment leaving here
    Pos2d anchor;
    double pressure = 1.0;
    unsigned char smooth = 0;  // control points computed by the curve tools
    unsigned char placed = 1;  // 0 for points sampled along a stroke
    double width = 2.0;
};

class SubPath {
public:
    SubPath() = default;
    virtual ~SubPath() = default;
    SubPath(const SubPath&) = delete;
    SubPath& operator=(const SubPath&) = delete;

    // A new sub path with copies of every node and the same flag.
    std::unique_ptr<SubPath> clone() const;
    // Deletes every node.
    void clear_items();
    // Replaces every node by the ellipse inscribed in the box of two
    // opposite corners (any order): five nodes top, left, bottom, right and
    // top again, joined by four cubic arcs.
    void set_ellipse(Pos2d a, Pos2d b);

    owned_ptrvector<c_path_item> items;
    int flag = 1;
};

// Deletes a sub path; null is ignored.
void delete_sub_path(SubPath* sub_path);

}  // namespace paint
