// The navigation drags (pan, zoom, rotate, the zoom rectangle) and the move
// tool's drag of the floating selection. They change the view only through
// its transform operations.
#include <cmath>
#include <numbers>

#include "brush/tablet/stroke_stabiliser.h"
#include "foundation/key_state.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/object/image_object.h"
#include "platform/core/clock.h"
#include "platform/core/keyboard_state.h"
#include "platform/user/message_queue.h"
#include "tools/canvas_ui.h"
#include "tools/ctools.h"
#include "tools/rubber_band.h"

namespace paint {

namespace {

constexpr double pi = std::numbers::pi;
constexpr int stale_lag_ms = 100;
constexpr int vk_space = 32, vk_alt = 18, vk_muhenkan = 29;

// GetKeyState sets the top bit of its short result while a key is down, which makes the value
// negative.
bool key_down_now(int vk) { return GetKeyState(vk) < 0; }

Pos2d view_centre(const CCanvasUI& view) { return {double(view.client_width() / 2), double(view.client_height() / 2)}; }

// (x, y) turned by t.
Pos2d rotated(double x, double y, double t)
{
    return {x * std::cos(t) - y * std::sin(t), x * std::sin(t) + y * std::cos(t)};
}

// Whether two angles name the same direction.
bool same_angle(double a, double b)
{
    // fmod keeps the sign of its first argument, so a negative difference is raised by one turn.
    // The test then accepts both ends of the range: a difference of almost a full turn is the same
    // direction too.
    double d = std::fmod(a - b, 2 * pi);
    if (d < 0)
        d += 2 * pi;
    return d < 1e-9 || 2 * pi - d < 1e-9;
}

}  // namespace

// ---- shared mechanics ----

bool c_ctools::is_stale(std::uint32_t message_time) const
{
    // clock_offset is the gap between clock and message time at the press, so what remains is the
    // delay gained since. With an offset of 5, a message stamped 1000 and handled at 1120 gives
    // -115 and is stale.
    const int lag = int(std::int64_t(clock_offset) + message_time - timeGetTime());
    return std::abs(lag) >= stale_lag_ms;
}

void c_ctools::begin_drag_track(int x, int y)
{
    track_point = {double(x), double(y)};
    travelled = 0;
    start_time = timeGetTime();
}

void c_ctools::track_drag(int x, int y)
{
    Pos2d p{double(x), double(y)};
    // Near the tablet the newest packet replaces the message position; subtracting the client
    // origin brings it into view coordinates.
    if (view->pen_in_proximity_flag()) {
        if (c_tablet* tablet = view->get_tablet()) {
            tablet->read_packets();
            if (tablet->packets.size() > 0) {
                const POINT o = view->client_origin();
                const c_packet* last = tablet->packets[tablet->packets.size() - 1];
                p = {last->x - o.x, last->y - o.y};
            }
        }
    }
    // This sums the path, not the distance from the press, so a drag that returns to its start is
    // not taken for a click.
    travelled += std::hypot(p.x - track_point.x, p.y - track_point.y);
    track_point = p;
}

bool c_ctools::is_click() const
{
    // A press that never moved is a click however long it was held; one that moved must be both
    // shorter than 430 ms and under 5 pixels of travel.
    if (travelled == 0)
        return true;
    return timeGetTime() - start_time < 430 && travelled < 5;
}

void c_ctools::end_view_drag()
{
    // Fast drawing goes off before the tiles are marked dirty, so the redraw that follows is done
    // without it.
    view->fast_draw_flag() = 0;
    view->hand_scrolling_flag() = 0;
    view->mark_all_tiles_dirty();
    view->invalidate();
    view->notify_view_changed();
}

// ---- move ----

void c_ctools::move_down(int x, int y, int)
{
    if (!pic)
        return;
    std::uint16_t& stroke_tool = view->stroke_tool_ref();
    Layer* layer = pic->current_layer();
    // On a hidden layer a layer edit tool gives up here, before a command is opened or anything is
    // floated.
    if (is_layer_edit_tool(short(stroke_tool)) && layer && !layer->visible) {
        stroke_tool = 0;
        return;
    }
    pic->begin_command(command_move, nullptr);
    if (!pic->float_object)
        pic->float_selection();
    // Tested again because floating the selection may leave no object.
    if (pic->float_object) {
        move_start_x = pic->float_object->x;
        move_start_y = pic->float_object->y;
        move_start_point = view->view_to_pic(x, y);
    }
    view->popup_shown_flag() = 1;
}

void c_ctools::move_move(int x, int y, int)
{
    if (!pic)
        return;
    if (pic->float_object) {
        const Pos2d p = view->view_to_pic(x, y);
        // The position is the one at the press plus the whole drag, so truncation does not add up
        // over many moves: from 10, a drag of -3.5 gives 6.
        pic->move_float(int(std::trunc(move_start_x + p.x - move_start_point.x)),
                        int(std::trunc(move_start_y + p.y - move_start_point.y)));
    }
    pic->begin_command(0, nullptr);
}

// ---- zoom ----

void c_ctools::zoom_down(int x, int y, int)
{
    const Pos2d c = view_centre(*view);
    zoom_start_distance = std::hypot(x - c.x, y - c.y);
    zoom_start_zoom = view->get_zoom();
    clock_offset = int(timeGetTime() - GetMessageTime());
}

void c_ctools::zoom_move(int x, int y, int)
{
    if (is_stale(GetMessageTime()))
        return;
    const Pos2d c = view_centre(*view);
    const double d = std::hypot(x - c.x, y - c.y);
    // The zoom follows the ratio of the distances from the view's centre: a press 100 pixels out
    // at zoom 2, dragged to 150, gives 3. A press on the centre itself has no ratio and leaves the
    // zoom alone.
    if (zoom_start_distance != 0)
        view->zoom_at(zoom_start_zoom * d / zoom_start_distance, x, y);
}

// ---- zoom rectangle and zoom out ----

void c_ctools::zoom_rect_down(int x, int y, int)
{
    view->popup_shown_flag() = 1;
    rubber_x = x;
    rubber_y = y;
    rubber_start = view->view_to_pic(x, y);
    rubber_end = rubber_start;
    begin_drag_track(x, y);
}

void c_ctools::zoom_rect_move(int x, int y, int)
{
    rubber_end = view->view_to_pic(x, y);
    erase_rubber_rect();
    const Pos2d a = view->pic_to_view(rubber_start.x, rubber_start.y);
    const Pos2d b = view->pic_to_view(rubber_end.x, rubber_end.y);
    // The corners are kept as drawn, in whole view pixels, since erasing must invert exactly the
    // same rectangle. That is also why rubber_end may change before the erase.
    rubber_drawn[0] = int(a.x), rubber_drawn[1] = int(a.y), rubber_drawn[2] = int(b.x), rubber_drawn[3] = int(b.y);
    draw_rubber_rect(canvas, rubber_drawn[0], rubber_drawn[1], rubber_drawn[2], rubber_drawn[3]);
    rubber_shown = 1;
    track_drag(x, y);
}

void c_ctools::zoom_rect_up(int x, int y, int)
{
    erase_rubber_rect();
    if (is_click()) {
        view->zoom_in_at(x, y);
    } else if (rubber_start.x != rubber_end.x && rubber_start.y != rubber_end.y) {
        const Pos2d c0 = view->pic_to_view(rubber_start.x, rubber_start.y);
        const double wx = std::fabs(view->to_pic_length(x - c0.x));
        const double wy = std::fabs(view->to_pic_length(y - c0.y));
        if (std::max(wx, wy) > 0) {
            // The longer side, in picture units, decides the zoom: 200 by 50 in a window 800 wide
            // gives 800 / 200 = 4. The centre becomes the midpoint of the two corners, and the
            // angle stays.
            const double z = wx > wy ? view->client_width() / wx : view->client_height() / wy;
            const Pos2d p = view->view_to_pic(x, y);
            view->set_view((p.x + rubber_start.x) / 2, (p.y + rubber_start.y) / 2, z, view->view_angle());
        }
    }
    view->popup_shown_flag() = 0;
}

void c_ctools::zoom_out_down(int x, int y, int) { view->zoom_out_at(x, y); }

void c_ctools::erase_rubber_rect()
{
    // Without this test the inverting pen would draw a rectangle instead of removing one.
    if (!rubber_shown)
        return;
    // The inverting pen draws the same rectangle away again.
    draw_rubber_rect(canvas, rubber_drawn[0], rubber_drawn[1], rubber_drawn[2], rubber_drawn[3]);
    rubber_shown = 0;
}

// ---- rotate ----

void c_ctools::rotate_down(int x, int y, int)
{
    view->fast_draw_flag() = 1;
    last_point = {double(x), double(y)};
    begin_drag_track(x, y);
    // Uses the start_time that begin_drag_track has just set, so it must follow that call.
    clock_offset = int(start_time - GetMessageTime());
}

void c_ctools::rotate_move(int x, int y, int)
{
    // Comes before the stale test, so movement in skipped messages still counts against a click.
    track_drag(x, y);
    // Leaving here keeps last_point, so the next fresh message turns the view by the skipped sweep
    // as well.
    if (is_stale(GetMessageTime()))
        return;
    const Pos2d p{double(x), double(y)};
    double delta = angle_between(p, last_point, view_centre(*view));
    // One mirrored axis reverses the sense of a turn; two mirrored axes amount to a half turn and
    // keep it.
    if (view->get_mirror_h() != view->get_mirror_v())
        delta = -delta;
    const double angle = view->view_angle();
    if (!key_state[key_state_shift]) {
        view->set_angle(angle + delta, true);
    } else {
        double t = std::fmod(angle + delta, 2 * pi);
        // Quarter turns: t snaps to the first multiple of pi/2 (from -2 pi)
        // within a little over an eighth of a turn.
        for (int k = 0; -2 * pi + k * pi / 2 < 4 * pi; ++k) {
            const double q = -2 * pi + k * pi / 2;
            // With t = 1.0, the multiple 0 is 1.0 away and passed over, while pi/2 is 0.57 away
            // and taken. The extra 0.001 makes neighbouring ranges overlap, so rounding leaves no
            // gap between them.
            if (std::fabs(q - t) <= pi / 4 + 0.001) {
                t = q;
                break;
            }
        }
        // Short of the next quarter the sweep carries over: the previous
        // pointer stays where the last turn happened.
        if (same_angle(t, angle))
            return;
        view->set_angle(t, true);
    }
    last_point = p;
}

void c_ctools::rotate_up(int, int, int)
{
    // A click without a real drag sets the view upright.
    if (is_click())
        view->set_angle(0, true);
    end_view_drag();
}

// ---- rotate to a vertical line ----

void c_ctools::rotate_to_line_down(int x, int y, int)
{
    last_point = {double(x), double(y)};
    begin_drag_track(x, y);
    clock_offset = int(timeGetTime() - GetMessageTime());
}

void c_ctools::rotate_to_line_move(int, int, int) {}

void c_ctools::rotate_to_line_up(int x, int y, int)
{
    // The move handler does nothing, so last_point is still the press.
    const Pos2d start = last_point;
    const Pos2d p = view->view_to_pic(start.x, start.y);
    const Pos2d c = view->view_center();
    const double dx = start.x - x, dy = start.y - y;
    // 25 is 5 pixels squared: a drag of (3, 4) just counts as a line. Anything shorter resets the
    // angle to 0 instead.
    if (dx * dx + dy * dy >= 25) {
        // The angle at the release point between the press and the point straight above it, at the
        // window's top edge.
        const double alpha = angle_between(start, {double(x), 0.0}, {double(x), double(y)});
        // The view centre is turned about the pressed picture point along with the view angle, so
        // the turn pivots on the press and not on the middle of the window.
        const Pos2d r = rotated(c.x - p.x, c.y - p.y, -alpha);
        view->set_view(p.x + r.x, p.y + r.y, view->get_zoom(), view->view_angle() - alpha);
    } else {
        const Pos2d r = rotated(c.x - p.x, c.y - p.y, -view->view_angle());
        view->set_view(p.x + r.x, p.y + r.y, view->get_zoom(), 0);
    }
    end_view_drag();
}

void c_ctools::centre_view_down(int x, int y, int)
{
    const Pos2d p = view->view_to_pic(x, y);
    view->set_view(p.x, p.y, view->get_zoom(), view->view_angle());
}

// ---- hand ----

void c_ctools::hand_down(int x, int y, int keys)
{
    // Chosen once at the press, so a setting changed during the drag cannot send its move or
    // release to the other handler.
    hand_pivot = multitouch_hand_tool ? 1 : 0;
    if (hand_pivot) {
        hand_pivot_down(x, y, keys);
        return;
    }
    // hand_move needs to know which keys were down at the press, as they change what the keys held
    // later mean.
    space_at_press = key_down_now(vk_space);
    alt_at_press = key_down_now(vk_alt);
    hand_mode = 0;
    view->fast_draw_flag() = 1;
    view->hand_scrolling_flag() = 1;
    last_point = {double(x), double(y)};
    clock_offset = int(timeGetTime() - GetMessageTime());
}

void c_ctools::hand_move(int x, int y, int keys)
{
    if (hand_pivot) {
        hand_pivot_move(x, y, keys);
        return;
    }
    const bool space = key_down_now(vk_space), alt = key_down_now(vk_alt), muhenkan = key_down_now(vk_muhenkan);
    int mode;
    // Mode 0 scrolls, 1 rotates and 2 zooms. When Space began the drag, or Alt did and Space is
    // not down now, Muhenkan wins over Alt. Otherwise Space held now means scrolling, and without
    // it Alt wins over Muhenkan.
    if (space_at_press || (!space && alt_at_press))
        mode = muhenkan ? 2 : alt ? 1 : 0;
    else if (space)
        mode = 0;
    else
        mode = alt ? 1 : muhenkan ? 2 : 0;
    // Rightward and downward movement add up: 100 pixels in total rotate by 100 * 0.005 * pi, a
    // quarter turn, or zoom by 1.1 to the tenth, about 2.59.
    const double step = (x - last_point.x) + (y - last_point.y);
    if (mode != 0 && hand_mode != mode) {
        // The first event of a zoom or rotation only sets its anchor.
        hand_mode = mode;
        hand_anchor = {double(x), double(y)};
    } else if (mode == 0 && hand_mode != 0) {
        // The event that returns to scrolling moves nothing; it only takes its position as the
        // next starting point.
        hand_mode = 0;
    } else {
        // Returning before last_point is updated carries the skipped movement into the next fresh
        // message.
        if (is_stale(GetMessageTime()))
            return;
        if (mode == 2)
            view->zoom_at(view->get_zoom() * std::pow(1.1, step * 0.1), hand_anchor.x, hand_anchor.y);
        else if (mode == 1)
            view->rotate_at(step * 0.005 * pi, hand_anchor.x, hand_anchor.y);
        else
            view->scroll_by(x - last_point.x, y - last_point.y);
    }
    last_point = {double(x), double(y)};
}

void c_ctools::hand_up(int x, int y, int keys)
{
    if (hand_pivot) {
        hand_pivot = 0;
        hand_pivot_up(x, y, keys);
        return;
    }
    end_view_drag();
}

}  // namespace paint
