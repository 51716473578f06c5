// Rectangles and ellipses dragged out with a rubber band and committed on
// release (stroked by the brush family, filled, erased or selected by the
// shape tool, made a vector object by the vector tool), and polygons clicked
// corner by corner into the pending path.
#include "tools/shape_tools.h"

#include <cmath>
#include <memory>

#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "foundation/settings/config_file.h"
#include "foundation/key_state.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/path/sub_path.h"
#include "image/vector/vec_object.h"
#include "platform/vcl/canvas.h"
#include "tools/canvas_ui.h"
#include "tools/ctools.h"
#include "tools/fill_path_data.h"
#include "tools/rubber_band.h"
#include "tools/tool_data.h"

namespace paint {

namespace {

constexpr int vk_return = 13;
// A vector rectangle or ellipse is half transparent (of 256).
constexpr int vector_shape_opacity = 128;

// Four cubic segments, each (start, first control, second control, end),
// in picture points.
struct outline4 {
    Pos2d seg[4][4];
};

// The rectangle with corners C1 = (x, y), C2 = (x, s.y), C3 = s, C4 = (s.x, y)
// on the screen.
outline4 rectangle_outline(CCanvasUI& view, double x, double y, const Pos2d& s)
{
    // Each corner is converted on its own, so the shape is upright on the screen, not necessarily
    // in the picture.
    const Pos2d c[4] = {view.view_to_pic(x, y), view.view_to_pic(x, s.y), view.view_to_pic(s.x, s.y),
                        view.view_to_pic(s.x, y)};
    outline4 o;
    for (int i = 0; i < 4; ++i) {
        const Pos2d& a = c[i];
        const Pos2d& b = c[(i + 1) % 4];
        // Controls lying on the ends make the cubic a straight side.
        o.seg[i][0] = a, o.seg[i][1] = a, o.seg[i][2] = b, o.seg[i][3] = b;
    }
    return o;
}

// The ellipse inscribed in the screen box between (x, y) and s: four arcs
// from the top through the left, bottom and right back to the top.
outline4 ellipse_outline(CCanvasUI& view, double x, double y, const Pos2d& s)
{
    const double x0 = std::min(x, s.x), x1 = std::max(x, s.x);
    const double y0 = std::min(y, s.y), y1 = std::max(y, s.y);
    const double cx = (x0 + x1) * 0.5, cy = (y0 + y1) * 0.5;
    // The usual circle factor, 0.5523 of a radius, expressed for the full width: 0.2761. A box 100
    // wide gets kx = 27.6, so the first arc's first control lies 27.6 left of cx.
    const double k = (std::sqrt(2.0) - 1) * 2 / 3;
    const double kx = (x1 - x0) * k, ky = (y1 - y0) * k;
    const double v[4][4][2] = {
        {{cx, y0}, {cx - kx, y0}, {x0, cy - ky}, {x0, cy}},
        {{x0, cy}, {x0, cy + ky}, {cx - kx, y1}, {cx, y1}},
        {{cx, y1}, {cx + kx, y1}, {x1, cy + ky}, {x1, cy}},
        {{x1, cy}, {x1, cy - ky}, {cx + kx, y0}, {cx, y0}},
    };
    outline4 o;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            o.seg[i][j] = view.view_to_pic(v[i][j][0], v[i][j][1]);
    return o;
}

// The closed five-node sub path of an outline (pressure 1.0, width 2.0).
std::unique_ptr<SubPath> outline_sub_path(const outline4& o)
{
    auto sub = std::make_unique<SubPath>();
    for (int i = 0; i < 4; ++i) {
        // A node's incoming control is the second control of the segment that ends there; for the
        // first node that is the last segment, as the outline is closed.
        const Pos2d in = i == 0 ? o.seg[3][2] : o.seg[i - 1][2];
        sub->add_item(in, o.seg[i][0], o.seg[i][1], 1.0, 2.0);
    }
    sub->add_item(o.seg[3][2], o.seg[3][3], o.seg[0][1], 1.0, 2.0);
    return sub;
}

// Lays the four segments between one begin_paint and one end_paint, so they belong to a single
// stroke; does nothing without an engine.
void stroke_outline(Pic* pic, CCanvasUI& view, std::int16_t tool, const outline4& o)
{
    BrushEngine* engine = get_brush_engine();
    if (!engine)
        return;
    engine->begin_paint(pic, view.edit_owner(), tool);
    // shape_pressure is a percentage turned into 4096ths: 50 gives 2048. The integer division
    // drops any remainder.
    const int c = 4096 * shape_pressure / 100;
    for (const auto& s : o.seg)
        draw_bezier(engine, s[0].x, s[0].y, s[1].x, s[1].y, s[2].x, s[2].y, s[3].x, s[3].y, c, c, 0, 0);
    engine->end_paint();
    engine->update_picture();
}

}  // namespace

void constrain_square(int a, int b, int& x, int& y)
{
    if (!key_state[key_state_shift])
        return;
    // The longer side is cut to the shorter one, and the point stays on its own side of the
    // anchor: from (0, 0), (-30, 10) becomes (-10, 10).
    const int dx = std::abs(x - a), dy = std::abs(y - b);
    if (dy < dx)
        x = x < a ? a - dy : a + dy;
    else
        y = y < b ? b - dx : b + dx;
}

// ---- rectangle and ellipse ----

void c_ctools::shape_press(int command_id, int x, int y)
{
    pic->begin_command(command_id, nullptr);
    snap_to_guide(x, y);
    view->popup_shown_flag() = 1;
    rubber_x = x;
    rubber_y = y;
    // The start is kept twice: rubber_x and rubber_y in view coordinates for the square
    // constraint, rubber_start in picture points for the shape itself.
    rubber_start = view->view_to_pic(x, y);
    rubber_end = rubber_start;
}

void c_ctools::shape_drag(bool ellipse, int& x, int& y)
{
    // x and y are references, so the caller goes on with the constrained and snapped point. The
    // old band is erased before rubber_end moves, and nothing is drawn here: the move handlers
    // show the new one, the release leaves none.
    constrain_square(int(rubber_x), int(rubber_y), x, y);
    snap_to_guide(x, y);
    if (ellipse)
        erase_rubber_ellipse();
    else
        erase_rubber_rect();
    rubber_end = view->view_to_pic(x, y);
}

void c_ctools::shape_release(bool ellipse, int x, int y)
{
    shape_drag(ellipse, x, y);
    const Pos2d& s = rubber_start;
    const Pos2d& e = rubber_end;
    // A click, or a drag without width or height in picture points, commits nothing, but the flag
    // and the command below are reset all the same.
    if (s.x != e.x && s.y != e.y) {
        const Pos2d sv = view->pic_to_view(s.x, s.y);
        const outline4 o = ellipse ? ellipse_outline(*view, x, y, sv) : rectangle_outline(*view, x, y, sv);
        const std::int16_t tool = std::int16_t(view->stroke_tool_ref());
        // Brush tools stroke the outline; the shape and vector tools hand it on as a temporary sub
        // path that lives only until commit_shape returns. Another tool leaves nothing.
        if (is_brush_tool(tool))
            stroke_outline(pic, *view, tool, o);
        else if (tool == tool_shape || tool == tool_vector)
            commit_shape(ellipse, *outline_sub_path(o));
    }
    view->popup_shown_flag() = 0;
    pic->begin_command(0, nullptr);
}

void c_ctools::rect_down(int x, int y, int)
{
    if (pic)
        shape_press(command_rectangle, x, y);
}

void c_ctools::show_rubber_shape(bool ellipse)
{
    const Pos2d a = view->pic_to_view(rubber_start.x, rubber_start.y);
    const Pos2d b = view->pic_to_view(rubber_end.x, rubber_end.y);
    // The canvas coordinates are stored so that erase_rubber_ellipse can repeat this exact drawing
    // even if rubber_end or the view has changed since.
    rubber_drawn[0] = int(a.x), rubber_drawn[1] = int(a.y), rubber_drawn[2] = int(b.x), rubber_drawn[3] = int(b.y);
    if (ellipse)
        draw_rubber_ellipse(canvas, rubber_drawn[0], rubber_drawn[1], rubber_drawn[2], rubber_drawn[3]);
    else
        draw_rubber_rect(canvas, rubber_drawn[0], rubber_drawn[1], rubber_drawn[2], rubber_drawn[3]);
    rubber_shown = 1;
}

void c_ctools::rect_move(int x, int y, int)
{
    if (!pic)
        return;
    shape_drag(false, x, y);
    show_rubber_shape(false);
}

void c_ctools::rect_up(int x, int y, int)
{
    if (pic)
        shape_release(false, x, y);
}

void c_ctools::ellipse_down(int x, int y, int)
{
    if (pic)
        shape_press(command_ellipse, x, y);
}

void c_ctools::ellipse_move(int x, int y, int)
{
    if (!pic)
        return;
    shape_drag(true, x, y);
    show_rubber_shape(true);
}

void c_ctools::ellipse_up(int x, int y, int)
{
    if (pic)
        shape_release(true, x, y);
}

void c_ctools::erase_rubber_ellipse()
{
    if (!rubber_shown)
        return;
    draw_rubber_ellipse(canvas, rubber_drawn[0], rubber_drawn[1], rubber_drawn[2], rubber_drawn[3]);
    rubber_shown = 0;
}

void draw_rubber_ellipse(TCanvas* canvas, int x0, int y0, int x1, int y1)
{
    if (!canvas)
        return;
    {
        // With the black pen, "pen or not destination" inverts, so the same
        // ellipse drawn again restores the pixels.
        c_set_pen_mode inverting(canvas, pmMergePenNot);
        canvas->Pen()->SetColor(clBlack);
        // With a solid brush the ellipse's inside would be painted too, not just its outline.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Ellipse(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
    }
    canvas->Brush()->SetStyle(bsSolid);
}

// ---- polygon ----

void c_ctools::poly_down(int x, int y, int)
{
    if (!pic)
        return;
    const Pos2d p = view->view_to_pic(x, y);
    // Ctrl is tested before open_stroke_sub_path, so the click that finishes the polygon does not
    // open a path.
    if (key_state[key_state_ctrl]) {
        command.finish();
        return;
    }
    SubPath* sub = open_stroke_sub_path(command_curve);
    // Inserting needs a segment and so two corners; with fewer, Shift and Alt clicks fall through
    // to adding a corner. Shift wins over Alt when both are held.
    const bool two = sub->items.size() >= 2;
    if (two && key_state[key_state_shift]) {
        const int i = sub->nearest_segment(p.x, p.y);
        if (i < 0)
            return;
        // Segment i is announced before the insertion, as afterwards it is split in two: with i =
        // 1 the new corner is node 2, between segments 1 and 2.
        notify_segment(pic, sub, i, -2, 1);
        sub->insert_item(i + 1, p, p, p, shape_pressure * 0.01);
        grabbed_node = i + 1;
        notify_segment(pic, sub, i, 2, 1);
        notify_segment(pic, sub, i + 1, 2, 1);
    } else if (two && key_state[key_state_alt]) {
        const int i = sub->nearest_node(p.x, p.y);
        if (i < 0)
            return;
        grabbed_node = i;
        // Node i is shared by segments i - 1 and i, so both are announced while the corner is in
        // its old place and again once it has moved.
        notify_segment(pic, sub, i - 1, -2, 1);
        notify_segment(pic, sub, i, -2, 1);
        c_path_item* corner = sub->items[i];
        corner->in = corner->anchor = corner->out = p;
        corner->smooth = 0;
        notify_segment(pic, sub, i - 1, 2, 1);
        notify_segment(pic, sub, i, 2, 1);
    } else {
        sub->add_item(p, p, p, 4095, 2.0);
        notify_last_segment(sub, 2, 1);
    }
    refresh_path_overlay();
}

void c_ctools::poly_move(int x, int y, int)
{
    SubPath* sub = pic ? pic->work_subpath : nullptr;
    const int c = grabbed_node;
    // grabbed_node is -1 after each release, until a Shift or Alt click takes a corner; the size
    // check covers a path that has become shorter since.
    if (c < 0 || !sub || c >= sub->items.size())
        return;
    notify_segment(pic, sub, c - 1, -2, 1);
    notify_segment(pic, sub, c, -2, 1);
    c_path_item* corner = sub->items[c];
    corner->in = corner->anchor = corner->out = view->view_to_pic(x, y);
    corner->smooth = 1;
    notify_segment(pic, sub, c - 1, 2, 1);
    notify_segment(pic, sub, c, 2, 1);
}

void c_ctools::poly_up(int, int, int) { grabbed_node = -1; }

void c_ctools::poly_key_down(int key)
{
    if (key == vk_return)
        command.finish();
}

void c_ctools::poly_right_down(int, int, int) {}

void c_ctools::commit_shape(bool ellipse, SubPath& outline)
{
    const std::int16_t tool = std::int16_t(view->stroke_tool_ref());
    if (tool == tool_vector) {
        if (vector_mode != (ellipse ? 2 : 4))
            return;
        Layer* layer = pic->current_layer();
        if (!layer)
            return;
        // Half transparent, without an outline to edit, and no undo record.
        c_fill_path_data data(view);
        data.add_sub_path(&outline);
        auto object = std::make_unique<c_vec_object>(pic);
        ColorMgr* colours = get_color_mgr();
        const Rgb fore = colours ? colours->get_select_rgb() : Rgb{};
        data.fill_into_tiles(*object->tiles, RGB(fore.r, fore.g, fore.b), vector_shape_opacity, true);
        // The tiles are filled before the layer gets the object, because release() gives up
        // ownership here.
        layer->attach_object(object.release());
        return;
    }
    // shape_mode pairs an action with a shape: 2 fills and 1 selects an ellipse, 4 fills and 3
    // selects a rectangle. A mode of the other shape ends here with nothing done.
    const int fill_mode = ellipse ? 2 : 4, select_mode = ellipse ? 1 : 3;
    if (shape_mode != fill_mode && shape_mode != select_mode)
        return;
    c_fill_path_data data(view);
    data.add_sub_path(&outline);
    const AnsiString pattern = get_numbered_string(setting::shape_pattern, "なし");
    // alt_erase_mode turns the action round and takes shape_erase_opacity instead of
    // shape_opacity: a rectangle drag in mode 3 then deselects its area.
    const bool erase = alt_erase_mode != 0;
    if (shape_mode == fill_mode) {
        if (erase)
            data.erase_area(shape_erase_opacity, shape_antialias, pattern);
        else
            data.fill_with_brush(shape_opacity, shape_antialias, pattern);
    } else if (erase) {
        data.deselect_area(shape_erase_opacity, shape_antialias, pattern);
    } else {
        data.select_area(shape_opacity, shape_antialias, pattern, true);
    }
}

}  // namespace paint
