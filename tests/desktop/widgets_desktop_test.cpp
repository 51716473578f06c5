// The list widgets on the real desktop: a scroll box of check-box rows bound
// to settings, beside a curve editor. A held arrow scrolls by whole rows, a
// click ticks a box and writes its setting, and a drag lifts the curve; the
// X screen shows each.
#include "desktop/desktop_support.h"

#include "foundation/app_globals.h"
#include "foundation/settings/settings_registry.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/gdi/text.h"
#include "platform/vcl/application.h"
#include "platform/vcl/edit.h"
#include "platform/vcl/forms.h"
#include "ui/check_box.h"
#include "ui/scroll_box.h"
#include "ui/spline_ctrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace desktop_test {
namespace {

constexpr int row_count = 30, row_height = 20;
constexpr int first_setting = 99001;
// Rows alternate these backgrounds, so the screen shows where they are.
constexpr std::uint32_t even_rgb = 0xffd080, odd_rgb = 0x80d0ff;

// A list row: its background by index, a check box bound to a setting.
class setting_row : public sgui::TWinControl2 {
public:
    setting_row(TComponent* owner, int index) : sgui::TWinControl2(owner), index(index)
    {
        erase_background = false;
        box = new sgui::TFPCheckBox(this);
        box->Tag = first_setting + index;
        box->caption = ("setting " + std::to_string(index)).c_str();
        box->SetParent(this);
        box->SetBounds(4, 1, 120, 17);
    }
    void on_paint() override
    {
        const std::uint32_t rgb = index % 2 ? odd_rgb : even_rgb;
        Canvas()->Brush()->SetColor(TColor(RGB(rgb >> 16, (rgb >> 8) & 0xff, rgb & 0xff)));
        Canvas()->FillRect(TRect(0, 0, Width(), Height()));
    }
    int index;
    sgui::TFPCheckBox* box;
};

bool run_messages_until(const std::function<bool()>& done, int timeout_ms = patient_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message != WM_QUIT) DispatchMessageA(&msg);
        // As the application's idle pass does: what controls drew outside
        // their paint messages goes to the screen when their contexts go.
        TControlCanvas::free_all();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        desktop()->pump(platform::input_sink(), 10);
    }
}

void run_messages_for(int ms)
{
    run_messages_until([] { return false; }, ms);
}

