#include "platform/vcl/popup_menu.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/core/debug_output.h"
#include "platform/core/screen_size.h"
#include "platform/user/message_queue.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"

namespace platform {

std::string popup_caption_text(const std::string& caption, char* hot_key)
{
    std::string shown;
    char key = 0;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&' && !key && static_cast<unsigned char>(caption[i]) < 0x80)
                key = char(std::toupper(static_cast<unsigned char>(caption[i])));
        }
        shown += caption[i];
    }
    if (hot_key)
        *hot_key = key;
    return shown;
}

namespace {

constexpr int item_height = 22, text_indent = 20, side_margin = 24, separator_height = 8;
// How long the pointer rests on an item with children before it opens, as
// desktop menus do.
constexpr UINT submenu_delay_ms = 350;
constexpr std::uintptr_t submenu_timer = 1;

struct popup_entry {
    TMenuItem* item;
    std::string text;
    char hot_key;
    bool separator;
    std::string shortcut = {};
    bool submenu = false;
};

// The visible items of a menu as a popup shows them; their captions go to
// the request when one is given.
std::vector<popup_entry> entries_of(TMenuItem* menu, popup_request* request)
{
    std::vector<popup_entry> entries;
    for (int i = 0; i < menu->Count(); ++i) {
        TMenuItem* item = menu->Items(i);
        if (!item->Visible)
            continue;
        popup_entry e{item, {}, 0, item->Caption.str() == "-"};
        if (!e.separator) {
            e.text = popup_caption_text(item->Caption.str(), &e.hot_key);
            if (item->ShortCut && menu_shortcut_namer)
                e.shortcut = menu_shortcut_namer(item->ShortCut);
            e.submenu = item->Count() > 0;
        }
        if (request)
            request->captions.push_back(item->Caption.str());
        entries.push_back(std::move(e));
    }
    return entries;
}

// Why a popup closed without a choice.
enum class popup_end {
    open,
    cancelled,  // a click elsewhere, another window took over: every level closes
    one_level,  // Escape or the left arrow in a submenu: its parent stays
    to_parent,  // the pointer went back over the parent's other items
};

// Our own popup window: a borderless, topmost form holding the capture and
// the pointer grab while it runs. A submenu is a popup of its own, opened
// beside its item while its parent stays open, as desktop menus cascade.
class popup_window : public TForm {
public:
    popup_window(std::vector<popup_entry> entries, menu_bar_link* bar, popup_window* parent = nullptr,
                 int opened_from = -1)
        : TForm(nullptr), entries_(std::move(entries)), bar_(bar), parent_(parent), opened_from_(opened_from)
    {
        SetCaption("popup menu");
        BorderStyle = bsNone;
        FormStyle = fsStayOnTop;
        KeyPreview = true;
    }

    int chosen = -1;
    // The item chosen here or in a submenu.
    TMenuItem* chosen_item = nullptr;
    popup_end ended = popup_end::open;

    // Shows the popup and holds the pointer until it closes; mrOk when an
    // item was chosen.
    int run(backend* b)
    {
        HandleNeeded();
        struct holding {
            popup_window& w;
            backend* b;
            holding(popup_window& w, backend* b) : w(w), b(b) {}
            ~holding()
            {
                if (GetCapture() == w.Handle())
                    ReleaseCapture();
                b->grab_pointer(window_surface_id(w.Handle()), false);
                if (w.parent_)
                    w.parent_->hold_pointer();
            }
        };
        backend_ = b;
        OnShow = [this](TObject*) { hold_pointer(); };
        int result;
        {
            holding hold(*this, b);
            result = ShowModal();
        }
        if (HandleAllocated())
            KillTimer(Handle(), submenu_timer);
        if (result != mrOk && ended == popup_end::open)
            ended = popup_end::cancelled;
        return result;
    }

