// The tab set that fills an image window: a strip of tabs along its top,
// one tab per document view or page, and the shown tab's control below.
// Tabs close through a queued message, so a close button is never deleted
// inside its own click; removed tabs and page controls go to the detached
// controls, which the idle pass frees after its messages and handlers.
#pragma once

#include <functional>
#include <string>

#include "foundation/command_ids.h"
#include "foundation/ptrvector.h"
#include "foundation/services.h"
#include "ui/fp_button.h"

namespace paint {

class CPicture;
class c_config_file;
class TFPPages;
class TFPTab;
class TFPPanel2;

// What a tab needs of a document view: the control it shows and the
// picture it shows.
class i_document_view {
public:
    virtual ~i_document_view() = default;
    virtual TControl* canvas_control() = 0;
    virtual CPicture* picture() = 0;
};

// The picture's file name (with its folder when with_folder is set), or
// "(名前はまだない。 n)" / "(untitled n)" without one, then its size and
// resolution: " w=800 h=800 72dpi". Empty for null.
AnsiString get_picture_title(CPicture* picture, bool with_folder);
// The picture has changes since it was created or last saved.
bool picture_has_changes(CPicture* picture);
// For a changed picture, asks whether to save it (Yes saves it); Cancel or
// a failed save clears ok.
void query_save_picture(CPicture* picture, bool& ok);

// Controls and tabs taken off screen, freed by the next delete_pending.
class c_detached_controls {
public:
    ~c_detached_controls() { delete_pending(); }
    void add(TControl* control) { controls_.push_back(control); }
    // Deletes every queued control, last first.
    void delete_pending();
    bool contains(const TControl* control) const { return controls_.contains(control); }

private:
    ptrvector<TControl> controls_;
};
// The one list of the program.
c_detached_controls& detached_controls();

class TCloseButton : public sgui::TFPButton {
public:
    TCloseButton(TComponent* owner, TFPTab* tab);
    void on_paint() override;
    // Posts the closing of its tab to the next idle pass.
    void on_click() override;

    TFPTab* tab;
    bool active_drawn = false;
};

class TFPTab : public sgui::TWinControl2 {
public:
    TFPTab(TComponent* owner, TFPPages* pages);

    void on_left_down(int x, int y, int keys) override;
    void on_paint() override;
    void on_resized() override;

    static constexpr int close_size = 10;

    i_document_view* view = nullptr;
    TFPPages* pages;
    TControl* control = nullptr;
    AnsiString caption;
    bool active = false;
    int page_id = 0;
    TCloseButton* close_button = nullptr;
};

// Closes its tab in the idle pass: a document tab through the view's close
// (which may ask to save), a page tab by removing it. A tab no longer in
// its strip (a second click before the idle pass) is left alone.
class c_am_close_tab : public c_app_message {
public:
    explicit c_am_close_tab(TFPTab* tab);
    void execute() override;
    TFPPages* pages;
    TFPTab* tab;  // looked at only while it is in the strip
};

// Makes the layout page control (a TLayoutCtrl); with none set, the layout
// page does not open.
extern std::function<TControl*()> layout_page_factory;

class TFPTabs : public sgui::TWinControl2 {
public:
    explicit TFPTabs(TComponent* owner);
};

// One of the two arrows the strip shows at its right end when its tabs do
// not fit: the tabs move by one towards the arrow's side.
class TTabScrollButton : public sgui::TFPButton {
public:
    TTabScrollButton(TComponent* owner, TFPPages* pages, int direction);
    void on_paint() override;
    void on_click() override;

    static constexpr int width = 16;
    TFPPages* pages;
    int direction;  // -1: towards the first tab, 1: towards the last
};

class TFPPages : public sgui::TWinControl2 {
public:
    static constexpr int start_page_id = cmd::start_page;
    static constexpr int layout_page_id = cmd::layout_page;
    static constexpr int strip_height = 18;

    explicit TFPPages(TComponent* owner);
    ~TFPPages() override;

    TFPTab* add_view_tab(i_document_view* view);
    TFPTab* add_page_tab(const AnsiString& caption, TControl* control, int page_id);
    // Keeps the tabs' active marks and captions current and shows the
    // active tab's control; runs in every idle pass.
    void refresh();
    // A page tab clears the current view only when clear_view is set.
    void activate_tab(TFPTab* tab, bool clear_view);
    TFPTab* tab_after_close(TFPTab* tab) const;
    TFPTab* next_tab_of(TFPTab* tab) const;
    void remove_tab(TFPTab* tab);
    void layout_strip();
    // Moves the tabs shown in a strip too narrow for them all by steps tabs
    // (negative: towards the first).
    void scroll_tabs(int steps);
    // Scrolls the strip so the tab shows whole.
    void show_tab_in_strip(TFPTab* tab);
    void layout_panels();
    void layout_pages();
    // A side panel: side 1 left, 3 right.
    TFPPanel2* add_side_panel(int index, int side, bool visible);
    // Opens the start page, or the layout page when its maker is
    // installed, unless a tab already shows it; other ids open nothing.
    void open_page(int page_id);
    int find_page_tab(int page_id) const;
    int find_view_tab(const i_document_view* view) const;
    int count_view_tabs() const;
    void show_ui();
    void hide_ui();
    void save_layout(c_config_file* file, int window) const;
    void load_layout(c_config_file* file, int window);
    void on_paint() override;
    void on_resized() override;

    struct c_idle_handler2 : c_idle_handler {
        explicit c_idle_handler2(TFPPages* owner) : owner(owner) {}
        void on_idle() override { owner->refresh(); }
        TFPPages* owner;
    };

    TFPTabs* tab_strip;
    TTabScrollButton* scroll_left;
    TTabScrollButton* scroll_right;
    // The first tab the strip shows when its tabs do not fit.
    int first_shown_tab = 0;
    ptrvector<TFPTab> tabs;
    TFPTab* active_tab = nullptr;
    i_document_view* shown_view = nullptr;
    c_idle_handler2 idle_handler{this};
    ptrvector<TFPPanel2> panels;
    int tab_visible = 1;
    bool ui_shown = true;
    bool show_tabs_always = true;

private:
    TFPTab* add_tab(TControl* control);
    int tab_width(const TFPTab* tab);
    void report_strip();
    std::string reported_strip_;
    // The strip's room for tabs: after the left panels' buttons, before the
    // right ones.
    void tab_room(int& left, int& right) const;
};

}  // namespace paint
