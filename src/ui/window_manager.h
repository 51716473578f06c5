// The window manager: the open image windows, the views they hold as tabs,
// closing with save prompts, the exit prompt and deferred deletion of
// closed windows and detached controls.
#pragma once

#include <functional>

#include "platform/vcl/forms.h"
#include "ui/tab_set.h"

namespace paint {

// An image window: a form filled by a tab set. The application installs
// its own window class through image_window_factory; the default saves only
// the tab set's layout.
class c_image_window : public TForm {
public:
    c_image_window(TComponent* owner, int index);

    // The window's menu (none in the plain window).
    virtual void build_menu() {}
    // Geometry and layout keys of the window in layout.cfg.
    virtual void save_layout(c_config_file* file);
    virtual void load_layout(c_config_file* file);
    virtual void show_ui() { pages->show_ui(); }
    virtual void hide_ui() { pages->hide_ui(); }

    int index;
    TFPPages* pages;
    // Cleared when the window is detached: it no longer saves its layout.
    bool open = true;
};

// Makes the image window of an index; the default makes a c_image_window.
extern std::function<c_image_window*(int index)> image_window_factory;

class c_ui_mgr {
public:
    virtual ~c_ui_mgr();

    // Opens window 0 (unless the tabbed-window setting is off and the
    // layout does not ask for it), the files named on the command line, and
    // windows 1 and 2 when the layout left them visible.
    void start();
    c_image_window* create_image_window(int index);
    c_image_window* set_active_window(c_image_window* window);
    void add_view(i_document_view* view);
    c_image_window* find_window(int index) const;
    int first_free_window_index() const;
    c_image_window* find_window_of_view(const i_document_view* view) const;
    void detach_window(c_image_window* window);
    // Asks to save a changed picture; clears ok on Cancel or a failed save.
    void query_save_picture(CPicture* picture, bool& ok);
    void query_close_window(c_image_window* window, bool& ok);
    void close_window(c_image_window* window);
    void close_view(i_document_view* view);
    // Asks for every changed picture, at most once per run once confirmed.
    void query_exit(bool& ok);
    void close_all_windows();
    TFPTab* find_tab_of_picture(CPicture* picture) const;
    void next_tab();
    void save_window_layouts(c_config_file* file);
    void load_window_layouts(c_config_file* file);
    void show_ui_all();
    void hide_ui_all();
    // Frees the detached controls, then the closed windows, last first.
    void delete_pending();
    int next_view_serial() { return view_counter++; }

    ptrvector<c_image_window> windows;
    ptrvector<c_image_window> closed_windows;
    int view_counter = 0;

private:
    bool exit_confirmed_ = false;
};

extern c_ui_mgr* ui_mgr;
extern c_image_window* active_image_window;
// The index of the window the next view goes to; -1 for the active one.
extern int next_view_window;

void create_ui_mgr();
void delete_ui_mgr();

}  // namespace paint
