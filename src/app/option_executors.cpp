/*
 * Runs the commands that change the brush, colours, clipboard and program settings from one table,
 * which pairs each identifier with an enabled test and a function to run. The public functions at
 * the end look an identifier up and use one half of its entry. Single brush values go through
 * set_brush_param, and whole brushes travel as text through the brush manager, whether they come
 * from a sample pen or the clipboard. Simple switches write the global settings directly.
 */
#include "app/option_executors.h"

#include <cstring>
#include <string>

#include "app/accessors.h"
#include "app/app_registry.h"
#include "app/commands.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "foundation/command_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tasks/task_mgr.h"
#include "formats/kisekae_export.h"
#include "image/document/pic.h"
#include "platform/core/text_encoding.h"
#include "platform/user/clipboard.h"
#include "platform/user/global_memory.h"
#include "platform/user/message_queue.h"
#include "tools/ctools.h"
#include "views/canvas_control.h"
#include "views/canvas_view.h"
#include "views/pic_view.h"

namespace paint {

// 0 is no division, 1 is 2 x 2, 2 is 4 x 4 and 3 is 4 x 4 B; crop_division must handle every value
// the division commands set.
int canvas_division_mode = 0;
bool stamp_style_brush = false;

namespace {

bool always() { return true; }

// Changes go through the brush manager's set_param instead of into the brush itself. Without a
// manager or a current brush the call does nothing.
void set_brush_param(int id, double value)
{
    c_brush* brush = get_current_brush();
    if (c_brush_mgr* mgr = get_brush_mgr(); mgr && brush)
        mgr->set_param(brush, std::int16_t(id), value);
}

void toggle_brush_param(int id)
{
    // Any value other than 0 counts as on: 0 becomes 1, while 1 or 5 becomes 0.
    if (c_brush* brush = get_current_brush())
        set_brush_param(id, brush->iparam(id) == 0 ? 1 : 0);
}

bool hsv_link_on() { return get_color_mgr() && get_color_mgr()->hsv_link; }

// The pointer to member lets one function flip any of the three link flags. It does not look at
// hsv_link; that condition is left to the entries' enabled test.
void toggle_link(std::uint8_t ColorMgr::*flag)
{
    if (ColorMgr* colors = get_color_mgr())
        colors->*flag = colors->*flag ? 0 : 1;
}

bool correction_on()
{
    c_brush* brush = get_current_brush();
    return brush && brush->iparam(34) == 1;
}

// The margins of the division crop for the picture's size: a quarter at
// each side for 2 x 2, three and two eighths for 4 x 4, two eighths for
// 4 x 4 B; each quotient truncated.
void crop_division(Pic* p)
{
    // Dividing before multiplying fixes the rounding: in mode 2 a width of 1003 gives 3 * (1003 /
    // 8) = 3 * 125 = 375, where 3 * 1003 / 8 would give 376.
    const int w = p->width, h = p->height;
    int x = 0, y = 0;
    switch (canvas_division_mode) {
    case 1: x = w / 4, y = h / 4; break;
    case 2: x = 3 * (w / 8), y = 2 * (h / 8); break;
    case 3: x = 2 * (w / 8), y = 2 * (h / 8); break;
    default: return;
    }
    // The margins are negated because they are to be cut off: in mode 1 a 1000 x 800 picture loses
    // 250 at the left and right and 200 at the top and bottom, leaving 500 x 400.
    p->resize_canvas(-x, -y, -x, -y);
}

// The sample pens differ in parameters 16 and 45 only.
AnsiString sample_pen_text(int p16, int p45)
{
    return AnsiString("b.n2=133|b.n48=256|b.n6=0|b.n4=0|b.n13=0|b.n5=2|b.n14=256|b.n18=0|b.n17=0|b.n16=") +
           AnsiString(p16) +
           "|b.n12=1|b.n3=19.2195434088947|b.n21=1|b.n22=1|b.n23=0|b.n24=0|b.n25=0|b.n31=0|b.n28=0|b.n26=100"
           "|b.n27=0|b.n29=0|b.n30=1|b.n33=0|b.n32=0|b.n34=1|b.n35=0|b.n36=1|b.n37=4|b.n38=140|b.n39=0|b.n40=0"
           "|b.n41=0|b.n42=1|b.n43=0|b.n44=10|b.n45=" +
           AnsiString(p45) + "|b.n46=0";
}

// A sample pen is applied by the same text reader as a pasted brush, so its text must keep to the
// format that reader takes.
void apply_sample_pen(int p16, int p45)
{
    if (c_brush_mgr* mgr = get_brush_mgr())
        mgr->read_brush_text(sample_pen_text(p16, p45));
}

// The program's one-line notice in the version box.
constexpr const char* version_notice = "Free software for drawing; use it at your own risk.";

AnsiString version_text()
{
    AnsiString text = "フボペイント 1.36 script33\n\n";
    text += version_notice;
    // The suffix depends on whether a task manager named "blend" is found at the moment the box is
    // opened.
    if (get_task_mgr("blend"))
        text += " mt";
    return text;
}

// The clipboard's text as UTF-8 (other programs' bytes decoded by the
// text rule), empty when it holds none.
AnsiString clipboard_text()
{
    std::string text;
    if (OpenClipboard(main_form ? main_form->Handle() : nullptr)) {
        // The block returned belongs to the clipboard: it is unlocked after reading but must not
        // be freed, and it may be used only until CloseClipboard.
        if (HGLOBAL block = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
            if (const char* bytes = static_cast<const char*>(GlobalLock(block))) {
                // The length is bounded by the block's size, so data without a terminating zero is
                // not read past its end.
                text = platform::decode_text(std::string_view(bytes, strnlen(bytes, GlobalSize(block))));
                GlobalUnlock(block);
            }
        }
        CloseClipboard();
    }
    return text.c_str();
}

void set_clipboard_text(const AnsiString& text)
{
    if (!OpenClipboard(main_form ? main_form->Handle() : nullptr))
        return;
    // Emptying the clipboard makes the window that opened it the owner, which has to happen before
    // new data is set.
    EmptyClipboard();
    // CF_TEXT data ends with a zero byte, so the copy includes the terminator: a text of 10 bytes
    // needs 11.
    const std::size_t size = std::size_t(text.Length()) + 1;
    // SetClipboardData requires memory allocated as moveable, which is also why it has to be
    // locked to get an address.
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size)) {
        if (void* bytes = GlobalLock(block)) {
            std::memcpy(bytes, text.c_str(), size);
            GlobalUnlock(block);
            // Once the clipboard has accepted the block the system owns it, so it is not freed
            // here. It must be unlocked before it is handed over.
            SetClipboardData(CF_TEXT, block);
        }
    }
    CloseClipboard();
}

