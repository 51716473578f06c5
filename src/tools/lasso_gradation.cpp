// The lasso, which fills, erases, selects or deselects the inside of a free
// outline through the shape-fill rasteriser, and the gradation tool, which
// lays a gradient along a dragged line.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "brush/engine/brush_engine.h"
#include "brush/tablet/stroke_stabiliser.h"
#include "foundation/command_ids.h"
#include "foundation/key_state.h"
#include "foundation/services.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "image/path/sub_path.h"
#include "tools/canvas_ui.h"
#include "tools/ctools.h"
#include "tools/fill_path_data.h"
#include "tools/rubber_band.h"
#include "tools/tool_data.h"

namespace paint {

namespace {

// Travel up to this many view pixels from the press is a click.
constexpr double lasso_click_travel = 5.0;

// Opens a command on the picture for a scope and closes it after.
class picture_command_scope {
public:
    picture_command_scope(Pic* pic, int id) : pic(pic)
    {
        // With a null picture both ends of the scope do nothing.
        if (pic)
            pic->begin_command(id, nullptr);
    }
    ~picture_command_scope()
    {
        // Id 0 closes the command. Being in the destructor, this also runs when the painting
        // inside the scope throws.
        if (pic)
            pic->begin_command(0, nullptr);
    }
    // A copy would close the same command a second time.
    picture_command_scope(const picture_command_scope&) = delete;
    picture_command_scope& operator=(const picture_command_scope&) = delete;

private:
    Pic* pic;
};

}  // namespace

// ---- lasso ----

void c_ctools::lasso_down(int x, int y, int)
{
    if (!pic)
        return;
    // The command stays open over the whole drag; lasso_up closes it on each way out that has a
    // picture.
    pic->begin_command(cmd::lasso_tool, nullptr);
    if (!pic->work_subpath)
        pic->new_work_subpath2();
    lasso_x = x;
    lasso_y = y;
    lasso_moved = 0;
    SubPath* outline = pic->work_subpath;
    const Pos2d p = view->view_to_pic(x, y);
    c_path_item* node = outline->add_item(p, p, p, 1.0, 2.0);
    node->placed = 0;
    notify_last_segment(outline, 2, 1);
    c_tablet* tablet = view->get_tablet();
    tablet->read_packets();
    tablet->begin();
    tablet->in_stroke = 1;
}

void c_ctools::lasso_add_point(double x, double y)
{
    // The distance is measured from the press and the flag is never reset during the drag, so an
    // outline that returns to its start is still no click. From a press at (100, 100), the point
    // (103, 104) is exactly 5 away and still counts as a click, while (104, 104) is 5.66 away and
    // does not.
    if (std::hypot(x - lasso_x, y - lasso_y) > lasso_click_travel)
        lasso_moved = 1;
    SubPath* outline = pic ? pic->work_subpath : nullptr;
    if (!outline || outline->items.empty())
        return;
    // Read before add_item, after which back() would be the new node and the rectangle below would
    // shrink to nothing.
    const Pos2d previous = view->pic_to_view(outline->items.back()->anchor.x, outline->items.back()->anchor.y);
    const Pos2d p = view->view_to_pic(x, y);
    c_path_item* node = outline->add_item(p, p, p, 1.0, 2.0);
    node->placed = 0;
    notify_last_segment(outline, 2, 1);
    view->clear_path_overlay();
    // The overlay gets a clone, so the outline that lasso_up rasterises stays with the picture.
    view->add_path_overlay(outline->clone().release());
    // The smaller corner and absolute sizes make the rectangle right for a drag in any direction:
    // from (120, 80) to (100, 95) it starts at (100, 80) and measures 20 by 15.
    const int x0 = int(previous.x), y0 = int(previous.y), x1 = int(x), y1 = int(y);
    view->mark_blit_rect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
}

void c_ctools::lasso_move(int x, int y, int)
{
    c_tablet* tablet = view->get_tablet();
    tablet->read_packets();
    // Without a pen nearby the message's own position is the point; with one, x and y are ignored
    // and the packets give the outline.
    if (!view->pen_in_proximity_flag()) {
        lasso_add_point(x, y);
        return;
    }
    // The pen's own packets; those without pressure are not part of it.
    const POINT o = view->client_origin();
    while (tablet->next_packet())
        if (int(tablet->current.pressure) > 0)
            lasso_add_point(tablet->current.x - o.x, tablet->current.y - o.y);
}

void c_ctools::lasso_up(int x, int y, int keys)
{
    if (!pic)
        return;
    // Takes in the last points while the tablet is still in its stroke, before the outline is
    // judged or filled.
    lasso_move(x, y, keys);
    c_tablet* tablet = view->get_tablet();
    tablet->in_stroke = 0;
    tablet->end();
    // The shared ending: it drops the outline and its overlay, redraws, and closes the command
    // last, so that the clearing still belongs to it.
    auto discard_outline = [&]() {
        pic->reset_work_path2();
        view->clear_path_overlay();
        view->redraw_all();
        pic->begin_command(0, nullptr);
    };
    if (!lasso_moved) {
        // A click clears the selection.
        discard_outline();
        services().exec_cmd(cmd::deselect);
        return;
    }
    SubPath* outline = pic->work_subpath;
    // A single node encloses nothing, so the outline is dropped without touching the picture or
    // the selection.
    if (!outline || outline->items.size() <= 1) {
        discard_outline();
        return;
    }
    try {
        c_fill_path_data data(view);
        data.add_sub_path(outline);
        const AnsiString pattern = get_numbered_string(setting::lasso_pattern, "なし");
        const bool antialias = lasso_antialias;
        // Mode 1 paints or erases and mode 2 changes the selection; with another value the outline
        // is simply discarded.
        if (lasso_mode == 1) {
            if (alt_erase_mode)
                data.erase_area(lasso_erase_opacity, antialias, pattern);
            else
                data.fill_with_brush(lasso_fill_opacity, antialias, pattern);
        } else if (lasso_mode == 2) {
            // The last argument of select_area is true only when neither the add mode nor Shift is
            // on, so holding Shift acts as the add mode for this one lasso.
            if (alt_erase_mode)
                data.deselect_area(256, antialias, pattern);
            else
                data.select_area(256, antialias, pattern, !(lasso_add_mode || key_state[key_state_shift]));
        }
    } catch (...) {
        // The outline has to be reported before discard_outline resets the work path. The
        // exception goes on only after the command is closed.
        pic->notify_subpath(outline, -2, 1);
        discard_outline();
        throw;
    }
    pic->notify_subpath(outline, -2, 1);
    discard_outline();
}

// ---- gradation ----

void c_ctools::gradation_down(int x, int y, int)
{
    view->popup_shown_flag() = 1;
    rubber_x = x;
    rubber_y = y;
    rubber_start = view->view_to_pic(x, y);
    // Equal ends make gradation_up treat a click without a drag as nothing to paint.
    rubber_end = rubber_start;
    rubber_shown = 0;
    canvas = view->get_canvas();
}

void c_ctools::gradation_move(int x, int y, int)
{
    double px = x, py = y;
    snap_to_45_degrees(std::trunc(rubber_x), std::trunc(rubber_y), px, py);
    const Pos2d end = view->view_to_pic(px, py);
    erase_rubber_line();
    rubber_end = end;
    show_rubber_line();
}

void c_ctools::gradation_up(int x, int y, int)
{
    double px = x, py = y;
    snap_to_45_degrees(std::trunc(rubber_x), std::trunc(rubber_y), px, py);
    erase_rubber_line();
    if (pic && (rubber_start.x != rubber_end.x || rubber_start.y != rubber_end.y)) {
        // Opened only after a real drag, so a click leaves no command on the picture. It outlives
        // update_picture below.
        picture_command_scope scope(pic, command_line);
        // Both ends are converted afresh from view coordinates, the second from the release point
        // after its own angle snap, not from the last move's rubber_end.
        const Pos2d a = view->view_to_pic(rubber_x, rubber_y);
        const Pos2d b = view->view_to_pic(px, py);
        BrushEngine* engine = get_brush_engine();
        // The ends are compared as whole picture pixels. When zoomed in, a drag from x = 10.2 to
        // 10.8 on one row truncates to 10 at both ends and paints nothing.
        if (engine && (std::trunc(a.x) != std::trunc(b.x) || std::trunc(a.y) != std::trunc(b.y))) {
            engine->begin_paint(pic, view->edit_owner(), 33);
            if (gradation_mode == 2)
                engine->fill_radial_gradient(a.x, a.y, b.x, b.y);
            else
                engine->fill_linear_gradient(a.x, a.y, b.x, b.y);
            engine->end_paint();
            engine->update_picture();
        }
    }
    view->popup_shown_flag() = 0;
}

}  // namespace paint
