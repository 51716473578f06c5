// The services interface: the one way the engine (foundation, image, brush)
// reaches the application above it. The application implements every
// operation and installs it at start-up, so an operation it forgets does not
// compile. Tests and benchmarks install a base whose answers are those of a
// program with no window, view or brush (tests/support/test_services.h) and
// override only what a test needs.
#pragma once

#include <cstdint>

#include "platform/core/ansi_string.h"
#include "platform/core/win_types.h"

class c_dib24;

namespace sgui {
class TWinControl2;
class TGraphicControl2;
class TFPSlider;
}  // namespace sgui

namespace paint {

class c_config;
class c_config_file;
class CPicture;
class Pic;
class ScTileMgr;
class TileMgr;
class c_cmd_info_list;
class c_temp_files;
class CLayer;
class AppListener;
class i_document_view;
class PicView;
class c_pen_points;
class TFPPanel;

// A floating tool window: its place on the screen, whether it is shown and
// its side panel (null: none).
struct tool_window_state {
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = false;
    TFPPanel* panel = nullptr;
};

// What the application asks of a document view's canvas, beyond what a tab
// needs: the view implements it next to i_document_view, and a view held
// without a canvas does not.
class i_view_canvas {
public:
    // The canvas works with this tool; 0 marks it inactive.
    virtual void set_tool(short tool) = 0;
    virtual short tool() const = 0;
    // The view whose canvas mirrors this one, or null.
    virtual i_document_view* linked_view() = 0;
    virtual void set_linked_view(i_document_view* view) = 0;
    // Shows the application's cursor of that number (negative: a stock one).
    virtual void set_cursor(int cursor) = 0;
    // Set while the canvas draws only a quick preview.
    virtual bool fast_draw() const = 0;
    // Client height in pixels, and the next row of the selection-outline
    // animation (it reaches the height when the outline is drawn).
    virtual int height() const = 0;
    virtual int& ants_row() = 0;
    // What the image window passes on to the canvas of its active view: a
    // wheel notch (its signed delta; positive zooms in), the keys after the
    // application's routing, and the tablet's proximity messages. The
    // autosave waits while the pen is in proximity.
    virtual void wheel(int delta) { (void)delta; }
    virtual void key_down(int key, unsigned shift) { (void)key, (void)shift; }
    virtual void key_up(int key, unsigned shift) { (void)key, (void)shift; }
    virtual bool pen_in_proximity() const { return false; }
    virtual void set_pen_in_proximity(bool near) { (void)near; }
    // For the window title: a status text (empty for none), and the hint
    // of an interaction mode in progress, which replaces the whole title
    // (empty when no mode is active).
    virtual AnsiString status_text() const { return AnsiString(); }
    virtual AnsiString mode_hint() const { return AnsiString(); }
    // Set while the left button is held on the canvas (a stroke or a drag
    // is in progress): most commands wait until it is released.
    virtual bool left_held() const { return false; }

protected:
    ~i_view_canvas() = default;
};

// A deferred piece of work: queued by post_app_message, executed and
// deleted by the application's next idle pass, so that nothing deletes a
// control while its own handler is still running.
class c_app_message {
public:
    virtual ~c_app_message() = default;
    virtual void execute() {}
};

// Work the application's idle pass runs each time; only handlers of kind 3
// (active) run.
class c_idle_handler {
public:
    virtual ~c_idle_handler() = default;
    virtual void on_idle() {}
    // The pass calls this with what is left of its time budget (ms); a
    // handler with work left clears done. By default it runs on_idle.
    virtual void idle_step(int budget, bool& done)
    {
        (void)budget, (void)done;
        on_idle();
    }
    int kind = 3;
};

// A control that takes every key while the user types a value into it
// (a slider in typed entry).
class i_key_entry {
public:
    virtual void on_key(int key, unsigned shift) = 0;

protected:
    ~i_key_entry() = default;
};

class app_services {
public:
    virtual ~app_services() = default;

    // The program folder without a trailing separator. By default the
    // platform's program folder (the executable's, or the one a test set).
    virtual AnsiString app_dir() = 0;

