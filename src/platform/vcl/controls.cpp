/*
 * Implements the controls: bounds, alignment, focus, painting, and the way from a window message
 * to an event. A TWinControl has a window whose messages enter MainWndProc, pass WndProc and reach
 * Dispatch, which calls the virtual handlers. A plain TControl has no window and gets mouse and
 * paint messages from its parent through Perform. The children in controls_ are ordered back to
 * front, for painting and hit tests alike. Control canvases fetch contexts on demand and register
 * them in a shared list, so that DestroyHandle can free them before a window goes.
 */
#include "platform/vcl/controls.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/exception.h"
#include "platform/gdi/raster.h"
#include "platform/core/keyboard_state.h"
#include "platform/vcl/drag_drop.h"
#include "platform/vcl/hint_window.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/vcl_hooks.h"

TShiftState shift_from_keys(WPARAM keys)
{
    TShiftState s;
    if (keys & MK_SHIFT)
        s << ssShift;
    if (keys & MK_CONTROL)
        s << ssCtrl;
    if (keys & MK_LBUTTON)
        s << ssLeft;
    if (keys & MK_RBUTTON)
        s << ssRight;
    if (keys & MK_MBUTTON)
        s << ssMiddle;
    // Mouse messages have no flag for Alt, so its state is asked for; a negative result means the
    // key is down.
    if (GetKeyState(VK_MENU) < 0)
        s << ssAlt;
    return s;
}

// Key messages carry no modifier flags in WPARAM, so the three modifiers are read from the
// keyboard. Mouse buttons are not reported.
TShiftState keyboard_shift_state()
{
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0)
        s << ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        s << ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        s << ssAlt;
    return s;
}

namespace {

// A double-click message takes the place of the second press, so it counts as a press here.
bool is_button_down(UINT m)
{
    return m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDOWN || m == WM_RBUTTONDBLCLK ||
           m == WM_MBUTTONDOWN || m == WM_MBUTTONDBLCLK;
}

bool is_button_up(UINT m) { return m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_MBUTTONUP; }

}  // namespace

// ---- TControl ----

namespace {

int live_controls = 0;

// The controls by their windows, for the drag's target search.
std::unordered_map<HWND, TWinControl*>& controls_by_window()
{
    // A local static is built on first use, so the order in which source files are initialised
    // does not matter.
    static std::unordered_map<HWND, TWinControl*> map;
    return map;
}

}  // namespace

int TControl::live_count() { return live_controls; }

TControl::TControl(TComponent* owner) : TComponent(owner) { ++live_controls; }

TControl::~TControl()
{
    --live_controls;
    destroying_ = true;
    // The hint and drag code are told before the control goes, so that they do not hold on to its
    // pointer.
    platform::hint_forget(this);
    platform::drag_forget(this);
    // The derived parts are already destroyed, so RemoveControl's cast to TWinControl yields null
    // here; a window control has destroyed its window in its own destructor.
    if (parent_)
        parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    if (parent == this)
        throw Exception("A control cannot have itself as its parent");
    // Leaving the old parent destroys a window control's window; InsertControl makes a new one if
    // the new parent has a window.
    if (parent_)
        parent_->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    // An unchanged rectangle stops here, which spares a repaint and another round of alignment.
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    // Worked out before the fields are overwritten; a pure move must not call Resize.
    bool sized = width != width_ || height != height_;
    // Marks the old rectangle for repainting, and the second call below marks the new one.
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
    Perform(WM_WINDOWPOSCHANGED, 0, 0);
    RequestAlign();
    if (sized)
        Resize();
}

bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    // Invalidate does nothing for a hidden control, so the area is marked before the flag is
    // cleared when hiding and after it is set when showing.
    if (!visible)
        Invalidate();
    visible_ = visible;
    if (visible)
        Invalidate();
    RequestAlign();
    VisibleChanged();
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    EnabledChanged();
}

void TControl::SetAlign(TAlign align)
{
    if (align == align_)
        return;
    align_ = align;
    RequestAlign();
}

void TControl::SetColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    Invalidate();
}

void TControl::SetCaption(const AnsiString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    Invalidate();
}

