// The application's floating windows around the image windows: the tool
// windows (fixed ones, the two panel windows, up to five custom windows)
// and the tool box. They are created at start-up from layout.cfg, toggled
// by the window commands, hidden together with the image windows'
// interface on request, folded at the top of the screen while the pointer
// is elsewhere, saved and loaded as four numbered layouts, and deleted at
// exit.
#pragma once

#include <functional>
#include <memory>
#include <set>

#include "foundation/ptrvector.h"
#include "platform/core/ansi_string.h"

class TForm;
class TPanel;

namespace paint {

class c_config_file;
class TToolForm;
class TToolBoxForm;
class i_tool_window_access;

class c_tool_window_set {
public:
    static constexpr int custom_count = 5;
    static constexpr int layout_count = 4;

    c_tool_window_set();
    ~c_tool_window_set();
    c_tool_window_set(const c_tool_window_set&) = delete;
    c_tool_window_set& operator=(const c_tool_window_set&) = delete;

    // Start-up: the tool box, the fixed windows whose ".closed" reads 0,
    // the brush set and tool option windows, the custom windows.
    void create_tool_windows();
    // Teardown: every window writes its keys and goes; the custom windows'
    // panel lists are written to layout.cfg.
    void destroy_tool_windows();
    void open_default_tool_forms(c_config_file* file);
    void open_brush_form();
    void open_layer_form();
    void open_color_form();
    void open_navi_form();
    void open_panel_form1();
    void open_panel_form2();
    void open_layer_view_form();

    // The window of a window command (cmd::brush_window ...), or null.
    TToolForm* get_tool_window(int command) const;
    void toggle_tool_window(TToolForm* window);
    // Puts a window that has no place of its own where no shown tool window
    // stands.
    void place_clear_of_others(TToolForm* window);
    void toggle_all_tool_windows();
    // Hides or shows every floating window and the image windows'
    // interface; nothing without an active image window.
    void toggle_ui();
    void show_all_ui();
    void hide_all_ui();
    // Asks the custom-window dialog for a slot's name and panel list.
    void create_custom_window();
    // Custom slot n: the window there retires, and a new one is built from
    // the panel keywords unless they are empty (the slot then stays empty).
    void replace_custom_window(int n, const AnsiString& panels);
    // The window of a name the dialogs use ("brush", "layer", "custom1",
    // ...); the field that holds it, or null for an unknown name.
    TToolForm** window_field(const AnsiString& name);
    // Builds the window of that name when it does not exist yet.
    void create_window_if_missing(const AnsiString& name);
    void save_layout(int number);
    void load_layout(int number);
    // Whether "config/layout<n>.cfg" exists under the program folder.
    static bool layout_file_exists(int number);
    // The fold at the top of the screen; run at the end of every idle pass.
    void idle_tail();
    // Tool windows and the tool box belong to the main image window (the
    // first one open): the window system keeps them above it, whichever
    // window the user clicks. A tool box without a saved place is put
    // where it covers no side panel. Run in every idle pass; it only acts
    // for windows shown since, or when the main window changes.
    void keep_with_main_window();
    // The window that receives the tool option panel.
    TToolForm* tool_option_host() const;
    // Puts the tool's option panel into the host (its tool-option tab when
    // it has one); the panel shown before leaves its parent. Nothing while
    // the tool option window does not exist.
    void place_tool_option(TPanel* panel);
    void broadcast(const AnsiString& text, void* data, int value);
    void change_tool_box_width(int delta);
    // The layer view window goes once it is closed and hidden (it is made
    // again on its next command).
    void delete_closed_layer_view();

    TToolForm* layer_window = nullptr;
    TToolForm* brush_window = nullptr;
    TToolForm* brush_set_window = nullptr;
    TToolForm* color_window = nullptr;
    TToolForm* navi_window = nullptr;
    TToolForm* layer_view_window = nullptr;
    TToolForm* tool_option_window = nullptr;
    TToolForm* custom_windows[custom_count] = {};
    TToolForm* panel_window1 = nullptr;
    TToolForm* panel_window2 = nullptr;
    // Every tool window that exists, in creation order.
    ptrvector<TToolForm> tool_windows;
    // Custom windows replaced by a layout or the dialog: hidden, kept until
    // exit.
    ptrvector<TToolForm> retired_tool_windows;
    TToolBoxForm* tool_box = nullptr;
    bool interface_hidden = false;
    // The tool's option panel shown now (owned by the tool data).
    TPanel* current_tool_option = nullptr;
    // The numbered layouts, made on first use.
    std::unique_ptr<c_config_file> layouts[layout_count];
    // What the dialogs see of these windows, installed while they exist.
    std::unique_ptr<i_tool_window_access> access;

private:
    TToolForm* open_window(TToolForm*& field, TToolForm* (*builder)());
    void place_tool_box_clear_of_panels(TForm* main);
    void forget_window(TForm* window) { owned_.erase(window); }

    // The main window the windows in owned_ were given to.
    TForm* main_window_ = nullptr;
    std::set<TForm*> owned_;
};

// The custom-window dialog: fills the slot's name ("custom" + n) and its
// panel list and returns 1 when confirmed. The dialogs register it.
using custom_window_dialog = std::function<int(AnsiString& name, AnsiString& panels)>;
void set_custom_window_dialog(custom_window_dialog dialog);

// The application's set, or null before start-up and after teardown.
c_tool_window_set* get_tool_window_set();

// The program's default place for a window without one (the platform's
// default placement asks here): in the active image window's canvas, clear
// of its menu bar, tab strip and side panels, a step down and right from
// another window already there. False without an image window.
bool place_in_canvas_area(TForm& form, int& left, int& top);

}  // namespace paint