    // The application's command table with the default shortcuts. The
    // settings registry creates it at the end of its load and deletes it
    // first when it goes. Without an application there is no table.
    virtual c_cmd_info_list* create_command_table() = 0;
    virtual void delete_command_table(c_cmd_info_list*) = 0;
    // The command identifier of the table entry whose first, second or third
    // shortcut has exactly these modifier bytes (Alt in the low byte, Shift
    // in the second, Ctrl in the third) and this key; 0x8000 when none.
    virtual int find_command_by_shortcut(c_cmd_info_list*, unsigned /*modifiers*/, int /*key*/) = 0;

    // Tool globals that the tool cursors depend on.
    // 1 while brush strokes edit the current layer's mask.
    virtual unsigned char layer_mask_edit_flag() = 0;
    // The lasso's mode: 1 paint, 2 select.
    virtual int lasso_mode() = 0;
    // Set while a temporary-tool binding is active.
    virtual unsigned char temp_tool_binding_flag() = 0;

    // Recomposites one tile of a picture (tile column x, row y, change mask).
    virtual void recomposite_tile(Pic* /*pic*/, int /*x*/, int /*y*/, int /*flag*/) = 0;

    // The application's tile managers (four-channel and one-channel buffer
    // pools); null before start-up creates them.
    virtual TileMgr* get_tile_mgr() = 0;
    virtual ScTileMgr* get_sc_tile_mgr() = 0;
    // The temporary folder without a trailing separator: the setting
    // "temp_dir" of the main settings file when it is not empty, else the
    // program folder (temp_dir_setting_or gives that answer).
    virtual AnsiString get_temp_dir() = 0;
    // The undo spill manager, made at start-up with the tile managers; null
    // before that (and then nothing is spilled).
    virtual c_temp_files* get_temp_files() = 0;
    // Script handles of pictures: register returns the new entry's index
    // (-1 when there is no application); release marks the entry dead.
    virtual int register_pic_handle(CPicture*) = 0;
    virtual void release_pic_handle(CPicture*) = 0;

    // A memory device context for drawing into a bitmap (the letter brush's
    // glyphs); the caller deletes it with DeleteDC.
    virtual HDC create_memory_dc() = 0;

    // Painting options of the application.
    // The canvas division mode: 0 none, 1 2x2, 2 4x4, 3 4x4 mirrored.
    virtual int canvas_division_mode() = 0;
    // The option that places a stroke's first dab at its first point.
    virtual bool stamp_style_flag() = 0;
    // The brush tool's sub-mode: 1 freehand, 2 straight lines, ...
    virtual int brush_sub_mode() = 0;

    // Custom controls register in their constructors and unregister in
    // their destructors; the application's idle pass calls their on_idle.
    virtual void register_win_control(sgui::TWinControl2*) = 0;
    virtual void unregister_win_control(sgui::TWinControl2*) = 0;
    virtual void register_graphic_control(sgui::TGraphicControl2*) = 0;
    virtual void unregister_graphic_control(sgui::TGraphicControl2*) = 0;

    // The active view, as the brush types and layer code see it: rotation
    // angle of its canvas (radians), horizontal mirroring, the rotational-
    // symmetry centre (picture coordinates), a point and the angle of the
    // mirror-symmetry axis, and its zoom factor. Without a view: 0, 0,
    // (0, 0), (0, 0), 0 and 1.
    virtual double active_view_angle() = 0;
    virtual unsigned char active_view_mirror_h() = 0;
    virtual void active_view_rot_center(double& x, double& y) = 0;
    virtual void active_view_mirror_point(double& x, double& y) = 0;
    virtual double active_view_mirror_angle() = 0;
    virtual double active_view_zoom() = 0;

    // Script handles of layers: register returns the new entry's index (-1
    // when there is no application); release marks the entry dead.
    virtual int register_layer_handle(CLayer*) = 0;
    virtual void release_layer_handle(CLayer*, int /*index*/) = 0;

    // 1 when the interface is in English, 0 for Japanese.
    virtual unsigned char english_ui_flag() = 0;
    // The picture of the active view; null when there is no view.
    virtual CPicture* active_view_picture() = 0;

    // ---- paper: the brush state a stroke commit reads ----
    // The current brush's stroke opacity (its "ps opacity" parameter), 0 to
    // 256; 256 paints at full strength, below it a stroke is painted on an
    // empty paper and laid over the layer at that opacity.
    virtual int current_brush_stroke_opacity() = 0;
    // How such a stroke is laid over the layer: as the current brush's dab
    // blend is the multiply kernel, the screen kernel or anything else.
    // 0 normal, 1 multiply, 2 screen.
    virtual int current_brush_merge_mode() = 0;
    // The colour manager's transparent-colour flag (painting erases).
    virtual bool transparent_color_selected() = 0;
    // Selection commands and extract line: the active view as the owner of
    // the edits they open; null when there is no view.
    virtual void* active_view_owner() = 0;