    void place(int x, int y)
    {
        int width = 80, height = 4;
        for (const popup_entry& e : entries_) {
            int shortcut = e.shortcut.empty() ? 0 : Canvas()->TextWidth(e.shortcut.c_str()) + side_margin;
            width = std::max(width, Canvas()->TextWidth(e.text.c_str()) + shortcut + text_indent + side_margin);
            height += e.separator ? separator_height : item_height;
        }
        screen_extent screen = screen_size();
        // Kept on the screen: flipped to the left or above the point when it
        // would run off the edge.
        if (x + width > screen.width)
            x = std::max(0, x - width);
        if (y + height > screen.height)
            y = std::max(0, y - height);
        SetBounds(x, y, width, height);
        report_layout();
    }

protected:
    void CreateParams(window_create& params) override
    {
        TForm::CreateParams(params);
        params.style.popup = true;
    }
    void Paint() override
    {
        TCanvas* c = Canvas();
        c->Brush()->SetColor(clWindow);
        c->Pen()->SetColor(clBtnShadow);
        c->Rectangle(0, 0, Width(), Height());
        int y = 2;
        c->Brush()->SetStyle(bsClear);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const popup_entry& e = entries_[i];
            if (e.separator) {
                c->Pen()->SetColor(clBtnShadow);
                c->MoveTo(4, y + separator_height / 2);
                c->LineTo(Width() - 4, y + separator_height / 2);
                y += separator_height;
                continue;
            }
            if (int(i) == hot_) {
                c->Brush()->SetStyle(bsSolid);
                c->Brush()->SetColor(clHighlight);
                c->FillRect(TRect(2, y, Width() - 2, y + item_height));
                c->Brush()->SetStyle(bsClear);
            }
            c->Font()->SetColor(!e.item->Enabled ? clGrayText : int(i) == hot_ ? clHighlightText : clWindowText);
            const int text_y = y + (item_height - c->TextHeight("Ag")) / 2;
            c->TextOut(text_indent, text_y, e.text.c_str());
            if (!e.shortcut.empty())
                c->TextOut(Width() - side_margin - c->TextWidth(e.shortcut.c_str()), text_y, e.shortcut.c_str());
            if (e.submenu)
                c->TextOut(Width() - 14, text_y, ">");
            if (e.item->Checked) {
                c->Pen()->SetColor(c->Font()->Color());
                c->MoveTo(6, y + 11);
                c->LineTo(9, y + 14);
                c->LineTo(14, y + 7);
            }
            y += item_height;
        }
    }
    void Dispatch(TMessage& m) override
    {
        switch (m.Msg) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            if (m.Msg == WM_MOUSEMOVE && switched_to_bar(short(LOWORD(m.LParam)), short(HIWORD(m.LParam))))
                return;
            if (m.Msg == WM_MOUSEMOVE && back_over_parent(short(LOWORD(m.LParam)), short(HIWORD(m.LParam)), false))
                return;
            int index = entry_at(short(LOWORD(m.LParam)), short(HIWORD(m.LParam)));
            if (index != hot_) {
                hot_ = index;
                Invalidate();
                KillTimer(Handle(), submenu_timer);
                if (index >= 0 && entries_[std::size_t(index)].submenu)
                    SetTimer(Handle(), submenu_timer, submenu_delay_ms, nullptr);
            }
            if (m.Msg != WM_MOUSEMOVE && index >= 0)
                choose(index);
            return;
        }
        case WM_TIMER:
            if (m.WParam != submenu_timer) {
                TForm::Dispatch(m);
                return;
            }
            KillTimer(Handle(), submenu_timer);
            if (hot_ >= 0 && entries_[std::size_t(hot_)].submenu && ModalResult == mrNone)
                choose(hot_);
            return;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            int x = short(LOWORD(m.LParam)), y = short(HIWORD(m.LParam));
            if ((x < 0 || y < 0 || x >= Width() || y >= Height()) && !switched_to_bar(x, y) &&
                !back_over_parent(x, y, true))
                ModalResult = mrCancel;
            return;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            key(unsigned(m.WParam));
            return;
        case WM_ACTIVATE:
            // An open submenu takes the activation and the capture; the
            // parent stays open under it.
            if (LOWORD(m.WParam) == WA_INACTIVE && ModalResult == mrNone && !child_)
                ModalResult = mrCancel;
            TForm::Dispatch(m);
            return;
        case WM_CAPTURECHANGED:
            if (ModalResult == mrNone && Visible() && !child_)
                ModalResult = mrCancel;
            return;
        default:
            TForm::Dispatch(m);
        }
    }

