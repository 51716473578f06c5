// The HSV picker: the ring's hue and triangle presses and drags, the ring's
// pixels and markers, the square style's square and hue bar with and
// without the inverted value axis, and the wrapper's sizes and style switch.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "brush/color_mgr.h"
#include "foundation/key_state.h"
#include "foundation/settings/setting_values.h"
#include "panels/hsv_picker.h"
#include "platform/vcl/forms.h"

namespace {

// Presses, drags and renders the two picker styles at fixed pixel positions and compares the
// colour manager's select and back colours, or the rendered bitmaps, with worked-out values. The
// style, inversion and size are global settings read by the pickers, so the fixture saves them,
// sets the size to 150 and restores them after each test. The pickers sit on a host form that is
// deleted before the settings change back. Many case tables run on one picker, each case starting
// from the colour the last one left.
struct picker_hsv {
    int h, s, v;
    bool operator==(const picker_hsv&) const = default;
};
// Lets GoogleTest print the three numbers when a comparison fails. It has to stay in the namespace
// of picker_hsv to be found.
std::ostream& operator<<(std::ostream& out, const picker_hsv& c)
{
    return out << "(" << c.h << ", " << c.s << ", " << c.v << ")";
}

Rgb dib_pixel(const c_dib24& dib, int x, int y)
{
    // A 24-bit bitmap stores blue, green, red, so red is the third byte.
    const BYTE* p = dib.pixel_ptr(x, y);
    return Rgb{p[2], p[1], p[0]};
}

class HSVPicker : public app_test::app_fixture {
protected:
    void SetUp() override
    {
        start();
        saved_style = paint::hsv_picker_style;
        saved_inverted = paint::hsv_control_inverted;
        saved_size = paint::hsv_control_size;
        paint::hsv_control_size = 150;
        host = new TForm(&harness.app());
        host->SetBounds(0, 0, 400, 400);
        host->Show();
        // Black with hue 0, so that any write to the back colour shows up in the comparisons.
        colors()->set_back_hsv(c_hsv(0, 0, 0));
    }
    void TearDown() override
    {
        delete host;
        paint::hsv_picker_style = saved_style;
        paint::hsv_control_inverted = saved_inverted;
        paint::hsv_control_size = saved_size;
        // Cleared here too, because a test that stops early would leave Alt held for the next one.
        key_state[key_state_alt] = 0;
        app_fixture::TearDown();
    }
    paint::ColorMgr* colors() { return paint::get_color_mgr(); }
    picker_hsv select() const
    {
        const c_hsv c = paint::get_color_mgr()->get_select_hsv();
        return {c.h, c.s, c.v};
    }
    picker_hsv back() const
    {
        const c_hsv c = paint::get_color_mgr()->get_back_hsv();
        return {c.h, c.s, c.v};
    }
    v_hsv_ctrl2* ring()
    {
        auto* r = new v_hsv_ctrl2(host);
        r->SetParent(host);
        return r;
    }
    hsv_old::THSVControl* square()
    {
        auto* s = new hsv_old::THSVControl(host);
        s->SetParent(host);
        s->set_size(150);
        return s;
    }

