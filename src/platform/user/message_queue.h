// The message queue of the user-interface thread, in Windows' order:
// sent messages run at once; then posted messages, input (mouse moves
// coalesced, targets chosen when the message is taken, so a capture set by
// the previous message counts), WM_QUIT, WM_PAINT for windows with
// something to paint, and WM_TIMER for due timers, earliest first. Input
// that never stops does not starve painting: once windows have waited
// 40 ms, their WM_PAINT comes before waiting input, and the windows are
// shown on the screen at least as often.
//
// Focus, capture, activation, timers and the translation of backend input
// into messages live here too.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/user/window.h"

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

// Everything here belongs to the user-interface thread, except PostMessageA,
// which any thread may call (the backend is woken).
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);

constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1;
// Waits for a message; false for WM_QUIT. Throws Exception("no window
// system") when no backend is installed and nothing is queued.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT first, UINT last);
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// What the program drew through its contexts since the windows were last
// shown goes to the screen now, instead of when the queue next waits or
// input has kept it from showing them for the repaint interval.
BOOL GdiFlush();
// Time and screen position of the last message taken from the queue.
LONG GetMessageTime();
DWORD GetMessagePos();

// A pointer position the window system sent: screen coordinates and the
// event's time.
struct MOUSEMOVEPOINT {
    int x = 0;
    int y = 0;
    DWORD time = 0;
    std::uintptr_t dwExtraInfo = 0;
};
constexpr DWORD GMMP_USE_DISPLAY_POINTS = 1;
// The pointer's last 64 positions, every move as it came, before moves
// merged in the queue: the newest entry matching in (its x and y, and its
// time unless 0) and the ones before it, newest first, at most count of
// them; the number copied, or -1 when no entry matches.
int GetMouseMovePointsEx(UINT size, const MOUSEMOVEPOINT* in, MOUSEMOVEPOINT* out, int count, DWORD resolution);

using TIMERPROC = void (*)(HWND, UINT, std::uintptr_t, DWORD);
// A repeating timer; WM_TIMER comes when it is due and the queue has
// nothing else. The same window and id restart the timer.
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT interval_ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, std::uintptr_t id);

HWND SetFocus(HWND hwnd);
HWND GetFocus();
// WM_CAPTURECHANGED goes to the window losing the capture (lParam: the
// window that takes it, or null).
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
UINT GetDoubleClickTime();
BOOL GetCursorPos(POINT* point);

namespace platform {

// Receives the backend's input and turns it into queued messages.
event_sink& input_sink();
// Every input event with pen data is shown to the observer first (the
// tablet driver).
void set_pen_observer(std::function<void(const input_event&)> observer);
// A pen entering or leaving proximity goes to the handler first (the tablet
// driver, which tells its open context's window); when it answers false the
// message goes to the window under the pen, as without a driver.
void set_pen_proximity_handler(std::function<bool(const input_event&)> handler);
// Drops every queued message, timer, focus and capture (between tests).
void reset_message_queue();
// Called by DestroyWindow: forgets messages, timers, focus and capture of
// the window.
void forget_window(HWND hwnd);
// Called when a top-level window is hidden or destroyed: while it is the
// active window, the window that was active before it (when still shown
// and enabled) becomes active again, so the keys keep a window.
void hand_back_activation(HWND leaving);

}  // namespace platform
