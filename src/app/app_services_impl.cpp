/*
 * Answers requests of the engine and the shell by passing them on to the live application object,
 * the active view, the brush and colour managers or free functions of the paint namespace. State
 * is read afresh on each call, so two successive answers can differ. Where the thing asked about
 * may be absent, many methods test for it and give a neutral value or do nothing. The two
 * tool-window queries share one helper that lists the visible windows, so count and index agree as
 * long as visibility does not change in between.
 */
#include "app/app_services_impl.h"

#include <cmath>
#include <vector>

#include "app/accessors.h"
#include "app/app_registry.h"
#include "app/app_resource.h"
#include "app/command_dispatch.h"
#include "app/command_table.h"
#include "app/documents.h"
#include "app/group_executors.h"
#include "app/option_executors.h"
#include "app/paint_app.h"
#include "app/recorder.h"
#include "app/root_form.h"
#include "app/script_registry.h"
#include "app/notebook.h"
#include "app/tool_form.h"
#include "app/tool_windows.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/params/brush_param_table.h"
#include "foundation/app_globals.h"
#include "image/document/pic.h"
#include "image/layer/clayer.h"
#include "image/layer/layer.h"
#include "platform/core/program_folder.h"
#include "platform/gdi/device_context.h"
#include "tools/canvas_ui.h"
#include "tools/vec_prs_form.h"
#include "ui/tab_set.h"
#include "views/canvas_view.h"
#include "views/pic_view.h"

