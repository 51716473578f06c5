// Where the application meets everything that follows it: application
// listeners, the idle and view registries, deferred messages, the view
// fan-out, script handles, the command scope, the message box and the key
// routing from the windows (typed-entry slider, tool state, presets,
// command keys). Each registry does nothing while no application is alive.
#pragma once

#include "app/app_chain.h"
#include "image/document/pic_listener.h"
#include "brush/color_mgr.h"

namespace paint {

class c_app0;

void add_app_listener(AppListener* listener);
void remove_app_listener(AppListener* listener);
void register_win_control(sgui::TWinControl2* control);
void unregister_win_control(sgui::TWinControl2* control);
void register_graphic_control(sgui::TGraphicControl2* control);
void unregister_graphic_control(sgui::TGraphicControl2* control);
void register_navi_ui(c_navi_ui* ui);
void unregister_navi_ui(c_navi_ui* ui);
// The navigators and sub-views that the idle pass renders.
void register_navi_ctrl(c_navi_ui* ctrl);
void unregister_navi_ctrl(c_navi_ui* ctrl);
void register_sub_view_ctrl(c_navi_ui* ctrl);
void unregister_sub_view_ctrl(c_navi_ui* ctrl);
void register_idle_handler(c_idle_handler* handler);
void unregister_idle_handler(c_idle_handler* handler);
// Queues the message for the next idle pass; without an application it is
// deleted unrun.
void post_app_message(c_app_message* message);

void on_view_changed(i_document_view* view);
int count_views_of_picture(CPicture* picture);
bool is_view_open(const i_document_view* view);

// Script handles: the entry's index, counting up from 0, never reused.
struct a_handle_entry {
    void* object = nullptr;
    int dead = 0;
};
int register_pic_handle(CPicture* picture);
void release_pic_handle(int handle);
int register_layer_handle(CLayer* layer);
void release_layer_handle(int handle);
int register_canvas_handle(void* canvas);
void release_canvas_handle(int handle);
// The entry's object, or null when the handle is out of range or dead.
void* resolve_pic_handle(int handle);
void* resolve_layer_handle(int handle);
void* resolve_canvas_handle(int handle);

// The application's message box ("FuboPaint"); true when its answer is not 0.
bool show_message_box(const AnsiString& text, unsigned flags);
// Status and timing texts go nowhere.
void show_status_text(const AnsiString& text);

void set_key_entry_slider(i_key_entry* slider);
void set_key_entry_s_slider(i_key_entry* slider);
// Clears whichever receiver slot names the slider.
void forget_key_entry(i_key_entry* slider);
void route_key_down(int key, unsigned shift);
void route_key_up(int key, unsigned shift);

// The application's own listener: keeps the brush colour in step with the
// colour manager and the tool cursor with the current layer.
class c_app_impl : public ColorListener, public PicListener {
public:
    explicit c_app_impl(c_app0* owner) : PicListener("app_impl"), owner(owner) {}
    ~c_app_impl() override = default;

    void on_color_changed(c_color color, int index) override;
    void on_select_index_changed(c_color color, int index) override;
    void on_transparent_changed() override {}
    virtual void refresh_cursor();
    virtual void refresh_cursor_on_layer_change(Layer* layer, int code);
    void on_layer_changed(Layer* layer, int code) override { refresh_cursor_on_layer_change(layer, code); }
    void on_current_layer_changed(Layer*, Layer*) override { refresh_cursor(); }

    c_app0* owner;
};

// Tells the picture which command runs for the scope's lifetime; command 0
// or no picture does nothing.
class c_pic_set_cmd {
public:
    c_pic_set_cmd(int command, CPicture* picture);
    ~c_pic_set_cmd();
    c_pic_set_cmd(const c_pic_set_cmd&) = delete;
    c_pic_set_cmd& operator=(const c_pic_set_cmd&) = delete;

    int command;
    CPicture* picture;
};

}  // namespace paint
