/*
 * Keeps a row of tabs for picture views and pages, with side panels to the left and right.
 * activate_tab picks the active tab, refresh shows its control and redraws changed tabs,
 * layout_strip places the row, and layout_pages gives the active control the remaining room. A
 * close button posts a message whose execute() ends in remove_tab or the window manager, after a
 * question about saving where needed. Removed tabs wait in detached_controls() until
 * delete_pending, so a handler still running on one keeps its object. active_tab and shown_view
 * can differ while a page is active.
 */
#include "ui/tab_set.h"

#include <algorithm>

#include "foundation/app_globals.h"
#include "foundation/debug_print.h"
#include "foundation/memory_status.h"
#include "foundation/settings/config_file.h"
#include "image/document/pic.h"
#include "platform/core/ui_colors.h"
#include "platform/vcl/application.h"
#include "ui/gdi_utils.h"
#include "ui/layout_page.h"
#include "ui/side_panels.h"
#include "ui/start_page.h"
#include "ui/window_manager.h"

namespace paint {

// Gives for example "a.png w=640 h=480 96dpi", and an empty string without a picture. The folder
// is joined as it stands, so file_folder has to bring its own separator.
AnsiString get_picture_title(CPicture* picture, bool with_folder)
{
    if (!picture) return "";
    AnsiString name = picture->file_name;
    if (name.Length() == 0) {
        const AnsiString serial(services().untitled_serial(picture));
        name = english_ui_flag ? "(untitled " + serial + ")" : "(名前はまだない。 " + serial + ")";
    } else if (with_folder) {
        name = picture->file_folder + name;
    }
    return name + " w=" + AnsiString(picture->width) + " h=" + AnsiString(picture->height) + " " +
           AnsiString(picture->resolution()) + "dpi";
}

bool picture_has_changes(CPicture* picture)
{
    // The cast gives null for a null picture as well as for one that is no Pic; both count as
    // unchanged.
    auto* pic = dynamic_cast<Pic*>(picture);
    return pic && !pic->is_unmodified();
}

void c_detached_controls::delete_pending()
{
    // Each control leaves the list before it is deleted, and the size is read anew each round, so
    // a destructor that adds another control does not upset the loop.
    while (controls_.size() > 0) {
        TControl* control = controls_.back();
        controls_.erase(controls_.size() - 1);
        delete control;
    }
}

c_detached_controls& detached_controls()
{
    static c_detached_controls list;
    return list;
}

// ---- close button ----

TCloseButton::TCloseButton(TComponent* owner, TFPTab* tab) : sgui::TFPButton(owner), tab(tab) {}

void TCloseButton::on_paint()
{
    active_drawn = tab->active;
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(active_drawn ? TColor(RGB(230, 230, 230)) : TColor(RGB(150, 150, 150)));
    canvas->FillRect(TRect(0, 0, Width(), Height()));
    sgui::draw_sunken_frame(canvas, 0, 0, Width(), Height());
    if (!pressed) sgui::draw_raised_frame(canvas, 1, 1, Width() - 1, Height() - 1);
}

// Posted, not done here: the button is a child of the tab being closed, and its click is still
// running.
void TCloseButton::on_click() { services().post_app_message(new c_am_close_tab(tab)); }

// Copies pages out now so that execute() can look the tab up without touching it.
c_am_close_tab::c_am_close_tab(TFPTab* tab) : pages(tab->pages), tab(tab) {}

// ok is set to false or left alone, so the caller starts it as true and one flag can serve several
// pictures. Cancel and a failed save clear it; answering No does not.
void query_save_picture(CPicture* picture, bool& ok)
{
    if (!picture_has_changes(picture) || !picture->confirm_save_changes) return;
    const AnsiString title = get_picture_title(picture, true);
    const AnsiString text = english_ui_flag ? "Save changes to \"" + title + "\" before closing?"
                                            : title + " は更新されています。保存しますか？";
    int answer;
    {
        c_modal_topmost modal;
        answer = Application->MessageBox(text.c_str(), "FuboPaint", MB_YESNOCANCEL | MB_ICONWARNING);
    }
    if (answer == IDCANCEL || (answer == IDYES && !services().save_picture(picture))) ok = false;
}

void c_am_close_tab::execute()
{
    // The message runs later, when the tab may already be gone, so the pointer is just compared
    // here.
    if (!pages->tabs.contains(tab)) return;
    i_document_view* view = tab->view;
    if (!view) {
        pages->remove_tab(tab);
    } else if (ui_mgr) {
        ui_mgr->close_view(view);
    } else {
        bool ok = true;
        // Asks for the last view alone; with another view open the picture stays in use.
        if (services().count_views_of_picture(view->picture()) == 1) query_save_picture(view->picture(), ok);
        if (!ok) return;
        // remove_tab still reads tab->view and hides its control, so the view is closed after it.
        pages->remove_tab(tab);
        services().close_view(view);
    }
}

// ---- tabs ----

TFPTabs::TFPTabs(TComponent* owner) : sgui::TWinControl2(owner) { focus_on_click = false; }

TFPTab::TFPTab(TComponent* owner, TFPPages* pages) : sgui::TWinControl2(owner), pages(pages)
{
    close_button = new TCloseButton(this, this);
    close_button->SetParent(this);
}

void TFPTab::on_left_down(int, int, int) { pages->activate_tab(this, false); }

void TFPTab::on_resized()
{
    close_button->SetBounds(Width() - close_size - 2, (Height() - close_size) / 2 - 1, close_size, close_size);
}

void TFPTab::on_paint()
{
    int red, green, blue, step;
    if (active) {
        red = 242, green = 242, blue = 255, step = 2;
    } else {
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        red = GetRValue(face), green = GetGValue(face), blue = GetBValue(face), step = 4;
    }
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    for (int i = 0; i < Height(); ++i) {
        // 8-bit arithmetic: a shade below 0 wraps
        const auto shade = [&](int c) { return static_cast<BYTE>(c - step * i); };
        canvas->Brush()->SetColor(TColor(RGB(shade(red), shade(green), shade(blue))));
        canvas->FillRect(TRect(0, i, Width(), i + 1));
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(active ? clBlack : TColor(RGB(50, 50, 50)));
    canvas->TextOut(4, 1, caption);
    if (close_button->active_drawn != active) close_button->Repaint();
}

TTabScrollButton::TTabScrollButton(TComponent* owner, TFPPages* pages, int direction)
    : sgui::TFPButton(owner), pages(pages), direction(direction)
{
}

void TTabScrollButton::on_paint()
{
    sgui::TFPButton::on_paint();
    // A small triangle pointing to the side the tabs come from.
    TCanvas* canvas = Canvas();
    canvas->Pen()->SetColor(clBlack);
    const int middle_x = Width() / 2 + (pressed ? 1 : 0), middle_y = Height() / 2 + (pressed ? 1 : 0);
    // Four upright lines of 1, 3, 5 and 7 pixels make the triangle; LineTo leaves out its end,
    // hence the extra 1.
    for (int i = 0; i < 4; ++i) {
        const int x = direction < 0 ? middle_x - 2 + i : middle_x + 1 - i;
        canvas->MoveTo(x, middle_y - i);
        canvas->LineTo(x, middle_y + i + 1);
    }
}

void TTabScrollButton::on_click() { pages->scroll_tabs(direction); }

// ---- tab set ----

TFPPages::TFPPages(TComponent* owner) : sgui::TWinControl2(owner)
{
    erase_background = false;
    focus_on_click = false;
    services().add_idle_handler(&idle_handler);
    tab_strip = new TFPTabs(this);
    tab_strip->SetParent(this);
    tab_strip->SetHeight(strip_height);
    tab_strip->SetAlign(alTop);
    scroll_left = new TTabScrollButton(this, this, -1);
    scroll_right = new TTabScrollButton(this, this, 1);
    // The arrows have to exist before the first add_side_panel call, which runs layout_strip and
    // so uses them.
    for (TTabScrollButton* arrow : {scroll_left, scroll_right}) {
        arrow->SetVisible(false);
        arrow->SetParent(tab_strip);
    }
    add_side_panel(0, 1, true);
    add_side_panel(1, 3, true);
    add_side_panel(2, 1, false);
    add_side_panel(3, 3, true);
}

TFPPanel2* TFPPages::add_side_panel(int index, int side, bool visible)
{
    auto* panel = new TFPPanel2(this, this, index, side, visible);
    panels.push_back(panel);
    panel->button->SetBounds(0, 0, strip_height, strip_height);
    layout_strip();
    layout_pages();
    panel->SetParent(this);
    panel->button->SetParent(tab_strip);
    return panel;
}

void TFPPages::layout_panels()
{
    for (TFPPanel2* panel : panels) panel->layout_controls();
}

TFPPages::~TFPPages()
{
    // The handler is a member of this object, so it has to be unregistered before the object goes.
    services().remove_idle_handler(&idle_handler);
}

TFPTab* TFPPages::add_tab(TControl* control)
{
    // Tabs and page controls have no owner: the strip and the tab set delete
    // them while they are shown, the detached controls once removed.
    auto* tab = new TFPTab(nullptr, this);
    tab->SetBounds(0, 0, 180, strip_height);
    tab->SetParent(tab_strip);
    tab->control = control;
    tabs.push_back(tab);
    // Hidden until refresh() finds its tab active and shows it.
    control->Hide();
    control->SetParent(this);
    return tab;
}

TFPTab* TFPPages::add_view_tab(i_document_view* view)
{
    TFPTab* tab = add_tab(view->canvas_control());
    tab->view = view;
    tab->caption = get_picture_title(view->picture(), false);
    show_tab_in_strip(tab);
    // Set directly, without activate_tab: the services are not told of the view here, and the
    // control stays hidden until the next refresh().
    active_tab = tab;
    shown_view = view;
    layout_pages();
    return tab;
}

TFPTab* TFPPages::add_page_tab(const AnsiString& caption, TControl* control, int page_id)
{
    TFPTab* tab = add_tab(control);
    tab->caption = caption;
    tab->page_id = page_id;
    show_tab_in_strip(tab);
    active_tab = tab;
    layout_pages();
    return tab;
}

// Compares each tab with what it last showed and repaints just those that differ, so frequent
// calls cause no needless drawing.
void TFPPages::refresh()
{
    erase_background = tabs.size() == 0;
    c_memory_status memory;
    get_memory_status(memory);
    for (TFPTab* tab : tabs) {
        const bool active = tab == active_tab;
        bool repaint = active != tab->active;
        tab->active = active;
        if (tab->view && tab->view->picture()) {
            CPicture* picture = tab->view->picture();
            AnsiString caption = get_picture_title(picture, false);
            if (picture_has_changes(picture)) caption += " *";
            if (memory.memory_load > 75) caption += " memory_load " + AnsiString(int(memory.memory_load));
            if (caption != tab->caption) {
                tab->caption = caption;
                repaint = true;
            }
        }
        if (repaint) tab->Repaint();
    }
    if (active_tab && !active_tab->control->Visible()) {
        // The new control is shown before the others are hidden, with the window locked, so no
        // bare background flashes up. LockWindowUpdate can fail, and then there is nothing to
        // unlock.
        const bool locked = HandleAllocated() && LockWindowUpdate(Handle());
        active_tab->control->Show();
        for (TFPTab* tab : tabs)
            if (tab != active_tab) tab->control->Hide();
        if (locked) {
            LockWindowUpdate(nullptr);
            Update();
        }
    }
}

void TFPPages::activate_tab(TFPTab* tab, bool clear_view)
{
    active_tab = tab;
    if (tab)
        show_tab_in_strip(tab);
    // A page tab has no view. With clear_view false, shown_view and the active view stay on the
    // last picture; with true they become null.
    if (!tab || tab->view || clear_view) {
        shown_view = tab ? tab->view : nullptr;
        services().set_active_view(shown_view);
    }
    refresh();
    layout_pages();
}

// Prefers the right neighbour, then the left: of A, B and C, closing B gives C and closing C gives
// B. A lone or unknown tab gives null.
TFPTab* TFPPages::tab_after_close(TFPTab* tab) const
{
    const int i = tabs.index_of(tab);
    if (i < 0) return nullptr;
    if (i + 1 < tabs.size()) return tabs[i + 1];
    return i > 0 ? tabs[i - 1] : nullptr;
}

TFPTab* TFPPages::next_tab_of(TFPTab* tab) const
{
    const int i = tabs.index_of(tab);
    if (i < 0 || tabs.size() == 0) return nullptr;
    return tabs[(i + 1) % tabs.size()];
}

void TFPPages::remove_tab(TFPTab* tab)
{
    if (tab == active_tab) {
        // Has to come before tabs.remove, since the neighbour is found from the tab's position in
        // the list.
        activate_tab(tab_after_close(tab), true);
    } else if (tab->view && tab->view == shown_view && active_tab && !active_tab->view) {
        // A page is active and the closing view was still the current one, so the services must
        // stop pointing at it.
        shown_view = nullptr;
        services().set_active_view(nullptr);
    }
    tabs.remove(tab);
    tab->SetParent(nullptr);
    if (tab->control) {
        tab->control->Hide();
        tab->control->SetParent(nullptr);
    }
    // A page's control has no view behind it, so it is queued for deletion along with its tab.
    if (!tab->view && tab->control) {
        detached_controls().add(tab->control);
        tab->control = nullptr;
    }
    detached_controls().add(tab);
    layout_strip();
    refresh();
    if (tabs.size() == 0) Repaint();
}

int TFPPages::tab_width(const TFPTab* tab)
{
    return Canvas()->TextWidth(tab->caption) + (tab->close_button ? 10 + 18 : 16);
}

// Counts the same panel buttons as layout_strip, so the two have to change together. With two
// panels on each side the room runs from 2 * strip_height to the strip's width less 2 *
// strip_height; the arrows are not taken off.
void TFPPages::tab_room(int& left, int& right) const
{
    left = 0;
    right = tab_strip->Width();
    for (const TFPPanel2* panel : panels) {
        if (panel->side == 1)
            left += strip_height;
        else
            right -= strip_height;
    }
}

void TFPPages::layout_strip()
{
    // The buttons and tabs move together: nothing shows until all are placed.
    const bool locked = HandleAllocated() && LockWindowUpdate(Handle());
    int x = 0, right = tab_strip->Width();
    for (TFPPanel2* panel : panels) {
        if (panel->side == 1) {
            sgui::set_bounds_if_changed(panel->button, x, 0, strip_height, strip_height);
            x += strip_height;
        } else {
            right -= strip_height;
            sgui::set_bounds_if_changed(panel->button, right, 0, strip_height, strip_height);
        }
    }
    // Tabs that do not fit scroll, as a single row of tabs does: two arrows
    // at the right end, and the tabs before the first shown one, or past the
    // arrows, hidden.
    int total = 0;
    for (TFPTab* tab : tabs)
        total += tab_width(tab);
    const bool scrolls = total > right - x && tabs.size() > 1;
    if (scrolls) {
        right -= 2 * TTabScrollButton::width;
        sgui::set_bounds_if_changed(scroll_left, right, 0, TTabScrollButton::width, strip_height);
        sgui::set_bounds_if_changed(scroll_right, right + TTabScrollButton::width, 0, TTabScrollButton::width,
                                    strip_height);
        // No room is left empty after the last tab while earlier ones hide.
        first_shown_tab = std::clamp(first_shown_tab, 0, tabs.size() - 1);
        int from_first = 0;
        for (int i = first_shown_tab; i < tabs.size(); ++i)
            from_first += tab_width(tabs[i]);
        // With 300 pixels of room and five tabs of 100, a first tab of 4 moves back to 2, where
        // three tabs fill the room exactly.
        while (first_shown_tab > 0 && from_first + tab_width(tabs[first_shown_tab - 1]) <= right - x)
            from_first += tab_width(tabs[--first_shown_tab]);
    } else {
        first_shown_tab = 0;
    }
    scroll_left->SetVisible(scrolls);
    scroll_right->SetVisible(scrolls);
    for (int i = 0; i < tabs.size(); ++i) {
        TFPTab* tab = tabs[i];
        const int width = tab_width(tab);
        // The first shown tab is placed even when it is wider than the room, so the strip does not
        // go empty.
        const bool shown = i >= first_shown_tab && (i == first_shown_tab || x + width <= right || !scrolls);
        tab->SetVisible(shown);
        if (!shown)
            continue;
        sgui::set_bounds_if_changed(tab, x, 0, width, strip_height);
        x += width;
    }
    if (locked) {
        LockWindowUpdate(nullptr);
        Update();
    }
    report_strip();
}

void TFPPages::report_strip()
{
    // In the top-level window's pixels, once for every change: "tab strip:
    // left right caption" for each shown tab and "tab arrows: left right"
    // while the arrows show (the desktop tests find them there).
    if (!HandleAllocated() || !tab_strip->HandleAllocated())
        return;
    TControl* top = this;
    while (top->Parent())
        top = top->Parent();
    const auto client_x = [&](const TControl* control) {
        return tab_strip->ClientToScreen(TPoint(control->Left(), 0)).x - top->Left();
    };
    std::string layout;
    for (TFPTab* tab : tabs)
        if (tab->Visible())
            layout += "tab strip: " + std::to_string(client_x(tab)) + " " +
                      std::to_string(client_x(tab) + tab->Width()) + " " + tab->caption.str() + "\n";
    if (scroll_left->Visible())
        layout += "tab arrows: " + std::to_string(client_x(scroll_left)) + " " +
                  std::to_string(client_x(scroll_right) + scroll_right->Width()) + "\n";
    // layout_strip calls this on each run; an unchanged text is not printed again.
    if (layout == reported_strip_)
        return;
    reported_strip_ = layout;
    debug_print(AnsiString(layout.c_str()));
}

void TFPPages::scroll_tabs(int steps)
{
    // The inner max keeps the upper bound at 0 when there are no tabs, as std::clamp needs a lower
    // bound that does not exceed the upper. layout_strip may then move the first tab back if room
    // is left at the end.
    first_shown_tab = std::clamp(first_shown_tab + steps, 0, std::max(0, tabs.size() - 1));
    layout_strip();
}

void TFPPages::show_tab_in_strip(TFPTab* tab)
{
    const int index = tabs.index_of(tab);
    if (index < 0)
        return;
    if (index < first_shown_tab) {
        first_shown_tab = index;
    } else {
        int left = 0, right = 0;
        tab_room(left, right);
        // Room for the arrows is taken off even if they turn out not to be needed; layout_strip
        // then sets the first tab back to 0.
        right -= 2 * TTabScrollButton::width;
        // The first shown tab moves on until the tab ends inside the room.
        const auto width_from = [&](int first) {
            int width = 0;
            for (int i = first; i <= index; ++i)
                width += tab_width(tabs[i]);
            return width;
        };
        // With tabs of 100 in 250 pixels, showing tab 3 from a first tab of 0 tries widths of 400,
        // 300 and 200, so the first becomes 2.
        while (first_shown_tab < index && width_from(first_shown_tab) > right - left)
            ++first_shown_tab;
    }
    layout_strip();
}

void TFPPages::layout_pages()
{
    const bool strip_shown = (ui_shown || show_tabs_always) && tab_visible != 0;
    tab_strip->SetVisible(strip_shown);
    const int top = strip_shown ? tab_strip->Height() : 0;
    const int height = ClientHeight() - top;
    int left = 0, right = ClientWidth();
    for (TFPPanel2* panel : panels) {
        // hide_ui() leaves just the panels with show_always, and a panel whose visible flag is off
        // stays hidden either way.
        const bool shown = (ui_shown || panel->show_always) && panel->visible;
        panel->SetVisible(shown);
        if (!shown) continue;
        if (panel->side == 1) {
            sgui::set_bounds_if_changed(panel, left, top, panel->Width(), height);
            left += panel->Width();
        } else {
            right -= panel->Width();
            sgui::set_bounds_if_changed(panel, right, top, panel->Width(), height);
        }
    }
    // Just the active control is sized; another gets its bounds when activate_tab picks it. In
    // 1000 pixels with 200 of panels on the left and 150 on the right, it spans 200 to 850.
    if (active_tab && active_tab->control)
        sgui::set_bounds_if_changed(active_tab->control, left, top, right - left, height);
}

// Can be replaced: an empty function, or one that returns null, opens no layout page. The page is
// made without an owner because the tab set sees to its deletion.
std::function<TControl*()> layout_page_factory = [] { return static_cast<TControl*>(new TLayoutCtrl(nullptr)); };

void TFPPages::open_page(int page_id)
{
    if (find_page_tab(page_id) >= 0) return;
    if (page_id == start_page_id) {
        auto* page = new TStartCtrl(nullptr);
        add_page_tab(english_ui_flag ? "start" : "スタート", page, page_id);
        page->on_resized();
    } else if (page_id == layout_page_id && layout_page_factory) {
        if (TControl* page = layout_page_factory())
            add_page_tab(english_ui_flag ? "layout" : "レイアウト", page, page_id);
    }
}

int TFPPages::find_page_tab(int page_id) const
{
    for (int i = 0; i < tabs.size(); ++i)
        if (tabs[i]->page_id == page_id) return i;
    return -1;
}

int TFPPages::find_view_tab(const i_document_view* view) const
{
    for (int i = 0; i < tabs.size(); ++i)
        if (tabs[i]->view == view) return i;
    return -1;
}

int TFPPages::count_view_tabs() const
{
    int n = 0;
    for (TFPTab* tab : tabs) n += tab->view ? 1 : 0;
    return n;
}

void TFPPages::show_ui()
{
    ui_shown = true;
    layout_pages();
}

void TFPPages::hide_ui()
{
    ui_shown = false;
    layout_pages();
}

void TFPPages::save_layout(c_config_file* file, int window) const
{
    for (TFPPanel2* panel : panels) panel->save_layout(file, window);
    const AnsiString key = "main_form[" + AnsiString(window) + "].";
    file->set_int(key + "tab_visible", tab_visible);
    file->set_int(key + "show_tabs_always", show_tabs_always ? 1 : 0);
    // Stores the tab's position, or -1 when the start page is closed.
    file->set_int(key + "start", find_page_tab(start_page_id));
}

void TFPPages::load_layout(c_config_file* file, int window)
{
    debug_print("load");
    for (TFPPanel2* panel : panels) panel->load_layout(file, window);
    const AnsiString key = "main_form[" + AnsiString(window) + "].";
    tab_visible = file->get_int(key + "tab_visible", tab_visible);
    show_tabs_always = file->get_int(key + "show_tabs_always", show_tabs_always ? 1 : 0) != 0;
    const int start = file->get_int(key + "start", 0);
    // The page is reopened, but not at its old position: 0 to 99 opens it and -1 does not. Without
    // the key the default 0 opens it.
    if (start >= 0 && start <= 99) open_page(start_page_id);
    layout_strip();
    layout_pages();
    layout_panels();
}

void TFPPages::on_paint()
{
    // With tabs open nothing is painted here; refresh() also turns background erasing off then.
    if (tabs.size() > 0) return;
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(clBtnFace);
    Canvas()->FillRect(TRect(0, 0, Width(), Height()));
}

void TFPPages::on_resized()
{
    layout_strip();
    layout_panels();
    layout_pages();
}

}  // namespace paint
