// The panel-layout guide of a view: guide lines and snap points that the
// straight-line and shape tools snap to. Until its editor exists a guide
// has neither, so snapping changes nothing.
#pragma once

#include <memory>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "foundation/ptrvector.h"
#include "image/path/path.h"

namespace paint {

class CCanvasUI;

class c_koma_guide_data {
public:
    virtual ~c_koma_guide_data() = default;
    // Moves the view point onto the nearest snap point, measured in view
    // coordinates (first nearest wins, truncated toward zero); unchanged
    // without snap points.
    void snap_point(CCanvasUI* view, int& x, int& y) const;
    // Deletes every guide line and snap point.
    void clear();

    Path lines;
    std::vector<Pos2d> snap_points;  // picture coordinates
};

std::unique_ptr<c_koma_guide_data> new_koma_guide_data();

}  // namespace paint
