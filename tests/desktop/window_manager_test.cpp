// Framed windows under a real window manager (openbox on the test's X
// server): the client area lands where the window system asked and the frame
// around it is reported.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace desktop_test {
namespace {

using namespace platform;

TEST(WindowManager, FramedWindowPutsItsClientAreaWhereAskedAndReportsTheFrame)
{
    ASSERT_TRUE(desktop());
    recorder r;
    window_manager wm(&r);
    ASSERT_TRUE(wm.ready()) << "openbox did not start";
    pump_for(r, 200);

    surface_style framed;
    test_surface s({240, 180, 400, 300}, framed, "fp framed");
    s.fill({0, 0, 160, 120}, 0x20a040);
    s.present_all();
    s.show_and_wait(r);
    pump_for(r, 300);  // the manager may still settle the frame

    int left = -1, top = -1;
    desktop()->frame_offsets(s.id, left, top);
    EXPECT_GE(left, 0) << "frame " << left << "," << top;
    EXPECT_GT(top, 0) << "frame " << left << "," << top;  // a title bar above the client
    EXPECT_LT(top, 100);

    // The client origin is where the window system put it, not the frame's.
    int x = s.origin_x, y = s.origin_y;
    for (const auto& e : r.of(s.id, {input_kind::moved})) {
        x = e.x;
        y = e.y;
    }
    EXPECT_EQ(x, 240) << "moved to " << x << "," << y;
    EXPECT_EQ(y, 180);
    xdo(r, "mousemove --sync " + std::to_string(240 + 12) + " " + std::to_string(180 + 8) + " click 1");
    pump_until(r, [&] { return !r.of(s.id, {input_kind::mouse_up}).empty(); });
    auto down = r.of(s.id, {input_kind::mouse_down});
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].x, 12);
    EXPECT_EQ(down[0].y, 8);

    screen_shot shot;
    ASSERT_TRUE(take_screen_shot(shot));
    EXPECT_EQ(shot.at(240, 180), 0x20a040u);
    EXPECT_NE(shot.at(240, 180 - top), 0x20a040u);  // the frame, not our pixels
}

}  // namespace
}  // namespace desktop_test