private:
    // The rows as placed on the screen, to the debug output (the desktop
    // tests find the items there): "popup item: left top right bottom
    // enabled caption".
    void report_layout() const
    {
        int top = 2;
        for (const popup_entry& e : entries_) {
            const int h = e.separator ? separator_height : item_height;
            if (!e.separator) {
                const std::string line = "popup item: " + std::to_string(Left()) + " " + std::to_string(Top() + top) +
                                         " " + std::to_string(Left() + Width()) + " " +
                                         std::to_string(Top() + top + h) + " " + (e.item->Enabled ? "1 " : "0 ") +
                                         e.text;
                OutputDebugStringA(line.c_str());
            }
            top += h;
        }
    }
    // Whether the point (client pixels) lies on another menu of the bar the
    // popup came from; if so the popup closes to let that one open.
    // Whether the point (client pixels) lies over one of the popups this
    // submenu came from, away from the item that opened it (or anywhere on
    // them, for a press): the submenu closes and its parent takes the
    // pointer again.
    bool back_over_parent(int x, int y, bool anywhere)
    {
        if (!parent_ || (x >= 0 && y >= 0 && x < Width() && y < Height()))
            return false;
        const TPoint at = ClientToScreen(TPoint(x, y));
        for (popup_window* p = parent_; p; p = p->parent_) {
            const TPoint there = p->ScreenToClient(at);
            if (there.x < 0 || there.y < 0 || there.x >= p->Width() || there.y >= p->Height())
                continue;
            if (!anywhere && p == parent_ && p->entry_at(there.x, there.y) == opened_from_)
                return false;
            ended = popup_end::to_parent;
            ModalResult = mrCancel;
            return true;
        }
        return false;
    }
    bool switched_to_bar(int x, int y)
    {
        if (!bar_ || !bar_->index_at || (x >= 0 && y >= 0 && x < Width() && y < Height()))
            return false;
        const TPoint at = ClientToScreen(TPoint(x, y));
        const int index = bar_->index_at(at.x, at.y);
        if (index < 0 || index == bar_->open_index)
            return false;
        bar_->switch_to = index;
        ModalResult = mrCancel;
        return true;
    }
public:
    // The top of an entry's row in the window's client pixels.
    int entry_top(int index) const
    {
        int top = 2;
        for (int i = 0; i < index && i < int(entries_.size()); ++i)
            top += entries_[std::size_t(i)].separator ? separator_height : item_height;
        return top;
    }

private:
    int entry_at(int x, int y) const
    {
        if (x < 0 || x >= Width())
            return -1;
        int top = 2;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            int h = entries_[i].separator ? separator_height : item_height;
            if (y >= top && y < top + h)
                return entries_[i].separator || !entries_[i].item->Enabled ? -1 : int(i);
            top += h;
        }
        return -1;
    }
    void choose(int index)
    {
        if (entries_[std::size_t(index)].submenu && backend_) {
            open_submenu(index);
            return;
        }
        chosen = index;
        chosen_item = entries_[std::size_t(index)].item;
        ModalResult = mrOk;
    }
    void hold_pointer()
    {
        if (!HandleAllocated() || !backend_)
            return;
        SetCapture(Handle());
        backend_->grab_pointer(window_surface_id(Handle()), true);
    }
    // Opens the item's submenu beside its row and runs it; this popup stays
    // open and takes the pointer back when it closes without a choice.
    void open_submenu(int index)
    {
        KillTimer(Handle(), submenu_timer);
        TMenuItem* item = entries_[std::size_t(index)].item;
        open_menu_item(item);
        std::vector<popup_entry> entries = entries_of(item, nullptr);
        if (entries.empty())
            return;
        popup_window child(std::move(entries), bar_, this, index);
        child.place(Left() + Width() - 2, Top() + entry_top(index) - 2);
        child_ = &child;
        const int result = child.run(backend_);
        child_ = nullptr;
        if (result == mrOk && child.chosen_item) {
            chosen = index;
            chosen_item = child.chosen_item;
            ModalResult = mrOk;
        } else if (child.ended == popup_end::cancelled) {
            ModalResult = mrCancel;
        } else if (child.ended == popup_end::to_parent) {
            hot_ = -1;
            Invalidate();
        }
    }
    void step(int direction)
    {
        const int n = int(entries_.size());
        for (int k = 1; k <= n; ++k) {
            int i = ((hot_ < 0 ? (direction > 0 ? -1 : 0) : hot_) + direction * k + n * 2) % n;
            if (!entries_[std::size_t(i)].separator && entries_[std::size_t(i)].item->Enabled) {
                hot_ = i;
                Invalidate();
                return;
            }
        }
    }
    void key(unsigned vk)
    {
        if (parent_ && (vk == VK_ESCAPE || vk == VK_LEFT)) {
            ended = popup_end::one_level;
            ModalResult = mrCancel;
        } else if (vk == VK_ESCAPE || vk == VK_MENU) {
            ModalResult = mrCancel;
        } else if (vk == VK_RETURN || vk == VK_SPACE) {
            if (hot_ >= 0)
                choose(hot_);
        } else if (vk == VK_DOWN || vk == VK_UP) {
            step(vk == VK_DOWN ? 1 : -1);
        } else if (vk == VK_RIGHT && hot_ >= 0 && entries_[std::size_t(hot_)].submenu) {
            choose(hot_);
        } else if ((vk == VK_LEFT || vk == VK_RIGHT) && bar_ && bar_->count > 1) {
            // The neighbouring menu of the bar, round the ends.
            bar_->switch_to = (bar_->open_index + (vk == VK_RIGHT ? 1 : bar_->count - 1)) % bar_->count;
            ModalResult = mrCancel;
        } else {
            for (std::size_t i = 0; i < entries_.size(); ++i)
                if (entries_[i].hot_key && unsigned(entries_[i].hot_key) == vk && entries_[i].item->Enabled) {
                    choose(int(i));
                    return;
                }
        }
    }

    std::vector<popup_entry> entries_;
    menu_bar_link* bar_;
    popup_window* parent_;
    // The parent's entry this submenu belongs to.
    int opened_from_;
    // The open submenu, null when none.
    popup_window* child_ = nullptr;
    backend* backend_ = nullptr;
    int hot_ = -1;
};

}  // namespace

