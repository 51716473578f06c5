// The services of a program with no application around the engine: no
// window, view, brush or command table, the platform's program folder and a
// plain memory device context. Test fakes and the benchmarks derive from it
// and override only what they need; every test program installs one at
// start-up (test_main.cpp), so engine code finds services without a fake.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/app_listener.h"
#include "foundation/services.h"
#include "image/layer/clayer.h"
#include "platform/core/program_folder.h"
#include "platform/gdi/device_context.h"

namespace test {

class test_services : public paint::app_services {
public:
    using c_cmd_info_list = paint::c_cmd_info_list;
    using CLayer = paint::CLayer;
    using CPicture = paint::CPicture;
    using Pic = paint::Pic;
    using ScTileMgr = paint::ScTileMgr;
    using TileMgr = paint::TileMgr;

    AnsiString app_dir() override { return platform::program_folder(); }
    HDC create_memory_dc() override { return CreateCompatibleDC(nullptr); }
    c_cmd_info_list* create_command_table() override { return nullptr; }
    void delete_command_table(c_cmd_info_list*) override {}
    int find_command_by_shortcut(c_cmd_info_list*, unsigned /*modifiers*/, int /*key*/) override { return 0x8000; }
    unsigned char layer_mask_edit_flag() override { return 0; }
    int lasso_mode() override { return 1; }
    unsigned char temp_tool_binding_flag() override { return 0; }
    void recomposite_tile(Pic* /*pic*/, int /*x*/, int /*y*/, int /*flag*/) override {}
    TileMgr* get_tile_mgr() override { return nullptr; }
    ScTileMgr* get_sc_tile_mgr() override { return nullptr; }
    AnsiString get_temp_dir() override { return paint::temp_dir_setting_or(app_dir()); }
    paint::c_temp_files* get_temp_files() override { return nullptr; }
    int register_pic_handle(CPicture*) override { return -1; }
    void release_pic_handle(CPicture*) override {}
    int canvas_division_mode() override { return 0; }
    bool stamp_style_flag() override { return false; }
    int brush_sub_mode() override { return 1; }
    void register_win_control(sgui::TWinControl2*) override {}
    void unregister_win_control(sgui::TWinControl2*) override {}
    void register_graphic_control(sgui::TGraphicControl2*) override {}
    void unregister_graphic_control(sgui::TGraphicControl2*) override {}
    double active_view_angle() override { return 0.0; }
    unsigned char active_view_mirror_h() override { return 0; }
    void active_view_rot_center(double& x, double& y) override { x = y = 0.0; }
    void active_view_mirror_point(double& x, double& y) override { x = y = 0.0; }
    double active_view_mirror_angle() override { return 0.0; }
    double active_view_zoom() override { return 1.0; }
    int register_layer_handle(CLayer*) override { return -1; }
    void release_layer_handle(CLayer*, int /*index*/) override {}
    unsigned char english_ui_flag() override { return 0; }
    CPicture* active_view_picture() override { return nullptr; }
    int current_brush_stroke_opacity() override { return 256; }
    int current_brush_merge_mode() override { return 0; }
    bool transparent_color_selected() override { return false; }
    void* active_view_owner() override { return nullptr; }
    bool recorder_notify_flag() override { return false; }
    void notify_recorder() override {}
    void add_app_listener(paint::AppListener* listener) override
    {
        if (listener)
            app_listeners.push_back(listener);
    }
    void remove_app_listener(paint::AppListener* listener) override
    {
        std::erase(app_listeners, listener);
    }
    // What the application does when it selects a tool: every listener hears.
    void select_tool(int tool)
    {
        std::vector<paint::AppListener*> told = app_listeners;
        for (paint::AppListener* listener : told)
            listener->on_tool_selected(tool);
    }

    std::vector<paint::AppListener*> app_listeners;
    void set_new_image_request(int /*width*/, int /*height*/, int /*resolution*/) override {}
    void exec_cmd(int id) override { executed_commands.push_back(id); }
    std::vector<int> executed_commands;
    bool is_cmd_enabled(int /*id*/) override { return false; }
    int count_views_of_picture(CPicture*) override { return 0; }
    bool open_file(const AnsiString& /*path*/) override { return false; }
    bool save_picture(CPicture*) override { return false; }
    void show_all_ui() override {}
    bool hide_ui_flag() override { return false; }
    // Without an idle pass a message never runs.
    void post_app_message(paint::c_app_message* message) override { delete message; }
    void add_idle_handler(paint::c_idle_handler*) override {}
    void remove_idle_handler(paint::c_idle_handler*) override {}
    paint::i_document_view* current_view() override { return nullptr; }
    void set_active_view(paint::i_document_view*) override {}
    void close_view(paint::i_document_view*) override {}
    int untitled_serial(CPicture*) override { return 0; }
    int open_picture_count() override { return 0; }
    CPicture* open_picture(int /*index*/) override { return nullptr; }
    void save_notebook_page() override {}
    int command_line_count() override { return 0; }
    AnsiString command_line_arg(int /*index*/) override { return ""; }
    // No blend plug-in is loaded: every key is stored as it is.
    void set_layer_blend_key(CLayer* layer, std::int32_t key) override
    {
        if (layer)
            layer->blend_key = key;
    }
    void set_modal_state(int /*state*/) override {}
    c_dib24* get_ui_icon(int /*id*/) override { return nullptr; }
    void on_view_changed(paint::PicView*) override {}
    // Without a zoom list no step moves.
    double get_next_zoom(double zoom) override { return zoom; }
    double get_prev_zoom(double zoom) override { return zoom; }
    void set_key_entry_slider(paint::i_key_entry*) override {}
    void set_key_entry_s_slider(paint::i_key_entry*) override {}
    void forget_key_entry(paint::i_key_entry*) override {}
    int register_canvas_handle(paint::PicView*) override { return -1; }
    void release_canvas_handle(paint::PicView*, int /*index*/) override {}
    void sync_linked_view(paint::PicView*, paint::PicView*) override {}
    void resume_script(paint::PicView*) override {}
    AnsiString plugin_tool_name(int /*tool*/) override { return ""; }
    AnsiString find_tool_plugin_name(const AnsiString& /*tool_name*/) override { return ""; }
    void plugin_tool_mouse(int, const AnsiString&, double, double, int) override {}
    // The tools' calls, counted.
    void notify_tool_changed(short tool, int group) override { tool_changes.push_back({tool, group}); }
    void update_tool_cursor() override { ++cursor_updates; }
    void show_vector_stroke_pressure(paint::c_pen_points*) override { ++pressure_shows; }
    std::vector<std::pair<short, int>> tool_changes;
    int cursor_updates = 0;
    int pressure_shows = 0;
    int tool_window_count() override { return 0; }
    bool get_tool_window(int, paint::tool_window_state&) override { return false; }
    // The fills' status texts, in order.
    void show_status_text(const AnsiString& text) override { status_texts.push_back(text); }
    std::vector<AnsiString> status_texts;
    // The right button's layer menu and the view commands: no menu, no
    // second view, the zoom limits of a program without a zoom list.
    void popup_layer_menu(CLayer* const*, int, int, int) override {}
    paint::i_document_view* open_view(CPicture*, int) override { return nullptr; }
    paint::i_document_view* open_new_view(CPicture* picture) override { return open_view(picture, 0); }
    void select_next_tab() override {}
    int open_view_count() override { return current_view() ? 1 : 0; }
    double get_max_zoom() override { return 16.0; }
    double get_min_zoom() override { return 1.0 / 16; }
};

}  // namespace test