TPoint TControl::ClientToScreen(const TPoint& p) const
{
    // One step up the parent chain: point (3, 4) of a control at (10, 20) with no inset is (13,
    // 24) in its parent. The recursion adds the remaining offsets.
    const TPoint in_parent(p.x + left_, p.y + top_ + top_inset());
    return parent_ ? parent_->ClientToScreen(in_parent) : in_parent;
}

TPoint TControl::ScreenToClient(const TPoint& p) const
{
    // The mapping is a pure shift, so subtracting the screen position of the origin reverses it.
    TPoint origin = ClientToScreen(TPoint(0, 0));
    return TPoint(p.x - origin.x, p.y - origin.y);
}

void TControl::Invalidate()
{
    if (visible_ && parent_ && parent_->HandleAllocated()) {
        // With no window of its own, the control marks its rectangle in the parent's window.
        RECT r{left_, top_, left_ + width_, top_ + height_};
        InvalidateRect(parent_->Handle(), &r, TRUE);
    }
}

void TControl::Update()
{
    if (parent_)
        parent_->Update();
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

void TControl::BringToFront()
{
    if (!parent_)
        return;
    // The end of the list is the front: painting reaches it last and ControlAtPos looks there
    // first.
    auto& list = parent_->controls_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) {
        list.erase(it);
        list.push_back(this);
    }
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
        BringWindowToTop(w->Handle());
    Invalidate();
}

// Runs the message at once through WndProc, with no queue, so the result is ready on return. It
// works for controls without a window too.
LRESULT TControl::Perform(UINT message, WPARAM wparam, LPARAM lparam)
{
    TMessage m{message, wparam, lparam, 0};
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& message)
{
    // While this control is a drag's source, the drag has its mouse.
    if (platform::drag_mouse_message(this, message))
        return;
    Dispatch(message);
    // An automatic drag starts after the press has reached the handlers.
    if ((message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) && DragMode == dmAutomatic &&
        !destroying_ && Enabled())
        platform::begin_auto_drag(this, message);
}

void TControl::Dispatch(TMessage& m)
{
    // The halves are read as signed numbers, so a captured pointer left of or above the control
    // gives negative coordinates.
    int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
        platform::hint_cancel();
        clicked_ = true;
        MouseDown(mbLeft, shift_from_keys(m.WParam), x, y);
        return;
    case WM_LBUTTONDBLCLK: {
        // Set for the second press too, so a double click runs Click, DblClick and then Click
        // again on the last release.
        clicked_ = true;
        DblClick();
        TShiftState s = shift_from_keys(m.WParam);
        s << ssDouble;
        MouseDown(mbLeft, s, x, y);
        return;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        MouseDown(mbRight, shift_from_keys(m.WParam), x, y);
        return;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        MouseDown(mbMiddle, shift_from_keys(m.WParam), x, y);
        return;
    case WM_LBUTTONUP: {
        bool was_clicked = clicked_;
        // Cleared before the handler runs, so that messages handled inside it do not find a press
        // still pending.
        clicked_ = false;
        MouseUp(mbLeft, shift_from_keys(m.WParam), x, y);
        // A click needs both the press and the release on the control; letting go outside cancels
        // it.
        if (was_clicked && !destroying_ && ClientRect().Contains(TPoint(x, y)))
            Click();
        return;
    }
    case WM_RBUTTONUP:
        MouseUp(mbRight, shift_from_keys(m.WParam), x, y);
        return;
    case WM_MBUTTONUP:
        MouseUp(mbMiddle, shift_from_keys(m.WParam), x, y);
        return;
    case WM_MOUSEMOVE:
        platform::show_control_cursor(this);
        platform::hint_pointer_moved(this, x, y);
        MouseMove(shift_from_keys(m.WParam), x, y);
        return;
    case WM_CAPTURECHANGED:
        // The press is over without a click, so a later release must not produce one.
        clicked_ = false;
        DefaultHandler(m);
        return;
    default:
        DefaultHandler(m);
    }
}

