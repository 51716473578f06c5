// The view commands (command group 0x8B) on the editing view: new views,
// zoom, fit, rotation, mirroring, display quality, scrolling, the ruler and
// its presets, and the symmetry references.
#include <cmath>
#include <numbers>

#include "foundation/services.h"
#include "foundation/command_ids.h"
#include "image/document/pic.h"
#include "platform/core/clock.h"
#include "platform/user/message_queue.h"
#include "ui/window_manager.h"
#include "views/canvas_view.h"
#include "views/view_holder.h"
#include "views/view_steps.h"

namespace paint {

namespace {

// How far one scroll command moves the content, in view pixels.
constexpr double scroll_step = 100;
// A scroll whose key message is this old is dropped, so a held arrow key
// does not pile up scrolls the view cannot keep up with.
constexpr std::uint32_t stale_scroll_ms = 100;

// These are radians: pi / 16 is 11.25 degrees and pi / 4 is 45, so four small turns make one large
// one.
constexpr double small_turn = std::numbers::pi / 16, large_turn = std::numbers::pi / 4;

// The ruler presets 1 to 6: load from cmd::load_vanishing_point1, save from cmd::save_vanishing_point1.
constexpr int first_load_preset = cmd::load_vanishing_point1, first_save_preset = cmd::save_vanishing_point1, preset_count = 6;

// The condition under which a command is offered. Only is_view_command_enabled tests it;
// view_command runs a row without looking at it, so an action that reaches through pic has to
// check the pointer itself.
enum class needs : std::uint8_t {
    view,            // any view
    picture,         // a view with a picture
    not_home,        // zoom, angle or centre differs from the start
    below_max_zoom,
    above_min_zoom,
    zoom_not_one,
    not_fit_rotated,
    not_fit,
    angle_not_zero,
    second_view,
    ruler_on,
    tab_strip,
    always,
};

// What a command does once its row is found. Several ids can share one action and differ only in
// the row's numbers, as the four scroll commands and the fixed-angle turns do.
enum class act : std::uint8_t {
    new_window_view, new_mirrored_view, new_tab, holder_only, new_tab_holder, home, zoom_in, zoom_out,
    zoom_one, fit_rotated, fit, angle_zero, zoom_in_cursor, zoom_out_cursor, mirror_h, mirror_v, smooth,
    next_view, ruler, ruler_turn, supersample, refine, mirror_h_cursor, mirror_v_cursor, scroll, step_forward,
    step_back, rotate, rotate_cursor, rot_center_mode, mirror_mode, rot_center_cursor, mirror_cursor,
};

struct view_command_row {
    int id;
    act action;
    needs enabled;
    // For act::scroll both values are view pixels. For act::rotate and act::rotate_cursor dx alone
    // holds the turn in radians and dy stays 0.
    double dx = 0, dy = 0;  // the scroll's content delta or the turn
};

// Each id should have one row, because the lookup stops at the first match. The ruler presets have
// no rows, as both users of the table handle them before searching it. Scroll signs describe the
// content, not the viewport: scroll_left has dx = +100, which shifts the content right and so
// reveals what lies to the left.
const view_command_row view_commands[] = {
    {cmd::new_view, act::new_window_view, needs::view},
    {cmd::new_mirrored_view, act::new_mirrored_view, needs::view},
    {cmd::new_tab, act::new_tab, needs::tab_strip},
    {cmd::new_view_without_window, act::holder_only, needs::view},
    {cmd::new_tab2, act::new_tab_holder, needs::tab_strip},
    {cmd::reset_view, act::home, needs::not_home},
    {cmd::zoom_in, act::zoom_in, needs::below_max_zoom},
    {cmd::zoom_out, act::zoom_out, needs::above_min_zoom},
    {cmd::actual_size, act::zoom_one, needs::zoom_not_one},
    {cmd::fit_to_window, act::fit_rotated, needs::not_fit_rotated},
    {cmd::fit_to_window_unrotated, act::fit, needs::not_fit},
    {cmd::reset_rotation, act::angle_zero, needs::angle_not_zero},
    {cmd::zoom_in_at_cursor, act::zoom_in_cursor, needs::below_max_zoom},
    {cmd::zoom_out_at_cursor, act::zoom_out_cursor, needs::above_min_zoom},
    {cmd::mirror_view, act::mirror_h, needs::view},
    {cmd::mirror_view_vertically, act::mirror_v, needs::view},
    {cmd::view_antialias, act::smooth, needs::view},
    {cmd::next_view, act::next_view, needs::second_view},
    {cmd::ruler, act::ruler, needs::picture},
    {cmd::ruler_change_axis, act::ruler_turn, needs::ruler_on},
    {cmd::high_quality_a, act::supersample, needs::view},
    {cmd::high_quality_b, act::refine, needs::view},
    {cmd::mirror_view_at_cursor, act::mirror_h_cursor, needs::view},
    {cmd::mirror_view_vertically_at_cursor, act::mirror_v_cursor, needs::view},
    {cmd::scroll_left, act::scroll, needs::view, scroll_step, 0},
    {cmd::scroll_right, act::scroll, needs::view, -scroll_step, 0},
    {cmd::scroll_up, act::scroll, needs::view, 0, scroll_step},
    {cmd::scroll_down, act::scroll, needs::view, 0, -scroll_step},
    {cmd::rotate_step_forward, act::step_forward, needs::view},
    {cmd::rotate_step_back, act::step_back, needs::view},
    {cmd::rotate_cw, act::rotate, needs::view, small_turn},
    {cmd::rotate_ccw, act::rotate, needs::view, -small_turn},
    {cmd::rotate_large_cw, act::rotate, needs::view, large_turn},
    {cmd::rotate_large_ccw, act::rotate, needs::view, -large_turn},
    {cmd::rotate_cw_at_cursor, act::rotate_cursor, needs::view, small_turn},
    {cmd::rotate_ccw_at_cursor, act::rotate_cursor, needs::view, -small_turn},
    {cmd::rotate_large_cw_at_cursor, act::rotate_cursor, needs::view, large_turn},
    {cmd::rotate_large_ccw_at_cursor, act::rotate_cursor, needs::view, -large_turn},
    {cmd::rotate_180_at_cursor, act::rotate_cursor, needs::view, std::numbers::pi},
    {cmd::rotational_symmetry, act::rot_center_mode, needs::picture},
    {cmd::mirror_symmetry, act::mirror_mode, needs::picture},
    {cmd::rotational_symmetry_centre_at_cursor, act::rot_center_cursor, needs::picture},
    {cmd::mirror_symmetry_axis_at_cursor, act::mirror_cursor, needs::picture},
};

// A linear search that gives null for an id without a row. The result points into the constant
// table, so it stays valid and must not be freed.
const view_command_row* find_view_command(int id)
{
    for (const view_command_row& row : view_commands)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Presets count from 1 so that 0 can mean "not in this range", which lets callers use the result
// directly as a condition. With preset_count 6, first + 2 gives 3, first + 5 gives 6 and first + 6
// gives 0. This relies on the six ids of a group being consecutive.
int preset_of(int id, int first) { return id >= first && id < first + preset_count ? id - first + 1 : 0; }

bool tab_strip_shown() { return active_image_window && is_tab_strip_visible(active_image_window); }

}  // namespace

// Answers from the view's present state and changes nothing. An id that is neither a preset nor in
// the table is reported as disabled.
bool CanvasView::is_view_command_enabled(int command_id)
{
    // Presets are enabled whatever the view's state, even with no picture or with the ruler
    // hidden.
    if (preset_of(command_id, first_load_preset) || preset_of(command_id, first_save_preset))
        return true;
    const view_command_row* row = find_view_command(command_id);
    if (!row)
        return false;
    switch (row->enabled) {
    case needs::view: return true;
    case needs::always: return true;
    case needs::picture: return pic != nullptr;
    case needs::not_home:
        // The centre is compared exactly with pic->width / 2 and pic->height / 2, the same
        // expressions act::home passes to set_view. Change both places together, or the command
        // could stay enabled straight after a reset.
        return pic && (zoom != 1.0 || angle != 0.0 || center_x != pic->width / 2 || center_y != pic->height / 2);
    // The comparison is strict, so the command goes grey exactly at the limit; the same holds for
    // the lower limit below.
    case needs::below_max_zoom: return zoom < services().get_max_zoom();
    case needs::above_min_zoom: return zoom > services().get_min_zoom();
    case needs::zoom_not_one: return zoom != 1.0;
    case needs::not_fit_rotated: return !is_fit_rotated();
    case needs::not_fit: return !is_fit();
    case needs::angle_not_zero: return angle != 0.0;
    case needs::second_view: return services().open_view_count() > 1;
    case needs::ruler_on: return pic && pic->ruler_shown;
    case needs::tab_strip: return tab_strip_shown();
    }
    return false;
}

// Presets are tried first, then the table, and an unknown id does nothing.
void CanvasView::view_command(int command_id)
{
    if (const int n = preset_of(command_id, first_load_preset)) {
        load_ruler_preset(n);
        return;
    }
    if (const int n = preset_of(command_id, first_save_preset)) {
        save_ruler_preset(n);
        return;
    }
    const view_command_row* row = find_view_command(command_id);
    if (!row)
        return;
    // Read once, before the switch, so every action at the cursor works from the same client
    // position.
    const Pos2d cursor = get_cursor_client_pos();
    // The zoom calls take a whole-pixel POINT, so the conversion to LONG drops any fraction. The
    // mirror, turn and symmetry actions use the unrounded cursor.
    const POINT cursor_point{LONG(cursor.x), LONG(cursor.y)};
    switch (row->action) {
    case act::new_window_view:
    case act::new_mirrored_view: {
        open_image_window();
        services().open_new_view(pic);
        // The new view is found by asking which canvas view is active after the opening. If that
        // is still this view, or none, no link is made, so a view never gets linked to itself
        // here.
        if (row->action == act::new_mirrored_view)
            if (CanvasView* opened = active_canvas_view(); opened && opened != this)
                c_view::link_sub_view(this, opened);
        return;
    }
    case act::new_tab: services().open_new_view(pic); return;
    case act::holder_only:
        open_image_window();
        services().open_view(pic, 1);
        return;
    case act::new_tab_holder: services().open_view(pic, 1); return;
    case act::home:
        // The flags are written directly instead of through set_mirror_h and set_mirror_v, so this
        // case does its own redraw. The tiles must be marked dirty before paint() for the cleared
        // mirroring to show. Without a picture the position is left alone but the flags are still
        // cleared.
        mirror_h = mirror_v = 0;
        if (pic)
            set_view(pic->width / 2, pic->height / 2, 1.0, 0);
        mark_all_tiles_dirty();
        paint();
        notify_view_changed();
        return;
    case act::zoom_in: zoom_in(); return;
    case act::zoom_out: zoom_out(); return;
    case act::zoom_one: set_zoom(1.0); return;
    case act::fit_rotated: fit_picture_rotated(); return;
    case act::fit: fit_picture(); return;
    case act::angle_zero: set_angle(0, true); return;
    case act::zoom_in_cursor: zoom_in_at_cursor(cursor_point); return;
    case act::zoom_out_cursor: zoom_out_at_cursor(cursor_point); return;
    case act::mirror_h: set_mirror_h(!mirror_h); return;
    case act::mirror_v: set_mirror_v(!mirror_v); return;
    case act::smooth: set_show_flag1(!smooth); return;
    case act::supersample: set_show_flag2(!supersample); return;
    case act::refine: set_show_flag3(!refine); return;
    case act::next_view: services().select_next_tab(); return;
    case act::ruler: toggle_ruler(pic); return;
    case act::ruler_turn: ruler_command(); return;
    case act::mirror_h_cursor: set_mirror_h_at(!mirror_h, cursor.x, cursor.y); return;
    case act::mirror_v_cursor: set_mirror_v_at(!mirror_v, cursor.x, cursor.y); return;
    case act::scroll:
        // Both times are 32-bit millisecond counters, and the unsigned subtraction survives their
        // wrap: a message stamped 0xFFFFFFF0 and handled at 0x10 is 32 ms old and still scrolls.
        // An age of exactly 100 ms is already dropped.
        if (timeGetTime() - std::uint32_t(GetMessageTime()) >= stale_scroll_ms)
            return;
        scroll_by_clamped(row->dx, row->dy);
        return;
    case act::step_forward: rotate_view_step_forward(this); return;
    case act::step_back: rotate_view_step_back(this); return;
    case act::rotate: rotate_by(row->dx); return;
    case act::rotate_cursor: rotate_at(row->dx, cursor.x, cursor.y); return;
    case act::rot_center_mode:
        // ui_mode is pointed at an existing object, so nothing is allocated. Repeating the command
        // selects the same mode again; it does not toggle it off.
        if (pic)
            ui_mode = &rot_center_mode;
        return;
    case act::mirror_mode:
        if (pic)
            ui_mode = &mirror_mode;
        return;
    case act::rot_center_cursor:
        if (pic) {
            // The centre is stored in picture coordinates, so later scrolling or zooming does not
            // move it off the chosen spot. The active ui_mode is left as it is.
            const Pos2d p = view_to_pic(cursor.x, cursor.y);
            rot_center_x = p.x;
            rot_center_y = p.y;
        }
        return;
    case act::mirror_cursor:
        if (pic) {
            mirror_mode.axis_point = view_to_pic(cursor.x, cursor.y);
            // The view's turn is negated so that the two cancel on screen: in a view turned by pi
            // / 4 the axis is stored at -pi / 4 in the picture.
            mirror_mode.axis_angle = -angle;
        }
        return;
    }
}

}  // namespace paint
