// The RGB and HSV slider blocks: their layout, what they show, what a
// slider writes, which colour changes they follow, and that a block leaves
// the colour manager's listeners when destroyed.
#include <gtest/gtest.h>

#include <memory>

#include "app/app_fixture.h"
#include "panels/color_sliders.h"
#include "platform/vcl/forms.h"
#include "ui/setting_binders.h"

namespace {

// Puts slider blocks on a host form and checks both directions of their link to the colour
// manager: a slider's change goes into the select colour, and the manager's listeners bring a
// colour change back to the sliders. The tests start from select index 0 with select colour (10,
// 20, 30) and back colour (200, 210, 220). The host owns the blocks and is deleted before the
// application goes down.
class ColorSliders : public app_test::app_fixture {
protected:
    void SetUp() override
    {
        start();
        host = new TForm(&harness.app());
        host->SetBounds(0, 0, 300, 200);
        host->Show();
        colors()->set_select_index(0);
        colors()->set_select_rgb(RGB(10, 20, 30));
        colors()->set_back_rgb(RGB(200, 210, 220));
    }
    void TearDown() override
    {
        delete host;
        app_fixture::TearDown();
    }
    paint::ColorMgr* colors() { return paint::get_color_mgr(); }
    // The host owns the block, so a test need not delete it. The bounds of 100 by 85 are what the
    // expected slider positions are worked out from.
    template <class Block>
    Block* block()
    {
        auto* b = new Block(host);
        b->SetParent(host);
        b->SetBounds(0, 0, 100, 85);
        return b;
    }
    static std::array<double, 3> values(TColorSliderBlock* b)
    {
        return {sgui::get_value(b->sliders[0]), sgui::get_value(b->sliders[1]), sgui::get_value(b->sliders[2])};
    }

    TForm* host = nullptr;
};

TEST_F(ColorSliders, BlocksPlaceTheirSlidersAndShowTheSelectColour)
{
    TRGBControl* rgb = block<TRGBControl>();
    THSVSliders* hsv = block<THSVSliders>();
    for (TColorSliderBlock* b : {static_cast<TColorSliderBlock*>(rgb), static_cast<TColorSliderBlock*>(hsv)})
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(b->sliders[i]->Left(), 5);
            // Tops are 1, 27 and 53, so the 24 pixel sliders stand 2 apart and the last ends at 77
            // of 85. The width is 100 less 5 on each side.
            EXPECT_EQ(b->sliders[i]->Top(), 1 + 26 * i);
            EXPECT_EQ(b->sliders[i]->Width(), 90);
            EXPECT_EQ(b->sliders[i]->Height(), 24);
        }
    EXPECT_EQ(rgb->sliders[1]->caption, "G");
    EXPECT_EQ(hsv->sliders[2]->caption, "V");
    EXPECT_EQ(values(rgb), (std::array<double, 3>{10, 20, 30}));
    const c_hsv now = colors()->get_select_hsv();
    EXPECT_EQ(values(hsv), (std::array<double, 3>{double(now.h), double(now.s), double(now.v)}));

    // Saturation is held as 0 to 255 but shown as a percentage, so 255 reads "100"; hue is shown
    // as it is held.
    hsv->sliders[1]->set_value(255);
    EXPECT_EQ(hsv->sliders[1]->value_text(hsv->sliders[1]->value).str(), "100");
    hsv->sliders[0]->set_value(359);
    EXPECT_EQ(hsv->sliders[0]->value_text(hsv->sliders[0]->value).str(), "359");
}

TEST_F(ColorSliders, SlidersWriteTheSelectColourTruncated)
{
    TRGBControl* rgb = block<TRGBControl>();
    THSVSliders* hsv = block<THSVSliders>();
    // Setting the field and calling on_changed stands in for a user's drag. 127.9 must arrive as
    // 127, where rounding would give 128.
    rgb->sliders[1]->value = 127.9;
    rgb->sliders[1]->on_changed();
    const Rgb c = colors()->get_select_rgb();
    EXPECT_EQ((std::array<int, 3>{c.r, c.g, c.b}), (std::array<int, 3>{10, 127, 30}));
    // The HSV block followed.
    const c_hsv now = colors()->get_select_hsv();
    EXPECT_EQ(values(hsv)[0], now.h);

    hsv->sliders[0]->value = 200.7;
    hsv->sliders[0]->on_changed();
    EXPECT_EQ(colors()->get_select_hsv().h, 200);
    EXPECT_EQ(colors()->get_select_hsv().s, now.s);
    // This 200 is the red set in SetUp; that the hue above is also 200 is chance.
    EXPECT_EQ(colors()->get_back_rgb().r, 200);  // the back colour is never written
}

TEST_F(ColorSliders, FollowTheSelectColourOnly)
{
    TRGBControl* rgb = block<TRGBControl>();
    struct follow_case {
        const char* what;
        std::function<void()> change;
        std::array<double, 3> shown;
    };
    // The cases build on each other and must run in this order. Index 1 makes the back colour (90,
    // 91, 92) the select colour, so the sliders jump to it. After that (1, 2, 3) is the back
    // colour, and writing (4, 4, 4) over it must not show.
    const follow_case cases[] = {
        {"select colour", [&] { colors()->set_select_rgb(RGB(1, 2, 3)); }, {1, 2, 3}},
        {"back colour", [&] { colors()->set_back_rgb(RGB(90, 91, 92)); }, {1, 2, 3}},
        {"select index", [&] { colors()->set_select_index(1); }, {90, 91, 92}},
        {"new select colour", [&] { colors()->set_select_rgb(RGB(7, 8, 9)); }, {7, 8, 9}},
        {"old colour, now the back", [&] { colors()->set_back_rgb(RGB(4, 4, 4)); }, {7, 8, 9}},
    };
    for (const follow_case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(values(rgb), c.shown);
    }
}

TEST_F(ColorSliders, DestroyedBlocksLeaveNoListener)
{
    // Counted rather than taken as zero, since the started application may have listeners of its
    // own.
    const int before = colors()->listeners.size();
    delete block<TRGBControl>();
    delete block<THSVSliders>();
    EXPECT_EQ(colors()->listeners.size(), before);
    colors()->set_select_rgb(RGB(50, 60, 70));  // reaches no freed block (AddressSanitizer)
}

}  // namespace