// Empty, as there is no window whose default procedure could be called; TWinControl overrides it.
void TControl::DefaultHandler(TMessage&) {}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TControl::RequestAlign()
{
    // While the parent is aligning, its own SetBounds calls end up here, and the flag stops them
    // from starting it again.
    if (parent_ && align_ != alNone && !parent_->realigning_)
        parent_->AlignControls();
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* owner) : TControl(owner) { class_name_ = "TWinControl"; }

TWinControl::~TWinControl()
{
    // Set first, so that RemoveControl does not realign the children that remain.
    destroying_ = true;
    // Children still parented here go with the window.
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        if (c->Owner() == nullptr || c->Owner() != this) {
            // The child's destructor calls RemoveControl on this window, which shortens the list
            // and lets the loop end.
            delete c;
        } else {
            // Owned children are deleted by the owner; unparent them now.
            RemoveControl(c);
        }
    }
    DestroyHandle();
}

// Expects a control that has left its former parent, as SetParent arranges; the old parent's list
// is not touched here.
void TWinControl::InsertControl(TControl* control)
{
    if (!control || control->parent_ == this)
        return;
    controls_.push_back(control);
    // Set before the window is made, because CreateParams asks parent_ for the parent window.
    control->parent_ = this;
    if (auto* w = dynamic_cast<TWinControl*>(control); w && handle_ && !w->handle_)
        w->CreateHandle();
    else if (auto* w2 = dynamic_cast<TWinControl*>(control); w2 && handle_ && w2->handle_)
        ::SetParent(w2->handle_, handle_);
    control->Invalidate();
    if (control->align_ != alNone)
        AlignControls();
}

void TWinControl::RemoveControl(TControl* control)
{
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end())
        return;
    // Must come before parent_ is cleared, since a control without a window marks its area through
    // the parent.
    control->Invalidate();
    controls_.erase(it);
    control->parent_ = nullptr;
    if (mouse_control_ == control) {
        // Otherwise later mouse messages would go to a control that has left. It is cleared before
        // the capture is released, so the resulting WM_CAPTURECHANGED is not forwarded to it.
        mouse_control_ = nullptr;
        if (handle_ && GetCapture() == handle_)
            ReleaseCapture();
    }
    if (auto* w = dynamic_cast<TWinControl*>(control))
        w->DestroyHandle();
    if (control->align_ != alNone && !destroying_)
        AlignControls();
}

TControl* TWinControl::ControlAtPos(const TPoint& p, bool allow_disabled) const
{
    // Searched from the back of the list, so that of overlapping children the one painted last
    // wins.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (c->visible_ && (allow_disabled || c->enabled_) && c->BoundsRect().Contains(p))
            return c;
    }
    return nullptr;
}

void TWinControl::CreateParams(window_create& params)
{
    // Handle creates the parent's window if need be, so windows come into being from the root
    // down.
    params.parent = parent_ ? parent_->Handle() : nullptr;
    params.bounds = RECT{left_, top_, left_ + width_, top_ + height_};
    params.class_name = class_name_.str();
    params.title = caption_.str();
    params.visible = visible_ && parent_ != nullptr;
    params.background = ColorToRGB(color_);
    // The procedure holds a bare this pointer, so the window must not outlive the control; the
    // destructor's DestroyHandle sees to that.
    params.proc = [this](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
        // Messages arrive while create_window is still running, before CreateHandle can store the
        // result, and their handlers may need handle_.
        if (!handle_)
            handle_ = hwnd;
        TMessage m{message, wparam, lparam, 0};
        MainWndProc(m);
        return m.Result;
    };
}

TWinControl* TWinControl::FromHandle(HWND handle)
{
    auto found = controls_by_window().find(handle);
    return found == controls_by_window().end() ? nullptr : found->second;
}

HWND TWinControl::Handle()
{
    if (!handle_)
        CreateHandle();
    return handle_;
}

void TWinControl::CreateHandle()
{
    if (handle_)
        return;
    window_create params;
    CreateParams(params);
    if (!params.parent && parent_)
        throw Exception("Control '" + Name + "' has no parent window");
    HWND made = create_window(params);
    if (!made)
        throw Exception("Error creating window");
    // Stored before the children's turn, because they ask for it as their parent window.
    handle_ = made;
    controls_by_window()[made] = this;
    // Goes through a copy, so that handlers run during creation may change controls_.
    for (TControl* c : std::vector<TControl*>(controls_))
        if (auto* w = dynamic_cast<TWinControl*>(c); w && !w->handle_)
            w->CreateHandle();
}

