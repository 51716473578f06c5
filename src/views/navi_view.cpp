// The navigator: fitting, the frame of the main view, and the drags that
// move, zoom and rotate the main view.
#include "views/navi_view.h"

#include <algorithm>
#include <cmath>

#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "platform/core/screen_cursor.h"
#include "platform/vcl/canvas.h"
#include "platform/vcl/controls.h"
#include "views/view_overlays.h"

namespace paint {

namespace {

constexpr double two_pi = 6.283185307179586;
// The program's cursors (the cursor folder's hand, zoom and rotate).
constexpr int cursor_zoom = 1;
constexpr int cursor_rotate = 2;
constexpr int cursor_hand = 3;
// The frame's top edge and its other three edges.
constexpr TColor frame_top_color = RGB(120, 100, 100);
constexpr TColor frame_side_color = RGB(230, 150, 150);
// The corner squares and the edge band reach this many navigator pixels
// beyond the frame, so a thin frame can still be grabbed.
constexpr double grab_margin = 6.0;

// Direction of (gx, gy) in [0, 2 pi), measured clockwise on screen.
double direction_of(double gx, double gy)
{
    double a = std::acos(gx / std::sqrt(gx * gx + gy * gy));
    return gy < 0 ? two_pi - a : a;
}

}  // namespace

NaviView::NaviView(TControl* control, TCanvas* canvas, Pic* pic) : PicView(control, canvas, pic) {}

NaviView::~NaviView() = default;

void NaviView::fit_picture_to_client()
{
    if (!pic || pic->width <= 0 || pic->height <= 0)
        return;
    int w = control ? control->ClientWidth() : width, h = control ? control->ClientHeight() : height;
    center_x = pic->width / 2.0;
    center_y = pic->height / 2.0;
    double z = std::min(double(w) / pic->width, double(h) / pic->height);
    if (std::isfinite(z) && z > 0.0) {
        zoom = z;
        rebuild_weight_table();
    }
}

void NaviView::on_canvas_resized(Pic* resized)
{
    if (pic && resized == pic)
        fit_picture_to_client();
    PicView::on_canvas_resized(resized);
}

void NaviView::resize(int w, int h)
{
    PicView::resize(w, h);
    if (pic && pic->width > 0 && pic->height > 0)
        set_zoom(std::min(double(w) / pic->width, double(h) / pic->height));
}

void NaviView::invalidate()
{
    PicView::invalidate();
    draw_view_frame();
}

void NaviView::paint()
{
    PicView::paint();
    draw_view_frame();
}

void NaviView::update_changed_tiles()
{
    PicView::update_changed_tiles();
    draw_view_frame();
}

void NaviView::render_idle(int* budget, bool* done)
{
    const std::uint32_t blits = window_blits;
    PicView::render_idle(budget, done);
    if (window_blits != blits)
        draw_view_frame();
}

// ---- the frame ----

void NaviView::draw_view_frame()
{
    if (!pic || !main_view || !canvas)
        return;
    const double w = main_view->width, h = main_view->height;
    const Pos2d corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    Pos2d now[4];
    bool moved = false;
    for (int i = 0; i < 4; ++i) {
        Pos2d p = main_view->view_to_pic(corners[i].x, corners[i].y);
        now[i] = pic_to_view(p.x, p.y);
        moved |= now[i].x != frame[i].x || now[i].y != frame[i].y;
    }
    // The window keeps the frame drawn where the main view was until its
    // tiles are shown again, which may be never: it goes before the frame
    // moves, or every old frame would stay on the navigator.
    if (moved)
        erase_view_frame();
    std::copy(now, now + 4, frame);
    // The pen keeps the last colour: restoring it would leave a pen handle
    // selected in the window's context that nothing deletes.
    TPen* pen = canvas->Pen();
    pen->SetMode(pmCopy);
    for (int i = 0; i < 4; ++i) {
        pen->SetColor(i == 0 ? frame_top_color : frame_side_color);
        const Pos2d& a = frame[i];
        const Pos2d& b = frame[(i + 1) % 4];
        draw_quad_edge(*this, a.x, a.y, b.x, b.y);
    }
    frame_drawn = true;
}

void NaviView::erase_view_frame()
{
    if (!frame_drawn)
        return;
    for (int i = 0; i < 4; ++i) {
        const Pos2d& a = frame[i];
        const Pos2d& b = frame[(i + 1) % 4];
        restore_quad_edge(*this, a.x, a.y, b.x, b.y);
    }
    frame_drawn = false;
}

void NaviView::redraw_view_frame()
{
    erase_view_frame();
    draw_view_frame();
}

// ---- the pointer ----

std::uint8_t NaviView::hit_test(int x, int y)
{
    if (!main_view || !pic)
        return hit_none;
    const double w = main_view->width, h = main_view->height;
    Pos2d on_pic = view_to_pic(x, y);
    Pos2d p = main_view->pic_to_view(on_pic.x, on_pic.y);
    const double d = main_view->to_view_length(to_pic_length(grab_margin));
    const double e = 1.5 * d;
    if (-d < p.x && p.x < w + d && -d < p.y && p.y < h + d) {
        if (navigator_zoom) {
            const bool left = p.x < e, right = p.x > w - e, top = p.y < e, bottom = p.y > h - e;
            if ((left || right) && (top || bottom))
                return hit_zoom;
        }
        if (navigator_rotate && (p.x < d || p.y < d || p.x > w - d || p.y > h - d))
            return hit_rotate;
    }
    return 0 <= p.x && p.x < w && 0 <= p.y && p.y < h ? hit_move : hit_jump;
}

void NaviView::jump_to(int x, int y)
{
    Pos2d c = main_view->pic_to_view(main_view->center_x, main_view->center_y);
    Pos2d on_pic = view_to_pic(x, y);
    Pos2d q = main_view->pic_to_view(on_pic.x, on_pic.y);
    main_view->scroll_by_clamped(c.x - q.x, c.y - q.y);
}

bool NaviView::angle_to(int x, int y, double& out)
{
    Pos2d p = view_to_pic(x, y);
    // Truncated, as the rotate tool does: a pointer within a pixel of the
    // centre has no direction.
    const double gx = std::trunc(p.x - main_view->center_x), gy = std::trunc(p.y - main_view->center_y);
    if (gx == 0 && gy == 0)
        return false;
    out = direction_of(gx, gy);
    return true;
}

void NaviView::on_press(int x, int y)
{
    if (!main_view)
        return;
    drag_mode = hit_test(x, y);
    if (drag_mode != hit_none)
        main_view->fast_draw = 1;
    switch (drag_mode) {
    case hit_jump: jump_to(x, y); break;
    case hit_move:
        press_x = x;
        press_y = y;
        break;
    case hit_zoom: {
        Pos2d p = view_to_pic(x, y);
        press_distance = std::hypot(p.x - main_view->center_x, p.y - main_view->center_y);
        break;
    }
    case hit_rotate: {
        double a;
        if (angle_to(x, y, a))
            press_angle = a;
        break;
    }
    default: break;
    }
}

void NaviView::on_drag(int x, int y)
{
    if (!main_view)
        return;
    switch (drag_mode) {
    case hit_jump: jump_to(x, y); break;
    case hit_move: {
        Pos2d p0 = view_to_pic(press_x, press_y), p1 = view_to_pic(x, y);
        Pos2d m0 = main_view->pic_to_view(p0.x, p0.y), m1 = main_view->pic_to_view(p1.x, p1.y);
        main_view->scroll_by(-(m1.x - m0.x), -(m1.y - m0.y));
        press_x = x;
        press_y = y;
        break;
    }
    case hit_zoom: {
        Pos2d p = view_to_pic(x, y);
        const double r = std::hypot(p.x - main_view->center_x, p.y - main_view->center_y);
        if (r != 0.0)
            main_view->set_zoom(press_distance / r * main_view->zoom);
        press_distance = r;
        break;
    }
    case hit_rotate: {
        double a;
        if (angle_to(x, y, a)) {
            main_view->set_angle(main_view->angle + a - press_angle, true);
            press_angle = a;
        }
        break;
    }
    default: break;
    }
}

void NaviView::on_release()
{
    if (!main_view)
        return;
    if (drag_mode != hit_none) {
        main_view->fast_draw = 0;
        main_view->mark_all_tiles_dirty();
        main_view->paint();
    }
    drag_mode = hit_none;
}

void NaviView::on_hover(int x, int y)
{
    if (!control)
        return;
    switch (hit_test(x, y)) {
    case hit_move: control->Cursor = cursor_hand; break;
    case hit_zoom: control->Cursor = cursor_zoom; break;
    case hit_rotate: control->Cursor = cursor_rotate; break;
    default: control->Cursor = platform::cursor_arrow; break;
    }
}

}  // namespace paint
