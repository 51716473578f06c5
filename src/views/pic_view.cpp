// The picture view's state, transform, coordinates and scrolling.
#include "views/pic_view.h"

#include <algorithm>
#include <cmath>

#include "foundation/dib.h"
#include "foundation/services.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic.h"
#include "image/path/path.h"
#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/timeline_trace.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/region.h"
#include "platform/user/message_queue.h"
#include "platform/user/window_scroll.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/canvas.h"

namespace paint {

namespace {

// Keeps the centre, zoom, angle and mirror flags with which a picture is shown, and the buffers
// and screen tiles sized to its window. A change of these generally marks the tiles dirty, and
// notify_view_changed reports it. pic_to_view and view_to_pic_with map points through the same
// state, and the operations that hold a point still measure it before and after the change. A new
// angle must be followed by update_trig and a new zoom by rebuild_weight_table, since both cache
// derived values. Scrolling reuses drawn pixels where it can.
constexpr double two_pi = 6.283185307179586;
// Half a degree: angles this close to 0 (or 2 pi) snap to 0.
constexpr double angle_snap = 0.008726646259971648;
// Angles beyond 5000 turns become 0, which bounds the loops in normalise_angle.
constexpr double angle_limit = 31415.926535897932;  // 10000 pi

bool finite(double v) { return std::isfinite(v); }

// Brings an angle into one turn by adding or subtracting whole turns: -0.1 becomes about 6.183.
// NaN would pass through every test, so callers check for finite values first.
double normalise_angle(double a)
{
    if (a < -angle_limit || a > angle_limit)
        return 0.0;
    while (a < 0.0)
        a += two_pi;
    while (a > two_pi)
        a -= two_pi;
    if (std::fabs(a) < angle_snap || std::fabs(two_pi - a) < angle_snap)
        a = 0.0;
    return a;
}

// Tenths of a degree, cut toward zero: 0.03 rad is 17.19 tenths and gives 17, and -0.03 gives -17.
int tenths_of(double rad) { return int(std::trunc(rad * 1800.0 / 3.141592653589793)); }

// Box of a w x h rectangle turned by a.
void rotated_box(double w, double h, double a, double& bw, double& bh)
{
    // One corner stays at the origin, so the extremes start at 0 and only the other three corners
    // are computed. A 200 x 100 rectangle at a quarter turn has corners at x 0, -100, -100 and y
    // 200, 200, 0: a box of 100 x 200.
    double c = std::cos(a), s = std::sin(a);
    double xs[3] = {w * c, w * c - h * s, -h * s};
    double ys[3] = {w * s, w * s + h * c, h * c};
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int i = 0; i < 3; ++i) {
        x0 = std::min(x0, xs[i]);
        x1 = std::max(x1, xs[i]);
        y0 = std::min(y0, ys[i]);
        y1 = std::max(y1, ys[i]);
    }
    bw = x1 - x0;
    bh = y1 - y0;
}

// Null for no control, a control without a window of its own, or one whose window does not exist
// yet. HandleAllocated is asked first because reading Handle would create the window.
HWND control_window(TControl* control)
{
    auto* win = dynamic_cast<TWinControl*>(control);
    return win && win->HandleAllocated() ? win->Handle() : nullptr;
}

}  // namespace

PicView::PicView(TControl* control, TCanvas* canvas, Pic* pic)
    : PicListener("pic_view"), control(control), canvas(canvas)
{
    // Virtual calls made during construction reach PicView's own versions, even when a derived
    // view is being built. The member pic is still null while this resize paints.
    if (control && control->Parent())
        resize(control->ClientWidth(), control->ClientHeight());
    set_picture(pic);
    rebuild_weight_table();
}

PicView::~PicView()
{
    // The picture holds a pointer to this view as a listener, which must go before the view does.
    if (pic)
        pic->remove_listener(this);
    delete_buffers();
}

