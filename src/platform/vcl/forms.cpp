/*
 * Carries top-level windows through placing, showing, keyboard navigation, closing and deletion,
 * and runs the nested message loop of modal forms. Show places the form and lets SetVisible fire
 * the events and show the window; ShowModal first disables the other windows, then calls Show and
 * handles messages until a nonzero ModalResult is accepted by close_modal. Closing a modal form
 * therefore only sets the result, and the loop asks the close events. A stack shared by all forms
 * records which modal loop is innermost.
 */
#include "platform/vcl/forms.h"

#include <algorithm>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/core/keyboard_state.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/vcl/application.h"
#include "platform/vcl/drag_drop.h"
#include "platform/vcl/edit.h"
#include "platform/vcl/menu_bar.h"
#include "platform/vcl/std_controls.h"

namespace {

// The forms running their modal loops, innermost last.
std::vector<TForm*>& modal_forms()
{
    static std::vector<TForm*> forms;
    return forms;
}

// The windowed controls under parent, depth first in creation order.
void collect_windowed(TWinControl* parent, std::vector<TWinControl*>& out)
{
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i))) {
            out.push_back(w);
            collect_windowed(w, out);
        }
}

// Gives the first matching button in creation order that is visible and enabled, or null. A
// disabled default button thus gives way to a later one that also matches.
template <class Pick>
TButton* find_button(TWinControl* parent, Pick pick)
{
    std::vector<TWinControl*> all;
    collect_windowed(parent, all);
    for (TWinControl* w : all)
        if (auto* b = dynamic_cast<TButton*>(w); b && pick(b) && b->Visible() && b->Enabled())
            return b;
    return nullptr;
}

// Posted to a form by Release; the form deletes itself on it.
constexpr UINT CM_RELEASE = 0xB021;

}  // namespace

// ---- TForm ----

TForm::TForm(TComponent* owner) : TCustomControl(owner)
{
    class_name_ = "TForm";
    visible_ = false;
    width_ = 320;
    height_ = 240;
}

TForm::~TForm()
{
    if (OnDestroy)
        OnDestroy(this);
    // Without this the application would keep a pointer to a deleted form.
    if (Application && Application->MainForm == this)
        Application->MainForm = nullptr;
}

void TForm::CreateParams(window_create& params)
{
    TCustomControl::CreateParams(params);
    params.parent = nullptr;
    // The window is created hidden because SetVisible does the showing, after OnShow has run.
    params.visible = false;
    params.style.borderless = BorderStyle == bsNone;
    params.style.tool_window = BorderStyle == bsToolWindow || BorderStyle == bsSizeToolWin;
    params.style.resizable = BorderStyle == bsSizeable || BorderStyle == bsSizeToolWin;
    params.style.stay_on_top = FormStyle == fsStayOnTop;
    // The window's rectangle is the client; the menu bar's strip lies above it.
    params.top_inset = std::min(top_inset(), height_);
    params.bounds.top += params.top_inset;
}

int TForm::top_inset() const
{
    for (TControl* c : controls_)
        if (dynamic_cast<TMenuBar*>(c) && c->Visible())
            return c->Height();
    return 0;
}

