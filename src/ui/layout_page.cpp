/*
 * Builds a miniature of the open windows and lets clicks on it edit the live panels. TLayoutCtrl
 * creates the desktop and fills it once; a click on a rectangle reaches TLayoutCtrl::select, which
 * shows that rectangle's property page, made on the first click and kept. The rectangle holds its
 * c_layout_target by value, while the page's groups and rows keep a pointer to it, so the
 * rectangle must outlast their use of it. Painting, clicks and idle passes ask the target whether
 * it is alive before they read the window or panel.
 */
#include "ui/layout_page.h"

#include "foundation/services.h"
#include "platform/core/ui_colors.h"
#include "ui/check_box.h"
#include "ui/gdi_utils.h"
#include "ui/side_panels.h"
#include "ui/window_manager.h"

namespace paint {

namespace {

const TColor disabled_grey = TColor(RGB(128, 128, 128));
const TColor selected_fill = TColor(RGB(150, 150, 250));

bool english() { return services().english_ui_flag() != 0; }

bool window_is_open(c_image_window* form) { return ui_mgr && ui_mgr->windows.contains(form); }

// Reads through form, so the caller must first know that the window is still open.
bool window_has_panel(c_image_window* form, const TFPPanel* panel)
{
    for (TFPPanel2* p : form->pages->panels)
        if (static_cast<const TFPPanel*>(p) == panel) return true;
    return false;
}

// The index must still lead to the same panel; if another panel now stands there, the target
// counts as closed. A tool window that is merely hidden still passes.
bool tool_window_has_panel(int index, const TFPPanel* panel)
{
    tool_window_state state;
    return services().get_tool_window(index, state) && state.panel == panel;
}

}  // namespace

void draw_check_row(TCanvas* canvas, const AnsiString& caption, bool ticked, bool enabled)
{
    const TColor ink = enabled ? clBlack : disabled_grey;
    canvas->Pen()->SetWidth(1);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(enabled ? TColor(clWhite) : TColor(clBtnFace));
    canvas->Pen()->SetColor(ink);
    canvas->RoundRect(0, 0, 12, 12, 2, 2);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(ink);
    canvas->TextOut(16, 0, caption);
    if (ticked) sgui::draw_tick(canvas, 2, 2, enabled);
}

// The first closed answer is kept, so a new window that later gets the old one's address is not
// mistaken for it. A target with neither window nor panel counts as closed.
bool c_layout_target::alive() const
{
    if (closed_) return false;
    bool open;
    if (form)
        // Only a window still in the manager's list is looked into.
        open = window_is_open(form) && (!panel || window_has_panel(form, panel));
    else
        open = panel && tool_window_has_panel(tool_window, panel);
    closed_ = !open;
    return open;
}

// ---- desktop rectangles ----

void LFPCtrl::on_left_down(int, int, int)
{
    if (target.alive()) owner->select(this);
}

void LFPCtrl::paint_rect()
{
    TCanvas* canvas = Canvas();
    const bool open = target.alive();
    canvas->Brush()->SetStyle(bsSolid);
    // A closed target loses the selection colour as well, although selected stays set.
    canvas->Brush()->SetColor(selected && open ? selected_fill : TColor(clBtnFace));
    canvas->FillRect(TRect(0, 0, Width(), Height()));
    if (open) {
        sgui::draw_raised_frame(canvas, 0, 0, Width(), Height());
    } else {
        canvas->Brush()->SetStyle(bsClear);
        canvas->Pen()->SetColor(disabled_grey);
        canvas->Rectangle(0, 0, Width(), Height());
    }
}

LFPForm::LFPForm(TComponent* owner, TLayoutCtrl* layout, c_image_window* window)
    : LFPCtrl(owner, layout), form(window)
{
    // target.panel stays null, so alive() asks about the window alone.
    target.form = window;
}

TControl* LFPForm::create_property_page() { return new TFormLayoutCtrl(owner, &target, form); }

void LFPForm::on_paint()
{
    paint_rect();
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(target.alive() ? clBlack : disabled_grey);
    // The offset from the middle is fixed, not measured: a window 1200 wide gives a rectangle 200
    // wide and text at x = 70.
    canvas->TextOut(Width() / 2 - 30, Height() / 2 - 10, english() ? "canvas" : "キャンバス");
}

LFPPanel::LFPPanel(TComponent* owner, TLayoutCtrl* layout, TFPPanel* side_panel, c_image_window* window,
                   int tool_window)
    : LFPCtrl(owner, layout), panel(side_panel)
{
    // With a null window alive() goes by tool_window and the panel; otherwise the index is not
    // used.
    target.form = window;
    target.panel = side_panel;
    target.tool_window = tool_window;
}

TControl* LFPPanel::create_property_page() { return new TPanelLayoutCtrl(owner, &target, panel); }

// ---- the desktop ----

TLayoutDesktop::TLayoutDesktop(TComponent* owner, TLayoutCtrl* layout) : sgui::TWinControl2(owner), owner(layout)
{
    focus_on_click = false;
}

// Appends to items without clearing them, so a second call would add every rectangle again.
void TLayoutDesktop::populate()
{
    if (ui_mgr) {
        for (c_image_window* window : ui_mgr->windows) {
            auto* rect = new LFPForm(owner, owner, window);
            rect->SetParent(this);
            rect->SetBounds(window->Left() / 6, window->Top() / 6, window->Width() / 6, window->Height() / 6);
            items.push_back(rect);
            // The frame and caption lie between the window's place and its
            // client area.
            const TPoint client = window->ClientToScreen(TPoint(0, 0));
            // The panel's place is counted from the client area but the rectangle starts at the
            // window's frame, so the difference is added before dividing. With dx 8 and a panel at
            // 100 the result is 108 / 6 = 18; dividing each part first would give 1 + 16 = 17.
            const int dx = client.x - window->Left(), dy = client.y - window->Top();
            TFPPages* pages = window->pages;
            for (TFPPanel2* panel : pages->panels) {
                if (!panel->Visible()) continue;
                auto* inner = new LFPPanel(owner, owner, panel, window, -1);
                // Standing on the window's rectangle, the panel needs only its place within the
                // window, not on the screen.
                inner->SetParent(rect);
                inner->SetBounds((pages->Left() + dx + panel->Left()) / 6, (pages->Top() + dy + panel->Top()) / 6,
                                 panel->Width() / 6, panel->Height() / 6);
                items.push_back(inner);
            }
        }
    }
    const int tools = services().tool_window_count();
    for (int i = 0; i < tools; ++i) {
        tool_window_state tool;
        // Skipped tool windows still use up their index, so the i stored in a target is the one
        // get_tool_window expects.
        if (!services().get_tool_window(i, tool) || !tool.visible || !tool.panel) continue;
        auto* rect = new LFPPanel(owner, owner, tool.panel, nullptr, i);
        rect->SetParent(this);
        rect->SetBounds(tool.left / 6, tool.top / 6, tool.width / 6, tool.height / 6);
        items.push_back(rect);
    }
}

void TLayoutDesktop::on_paint()
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, Width(), Height()));
    sgui::draw_sunken_frame(canvas, 0, 0, Width(), Height());
}

