// The layout page: a miniature of the desktop at one sixth of its size,
// with a rectangle per image window (its shown side panels inside it) and
// per shown tool window that carries a side panel. Selecting a rectangle
// shows its property list below: for a window whether the Tab key hides its
// tabs; for a panel whether the Tab key hides it, and per page a switch for
// the page and one per control. Every switch acts at once on the live panel.
//
// The page reflects the windows open when it was built. A window or panel
// that closes later leaves its rectangle and rows in place, greyed: they do
// no more idle work and ignore clicks, and nothing reads the closed window.
#pragma once

#include "foundation/ptrvector.h"
#include "ui/scroll_box.h"

namespace paint {

class c_image_window;
struct c_ctrl_info;
class c_ctrl_list;
class TFPPanel;
class TLayoutCtrl;

// Draws a switch row: a 12 x 12 box at (0, 0), the caption at (16, 0) and,
// when ticked, the check box's tick.
void draw_check_row(TCanvas* canvas, const AnsiString& caption, bool ticked, bool enabled);

// What a desktop rectangle stands for: an image window, a side panel of
// one, or the side panel of a tool window (by its index).
struct c_layout_target {
    c_image_window* form = nullptr;
    TFPPanel* panel = nullptr;
    int tool_window = -1;
    // Whether the window (and panel) are still open. Once closed, always
    // closed: nothing is asked of them again.
    bool alive() const;

private:
    mutable bool closed_ = false;
};

class LFPCtrl : public sgui::TWinControl2 {
public:
    LFPCtrl(TComponent* owner, TLayoutCtrl* layout) : sgui::TWinControl2(owner), owner(layout)
    {
        focus_on_click = false;
    }
    virtual TControl* create_property_page() = 0;

    void on_left_down(int x, int y, int keys) override;
    // The fill, the raised frame; grey when the target has closed.
    void paint_rect();

    bool selected = false;
    TControl* property_page = nullptr;
    TLayoutCtrl* owner;
    c_layout_target target;
};

class LFPForm : public LFPCtrl {
public:
    LFPForm(TComponent* owner, TLayoutCtrl* layout, c_image_window* window);
    TControl* create_property_page() override;
    void on_paint() override;

    c_image_window* form;
};

class LFPPanel : public LFPCtrl {
public:
    // window: the image window holding the panel, or null for a tool
    // window's panel (tool_window its index).
    LFPPanel(TComponent* owner, TLayoutCtrl* layout, TFPPanel* panel, c_image_window* window, int tool_window);
    TControl* create_property_page() override;
    void on_paint() override { paint_rect(); }

    TFPPanel* panel;
};

class TLayoutDesktop : public sgui::TWinControl2 {
public:
    TLayoutDesktop(TComponent* owner, TLayoutCtrl* layout);
    // One rectangle per image window (with its shown panels) and per shown
    // tool window with a panel, at one sixth of their screen place.
    void populate();
    void on_paint() override;

    TLayoutCtrl* owner;
    ptrvector<LFPCtrl> items;
};

class TLayoutCtrl : public sgui::TWinControl2 {
public:
    explicit TLayoutCtrl(TComponent* owner);
    void select(LFPCtrl* item);
    // The desktop over the upper half, the property list below it.
    void layout();
    void on_resized() override { layout(); }

    LFPCtrl* selected = nullptr;
    TLayoutDesktop* desktop;
    TControl* property_page = nullptr;
};

// A switch row of a property list.
class TLayoutCheckRow : public sgui::TWinControl2 {
public:
    TLayoutCheckRow(TComponent* owner, const c_layout_target* target, const AnsiString& caption);
    virtual bool read_ticked() = 0;
    virtual void toggle() = 0;
    bool target_alive() const { return target->alive(); }

    void on_paint() override;
    void on_left_down(int x, int y, int keys) override;

    const c_layout_target* target;
    AnsiString caption;
    bool ticked = false;  // as last read while the target was open
};

class TLayoutHideTabsCheck : public TLayoutCheckRow {
public:
    TLayoutHideTabsCheck(TComponent* owner, const c_layout_target* target, c_image_window* form);
    bool read_ticked() override;
    void toggle() override;
    c_image_window* form;
};

class TLayoutHidePanelCheck : public TLayoutCheckRow {
public:
    TLayoutHidePanelCheck(TComponent* owner, const c_layout_target* target, TFPPanel* panel);
    bool read_ticked() override;
    void toggle() override;
    TFPPanel* panel;
};

class TLayoutCtrlListCheck : public TLayoutCheckRow {
public:
    TLayoutCtrlListCheck(TComponent* owner, const c_layout_target* target, c_ctrl_list* page, TFPPanel* panel);
    bool read_ticked() override;
    void toggle() override;
    c_ctrl_list* page;
    TFPPanel* panel;
};

class TLayoutCtrlInfo : public TLayoutCheckRow {
public:
    TLayoutCtrlInfo(TComponent* owner, const c_layout_target* target, c_ctrl_info* slot, TFPPanel* panel);
    bool read_ticked() override;
    void toggle() override;
    c_ctrl_info* slot;
    TFPPanel* panel;
};

// One page's group: the page switch and a switch per slot below it.
class TLayoutCtrlList : public sgui::TWinControl2 {
public:
    TLayoutCtrlList(TComponent* owner, const c_layout_target* target, c_ctrl_list* page, TFPPanel* panel);
    ~TLayoutCtrlList() override;
    // The page row on top, the slot rows from y = 20 at x = 20.
    void layout();
    // Greys the slot rows while the page is hidden.
    void on_idle() override;
    void on_paint() override;

    ptrvector<TLayoutCtrlInfo> rows;
    c_ctrl_list* page;
    TFPPanel* panel;
    TLayoutCtrlListCheck* page_check;
    const c_layout_target* target;

private:
    bool shown_closed_ = false;
};

// The property lists: rows stacked from (2, 2) in a scroll box.
class TCtrlLayoutCtrl : public sgui::TFPScrollBox {
public:
    using sgui::TFPScrollBox::TFPScrollBox;
    // Stacks the row below the previous ones.
    void add_row(sgui::TWinControl2* row);
    // Places the rows and sizes the content.
    void finish_rows();

private:
    int next_y_ = 2;
};

class TFormLayoutCtrl : public TCtrlLayoutCtrl {
public:
    TFormLayoutCtrl(TComponent* owner, const c_layout_target* target, c_image_window* form);
    c_image_window* form;
};

class TPanelLayoutCtrl : public TCtrlLayoutCtrl {
public:
    TPanelLayoutCtrl(TComponent* owner, const c_layout_target* target, TFPPanel* panel);
    TFPPanel* panel;
};

}  // namespace paint