TMenuItem* track_popup_menu(TMenuItem* menu, int x, int y, menu_bar_link* bar)
{
    if (!menu)
        return nullptr;
    popup_request request;
    request.x = x;
    request.y = y;
    std::vector<popup_entry> entries = entries_of(menu, &request);
    backend* b = current_backend();
    if (!b)
        return nullptr;
    int answer = -1;
    if (b->answer_popup(request, answer)) {
        if (answer < 0 || answer >= int(entries.size()) || entries[std::size_t(answer)].separator ||
            !entries[std::size_t(answer)].item->Enabled)
            return nullptr;
        return entries[std::size_t(answer)].item;
    }
    if (entries.empty())
        return nullptr;
    popup_window window(entries, bar);
    window.place(x, y);
    const int result = window.run(b);
    if (bar && result == mrOk && window.chosen >= 0) {
        bar->chosen_right = window.Left() + window.Width();
        bar->chosen_top = window.Top() + window.entry_top(window.chosen);
    }
    return result == mrOk ? window.chosen_item : nullptr;
}

}  // namespace platform

namespace {

// Clicks chosen in a popup, waiting for the message loop: a message to the
// dispatch window carries the serial number of the entry.
constexpr UINT WM_POPUP_CLICK = WM_USER + 0x2C1;

struct pending_click {
    TPopupMenu* menu;
    TMenuItem* item;
};

std::map<WPARAM, pending_click>& pending()
{
    static std::map<WPARAM, pending_click> clicks;
    return clicks;
}

HWND dispatch_window()
{
    // A handle can outlive its window and name a newer one (the window
    // system is reset between runs): the window is known by its marker.
    static HWND window = nullptr;
    static int marker = 0;
    if (!IsWindow(window) || get_window_user_data(window) != &marker) {
        window_create create;
        create.class_name = "TPUtilWindow";
        create.user_data = &marker;
        create.proc = [](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
            if (message != WM_POPUP_CLICK)
                return DefWindowProcA(hwnd, message, wparam, lparam);
            auto it = pending().find(wparam);
            if (it == pending().end())
                return 0;
            TMenuItem* item = it->second.item;
            pending().erase(it);
            item->Click();
            return 0;
        };
        window = create_window(create);
    }
    return window;
}

}  // namespace

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), Items(new TMenuItem(nullptr)) {}

TPopupMenu::~TPopupMenu()
{
    for (auto it = pending().begin(); it != pending().end();)
        it = it->second.menu == this ? pending().erase(it) : std::next(it);
    delete Items;
}

void TPopupMenu::Popup(int x, int y)
{
    if (OnPopup)
        OnPopup(this);
    TMenuItem* chosen = platform::track_popup_menu(Items, x, y);
    if (!chosen)
        return;
    static WPARAM serial = 0;
    pending()[++serial] = pending_click{this, chosen};
    PostMessageA(dispatch_window(), WM_POPUP_CLICK, serial, 0);
}