void PicView::delete_buffers()
{
    delete render_buffer;
    delete blit_buffer;
    // Nulled so that a second call deletes nothing and the null tests elsewhere hold.
    render_buffer = blit_buffer = nullptr;
}

// ---- listener ----

void PicView::on_picture_updated()
{
    // Only the view that owns the current edit renders at once; other views of the same picture
    // leave here.
    if (!pic || pic->edit_owner != this)
        return;
    platform::timeline_note("render");
    render_visible();
    platform::timeline_note("rendered");
    // An edit's change shows at once: the work that follows (the next
    // pointer event's dabs, a stroke's tail) may take long, and the window
    // would go on showing the picture before this change until the queue
    // next waited.
    GdiFlush();
    picture_shown_at = timeGetTime();
    platform::timeline_note("shown");
}

void PicView::on_canvas_resized(Pic* resized)
{
    if (!pic || resized != pic)
        return;
    // One counter per picture tile, so the array follows the new tile grid. The cast makes the
    // product run in size_t.
    pic_tile_counts.assign(std::size_t(pic->tile_columns) * pic->tile_rows, 0);
    invalidate();
}

void PicView::on_message(AnsiString text)
{
    // Other messages are ignored. The brush cursor overlay is not among those cleared.
    if (text != "ruler_off")
        return;
    clear_guide_overlay();
    clear_ruler_overlay();
    clear_path_overlay();
    redraw_all();
}

// ---- lifecycle ----

void PicView::set_picture(Pic* new_pic)
{
    // Leaving early for the same picture also keeps the view from being registered as its listener
    // again.
    if (new_pic == pic)
        return;
    if (pic)
        pic->remove_listener(this);
    pic = new_pic;
    pic_tile_counts.clear();
    if (pic) {
        pic_tile_counts.assign(std::size_t(pic->tile_columns) * pic->tile_rows, 0);
        pic->add_listener(this);
        // Integer division: a picture 201 wide gets centre 100. fit_picture and is_fit use the
        // same form, so their values compare equal. With a null picture the old centre stays.
        center_x = rot_center_x = pic->width / 2;
        center_y = rot_center_y = pic->height / 2;
    }
    if (HWND hwnd = control_window(control))
        InvalidateRect(hwnd, nullptr, FALSE);
}

void PicView::resize(int w, int h)
{
    if (w == width && h == height && !render_buffer)
        return;
    delete_buffers();
    width = w;
    height = h;
    // Both objects exist even for an empty client area, but without a bitmap created here, so a
    // null test is not enough: scroll_by also checks the size and scroll_by_clamped the bits.
    render_buffer = new c_dib24;
    blit_buffer = new c_dib24;
    if (w > 0 && h > 0) {
        render_buffer->create(w, h);
        blit_buffer->create(w, h);
    }
    // Rounded up so that a partial tile covers the edge: a width of 130 gives 3 tiles, the last
    // only 2 pixels wide in the client area.
    tiles_x = (w + 63) / 64;
    tiles_y = (h + 63) / 64;
    tiles.assign(std::size_t(std::max(0, tiles_x)) * std::max(0, tiles_y), screen_tile{});
    accumulator.assign(std::size_t(std::max(0, w)), view_accumulator{});
    mark_all_tiles_dirty();
    paint();
    notify_view_changed();
}

void PicView::notify_view_changed() { services().on_view_changed(this); }

// ---- transform ----

void PicView::rebuild_weight_table()
{
    // Enlarged pictures get a steep ramp in the middle of the table, others a smooth S curve over
    // all of it. The table depends on zoom and must be rebuilt with it.
    if (zoom >= 1.2) {
        for (int i = 0; i < 256; ++i)
            weight_table[i] = i < 128 ? 0 : 255;
        // At zoom 2, n is 128 and start is 64: entries 64 to 191 rise 0, 2, up to 254, those below
        // stay 0 and those above 255.
        int n = int(256.0 / zoom);
        int start = (256 - n) / 2;
        for (int i = 0; i < n; ++i)
            weight_table[start + i] = int(std::min(255.0, i * zoom));
    } else {
        // The curve 3t² - 2t³ scaled to 0..255 in integers: 0 gives 0, 128 gives 192 - 64 = 128,
        // and 255 gives 765 - 510 = 255.
        for (int i = 0; i < 256; ++i)
            weight_table[i] = (-2 * i * i * i) / 65025 + (3 * i * i) / 255;
    }
}

