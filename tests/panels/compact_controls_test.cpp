// The compact slider and its brush form, the brush check box and the page
// control: number format, typed entry, fine drag, painting, what reaches
// the brush, and the key receiver of a slider that goes away.
#include <gtest/gtest.h>

#include <string>

#include "app/app_fixture.h"
#include "app/app_registry.h"
#include "brush/brush_mgr.h"
#include "foundation/key_state.h"
#include "panels/brush_check_box.h"
#include "panels/compact_slider.h"
#include "panels/page_ctrl.h"
#include "platform/gdi/raster.h"
#include "platform/user/messages.h"
#include "platform/vcl/bitmap.h"
#include "platform/vcl/panel.h"

namespace {

// Drives the controls without a window's message loop: mouse handlers are called directly, while
// keys go through the application's router to whichever control holds the keys. Brush controls are
// bound to a parameter id, write through the brush manager and take their shown value from its
// change notification. The tests therefore compare the control's own state with what the brush
// holds.
class CompactControls : public app_test::picture_app_fixture {
protected:
    paint::c_brush_mgr* manager() { return paint::get_brush_mgr(); }
    paint::c_brush* brush() { return paint::get_current_brush(); }
    double param(int id) { return manager()->get_param(brush(), static_cast<std::int16_t>(id)); }
    // Names no control: the keys reach the current receiver, so a slider must first have taken
    // them by a right press or a first key.
    void type(std::initializer_list<int> keys)
    {
        for (int key : keys)
            paint::route_key_down(key, 0);
    }
};

TEST_F(CompactControls, NumberFormatCutsToOneDecimal)
{
    struct format_case {
        double shown;
        bool decimal;
        const char* text;
    };
    // The rest is cut off, not rounded, so 7.96 gives "7.9". A zero decimal is dropped, so 12.05
    // is cut to 12.0 and shown as "12".
    const format_case cases[] = {
        {12.05, true, "12"}, {7.96, true, "7.9"}, {12.34, true, "12.3"},
        {12.0, true, "12"},  {27.9, false, "27"}, {0.5, true, "0.5"},
    };
    for (const format_case& c : cases)
        EXPECT_EQ(std::string(paint::s_slider::format_number(c.shown, c.decimal).c_str()), c.text) << c.shown;
}

TEST_F(CompactControls, TypedEntryInDisplayUnits)
{
    paint::s_brush_slider size(nullptr), opacity(nullptr);
    paint::s_brush_slider::bind_param(&size, 1);
    paint::s_brush_slider::bind_param(&opacity, 2);

    // A right press opens typing, and Enter writes the number and returns the slider to idle.
    size.on_right_down(0, 0, 0);
    type({'5', '0', VK_RETURN});
    EXPECT_DOUBLE_EQ(brush()->size, 50);
    EXPECT_EQ(size.state, paint::s_slider::idle_state);

    opacity.on_key('5', 0);  // a key starts typing and takes the keys
    EXPECT_EQ(std::string(opacity.typed_text.c_str()), "5");
    type({'0'});
    EXPECT_EQ(std::string(opacity.typed_text.c_str()), "50");
    type({VK_RETURN});
    // Opacity is typed as a percentage but stored up to 256, so 50 becomes 50 * 256 / 100 = 128.
    EXPECT_DOUBLE_EQ(param(2), 128);

    // Texts that are no number leave the brush and the typed value alone.
    opacity.on_right_down(0, 0, 0);
    // A marker value: if the lone decimal point were parsed as a number, 77 would be overwritten.
    opacity.typed_value = 77;
    type({VK_DECIMAL});
    EXPECT_DOUBLE_EQ(opacity.typed_value, 77);
    type({VK_RETURN});
    EXPECT_DOUBLE_EQ(param(2), 128);
    opacity.on_right_down(0, 0, 0);
    type({'1', 190});
    // A trailing point still counts as a number. "1." is 1 percent, and typed_value is in stored
    // units: 1 * 256 / 100 = 2.56.
    EXPECT_DOUBLE_EQ(opacity.typed_value, 2.56);
    type({190, '2'});
    EXPECT_DOUBLE_EQ(opacity.typed_value, 2.56) << "1..2 is no number";
    // Enter on a text that is no number must not write the last good value either, so the brush
    // stays at 128 and does not become 2.56.
    type({VK_RETURN});
    EXPECT_DOUBLE_EQ(param(2), 128);

    opacity.on_right_down(0, 0, 0);
    // Escape drops the 9 and gives up the keys.
    type({'9', VK_ESCAPE});
    EXPECT_DOUBLE_EQ(param(2), 128);
    EXPECT_EQ(opacity.state, paint::s_slider::idle_state);
    type({'7'});  // no receiver any more: the key goes to the application
    EXPECT_EQ(opacity.state, paint::s_slider::idle_state);
}

TEST_F(CompactControls, ShiftDragMovesAnEighthFromWhereShiftWasHeld)
{
    paint::s_slider slider(nullptr);
    slider.SetBounds(0, 0, 100, 20);
    // With 100 pixels for 0 to 100, one pixel is one unit, so positions and values can be compared
    // directly.
    slider.min_value = 0, slider.max_value = 100, slider.display_max = 100;
    slider.on_left_down(10, 5, 0);
    EXPECT_DOUBLE_EQ(slider.value, 10);
    EXPECT_TRUE(slider.dragging);
    key_state[key_state_shift] = 0x80;
    // The first move with Shift held still lands at 30 and becomes the anchor. The next goes 16
    // pixels further and counts an eighth of that: 30 + 16 / 8 = 32.
    slider.on_left_drag(30, 5, 0);
    slider.on_left_drag(46, 5, 0);
    EXPECT_DOUBLE_EQ(slider.value, 32);
    // Released here so that the presses below move at full scale again.
    key_state[key_state_shift] = 0;
    slider.on_left_up(46, 5, 0);
    EXPECT_FALSE(slider.dragging);

    // Both limits must be reachable exactly, the upper one at x 100, one past the slider's last
    // pixel.
    for (auto [x, expected] : {std::pair{0, 0.0}, std::pair{100, 100.0}, std::pair{50, 50.0}}) {
        slider.on_left_down(x, 5, 0);
        slider.on_left_up(x, 5, 0);
        EXPECT_DOUBLE_EQ(slider.value, expected) << x;
    }
}

TEST_F(CompactControls, PaintsBarBackgroundAndFrame)
{
    paint::s_slider slider(nullptr);
    slider.SetBounds(0, 0, 40, 20);
    slider.min_value = 0, slider.max_value = 100, slider.display_max = 100;
    slider.value = 25;
    struct look {
        bool enabled;
        COLORREF frame, bar, back;
    };
    for (const look& l : {look{true, RGB(50, 50, 50), RGB(180, 180, 255), RGB(230, 230, 230)},
                          look{false, RGB(135, 135, 135), RGB(180, 180, 180), RGB(190, 190, 190)}}) {
        slider.SetEnabled(l.enabled);
        TBitmap bitmap;
        bitmap.SetSize(40, 20);
        slider.paint_at(bitmap.Canvas(), 0, 0);
        HDC dc = bitmap.Canvas()->Handle();
        for (int x = 0; x < 40; ++x) {
            // A value of 25 fills a quarter of the 40 pixels: frame at column 0, bar from 1 to 9,
            // background from 10 to 38, frame at 39.
            const COLORREF expected = x == 0 || x == 39 ? l.frame : x <= 9 ? l.bar : l.back;
            EXPECT_EQ(GetPixel(dc, x, 16), expected) << "x " << x << " enabled " << l.enabled;
        }
    }
}

TEST_F(CompactControls, BrushSliderWritesBrushAndFollowsOnlyNotifications)
{
    paint::s_brush_slider slider(nullptr);
    paint::s_brush_slider::bind_param(&slider, 2);
    EXPECT_EQ(slider.Tag, 0);
    slider.set_value(100);
    EXPECT_DOUBLE_EQ(param(2), 100);
    EXPECT_DOUBLE_EQ(slider.value, 100);  // through the notification

    // With the listener out, the write still reaches the brush but nothing comes back, so the
    // shown value stays at 100.
    manager()->remove_listener(&slider.listener);
    slider.set_value(60);
    EXPECT_DOUBLE_EQ(param(2), 60);
    EXPECT_DOUBLE_EQ(slider.value, 100) << "the slider itself stores nothing";
    manager()->add_listener(&slider.listener);

    slider.set_value(1000);  // clamped to the range
    EXPECT_DOUBLE_EQ(param(2), 256);
    // Taken out so that the slider misses the change to 300. The manager stores 300 although the
    // slider's own range ends at 256, since only set_value on the slider clamps.
    manager()->remove_listener(&slider.listener);
    manager()->set_param(brush(), 2, 300);
    manager()->add_listener(&slider.listener);
    manager()->notify_param_changed(brush(), 5);  // another id: no reload
    EXPECT_DOUBLE_EQ(slider.value, 256);
    // This id is not the slider's 2 either, yet it must make the slider reload.
    manager()->notify_param_changed(brush(), 999);
    EXPECT_DOUBLE_EQ(slider.value, 300) << "read as stored; painting clamps";
}

TEST_F(CompactControls, BrushCheckBoxWritesBrushNotSettings)
{
    paint::s_brush_check_box aa(nullptr), spray(nullptr);
    paint::s_brush_check_box::bind_param(&aa, 11);
    paint::s_brush_check_box::bind_param(&spray, 23);
    EXPECT_EQ(std::string(aa.caption.c_str()), "aa");
    // Read from the brush instead of assumed, so the test holds for either starting state.
    const bool antialias = brush()->antialias != 0;
    EXPECT_EQ(aa.is_checked(), antialias);
    aa.on_left_down(2, 2, 0);
    EXPECT_EQ(brush()->antialias != 0, !antialias);
    // The spray parameter starts at 0, so the first press turns it on and the second off; box and
    // brush must agree after each.
    for (double expected : {1.0, 0.0}) {
        spray.on_left_down(2, 2, 0);
        EXPECT_DOUBLE_EQ(param(23), expected);
        EXPECT_EQ(spray.is_checked(), expected != 0);
    }
    EXPECT_EQ(aa.Tag, 0);
    EXPECT_EQ(spray.Tag, 0);
}

TEST_F(CompactControls, PageControlShowsOnePageBelowTheStrip)
{
    paint::s_page_ctrl pages(nullptr);
    pages.SetBounds(0, 0, 120, 80);
    // A null page is refused: no tab is returned and none is added.
    EXPECT_EQ(paint::s_page_ctrl::add_page(&pages, "none", nullptr, 30), nullptr);
    EXPECT_TRUE(pages.tabs.empty());

    auto* a = new TPanel(nullptr);
    auto* b = new TPanel(nullptr);
    auto* tab_a = paint::s_page_ctrl::add_page(&pages, "a", a, 30);
    auto* tab_b = paint::s_page_ctrl::add_page(&pages, "b", b, 45);
    EXPECT_EQ(tab_a->Left(), 0);
    EXPECT_EQ(tab_a->Width(), 30);
    // Tabs stand side by side, each starting where the one before ends. Adding a page selects
    // nothing, so both pages stay hidden.
    EXPECT_EQ(tab_b->Left(), 30);
    EXPECT_EQ(tab_b->Width(), 45);
    EXPECT_EQ(tab_b->Height(), 16);
    EXPECT_FALSE(a->Visible());
    EXPECT_FALSE(b->Visible());

    // Page a is shown first so that the press on tab b has something to hide.
    paint::s_page_ctrl::select_tab(&pages, tab_a);
    tab_b->on_left_down(3, 3, 0);
    EXPECT_EQ(pages.current, tab_b);
    EXPECT_FALSE(a->Visible());
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(b->Left(), 0);
    EXPECT_EQ(b->Top(), 16);
    EXPECT_EQ(b->Width(), 120);
    // The page gets what the 16 pixel strip leaves: 80 - 16 = 64.
    EXPECT_EQ(b->Height(), 64);

    // The current tab's frame is red, the other's black.
    for (auto [tab, frame] : {std::pair{tab_b, RGB(255, 0, 0)}, std::pair{tab_a, RGB(0, 0, 0)}}) {
        TBitmap bitmap;
        bitmap.SetSize(tab->Width(), 16);
        tab->paint_at(bitmap.Canvas(), 0, 0);
        EXPECT_EQ(GetPixel(bitmap.Canvas()->Handle(), 0, 8), frame);
        EXPECT_EQ(GetPixel(bitmap.Canvas()->Handle(), tab->Width() - 1, 15), frame);
    }
}

// A side-panel page hidden while the user types into one of its sliders
// deletes the slider; the next key must not reach it.
TEST_F(CompactControls, DeletedSliderLeavesNoKeyReceiver)
{
    auto* slider = new paint::s_brush_slider(nullptr);
    paint::s_brush_slider::bind_param(slider, 2);
    slider->on_right_down(0, 0, 0);
    // No Enter follows, so the slider is deleted while it is still typing and holds the keys.
    type({'4'});
    delete slider;
    const double before = param(2);
    // Had the old slider still received these, "42" would have been entered and the parameter
    // changed.
    type({'2', VK_RETURN});  // under AddressSanitizer a freed receiver fails here
    EXPECT_DOUBLE_EQ(param(2), before);

    // The same for a plain slider deleted in the middle of a drag, before its button is released.
    auto* dragged = new paint::s_slider(nullptr);
    dragged->SetBounds(0, 0, 100, 20);
    dragged->on_left_down(10, 5, 0);
    delete dragged;
    type({'3'});
}

}  // namespace
