/*
 * Free functions forward registrations, script handles and keys to the one application object
 * behind live_app, so callers need no pointer to it. Most test live_app first, since c_app1's
 * constructor sets it and its destructor clears it while c_app0 has yet to be torn down. Lists and
 * handle tables belong to the application and hold plain pointers, so an object must be taken out
 * before it dies. Key presses go to a typed-entry slider if one is set, otherwise to the
 * application.
 */
#include "app/app_registry.h"

#include "app/accessors.h"
#include "foundation/command_ids.h"
#include "ui/tab_set.h"
#include "app/paint_app.h"
#include "brush/engine/brush_engine.h"
#include "foundation/tool_kinds.h"
#include "image/document/picture.h"
#include "platform/vcl/application.h"

namespace paint {

namespace {

// At most one of the two slots is set, because each setter clears the other. Neither owns its
// slider, and route_key_down calls straight through the pointer.
i_key_entry* key_entry_slider = nullptr;
i_key_entry* key_entry_s_slider = nullptr;

// The index stays valid because entries are only appended: with three entries, dead or not, the
// next handle is 3.
int add_handle(std::vector<a_handle_entry>& table, void* object)
{
    table.push_back({object, 0});
    return int(table.size()) - 1;
}

// Marks the entry instead of erasing it, as erasing would shift the later handles. The -1 given
// out without an application fails the range test and is ignored.
void release_handle(std::vector<a_handle_entry>& table, int handle)
{
    if (handle >= 0 && std::size_t(handle) < table.size())
        table[std::size_t(handle)].dead = 1;
}

void* resolve(const std::vector<a_handle_entry>& table, int handle)
{
    if (handle < 0 || std::size_t(handle) >= table.size() || table[std::size_t(handle)].dead)
        return nullptr;
    return table[std::size_t(handle)].object;
}

// The cast is unchecked: the live application must be a fully built c_paint_app, while live_app is
// already set in the base c_app1 constructor.
c_paint_app* paint_app() { return static_cast<c_paint_app*>(live_app); }

}  // namespace

void add_app_listener(AppListener* listener)
{
    // Null is dropped here because the notify loops call every stored listener untested.
    if (listener && live_app)
        live_app->app_listeners.push_back(listener);
}

void remove_app_listener(AppListener* listener)
{
    if (listener && live_app)
        live_app->app_listeners.remove(listener);
}

void register_win_control(sgui::TWinControl2* control)
{
    if (live_app)
        live_app->idle_win_controls.push_back(control);
}

void unregister_win_control(sgui::TWinControl2* control)
{
    if (live_app)
        live_app->idle_win_controls.remove(control);
}

void register_graphic_control(sgui::TGraphicControl2* control)
{
    if (live_app)
        live_app->idle_graphic_controls.push_back(control);
}

void unregister_graphic_control(sgui::TGraphicControl2* control)
{
    if (live_app)
        live_app->idle_graphic_controls.remove(control);
}

void register_navi_ui(c_navi_ui* ui)
{
    if (live_app)
        live_app->navi_uis.push_back(ui);
}

void unregister_navi_ui(c_navi_ui* ui)
{
    if (live_app)
        live_app->navi_uis.remove(ui);
}

void register_navi_ctrl(c_navi_ui* ctrl)
{
    if (live_app)
        live_app->navi_ctrls.push_back(ctrl);
}

void unregister_navi_ctrl(c_navi_ui* ctrl)
{
    if (live_app)
        live_app->navi_ctrls.remove(ctrl);
}

void register_sub_view_ctrl(c_navi_ui* ctrl)
{
    if (live_app)
        live_app->sub_view_ctrls.push_back(ctrl);
}

void unregister_sub_view_ctrl(c_navi_ui* ctrl)
{
    if (live_app)
        live_app->sub_view_ctrls.remove(ctrl);
}

void register_idle_handler(c_idle_handler* handler)
{
    if (live_app)
        live_app->idle_handlers.push_back(handler);
}

void unregister_idle_handler(c_idle_handler* handler)
{
    if (live_app)
        live_app->idle_handlers.remove(handler);
}

// Takes ownership on both paths, so the message must come from new. Those still queued at the end
// are deleted by c_app1's destructor.
void post_app_message(c_app_message* message)
{
    if (live_app)
        live_app->app_messages.push_back(message);
    else
        delete message;
}

void on_view_changed(i_document_view* view)
{
    if (!live_app || !view)
        return;
    live_app->notify_view_changed(view);
    // A mirror view that is no longer open loses its link; following the
    // master's transform is the picture view's work.
    if (i_view_canvas* canvas = canvas_of(view))
        if (i_document_view* linked = canvas->linked_view(); linked && !is_view_open(linked))
            canvas->set_linked_view(nullptr);
}

// Views that close_view has moved to closed_views no longer count: a picture with two views, one
// of them closed, gives 1.
int count_views_of_picture(CPicture* picture)
{
    if (!live_app)
        return 0;
    int count = 0;
    for (i_document_view* view : live_app->open_views)
        if (view->picture() == picture)
            ++count;
    return count;
}

bool is_view_open(const i_document_view* view) { return live_app && live_app->open_views.contains(view); }

// The three kinds have separate tables, so handle 0 can exist in each and must go back to the
// functions of its own kind.
int register_pic_handle(CPicture* picture) { return live_app ? add_handle(paint_app()->pic_handles, picture) : -1; }
void release_pic_handle(int handle)
{
    if (live_app)
        release_handle(paint_app()->pic_handles, handle);
}
int register_layer_handle(CLayer* layer) { return live_app ? add_handle(paint_app()->layer_handles, layer) : -1; }
void release_layer_handle(int handle)
{
    if (live_app)
        release_handle(paint_app()->layer_handles, handle);
}
int register_canvas_handle(void* canvas) { return live_app ? add_handle(paint_app()->canvas_handles, canvas) : -1; }
void release_canvas_handle(int handle)
{
    if (live_app)
        release_handle(paint_app()->canvas_handles, handle);
}
void* resolve_pic_handle(int handle) { return live_app ? resolve(paint_app()->pic_handles, handle) : nullptr; }
void* resolve_layer_handle(int handle) { return live_app ? resolve(paint_app()->layer_handles, handle) : nullptr; }
void* resolve_canvas_handle(int handle) { return live_app ? resolve(paint_app()->canvas_handles, handle) : nullptr; }

bool show_message_box(const AnsiString& text, unsigned flags)
{
    // Without an Application object no box appears and the result is false, the same as an answer
    // of 0.
    return Application && Application->MessageBox(text.c_str(), "FuboPaint", int(flags)) != 0;
}

void show_status_text(const AnsiString&) {}

void set_key_entry_slider(i_key_entry* slider)
{
    key_entry_slider = slider;
    key_entry_s_slider = nullptr;
}

void set_key_entry_s_slider(i_key_entry* slider)
{
    key_entry_s_slider = slider;
    key_entry_slider = nullptr;
}

// A slider that has already lost the entry to another matches neither slot, so the other's entry
// goes on.
void forget_key_entry(i_key_entry* slider)
{
    if (!slider)
        return;
    if (key_entry_slider == slider)
        key_entry_slider = nullptr;
    if (key_entry_s_slider == slider)
        key_entry_s_slider = nullptr;
}

void route_key_down(int key, unsigned shift)
{
    if (key_entry_slider) {
        key_entry_slider->on_key(key, shift);
        return;
    }
    if (key_entry_s_slider) {
        key_entry_s_slider->on_key(key, shift);
        return;
    }
    if (live_app)
        live_app->key_down(key, shift);
}

void route_key_up(int key, unsigned)
{
    // While a slider takes the keys, key_up does not run, so the modifier table and pending_tool
    // keep their values.
    if (key_entry_slider || key_entry_s_slider)
        return;
    if (live_app)
        live_app->key_up(key);
}

// ---- c_app_impl ----

void c_app_impl::on_color_changed(c_color color, int)
{
    // Red goes in the low byte: r 255, g 128, b 0 gives 0x0080FF.
    if (BrushEngine* engine = get_brush_engine())
        engine->set_color(COLORREF(color.rgb.r | color.rgb.g << 8 | color.rgb.b << 16));
}

void c_app_impl::on_select_index_changed(c_color color, int index) { on_color_changed(color, index); }

void c_app_impl::refresh_cursor() { owner->set_cursor(short(tool_cursor_index(get_current_tool()))); }

void c_app_impl::refresh_cursor_on_layer_change(Layer*, int code)
{
    if (code == 0)
        refresh_cursor();
}

// ---- c_pic_set_cmd ----

c_pic_set_cmd::c_pic_set_cmd(int command, CPicture* picture) : command(command), picture(picture)
{
    if (command && picture)
        picture->begin_command(command, nullptr);
}

c_pic_set_cmd::~c_pic_set_cmd()
{
    // The same test as in the constructor, so the picture must outlive the scope. Nested scopes do
    // not restore: 5 inside 3 sends 3, 5, 0, 0.
    if (command && picture)
        picture->begin_command(0, nullptr);
}

}  // namespace paint