// view_to_pic_with reads the values for the angle and pic_to_view those for its negative, so the
// two stay inverse only if this runs after every write to angle.
void PicView::update_trig()
{
    cos_a = std::cos(angle);
    sin_a = std::sin(angle);
    cos_neg_a = std::cos(-angle);
    sin_neg_a = std::sin(-angle);
}

void PicView::redraw_after_change()
{
    mark_all_tiles_dirty();
    rebuild_weight_table();
    invalidate();
    notify_view_changed();
}

void PicView::set_view(double cx, double cy, double z, double a)
{
    if (!finite(cx) || !finite(cy) || !finite(z) || !finite(a))
        return;
    // Taken from the angle as passed, before it is normalised: -0.1 gives -57 although angle
    // becomes about 6.183.
    angle_tenths = tenths_of(a);
    // Clamped before the comparison, so asking for 20 when the zoom is already 16 counts as no
    // change.
    z = std::clamp(z, 0.0625, 16.0);
    if (cx == center_x && cy == center_y && z == zoom && a == angle)
        return;
    center_x = cx;
    center_y = cy;
    zoom = z;
    angle = normalise_angle(a);
    update_trig();
    redraw_after_change();
    last_change_time = timeGetTime();
}

// Unlike set_view this does not clamp, so fit_to_control can go below 1/16: a picture 4000 wide in
// a control 200 wide gets 0.05.
void PicView::set_zoom(double z)
{
    if (!finite(z) || !(z > 0.0))
        return;
    if (z != zoom) {
        zoom = z;
        mark_all_tiles_dirty();
        rebuild_weight_table();
    }
    notify_view_changed();
    last_change_time = timeGetTime();
}

void PicView::set_angle(double rad, bool redraw)
{
    if (!finite(rad))
        return;
    angle_tenths = tenths_of(rad);
    set_angle_rad(rad, redraw);
}

void PicView::set_angle_rad(double rad, bool redraw)
{
    if (!finite(rad))
        return;
    angle = normalise_angle(rad);
    update_trig();
    // Without redraw the caller must mark the tiles and redraw itself, as rotate_at does through
    // keep_point_under.
    if (redraw) {
        mark_all_tiles_dirty();
        invalidate();
        notify_view_changed();
        // A view change: the smoothing pass waits for the view to settle,
        // as after a zoom, instead of refining every step of a turn.
        last_change_time = timeGetTime();
    }
}

void PicView::set_angle_tenths(int tenths)
{
    // The count is stored as given; deriving it back from radians could lose a tenth to
    // truncation.
    angle_tenths = tenths;
    set_angle_rad(tenths * two_pi / 3600.0, true);
}

void PicView::set_mirror_h(bool on) { change_mirror(mirror_h, on); }

void PicView::set_mirror_v(bool on) { change_mirror(mirror_v, on); }

// The picture flips about the middle of the view, where the centre point lies, so the centre needs
// no correction.
void PicView::change_mirror(std::uint8_t& flag, bool on)
{
    if (std::uint8_t(on) == flag)
        return;
    flag = on;
    mark_all_tiles_dirty();
    invalidate();
    notify_view_changed();
    last_change_time = timeGetTime();
}