// The brush size one step up or down the size list, then the size circle
// flashed on the active canvas view.
void step_brush_size(bool up)
{
    c_brush* brush = get_current_brush();
    if (!brush)
        return;
    // The step starts from parameter 1, the brush's present size, so a size that did not come from
    // the list can be stepped as well.
    const double size = up ? get_next_brush_size(brush->dparam(1)) : get_prev_brush_size(brush->dparam(1));
    set_brush_param(1, size);
    CanvasView::flash_brush_size_indicator(active_canvas_view(), size);
}

// The mouse cursor on the screen, and in the active canvas view.
TPoint cursor_on_screen()
{
    // Starting at 0, 0 gives a defined point even if GetCursorPos fails.
    POINT p{0, 0};
    GetCursorPos(&p);
    return TPoint(p.x, p.y);
}

void pick_from_layer_under_cursor(bool back)
{
    CanvasView* view = active_canvas_view();
    if (!view || !view->canvas_control)
        return;
    // The cursor is known in screen coordinates, whereas the layer pick works in those of the
    // canvas control. The screen pickers in the table take the screen point unchanged.
    const TPoint p = view->canvas_control->ScreenToClient(cursor_on_screen());
    if (back)
        view->pick_layer_color_bg(p.x, p.y);
    else
        view->pick_layer_color_fg(p.x, p.y);
}

bool has_picture() { return get_active_pic() != nullptr; }

// The brush file dialogs: the current brush to an fpb file, or one read
// into it.
void save_brush_to_file()
{
    c_paint_app* app = get_app();
    c_brush_mgr* mgr = get_brush_mgr();
    // The tests run from left to right, so the dialog appears only if there is a manager to save
    // from, and cancelling it writes no file.
    if (app && mgr && app->brush_save_dialog.execute(""))
        mgr->save_brush_file(app->brush_save_dialog.get_file_name());
}

void load_brush_from_file()
{
    c_paint_app* app = get_app();
    c_brush_mgr* mgr = get_brush_mgr();
    if (app && mgr && app->brush_open_dialog.execute())
        mgr->load_brush_file(app->brush_open_dialog.get_file_name());
}

// Both members are plain function pointers, so the lambdas in the table cannot capture anything
// and must fetch the objects they need when they run.
struct option_command {
    int id;
    bool (*enabled)();
    void (*run)();
};