// ---- the page ----

TLayoutCtrl::TLayoutCtrl(TComponent* owner) : sgui::TWinControl2(owner)
{
    focus_on_click = false;
    desktop = new TLayoutDesktop(this, this);
    desktop->SetParent(this);
    desktop->populate();
}

void TLayoutCtrl::select(LFPCtrl* item)
{
    // A click on the rectangle already selected changes nothing.
    if (item->selected) return;
    if (selected) {
        selected->selected = false;
        selected->invalidate_no_erase();
    }
    // The old page is only hidden; its rectangle still points to it and shows it again when next
    // selected.
    if (property_page) property_page->Hide();
    item->selected = true;
    item->Invalidate();
    selected = item;
    // The rows read the live window or panel while being constructed, so the target must be alive
    // here; on_left_down checks that before calling.
    if (!item->property_page) item->property_page = item->create_property_page();
    property_page = item->property_page;
    property_page->SetParent(this);
    property_page->Show();
    // Needed on every selection: a new page has no place yet, and a kept one may have missed a
    // resize while hidden.
    layout();
}

void TLayoutCtrl::layout()
{
    // The list takes the rest, so an odd height loses no pixel: 401 gives 200 above and 201 below.
    sgui::set_bounds_if_changed(desktop, 0, 0, Width(), Height() / 2);
    if (property_page)
        sgui::set_bounds_if_changed(property_page, 0, desktop->Height(), Width(), Height() - desktop->Height());
}

