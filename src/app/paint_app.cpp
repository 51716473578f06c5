/*
 * Builds the application object, tears it down, and passes tool, cursor and view changes on to
 * whatever shows them. init makes the parts step by step; the destructor removes them in an order
 * set by which part still refers to which, and saves settings only if start-up did not fail. In
 * between, select_tool carries a new tool from tool_state to the canvas, the listeners and the
 * tool windows, while a timer advances the phase of the selection outline. Cursor changes and
 * outline redraws reach the views by walking open_views.
 */
#include "app/paint_app.h"
#include "app/test_positions.h"

#include "app/accessors.h"
#include "app/app_resource.h"
#include "app/blend_plugins.h"
#include "app/image_window.h"
#include "app/key_form.h"
#include "tools/vec_prs_form.h"
#include "ui/tab_set.h"
#include "app/root_form.h"
#include "app/script_registry.h"
#include "app/tool_box.h"
#include "app/tool_windows.h"
#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tasks/task_mgr.h"
#include "foundation/tool_kinds.h"
#include "image/blend/blend_func_data.h"
#include "image/document/pic.h"
#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/gdi/device_context.h"
#include "platform/vcl/application.h"
#include "platform/vcl/timer.h"
#include "ui/control_bases.h"
#include "ui/window_manager.h"
#include "views/pic_view.h"
#include "views/view_holder.h"