void TForm::AlignControls()
{
    if (realigning_)
        return;
    const int inset = std::min(top_inset(), height_);
    // Only a changed inset moves the window. With top_ 100, height_ 240 and a 20 pixel bar, the
    // client goes to 120 and is 220 high.
    if (HandleAllocated() && platform::window_top_inset(Handle()) != inset) {
        // The form keeps its bounds: the client gives way to the strip.
        platform::set_window_top_inset(Handle(), inset);
        SetWindowPos(Handle(), nullptr, left_, top_ + inset, width_, height_ - inset, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The bar gets a negative top, such as -20 for a height of 20, which puts it above client row
    // 0. The loop walks a copy so that a change to controls_ during SetBounds cannot upset it.
    for (TControl* c : std::vector<TControl*>(controls_))
        if (dynamic_cast<TMenuBar*>(c) && c->Visible())
            c->SetBounds(0, -c->Height(), ClientWidth(), c->Height());
    TCustomControl::AlignControls();
}

namespace platform {
std::function<bool(TForm& form, int& left, int& top)> default_form_place;
}  // namespace platform

void TForm::place_for_showing()
{
    if (Position == poDefault || Position == poDefaultPosOnly) {
        // Placed once: later showings keep the place the user gave it.
        int left = Left(), top = Top();
        // The flag below is set even when there is no placement function or it declines, so only
        // the first showing asks.
        if (!placed_by_default_ && platform::default_form_place && platform::default_form_place(*this, left, top))
            SetBounds(left, top, width_, height_);
        placed_by_default_ = true;
        return;
    }
    if (Position != poScreenCenter && Position != poDesktopCenter)
        return;
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Worked out anew at each showing: a form 320 wide on a screen 1024 wide gets left 352.
    SetBounds((sw - width_) / 2, (sh - height_) / 2, width_, height_);
}

void TForm::set_owner_form(TForm* owner)
{
    platform::backend* b = platform::current_backend();
    if (!b || owner == this)
        return;
    b->set_owner(platform::window_surface_id(Handle()), owner ? platform::window_surface_id(owner->Handle()) : 0);
}

TForm* TForm::current_modal() { return modal_forms().empty() ? nullptr : modal_forms().back(); }

void TForm::select_next(bool forward)
{
    std::vector<TWinControl*> all, stops;
    collect_windowed(this, all);
    for (TWinControl* w : all)
        if (w->TabStop && w->CanFocus())
            stops.push_back(w);
    if (stops.empty())
        return;
    const HWND focus = GetFocus();
    int at = -1;
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (stops[i]->HandleAllocated() && stops[i]->Handle() == focus)
            at = int(i);
    const int n = int(stops.size());
    // Adding n - 1 steps back without going negative: with three stops, back from 0 gives 2, and
    // forward from 2 gives 0. When no stop has the focus, the move starts at the first or last
    // one.
    const int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    stops[std::size_t(next)]->SetFocus();
    if (auto* edit = dynamic_cast<TCustomEdit*>(stops[std::size_t(next)]))
        edit->SelectAll();
}

bool TForm::dialog_key(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || !HandleAllocated())
        return false;
    // Only keys aimed at this form or a control on it.
    HWND own = Handle();
    HWND w = msg.hwnd;
    while (w && w != own)
        w = GetParent(w);
    if (!w)
        return false;
    // Stays null when the key is aimed at the form itself; the memo casts below then give null
    // too, and the key is handled as a dialog key.
    TWinControl* focused = nullptr;
    std::vector<TWinControl*> all;
    collect_windowed(this, all);
    for (TWinControl* c : all)
        if (c->HandleAllocated() && c->Handle() == msg.hwnd)
            focused = c;
    switch (msg.wParam) {
    case VK_RETURN: {
        if (dynamic_cast<TMemo*>(focused))
            return false;
        TButton* button = find_button(this, [](TButton* b) { return b->Default(); });
        if (!button)
            return false;
        button->Click();
        return true;
    }
    case VK_ESCAPE: {
        TButton* button = find_button(this, [](TButton* b) { return b->Cancel; });
        if (!button)
            return false;
        button->Click();
        return true;
    }
    case VK_TAB:
        if (auto* memo = dynamic_cast<TMemo*>(focused); memo && memo->WantTabs)
            return false;
        // The 0x8000 bit of GetKeyState means the key is down, so holding Shift moves backward.
        select_next(!(GetKeyState(VK_SHIFT) & 0x8000));
        return true;
    default:
        return false;
    }
}

void TForm::Show()
{
    // Placing comes before showing, so the window does not appear at its old place and then jump.
    place_for_showing();
    SetVisible(true);
    if (HandleAllocated()) {
        BringWindowToTop(Handle());
        SetActiveWindow(Handle());
    }
}

void TForm::SetVisible(bool visible)
{
    // A form marked visible whose window is missing or hidden goes on and is shown again; a
    // repeated hide ends here.
    if (visible == visible_ && (!visible || (HandleAllocated() && IsWindowVisible(Handle()))))
        return;
    visible_ = visible;
    // Hiding a form that has no window only clears the flag: OnHide does not run.
    if (!visible && !HandleAllocated())
        return;
    HWND h = Handle();
    if (visible) {
        if (OnShow)
            OnShow(this);
        ShowWindow(h, SW_SHOW);
    } else {
        if (OnHide)
            OnHide(this);
        ShowWindow(h, SW_HIDE);
    }
    VisibleChanged();
}

// HandleAllocated is tested first so that the query does not call Handle on a form without a
// window.
bool TForm::Showing() const { return visible_ && HandleAllocated() && IsWindowVisible(const_cast<TForm*>(this)->Handle()); }

bool TForm::Active() const { return HandleAllocated() && GetActiveWindow() == const_cast<TForm*>(this)->Handle(); }

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

bool TForm::CloseQuery()
{
    bool can_close = true;
    if (OnCloseQuery)
        OnCloseQuery(this, can_close);
    return can_close;
}

void TForm::DoClose(TCloseAction& action)
{
    if (OnClose)
        OnClose(this, action);
}

void TForm::Close()
{
    if (modal_) {
        ModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    // This stands when OnClose is unset or leaves the action alone. For the main form, every
    // action except caNone ends the program.
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (Application && Application->MainForm == this)
        Application->Terminate();
    else if (action == caHide || action == caMinimize)
        Hide();
    else if (action == caFree)
        Release();
}

void TForm::Release()
{
    // Posting instead of deleting here lets a handler of this form call Release and still return
    // through a live object.
    PostMessageA(Handle(), CM_RELEASE, 0, 0);
}

// Asks the same events as Close, but only reports whether the loop may end. Even caFree deletes
// nothing here, since ShowModal still uses the form afterwards.
bool TForm::close_modal()
{
    if (!CloseQuery())
        return false;
    TCloseAction action = caHide;
    DoClose(action);
    return action != caNone;
}

int TForm::ShowModal()
{
    if (visible_ || modal_)
        throw Exception("Cannot make a visible window modal");
    if (!Application)
        throw Exception("no application");
    // A modal form ends any drag: its source's mouse goes to the form now
    // (a double click that opens a dialog leaves a drag pending).
    platform::cancel_drag();
    if (platform::backend* b = platform::current_backend()) {
        platform::modal_request request;
        request.kind = platform::modal_request::form;
        request.caption = caption_.str();
        int result = 0;
        // A backend that answers the request supplies the result at once: the form is not shown
        // and no window is disabled.
        if (b->answer_modal(request, result)) {
            ModalResult = result;
            return result;
        }
    }
    HWND previous = GetActiveWindow();
    place_for_showing();
    modal_ = true;
    modal_forms().push_back(this);
    ModalResult = mrNone;
    // The other windows take no input while the form runs.
    std::vector<HWND> disabled;
    HWND own = Handle();
    // Only windows enabled now are recorded. If form A has disabled the main window and opens form
    // B, B disables A alone, so ending B enables A while the main window waits for A to end.
    for (HWND top : platform::top_level_windows())
        if (top != own && IsWindowEnabled(top) && top != Application->Handle()) {
            EnableWindow(top, FALSE);
            disabled.push_back(top);
        }
    auto restore = [&] {
        // The others are enabled before the form hides, so that activation can pass to one of
        // them.
        for (HWND w : disabled)
            EnableWindow(w, TRUE);
        modal_ = false;
        auto& forms = modal_forms();
        forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
        if (HandleAllocated())
            Hide();
        // The window that was active may have been destroyed while the loop ran.
        if (IsWindow(previous))
            SetActiveWindow(previous);
    };
    // On the desktop the form is a dialog of the window that was active.
    if (platform::backend* b = platform::current_backend()) {
        HWND owner = previous;
        // Climbs from the active window to its topmost parent, as the owner has to be a top-level
        // window.
        while (owner && GetParent(owner))
            owner = GetParent(owner);
        b->set_owner(platform::window_surface_id(own), owner ? platform::window_surface_id(owner) : 0);
    }
    // Show is inside the try because an exception from OnShow must also enable the other windows
    // again and take the form off the stack.
    try {
        Show();
        // The first control in tab order takes the keys unless one on the
        // form already has them.
        bool child_focused = false;
        // Walks up from the focused window. Reaching the form counts only from a window below it,
        // so focus on the form itself still leads to select_next.
        for (HWND w = GetFocus(); w && !child_focused; w = GetParent(w))
            child_focused = w != GetFocus() && w == own;
        if (!child_focused)
            select_next(true);
        do {
            Application->HandleMessage();
            // Termination ends the loop without asking close_modal, so OnCloseQuery cannot hold it
            // up. Otherwise a refused close resets the result to mrNone and the loop goes on.
            if (Application->Terminated)
                ModalResult = mrCancel;
            else if (ModalResult != mrNone && !close_modal())
                ModalResult = mrNone;
        } while (ModalResult == mrNone);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return ModalResult;
}

void TForm::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

void TForm::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_CLOSE:
        // WM_CLOSE is not passed on, because its default handling destroys the window whatever
        // Close decided.
        Close();
        return;
    case WM_ACTIVATE:
        if (LOWORD(m.WParam) != WA_INACTIVE) {
            if (OnActivate)
                OnActivate(this);
        } else if (OnDeactivate) {
            OnDeactivate(this);
        }
        TCustomControl::Dispatch(m);
        return;
    case CM_RELEASE:
        // No member may be touched after this, hence the immediate return.
        delete this;
        return;
    default:
        TCustomControl::Dispatch(m);
    }
}
