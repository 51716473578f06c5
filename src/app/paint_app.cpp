#include "app/paint_app.h"

#include "app/accessors.h"
#include "ui/tab_set.h"
#include "app/root_form.h"
#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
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

namespace paint {

int startup_failure_step = 0;

namespace {

void check_step(const c_paint_app*, int step)
{
    if (startup_failure_step == step)
        throw Exception("start-up failed", "app.injected_failure");
}

}  // namespace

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

// TODO: plug-in blend modes and the interface icons load here once their
// files are supported; until then the program runs without them.
void load_blend_plugins(c_paint_app*) {}
void load_ui_icons(c_paint_app*) {}
void* get_ui_icon(int) { return nullptr; }

void use_plain_image_windows()
{
    image_window_factory = [](int index) {
        auto* window = new c_image_window(Application, index);
        // Window 0 ends the program with its exit question; another window
        // closes alone.
        window->OnCloseQuery = [window](TObject*, bool& can_close) {
            if (!ui_mgr)
                return;
            if (window->index == 0)
                ui_mgr->query_exit(can_close);
            else
                ui_mgr->query_close_window(window, can_close);
        };
        window->OnClose = [window](TObject*, TCloseAction&) {
            if (!ui_mgr)
                return;
            if (window->index == 0)
                ui_mgr->close_all_windows();
            else
                ui_mgr->close_window(window);
        };
        return window;
    };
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
        temp_dir_setting = config_get_string(config, "temp_dir", "");
        bitmap_folder = config_get_string(config, "bitmap_folder", "/");
        texture_folder = config_get_string(config, "texture_folder", "/");
        check_step(this, step_tool_windows);
        // Tool windows and the tool box come with their windows.
        check_step(this, step_timer_and_tool);
        timer = new TTimer(nullptr);
        timer->SetInterval(200);
        timer->SetOnTimer([this](TObject*) { on_app_timer(); });
        select_tool(short(config_get_int(config, "n10001", tool_state->selected_tool)));
        check_step(this, step_app_impl);
        create_app_impl();
        check_step(this, step_windows);
        use_plain_image_windows();
        create_ui_mgr();
        started = true;
    } catch (...) {
        start_failed = true;
        throw;
    }
}

c_paint_app::~c_paint_app()
{
    // The image windows go with the window manager, while the services
    // they unregister from are still there.
    if (ui_mgr) {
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
        if (tool_state)
            config_set_int(config, "n10001", tool_state->selected_tool);
        config_set_string(config, "texture_folder", texture_folder);
        config_set_string(config, "bitmap_folder", bitmap_folder);
    }
    delete tool_state;
    tool_state = nullptr;
    delete paint::tool_data;
    paint::tool_data = nullptr;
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
    for (c_blend_func_data* f : blend_funcs)
        delete f;
    blend_funcs.resize(0);
}

HDC c_paint_app::create_memory_dc() { return CreateCompatibleDC(main_form_dc()); }

void c_paint_app::set_cursor(short index)
{
    cursor_index = index;
    for (i_document_view* view : open_views)
        if (i_view_canvas* canvas = canvas_of(view))
            canvas->set_cursor(cursor_for_view(view, index));
}

void c_paint_app::set_view_cursor(i_document_view* view)
{
    if (i_view_canvas* canvas = canvas_of(view))
        canvas->set_cursor(cursor_for_view(view, tool_cursor_index(get_current_tool())));
}

void c_paint_app::update_tool_cursor() { set_cursor(short(tool_cursor_index(get_current_tool()))); }

void c_paint_app::refresh_cursor_if_changed()
{
    const int index = tool_cursor_index(get_current_tool());
    if (index != cursor_index)
        set_cursor(short(index));
}

i_document_view* c_paint_app::open_view(CPicture* picture, int)
{
    if (!picture)
        return nullptr;
    // The document views come with the canvas; until then a picture gets
    // no view.
    throw ENotBuilt("open_view");
}

void c_paint_app::select_tool(short tool)
{
    if (!tool_state)
        return;
    tool_state->selected_tool = tool;
    if (paint::tool_data)
        paint::tool_data->set_tool(tool);
    set_cursor(short(tool_cursor_index(tool)));
    if (CPicture* picture = get_active_picture())
        picture->commit_float();
    if (i_view_canvas* canvas = get_active_canvas_view())
        canvas->set_tool(tool);
    const ptrvector<AppListener> listeners = app_listeners;
    for (AppListener* listener : listeners)
        listener->on_tool_selected(tool);
}

namespace {

// Calls each element of a registry that is still registered; a call may
// unregister others. Stops and asks for another pass once more than 10 ms
// went by since phase_start.
template <class T, class Call>
bool run_idle_list(const ptrvector<T>& registry, std::uint32_t phase_start, bool& done, Call call)
{
    const ptrvector<T> elements = registry;
    for (T* element : elements) {
        if (timeGetTime() - phase_start > 10) {
            done = false;
            return false;
        }
        if (registry.contains(element)) call(element);
    }
    return true;
}

}  // namespace

void c_paint_app::idle(bool& done)
{
    // Deferred messages run outside the handlers that posted them.
    while (app_messages.size() > 0) {
        c_app_message* message = app_messages[0];
        app_messages.remove(message);
        message->execute();
        delete message;
    }
    // Nothing else runs while a stroke or an interactive edit holds the
    // active picture.
    if (Pic* picture = get_active_pic(); picture && picture->edit_owner)
        return;
    for (i_document_view* view : closed_views)
        delete view;
    closed_views.resize(0);
    for (CPicture* picture : closed_pictures)
        delete picture;
    closed_pictures.resize(0);
    const std::uint32_t phase_start = timeGetTime();
    const bool in_time =
        run_idle_list(idle_handlers, phase_start, done, [](c_idle_handler* handler) {
            if (handler->kind == 3)
                handler->on_idle();
        }) &&
        run_idle_list(idle_win_controls, phase_start, done, [](sgui::TWinControl2* c) { c->on_idle(); });
    if (in_time)
        run_idle_list(idle_graphic_controls, phase_start, done, [](sgui::TGraphicControl2* c) { c->on_idle(); });
    if (ui_mgr)
        ui_mgr->delete_pending();
}

void c_paint_app::on_app_timer()
{
    Pic* picture = get_active_pic();
    i_view_canvas* canvas = get_active_canvas_view();
    if (!picture || !canvas || picture->edit_owner || !picture->selection_exists || canvas->fast_draw() ||
        is_selection_edit_tool(canvas->tool()))
        return;
    if (canvas->ants_row() >= canvas->height())
        canvas->ants_row() = 0;
    ++selection_phase;
}

void c_paint_app::set_show_selection_outline(bool shown)
{
    // Hiding it redraws every view once the views can mark their tiles.
    selection_outline_shown = shown;
}

}  // namespace paint