void TWinControl::DestroyHandle()
{
    if (!handle_)
        return;
    // Kept in a local, because WM_NCDESTROY clears handle_ while DestroyWindow is running.
    HWND h = handle_;
    // The window's contexts go with it, and its children's with them. The
    // control canvases first put back what they selected there, which also
    // deletes the pens, brushes and fonts their owners dropped while they
    // were selected; a canvas takes a new context when it next draws, as
    // after idle.
    TControlCanvas::free_all();
    DestroyWindow(h);
    handle_ = nullptr;
}

void TWinControl::MainWndProc(TMessage& m)
{
    // A library exception is reported here and does not travel on through the window procedure
    // that called.
    try {
        WndProc(m);
    } catch (Exception& e) {
        platform::vcl_handle_exception(e);
    }
    // The window's last message. The clean-up comes after WndProc, whose handlers still need
    // handle_, and it also serves a child whose window goes down with its parent's.
    if (m.Msg == WM_NCDESTROY) {
        if (handle_)
            controls_by_window().erase(handle_);
        handle_ = nullptr;
        mouse_control_ = nullptr;
    }
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    bool sized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (handle_) {
        // The window's rectangle is the client's.
        const int inset = std::min(top_inset(), height);
        // The window system answers with WM_WINDOWPOSCHANGED, whose handler reads the bounds back
        // and aligns the children. With height 100 and inset 24 the window starts at top + 24 and
        // is 76 high; a height of 10 limits the inset to 10.
        SetWindowPos(handle_, nullptr, left, top + inset, width, height - inset, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        // With no window to send the messages, the same steps are done by hand.
        Perform(WM_WINDOWPOSCHANGED, 0, 0);
        AlignControls();
        if (sized)
            Resize();
    }
    RequestAlign();
}

void TWinControl::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    // SW_SHOWNA shows the window without activating it, so the focus stays where it is.
    if (handle_ && parent_)
        ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
    RequestAlign();
    VisibleChanged();
}

void TWinControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (handle_)
        EnableWindow(handle_, enabled);
    EnabledChanged();
}

void TWinControl::SetCaption(const AnsiString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    if (handle_)
        SetWindowTextA(handle_, caption.c_str());
    Invalidate();
}

void TWinControl::Invalidate()
{
    if (handle_)
        InvalidateRect(handle_, nullptr, TRUE);
}

void TWinControl::Update()
{
    if (handle_)
        UpdateWindow(handle_);
}

void TWinControl::SetFocus()
{
    // Raises instead of ignoring the call, so callers that are unsure ask CanFocus first. Handle
    // below creates the window if there is none yet.
    if (!CanFocus())
        throw Exception("Cannot focus a disabled or invisible window");
    ::SetFocus(Handle());
}

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

bool TWinControl::CanFocus() const
{
    // A hidden or disabled ancestor rules out the focus just as the control's own flags do.
    for (const TWinControl* c = this; c; c = c->parent_)
        if (!c->visible_ || !c->enabled_)
            return false;
    return true;
}

// Hands out the client area in five passes, each taking its strip from what is left. In a 200 by
// 100 client, a top child 20 high gets the full width, a left child 50 wide gets (0, 20) with
// height 80, and a client child gets the remaining 150 by 80 at (50, 20).
void TWinControl::AlignControls()
{
    if (realigning_)
        return;
    // Blocks the nested calls that the children's SetBounds would make through RequestAlign.
    realigning_ = true;
    TRect r = ClientRect();
    for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient})
        for (TControl* c : std::vector<TControl*>(controls_)) {
            if (c->align_ != pass || !c->visible_)
                continue;
            switch (pass) {
            case alTop:
                c->SetBounds(r.Left, r.Top, r.Width(), c->height_);
                // Read after SetBounds, so the strip matches the height that the child ended up
                // with.
                r.Top += c->height_;
                break;
            case alBottom:
                c->SetBounds(r.Left, r.Bottom - c->height_, r.Width(), c->height_);
                r.Bottom -= c->height_;
                break;
            case alLeft:
                c->SetBounds(r.Left, r.Top, c->width_, r.Height());
                r.Left += c->width_;
                break;
            case alRight:
                c->SetBounds(r.Right - c->width_, r.Top, c->width_, r.Height());
                r.Right -= c->width_;
                break;
            default:
                c->SetBounds(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
            }
        }
    realigning_ = false;
}

