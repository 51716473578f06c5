// The window record behind HWND. Internal to the window system.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/drawn_area.h"
#include "platform/user/window.h"

struct input_context;

class window {
public:
    HWND parent = nullptr;
    std::vector<HWND> children;         // back to front
    RECT rect;                          // client rectangle in parent (screen) coordinates
    bool visible = false;
    bool enabled = true;
    bool double_clicks = true;
    bool has_background = true;
    bool see_through = false;           // shows its parent wherever it has not drawn
    COLORREF background = RGB(240, 240, 240);
    std::string class_name;
    std::string text;
    window_proc proc;
    void* user_data = nullptr;
    std::unique_ptr<gdi_bitmap> surface;
    RECT update;                        // client pixels waiting for WM_PAINT (bounding box)
    bool erase = false;
    unsigned paint_generation = 0;      // counts invalidations and validations
    std::vector<HDC> contexts;          // open contexts on the surface
    drawn_area context_drawn;           // client pixels drawn through contexts taken with GetDC since the
                                        // last present
    platform::surface_id surface_id = 0;
    platform::surface_style style;
    bool dirty = false;                 // top level: compose and present again
    RECT dirty_rect;                    // top level: the part to compose and present (bounding box)
    drawn_area drawn;                   // top level: where contexts may have drawn: composed again,
                                        // presented only where the composed image changed
    std::unique_ptr<gdi_bitmap> composed;  // top level: the window and its children as last presented
    std::unique_ptr<gdi_bitmap> compose_scratch;  // top level: where drawn parts are composed to compare
    HWND last_focus = nullptr;          // top level: the focus to give back on activation
    HWND activated_after = nullptr;     // top level: the window that was active before it
    std::unique_ptr<input_context> ime;
    bool ime_disabled = false;
    bool destroying = false;
    bool accept_files = false;          // DragAcceptFiles: takes WM_DROPFILES
    int update_locks = 0;               // LockWindowUpdate count: no painting while above 0
    int top_inset = 0;                  // top level: the strip above the client (a menu bar's place)

    // A top-level window's whole rectangle on the screen: the client and the strip above it.
    RECT outer() const { return RECT{rect.left, rect.top - top_inset, rect.right, rect.bottom}; }

    int width() const { return rect.right - rect.left; }
    int height() const { return rect.bottom - rect.top; }
};

namespace platform {

// Marks the window's client area (or the given rectangle of it) on its
// top-level window for composing and presenting.
void mark_dirty(HWND hwnd);
// Tells the backend whether the focused window takes input-method text.
void update_input_method();
void mark_dirty(HWND hwnd, const RECT& client_rect);
// Marks a rectangle of the window's client area as drawn on through a
// context taken with GetDC: composed again at the next present, which shows
// only the part that changed.
void mark_drawn(HWND hwnd, const RECT& client_rect);
// Screen position of the window's client origin.
POINT screen_origin(HWND hwnd);
// The deepest shown, enabled window at a point of the top-level window's client.
HWND hit_test(HWND top, int x, int y);
// A top-level window's surface point (as the backend counts it, from the
// top of the strip above the client) in client coordinates.
POINT surface_to_client(HWND top, int x, int y);
// The window or one of its parents is locked by LockWindowUpdate.
bool update_locked(HWND hwnd);

}  // namespace platform
