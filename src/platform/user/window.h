// Windows: handles, parents and z-order, bounds, visibility and enabled
// state, invalidation and painting, device contexts on window surfaces.
//
// Every window draws into its own surface (a 32-bit top-down bitmap of its
// client size); children cover their parent, later siblings cover earlier
// ones. A top-level window's surfaces are composed and handed to the
// backend when the message loop runs dry. Coordinates of a child are
// relative to its parent's client area; a top-level window's are screen
// coordinates. The only non-client area is a top-level window's top inset:
// a strip above the client (where a form draws its menu bar) that counts in
// the window's rectangle and its backend surface but not in its client.
// The strip shows the children placed at negative client y; it has no
// surface of its own.
#pragma once

#include <functional>
#include <string>

#include "platform/backend/backend.h"
#include "platform/gdi/device_context.h"
#include "platform/user/messages.h"

class window;
using HWND = window*;

using window_proc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

struct window_create {
    HWND parent = nullptr;              // null: a top-level window
    RECT bounds;                        // client rectangle (parent client or screen)
    std::string class_name;
    std::string title;
    window_proc proc;                   // null: DefWindowProcA
    bool visible = false;
    bool double_clicks = true;          // button pairs become WM_xBUTTONDBLCLK
    bool has_background = true;         // WM_ERASEBKGND fills with the background colour
    COLORREF background = RGB(240, 240, 240);
    platform::surface_style style;      // top-level windows
    int top_inset = 0;                  // top-level windows: the strip above the client
    void* user_data = nullptr;
};

// Creates the window and sends it WM_CREATE. Returns null when the parent
// is not a window.
HWND create_window(const window_create& create);
// Sends WM_DESTROY to the window and then its children, WM_NCDESTROY in the
// opposite order, and frees the handles.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_SHOWNA = 8;
BOOL ShowWindow(HWND hwnd, int command);
// True when the window and all its ancestors are shown.
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

constexpr UINT SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004, SWP_NOREDRAW = 0x0008,
               SWP_NOACTIVATE = 0x0010, SWP_SHOWWINDOW = 0x0040, SWP_HIDEWINDOW = 0x0080;
extern const HWND HWND_TOP;
extern const HWND HWND_BOTTOM;
// Moves, sizes and restacks; sends WM_WINDOWPOSCHANGED (and WM_MOVE and
// WM_SIZE) when something changed. A size change repaints the whole window.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);

BOOL GetClientRect(HWND hwnd, RECT* rect);
// The window's rectangle in screen coordinates (with a top level's inset).
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwnd, HWND parent);
// The top-level window holding the window.
HWND get_top_level(HWND hwnd);
// The deepest shown window under a screen point (disabled windows pass the
// point to their parent's level, hidden ones are skipped).
HWND WindowFromPoint(POINT screen);
HWND FindWindowA(const char* class_name, const char* title);

BOOL SetWindowTextA(HWND hwnd, const char* text);
int GetWindowTextA(HWND hwnd, char* buffer, int size);
std::string get_window_text(HWND hwnd);
std::string get_class_name(HWND hwnd);
void* get_window_user_data(HWND hwnd);
void set_window_user_data(HWND hwnd, void* data);
void set_window_proc(HWND hwnd, window_proc proc);
void set_window_background(HWND hwnd, bool has_background, COLORREF color);
// A child window that neither erases nor paints its whole area: the screen
// shows what its parent drew under it wherever the window has drawn
// nothing since its last WM_PAINT began (as a window without background
// and without painting shows the screen under it), and what it drew
// elsewhere.
void set_window_see_through(HWND hwnd, bool see_through);

// Invalidation and painting.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// The bounding rectangle of what waits to be painted; false when nothing.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Sends WM_PAINT at once when something waits to be painted.
BOOL UpdateWindow(HWND hwnd);
// Suppresses painting of the window and its children until it is
// unlocked. Locks count per window and nest; LockWindowUpdate(nullptr)
// undoes the most recent lock still held. Invalidation goes on while a
// window is locked; when its last lock goes it and its children are
// invalidated whole, so they repaint at the next paint pass.
BOOL LockWindowUpdate(HWND hwnd);

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};
// Clips the context to the update rectangle, erases first when asked
// (WM_ERASEBKGND), and validates the window.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

namespace platform {

// The strip above a top-level window's client (0 for child windows).
// Setting it keeps the client where it is and grows the window upwards.
int window_top_inset(HWND hwnd);
void set_window_top_inset(HWND hwnd, int inset);

// The backend surface of a top-level window (0 for child windows or
// without a backend), and the window a surface shows.
surface_id window_surface_id(HWND hwnd);
HWND window_of_surface(surface_id id);
// Composes the shown, changed top-level windows and presents them.
void present_windows();
// Presents the pixel at a screen point of every shown top-level window as
// its windows hold it now, so that reading the screen there sees it.
void present_screen_point(int x, int y);
// The colour of a client pixel as the screen shows it (children included);
// CLR_INVALID outside the window.
COLORREF read_window_pixel(HWND hwnd, int x, int y);
// The window's own surface, without its children.
const gdi_bitmap* window_surface(HWND hwnd);
// Every top-level window in creation order.
std::vector<HWND> top_level_windows();

}  // namespace platform