// The centre is a plain addend in view_to_pic, so shifting it by the error cancels the error: if
// the point reads 110 instead of 100, the centre moves by -10. Zoom, angle and mirror already hold
// their new values here, so set_view would see no change if the point had not moved; the other
// branch redraws in that case.
void PicView::keep_point_under(Pos2d p0, double vx, double vy)
{
    Pos2d p1 = view_to_pic(vx, vy);
    if (p1.x != p0.x || p1.y != p0.y)
        set_view(center_x - (p1.x - p0.x), center_y - (p1.y - p0.y), zoom, angle);
    else
        redraw_after_change();
}


void PicView::set_mirror_h_at(bool on, double vx, double vy)
{
    if (std::uint8_t(on) == mirror_h || !finite(vx) || !finite(vy))
        return;
    // Must be measured before the flag changes, or there would be no error left to correct.
    const Pos2d p0 = view_to_pic(vx, vy);
    mirror_h = on;
    keep_point_under(p0, vx, vy);
}

void PicView::set_mirror_v_at(bool on, double vx, double vy)
{
    if (std::uint8_t(on) == mirror_v || !finite(vx) || !finite(vy))
        return;
    const Pos2d p0 = view_to_pic(vx, vy);
    mirror_v = on;
    keep_point_under(p0, vx, vy);
}

// Example without turn or mirror, view 400 wide, centre 100, zoom 1 to 2 at vx 300: the point
// there is 200 before and 150 after, so the centre moves to 150, and (300 - 200) / 2 + 150 is 200
// again.
void PicView::zoom_at(double z, double vx, double vy)
{
    if (!finite(z) || !(z > 0.0) || z == zoom || !finite(vx) || !finite(vy))
        return;
    const Pos2d p0 = view_to_pic(vx, vy);
    zoom = z;
    keep_point_under(p0, vx, vy);
    last_change_time = timeGetTime();
}

void PicView::rotate_at(double delta, double vx, double vy)
{
    if (!finite(delta) || !finite(vx) || !finite(vy))
        return;
    // pic_to_view turns by the negative angle, so a clockwise turn on screen needs a smaller
    // angle. One mirror reverses the sense; two together restore it.
    if (mirror_h == mirror_v)
        delta = -delta;
    const Pos2d p0 = view_to_pic(vx, vy);
    // No redraw yet: the centre is still to be corrected, and keep_point_under draws once
    // afterwards.
    set_angle(angle + delta, false);
    keep_point_under(p0, vx, vy);
}

void PicView::rotate_by(double delta)
{
    if (!finite(delta))
        return;
    if (mirror_h == mirror_v)
        delta = -delta;
    set_angle(angle + delta, true);
}

void PicView::fit_picture()
{
    if (!pic || pic->width <= 0 || pic->height <= 0)
        return;
    // The smaller ratio makes both sides fit: a 1600 x 1000 picture in an 800 x 600 view gives
    // min(0.5, 0.6) = 0.5.
    double z = std::min(double(width) / pic->width, double(height) / pic->height);
    set_view(pic->width / 2, pic->height / 2, z, 0.0);
}

void PicView::fit_picture_rotated()
{
    if (!pic)
        return;
    double bw, bh;
    rotated_box(pic->width, pic->height, angle, bw, bh);
    if (bw <= 0 || bh <= 0)
        return;
    set_view(pic->width / 2, pic->height / 2, std::min(width / bw, height / bh), angle);
}

bool PicView::is_fit() const
{
    if (!pic || pic->width <= 0 || pic->height <= 0)
        return false;
    double z = std::min(double(width) / pic->width, double(height) / pic->height);
    return center_x == pic->width / 2 && center_y == pic->height / 2 && angle == 0.0 && zoom == z;
}

// The angle itself is not tested, as any angle can be fitted; it enters through the box.
bool PicView::is_fit_rotated() const
{
    if (!pic)
        return false;
    double bw, bh;
    rotated_box(pic->width, pic->height, angle, bw, bh);
    if (bw <= 0 || bh <= 0)
        return false;
    return center_x == pic->width / 2 && center_y == pic->height / 2 && zoom == std::min(width / bw, height / bh);
}

