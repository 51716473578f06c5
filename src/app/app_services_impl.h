// The application's answers to the engine and the shell: the services
// interface implemented over the application object and its accessors.
#pragma once

#include "foundation/services.h"
#include "tools/tool_data.h"

namespace paint {

// Callers reach these methods through app_services, so a changed signature has to change in the
// base as well; override makes the compiler reject a mismatch. The class has no data members,
// which makes one instance as good as another. Null, zero and empty answers are ordinary results,
// for instance when no application is live or no view is active, and callers have to handle them.
class app_services_impl : public app_services {
public:
    AnsiString app_dir() override;
    // An empty result means there is no file to write, so the caller has to test it before
    // exporting.
    AnsiString ask_export_file_name(const AnsiString& filter, const AnsiString& default_ext) override;
    // The caller owns the new table and should give it back through delete_command_table, not
    // delete it directly; that method decides whether the table may save itself.
    c_cmd_info_list* create_command_table() override;
    void delete_command_table(c_cmd_info_list* table) override;
    int find_command_by_shortcut(c_cmd_info_list* table, unsigned modifiers, int key) override;
    unsigned char layer_mask_edit_flag() override;
    // The qualifier picks the namespace's variable; the bare name would mean this method.
    int lasso_mode() override { return paint::lasso_mode; }
    // A constant answer, so code asking for this flag never sees it set.
    unsigned char temp_tool_binding_flag() override { return 0; }
    void recomposite_tile(Pic* pic, int x, int y, int flag) override;
    TileMgr* get_tile_mgr() override;
    ScTileMgr* get_sc_tile_mgr() override;
    AnsiString get_temp_dir() override;
    c_temp_files* get_temp_files() override;
    int register_pic_handle(CPicture* picture) override;
    void release_pic_handle(CPicture* picture) override;
    HDC create_memory_dc() override;
    int canvas_division_mode() override;
    bool stamp_style_flag() override;
    int brush_sub_mode() override;
    void register_win_control(sgui::TWinControl2* control) override;
    void unregister_win_control(sgui::TWinControl2* control) override;
    void register_graphic_control(sgui::TGraphicControl2* control) override;
    void unregister_graphic_control(sgui::TGraphicControl2* control) override;
    // The view transform belongs to the canvas view; until it is there the
    // active view answers as an unrotated, unmirrored view at 100 %.
    double active_view_angle() override { return 0.0; }
    unsigned char active_view_mirror_h() override { return 0; }
    // The symmetry references of the active canvas view.
    void active_view_rot_center(double& x, double& y) override;
    void active_view_mirror_point(double& x, double& y) override;
    double active_view_mirror_angle() override;
    double active_view_zoom() override { return 1.0; }
    int register_layer_handle(CLayer* layer) override;
    // The layer argument is not read. The index alone decides what is released, so it must be the
    // right one for that layer.
    void release_layer_handle(CLayer* layer, int index) override;
    unsigned char english_ui_flag() override;
    CPicture* active_view_picture() override;
    int current_brush_stroke_opacity() override;
    int current_brush_merge_mode() override;
    bool transparent_color_selected() override;
    // The type is lost in the void pointer, so it may be compared, or cast back to exactly the
    // type of active_view. A cast to another base or derived class could give a wrong address.
    void* active_view_owner() override;
    bool recorder_notify_flag() override;
    void notify_recorder() override;
    void set_new_image_request(int width, int height, int resolution) override;
    void popup_layer_menu(CLayer* const* layers, int count, int x, int y) override;
    i_document_view* open_view(CPicture* picture, int no_window) override;
    // Same as open_view with no_window 0, but a picture that is not a Pic is not opened as itself;
    // null is passed in its place.
    i_document_view* open_new_view(CPicture* picture) override;
    void select_next_tab() override;
    int open_view_count() override;
    double get_max_zoom() override;
    double get_min_zoom() override;
    void exec_cmd(int id) override;
    bool is_cmd_enabled(int id) override;
    int count_views_of_picture(CPicture* picture) override;
    bool open_file(const AnsiString& path) override;
    bool save_picture(CPicture* picture) override;
    void show_all_ui() override;
    bool hide_ui_flag() override;
    void post_app_message(c_app_message* message) override;
    void add_idle_handler(c_idle_handler* handler) override;
    void remove_idle_handler(c_idle_handler* handler) override;
    i_document_view* current_view() override;
    void set_active_view(i_document_view* view) override;
    void close_view(i_document_view* view) override;
    // Counts from 1; 0 means the picture is not among the open ones or there is no application.
    int untitled_serial(CPicture* picture) override;
    int open_picture_count() override;
    CPicture* open_picture(int index) override;
    void save_notebook_page() override;
    int command_line_count() override;
    // Valid from 0 to command_line_count() - 1; an index outside that gives an empty string, the
    // same as an empty argument would.
    AnsiString command_line_arg(int index) override;
    void add_app_listener(AppListener* listener) override;
    void remove_app_listener(AppListener* listener) override;
    void set_key_entry_slider(i_key_entry* slider) override;
    void set_key_entry_s_slider(i_key_entry* slider) override;
    void forget_key_entry(i_key_entry* slider) override;
    int register_canvas_handle(PicView* view) override;
    // As with layers, only the index is used and the view is not touched.
    void release_canvas_handle(PicView* view, int index) override;
    void sync_linked_view(PicView* view, PicView* linked) override;
    void resume_script(PicView* view) override;
    // No plug-in host yet: no tool has a plug-in name and none is claimed.
    AnsiString plugin_tool_name(int tool) override;
    AnsiString find_tool_plugin_name(const AnsiString& tool_name) override;
    void plugin_tool_mouse(int phase, const AnsiString& tool_name, double x, double y, int keys) override;
    void notify_tool_changed(short tool, int group) override;
    void update_tool_cursor() override;
    // Nothing until the pressure window exists.
    void show_vector_stroke_pressure(c_pen_points* stroke) override;
    void route_key_down(int key, unsigned shift) override;
    // The text is dropped, so nothing may depend on the user having seen it.
    void show_status_text(const AnsiString&) override {}
    void set_layer_blend_key(CLayer* layer, std::int32_t key) override;
    void set_modal_state(int state) override;
    // The bitmap still belongs to the application's icon resource: the caller must not delete it,
    // and it becomes invalid when that resource is destroyed.
    c_dib24* get_ui_icon(int id) override;
    void on_view_changed(PicView* view) override;
    double get_next_zoom(double zoom) override;
    double get_prev_zoom(double zoom) override;
    // The tool windows that show now, in the application's order.
    int tool_window_count() override;
    // On false, state is left as it was, so its fields may be read only after a true result.
    bool get_tool_window(int index, tool_window_state& state) override;
};

}  // namespace paint