// Passes a mouse message to a child without a window; false means that this window handles it
// itself.
bool TWinControl::forward_mouse(TMessage& m)
{
    int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
    // A child that took the press keeps getting the messages until the buttons are up, wherever
    // the pointer goes.
    TControl* target = mouse_control_;
    if (!target) {
        TControl* c = ControlAtPos(TPoint(x, y));
        // Window children are passed over, as they have messages of their own.
        if (c && !dynamic_cast<TWinControl*>(c))
            target = c;
    }
    if (!target)
        return false;
    if (is_button_down(m.Msg) && !mouse_control_) {
        mouse_control_ = target;
        // The capture keeps messages coming when the pointer leaves the window, so the release is
        // not missed.
        if (handle_ && GetCapture() != handle_)
            SetCapture(handle_);
    }
    // Converted to the child's coordinates: (30, 40) for a child at (10, 20) becomes (20, 20). The
    // handler may remove the child, which clears mouse_control_, hence the comparison below.
    m.Result = target->Perform(m.Msg, m.WParam, MAKELPARAM(x - target->left_, y - target->top_));
    // Every button up: the forwarding ends with the last one.
    if (is_button_up(m.Msg) && mouse_control_ == target &&
        (m.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0) {
        // Cleared before the capture is released, so the child gets no WM_CAPTURECHANGED for an
        // ordinary release.
        mouse_control_ = nullptr;
        if (handle_ && GetCapture() == handle_)
            ReleaseCapture();
    }
    return true;
}

void TWinControl::WndProc(TMessage& m)
{
    if (m.Msg == WM_CAPTURECHANGED && mouse_control_) {
        // The graphic child loses the mouse with us.
        TControl* c = mouse_control_;
        // Cleared first, so that the child's handler finds the forwarding already ended.
        mouse_control_ = nullptr;
        c->Perform(WM_CAPTURECHANGED, m.WParam, m.LParam);
    }
    // The range covers moves and the presses, releases and double clicks of three buttons; the
    // wheel lies just beyond it.
    if (m.Msg >= WM_MOUSEMOVE && m.Msg <= WM_MBUTTONDBLCLK && forward_mouse(m))
        return;
    TControl::WndProc(m);
}

void TWinControl::read_bounds_from_window()
{
    if (!handle_)
        return;
    if (!GetParent(handle_)) {
        // A top-level window's bounds hold the strip above its client.
        RECT w;
        GetWindowRect(handle_, &w);
        left_ = w.left;
        top_ = w.top;
        width_ = w.right - w.left;
        height_ = w.bottom - w.top;
        return;
    }
    // For a child window, the client's origin goes to the screen and from there into the parent's
    // client coordinates.
    POINT o{0, 0};
    ::ClientToScreen(handle_, &o);
    if (HWND p = GetParent(handle_))
        ::ScreenToClient(p, &o);
    RECT r;
    GetClientRect(handle_, &r);
    left_ = o.x;
    top_ = o.y;
    // A client rectangle starts at (0, 0), so right and bottom are the width and height.
    width_ = r.right;
    height_ = r.bottom;
}

void TWinControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_PAINT:
        paint_handler(m);
        return;
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        RECT all{0, 0, width_, height_};
        // A brush of the moment, never selected: no handle to make and free
        // for every paint.
        gdi_brush brush(BS_SOLID, ColorToRGB(color_) & 0xFFFFFF);
        ::FillRect(dc, &all, &brush);
        // Tells the window system that the background is done, so it does not erase again.
        m.Result = 1;
        return;
    }
    case WM_WINDOWPOSCHANGED:
        // Comes first, because AlignControls divides the client area by the new size.
        read_bounds_from_window();
        AlignControls();
        DefaultHandler(m);
        return;
    case WM_SIZE:
        read_bounds_from_window();
        Resize();
        DefaultHandler(m);
        return;
    case WM_SETFOCUS:
        DoEnter();
        DefaultHandler(m);
        return;
    case WM_KILLFOCUS:
        DoExit();
        DefaultHandler(m);
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        WORD key = WORD(m.WParam);
        KeyDown(key, keyboard_shift_state());
        // Handlers take the key by reference and set it to 0 to use it up, which also skips the
        // default processing.
        if (key)
            DefaultHandler(m);
        return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        WORD key = WORD(m.WParam);
        KeyUp(key, keyboard_shift_state());
        if (key)
            DefaultHandler(m);
        return;
    }
    case WM_CHAR: {
        char c = char(m.WParam);
        KeyPress(c);
        if (c)
            DefaultHandler(m);
        return;
    }
    default:
        TControl::Dispatch(m);
    }
}