    TForm* host = nullptr;
    int saved_style = 1;
    bool saved_inverted = false;
    int saved_size = 150;
};

TEST_F(HSVPicker, RingPressesSetTheHueAndKeepSaturationAndValue)
{
    v_hsv_ctrl2* picker = ring();
    struct press_case {
        int x, y;
        int hue;
    };
    // Hue grows clockwise around the centre (75, 75): 60 at the top, 150 on the right, 240 at the
    // bottom, 330 on the left. The last press misses the ring, so it must keep the 150 of the case
    // before.
    const press_case cases[] = {{75, 5, 60}, {75, 145, 240}, {5, 75, 330}, {145, 75, 150}, {2, 2, 150}};
    colors()->set_select_hsv(c_hsv(330, 100, 200));
    for (const press_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        picker->on_left_down(c.x, c.y, 0);
        picker->on_left_up(c.x, c.y, 0);
        EXPECT_EQ(select(), (picker_hsv{c.hue, 100, 200}));
    }
    // (2, 2) lies outside the ring: it started no drag either.
    picker->on_left_down(2, 2, 0);
    // Without a press that hit something, a drag over the ring must change nothing; at this point
    // it would otherwise set hue 60.
    picker->on_left_drag(75, 5, 0);
    EXPECT_EQ(select().h, 150);
}

TEST_F(HSVPicker, TrianglePressesAndDragsSetSaturationAndValue)
{
    v_hsv_ctrl2* picker = ring();
    colors()->set_select_hsv(c_hsv(200, 1, 1));
    struct step_case {
        bool press;
        int x, y;
        picker_hsv expected;
    };
    // The first press decides what the drag moves. (145, 75) lies on the ring and would set hue
    // 150 if pressed, but here the hue stays 200 and the point is pulled to the triangle's nearest
    // corner, full saturation and value. (10, 140) is likewise pulled to the black corner, and the
    // hue survives that too.
    const step_case cases[] = {
        {true, 60, 75, {200, 69, 147}},   {true, 100, 75, {200, 197, 208}},
        {false, 10, 140, {200, 0, 0}},    {false, 145, 75, {200, 255, 255}},
        {false, 90, 120, {200, 255, -1}},  // below the lower edge: full saturation
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        if (c.press)
            picker->on_left_down(c.x, c.y, 0);
        else
            picker->on_left_drag(c.x, c.y, 0);
        picker_hsv got = select();
        // A value of -1 means not checked. Putting it into the result as well lets the whole
        // triple still be compared.
        if (c.expected.v < 0)
            got.v = -1;
        EXPECT_EQ(got, c.expected);
    }
    // Still the triangle's mode, although the drags went outside it; only the release ends it.
    EXPECT_EQ(picker->drag_mode, 2);
    picker->on_left_up(0, 0, 0);
    EXPECT_EQ(picker->drag_mode, 0);
}

TEST_F(HSVPicker, RingPixelsAndMarkers)
{
    v_hsv_ctrl2* picker = ring();
    colors()->set_select_hsv(c_hsv(240, 255, 255));
    picker->render();
    ASSERT_TRUE(picker->display);
    struct pixel_case {
        int x, y;
        Rgb colour;
    };
    // The top of the ring is pure yellow, hue 60, as for a press there. Its edges are blended with
    // the 240 grey behind: at (75, 1) one sixteenth is grey, so blue is 240 / 16 = 15 and red 255
    // * 15 / 16 + 15 = 254. At (75, 18) it is three sixteenths, giving 45 and 252.
    const pixel_case cases[] = {
        {75, 10, {255, 255, 0}},  {75, 1, {254, 254, 15}},   {75, 18, {252, 252, 45}},
        {0, 0, {240, 240, 240}},
    };
    for (const pixel_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const Rgb p = dib_pixel(*picker->display, c.x, c.y);
        EXPECT_EQ((std::array<int, 3>{p.r, p.g, p.b}), (std::array<int, 3>{c.colour.r, c.colour.g, c.colour.b}));
    }
    const POINT hue = picker->hue_marker();
    // Hue 240 is at the bottom of the ring, straight below the centre, matching the press at (75,
    // 145).
    EXPECT_EQ(hue.x, 75);
    EXPECT_EQ(hue.y, 138);
    // Full saturation and value: the triangle's hue corner.
    const POINT corner = picker->triangle_marker();
    EXPECT_GE(corner.x, 128);
    EXPECT_NEAR(corner.y, 75, 2);

    // A colour change re-renders the triangle in the new hue; the ring stays.
    colors()->set_select_hsv(c_hsv(120, 255, 255));
    EXPECT_EQ(picker->redraw, 1);
    picker->render();
    // Near the hue corner, then (on the edge of the lower-left corner) black.
    const Rgb green = dib_pixel(*picker->display, 130, 75);
    // Limits, not exact values, because this pixel is near the corner and may hold a little of the
    // other two corners' colours.
    EXPECT_LE(green.r, 3);
    EXPECT_GE(green.g, 250);
    EXPECT_LE(green.b, 3);
    const Rgb ring_top = dib_pixel(*picker->display, 75, 10);
    EXPECT_EQ((std::array<int, 3>{ring_top.r, ring_top.g, ring_top.b}), (std::array<int, 3>{255, 255, 0}));
}

TEST_F(HSVPicker, SquareStyleSquareAndHueBar)
{
    hsv_old::THSVControl* picker = square();
    // A size of 150 gives a control 10 wider and 20 higher, with the hue bar starting at 160.
    EXPECT_EQ(picker->Width(), 160);
    EXPECT_EQ(picker->Height(), 170);
    EXPECT_EQ(picker->hue->Top(), 160);
    colors()->set_select_hsv(c_hsv(30, 10, 10));

    struct sv_case {
        bool inverted;
        unsigned alt;
        picker_hsv select, back;
    };
    // The middle of the square is 128 on both axes, and inversion turns the value into 255 - 128 =
    // 127. With Alt held the press writes the back colour instead, so the third case still expects
    // the select colour of the second.
    const sv_case cases[] = {
        {false, 0, {30, 128, 128}, {0, 0, 0}},
        {true, 0, {30, 128, 127}, {0, 0, 0}},
        {false, 1, {30, 128, 127}, {30, 128, 128}},
    };
    for (const sv_case& c : cases) {
        paint::hsv_control_inverted = c.inverted;
        key_state[key_state_alt] = BYTE(c.alt);
        picker->sv->on_left_down(75, 75, 0);
        EXPECT_EQ(select(), c.select);
        EXPECT_EQ(back(), c.back);
    }
    key_state[key_state_alt] = 0;

    paint::hsv_control_inverted = true;
    // With the axis inverted the top row is full value. Saturation is 0 at the left edge, so the
    // top-left pixel is white for every hue.
    picker->sv->on_left_down(40, 0, 0);
    EXPECT_EQ(select().v, 255);
    picker->sv->render_if_needed();
    const Rgb top_left = dib_pixel(*picker->sv->bitmap, 0, 0);
    EXPECT_EQ((std::array<int, 3>{top_left.r, top_left.g, top_left.b}), (std::array<int, 3>{255, 255, 255}));

    picker->hue->on_left_down(75, 5, 0);
    // Halfway along the bar is 180. Past its right end the hue stops at 359, as 360 would be red
    // again, the same as 0.
    EXPECT_EQ(select().h, 180);
    picker->hue->on_left_drag(200, 5, 0);
    EXPECT_EQ(select().h, 359);
}

TEST_F(HSVPicker, FlippingTheInversionRepaintsWithinOneIdlePass)
{
    hsv_old::THSVControl* picker = square();
    paint::hsv_control_inverted = false;
    picker->sv->render_if_needed();
    EXPECT_FALSE(picker->sv->rendered_inverted);
    // A plain assignment that tells nobody. The square keeps the inversion it was last rendered
    // with, and the idle pass must notice the difference and render again.
    paint::hsv_control_inverted = true;
    bool done = true;
    app()->idle(done);
    EXPECT_TRUE(picker->sv->rendered_inverted);
    const Rgb top_left = dib_pixel(*picker->sv->bitmap, 0, 0);
    EXPECT_EQ(top_left.r, 255);
}

TEST_F(HSVPicker, WrapperFitsAndSwitchesStyle)
{
    struct fit_case {
        int style;
        int width, height, inner_left, inner_width, inner_height;
    };
    // The ring keeps a margin of 5, so 170 leaves a 160 square. The square style has no margin and
    // needs 10 more height than width for its hue bar, so the wrapper grows to 180.
    for (const fit_case& c : {fit_case{1, 170, 170, 5, 160, 160}, fit_case{0, 170, 180, 0, 170, 180}}) {
        paint::hsv_picker_style = c.style;
        THSVControl wrapper(host);
        wrapper.SetParent(host);
        wrapper.fit_width(170);
        EXPECT_EQ(wrapper.Width(), c.width);
        EXPECT_EQ(wrapper.Height(), c.height);
        EXPECT_EQ(wrapper.inner->Left(), c.inner_left);
        EXPECT_EQ(wrapper.inner->Top(), c.inner_left);
        EXPECT_EQ(wrapper.inner->Width(), c.inner_width);
        EXPECT_EQ(wrapper.inner->Height(), c.inner_height);
    }

    paint::hsv_picker_style = 1;
    // The side panels of the running program may hold pickers of their own.
    const std::size_t others = colors()->hsv_pickers.size();
    // The second wrapper is never fitted, which shows that the switch reaches every registered
    // picker and not just a sized one.
    THSVControl first(host), second(host);
    first.SetParent(host);
    second.SetParent(host);
    first.fit_width(170);
    EXPECT_EQ(colors()->hsv_pickers.size(), others + 2);
    paint::toggle_hsv_picker_style();
    EXPECT_EQ(paint::hsv_picker_style, 0);
    EXPECT_EQ(first.Width(), 170);
    // The switch keeps the wrapper at 170 by 170 instead of growing it as fit_width would. The
    // square style must then shrink to fit the height: 160 wide and 170 high.
    EXPECT_EQ(first.Height(), 170);
    ASSERT_NE(dynamic_cast<hsv_old::THSVControl*>(first.inner), nullptr);
    EXPECT_EQ(first.inner->Width(), 160);
    EXPECT_EQ(first.inner->Height(), 170);
    EXPECT_NE(dynamic_cast<hsv_old::THSVControl*>(second.inner), nullptr);
    paint::toggle_hsv_picker_style();
    ASSERT_NE(dynamic_cast<v_hsv_ctrl2*>(first.inner), nullptr);
    EXPECT_EQ(first.inner->Width(), 160);
    EXPECT_EQ(first.inner->Left(), 5);
}

}  // namespace