void PicView::fit_to_control()
{
    if (!pic || !control || pic->width <= 0 || pic->height <= 0)
        return;
    // The navigator shows the whole picture in the middle: centred on the
    // picture's true middle, so a picture a few pixels wide (one pixel, at
    // the extreme) is not drawn half a picture off to the lower right.
    if (is_navigator() && (center_x != pic->width / 2.0 || center_y != pic->height / 2.0)) {
        center_x = pic->width / 2.0;
        center_y = pic->height / 2.0;
        // Marked here because set_zoom marks the tiles only when the zoom changes, and a moved
        // centre needs a render too.
        mark_all_tiles_dirty();
    }
    set_zoom(std::min(double(control->Width()) / pic->width, double(control->Height()) / pic->height));
}

// ---- the step operations ----

void PicView::zoom_in() { set_zoom(services().get_next_zoom(zoom)); }
void PicView::zoom_out() { set_zoom(services().get_prev_zoom(zoom)); }
void PicView::zoom_in_at(double vx, double vy) { zoom_at(services().get_next_zoom(zoom), vx, vy); }
void PicView::zoom_out_at(double vx, double vy) { zoom_at(services().get_prev_zoom(zoom), vx, vy); }
// The cursor is used as a view point without conversion, so it must be in client coordinates.
void PicView::zoom_in_at_cursor(POINT cursor) { zoom_in_at(cursor.x, cursor.y); }
void PicView::zoom_out_at_cursor(POINT cursor) { zoom_out_at(cursor.x, cursor.y); }

// ---- coordinates ----

Pos2d PicView::pic_to_view(double px, double py) const
{
    // Turn, scale, shift to the middle of the view, then mirror. At angle 0 with width 400, centre
    // 100 and zoom 2, picture x 150 lands at 200 + 2 * 50 = 300, or at 100 when mirrored.
    double dx = px - center_x, dy = py - center_y;
    double x = width * 0.5 + zoom * (dx * cos_neg_a - dy * sin_neg_a);
    double y = height * 0.5 + zoom * (dx * sin_neg_a + dy * cos_neg_a);
    if (mirror_h)
        x = width - x;
    if (mirror_v)
        y = height - y;
    return Pos2d{x, y};
}

Pos2d PicView::view_to_pic(double vx, double vy) { return view_to_pic_with(vx, vy, angle, zoom); }

Pos2d PicView::view_to_pic_with(double vx, double vy, double a, double z) const
{
    // Undoes pic_to_view in reverse order, so the mirrors come first. Centre and mirrors are the
    // view's own even when another angle or zoom is passed.
    if (mirror_h)
        vx = width - vx;
    if (mirror_v)
        vy = height - vy;
    if (z == 0.0)
        z = 1.0;
    double u = (vx - width * 0.5) / z, v = (vy - height * 0.5) / z;
    // The cached values fit only the view's current angle; another angle needs its own.
    double c = a == angle ? cos_a : std::cos(a), s = a == angle ? sin_a : std::sin(a);
    return Pos2d{u * c - v * s + center_x, u * s + v * c + center_y};
}

Pos2d PicView::get_cursor_client_pos() const
{
    POINT p{0, 0};
    GetCursorPos(&p);
    // Without a window the position stays in screen coordinates.
    if (HWND hwnd = control_window(control))
        ScreenToClient(hwnd, &p);
    return Pos2d{double(p.x), double(p.y)};
}

// ---- scrolling ----

