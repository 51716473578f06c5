// The most derived application class: completes the chain with the script
// handle tables and the application timer, and runs start-up (init) and
// teardown (its destructor) in their fixed orders.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "app/app_chain.h"
#include "app/dialog_registry.h"
#include "app/app_registry.h"
#include "formats/psd_saver.h"

class TTimer;

namespace paint {

class Filter;
class c_tool_window_set;

class c_paint_app : public c_app1 {
public:
    c_paint_app() = default;
    ~c_paint_app() override;

    HDC create_memory_dc() override;
    void set_cursor(short index) override;
    i_document_view* open_view(CPicture* picture, int no_window) override;
    void select_tool(short tool) override;
    // The fold of the tool windows at the top of the screen.
    void idle_tail() override;
    // Notebook mode (notebook.cpp): opens the note at the page (-1: its
    // saved page), turning away from the open one first; turns pages.
    void open_note(const AnsiString& name, int page);
    void go_to_page(int target);
    void prev_page();
    void next_page();
    // Exit: the open note's keys in fp.cfg, then the note goes.
    void close_note();
    // The start-up sequence. A step that throws leaves the object marked
    // as failed; its teardown then writes no settings.
    virtual void init();
    // One pass of the idle work, from the root form's idle event: the
    // autosave, the deferred messages, then (unless an edit holds the
    // active picture) the closed views and pictures, the budgeted steps
    // (filter preview, view rendering, undo spill, the picture's own idle
    // work and thumbnails, the selection outline), the registered idle
    // handlers and controls, and the window manager's deferred deletions.
    // Clears done when work is left for another pass at once; never sets
    // it. An exception from a step ends the pass.
    void idle(bool& done);
    // Writes a changed picture to the program folder's "auto_save" folder
    // once the autosave interval has passed since its stamp. The previous
    // copy stays until the new one is complete; a failed write raises
    // Exception (the stamp has moved all the same).
    using picture_writer = int (*)(CPicture* picture, c_write_stream* stream);
    void autosave(CPicture* picture, picture_writer write = save_psd_cpicture);

    void set_view_cursor(i_document_view* view);
    void update_tool_cursor();
    void refresh_cursor_if_changed();
    // Every 200 ms: moves the selection outline of the active view one step.
    void on_app_timer();
    // setting::selection_outline_shown; turning it off renders every open view again.
    void set_show_selection_outline(bool shown);

    std::vector<a_handle_entry> pic_handles;
    std::vector<a_handle_entry> layer_handles;
    std::vector<a_handle_entry> canvas_handles;
    TTimer* timer = nullptr;
    // The filter whose dialog shows a preview; the idle pass carries it on.
    Filter* preview_filter = nullptr;
    // The tool windows and the tool box (tool_windows.h).
    c_tool_window_set* tool_window_set = nullptr;
    // Set after every step of init has run.
    bool started = false;
    // The registered dialog sets made so far, by factory (dialog_registry.h).
    std::vector<std::pair<dialog_set_factory, std::unique_ptr<dialog_set>>> dialog_sets;
};

// Start-up steps of init, in order; fail_before_step names one.
enum startup_step {
    step_startup_files = 1,
    step_blend_plugins,
    step_file_filters,
    step_core_objects,
    step_icons_and_folders,
    step_tool_windows,
    step_timer_and_tool,
    step_app_impl,
    step_windows,
    step_script_host,
};

// Failure injection for tests of a failed start: init throws before this
// step (0: never).
extern int startup_failure_step;

// The file-dialog filters and default extensions of the document dialogs.
void set_file_filters(c_app1* app);

// The autosave's file name: "auto_save.psd" for a picture without a file
// name, else "auto_save_" and its file name, with ".psd" added unless the
// name already ends so (in any letter case).
AnsiString autosave_file_name(const CPicture* picture);

}  // namespace paint
