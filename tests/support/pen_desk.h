// A headless screen with the tablet driver and a canvas window, and the pen
// events a tablet sends put through it: the tablet tests and the stabiliser
// benchmark both paint through one.
#pragma once

#include "brush/tablet/wintab_binding.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/user/message_queue.h"
#include "platform/wintab/wintab_driver.h"

namespace test {

class pen_desk {
public:
    pen_desk(int screen_width, int screen_height, RECT canvas_bounds) : screen{screen_width, screen_height}
    {
        screen.install();
        platform::reset_message_queue();
        platform::wintab::install_driver();
        platform::wintab::set_driver_present(true);
        platform::wintab::reset_driver();
        paint::wintab::reset_binding();
        window_create c;
        c.bounds = canvas_bounds;
        c.visible = true;
        canvas = create_window(c);
    }
    ~pen_desk()
    {
        platform::wintab::reset_driver();
        platform::wintab::set_driver_present(true);
        paint::wintab::reset_binding();
        for (HWND w : platform::top_level_windows())
            DestroyWindow(w);
        platform::reset_message_queue();
    }
    pen_desk(const pen_desk&) = delete;
    pen_desk& operator=(const pen_desk&) = delete;

    // A pen event at a screen position (sub-pixel), as the backend brings it.
    void pen(double x, double y, double pressure, bool eraser = false,
             platform::input_kind kind = platform::input_kind::mouse_move)
    {
        platform::input_event e;
        e.kind = kind;
        e.surface = platform::window_surface_id(canvas);
        e.x = int(x);
        e.y = int(y);
        e.pen.present = true;
        e.pen.in_proximity = true;
        e.pen.pressure = pressure;
        e.pen.eraser = eraser;
        e.pen.screen_x = x;
        e.pen.screen_y = y;
        screen.inject(e);
    }

    // Dispatches every queued message and pending input event.
    void drain()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) || screen.input_pending()) {
            if (m.message)
                DispatchMessageA(&m);
            m = MSG{};
        }
    }

    platform::headless_backend screen;
    HWND canvas = nullptr;
};

}  // namespace test
