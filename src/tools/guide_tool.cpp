// The panel-layout guide tool: a rubber-band drag adds a guide line to the
// view's guide, whose crossings become the snap points of the line and
// shape tools.
#include "image/path/sub_path.h"
#include "tools/canvas_ui.h"
#include "tools/ctools.h"
#include "tools/koma_guide.h"
#include "tools/rubber_band.h"

namespace paint {

namespace {

constexpr double guide_overlay_width = 3.0;

}  // namespace

void c_ctools::koma_guide_down(int x, int y, int)
{
    view->popup_shown_flag() = 1;
    rubber_x = x;
    rubber_y = y;
    rubber_start = view->view_to_pic(x, y);
    // The end starts at the press, so a click without a drag adds nothing
    // whatever an earlier drag left here.
    rubber_end = rubber_start;
}

void c_ctools::koma_guide_move(int x, int y, int)
{
    snap_to_45_degrees(int(rubber_x), int(rubber_y), x, y);
    const Pos2d p1 = view->view_to_pic(x, y);
    erase_rubber_line();
    rubber_end = p1;
    show_rubber_line();
}

void c_ctools::koma_guide_up(int, int, int)
{
    erase_rubber_line();
    if (rubber_start.x != rubber_end.x || rubber_start.y != rubber_end.y)
        add_koma_guide_line(rubber_start, rubber_end);
    view->popup_shown_flag() = 0;
}

void c_ctools::add_koma_guide_line(const Pos2d& p0, const Pos2d& p1)
{
    view->add_guide_overlay(new_line_sub_path(p0.x, p0.y, p1.x, p1.y, guide_overlay_width).release());
    view->redraw_all();
    koma_guide->add_segment(p0, p1);
}

}  // namespace paint
