// The tablet tests' fixture over the shared pen desk.
#pragma once

#include <gtest/gtest.h>

#include "foundation/settings/setting_values.h"
#include "support/pen_desk.h"

namespace paint::test_support {

// The tablet tests' fixture: a 1280 x 1024 screen with a 400 x 300 canvas
// at its origin; the stroke settings the tests change come back afterwards.
class tablet_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_coordinates = use_tablet_coordinates;
        saved_strength = stroke_correction_strength;
    }
    void TearDown() override
    {
        use_tablet_coordinates = saved_coordinates;
        stroke_correction_strength = saved_strength;
    }

    void pen(double x, double y, double pressure, bool eraser = false,
             platform::input_kind kind = platform::input_kind::mouse_move)
    {
        desk.pen(x, y, pressure, eraser, kind);
    }
    void drain() { desk.drain(); }

    ::test::pen_desk desk{1280, 1024, RECT{0, 0, 400, 300}};
    platform::headless_backend& screen = desk.screen;
    HWND& canvas = desk.canvas;
    bool saved_coordinates = true;
    int saved_strength = 15;
};

}  // namespace paint::test_support
