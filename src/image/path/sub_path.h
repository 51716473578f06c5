// Sub paths: polybeziers of nodes with an anchor and two control points, the
// curve type of working paths, shapes, overlays and the brush-cursor
// outline. Segment i runs from node i's anchor through node i's out-control
// and node i+1's in-control to node i+1's anchor. All in picture
// coordinates.
#pragma once

#include <memory>

#include "foundation/geometry/geometry.h"
#include "foundation/ptrvector.h"

namespace paint {

class CPicture;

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
    // Appends a node; the caller may then set its flags.
    c_path_item* add_item(const Pos2d& in, const Pos2d& anchor, const Pos2d& out, double pressure, double width);
    // Inserts a node before the index (width 2.0).
    c_path_item* insert_item(int index, const Pos2d& in, const Pos2d& anchor, const Pos2d& out, double pressure);
    // Every segment split into 2^depth cubic pieces of pressure 1.0; the
    // curve keeps its shape.
    std::unique_ptr<SubPath> subdivide(int depth) const;
    // The segment nearest to the point (lowest index on ties); -1 without a
    // segment.
    int nearest_segment(double x, double y) const;
    // The node whose anchor is nearest (lowest index on ties); -1 when empty.
    int nearest_node(double x, double y) const;
    // The ellipse inscribed in the box of two opposite corners: five nodes
    // running top, left, bottom, right and back to the top.
    void set_ellipse(double x0, double y0, double x1, double y1);

    owned_ptrvector<c_path_item> items;
    int flag = 1;
};

// The distance from q to the cubic, sampled at spans under 2 units. A
// segment with a coordinate that is not finite is infinitely far.
double bezier_distance(const Pos2d& q, const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3);

// A two-node straight sub path of pressure 4095 and the given width.
std::unique_ptr<SubPath> new_line_sub_path(double x0, double y0, double x1, double y1, double width);

// Tells the picture's listeners about segment index of the sub path (mode 2
// draw, -2 erase); nothing when there is no such segment.
void notify_segment(CPicture* pic, SubPath* sub_path, int index, int mode, unsigned char flag);

// Deletes a sub path; null is ignored.
void delete_sub_path(SubPath* sub_path);

}  // namespace paint