namespace paint {

AnsiString app_services_impl::app_dir() { return platform::program_folder(); }

// The application's one save dialog is reused, so filter and extension are set anew before each
// run. A cancelled dialog and a missing application both give an empty name.
AnsiString app_services_impl::ask_export_file_name(const AnsiString& filter, const AnsiString& default_ext)
{
    if (!live_app)
        return AnsiString();
    c_fp_save_dialog& dialog = live_app->save_dialog;
    dialog.set_filter(filter);
    dialog.set_default_ext(default_ext);
    return dialog.execute("") ? dialog.get_file_name() : AnsiString();
}

void app_services_impl::recomposite_tile(Pic* pic, int x, int y, int flag)
{
    if (pic)
        pic->recomposite_tile(x, y, flag);
}

// The paint:: qualifier matters here and in the forwarders below: inside the class the bare name
// finds the member first, so get_tile_mgr() without it would call itself without end.
TileMgr* app_services_impl::get_tile_mgr() { return paint::get_tile_mgr(); }
ScTileMgr* app_services_impl::get_sc_tile_mgr() { return paint::get_sc_tile_mgr(); }
AnsiString app_services_impl::get_temp_dir() { return paint::get_temp_dir(); }
c_temp_files* app_services_impl::get_temp_files() { return paint::get_temp_files(); }

int app_services_impl::register_pic_handle(CPicture* picture) { return paint::register_pic_handle(picture); }

// The handle is read from the picture, so this must run while the picture still exists.
void app_services_impl::release_pic_handle(CPicture* picture)
{
    if (picture)
        paint::release_pic_handle(picture->script_handle);
}

HDC app_services_impl::create_memory_dc()
{
    return live_app ? live_app->create_memory_dc() : CreateCompatibleDC(main_form_dc());
}

int app_services_impl::brush_sub_mode() { return get_brush_sub_mode(); }

bool app_services_impl::recorder_notify_flag() { return paint::recorder_notify_flag(); }
void app_services_impl::notify_recorder() { paint::notify_recorder(); }

void app_services_impl::register_win_control(sgui::TWinControl2* c) { paint::register_win_control(c); }
void app_services_impl::unregister_win_control(sgui::TWinControl2* c) { paint::unregister_win_control(c); }
void app_services_impl::register_graphic_control(sgui::TGraphicControl2* c) { paint::register_graphic_control(c); }
void app_services_impl::unregister_graphic_control(sgui::TGraphicControl2* c)
{
    paint::unregister_graphic_control(c);
}

int app_services_impl::register_layer_handle(CLayer* layer) { return paint::register_layer_handle(layer); }
void app_services_impl::release_layer_handle(CLayer*, int index) { paint::release_layer_handle(index); }

unsigned char app_services_impl::english_ui_flag() { return ::english_ui_flag; }

CPicture* app_services_impl::active_view_picture() { return get_active_picture(); }

// The cast gives null when the active view is not a CCanvasUI; that null is passed on with the
// stroke, not stopped here.
void app_services_impl::show_vector_stroke_pressure(c_pen_points* stroke)
{
    paint::show_vector_stroke_pressure(dynamic_cast<CCanvasUI*>(get_active_canvas_view()), stroke);
}

void app_services_impl::route_key_down(int key, unsigned shift) { paint::route_key_down(key, shift); }

int app_services_impl::current_brush_stroke_opacity()
{
    const c_brush* brush = get_current_brush();
    return brush ? int(brush->uparam(bp_stroke_opacity)) : 256;
}

// Only two kernels have a code of their own: multiply gives 1 and screen gives 2. Every other
// kernel gives 0, the same as having no current brush.
int app_services_impl::current_brush_merge_mode()
{
    const c_brush* brush = get_current_brush();
    if (!brush)
        return 0;
    return brush->kernel == dab_kernel_id::dab_multiply ? 1 : brush->kernel == dab_kernel_id::dab_screen ? 2 : 0;
}

bool app_services_impl::transparent_color_selected()
{
    const ColorMgr* colors = get_color_mgr();
    return colors && colors->transparent != 0;
}

void* app_services_impl::active_view_owner() { return active_view; }

void app_services_impl::set_new_image_request(int width, int height, int resolution)
{
    preset_image_width = width;
    preset_image_height = height;
    preset_image_resolution = resolution;
}

// Both outputs are written on either path, so a caller without an active canvas view gets (0, 0)
// and not its own old values.
void app_services_impl::active_view_rot_center(double& x, double& y)
{
    const CanvasView* view = active_canvas_view();
    x = view ? view->rot_center_x : 0.0;
    y = view ? view->rot_center_y : 0.0;
}

void app_services_impl::active_view_mirror_point(double& x, double& y)
{
    const CanvasView* view = active_canvas_view();
    x = view ? view->mirror_mode.axis_point.x : 0.0;
    y = view ? view->mirror_mode.axis_point.y : 0.0;
}

double app_services_impl::active_view_mirror_angle()
{
    const CanvasView* view = active_canvas_view();
    return view ? view->mirror_mode.axis_angle : 0.0;
}

void app_services_impl::popup_layer_menu(CLayer* const* layers, int count, int x, int y)
{
    if (!main_form)
        return;
    std::vector<Layer*> list;
    // Null entries and layers that are not a Layer fail the cast and are dropped. The list can
    // therefore be shorter than count, even empty, and the menu is still requested.
    for (int i = 0; i < count; ++i)
        if (auto* layer = dynamic_cast<Layer*>(layers[i]))
            list.push_back(layer);
    main_form->popup_layer_menu(list, x, y);
}

i_document_view* app_services_impl::open_view(CPicture* picture, int no_window)
{
    return live_app ? live_app->open_view(picture, no_window) : nullptr;
}

// The unqualified call is meant to reach the member open_view, with its test for a live
// application. A picture that is not a Pic turns into null in the cast and is passed on as null.
i_document_view* app_services_impl::open_new_view(CPicture* picture)
{
    return open_view(dynamic_cast<Pic*>(picture), 0);
}

void app_services_impl::select_next_tab() { paint::select_next_tab(); }
int app_services_impl::open_view_count() { return live_app ? live_app->open_views.size() : 0; }
double app_services_impl::get_max_zoom() { return paint::get_max_zoom(); }
double app_services_impl::get_min_zoom() { return paint::get_min_zoom(); }

void app_services_impl::exec_cmd(int id) { paint::exec_cmd(id); }
bool app_services_impl::is_cmd_enabled(int id) { return paint::is_cmd_enabled(id); }

bool app_services_impl::open_file(const AnsiString& path) { return live_app && live_app->open_file(path); }

bool app_services_impl::save_picture(CPicture* picture) { return live_app && live_app->save(picture); }

int app_services_impl::count_views_of_picture(CPicture* picture) { return paint::count_views_of_picture(picture); }

void app_services_impl::post_app_message(c_app_message* message) { paint::post_app_message(message); }
void app_services_impl::add_idle_handler(c_idle_handler* handler) { register_idle_handler(handler); }
void app_services_impl::remove_idle_handler(c_idle_handler* handler) { unregister_idle_handler(handler); }

i_document_view* app_services_impl::current_view() { return live_app ? active_view : nullptr; }

void app_services_impl::set_active_view(i_document_view* view)
{
    if (live_app)
        live_app->set_active_view(view);
}

void app_services_impl::close_view(i_document_view* view)
{
    if (live_app)
        live_app->close_view(view);
}

// The serial is the picture's place in open_pictures plus one, so index 2 gives 3 and 0 stays free
// for "not open". It is worked out on each call and not kept with the picture, so it changes when
// the picture's place in the list does.
int app_services_impl::untitled_serial(CPicture* picture)
{
    if (!live_app)
        return 0;
    const int index = live_app->open_pictures.index_of(picture);
    return index < 0 ? 0 : index + 1;
}

int app_services_impl::open_picture_count() { return live_app ? live_app->open_pictures.size() : 0; }

CPicture* app_services_impl::open_picture(int index)
{
    // The range is tested while index is still signed; converted first, -1 would become a huge
    // unsigned index.
    if (!live_app || index < 0 || index >= live_app->open_pictures.size())
        return nullptr;
    return live_app->open_pictures[unsigned(index)];
}

int app_services_impl::command_line_count() { return int(command_line_files.size()); }

AnsiString app_services_impl::command_line_arg(int index)
{
    return index >= 0 && std::size_t(index) < command_line_files.size() ? command_line_files[std::size_t(index)]
                                                                         : AnsiString();
}

void app_services_impl::add_app_listener(AppListener* listener) { paint::add_app_listener(listener); }
void app_services_impl::remove_app_listener(AppListener* listener) { paint::remove_app_listener(listener); }
void app_services_impl::set_key_entry_slider(i_key_entry* slider) { paint::set_key_entry_slider(slider); }
void app_services_impl::set_key_entry_s_slider(i_key_entry* slider) { paint::set_key_entry_s_slider(slider); }
void app_services_impl::forget_key_entry(i_key_entry* slider) { paint::forget_key_entry(slider); }

int app_services_impl::register_canvas_handle(PicView* view) { return paint::register_canvas_handle(view); }
void app_services_impl::release_canvas_handle(PicView*, int index) { paint::release_canvas_handle(index); }

// Gives the linked view the same centre and angle, the opposite horizontal mirror state, and a
// zoom scaled by the square root of the area ratio, so that both windows cover a like share of the
// picture. With view at 800 x 600 and zoom 2.0 and linked at 400 x 300, the ratio is 120000 /
// 480000 = 0.25, its root 0.5, and the linked zoom 1.0. If either area is zero the zoom is passed
// on unscaled, which also avoids a division by zero.
void app_services_impl::sync_linked_view(PicView* view, PicView* linked)
{
    if (!view || !linked)
        return;
    double z = view->zoom;
    const double area = double(view->width) * view->height;
    const double linked_area = double(linked->width) * linked->height;
    if (area > 0 && linked_area > 0)
        z *= std::sqrt(linked_area / area);
    linked->set_mirror_h(view->mirror_h == 0);
    linked->set_view(view->center_x, view->center_y, z, view->angle);
}

void app_services_impl::notify_tool_changed(short tool, int group)
{
    if (live_app)
        live_app->notify_tool_changed(tool, group);
}

void app_services_impl::update_tool_cursor()
{
    if (c_paint_app* app = get_app())
        app->update_tool_cursor();
}

void app_services_impl::set_layer_blend_key(CLayer* layer, std::int32_t key)
{
    // The key's bytes in file order: the first character is the low byte.
    const auto k = std::uint32_t(key);
    // The key 0x64636261 yields 'a', 'b', 'c', 'd'. The array has four characters and no
    // terminating zero, so it must not be handled as a C string.
    const char bytes[4] = {char(k & 0xFF), char(k >> 8 & 0xFF), char(k >> 16 & 0xFF), char(k >> 24 & 0xFF)};
    paint::set_layer_blend_key(layer, bytes);
}

void app_services_impl::set_modal_state(int state)
{
    // Only the low byte of state survives the cast: 1 stays 1, but 256 would arrive as 0.
    if (live_app)
        live_app->set_modal_state(static_cast<unsigned char>(state));
}

c_dib24* app_services_impl::get_ui_icon(int id) { return paint::get_ui_icon(id); }

// Tries the view itself first, since a view that is also an i_document_view needs no search.
// Otherwise it looks through open_views for the holder whose picture view is this one, and stops
// at the first match so that one change is reported once.
void app_services_impl::on_view_changed(PicView* view)
{
    // Views the application keeps open are document views; a picture view
    // that is none (a preview) has nobody to tell.
    if (auto* open_view = dynamic_cast<i_document_view*>(view)) {
        paint::on_view_changed(open_view);
        return;
    }
    // A canvas view is told through the holder that keeps it open.
    if (live_app)
        for (i_document_view* open_view : live_app->open_views)
            if (picture_view_of(open_view) == view) {
                paint::on_view_changed(open_view);
                return;
            }
}

double app_services_impl::get_next_zoom(double zoom) { return paint::get_next_zoom(zoom); }
double app_services_impl::get_prev_zoom(double zoom) { return paint::get_prev_zoom(zoom); }

// ---- the command table, the image window, idle work and autosave ----

c_cmd_info_list* app_services_impl::create_command_table() { return new c_cmd_info_list(); }

// Counterpart of create_command_table. The flag has to be cleared before the delete, because
// saving is tied to the table's destruction. A null table is accepted, as delete ignores it.
void app_services_impl::delete_command_table(c_cmd_info_list* table)
{
    // A run whose settings are not saved leaves key.txt as it found it.
    if (table && !save_main_config_flag)
        table->save_when_destroyed = false;
    delete table;
}

// The modifiers arrive packed, one per byte from the lowest up, and are unpacked into the first
// three arguments of c_shortcut: 0x010001 gives 1, 0, 1. Bits above the third byte are ignored.
// The result 0x8000 stands for both "no table" and "no match", so callers must test for it before
// using the id.
int app_services_impl::find_command_by_shortcut(c_cmd_info_list* table, unsigned modifiers, int key)
{
    if (!table)
        return 0x8000;
    const c_shortcut query(static_cast<unsigned char>(modifiers & 0xFF), static_cast<unsigned char>(modifiers >> 8 & 0xFF),
                           static_cast<unsigned char>(modifiers >> 16 & 0xFF), key);
    const c_cmd_info* info = table->find_by_shortcut(query);
    return info ? info->id : 0x8000;
}

// The view only says which of its scripts waited; one script at a time can
// wait, so the host resumes whichever that is.
void app_services_impl::resume_script(PicView*) { paint::resume_script(); }

AnsiString app_services_impl::plugin_tool_name(int tool) { return registry_plugin_tool_name(tool); }

AnsiString app_services_impl::find_tool_plugin_name(const AnsiString& tool_name)
{
    return registry_find_tool_plugin_name(tool_name);
}

// The canvas control's extra value is always 0; the keys stay the view's.
void app_services_impl::plugin_tool_mouse(int phase, const AnsiString& tool_name, double x, double y, int)
{
    registry_plugin_tool_left(phase, tool_name, x, y, 0);
}

int app_services_impl::canvas_division_mode() { return paint::canvas_division_mode; }

unsigned char app_services_impl::layer_mask_edit_flag() { return layer_mask_painting ? 1 : 0; }

bool app_services_impl::stamp_style_flag() { return stamp_style_brush; }

// ---- tool windows ----

namespace {

// The shown tool windows, in the application's order.
std::vector<TToolForm*> shown_tool_windows()
{
    std::vector<TToolForm*> shown;
    if (c_tool_window_set* set = get_tool_window_set())
        for (TToolForm* window : set->tool_windows)
            if (window->Visible())
                shown.push_back(window);
    return shown;
}

}  // namespace

// Asks for the page that is already current, so the notebook stays where it is and go_to_page does
// the work. Without an application or a notebook nothing happens.
void app_services_impl::save_notebook_page()
{
    if (c_paint_app* app = get_app(); app && app->note)
        app->go_to_page(app->note->current);
}

void app_services_impl::show_all_ui()
{
    if (c_tool_window_set* set = get_tool_window_set()) {
        set->show_all_ui();
        // hide_ui_flag reads this field, so leaving it set would keep reporting a hidden interface
        // after the windows are back.
        set->interface_hidden = false;
    }
}

bool app_services_impl::hide_ui_flag()
{
    const c_tool_window_set* set = get_tool_window_set();
    return set && set->interface_hidden;
}

int app_services_impl::tool_window_count() { return int(shown_tool_windows().size()); }

// The index counts visible windows only: of three windows with the second hidden, index 1 is the
// third. The list is rebuilt on each call, so a window hidden during a loop shifts the later
// indices, and an index once valid can fail.
bool app_services_impl::get_tool_window(int index, tool_window_state& state)
{
    const std::vector<TToolForm*> shown = shown_tool_windows();
    if (index < 0 || index >= int(shown.size()))
        return false;
    const TToolForm* window = shown[std::size_t(index)];
    state.left = window->Left();
    state.top = window->Top();
    state.width = window->Width();
    state.height = window->Height();
    // Constant, because the helper's list holds visible windows only.
    state.visible = true;
    state.panel = window->side_panel;
    return true;
}

}  // namespace paint