// ---- switch rows ----

TLayoutCheckRow::TLayoutCheckRow(TComponent* owner, const c_layout_target* row_target, const AnsiString& text)
    : sgui::TWinControl2(owner), target(row_target), caption(text)
{
    focus_on_click = false;
    erase_background = false;
    SetBounds(0, 0, 200, 16);
}

void TLayoutCheckRow::on_paint()
{
    const bool open = target_alive();
    // Read again at each paint, so a change made elsewhere shows at the next repaint; once closed,
    // the last value read stays.
    if (open) ticked = read_ticked();
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, Width(), Height()));
    draw_check_row(canvas, caption, ticked, Enabled() && open);
}

void TLayoutCheckRow::on_left_down(int, int, int)
{
    if (!target_alive()) return;
    toggle();
    // Taken from the live state instead of flipping the flag, so the row shows what toggle really
    // achieved.
    ticked = read_ticked();
    Invalidate();
}

TLayoutHideTabsCheck::TLayoutHideTabsCheck(TComponent* owner, const c_layout_target* target, c_image_window* window)
    : TLayoutCheckRow(owner, target, english() ? "Tab key -> hide Tabs" : "タブをTabキーで隠す"), form(window)
{
    // Each derived class does this first read itself, because read_ticked is still pure virtual
    // while the base constructor runs.
    ticked = read_ticked();
}

// The tick means "hide", the stored flag "always show", hence the negation.
bool TLayoutHideTabsCheck::read_ticked() { return !form->pages->show_tabs_always; }

// Shows the next time the interface is hidden or shown; nothing is re-laid.
void TLayoutHideTabsCheck::toggle() { form->pages->show_tabs_always = !form->pages->show_tabs_always; }

TLayoutHidePanelCheck::TLayoutHidePanelCheck(TComponent* owner, const c_layout_target* target, TFPPanel* side_panel)
    : TLayoutCheckRow(owner, target, english() ? "Tab key -> hide" : "Tabキーで隠す"), panel(side_panel)
{
    ticked = read_ticked();
}

// Negated for the same reason as the tabs switch.
bool TLayoutHidePanelCheck::read_ticked() { return !panel->show_always; }

void TLayoutHidePanelCheck::toggle() { panel->show_always = !panel->show_always; }

TLayoutCtrlListCheck::TLayoutCtrlListCheck(TComponent* owner, const c_layout_target* target, c_ctrl_list* list_page,
                                           TFPPanel* side_panel)
    : TLayoutCheckRow(owner, target, list_page->name), page(list_page), panel(side_panel)
{
    ticked = read_ticked();
}

bool TLayoutCtrlListCheck::read_ticked() { return page->visible; }

void TLayoutCtrlListCheck::toggle()
{
    panel->set_page_visible(page, !page->visible);
    // Comes after the visibility change so that the panel is laid out with the new state.
    panel->layout_controls();
}

TLayoutCtrlInfo::TLayoutCtrlInfo(TComponent* owner, const c_layout_target* target, c_ctrl_info* ctrl_slot,
                                 TFPPanel* side_panel)
    : TLayoutCheckRow(owner, target, get_ctrl_name(ctrl_slot->ctrl_id)), slot(ctrl_slot), panel(side_panel)
{
    ticked = read_ticked();
}

