/*
 * Routes window messages to the virtual slots of the two control bases. Each WndProc lets the
 * inherited one handle the message first, then unpacks the arguments, updates left_down and
 * right_down and calls a slot; the windowed one answers some input-method and erase messages
 * before that. The button flags choose between the drag and hover slots on a mouse move. Windowed
 * controls also share captured_window, which is set on a left press and cleared on release, on
 * loss of the capture or on destruction.
 */
#include "ui/control_bases.h"

#include "foundation/debug_print.h"
#include "foundation/services.h"
#include "platform/user/ime.h"
#include "platform/vcl/drag_drop.h"

namespace sgui {

HWND captured_window = nullptr;

namespace {

// The input-method result is read into a buffer of this many bytes.
constexpr int ime_buffer_size = 1034;

}  // namespace

// ---- TWinControl2 ----

TWinControl2::TWinControl2(TComponent* owner) : TCustomControl(owner)
{
    class_name_ = "TWinControl2";
    // Paired with the unregister call in the destructor, so the services' list holds no destroyed
    // control.
    paint::services().register_win_control(this);
}

TWinControl2::~TWinControl2()
{
    paint::services().unregister_win_control(this);
    // HandleAllocated is asked first because Handle() would create a window just to compare it.
    if (HandleAllocated() && captured_window == Handle())
        captured_window = nullptr;
}

void TWinControl2::invalidate_no_erase()
{
    if (HandleAllocated() && Parent() && Parent()->HandleAllocated()) {
        RECT all{0, 0, Width(), Height()};
        InvalidateRect(Handle(), &all, FALSE);
    }
}

void TWinControl2::Paint() { on_paint(); }
void TWinControl2::fit_width(int width) { SetWidth(width); }
void TWinControl2::on_left_down(int, int, int) {}
// Unless overridden, a double click counts as a second press, so fast clicking loses none.
void TWinControl2::on_left_double_click(int x, int y, int keys) { on_left_down(x, y, keys); }
void TWinControl2::on_left_drag(int, int, int) {}
void TWinControl2::on_left_up(int, int, int) {}
void TWinControl2::on_right_down(int, int, int) {}
void TWinControl2::on_right_drag(int, int, int) {}
void TWinControl2::on_right_up(int, int, int) {}
void TWinControl2::on_mouse_hover(int, int, int) {}
void TWinControl2::on_pen_proximity(int) {}
void TWinControl2::on_focus_set(HWND) {}
void TWinControl2::on_focus_lost(HWND) {}
void TWinControl2::on_key_down(int) {}
void TWinControl2::on_key_up(int) {}
void TWinControl2::on_char(char) {}
void TWinControl2::on_text_input(AnsiString) {}
void TWinControl2::on_paint() {}
void TWinControl2::paint_to(TCanvas*, int, int) {}
void TWinControl2::on_resized() {}
void TWinControl2::on_reserved() {}
void TWinControl2::on_idle() {}

void TWinControl2::WndProc(TMessage& m)
{
    // Finished input-method text goes to on_text_input in one piece. The early return keeps the
    // default handling from sending the same text again as single characters.
    if (m.Msg == WM_IME_COMPOSITION && (m.LParam & GCS_RESULTSTR)) {
        char buffer[ime_buffer_size + 1];
        HWND self = Handle();
        HIMC context = ImmGetContext(self);
        LONG length = ImmGetCompositionStringA(context, GCS_RESULTSTR, buffer, ime_buffer_size);
        // An error reads as no text; a longer result is cut (at a character
        // boundary) to the buffer.
        if (length < 0)
            length = 0;
        // The buffer has one byte more than the read limit, so a full read of 1034 bytes still
        // leaves room for this terminator.
        buffer[length] = 0;
        ImmReleaseContext(self, context);
        on_text_input(AnsiString(buffer, int(length)));
        return;
    }
    // A result of 1 tells Windows that the background is already erased, so nothing is wiped
    // before the paint. With the flag off, composition messages without a result string stop here
    // too.
    if ((m.Msg == WM_ERASEBKGND || m.Msg == WM_IME_COMPOSITION) && !erase_background) {
        m.Result = 1;
        return;
    }
    // A capture released while this control handles its own button-up is
    // the end of its drag, not a lost one.
    bool previous_in_up = in_button_up_;
    // Set before the inherited call, because releasing the capture sends WM_CAPTURECHANGED at once
    // and re-enters this function. The nested call must find the flag set, and it puts back the
    // value it found rather than false.
    if (m.Msg == WM_LBUTTONUP || m.Msg == WM_RBUTTONUP)
        in_button_up_ = true;
    try {
        TCustomControl::WndProc(m);
    } catch (...) {
        in_button_up_ = previous_in_up;
        throw;
    }
    // The macros sign-extend each half: a low word of 0xFFFB reads as -5, not 65531. The values
    // mean something only for the mouse messages below.
    int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam), keys = int(m.WParam);
    switch (m.Msg) {
    case WM_SETFOCUS:
        on_focus_set(reinterpret_cast<HWND>(m.WParam));
        break;
    case WM_KILLFOCUS:
        on_focus_lost(reinterpret_cast<HWND>(m.WParam));
        break;
    case WM_WINDOWPOSCHANGED:
        on_resized();
        break;
    case WM_GETDLGCODE:
        // Added to the inherited answer, so that arrows and Tab arrive as key messages instead of
        // moving the focus in a dialog.
        m.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
        break;
    case WM_KEYDOWN:
        on_key_down(int(m.WParam));
        break;
    case WM_KEYUP:
        on_key_up(int(m.WParam));
        break;
    case WM_CHAR:
        on_char(char(m.WParam & 0xFF));
        break;
    case WM_CAPTURECHANGED:
        // During the control's own button-up the flags stay, since on_left_up and on_right_up run
        // with their button still marked as down.
        if (!in_button_up_) {
            left_down = false;
            right_down = false;
            // Another control may already have recorded itself, so only this control's own entry
            // is cleared.
            if (HandleAllocated() && captured_window == Handle())
                captured_window = nullptr;
        }
        break;
    case WT_PROXIMITY:
        on_pen_proximity(int(m.LParam));
        debug_print("proximity");
        break;
    default:
        // mouse_enabled holds back just the mouse slots below; the inherited handling, focus, key
        // and size messages have already had their turn.
        if (!mouse_enabled)
            break;
        switch (m.Msg) {
        case WM_LBUTTONDOWN:
            if (focus_on_click)
                ::SetFocus(Handle());
            // SetCapture makes another window that held the capture hear WM_CAPTURECHANGED at
            // once, so the new owner is recorded after it. The state is complete before the slot
            // runs.
            SetCapture(Handle());
            captured_window = Handle();
            left_down = true;
            on_left_down(x, y, keys);
            break;
        case WM_LBUTTONUP:
            ReleaseCapture();
            captured_window = nullptr;
            // left_down is written after the slot returns, so a handler must not delete the
            // control directly.
            on_left_up(x, y, keys);
            left_down = false;
            break;
        // A quick second press is a press like any other: it holds the
        // capture, so a drag from it that leaves the control still ends.
        case WM_LBUTTONDBLCLK:
            SetCapture(Handle());
            captured_window = Handle();
            left_down = true;
            on_left_double_click(x, y, keys);
            break;
        // A quick second right click comes as a double click; it is one
        // more right click (the second pick of a colour, say).
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            // The right button takes no capture: a right drag that leaves the control stops
            // sending moves here, and a release outside is not seen.
            right_down = true;
            on_right_down(x, y, keys);
            break;
        case WM_RBUTTONUP:
            on_right_up(x, y, keys);
            right_down = false;
            break;
        case WM_MOUSEMOVE:
            // With both buttons down the left one wins, and the move counts as a left drag.
            if (left_down)
                on_left_drag(x, y, keys);
            else if (right_down)
                on_right_drag(x, y, keys);
            else
                on_mouse_hover(x, y, keys);
            break;
        case WM_MBUTTONDOWN:
            debug_print(ClassName());
            break;
        default:
            break;
        }
    }
    in_button_up_ = previous_in_up;
}

