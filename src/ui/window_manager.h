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
    ~c_image_window() override;

    // The window's menu (none in the plain window).
    virtual void build_menu() {}
    // Reads the window's place and its tab set's layout from layout.cfg when
    // the manager creates it.
    virtual void restore_geometry();
    // The window's place and layout keys in a layout file (layout.cfg or a
    // saved layout). A closed window saves nothing.
    virtual void save_geometry(c_config_file* file);
    virtual void load_geometry(c_config_file* file);
    virtual void show_ui() { pages->show_ui(); }
    virtual void hide_ui() { pages->hide_ui(); }
    // The window's own work in each idle pass: keeps the caption on the
    // shown picture (its title with folder and size, its current layer's
    // name) or on the program's name when no picture is shown.
    virtual void on_idle();
    AnsiString title_text() const;
    // Puts the window's idle handler into the application's list; the
    // destructor takes it out.
    void register_idle_handler();
    TFPTab* find_tab_of_view(const i_document_view* view) const;
    TFPTab* find_tab_of_picture(CPicture* picture) const;

    struct c_idle_handler2 : c_idle_handler {
        explicit c_idle_handler2(c_image_window* owner) : owner(owner) {}
        // A detached window waits for deletion and does no more work.
        void on_idle() override
        {
            if (owner->open) owner->on_idle();
        }
        c_image_window* owner;
    };

    int index;
    TFPPages* pages;
    // Cleared when the window is detached: it no longer saves its layout.
    bool open = true;
    c_idle_handler2 idle_handler{this};

private:
    bool idle_registered_ = false;
};

// Makes the image window of an index; the default makes a c_image_window.
extern std::function<c_image_window*(int index)> image_window_factory;

// The separate menu window, used when image windows carry no menu
// (setting::menu_in_image_windows off). The application installs its class through
// menu_window_factory; without one there is no menu window.
class c_menu_window : public TForm {
public:
    explicit c_menu_window(TComponent* owner) : TForm(owner) {}
    virtual void build_menu() {}
    // Its place from layout.cfg.
    virtual void restore_position() {}
    // Its place in a layout file.
    virtual void save_position(c_config_file*) {}
    virtual void load_position(c_config_file*) {}
};

extern std::function<c_menu_window*()> menu_window_factory;
// The menu window, null when there is none. Its owner deletes it.
extern c_menu_window* MenuForm;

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

// Small entry points for commands and the application.
bool has_active_image_window();
// The active window holds a tab of the page; false without one.
bool active_window_has_page(int page_id);
// Puts a new view into a window (the active one, or the one named by
// next_view_window).
void add_view_to_window(i_document_view* view);
// Closes the application's current view, asking to save as usual.
void close_active_view();
void set_active_window_caption(const AnsiString& text);
// The cursor of the window that holds the view; nothing when none does.
void set_view_window_cursor(i_document_view* view, int cursor);
// Opens a new image window at the first free index.
void open_image_window();
// Opens the start or layout page in the active window.
void open_page_in_active_window(int page_id);
// Shows or hides the active window's tab strip and saves its layout.
void toggle_tab_strip();
bool is_tab_strip_visible(const c_image_window* window);
// The view the window's tab set last showed; null for none.
i_document_view* get_window_active_view(const c_image_window* window);

}  // namespace paint
