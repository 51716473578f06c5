// The free-transform dialog of the whole program on the X server: a picture
// holding a black 40 x 40 square opens, the dialog comes up on it, xdotool
// Ctrl-drags 70 pixels down inside it and clicks OK, and the image window
// then shows the square about twice as wide.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <unistd.h>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

const std::string transform_title = "変形 ctrl+ドラッグ 拡大縮小 alt+ドラッグ 回転";

// The program's shown window of that title; 0 when none within the time.
unsigned long shown_window_titled(int program, const std::string& name, int timeout_ms)
{
    unsigned long found = 0;
    wait_for("", [&] { return (found = visible_window_titled(program, name)) != 0; }, timeout_ms);
    return found;
}

bool dark_pixel(std::uint32_t c) { return ((c >> 16) & 255) < 64 && ((c >> 8) & 255) < 64 && (c & 255) < 64; }

// The box of dark pixels inside a screen rectangle; false when none.
struct dark_box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int centre_x() const { return (left + right) / 2; }
    int centre_y() const { return (top + bottom) / 2; }
};
bool find_dark(const screen_shot& shot, int x0, int y0, int w, int h, dark_box& box)
{
    box = dark_box{};
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (dark_pixel(shot.at(x, y))) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box.right >= 0;
}

// Dark pixels along one screen row inside a rectangle.
// The longest run of dark pixels on row y: the square's width, whatever
// else the window shows dark on that row (text, the side panels' pickers).
int dark_run(const screen_shot& shot, int x0, int w, int y)
{
    int longest = 0, run = 0;
    for (int x = x0; x < x0 + w; ++x) {
        run = dark_pixel(shot.at(x, y)) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(TransformDesktop, ACtrlDragOfSeventyPixelsDoublesTheSquare)
{
#ifndef FP_TRANSFORM_PROGRAM
    GTEST_SKIP() << "the transform program is not built";
#else
    ASSERT_TRUE(desktop());
    const fs::path folder = fs::temp_directory_path() / ("fp_transform_desktop_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string picture = (folder / "square.png").string();
    ASSERT_EQ(run("convert -size 240x160 xc:white -fill black -draw 'rectangle 100,60 139,99' " + picture), 0);

    program_run program((folder / "program").string(), {picture}, FP_TRANSFORM_PROGRAM);
    ASSERT_GT(program.pid, 0);
    const unsigned long dialog = shown_window_titled(program.pid, transform_title, patient_ms);
    ASSERT_NE(dialog, 0u) << "the free-transform dialog did not show";
    const client_area a = area_of(dialog);
    ASSERT_GT(a.width, 200);
    // The preview is the client area left of the 92-pixel button panel.
    const int preview_w = a.width - 92;
    screen_shot shot;
    dark_box before;
    ASSERT_TRUE(shot_until(shot, [&] { return find_dark(shot, a.x, a.y, preview_w, a.height, before); }))
        << "the square does not show in the preview";
    const int width_before = dark_run(shot, a.x, preview_w, before.centre_y());
    EXPECT_NEAR(width_before, before.width(), 2);

    // Ctrl held from the press; 70 pixels down in steps. The dialog takes
    // the events in order, so the release follows the last step; OK is
    // clicked once the preview shows the square doubled.
    const int x = before.centre_x(), y = before.centre_y();
    xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " keydown ctrl mousedown 1");
    for (int dy = 10; dy <= 70; dy += 10)
        xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y + dy));
    xdo("mouseup 1 keyup ctrl");
    int preview_after = 0;
    EXPECT_TRUE(shot_until(shot, [&] {
        preview_after = dark_run(shot, a.x, preview_w, y);
        return std::abs(preview_after - 2 * width_before) <= 4;
    })) << "the preview: before " << width_before << ", after " << preview_after;
    xdo("mousemove --sync " + std::to_string(a.x + preview_w + 8 + 37) + " " + std::to_string(a.y + 20 + 12) +
        " click 1");
    wait_for("", [&] { return visible_window_titled(program.pid, transform_title) == 0; });
    ASSERT_EQ(shown_window_titled(program.pid, transform_title, 0), 0u) << "OK did not close the dialog";

    // The image window shows the square scaled about the press point.
    const client_area w = area_of(program.window);
    int width_after = 0;
    EXPECT_TRUE(shot_until(shot, [&] {
        width_after = dark_run(shot, w.x, w.width, y);
        return std::abs(width_after - 2 * width_before) <= 4;
    })) << "before " << width_before << ", after " << width_after;
    program.end();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
#endif
}

}  // namespace
}  // namespace desktop_test
