// The size of the screen in pixels. The installed backend answers; without
// one (a program run without a display, most tests) a 1920 x 1080 screen is
// assumed. Tests may fix the answer.
#pragma once

namespace platform {

struct screen_extent {
    int width = 0;
    int height = 0;
};

screen_extent screen_size();

// Fixes the answer of screen_size (0 x 0 removes the fixed answer).
void set_screen_size(int width, int height);

constexpr int default_screen_width = 1920;
constexpr int default_screen_height = 1080;

}  // namespace platform