    // The brush engine's stroke interface: set while the outside stroke
    // recorder is registered; the end of every paint then notifies it.
    virtual bool recorder_notify_flag() = 0;
    virtual void notify_recorder() = 0;

    // Listeners of the application (app_listener.h); null is ignored. The
    // brush manager registers one in init and removes it when it goes.
    virtual void add_app_listener(AppListener* listener) = 0;
    virtual void remove_app_listener(AppListener* listener) = 0;
    // ---- the window shell ----
    // The new-image request: the size and resolution the next new-image
    // command (cmd::new_image_from_preset) creates.
    virtual void set_new_image_request(int /*width*/, int /*height*/, int /*resolution*/) = 0;
    // Runs a command through the application's dispatcher.
    virtual void exec_cmd(int /*id*/) = 0;
    // Whether the dispatcher would run the command now (menus and buttons
    // grey out the others).
    virtual bool is_cmd_enabled(int /*id*/) = 0;
    // The number of open views that show the picture.
    virtual int count_views_of_picture(CPicture*) = 0;
    // Opens a picture file; false when it could not be opened.
    virtual bool open_file(const AnsiString& /*path*/) = 0;
    // Saves the picture (asking for a name when it has none); false when the
    // user cancelled or the save failed.
    virtual bool save_picture(CPicture*) = 0;
    // Shows every interface window again after the interface was hidden.
    virtual void show_all_ui() = 0;
    // Set while the user has hidden the interface windows.
    virtual bool hide_ui_flag() = 0;
    // Queues a message that the next idle pass executes and deletes; the
    // queue owns it.
    virtual void post_app_message(c_app_message* message) = 0;
    // The idle handlers the application runs in each idle pass (after the
    // queued messages); not owned.
    virtual void add_idle_handler(c_idle_handler*) = 0;
    virtual void remove_idle_handler(c_idle_handler*) = 0;
    // The application's current view (null for none) and its change.
    virtual i_document_view* current_view() = 0;
    virtual void set_active_view(i_document_view*) = 0;
    // The application closes a view whose tab was removed.
    virtual void close_view(i_document_view*) = 0;
    // The number given to a picture that has no file name yet.
    virtual int untitled_serial(CPicture*) = 0;
    // The application's open pictures in their order.
    virtual int open_picture_count() = 0;
    virtual CPicture* open_picture(int /*index*/) = 0;
    // The notebook saves its current page (before the exit prompt).
    virtual void save_notebook_page() = 0;
    // The files named on the command line, in order.
    virtual int command_line_count() = 0;
    virtual AnsiString command_line_arg(int /*index*/) = 0;

    // ---- blend modes ----
    // Gives a layer the blend key read from a file: a key that a loaded
    // blend plug-in serves becomes that plug-in's mode; any other key is
    // stored unchanged, also one the compositor does not draw.
    virtual void set_layer_blend_key(CLayer* /*layer*/, std::int32_t /*key*/) = 0;

    // Told when a modal dialog starts (0) and when it has ended (1); see
    // c_modal_topmost.
    virtual void set_modal_state(int /*state*/) = 0;
    // Interface icon id of the application's icon set (3 and 4: a side
    // panel's button while the panel is hidden and shown); null when the
    // icon's file was missing. Owned by the application.
    virtual c_dib24* get_ui_icon(int /*id*/) = 0;

    // ---- the picture views ----
    // A view's zoom, angle, centre or mirroring changed: navigators redraw
    // their frames, sub-views and the linked view follow.
    virtual void on_view_changed(PicView*) = 0;
    // The zoom list: the first step above the zoom, or the last step below
    // it; the zoom itself when there is none.
    virtual double get_next_zoom(double zoom) = 0;
    virtual double get_prev_zoom(double zoom) = 0;

    // ---- typed entry ----
    // A slider starting typed entry names itself, and null when it ends;
    // meanwhile every key goes to it and no key reaches the application.
    // The two kinds of slider have one receiver slot each, at most one set.
    virtual void set_key_entry_slider(i_key_entry* slider) = 0;
    virtual void set_key_entry_s_slider(i_key_entry* slider) = 0;
    // A slider that goes away while it holds the keys: whichever slot names
    // it is cleared, so no key reaches it afterwards.
    virtual void forget_key_entry(i_key_entry* slider) = 0;

