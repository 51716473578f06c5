/*
 * Draws a form's menu strip from the live items of a main menu and runs the menus opened from it.
 * Caption positions are not stored: item_rect measures them anew, and painting, hit testing and
 * popup placement all ask it, so they agree. A left press goes through MouseDown to open, which
 * calls run_menu until that returns a negative index. Indices count visible items only, so they
 * shift when an item is hidden or shown.
 */
#include "platform/vcl/menu_bar.h"

#include <string>

#include "platform/core/debug_output.h"
#include "platform/vcl/popup_menu.h"

namespace {

constexpr int caption_padding = 8;

}  // namespace

TMenuBar::TMenuBar(TWinControl* owner, TMainMenu* menu) : TCustomControl(owner), menu_(menu)
{
    SetHeight(bar_height);
    SetParent(owner);
    owner->AlignControls();
}

TMenuBar::~TMenuBar()
{
    // The form's client takes the strip back.
    if (TWinControl* form = Parent(); form && !form->Destroying()) {
        // Detached before aligning, so that the form lays out its children without the strip. A
        // form that is itself being destroyed is left alone.
        SetParent(nullptr);
        form->AlignControls();
    }
}

void TMenuBar::VisibleChanged()
{
    if (Parent())
        Parent()->AlignControls();
}

int TMenuBar::item_count() const
{
    int count = 0;
    for (int i = 0; i < menu_->Items->Count(); ++i)
        count += menu_->Items->Items(i)->Visible ? 1 : 0;
    return count;
}

TMenuItem* TMenuBar::item(int index) const
{
    for (int i = 0; i < menu_->Items->Count(); ++i) {
        TMenuItem* it = menu_->Items->Items(i);
        // index drops only on visible items: with the first of three hidden, index 1 finds the
        // third. A negative or too large index ends in null.
        if (it->Visible && index-- == 0)
            return it;
    }
    return nullptr;
}

TRect TMenuBar::item_rect(int index)
{
    // Captions lie side by side with padding on both sides: text widths of 30 and 40 give 0 to 46
    // and 46 to 102. An index out of range gives an empty rectangle.
    int left = 0;
    for (int i = 0; i < item_count(); ++i) {
        const std::string text = platform::popup_caption_text(item(i)->Caption.str());
        const int width = Canvas()->TextWidth(text.c_str()) + 2 * caption_padding;
        if (i == index)
            return TRect(left, 0, left + width, Height());
        left += width;
    }
    return TRect();
}

void TMenuBar::report_layout()
{
    // In the top-level window's pixels (the bar's strip included): "menu bar: left top right
    // bottom caption", once for every change of the layout.
    TControl* top = this;
    while (top->Parent())
        top = top->Parent();
    const TPoint origin(top->Left(), top->Top());
    std::string layout;
    for (int i = 0; i < item_count(); ++i) {
        const TRect r = item_rect(i);
        const TPoint at = ClientToScreen(TPoint(r.Left, r.Top));
        const int left = at.x - origin.x, y = at.y - origin.y;
        layout += "menu bar: " + std::to_string(left) + " " + std::to_string(y) + " " +
                  std::to_string(left + r.Width()) + " " + std::to_string(y + r.Height()) + " " +
                  platform::popup_caption_text(item(i)->Caption.str()) + "\n";
    }
    // Paint calls this each time, so the last text is kept and an unchanged layout is not written
    // again.
    if (layout == reported_layout_)
        return;
    reported_layout_ = layout;
    OutputDebugStringA(layout.c_str());
}

void TMenuBar::Paint()
{
    report_layout();
    TCanvas* c = Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(TRect(0, 0, Width(), Height()));
    c->Brush()->SetStyle(bsClear);
    for (int i = 0; i < item_count(); ++i) {
        const TRect r = item_rect(i);
        const std::string caption = item(i)->Caption.str();
        const std::string text = platform::popup_caption_text(caption);
        c->Font()->SetColor(item(i)->Enabled ? clWindowText : clGrayText);
        const int y = (Height() - c->TextHeight("Ag")) / 2;
        c->TextOut(r.Left + caption_padding, y, text.c_str());
        // The hot key's letter is underlined.
        const std::size_t mark = caption.find('&');
        // A mark at the very end has no letter to underline, and "&&" stands for a plain
        // ampersand.
        if (mark != std::string::npos && mark + 1 < caption.size() && caption[mark + 1] != '&') {
            // The line starts after the text before the mark: for "E&xit" it skips the width of
            // "E" and runs for the width of "x".
            const int x0 = r.Left + caption_padding + c->TextWidth(caption.substr(0, mark).c_str());
            const int x1 = x0 + c->TextWidth(caption.substr(mark + 1, 1).c_str());
            c->Pen()->SetColor(c->Font()->Color());
            c->MoveTo(x0, y + c->TextHeight("Ag"));
            c->LineTo(x1, y + c->TextHeight("Ag"));
        }
    }
}

void TMenuBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    for (int i = 0; i < item_count(); ++i)
        if (item_rect(i).Contains(TPoint(x, y))) {
            open(i);
            return;
        }
}

int TMenuBar::index_at_screen(int x, int y)
{
    const TPoint at = ScreenToClient(TPoint(x, y));
    for (int i = 0; i < item_count(); ++i)
        if (item_rect(i).Contains(at))
            return i;
    return -1;
}

void TMenuBar::open(int index)
{
    // A loop rather than a call from run_menu to itself, so sweeping along the bar does not deepen
    // the stack.
    while (index >= 0)
        index = run_menu(index);
}

int TMenuBar::run_menu(int index)
{
    TMenuItem* menu = item(index);
    if (!menu)
        return -1;
    const TRect r = item_rect(index);
    TPoint at = ClientToScreen(TPoint(r.Left, r.Bottom));
    platform::menu_bar_link bar;
    bar.index_at = [this](int x, int y) { return index_at_screen(x, y); };
    bar.count = item_count();
    bar.open_index = index;
    // Each chosen item with children opens as the next popup, beside the
    // chosen item's row.
    for (;;) {
        // Runs before the popup is built, as the handler may change the items it is to show.
        platform::open_menu_item(menu);
        TMenuItem* chosen = platform::track_popup_menu(menu, at.x, at.y, &bar);
        // Nothing was chosen: switch_to carries the index of the menu to open next, and a negative
        // one ends the loop in open.
        if (!chosen)
            return bar.switch_to;
        if (chosen->Count() == 0) {
            platform::click_menu_item(chosen);
            return -1;
        }
        menu = chosen;
        // The popup call left the chosen row's right and top edges in bar; two pixels back makes
        // the submenu overlap its parent slightly.
        at = TPoint(bar.chosen_right - 2, bar.chosen_top - 2);
    }
}