void PicView::scroll_by(double dx, double dy)
{
    if (!finite(dx) || !finite(dy))
        return;
    // Whole pixels only, since drawn pixels are shifted: a delta of 0.7 does nothing. c and d are
    // how far the view moves over the content, opposite to the content's own movement.
    int c = int(std::trunc(-dx)), d = int(std::trunc(-dy));
    if (c == 0 && d == 0)
        return;
    // Subtracting the mapped origin removes the centre and leaves the step in picture units, with
    // turn, zoom and mirror applied. At zoom 2 without turn, dx 10 gives c = -10 and moves the
    // centre by -5.
    Pos2d a = view_to_pic(c, d), o = view_to_pic(0, 0);
    double cx = center_x + (a.x - o.x), cy = center_y + (a.y - o.y);
    if (cx == center_x && cy == center_y)
        return;
    center_x = cx;
    center_y = cy;
    if (shows_selection_outline()) {
        invalidate();
        notify_view_changed();
        return;
    }
    HWND hwnd = control_window(control);
    if (hwnd && render_buffer && blit_buffer && width > 0 && height > 0) {
        // Created empty; ScrollWindowEx fills it with the area the shift uncovered, and it is
        // deleted below.
        HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
        ScrollWindowEx(hwnd, -c, -d, nullptr, nullptr, uncovered, nullptr, 0);
        HDC memory_dc = services().create_memory_dc();
        HGDIOBJ old = SelectObject(memory_dc, blit_buffer->bitmap);
        prepare_levels();
        for (int by = 0; by < height; by += 32)
            for (int bx = 0; bx < width; bx += 32) {
                // Blocks at the right and bottom are cut to the client area: at width 100 the last
                // one starts at 96 and is 4 wide.
                RECT block{bx, by, std::min(bx + 32, width), std::min(by + 32, height)};
                if (!RectInRegion(uncovered, &block))
                    continue;
                int bw = block.right - bx, bh = block.bottom - by;
                render_rect(bx, by, bw, bh, false);
                blit_buffer->copy_rect_from(*render_buffer, bx, by, bw, bh);
                blit_to_window(memory_dc, bx, by, bw, bh);
            }
        // A bitmap must be selected out of the DC before the DC is deleted.
        SelectObject(memory_dc, old);
        DeleteDC(memory_dc);
        DeleteObject(uncovered);
    }
    notify_view_changed();
}

void PicView::scroll_by_clamped(double dx, double dy)
{
    if (!finite(dx) || !finite(dy) || !pic)
        return;
    int c = int(std::trunc(-dx)), d = int(std::trunc(-dy));
    if (c == 0 && d == 0)
        return;
    Pos2d a = view_to_pic(c, d), o = view_to_pic(0, 0);
    double cx = center_x + (a.x - o.x), cy = center_y + (a.y - o.y);
    // A clamped centre no longer moves by exactly c and d pixels, so shifting the buffer would
    // misplace the picture; everything is rendered again instead.
    if (cx < 0 || cx >= pic->width || cy < 0 || cy >= pic->height) {
        cx = std::clamp(cx, 0.0, double(pic->width));
        cy = std::clamp(cy, 0.0, double(pic->height));
        if (cx == center_x && cy == center_y)
            return;
        center_x = cx;
        center_y = cy;
        mark_all_tiles_dirty();
        paint();
        notify_view_changed();
        return;
    }
    center_x = cx;
    center_y = cy;
    if (shows_selection_outline()) {
        invalidate();
        notify_view_changed();
        return;
    }
    if (render_buffer && render_buffer->bits) {
        render_buffer->scroll(-c, -d);
        if (HWND hwnd = control_window(control)) {
            (void)hwnd;
            HDC memory_dc = services().create_memory_dc();
            HGDIOBJ old = SelectObject(memory_dc, render_buffer->bitmap);
            blit_to_window(memory_dc, 0, 0, width, height);
            SelectObject(memory_dc, old);
            DeleteDC(memory_dc);
        }
        // A view moving right uncovers a strip at the right edge: with width 400 and c = 10,
        // columns 390 to 399.
        if (c > 0) {
            mark_render_rect(width - c, 0, c, height);
            draw_rect(width - c, 0, c, height, 0);
        } else if (c < 0) {
            mark_render_rect(0, 0, -c, height);
            draw_rect(0, 0, -c, height, 0);
        }
        // The horizontal strip leaves out the columns just drawn, so the corner is not rendered
        // twice: c = 10 at width 400 leaves 0 to 390, c = -10 leaves 10 to 400.
        int x0 = c < 0 ? -c : 0, x1 = c > 0 ? width - c : width;
        if (d > 0) {
            mark_render_rect(x0, height - d, x1 - x0, d);
            draw_rect(x0, height - d, x1 - x0, d, 0);
        } else if (d < 0) {
            mark_render_rect(x0, 0, x1 - x0, -d);
            draw_rect(x0, 0, x1 - x0, -d, 0);
        }
        // The render buffer moved under the blit buffer: the next paint copies
        // every tile again and draws the overlays over them.
        for (screen_tile& t : tiles)
            t.show = 1;
    }
    notify_view_changed();
}

