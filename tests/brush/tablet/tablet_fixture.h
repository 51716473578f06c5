// A headless screen with the tablet driver, a canvas window and helpers that
// put pen events through it.
#pragma once

#include <gtest/gtest.h>

#include "brush/tablet/wintab_binding.h"
#include "foundation/settings/setting_values.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/user/message_queue.h"
#include "platform/wintab/wintab_driver.h"

namespace paint::test_support {

class tablet_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen.install();
        platform::reset_message_queue();
        platform::wintab::install_driver();
        platform::wintab::set_driver_present(true);
        platform::wintab::reset_driver();
        wintab::reset_binding();
        window_create c;
        c.bounds = RECT{0, 0, 400, 300};
        c.visible = true;
        canvas = create_window(c);
        saved_coordinates = use_tablet_coordinates;
        saved_strength = stroke_correction_strength;
    }
    void TearDown() override
    {
        use_tablet_coordinates = saved_coordinates;
        stroke_correction_strength = saved_strength;
        platform::wintab::reset_driver();
        platform::wintab::set_driver_present(true);
        wintab::reset_binding();
        for (HWND w : platform::top_level_windows())
            DestroyWindow(w);
        platform::reset_message_queue();
    }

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

    void drain()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) || screen.input_pending()) {
            if (m.message)
                DispatchMessageA(&m);
            m = MSG{};
        }
    }

    platform::headless_backend screen{1280, 1024};
    HWND canvas = nullptr;
    bool saved_coordinates = true;
    int saved_strength = 15;
};

}  // namespace paint::test_support
