// View navigation by the pen's orientation (turn with the azimuth, zoom
// with the altitude, or both) and the multi-touch style drags that turn and
// zoom the view about a pivot point as two fingers would.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/tablet/stroke_stabiliser.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "image/path/sub_path.h"
#include "platform/core/clock.h"
#include "platform/core/keyboard_state.h"
#include "tools/canvas_ui.h"
#include "tools/ctools.h"

namespace paint {

Pos2d view_pivot{1000000.0, 0.0};
std::uint8_t view_pivot_at_centre = 0;
std::uint8_t view_pivot_drag = 0;

// An x above 10000 counts as unset, so the next press takes the view centre. During a drag the
// pivot has to stay, since pivot_step measures angle and distance from it.
void reset_view_pivot_outside_drag()
{
    if (!view_pivot_drag)
        view_pivot = {100000.0, 100000.0};
}

namespace {

constexpr double pi = std::numbers::pi;
constexpr int vk_space = 32, vk_alt = 18;
// A press shorter than this is a tap (tool 22 waits a little longer).
constexpr std::uint32_t tap_ms = 220, rotate_zoom_tap_ms = 250;
// A pointer jump of more than this (view pixels) renews the zoom reference.
constexpr int jump_px = 10;
// The azimuth runs 0 .. 3599 tenths of a degree.
constexpr int full_turn_tenths = 3600;

bool pivot_unset() { return view_pivot.x > 10000; }
bool key_down_now(int vk) { return GetKeyState(vk) < 0; }

Pos2d view_centre_point(const CCanvasUI& view)
{
    return {double(view.client_width() / 2), double(view.client_height() / 2)};
}

// (x, y) turned by t.
Pos2d turned(const Pos2d& v, double t)
{
    return {v.x * std::cos(t) - v.y * std::sin(t), v.x * std::sin(t) + v.y * std::cos(t)};
}

c_tablet* read_tablet(CCanvasUI& view)
{
    c_tablet* tablet = view.get_tablet();
    if (tablet)
        tablet->read_packets();
    return tablet;
}

// The pressure factor k: the clamped pressure over 300, 1/15 .. 1.
double clamped_pressure(const c_tablet* tablet)
{
    // Without a tablet the 0 is raised to 20, so k is 1/15 and never 0.
    return std::clamp(tablet ? tablet->current.pressure : 0.0, 20.0, 300.0);
}

// The azimuth change in tenths of a degree, the short way round, so that
// turning the pen through north is a small step.
int azimuth_step(int azimuth, int reference)
{
    // The remainder keeps the sign of the difference. From 3590 to 10 it is -3580, below -1800, so
    // 3600 is added and the step is 20.
    int d = (azimuth - reference) % full_turn_tenths;
    if (d > full_turn_tenths / 2)
        d -= full_turn_tenths;
    else if (d < -full_turn_tenths / 2)
        d += full_turn_tenths;
    return d;
}

// z0 times (1 + 0.01 k) for every tenth of a degree the pen rose from the
// reference, divided by it for every tenth it sank.
double tilt_zoom_factor(double z0, int reference_altitude, int altitude, double k)
{
    // An altitude value below the reference makes the exponent positive: with k = 1, from 600 to
    // 590 it is 10 and the zoom grows by 1.01 to the tenth power, about 1.105.
    return z0 * std::pow(1 + 0.01 * k, double(reference_altitude - altitude));
}

bool jumped(const Pos2d& from, int x, int y)
{
    // The distance is the sum of both axes: 6 across and 5 down make 11, a jump; 5 and 5 do not.
    return std::abs(int(x - from.x)) + std::abs(int(y - from.y)) > jump_px;
}

}  // namespace

// ---- pen-tilt tools ----

namespace {

void tilt_down(c_ctools& t, int x, int y)
{
    t.start_time = timeGetTime();
    const c_tablet* tablet = read_tablet(*t.view);
    t.reference_azimuth = tablet ? tablet->current.azimuth : 0;
    t.reference_altitude = tablet ? tablet->current.altitude : 0;
    t.nav_start_zoom = t.view->get_zoom();
    t.view->fast_draw_flag() = 1;
    t.last_point = {double(x), double(y)};
    // tablet_rotate_move spends its first move on a fresh azimuth reference instead of turning.
    t.first_move = 1;
}

// The release: a tap resets or fits, a longer press only redraws.
void tilt_up(c_ctools& t, int x, int y, int tool)
{
    CCanvasUI& view = *t.view;
    view.fast_draw_flag() = 0;
    const std::uint32_t limit = tool == 22 ? rotate_zoom_tap_ms : tap_ms;
    if (timeGetTime() - t.start_time >= limit) {
        view.set_angle(view.view_angle(), true);
        return;
    }
    if (tool == 20) {
        // Straightens the view about the pointer: p is the picture point there now, q the one that
        // would be there at angle 0. Moving the centre by p - q keeps p in place; with p = (100,
        // 50) and q = (80, 60) it moves by (20, -10).
        const Pos2d p = view.view_to_pic(x, y);
        const Pos2d q = view.view_to_pic_with(x, y, 0, view.get_zoom());
        const Pos2d c = view.view_center();
        view.set_view(c.x + p.x - q.x, c.y + p.y - q.y, view.get_zoom(), 0);
        return;
    }
    Pic* pic = t.pic;
    if (!pic || pic->width <= 0 || pic->height <= 0)
        return;
    // The smaller ratio lets both sides fit into 80% of the client area: a 2000 x 1000 picture in
    // a 1000 x 800 view gives 0.4 and 0.64, so 0.4. Tool 22 also straightens the view, tool 21
    // keeps its angle.
    const double z = std::min(0.8 * view.client_width() / pic->width, 0.8 * view.client_height() / pic->height);
    view.set_view(pic->width / 2, pic->height / 2, z, tool == 22 ? 0 : view.view_angle());
}

}  // namespace

void c_ctools::tablet_rotate_down(int x, int y, int) { tilt_down(*this, x, y); }
void c_ctools::tablet_zoom_down(int x, int y, int) { tilt_down(*this, x, y); }
void c_ctools::tablet_rotate_zoom_down(int x, int y, int) { tilt_down(*this, x, y); }

void c_ctools::tablet_rotate_move(int x, int y, int)
{
    const c_tablet* tablet = read_tablet(*view);
    const int azimuth = tablet ? tablet->current.azimuth : 0;
    if (first_move) {
        reference_azimuth = azimuth;
        first_move = 0;
        return;
    }
    const double k = clamped_pressure(tablet) / 300;
    // At full pressure 375 tenths, or 37.5 degrees of pen, turn the view by pi; a lighter pen
    // turns it less, down to a fifteenth.
    double delta = azimuth_step(azimuth, int(reference_azimuth)) * 2 * pi * k / 750;
    if (view->get_mirror_h())
        delta = -delta;
    const Pos2d p0 = view->view_to_pic(last_point.x, last_point.y);
    const Pos2d p = view->view_to_pic(x, y);
    // The reference moves along, so each move applies only its own step.
    reference_azimuth = azimuth;
    last_point = {double(x), double(y)};
    const Pos2d c = view->view_center();
    // Turning the centre about p keeps p under the pointer. The pan is scaled by k too, so only at
    // full pressure does the picture follow the pointer all the way.
    const Pos2d r = turned({c.x - p.x, c.y - p.y}, -delta);
    view->set_view(p.x + r.x - (p.x - p0.x) * k, p.y + r.y - (p.y - p0.y) * k, view->get_zoom(),
                   view->view_angle() - delta);
}

void c_ctools::tablet_zoom_move(int x, int y, int)
{
    const c_tablet* tablet = read_tablet(*view);
    const int altitude = tablet ? tablet->current.altitude : 0;
    const double k = clamped_pressure(tablet) / 300;
    // Worked out from the zoom and altitude at the press, not from the last move. After a jump the
    // current values become the new reference, and that move only pans.
    double z = tilt_zoom_factor(nav_start_zoom, int(reference_altitude), altitude, k);
    if (jumped(last_point, x, y)) {
        nav_start_zoom = view->get_zoom();
        reference_altitude = altitude;
        z = nav_start_zoom;
    }
    const Pos2d p0 = view->view_to_pic(last_point.x, last_point.y);
    const Pos2d p = view->view_to_pic(x, y);
    // The centre's offset from p shrinks as the zoom grows: from zoom 1 to 2, g is 0.5 and the
    // offset halves. The pan is taken in full here, without the pressure factor.
    const double g = view->get_zoom() / z;
    const Pos2d c = view->view_center();
    view->set_view(p.x + (c.x - p.x) * g - (p.x - p0.x), p.y + (c.y - p.y) * g - (p.y - p0.y), z,
                   view->view_angle());
    last_point = {double(x), double(y)};
}

void c_ctools::tablet_rotate_zoom_move(int x, int y, int)
{
    const c_tablet* tablet = read_tablet(*view);
    const int azimuth = tablet ? tablet->current.azimuth : 0;
    const int altitude = tablet ? tablet->current.altitude : 0;
    const double pressure = clamped_pressure(tablet);
    const double k = pressure / 300;
    // The exact comparison works because the clamp returns the limit itself. At that lightest
    // touch, or without a tablet, the zoom holds while turning and panning go on.
    double z = pressure == 20 ? view->get_zoom()
                              : tilt_zoom_factor(nav_start_zoom, int(reference_altitude), altitude, k);
    double delta = azimuth_step(azimuth, int(reference_azimuth)) * 2 * pi * k / 750;
    if (view->get_mirror_h())
        delta = -delta;
    const Pos2d p0 = view->view_to_pic(last_point.x, last_point.y);
    const Pos2d p = view->view_to_pic(x, y);
    const Pos2d pan{(p.x - p0.x) * k, (p.y - p0.y) * k};
    // A jump drops only this move's zoom change; the turn and the pan still apply.
    if (jumped(last_point, x, y)) {
        nav_start_zoom = view->get_zoom();
        reference_altitude = altitude;
        z = nav_start_zoom;
    }
    const double d = view->get_zoom() / z;
    const Pos2d c = view->view_center();
    const Pos2d r = turned({(c.x - p.x) * d, (c.y - p.y) * d}, -delta);
    view->set_view(p.x + r.x - pan.x * d, p.y + r.y - pan.y * d, z, view->view_angle() - delta);
    reference_azimuth = azimuth;
    last_point = {double(x), double(y)};
}

void c_ctools::tablet_rotate_up(int x, int y, int) { tilt_up(*this, x, y, 20); }
void c_ctools::tablet_zoom_up(int x, int y, int) { tilt_up(*this, x, y, 21); }
void c_ctools::tablet_rotate_zoom_up(int x, int y, int) { tilt_up(*this, x, y, 22); }

// ---- multi-touch style drags ----

void c_ctools::pivot_rotate_down(int x, int y, int)
{
    view_pivot_drag = 1;
    pivot_pointer = {double(x), double(y)};
    view->fast_draw_flag() = 1;
    if (pivot_unset()) {
        view_pivot = view_centre_point(*view);
        view_pivot_at_centre = 1;
    } else {
        view_pivot_at_centre = 0;
    }
    pivot_start_pointer = pivot_pointer;
    // The picture point under the pivot, which pivot_step holds in place. The start values are
    // taken once, so that turning and zooming are computed from the press and errors do not add
    // up.
    pivot = view->view_to_pic(view_pivot.x, view_pivot.y);
    start_angle = view->view_angle();
    pivot_start_zoom = view->get_zoom();
    start_reference_angle = vector_angle(x - view_pivot.x, y - view_pivot.y);
    start_distance = std::hypot(x - view_pivot.x, y - view_pivot.y);
    reference_angle = start_reference_angle;
}

void c_ctools::pivot_step(int x, int y, bool rotate_and_zoom)
{
    if (rotate_and_zoom) {
        const double r = std::hypot(x - view_pivot.x, y - view_pivot.y);
        // A press right on the pivot leaves no distance to divide by, and a pointer on it would
        // make the zoom 0.
        if (!(start_distance > 0 && r > 0))
            return;
        // The zoom follows the ratio of distances: pressed 100 pixels from the pivot and now at
        // 150, a zoom of 2 becomes 3.
        const double z = pivot_start_zoom * r / start_distance;
        // One mirror reverses the sense of turning; two cancel out.
        const bool one_mirror = view->get_mirror_h() != view->get_mirror_v();
        const double a = one_mirror ? start_angle + reference_angle - start_reference_angle
                                    : start_angle + start_reference_angle - reference_angle;
        // q is the picture point that the new angle and zoom would put at the pivot; shifting the
        // centre by pivot - q brings the kept point back there.
        const Pos2d q = view->view_to_pic_with(view_pivot.x, view_pivot.y, a, z);
        const Pos2d c = view->view_center();
        view->set_view(c.x - q.x + pivot.x, c.y - q.y + pivot.y, z, a);
        return;
    }
    // Measured before the pan, so that o1 - o0 below is how far the picture moved on screen.
    const Pos2d o0 = view->pic_to_view(0, 0);
    const Pos2d p = view->view_to_pic(x, y);
    const Pos2d p0 = view->view_to_pic(pivot_pointer.x, pivot_pointer.y);
    const Pos2d c = view->view_center();
    view->set_view(c.x - p.x + p0.x, c.y - p.y + p0.y, view->get_zoom(), view->view_angle());
    const Pos2d o1 = view->pic_to_view(0, 0);
    // The pivot travels with the picture, so the kept picture point is still under it when turning
    // resumes.
    view_pivot.x += o1.x - o0.x, view_pivot.y += o1.y - o0.y;
    pivot_start_pointer.x += o1.x - o0.x, pivot_start_pointer.y += o1.y - o0.y;
}

namespace {

// The line from the pivot to the pointer while the pivot is not the view
// centre.
void show_pivot_line(c_ctools& t, int x, int y)
{
    if (view_pivot_at_centre)
        return;
    const Pos2d a = t.view->view_to_pic(view_pivot.x, view_pivot.y);
    const Pos2d b = t.view->view_to_pic(x, y);
    t.view->clear_path_overlay();
    t.view->add_path_overlay(new_line_sub_path(a.x, a.y, b.x, b.y, 1.0).release());
}

}  // namespace

void c_ctools::pivot_rotate_move(int x, int y, int)
{
    // Alt turns and zooms; otherwise the drag pans. reference_angle has to be fresh before
    // pivot_step reads it, and pivot_pointer moves on only afterwards, since the pan starts from
    // it.
    const bool alt = key_down_now(vk_alt);
    if (alt)
        reference_angle = vector_angle(x - view_pivot.x, y - view_pivot.y);
    show_pivot_line(*this, x, y);
    pivot_step(x, y, alt);
    pivot_pointer = {double(x), double(y)};
}

void c_ctools::pivot_rotate_up(int x, int y, int)
{
    view->fast_draw_flag() = 0;
    view->clear_path_overlay();
    const bool alt = key_down_now(vk_alt);
    reference_angle = vector_angle(x - view_pivot.x, y - view_pivot.y);
    pivot_step(x, y, alt);
    view->mark_all_tiles_dirty();
    view_pivot_drag = 0;
    view_pivot = {double(x), double(y)};
}

void c_ctools::pivot_rotate_pen(int, int, int) {}

void c_ctools::hand_pivot_down(int x, int y, int keys) { pivot_rotate_down(x, y, keys); }

void c_ctools::hand_pivot_move(int x, int y, int)
{
    const bool space = key_down_now(vk_space);
    if (space)
        reference_angle = vector_angle(x - view_pivot.x, y - view_pivot.y);
    show_pivot_line(*this, x, y);
    // With the pivot at the view centre Space does not turn: that drag pans, and its release can
    // set the pivot for the next.
    pivot_step(x, y, space && !view_pivot_at_centre);
    pivot_pointer = {double(x), double(y)};
}

void c_ctools::hand_pivot_up(int x, int y, int)
{
    view->fast_draw_flag() = 0;
    view->clear_path_overlay();
    view->mark_all_tiles_dirty();
    view_pivot_drag = 0;
    // A release with Space held leaves the pivot here for the next drag to turn about; otherwise
    // the x marks it as unset.
    if (key_down_now(vk_space))
        view_pivot = {double(x), double(y)};
    else
        view_pivot.x = 100000.0;
}

}  // namespace paint
