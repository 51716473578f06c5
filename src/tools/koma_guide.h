// The panel-layout guide of a view: straight guide lines in picture
// coordinates, and the crossings of every two of them as snap points onto
// which the straight-line, polyline and shape tools move the points they
// place. The guide belongs to its view's tool set, not to the picture.
#pragma once

#include <memory>
#include <vector>

#include "foundation/geometry/geometry.h"

namespace paint {

class CCanvasUI;
class c_ctools;

// One guide line, picture coordinates.
struct c_guide_segment {
    Pos2d start;
    Pos2d end;
};

class c_koma_guide_data {
public:
    explicit c_koma_guide_data(c_ctools* owner) : owner(owner) {}
    virtual ~c_koma_guide_data() = default;
    c_koma_guide_data(const c_koma_guide_data&) = delete;
    c_koma_guide_data& operator=(const c_koma_guide_data&) = delete;

    // Appends a guide line and recomputes the snap points.
    void add_segment(const Pos2d& start, const Pos2d& end);
    // The crossings of every pair of lines, in list order.
    void update_snap_points();
    // The crossing of the infinite lines through two segments: none for two
    // vertical or two horizontal lines; two parallel slanted lines meet
    // where the first one crosses x = 0.
    void add_crossing(const c_guide_segment& first, const c_guide_segment& second);
    void add_snap_point(const Pos2d& p);
    // Moves the view point onto the view position of the nearest snap point
    // (first of equals, no distance limit, truncated toward zero). A snap
    // point whose view position is not finite or does not fit an int is
    // passed over; without a usable one the point stays.
    void snap_point(CCanvasUI* view, int& x, int& y) const;
    // Deletes every guide line and snap point.
    void clear();

    c_ctools* owner = nullptr;
    std::vector<c_guide_segment> segments;
    std::vector<Pos2d> snap_points;  // picture coordinates
};

std::unique_ptr<c_koma_guide_data> new_koma_guide_data(c_ctools* owner);

}  // namespace paint