bool TLayoutCtrlInfo::read_ticked() { return slot->visible; }

void TLayoutCtrlInfo::toggle()
{
    panel->set_control_visible(slot, !slot->visible);
    panel->layout_controls();
}

// ---- page groups ----

TLayoutCtrlList::TLayoutCtrlList(TComponent* owner, const c_layout_target* group_target, c_ctrl_list* list_page,
                                 TFPPanel* side_panel)
    : sgui::TWinControl2(owner), page(list_page), panel(side_panel), target(group_target)
{
    focus_on_click = false;
    erase_background = false;
    SetBounds(0, 0, 200, 20);
    page_check = new TLayoutCtrlListCheck(this, target, page, panel);
    page_check->SetParent(this);
    for (c_ctrl_info* slot : page->slots) {
        auto* row = new TLayoutCtrlInfo(this, target, slot, panel);
        row->SetParent(this);
        rows.push_back(row);
    }
    layout();
    // Registered last, when page_check and the rows that on_idle uses exist; the destructor takes
    // it back.
    services().register_win_control(this);
}

TLayoutCtrlList::~TLayoutCtrlList() { services().unregister_win_control(this); }

void TLayoutCtrlList::layout()
{
    const int w = Width();
    sgui::set_bounds_if_changed(page_check, 0, 0, w, page_check->Height());
    // Three slot rows of 16 give a height of 20 + 48 = 68. The group sets this height itself
    // because add_row stacks the next one by it.
    int y = 20;
    for (TLayoutCtrlInfo* row : rows) {
        sgui::set_bounds_if_changed(row, 20, y, w, row->Height());
        y += row->Height();
    }
    SetHeight(y);
}

void TLayoutCtrlList::on_idle()
{
    // Must come before page is read below, since the page may be gone with its panel.
    if (!target->alive()) {
        // The rows draw themselves greyed from now on; nothing else to do.
        if (!shown_closed_) {
            // Limits the greying repaint to one idle pass; the repainted rows ask the target
            // themselves.
            shown_closed_ = true;
            page_check->Invalidate();
            for (TLayoutCtrlInfo* row : rows) row->Invalidate();
        }
        return;
    }
    // The page switch is left enabled, so a hidden page can be shown again.
    for (TLayoutCtrlInfo* row : rows) sgui::set_control_enabled(row, page->visible);
}

void TLayoutCtrlList::on_paint()
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, Width(), Height()));
}

// ---- property lists ----

void TCtrlLayoutCtrl::add_row(sgui::TWinControl2* row)
{
    row->SetParent(body);
    // The row's height must be final by now. From y = 2, a 16 high switch puts the next row at 18,
    // and a group 68 high the one after at 86.
    set_layout_size(this, row, 2, next_y_, row->Width(), row->Height());
    children.push_back(row);
    next_y_ += row->Height();
}

void TCtrlLayoutCtrl::finish_rows()
{
    // Call once all rows are added: add_row only records their places.
    place_children();
    update_extent();
}

TFormLayoutCtrl::TFormLayoutCtrl(TComponent* owner, const c_layout_target* target, c_image_window* window)
    : TCtrlLayoutCtrl(owner), form(window)
{
    add_row(new TLayoutHideTabsCheck(this, target, form));
    finish_rows();
}

TPanelLayoutCtrl::TPanelLayoutCtrl(TComponent* owner, const c_layout_target* target, TFPPanel* side_panel)
    : TCtrlLayoutCtrl(owner), panel(side_panel)
{
    add_row(new TLayoutHidePanelCheck(this, target, panel));
    // Hidden pages get a group too, or they could not be switched back on here.
    for (c_ctrl_list* page : panel->page_order) add_row(new TLayoutCtrlList(this, target, page, panel));
    finish_rows();
}

}  // namespace paint
