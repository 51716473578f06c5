/*
 * Draws a flat field showing the current text and, on a left press inside it, opens a menu of
 * choices below it; a second control opens a menu it has been handed, at its right edge. A picked
 * item runs its OnClick, which calls choose: text and value are set, the field repaints, then
 * on_change and on_select run. The setters change the same pair without those calls. The item list
 * holds plain pointers into the menu, so both are replaced together.
 */
#include "ui/menu_list.h"

#include "foundation/settings/settings_registry.h"
#include "platform/core/ui_colors.h"
#include "ui/gdi_utils.h"

namespace sgui {

namespace {

std::unique_ptr<TPopupMenu> new_choice_menu()
{
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    // Captions are shown as they stand: no hot keys are added to them.
    menu->AutoHotkeys = maManual;
    return menu;
}

const TColor disabled_grey = TColor(RGB(128, 128, 128));

}  // namespace

TMenuList::TMenuList(TComponent* owner) : TWinControl2(owner), menu(new_choice_menu())
{
    focus_on_click = false;
    font_size = get_ui_int("menu_list_font_size", 9);
    font_name = get_ui_string("menu_list_font_name", "MSゴシック");
    SetHeight(get_ui_int("menu_list_height", 20));
}

TMenuList::~TMenuList() = default;

TMenuItem* TMenuList::add_item(const AnsiString& caption, int tag)
{
    auto* item = new TMenuItem(nullptr);
    item->Caption = caption;
    item->Tag = tag;
    // The click reads what it needs before anything runs that may rebuild
    // the menu and delete this item.
    item->OnClick = [this](TObject* sender) {
        auto* chosen = static_cast<TMenuItem*>(sender);
        TMenuList* list = this;
        list->choose(chosen->Caption, chosen->Tag);
    };
    menu->Items->Add(item);
    items.push_back(item);
    return item;
}

void TMenuList::clear_items()
{
    // The move leaves menu null only until the next statement. Outside a choice, that assignment
    // destroys the old menu at once, so the list of its items must be emptied too.
    if (choosing_ > 0)
        retired_.push_back(std::move(menu));
    menu = new_choice_menu();
    items = ptrvector<TMenuItem>();
}

void TMenuList::choose(const AnsiString& caption, int tag)
{
    // A count, not a flag, since a handler may cause another choice. The guard runs on every way
    // out, exceptions included: an inner exit takes 2 to 1 and keeps the retired menus, the outer
    // one reaches 0 and frees them.
    ++choosing_;
    struct leave {
        TMenuList* list;
        ~leave()
        {
            if (--list->choosing_ == 0) list->retired_.clear();
        }
    } guard{this};
    // Both fields are set before the handlers run, so these read the new choice.
    text = caption;
    value = tag;
    repaint_now();
    if (on_change) on_change(this);
    on_select();
}

void TMenuList::repaint_now()
{
    if (HandleAllocated()) Repaint();
}

void TMenuList::set_text(const AnsiString& new_text)
{
    if (new_text == text) return;
    text = new_text;
    // Searching from the end lets the last duplicate win: with "A"=1, "B"=2, "A"=3, the text "A"
    // gives 3. The index is signed so that an empty list starts at -1 and skips the loop.
    for (int i = items.size() - 1; i >= 0; --i)
        if (items[static_cast<unsigned>(i)]->Caption == text) {
            value = items[static_cast<unsigned>(i)]->Tag;
            break;
        }
    repaint_now();
}

void TMenuList::set_value(int new_value)
{
    if (new_value == value) return;
    value = new_value;
    for (TMenuItem* item : items)
        if (item->Tag == value) {
            text = item->Caption;
            break;
        }
    repaint_now();
}

void TMenuList::on_paint()
{
    TCanvas* canvas = Canvas();
    const bool enabled = Enabled();
    canvas->Font()->SetSize(font_size);
    canvas->Font()->SetName(font_name);
    canvas->Font()->SetColor(enabled ? font_color : disabled_grey);
    canvas->Pen()->SetColor(enabled ? clBlack : disabled_grey);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    canvas->RoundRect(0, 0, Width(), Height(), 2, 2);
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(4, 2, text);
}

void TMenuList::on_left_down(int x, int y, int)
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    for (TMenuItem* item : items) item->Checked = item->Caption == text;
    // The popup must get the pointer: whoever holds it lets go first.
    if (captured_window) {
        ReleaseCapture();
        captured_window = nullptr;
    }
    // The menu pointer is read only after this call, so an override may rebuild the list here. The
    // check marks were set before it and do not reach items it adds.
    before_popup();
    const TPoint at = ClientToScreen(TPoint(0, Height()));
    menu->Popup(at.x, at.y);
}

TPopupButton::TPopupButton(TComponent* owner) : TWinControl2(owner) { focus_on_click = false; }

void TPopupButton::on_paint()
{
    TCanvas* canvas = Canvas();
    const bool enabled = Enabled();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    canvas->Pen()->SetColor(enabled ? clBlack : disabled_grey);
    canvas->RoundRect(0, 0, Width(), Height(), 2, 2);
    const TColor ink = enabled ? clBlack : TColor(RGB(192, 192, 192));
    canvas->Brush()->SetColor(ink);
    canvas->Pen()->SetColor(ink);
    // A triangle pointing right: at 20 by 20 its corners are (5,3), (5,16) and (16,10).
    const TPoint corners[3] = {TPoint(5, 3), TPoint(5, Height() - 4), TPoint(Width() - 4, Height() / 2)};
    draw_polygon(canvas, corners, 2);
}

void TPopupButton::on_left_down(int x, int y, int)
{
    if (!menu || x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    const TPoint at = ClientToScreen(TPoint(Width(), 0));
    menu->Popup(at.x, at.y);
}

}  // namespace sgui