// ---- TGraphicControl2 ----

TGraphicControl2::TGraphicControl2(TComponent* owner) : TGraphicControl(owner)
{
    class_name_ = "TGraphicControl2";
    paint::services().register_graphic_control(this);
}

TGraphicControl2::~TGraphicControl2() { paint::services().unregister_graphic_control(this); }

void TGraphicControl2::paint_now()
{
    // A windowless control draws on its parent's window, so without that window there is nothing
    // to paint on.
    if (Visible() && Parent() && Parent()->HandleAllocated())
        on_paint();
}

void TGraphicControl2::Paint() { on_paint(); }
void TGraphicControl2::fit_width(int width) { SetWidth(width); }
void TGraphicControl2::on_left_down(int, int, int) {}
void TGraphicControl2::on_left_double_click(int x, int y, int keys) { on_left_down(x, y, keys); }
void TGraphicControl2::on_left_drag(int, int, int) {}
void TGraphicControl2::on_left_up(int, int, int) {}
void TGraphicControl2::on_right_down(int, int, int) {}
void TGraphicControl2::on_right_up(int, int, int) {}
void TGraphicControl2::on_paint() {}
void TGraphicControl2::paint_at(TCanvas*, int, int) {}

void TGraphicControl2::paint_to(TCanvas* canvas, int x, int y)
{
    // The caller passes the parent's origin on the canvas: x = 10 with Left() = 4 paints at 14.
    if (Visible())
        paint_at(canvas, x + Left(), y + Top());
}

