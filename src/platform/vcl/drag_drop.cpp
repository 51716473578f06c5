/*
 * Carries a mouse drag from a source control to the control under the pointer. One shared record
 * holds it: begin_drag fills the record as pending or started, drag_mouse_message starts a pending
 * drag once the pointer passes the threshold and passes moves to drag_to, and end_drag clears the
 * record and tells the controls the outcome. Event handlers run in the middle of these steps and
 * may end the drag, so the source is checked again after the start, leave and over events.
 */
#include "platform/vcl/drag_drop.h"

#include <cstdlib>

#include "platform/backend/backend.h"
#include "platform/user/window.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/screen.h"

// The drag's calls into the controls' protected event methods.
struct drag_events {
    static void start(TControl* source) { source->DoStartDrag(); }
    static void over(TControl* target, TControl* source, TPoint p, TDragState state, bool& accept)
    {
        target->DragOver(source, p.x, p.y, state, accept);
    }
    static void drop(TControl* target, TControl* source, TPoint p) { target->DragDrop(source, p.x, p.y); }
    static void end(TControl* source, TControl* target, TPoint p) { source->DoEndDrag(target, p.x, p.y); }
};

namespace platform {

namespace {

constexpr int default_threshold = 5;

// A null source means no drag. A source with started still false is a pending drag, for which no
// event has fired yet. Both start and pointer are screen coordinates.
struct drag_state {
    TControl* source = nullptr;
    bool started = false;
    int threshold = default_threshold;
    POINT start{0, 0};
    TControl* target = nullptr;
    // The target's answer to its latest enter or move event; end_drag drops only when it is true.
    bool accepted = false;
    POINT pointer{0, 0};
};

drag_state drag;

// The surface of the control's top-level window, 0 when it has none.
surface_id surface_of(const TControl* control)
{
    const TControl* c = control;
    // A graphic control has no window of its own, so the nearest windowed ancestor stands in for
    // it.
    while (c && !dynamic_cast<const TWinControl*>(c))
        c = c->Parent();
    auto* windowed = const_cast<TWinControl*>(static_cast<const TWinControl*>(c));
    if (!windowed || !windowed->HandleAllocated())
        return 0;
    return window_surface_id(get_top_level(windowed->Handle()));
}

void show_cursor(int cursor)
{
    backend* b = current_backend();
    if (!b)
        return;
    const surface_id source = surface_of(drag.source), target = surface_of(drag.target);
    if (source)
        b->set_cursor(source, cursor);
    // Source and target can sit in different top-level windows, so each surface gets the cursor,
    // but a shared one gets it once.
    if (target && target != source)
        b->set_cursor(target, cursor);
}

// The shown, enabled control under a screen point: a window's graphic
// child when one is there, else the window's control.
TControl* control_at(POINT screen)
{
    TWinControl* window = nullptr;
    // A window that belongs to no control is passed over by climbing its parents until one does.
    for (HWND h = WindowFromPoint(screen); h && !window; h = GetParent(h))
        window = TWinControl::FromHandle(h);
    if (!window)
        return nullptr;
    TControl* child = window->ControlAtPos(window->ScreenToClient(TPoint(screen.x, screen.y)));
    if (child && !dynamic_cast<TWinControl*>(child))
        return child;
    return window;
}

TPoint client_point(const TControl* control, POINT screen)
{
    return control->ScreenToClient(TPoint(screen.x, screen.y));
}

// The pointer moved to a screen point while the drag runs: leave the old
// target, enter the new one or move over it, and show whether it accepts.
void drag_to(POINT screen)
{
    drag.pointer = screen;
    TControl* source = drag.source;
    TControl* target = control_at(screen);
    if (target != drag.target && drag.target) {
        TControl* left = drag.target;
        bool accept = false;
        // Cleared before the leave event: if its handler ends the drag, end_drag finds no target
        // and sends no second leave.
        drag.target = nullptr;
        drag.accepted = false;
        drag_events::over(left, source, client_point(left, screen), dsDragLeave, accept);
    }
    if (!drag.source)
        return;  // a handler ended the drag
    bool accept = false;
    if (target) {
        // A change of target has already cleared drag.target, so a new control compares unequal
        // and gets an enter, while the same one gets a move.
        const TDragState state = target == drag.target ? dsDragMove : dsDragEnter;
        // Stored before the event, so that a handler ending the drag still gets this target its
        // leave.
        drag.target = target;
        drag_events::over(target, source, client_point(target, screen), state, accept);
        if (!drag.source)
            return;
    }
    drag.accepted = target && accept;
    show_cursor(drag.accepted ? source->DragCursor : crNoDrop);
}

void begin_drag(TControl* source, bool immediate, int threshold, POINT screen)
{
    // A drag already pending or running wins; the new request is ignored.
    if (drag.source)
        return;
    drag = drag_state{};
    drag.source = source;
    // A negative threshold selects the default of 5 pixels; 0 is kept and starts the drag on the
    // first pixel of movement.
    drag.threshold = threshold < 0 ? default_threshold : threshold;
    drag.start = drag.pointer = screen;
    if (!immediate)
        return;
    drag.started = true;
    drag_events::start(source);
    // The start handler may have ended the drag, in which case no target is looked for.
    if (drag.source == source)
        drag_to(screen);
}

// Ends the drag: with drop, an accepting target gets a leave and then the
// drop; the source hears the end either way.
void end_drag(bool drop)
{
    // The record is copied and cleared before any event fires, so handlers called below see no
    // drag and an EndDrag from them does nothing.
    const drag_state ended = drag;
    drag = drag_state{};
    // A pending drag ends silently: its source never got a start event, so it gets no end event.
    if (!ended.source || !ended.started)
        return;
    TControl* target = ended.target;
    const TPoint at = target ? client_point(target, ended.pointer) : client_point(ended.source, ended.pointer);
    if (target) {
        // What the leave handler writes here is not used; the drop below depends on the answer
        // saved in ended.accepted.
        bool accept = ended.accepted;
        drag_events::over(target, ended.source, at, dsDragLeave, accept);
    }
    show_control_cursor(ended.source);
    if (target)
        show_control_cursor(target);
    // From here a non-null target means a real drop, and the end event hands the source null for a
    // cancelled or refused drag.
    if (!(drop && target && ended.accepted))
        target = nullptr;
    if (target)
        drag_events::drop(target, ended.source, at);
    drag_events::end(ended.source, target, at);
}

POINT screen_point(const TControl* control, const TMessage& m)
{
    const TPoint p = control->ClientToScreen(TPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
    return POINT{p.x, p.y};
}

}  // namespace

bool drag_takes(const TControl* control, UINT message)
{
    if (!control || control != drag.source)
        return false;
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        return true;
    case WM_LBUTTONUP:
        return drag.started;
    default:
        return false;
    }
}

bool drag_mouse_message(TControl* control, TMessage& m)
{
    if (!control || control != drag.source)
        return false;
    if (m.Msg == WM_CAPTURECHANGED) {
        end_drag(false);
        return false;
    }
    if (m.Msg == WM_LBUTTONUP) {
        // A release before the drag began is the control's own.
        if (!drag.started) {
            drag = drag_state{};
            return false;
        }
        // The drop uses the release position, while the target remains the one found by the last
        // move.
        drag.pointer = screen_point(control, m);
        end_drag(true);
        return true;
    }
    if (!drag_takes(control, m.Msg))
        return false;
    if (m.Msg != WM_MOUSEMOVE)
        return true;
    const POINT p = screen_point(control, m);
    if (!drag.started) {
        // Passing the threshold on either axis is enough. With threshold 5 and a press at x = 100,
        // x = 105 still waits and x = 106 starts the drag.
        if (std::abs(p.x - drag.start.x) <= drag.threshold && std::abs(p.y - drag.start.y) <= drag.threshold)
            return true;
        drag.started = true;
        drag_events::start(control);
        if (drag.source != control)
            return true;
    }
    drag_to(p);
    return true;
}

void begin_auto_drag(TControl* control, const TMessage& press)
{
    // The -1 asks begin_drag for the default threshold.
    begin_drag(control, false, -1, screen_point(control, press));
}

bool drag_running() { return drag.source && drag.started; }

void cancel_drag() { end_drag(false); }

void drag_forget(const TControl* control)
{
    // A lost source resets everything without events, so nothing is called on a control that is
    // going away.
    if (drag.source == control)
        drag = drag_state{};
    else if (drag.target == control) {
        drag.target = nullptr;
        drag.accepted = false;
    }
}

}  // namespace platform

// ---- the controls' side ----

void TControl::BeginDrag(bool immediate, int threshold)
{
    POINT screen{0, 0};
    GetCursorPos(&screen);
    platform::begin_drag(this, immediate, threshold, screen);
}

void TControl::EndDrag(bool drop)
{
    // A move is taken for the source whether the drag is pending or running, so this test simply
    // asks if this control is the source. Calls on other controls do nothing.
    if (platform::drag_takes(this, WM_MOUSEMOVE))
        platform::end_drag(drop);
}

bool TControl::Dragging() const { return platform::drag_takes(this, WM_MOUSEMOVE); }

void TControl::DoStartDrag()
{
    if (OnStartDrag)
        OnStartDrag(this);
}

void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept)
{
    accept = false;
    if (OnDragOver) {
        // Having a handler means yes unless it sets accept to false; without a handler the control
        // refuses the drag.
        accept = true;
        OnDragOver(this, source, x, y, state, accept);
    }
}

void TControl::DragDrop(TObject* source, int x, int y)
{
    if (OnDragDrop)
        OnDragDrop(this, source, x, y);
}

void TControl::DoEndDrag(TObject* target, int x, int y)
{
    if (OnEndDrag)
        OnEndDrag(this, target, x, y);
}