void TWinControl::DefaultHandler(TMessage& m)
{
    // WM_PAINT is kept out because paint_handler does the whole job.
    if (handle_ && m.Msg != WM_PAINT)
        m.Result = DefWindowProcA(handle_, m.Msg, m.WParam, m.LParam);
}

void TWinControl::paint_handler(TMessage& m)
{
    // A caller that supplies a context, such as PaintTo, gets the whole control painted there,
    // without BeginPaint or an update region.
    if (m.WParam) {
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        RECT all{0, 0, width_, height_};
        PaintWindow(dc);
        PaintControls(dc, all);
        return;
    }
    if (!handle_)
        return;
    PAINTSTRUCT ps;
    // BeginPaint also clears the update region; without it the window would go on asking to be
    // painted.
    HDC dc = BeginPaint(handle_, &ps);
    PaintWindow(dc);
    PaintControls(dc, ps.rcPaint);
    EndPaint(handle_, &ps);
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintControls(HDC dc, const RECT& area)
{
    // Painting works on a copy of the list; a window's few controls are
    // copied to the stack rather than into a new block for every paint.
    TControl* few[32];
    std::vector<TControl*> many;
    TControl* const* list = few;
    const std::size_t count = controls_.size();
    if (count > std::size(few)) {
        many = controls_;
        list = many.data();
    } else {
        std::copy(controls_.begin(), controls_.end(), few);
    }
    for (std::size_t i = 0; i < count; ++i) {
        TControl* c = list[i];
        // Window children are skipped here, since they get their own WM_PAINT.
        if (dynamic_cast<TWinControl*>(c) || !c->visible_)
            continue;
        RECT r{c->left_, c->top_, c->left_ + c->width_, c->top_ + c->height_}, cut;
        if (!IntersectRect(&cut, &r, &area))
            continue;
        // Saved for each child, so that its shift and clipping do not carry over to the next one.
        int saved = SaveDC(dc);
        // Moves the origin to the child's corner, so it paints from (0, 0). The clip below uses
        // these shifted coordinates and must follow.
        OffsetViewportOrgEx(dc, c->left_, c->top_, nullptr);
        IntersectClipRect(dc, 0, 0, c->width_, c->height_);
        c->Perform(WM_PAINT, WPARAM(dc), 0);
        RestoreDC(dc, saved);
    }
}

// Paints the control and its windowless children at (x, y) of another context. It sends WM_PAINT
// alone, so the background is not erased and window children are left out.
void TWinControl::PaintTo(HDC dc, int x, int y)
{
    int saved = SaveDC(dc);
    OffsetViewportOrgEx(dc, x, y, nullptr);
    IntersectClipRect(dc, 0, 0, width_, height_);
    Perform(WM_PAINT, WPARAM(dc), 0);
    RestoreDC(dc, saved);
}

void TWinControl::KeyDown(WORD& key, TShiftState shift)
{
    TWinControl* top = this;
    while (top->parent_)
        top = top->parent_;
    // The topmost parent with KeyPreview sees the key first, and if it sets it to 0 this control's
    // handler is not called. KeyUp and KeyPress follow the same order.
    if (top != this && top->KeyPreview)
        top->KeyDown(key, shift);
    if (key && OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift)
{
    TWinControl* top = this;
    while (top->parent_)
        top = top->parent_;
    if (top != this && top->KeyPreview)
        top->KeyUp(key, shift);
    if (key && OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key)
{
    TWinControl* top = this;
    while (top->parent_)
        top = top->parent_;
    if (top != this && top->KeyPreview)
        top->KeyPress(key);
    if (key && OnKeyPress)
        OnKeyPress(this, key);
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

// ---- TControlCanvas ----

namespace {

// Holds the canvases whose context came from CreateHandle; contexts lent through SetHandle are not
// entered.
std::vector<TControlCanvas*>& canvases_with_context()
{
    static std::vector<TControlCanvas*> list;
    return list;
}

}  // namespace

TControlCanvas::~TControlCanvas() { FreeHandle(); }

// A window control draws on its own window, a graphic control on its parent's, shifted and clipped
// to its bounds. With no window at hand a memory context serves, so that text can still be
// measured.
void TControlCanvas::CreateHandle()
{
    HDC dc = nullptr;
    window_ = nullptr;
    if (auto* w = dynamic_cast<TWinControl*>(control_); w && w->HandleAllocated()) {
        window_ = w->Handle();
        dc = GetDC(window_);
    } else if (!dynamic_cast<TWinControl*>(control_) && control_->Parent() &&
               control_->Parent()->HandleAllocated()) {
        window_ = control_->Parent()->Handle();
        dc = GetDC(window_);
        SetViewportOrgEx(dc, control_->Left(), control_->Top(), nullptr);
        IntersectClipRect(dc, 0, 0, control_->Width(), control_->Height());
    } else {
        dc = CreateCompatibleDC(nullptr);
    }
    SetHandle(dc);
    canvases_with_context().push_back(this);
}

void TControlCanvas::FreeHandle()
{
    auto& list = canvases_with_context();
    auto it = std::find(list.begin(), list.end(), this);
    // Not in the list means the context was lent or there is none, so there is nothing to free.
    if (it == list.end())
        return;
    list.erase(it);
    HDC dc = Handle();
    if (window_ && !IsWindow(window_)) {
        // The window took its contexts with it.
        DropHandle();
    } else {
        // Takes the pen, brush and font out while the context still exists; dc keeps the handle
        // for the release below.
        SetHandle(nullptr);
        if (window_)
            ReleaseDC(window_, dc);
        else
            DeleteDC(dc);
    }
    window_ = nullptr;
}

void TControlCanvas::free_all()
{
    // A copy, because FreeHandle removes entries from the list itself.
    auto list = canvases_with_context();
    for (TControlCanvas* c : list)
        c->FreeHandle();
}

// ---- TCustomControl ----

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(this)
{
    class_name_ = "TCustomControl";
}

// Runs before ~TWinControl destroys the window, so the context is returned while its window
// exists.
TCustomControl::~TCustomControl() { canvas_.FreeHandle(); }

void TCustomControl::PaintWindow(HDC dc)
{
    // A context of the canvas's own is given back first; replacing it with the lent one would lose
    // track of it.
    canvas_.FreeHandle();
    canvas_.SetHandle(dc);
    Paint();
    // Puts the lent context's own objects back before the caller goes on using it.
    canvas_.SetHandle(nullptr);
}

// ---- TGraphicControl ----

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(this)
{
    class_name_ = "TGraphicControl";
}

TGraphicControl::~TGraphicControl() { canvas_.FreeHandle(); }

void TGraphicControl::Dispatch(TMessage& m)
{
    // The context comes from the parent's PaintControls, already shifted and clipped to this
    // control. It is borrowed for Paint in the same way as in TCustomControl::PaintWindow.
    if (m.Msg == WM_PAINT && m.WParam) {
        canvas_.FreeHandle();
        canvas_.SetHandle(reinterpret_cast<HDC>(m.WParam));
        Paint();
        canvas_.SetHandle(nullptr);
        return;
    }
    TControl::Dispatch(m);
}