void TGraphicControl2::on_resized() {}
void TGraphicControl2::on_reserved() {}
void TGraphicControl2::on_idle() {}

// Works like the windowed version but never touches the focus or the capture, which belong to the
// parent's window. There is no hover or right-drag slot, so a move without the left button is
// dropped.
void TGraphicControl2::WndProc(TMessage& m)
{
    // While the control is a drag's source the drag has its mouse: the
    // slots hear nothing until the drag ends.
    const bool dragged = platform::drag_takes(this, m.Msg);
    TGraphicControl::WndProc(m);
    // The release that arrives during a drag calls no slot but still clears its flag; otherwise
    // the next plain move would count as a left drag.
    if (dragged) {
        if (m.Msg == WM_LBUTTONUP)
            left_down = false;
        if (m.Msg == WM_RBUTTONUP)
            right_down = false;
        return;
    }
    int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam), keys = int(m.WParam);
    switch (m.Msg) {
    case WM_WINDOWPOSCHANGED:
        on_resized();
        break;
    case WM_LBUTTONDOWN:
        left_down = true;
        on_left_down(x, y, keys);
        break;
    case WM_LBUTTONDBLCLK:
        left_down = true;
        on_left_double_click(x, y, keys);
        break;
    case WM_MOUSEMOVE:
        if (left_down)
            on_left_drag(x, y, keys);
        break;
    case WM_LBUTTONUP:
        on_left_up(x, y, keys);
        left_down = false;
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        right_down = true;
        on_right_down(x, y, keys);
        break;
    case WM_RBUTTONUP:
        on_right_up(x, y, keys);
        right_down = false;
        break;
    case WM_MBUTTONDOWN:
        debug_print(ClassName());
        break;
    case WM_CAPTURECHANGED:
        // The parent lost the mouse in the middle of our press.
        left_down = false;
        right_down = false;
        break;
    default:
        break;
    }
}

}  // namespace sgui