TEST(WidgetsDesktop, ScrollBoxOfCheckRowsAndACurveEditor)
{
    ASSERT_TRUE(desktop());
    platform::reset_message_queue();
    bool settings[row_count] = {};
    paint::c_config* previous_registry = settings_registry;
    settings_registry = new paint::c_config;
    for (int i = 0; i < row_count; ++i)
        settings_registry->add_bool_setting(first_setting + i, ("row" + std::to_string(i)).c_str(), false, &settings[i]);
    {
        TApplication app;
        auto* form = new TForm(&app);
        form->BorderStyle = bsNone;
        const int fx = 200, fy = 150;
        form->SetBounds(fx, fy, 400, 260);
        form->SetCaption("fp widgets");
        auto* box = new sgui::TFPScrollBox(form);
        box->SetParent(form);
        box->SetBounds(10, 10, 200, 200);  // body (1, 1, 183, 183)
        std::vector<setting_row*> rows;
        for (int i = 0; i < row_count; ++i) {
            auto* row = new setting_row(box->body, i);
            row->SetParent(box->body);
            sgui::TWinControl2::set_layout_size(box, row, 0, row_height * i, 183, row_height);
            box->children.push_back(row);
            rows.push_back(row);
        }
        box->arrange();
        auto* curve = new sgui::TSplineCtrl(form);
        curve->SetParent(form);
        curve->SetBounds(240, 10, 120, 100);
        curve->on_resized();
        form->Show();

        // Body pixels on the screen: the body's client origin is the box's
        // plus (1, 1).
        const int bx = fx + 10 + 1, by = fy + 10 + 1;
        const int probe_x = bx + 150;  // right of the captions
        auto row_colour_at = [&](const screen_shot& shot, int body_y) { return shot.at(probe_x, by + body_y); };
        screen_shot shot;
        ASSERT_TRUE(run_messages_until([&] {
            return take_screen_shot(shot) && row_colour_at(shot, 5) == even_rgb && row_colour_at(shot, 25) == odd_rgb;
        }, 5000)) << std::hex << row_colour_at(shot, 5);

        // Hold the down arrow for about a second.
        const int ax = fx + 10 + 184 + 7, ay = fy + 10 + 1 + 183 - 15 + 7;
        xdo("mousemove --sync " + std::to_string(ax) + " " + std::to_string(ay) + " mousedown 1");
        run_messages_for(1000);
        xdo("mouseup 1");
        run_messages_for(100);
        const int scrolled = box->scroll_y;
        EXPECT_GT(scrolled, 0);
        EXPECT_EQ(scrolled % row_height, 0);
        EXPECT_FALSE(box->vbar->forward_button->pressed);
        // Row k now starts at body y = 20 k - scrolled: a multiple of 20.
        const int first = scrolled / row_height;
        ASSERT_TRUE(run_messages_until([&] {
            return take_screen_shot(shot) && row_colour_at(shot, 2) == (first % 2 ? odd_rgb : even_rgb) &&
                   row_colour_at(shot, 19) == (first % 2 ? odd_rgb : even_rgb) &&
                   row_colour_at(shot, 20) == (first % 2 ? even_rgb : odd_rgb);
        })) << "scrolled " << scrolled << std::hex << " " << row_colour_at(shot, 2) << " " << row_colour_at(shot, 20);

        // A click on a shown row's box ticks it, writes its setting and
        // draws the tick.
        setting_row* row = rows[static_cast<size_t>(first + 1)];
        const TPoint at = row->box->ClientToScreen(TPoint(0, 0));
        const int y0 = (row->box->Height() - row->box->Canvas()->TextHeight(row->box->caption)) / 2;
        auto ink_in_box = [&](const screen_shot& s) {
            int ink = 0;
            for (int y = 1; y < 11; ++y)
                for (int x = 1; x < 11; ++x) ink += s.at(at.x + x, at.y + y0 + y) == 0x000000 ? 1 : 0;
            return ink;
        };
        ASSERT_TRUE(take_screen_shot(shot));
        EXPECT_EQ(ink_in_box(shot), 0);
        xdo("mousemove --sync " + std::to_string(at.x + 6) + " " + std::to_string(at.y + y0 + 6) + " click 1");
        EXPECT_TRUE(run_messages_until([&] { return row->box->ticked; }));
        EXPECT_TRUE(settings[row->index]);
        EXPECT_TRUE(run_messages_until([&] { return take_screen_shot(shot) && ink_in_box(shot) >= 20; }))
            << ink_in_box(shot);

        // Drag the curve's middle up by 30 pixels: the curve runs through
        // the dragged point.
        const int cx = fx + 240, cy = fy + 10;
        xdo("mousemove --sync " + std::to_string(cx + 60) + " " + std::to_string(cy + 50) + " mousedown 1");
        run_messages_for(100);
        xdo("mousemove --sync " + std::to_string(cx + 60) + " " + std::to_string(cy + 35) + " mousemove --sync " +
            std::to_string(cx + 60) + " " + std::to_string(cy + 20) + " mouseup 1");
        EXPECT_TRUE(run_messages_until([&] { return curve->current->spline->points.size() == 3 &&
                                                    curve->current->spline->points[1]->y == 0.875; }));
        EXPECT_TRUE(run_messages_until([&] {
            return take_screen_shot(shot) && shot.at(cx + 60, cy + 20) == 0x323232 && shot.at(cx + 57, cy + 20) == 0x000000;
        })) << std::hex << shot.at(cx + 60, cy + 20);
        EXPECT_NE(shot.at(cx + 60, cy + 50), 0x323232u);  // the diagonal left the middle
        delete form;
    }
    delete settings_registry;
    settings_registry = previous_registry;
}

// The script console's editor is a memo: "get_color" in its font shows its
// underscore on the screen.
class text_memo : public TMemo {
public:
    using TMemo::TMemo;
    using TMemo::text_area;
};

TEST(WidgetsDesktop, AMemoShowsTheUnderscoreOfItsText)
{
    ASSERT_TRUE(desktop());
    platform::reset_message_queue();
    TApplication app;
    auto* form = new TForm(&app);
    form->BorderStyle = bsNone;
    const int fx = 220, fy = 170;
    form->SetBounds(fx, fy, 300, 120);
    form->SetCaption("fp memo text");
    auto* memo = new text_memo(form);
    memo->SetParent(form);
    memo->SetBounds(10, 10, 280, 100);
    memo->SetText("get_color");
    form->Show();

    TCanvas* canvas = memo->Canvas();
    canvas->Font()->Assign(*memo->Font());
    TEXTMETRICA tm{};
    GetTextMetricsA(canvas->Handle(), &tm);
    const TRect area = memo->text_area();
    const int left = fx + 10 + area.Left + canvas->TextWidth("get"), right = fx + 10 + area.Left + canvas->TextWidth("get_");
    const int baseline = fy + 10 + area.Top + tm.tmAscent, bottom = fy + 10 + area.Top + tm.tmHeight;
    const auto underscore_pixels = [&](const screen_shot& shot) {
        int dark = 0;
        for (int y = baseline; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const std::uint32_t c = shot.at(x, y);
                dark += ((c >> 16) & 0xff) < 200 && ((c >> 8) & 0xff) < 200 && (c & 0xff) < 200;
            }
        return dark;
    };
    screen_shot shot;
    EXPECT_TRUE(run_messages_until([&] { return take_screen_shot(shot) && underscore_pixels(shot) > 0; }, 5000))
        << "no underscore between x " << left << " and " << right << " below y " << baseline;
    delete form;
}

}  // namespace
}  // namespace desktop_test
