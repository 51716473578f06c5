/*
 * Routes the painting window's messages to its CanvasView. WndProc wraps handle, which answers a
 * few messages itself and passes the rest to the base class, whose mouse, paint and resize
 * handlers arrive here as the on_ methods. last_x_, last_y_ and in_button_up_ carry state between
 * messages, so that a press can still be ended when the mouse capture is lost. While canvas_view
 * is null, input is ignored.
 */
#include "views/canvas_control.h"

#include "platform/core/caught_exception.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "tools/tool_data.h"
#include "views/canvas_view.h"

namespace paint {

TCUI::TCUI() : sgui::TWinControl2(nullptr)
{
    class_name_ = "TCUI";
    focus_on_click = false;
}

void TCUI::WndProc(TMessage& m)
{
    // Input that fails is dropped; the program goes on.
    try {
        handle(m);
    } catch (...) {
        debug_print_caught();
    }
}

void TCUI::handle(TMessage& m)
{
    switch (m.Msg) {
    case WM_ERASEBKGND:
        m.Result = 1;
        return;
    case WM_GETDLGCODE:
        m.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
        return;
    case WM_MOUSEWHEEL: {
        // The high word is signed and needs the 16-bit cast: 0xFF88 gives -120, where the plain
        // word would give 65416.
        const int delta = std::int16_t(HIWORD(std::uintptr_t(m.WParam)));
        POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
        if (HandleAllocated())
            ::ScreenToClient(Handle(), &p);
        if (canvas_view)
            canvas_view->wheel(p.x, p.y, delta);
        return;
    }
    case WT_PACKET:
        // The view reads the packet queue on the next pointer move.
        m.Result = 1;
        return;
    case WT_PROXIMITY:
        if (canvas_view)
            canvas_view->pen_in_proximity = LOWORD(std::uintptr_t(m.LParam)) != 0;
        m.Result = 1;
        return;
    case WT_PACKETEXT:
        return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // Kept for end_lost_press, because a capture change brings no pointer position.
        last_x_ = GET_X_LPARAM(m.LParam);
        last_y_ = GET_Y_LPARAM(m.LParam);
        break;
    case WM_CAPTURECHANGED:
        // Releasing the capture sends this message at once, so it can arrive nested inside the
        // base class's handling of a button-up. That release reaches the view through on_left_up
        // or on_right_up, and ending the press here too would report it twice.
        if (!in_button_up_)
            end_lost_press();
        break;
    default:
        break;
    }
    const bool previous_in_up = in_button_up_;
    if (m.Msg == WM_LBUTTONUP || m.Msg == WM_RBUTTONUP)
        in_button_up_ = true;
    try {
        sgui::TWinControl2::WndProc(m);
    } catch (...) {
        // A flag left set after an exception would make later capture losses look like normal
        // releases.
        in_button_up_ = previous_in_up;
        throw;
    }
    in_button_up_ = previous_in_up;
}

void TCUI::end_lost_press()
{
    if (!canvas_view)
        return;
    if (canvas_view->left_held)
        canvas_view->on_mouse_up(0, last_x_, last_y_);
    if (canvas_view->right_held)
        canvas_view->on_mouse_up(1, last_x_, last_y_);
}

void TCUI::on_left_down(int x, int y, int keys)
{
    // The modifiers are recorded before the view starts the press.
    if (tool_data)
        tool_data->press_modifiers((keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0);
    if (canvas_view)
        canvas_view->on_mouse_down(0, x, y);
}

void TCUI::on_left_drag(int x, int y, int)
{
    if (canvas_view)
        canvas_view->on_mouse_move(x, y);
}

void TCUI::on_left_up(int x, int y, int)
{
    if (canvas_view)
        canvas_view->on_mouse_up(0, x, y);
}

void TCUI::on_right_down(int x, int y, int keys)
{
    if (tool_data)
        tool_data->press_modifiers((keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0);
    if (canvas_view)
        canvas_view->on_mouse_down(1, x, y);
}

void TCUI::on_right_drag(int x, int y, int)
{
    if (canvas_view)
        canvas_view->on_mouse_move(x, y);
}

void TCUI::on_right_up(int x, int y, int)
{
    if (canvas_view)
        canvas_view->on_mouse_up(1, x, y);
}

void TCUI::on_mouse_hover(int x, int y, int)
{
    if (canvas_view)
        canvas_view->on_mouse_move(x, y);
}

void TCUI::on_paint()
{
    if (canvas_view)
        canvas_view->repaint();
}

void TCUI::on_resized()
{
    if (canvas_view && HandleAllocated())
        canvas_view->resize(ClientWidth(), ClientHeight());
}

}  // namespace paint
