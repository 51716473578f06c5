#include "tools/koma_guide.h"

#include <cmath>

#include "tools/canvas_ui.h"

namespace paint {

void c_koma_guide_data::snap_point(CCanvasUI* view, int& x, int& y) const
{
    if (snap_points.empty() || !view)
        return;
    double best = 0;
    Pos2d chosen;
    bool found = false;
    for (const Pos2d& p : snap_points) {
        Pos2d v = view->pic_to_view(p.x, p.y);
        double d = (v.x - x) * (v.x - x) + (v.y - y) * (v.y - y);
        if (!found || d < best) {
            best = d;
            chosen = v;
            found = true;
        }
    }
    x = static_cast<int>(chosen.x);
    y = static_cast<int>(chosen.y);
}

void c_koma_guide_data::clear()
{
    lines.sub_paths.clear();
    snap_points.clear();
}

std::unique_ptr<c_koma_guide_data> new_koma_guide_data() { return std::make_unique<c_koma_guide_data>(); }

}  // namespace paint