// ---- options ----

// A rendering option changed: every tile renders again with it.
void PicView::change_render_option(std::uint8_t& option, bool on)
{
    if (std::uint8_t(on) == option)
        return;
    option = on;
    mark_all_tiles_dirty();
    invalidate();
}

void PicView::set_show_flag1(bool on) { change_render_option(smooth, on); }
void PicView::set_show_flag2(bool on) { change_render_option(supersample, on); }
void PicView::set_show_flag3(bool on) { change_render_option(refine, on); }

void PicView::set_tool(short t)
{
    // Entering or leaving a selection edit tool redraws the view; a switch between other tools
    // only stores the number.
    if (t != tool && (is_selection_edit_tool(t) || is_selection_edit_tool(tool))) {
        tool = t;
        mark_all_tiles_dirty();
        if (control_window(control))
            invalidate();
        return;
    }
    tool = t;
}

// ---- overlay paths ----

namespace {

// The path is made with its first sub path, and a null sub path is ignored. Adding and clearing
// draw nothing, so the caller redraws, as on_message does.
void add_to(std::unique_ptr<Path>& path, SubPath* sub_path)
{
    if (!sub_path)
        return;
    if (!path)
        path = new_path();
    path->sub_paths.push_back(sub_path);
}

void clear(std::unique_ptr<Path>& path) { path.reset(); }

}  // namespace

void PicView::clear_path_overlay() { clear(overlay_path); }
void PicView::add_path_overlay(SubPath* sub_path) { add_to(overlay_path, sub_path); }
void PicView::clear_guide_overlay() { clear(guide_path); }
void PicView::add_guide_overlay(SubPath* sub_path) { add_to(guide_path, sub_path); }
void PicView::clear_ruler_overlay() { clear(ruler_path); }
void PicView::add_ruler_overlay(SubPath* sub_path) { add_to(ruler_path, sub_path); }
void PicView::clear_brush_cursor_overlay() { clear(cursor_path); }
void PicView::add_brush_cursor_overlay(SubPath* sub_path) { add_to(cursor_path, sub_path); }

// ---- what the tools ask: a plain picture view hosts none ----

namespace {

// Being noreturn lets the functions below that should return a value or a reference end without a
// return statement.
[[noreturn]] void no_canvas(const char* what) { throw ENotBuilt(what); }

}  // namespace

Pic* PicView::get_picture() { no_canvas("canvas view: picture"); }
void* PicView::edit_owner() { no_canvas("canvas view: edit owner"); }
double PicView::view_angle() const { no_canvas("canvas view: angle"); }
Pos2d PicView::view_center() const { no_canvas("canvas view: centre"); }
int PicView::client_width() const { no_canvas("canvas view: width"); }
int PicView::client_height() const { no_canvas("canvas view: height"); }
POINT PicView::client_origin() const { no_canvas("canvas view: client origin"); }
TCanvas* PicView::get_canvas() { no_canvas("canvas view: canvas"); }
canvas_tool_flags& PicView::tool_flags() { no_canvas("canvas view: tool flags"); }
c_tablet* PicView::get_tablet() { no_canvas("canvas view: tablet"); }
void PicView::feed_pen_points() { no_canvas("canvas view: pen feed"); }

}  // namespace paint
