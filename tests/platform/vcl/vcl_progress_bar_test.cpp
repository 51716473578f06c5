// The progress bar: its position kept inside the range, and the share of
// the range it fills inside its sunken frame.
#include <gtest/gtest.h>

#include <map>

#include "platform/core/ui_colors.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/progress_bar.h"
#include "support/ui_harness.h"

namespace {

// Each case builds a new bar, so no range or position carries over from the case before.
TEST(VclProgressBar, PositionStaysInsideTheRangeAndFillsItsShare)
{
    struct step {
        const char* what;
        int min, max, position;  // set in this order
        int expected_position, expected_filled;  // inner width 98
    };
    // The frame takes one pixel on each side of the 100, which leaves 98. The share is cut down to
    // whole pixels: 1 of 4 is 24.5 and gives 24, while 15 in 10 to 20 is 5 of 10 and gives 49. The
    // last range spans 4000000000, more than a 32-bit int holds.
    const step cases[] = {
        {"start", 0, 100, 0, 0, 0},
        {"a quarter", 0, 4, 1, 1, 24},
        {"the end", 0, 4, 4, 4, 98},
        {"past the end clamps", 0, 4, 9, 4, 98},
        {"below the start clamps", 2, 6, -5, 2, 0},
        {"a shifted range", 10, 20, 15, 15, 49},
        {"an empty range", 0, 0, 3, 0, 0},
        {"a reversed range shows empty", 5, 1, 3, 5, 0},
        {"a wide range does not overflow", -2000000000, 2000000000, 2000000000, 2000000000, 98},
    };
    test::ui_harness ui;
    for (const step& c : cases) {
        TProgressBar bar(nullptr);
        bar.SetBounds(0, 0, 100, 10);
        bar.SetMin(c.min);
        bar.SetMax(c.max);
        bar.SetPosition(c.position);
        EXPECT_EQ(bar.Position(), c.expected_position) << c.what;
        EXPECT_EQ(bar.FilledWidth(), c.expected_filled) << c.what;
    }
    // Narrowing the range moves the position into it.
    TProgressBar bar(nullptr);
    bar.SetPosition(80);
    bar.SetMax(50);
    EXPECT_EQ(bar.Position(), 50);
    // StepBy returns the position after the clamp: 50 - 70 is -20 and gives 0, and the next step
    // counts from that 0.
    EXPECT_EQ(bar.StepBy(-70), 0);
    EXPECT_EQ(bar.StepBy(3), 3);
}

TEST(VclProgressBar, PaintsItsFrameAndFilledShare)
{
    test::ui_harness ui;
    TForm* form = new TForm(&ui.app());
    form->SetBounds(0, 0, 60, 30);
    TProgressBar* bar = new TProgressBar(form);
    bar->SetParent(form);
    bar->SetBounds(2, 2, 10, 4);
    bar->SetRange(0, 8);
    bar->SetPosition(3);  // 3 of 8 of the 8 inner pixels
    form->Show();
    ui.run_pending();
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW),
                   face = GetSysColor(COLOR_BTNFACE), fill = GetSysColor(COLOR_HIGHLIGHT);
    // The four colours must differ: a map keeps one entry per key, so equal colours would share
    // one letter.
    const std::map<COLORREF, char> legend{{light, 'L'}, {dark, 'D'}, {face, '.'}, {fill, '#'}};
    EXPECT_EQ(test::ui_harness::grid(bar->Handle(), RECT{0, 0, 10, 4}, legend),
              "DDDDDDDDDL\n"
              "D###.....L\n"
              "D###.....L\n"
              "DLLLLLLLLL\n");
    bar->SetPosition(8);
    // Repaint draws at once, so the pixels can be read without another run_pending.
    bar->Repaint();
    EXPECT_EQ(test::ui_harness::grid(bar->Handle(), RECT{0, 1, 10, 2}, legend), "D########L\n");
}

}  // namespace