// Identifiers should be unique, since the lookup stops at the first match. The opacity steps are
// computed in integers from left to right: 30% is 3 * 255 / 10 = 765 / 10 = 76, whereas 3 * (255 /
// 10) would give 75. Switching the temporary tool time off is done with a very long time, 1000000
// milliseconds or 1000 seconds, not with a separate flag.
const option_command option_commands[] = {
    {cmd::version_info, [] { return !is_left_button_held_on_current_view(); },
     [] { show_message_box(version_text(), 0); }},
    {cmd::help_nothing, always, [] {}},
    {cmd::sounds_off, always, [] { sound_folder = ""; }},
    {cmd::sounds_on, always, [] { sound_folder = "wav"; }},
    {cmd::sample_brush_weak_correction, always, [] { apply_sample_pen(3, 2); }},
    {cmd::sample_brush, always, [] { apply_sample_pen(8, 7); }},
    {cmd::brush_size_up, always, [] { step_brush_size(true); }},
    {cmd::brush_size_down, always, [] { step_brush_size(false); }},
    // The colour panels register their own switch of the picker style for
    // this identifier; without them there is nothing to switch.
    {cmd::hsv_picker_style, always, [] {}},
    {cmd::eyedropper_back_screen, always, [] {
         const TPoint p = cursor_on_screen();
         pick_screen_color_bg(p.x, p.y);
     }},
    {cmd::eyedropper_back_layer, has_picture, [] { pick_from_layer_under_cursor(true); }},
    {cmd::swap_colors, always, [] { toggle_select_color(); }},
    {cmd::eyedropper_screen, always, [] {
         const TPoint p = cursor_on_screen();
         pick_screen_color_fg(p.x, p.y);
     }},
    {cmd::default_colors, always, [] { reset_colors(); }},
    {cmd::hsv_picker_invert, always, [] { hsv_control_inverted = !hsv_control_inverted; }},
    {cmd::eyedropper_layer, has_picture, [] { pick_from_layer_under_cursor(false); }},
    // Brush opacity in tenths of 255, truncated; 100% is the parameter's
    // own top, 256.
    {cmd::brush_opacity_10, always, [] { set_brush_param(2, 1 * 255 / 10); }},
    {cmd::brush_opacity_20, always, [] { set_brush_param(2, 2 * 255 / 10); }},
    {cmd::brush_opacity_30, always, [] { set_brush_param(2, 3 * 255 / 10); }},
    {cmd::brush_opacity_40, always, [] { set_brush_param(2, 4 * 255 / 10); }},
    {cmd::brush_opacity_50, always, [] { set_brush_param(2, 5 * 255 / 10); }},
    {cmd::brush_opacity_60, always, [] { set_brush_param(2, 6 * 255 / 10); }},
    {cmd::brush_opacity_70, always, [] { set_brush_param(2, 7 * 255 / 10); }},
    {cmd::brush_opacity_80, always, [] { set_brush_param(2, 8 * 255 / 10); }},
    {cmd::brush_opacity_90, always, [] { set_brush_param(2, 9 * 255 / 10); }},
    {cmd::brush_opacity_100, always, [] { set_brush_param(2, 256); }},
    {cmd::transparent_color, always, [] {
         // This switch and the colour link go through ColorMgr's setters, unlike the three single
         // links, whose flags toggle_link writes directly.
         if (ColorMgr* colors = get_color_mgr())
             colors->set_transparent(!colors->transparent);
     }},
    {cmd::link_colors, always, [] {
         if (ColorMgr* colors = get_color_mgr())
             colors->set_hsv_link(!colors->hsv_link);
     }},
    {cmd::link_hue, hsv_link_on, [] { toggle_link(&ColorMgr::link_hue); }},
    {cmd::link_saturation, hsv_link_on, [] { toggle_link(&ColorMgr::link_saturation); }},
    {cmd::link_value, hsv_link_on, [] { toggle_link(&ColorMgr::link_value); }},
    {cmd::multitouch_hand, always, [] { multitouch_hand_tool = !multitouch_hand_tool; }},
    {cmd::vector_auto_deselect, always, [] { vector_auto_deselect = !vector_auto_deselect; }},
    {cmd::crop_to_division, [] { return get_active_pic() && canvas_division_mode != 0; },
     [] {
         if (Pic* p = get_active_pic())
             crop_division(p);
     }},
    {cmd::division_none, always, [] { canvas_division_mode = 0; }},
    {cmd::division_2x2, always, [] { canvas_division_mode = 1; }},
    {cmd::division_4x4, always, [] { canvas_division_mode = 2; }},
    {cmd::division_4x4_b, always, [] { canvas_division_mode = 3; }},
    {cmd::dress_up_export, has_picture, [] { export_kisekae(get_active_pic()); }},
    {cmd::correction_quality, always, [] { correction_quality_enabled = !correction_quality_enabled; }},
    {cmd::correction_quality_low, correction_on, [] { set_brush_param(44, 1.0); }},
    {cmd::correction_quality_medium, correction_on, [] { set_brush_param(44, 5.0); }},
    {cmd::correction_quality_high, correction_on, [] { set_brush_param(44, 10.0); }},
    {cmd::delete_panel_guides, has_picture, [] {
         // The enabled test asks for a picture but the work needs a view, so the view is checked
         // separately.
         if (CanvasView* view = active_canvas_view())
             view->tools->clear_koma_guide();
     }},
    {cmd::line_eraser, always, [] { use_line_eraser = !use_line_eraser; }},
    {cmd::stamp_brush, always, [] { stamp_style_brush = !stamp_style_brush; }},
    {cmd::choose_temp_dir, always, [] { choose_temp_dir(); }},
    {cmd::save_brush, always, save_brush_to_file},
    {cmd::load_brush, always, load_brush_from_file},
    {cmd::paste_brush, [] { return bool(IsClipboardFormatAvailable(CF_TEXT)); },
     [] {
         // clipboard_text gives an empty text when the clipboard cannot be opened or no longer
         // holds text, and that is passed on to the reader as it is.
         if (c_brush_mgr* mgr = get_brush_mgr())
             mgr->read_brush_text(clipboard_text());
     }},
    {cmd::copy_brush, always,
     [] {
         if (c_brush_mgr* mgr = get_brush_mgr())
             set_clipboard_text(mgr->write_brush_text());
     }},
    {cmd::pressure_jitter, always, [] { toggle_brush_param(39); }},
    {cmd::pressure_grid, always, [] { toggle_brush_param(40); }},
    {cmd::pressure_supplement, always, [] { toggle_brush_param(41); }},
    {cmd::pressure_spacing, always, [] { toggle_brush_param(42); }},
    {cmd::layer_opacity_jitter, always, [] { toggle_brush_param(46); }},
    {cmd::autosave_off, always, [] { autosave_minutes = 0; }},
    {cmd::autosave_5min, always, [] { autosave_minutes = 5; }},
    {cmd::autosave_10min, always, [] { autosave_minutes = 10; }},
    {cmd::autosave_15min, always, [] { autosave_minutes = 15; }},
    {cmd::autosave_20min, always, [] { autosave_minutes = 20; }},
    {cmd::tool_switch_time_off, always, [] { temp_tool_switch_ms = 1000000; }},
    {cmd::tool_switch_time_300, always, [] { temp_tool_switch_ms = 300; }},
    {cmd::tool_switch_time_500, always, [] { temp_tool_switch_ms = 500; }},
    {cmd::stabiliser_0, always, [] { stroke_correction_strength = 0; }},
    {cmd::stabiliser_5, always, [] { stroke_correction_strength = 5; }},
    {cmd::stabiliser_10, always, [] { stroke_correction_strength = 10; }},
    {cmd::stabiliser_15, always, [] { stroke_correction_strength = 15; }},
    {cmd::stabiliser_20, always, [] { stroke_correction_strength = 20; }},
    {cmd::simd_none, always, [] { simd_level = 0; }},
    {cmd::simd_sse2, always, [] { simd_level = 4; }},
    {cmd::replay_recorder, [] { return get_active_pic() && get_active_pic()->recorder; },
     [] {
         // The recorder is tested again because execute_option_command does not repeat the enabled
         // test.
         if (Pic* p = get_active_pic(); p && p->recorder)
             p->replay_recording(get_brush_engine());
     }},
};

// The pointer returned leads into the constant table, so it stays valid and is not to be freed;
// null means the identifier is not handled here.
const option_command* find_option_command(int id)
{
    for (const option_command& command : option_commands)
        if (command.id == id)
            return &command;
    return nullptr;
}

}  // namespace

bool option_command_known(int id) { return find_option_command(id) != nullptr; }

bool option_command_enabled(int id)
{
    const option_command* command = find_option_command(id);
    // An unknown identifier counts as disabled, and its missing entry is never read.
    return command && command->enabled();
}

void execute_option_command(int id)
{
    // Runs the entry without asking its enabled test, so callers should ask option_command_enabled
    // first; an unknown identifier does nothing.
    if (const option_command* command = find_option_command(id))
        command->run();
}

}  // namespace paint