namespace paint {

int startup_failure_step = 0;

namespace {

// The test is for equality: with startup_failure_step at 3, the first two steps complete and init
// throws just before set_file_filters. At 0 nothing matches, because the steps count from 1.
void check_step(const c_paint_app*, int step)
{
    if (startup_failure_step == step)
        throw Exception("start-up failed", "app.injected_failure");
}

}  // namespace

// A filter string alternates label and pattern list, split by "|". The two branches differ in
// their labels alone, with the same patterns in the same order, so a new format has to go into
// both.
void set_file_filters(c_app1* app)
{
    if (english_ui_flag) {
        app->open_dialog.set_filter(AnsiString("all formats|*.fp;*.psd;") + "*.apd;" +
                                    "*.fpi;*.bmp;*.jpg;*.jpeg;*.png|psd|*.psd|" + "fpi|*.fpi|" + "apd|*.apd|" +
                                    "bmp|*.bmp|jpg|*.jpg;*.jpeg");
        app->save_dialog.set_filter(AnsiString("psd|*.psd|") + "fpi|*.fpi|" + "apd|*.apd|" +
                                    "bmp|*.bmp|jpeg|*.jpg|png|*.png");
    } else {
        app->open_dialog.set_filter(AnsiString("すべてのﾌｧｲﾙ|*.fp;*.psd;") + "*.apd;" +
                                    "*.fpi;*.bmp;*.jpg;*.jpeg;*.png|psdﾌｧｲﾙ|*.psd|" + "fpiﾌｧｲﾙ|*.fpi|" +
                                    "apdﾌｧｲﾙ|*.apd|" + "bmpﾌｧｲﾙ|*.bmp|jpgﾌｧｲﾙ|*.jpg;*.jpeg");
        app->save_dialog.set_filter(AnsiString("psdﾌｧｲﾙ|*.psd|") + "fpiﾌｧｲﾙ|*.fpi|" + "apdﾌｧｲﾙ|*.apd|" +
                                    "bmpﾌｧｲﾙ|*.bmp|jpegﾌｧｲﾙ|*.jpg|pngﾌｧｲﾙ|*.png");
    }
    app->save_dialog.set_default_ext("psd");
    app->brush_open_dialog.set_filter("fpb|*.fpb");
    app->brush_save_dialog.set_filter("fpb|*.fpb");
    app->brush_save_dialog.set_default_ext("fpb");
}

void c_paint_app::init()
{
    try {
        check_step(this, step_startup_files);
        load_startup_files();
        check_step(this, step_blend_plugins);
        load_blend_plugins(this);
        check_step(this, step_file_filters);
        set_file_filters(this);
        check_step(this, step_core_objects);
        create_core_objects();
        check_step(this, step_icons_and_folders);
        load_ui_icons(this);
        c_config_file* config = get_main_config();
        // The destructor writes the two folders back under these same keys, but not temp_dir.
        temp_dir_setting = config_get_string(config, "temp_dir", "");
        bitmap_folder = config_get_string(config, "bitmap_folder", "/");
        texture_folder = config_get_string(config, "texture_folder", "/");
        check_step(this, step_tool_windows);
        tool_window_set = new c_tool_window_set();
        // The set is stored before its windows are made, so code reached from here can already
        // find it, and the destructor frees it if this call throws.
        tool_window_set->create_tool_windows();
        check_step(this, step_timer_and_tool);
        timer = new TTimer(nullptr);
        timer->SetInterval(200);
        // The callback holds this, so the timer must not outlive the object. The destructor
        // deletes it ahead of the views and pictures that on_app_timer looks at.
        timer->SetOnTimer([this](TObject*) { on_app_timer(); });
        // Without a saved value the tool already in tool_state is used. The tool windows must
        // exist by now, or select_tool would skip pressing the tool box button and placing the
        // option panel.
        select_tool(short(config_get_int(config, numbered_key(setting::selected_tool), tool_state->selected_tool)));
        check_step(this, step_app_impl);
        create_app_impl();
        key_form = new TKeyForm(nullptr);
        vector_pressure_form() = new TVecPrsForm(nullptr);
        check_step(this, step_windows);
        use_program_image_windows();
        create_ui_mgr();
        if (notebook_mode_flag)
            open_note(config_get_string(config, "active_note", "book01"), -1);
        check_step(this, step_script_host);
        create_plugin_mgr();
        create_script_host();
        started = true;
    } catch (...) {
        // The object itself was fully constructed before init ran, so its destructor still runs on
        // the partly started state and needs this flag to tell.
        start_failed = true;
        throw;
    }
}

c_paint_app::~c_paint_app()
{
    // The general plug-in, then scripts go first, while everything they
    // reach is still there.
    delete_plugin_mgr();
    delete_script_host();
    // The tool windows write their keys into layout.cfg as they go.
    delete tool_window_set;
    tool_window_set = nullptr;
    // The open note's place is kept in fp.cfg.
    close_note();
    // The key preset window writes its place while layout.cfg is there and
    // goes before the presets it points at.
    if (key_form) {
        if (!start_failed)
            key_form->save_position(get_layout_config());
        delete key_form;
        key_form = nullptr;
    }
    delete vector_pressure_form();
    vector_pressure_form() = nullptr;
    // The dialog objects go first, while everything they may reach stands.
    dialog_sets.clear();
    // The image windows go with the window manager, while the services
    // they unregister from are still there. The views' canvases leave their
    // windows first: a window deletes the controls it still holds, and the
    // views delete their own below.
    for (i_document_view* view : open_views)
        if (TControl* control = view->canvas_control())
            control->SetParent(nullptr);
    if (ui_mgr) {
        // Going from last to first keeps the remaining indexes valid even if a window takes itself
        // out of the list while it is deleted. An empty list starts at -1 and skips the loop.
        for (int i = ui_mgr->windows.size() - 1; i >= 0; --i)
            delete ui_mgr->windows[unsigned(i)];
        ui_mgr->windows.resize(0);
        active_image_window = nullptr;
    }
    delete_ui_mgr();
    delete timer;
    timer = nullptr;
    if (!start_failed) {
        c_config_file* config = get_main_config();
        // The tool number is read from tool_state, so the settings have to be written before it is
        // deleted below.
        if (tool_state)
            config_set_int(config, numbered_key(setting::selected_tool), tool_state->selected_tool);
        config_set_string(config, "texture_folder", texture_folder);
        config_set_string(config, "bitmap_folder", bitmap_folder);
    }
    delete tool_state;
    tool_state = nullptr;
    delete paint::tool_data;
    paint::tool_data = nullptr;
    // open_view builds a view over its picture, so the views go while their pictures still exist.
    for (i_document_view* view : open_views)
        delete view;
    for (i_document_view* view : closed_views)
        delete view;
    open_views.resize(0);
    closed_views.resize(0);
    active_view = nullptr;
    for (CPicture* picture : open_pictures)
        delete picture;
    for (CPicture* picture : closed_pictures)
        delete picture;
    open_pictures.resize(0);
    closed_pictures.resize(0);
    destroy_core_objects();
    delete_task_mgr();
    // Layers point at the plug-ins' records: the libraries go after the
    // last picture.
    unload_blend_plugins(this);
    delete resource;
    resource = nullptr;
}

// Without a root form the source is null, and CreateCompatibleDC then makes a context compatible
// with the screen. The caller has to release the result with DeleteDC.
HDC c_paint_app::create_memory_dc() { return CreateCompatibleDC(main_form_dc()); }

// Stores the index as requested, not the cursor that cursor_for_view picks for each view.
// refresh_cursor_if_changed compares against it: if 5 is set here while the tool's own index is 3,
// the next refresh puts 3 back.
void c_paint_app::set_cursor(short index)
{
    cursor_index = index;
    for (i_document_view* view : open_views)
        if (i_view_canvas* canvas = canvas_of(view))
            canvas->set_cursor(cursor_for_view(view, index));
}

// Touches one view and leaves cursor_index alone, so a later refresh does not notice this call.
void c_paint_app::set_view_cursor(i_document_view* view)
{
    if (i_view_canvas* canvas = canvas_of(view))
        canvas->set_cursor(cursor_for_view(view, tool_cursor_index(get_current_tool())));
}

void c_paint_app::update_tool_cursor() { set_cursor(short(tool_cursor_index(get_current_tool()))); }

// Walks the views only when the index differs, while update_tool_cursor applies it again
// regardless.
void c_paint_app::refresh_cursor_if_changed()
{
    const int index = tool_cursor_index(get_current_tool());
    if (index != cursor_index)
        set_cursor(short(index));
}

// Returns null for a null picture as well as for one that is not a Pic, since dynamic_cast gives
// null for both. The application owns the new view through open_views, and the destructor deletes
// what is still listed there.
i_document_view* c_paint_app::open_view(CPicture* picture, int no_window)
{
    // Every picture the program makes is a document (Pic).
    Pic* document = dynamic_cast<Pic*>(picture);
    if (!document)
        return nullptr;
    // The holder places its canvas as a tab of the active image window.
    auto* view = new c_view(document, no_window != 0);
    open_views.push_back(view);
    set_active_view(view);
    return view;
}

void c_paint_app::select_tool(short tool)
{
    if (!tool_state)
        return;
    // Set first, so that anything called below that reads tool_state finds the new tool. Choosing
    // the same tool again still runs the whole sequence.
    tool_state->selected_tool = tool;
    if (paint::tool_data)
        paint::tool_data->set_tool(tool);
    set_cursor(short(tool_cursor_index(tool)));
    // The picture's commit_float comes before the canvas is given the new tool.
    if (CPicture* picture = get_active_picture())
        picture->commit_float();
    if (i_view_canvas* canvas = get_active_canvas_view())
        canvas->set_tool(tool);
    // The loop walks a copy, so changes to app_listeners made inside on_tool_selected do not
    // disturb it. A listener added there is first called at the next selection.
    const ptrvector<AppListener> listeners = app_listeners;
    for (AppListener* listener : listeners)
        listener->on_tool_selected(tool);
    if (tool_window_set && tool_window_set->tool_box)
        tool_window_set->tool_box->press_tool(tool);
    if (tool_window_set && paint::tool_data)
        tool_window_set->place_tool_option(paint::tool_data->get_option_panel(tool));
}

void c_paint_app::idle_tail()
{
    write_test_positions();
    if (tool_window_set)
        tool_window_set->idle_tail();
}

void c_paint_app::on_app_timer()
{
    Pic* picture = get_active_pic();
    i_view_canvas* canvas = get_active_canvas_view();
    if (!picture || !canvas || picture->edit_owner || !picture->selection_exists || canvas->fast_draw() ||
        is_selection_edit_tool(canvas->tool()))
        return;
    // The row restarts once it reaches the height: with a height of 600, row 599 stays and row 600
    // becomes 0. The phase advances either way, and no redraw is requested here.
    if (canvas->ants_row() >= canvas->height())
        canvas->ants_row() = 0;
    ++selection_phase;
}

void c_paint_app::set_show_selection_outline(bool shown)
{
    // Set before any tile is marked, so that the new rendering already finds the outline switched
    // off.
    selection_outline_shown = shown;
    if (shown)
        return;  // the next render draws the outline
    // The outline is drawn into the rendered tiles: hiding it renders every
    // tile again.
    for (i_document_view* view : open_views)
        if (PicView* canvas = picture_view_of(view)) {
            canvas->mark_all_tiles_dirty();
            canvas->invalidate();
        }
}

}  // namespace paint
