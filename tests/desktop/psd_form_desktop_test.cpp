// The readers' progress window on the real desktop: a repaint of its bar
// reaches the X screen.
#include "desktop/desktop_support.h"

#include "formats/psd_form.h"
#include "platform/core/ui_colors.h"
#include "platform/user/message_queue.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"

#include <gtest/gtest.h>

#include <chrono>

namespace desktop_test {
namespace {

std::uint32_t rgb_of(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// Lets the desktop draw what was presented, without running any message.
bool pump_until_shown(const std::function<bool(const screen_shot&)>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    screen_shot shot;
    recorder ignored;
    while (std::chrono::steady_clock::now() < end) {
        desktop()->pump(ignored, 20);
        if (take_screen_shot(shot) && done(shot))
            return true;
    }
    return false;
}

TEST(DesktopPsdForm, TheBarsProgressIsOnTheScreen)
{
    ASSERT_TRUE(desktop());
    platform::reset_message_queue();
    {
        TApplication app;
        paint::PsdForm form;
        form.window()->SetBounds(220, 160, 330, 100);
        form.set_caption("読み込み中");
        form.set_label("layer 1");
        form.set_min(0);
        form.set_max(4);
        form.set_position(1);
        form.repaint_window();

        const std::uint32_t fill = rgb_of(GetSysColor(COLOR_HIGHLIGHT)), face = rgb_of(GetSysColor(COLOR_BTNFACE));
        // A quarter of the bar's 298 inner pixels from x = 11, at y = 50.
        const int bar_x = 220 + 11, bar_y = 160 + 50;
        screen_shot last;
        EXPECT_TRUE(pump_until_shown([&](const screen_shot& s) {
            last = s;
            return s.at(bar_x + 73, bar_y) == fill && s.at(bar_x + 75, bar_y) == face;
        })) << std::hex << last.at(bar_x + 73, bar_y) << " " << last.at(bar_x + 75, bar_y) << " " << last.at(bar_x - 5, bar_y);
        form.set_position(3);
        form.repaint_bar();
        EXPECT_TRUE(pump_until_shown([&](const screen_shot& s) {
            return s.at(bar_x + 222, bar_y) == fill && s.at(bar_x + 224, bar_y) == face;
        }));
    }
    platform::reset_message_queue();
}

}  // namespace
}  // namespace desktop_test
