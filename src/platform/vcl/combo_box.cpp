/*
 * Adds a list of items and a drop-down button to the edit control. The text is the one record of
 * the choice: no index is stored, and ItemIndex finds it by comparing the text with the items.
 * Choices by mouse, arrow keys or typed letter go through choose, which reports a change, while
 * SetItemIndex sets the text quietly. The list itself runs as a popup menu whose items carry their
 * index in Tag.
 */
#include "platform/vcl/combo_box.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/vcl/menus.h"
#include "platform/vcl/popup_menu.h"

namespace {

// Shared by text_area, Paint and MouseDown, so that the text, the drawn button and the clickable
// strip agree.
constexpr int button_width = 17;

// A caption shown as it stands (no hot-key marks).
AnsiString literal_caption(const AnsiString& text)
{
    std::string out;
    for (char ch : text.str()) {
        out += ch;
        // A menu takes a single & as a hot-key mark, so "A & B" is passed as "A && B".
        if (ch == '&')
            out += '&';
    }
    return AnsiString(out);
}

}  // namespace

TComboBox::TComboBox(TComponent* owner) : TCustomEdit(owner)
{
    class_name_ = "TComboBox";
    width_ = 145;
    height_ = 21;
    code_changes_notify_ = false;
}

void TComboBox::SetItemsText(const AnsiString& text) { items_.SetText(text); }

void TComboBox::SetStyle(TComboBoxStyle style)
{
    style_ = style;
    ReadOnly = style == csDropDownList;
    Invalidate();
}

// The comparison is exact, and with duplicate items the first one is returned even if the user
// picked a later one.
int TComboBox::ItemIndex() const
{
    for (int i = 0; i < items_.Count(); ++i)
        if (items_[i].str() == text_)
            return i;
    return -1;
}

void TComboBox::SetItemIndex(int index)
{
    set_text(index >= 0 && index < items_.Count() ? items_[index].str() : std::string(), false);
    if (style_ != csDropDownList)
        SelectAll();
}

void TComboBox::choose(int index)
{
    if (index < 0 || index >= items_.Count())
        return;
    set_text(items_[index].str(), true);
    if (style_ != csDropDownList)
        SelectAll();
}

bool TComboBox::DropDown()
{
    // The owner may fill the items as the list opens.
    if (OnDropDown && enabled_)
        OnDropDown(this);
    // Tested after OnDropDown, which may have filled an empty list or disabled the box.
    if (items_.Count() == 0 || !enabled_)
        return false;
    auto menu = std::make_unique<TMenuItem>(nullptr);
    for (int i = 0; i < items_.Count(); ++i) {
        auto* item = new TMenuItem(nullptr);
        item->Caption = literal_caption(items_[i]);
        item->Tag = i;
        item->Checked = i == ItemIndex();
        menu->Add(item);
    }
    const TPoint below = ClientToScreen(TPoint(0, height_));
    TMenuItem* chosen = platform::track_popup_menu(menu.get(), below.x, below.y);
    if (!chosen)
        return false;
    // The chosen item belongs to menu, which is freed on return, so its index is read here.
    choose(chosen->Tag);
    return true;
}

TRect TComboBox::text_area() const
{
    TRect r = TCustomEdit::text_area();
    // At the default width of 145 the text ends at 145 - 2 - 17 - 1 = 125. In a very narrow box
    // the area shrinks to zero width instead of turning negative.
    r.Right = std::max(r.Left, width_ - 2 - button_width - 1);
    return r;
}

void TComboBox::Paint()
{
    TCustomEdit::Paint();
    TCanvas* c = Canvas();
    const TRect button(width_ - 2 - button_width, 2, width_ - 2, height_ - 2);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(button);
    c->Pen()->SetColor(clBtnHighlight);
    c->MoveTo(button.Left, button.Bottom - 1);
    c->LineTo(button.Left, button.Top);
    c->LineTo(button.Right - 1, button.Top);
    c->Pen()->SetColor(clBtnShadow);
    c->LineTo(button.Right - 1, button.Bottom - 1);
    c->LineTo(button.Left, button.Bottom - 1);
    // The arrow: a small triangle pointing down.
    const int cx = (button.Left + button.Right) / 2, cy = (button.Top + button.Bottom) / 2 - 1;
    c->Pen()->SetColor(enabled_ ? TColor(clBtnText) : TColor(clGrayText));
    // LineTo leaves out the end pixel, so the four rows are 7, 5, 3 and 1 pixels wide.
    for (int i = 0; i < 4; ++i) {
        c->MoveTo(cx - 3 + i, cy + i);
        c->LineTo(cx + 4 - i, cy + i);
    }
}

void TComboBox::KeyDown(WORD& key, TShiftState shift)
{
    if (key == VK_DOWN && shift.Contains(ssAlt)) {
        key = 0;
        DropDown();
        return;
    }
    if ((key == VK_UP || key == VK_DOWN) && items_.Count() > 0) {
        const int current = ItemIndex();
        // With no match current is -1, and both keys lead to item 0. At either end next equals
        // current, so no change is reported.
        const int next = key == VK_UP ? std::max(0, current - 1) : std::min(items_.Count() - 1, current + 1);
        // A zero key tells the callers that it was used up.
        key = 0;
        if (next != current)
            choose(next);
        return;
    }
    TCustomEdit::KeyDown(key, shift);
}

void TComboBox::KeyPress(char& key)
{
    if (style_ == csDropDownList) {
        // A typed letter picks the next item that starts with it.
        const unsigned char ch = static_cast<unsigned char>(key);
        if (ch >= 0x20 && ch < 0x7F && items_.Count() > 0) {
            const int current = ItemIndex();
            for (int step = 1; step <= items_.Count(); ++step) {
                // Starts after the current item and wraps round. With five items and current = 2
                // it tries 3, 4, 0, 1 and then 2 itself; adding the count keeps the sum from going
                // negative when current is -1.
                const int i = (current + step + items_.Count()) % items_.Count();
                const std::string& s = items_[i].str();
                if (!s.empty() && std::tolower(static_cast<unsigned char>(s[0])) == std::tolower(ch)) {
                    choose(i);
                    break;
                }
            }
        }
        // Cleared even when nothing matched, as this style takes no typing.
        key = 0;
        return;
    }
    TCustomEdit::KeyPress(key);
}

void TComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // In the list style a press anywhere opens the list; otherwise the press must be on the button
    // strip at the right.
    if (button == mbLeft && (style_ == csDropDownList || x >= width_ - 2 - button_width)) {
        if (CanFocus() && !Focused())
            SetFocus();
        DropDown();
        return;
    }
    TCustomEdit::MouseDown(button, shift, x, y);
}
