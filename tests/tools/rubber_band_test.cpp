// The Shift constraint of the line-like drags and the inverting rubber-band
// line on a view's canvas.
#include <gtest/gtest.h>

#include "tools/rubber_band.h"
#include "tools/tools_fixture.h"

namespace paint {
namespace {

using namespace tools_fixture;

TEST(SnapTo45Degrees, PicksTheNearestOfEightDirections)
{
    struct snap_case {
        double a, b, x, y, want_x, want_y;
    };
    const snap_case cases[] = {
        {0, 0, 10, 1, 10, 0},           // nearly level: along x, distance kept then truncated
        {0, 0, 1, 10, 0, 10},           // nearly upright
        {0, 0, -10, -9, -9, -9},        // up left diagonal at the same distance, truncated
        {100, 50, 110, 52, 110, 50},    // the gradation's horizontal drag
        {5, 5, 5, 5, 5, 5},             // no travel stays at the start
        {0, 0, 10, -9, 9, -9},          // up right diagonal, truncated toward zero
    };
    key_state[key_state_shift] = 1;
    for (const snap_case& c : cases) {
        double x = c.x, y = c.y;
        snap_to_45_degrees(c.a, c.b, x, y);
        EXPECT_EQ(x, c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(y, c.want_y) << c.x << "," << c.y;
    }
    // Without Shift the point stays as it is.
    key_state[key_state_shift] = 0;
    int ix = 10, iy = 1;
    snap_to_45_degrees(0, 0, ix, iy);
    EXPECT_EQ(ix, 10);
    EXPECT_EQ(iy, 1);
}

class RubberLine : public tools_test {
protected:
    RubberLine() { open(64, 64); }
    COLORREF at(int x, int y) { return platform::read_window_pixel(host->Handle(), x, y); }
};

TEST_F(RubberLine, DrawnTwiceLeavesTheWindowAsItWas)
{
    ui.run_pending();
    std::vector<COLORREF> before;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            before.push_back(at(x, y));
    TCanvas* canvas = host->Canvas();
    canvas->Pen()->SetMode(pmCopy);
    tools->canvas = canvas;
    tools->rubber_start = {5, 10};
    tools->rubber_end = {50, 30};
    tools->show_rubber_line();
    EXPECT_EQ(tools->rubber_shown, 1);
    int changed = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            changed += at(x, y) != before[std::size_t(y * 64 + x)];
    EXPECT_GT(changed, 40);
    EXPECT_NE(at(5, 10), before[10 * 64 + 5]);
    // The pen mode comes back and the brush is solid again.
    EXPECT_EQ(canvas->Pen()->Mode(), pmCopy);
    EXPECT_EQ(canvas->Brush()->Style(), bsSolid);
    tools->erase_rubber_line();
    EXPECT_EQ(tools->rubber_shown, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(at(x, y), before[std::size_t(y * 64 + x)]) << x << "," << y;
    // Erasing again when nothing is shown draws nothing.
    tools->erase_rubber_line();
    EXPECT_EQ(at(5, 10), before[10 * 64 + 5]);
}

}  // namespace
}  // namespace paint