    // ---- the canvas views ----
    // Script handles of canvas views: register returns the new entry's
    // index (-1 when there is no application); release marks it dead.
    virtual int register_canvas_handle(PicView* /*view*/) = 0;
    virtual void release_canvas_handle(PicView* /*view*/, int /*index*/) = 0;
    // Brings the linked view to the opposite mirror state, the same centre
    // and rotation and a zoom scaled to its size.
    virtual void sync_linked_view(PicView* /*view*/, PicView* /*linked*/) = 0;
    // A script waiting for a click on the view goes on.
    virtual void resume_script(PicView* /*view*/) = 0;
    // The plug-in tool name of a tool number ("" when it has none), and the
    // general plug-in that claims that tool ("" when none does).
    virtual AnsiString plugin_tool_name(int /*tool*/) = 0;
    virtual AnsiString find_tool_plugin_name(const AnsiString& /*tool_name*/) = 0;
    // A claimed tool's press (phase 0), drag (1) or release (2), in view
    // coordinates.
    virtual void plugin_tool_mouse(int /*phase*/, const AnsiString& /*tool_name*/, double /*x*/, double /*y*/,
        int /*keys*/) = 0;

    // ---- tools ----
    // Every application listener hears that the mode of a group (0 brush,
    // 1 lasso, 2 shape, 3 gradation) changed for the tool.
    virtual void notify_tool_changed(short tool, int group) = 0;
    // The cursor of the effective tool is shown again.
    virtual void update_tool_cursor() = 0;
    // A stroke's pressures are shown in the vector pressure window.
    virtual void show_vector_stroke_pressure(c_pen_points* stroke) = 0;
    // A key routed as the image windows route theirs (slider entry, tool
    // data, key presets, command table); shift holds the modifier flags.
    virtual void route_key_down(int /*key*/, unsigned /*shift*/) {}

    // ---- tool windows, as the layout page sees them ----
    // The open floating tool windows; one that closed is no longer counted.
    // Window i's state; false when there is no window i.
    virtual int tool_window_count() = 0;
    virtual bool get_tool_window(int /*index*/, tool_window_state& /*state*/) = 0;
    // ---- fills ----
    // The status sink: step names and coordinates of the fills ("バケツ
    // x=10 y=20"); the program shows nothing of them.
    virtual void show_status_text(const AnsiString& text) = 0;
    // ---- the canvas view's right button and view commands ----
    // The layer menu at a screen point over these layers, top first; a click
    // on an entry makes that layer current.
    virtual void popup_layer_menu(CLayer* const* layers, int count, int x, int y) = 0;
    // Another view of the picture in the active image window (no_window 1:
    // a holder without a control); null when none opened.
    virtual i_document_view* open_view(CPicture* picture, int no_window) = 0;
    // The new-view command's view: open_view (the picture, 0).
    virtual i_document_view* open_new_view(CPicture* picture) = 0;
    virtual void select_next_tab() = 0;
    // The views open in the application.
    virtual int open_view_count() = 0;
    // The zoom list's largest and smallest factors.
    virtual double get_max_zoom() = 0;
    virtual double get_min_zoom() = 0;
    // ---- exports ----
    // The application's save-file dialog for an export: the chosen path, or
    // empty when the user cancels (and without an application).
    virtual AnsiString ask_export_file_name(const AnsiString& /*filter*/, const AnsiString& /*default_ext*/)
    {
        return AnsiString();
    }
};

// The installed services. Asking before any is installed raises
// std::logic_error: the engine cannot run without its application.
app_services& services();
// Installs s (null puts the default back). Returns the previous one.
app_services* install_services(app_services* s);

// Scope of a modal dialog or message box: the application hears when it
// starts and when it ends.
class c_modal_topmost {
public:
    c_modal_topmost() { services().set_modal_state(0); }
    ~c_modal_topmost() { services().set_modal_state(1); }
    c_modal_topmost(const c_modal_topmost&) = delete;
    c_modal_topmost& operator=(const c_modal_topmost&) = delete;
};

// The setting "temp_dir" of the main settings file without a trailing
// separator; program_folder when there is no such setting or it is empty.
AnsiString temp_dir_setting_or(const AnsiString& program_folder);

}  // namespace paint
