// The separator bar and the group label as they paint and react, and the
// check box and menu list binders.
#include <gtest/gtest.h>

#include <memory>

#include "app/app_fixture.h"
#include "foundation/app_globals.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/settings_registry.h"
#include "panels/panel_decorations.h"
#include "platform/gdi/raster.h"
#include "platform/vcl/bitmap.h"
#include "ui/check_box.h"
#include "ui/menu_list.h"
#include "ui/setting_binders.h"

namespace {

// The background every bitmap starts with; a pixel still of this colour after painting counts as
// left alone, so it must differ from the colours the controls draw.
constexpr COLORREF deco_face = RGB(240, 240, 240);

// A 24-bit bitmap filled with the face colour, owned by the caller. The format keeps the colours
// exact, so GetPixel can be compared with RGB values directly.
std::unique_ptr<TBitmap> deco_bitmap(int w, int h)
{
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    b->Canvas()->Brush()->SetColor(TColor(deco_face));
    b->Canvas()->FillRect(TRect(0, 0, w, h));
    return b;
}

// The colour of each row of column x.
std::vector<COLORREF> deco_column(TBitmap& b, int x, int h)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < h; ++y) out.push_back(GetPixel(b.Canvas()->Handle(), x, y));
    return out;
}

// Starts the application before each test; the binder test reads the settings registry.
class PanelDecorations : public app_test::app_fixture {
protected:
    void SetUp() override { start(); }
};

TEST_F(PanelDecorations, SeparatorPaintsOpenAndFoldedAndFlipsOnAClick)
{
    sgui::TFPSeparator separator(nullptr);
    separator.SetBounds(0, 0, 6, 12);
    int calls = 0;
    separator.on_change = [&](sgui::TFPSeparator* s) {
        EXPECT_EQ(s, &separator);
        ++calls;
    };
    // The two states differ in colour and in height: open is two rows (4 and 5), folded is four
    // rows (4 to 7), in a control 12 high.
    const COLORREF open = RGB(105, 105, 105), folded = RGB(142, 142, 142);
    struct state_case {
        std::uint8_t open;
        std::vector<COLORREF> rows;
    };
    const state_case cases[] = {
        {1, {deco_face, deco_face, deco_face, deco_face, open, open, deco_face, deco_face, deco_face, deco_face,
             deco_face, deco_face}},
        {0, {deco_face, deco_face, deco_face, deco_face, folded, folded, folded, folded, deco_face, deco_face,
             deco_face, deco_face}},
    };
    // The passes depend on each other: the separator starts open, the click ending the first pass
    // folds it for the second, and the second click opens it again. Hence two calls and open == 1
    // at the end. The order of the cases must stay.
    for (const state_case& c : cases) {
        SCOPED_TRACE(int(c.open));
        EXPECT_EQ(separator.open, c.open);
        auto b = deco_bitmap(6, 12);
        separator.paint_at(b->Canvas(), 0, 0);
        EXPECT_EQ(deco_column(*b, 0, 12), c.rows);
        // Columns 0 and 5 are the edges of the 6 pixel width, so the bar must reach from side to
        // side.
        EXPECT_EQ(deco_column(*b, 5, 12), c.rows);
        separator.on_left_down(2, 5, 0);
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(separator.open, 1);
}

TEST_F(PanelDecorations, GroupFramesItsFill)
{
    sgui::s_group group;
    group.SetBounds(0, 0, 40, 20);
    group.background = TColor(RGB(200, 210, 220));
    auto b = deco_bitmap(40, 20);
    group.paint_at(b->Canvas(), 0, 0);
    HDC dc = b->Canvas()->Handle();
    // The four corners and a point on the top and left edges. The last pixels are 39 and 19, as
    // the size is 40 by 20.
    for (POINT p : {POINT{0, 0}, POINT{39, 0}, POINT{0, 19}, POINT{39, 19}, POINT{20, 0}, POINT{0, 10}})
        EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(90, 90, 90)) << p.x << "," << p.y;
    // One pixel in from the corners the fill begins, so the frame is exactly one pixel thick.
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(200, 210, 220));
    EXPECT_EQ(GetPixel(dc, 38, 18), RGB(200, 210, 220));
}

TEST_F(PanelDecorations, CheckBoxAndMenuListBinders)
{
    // setting::wand_antialias: the bucket's antialias switch, on by default.
    const paint::c_b_param* antialias = settings_registry->find_bool_setting(setting::wand_antialias);
    // Ends the test here on a missing setting, since the pointer is followed below.
    ASSERT_NE(antialias, nullptr);
    sgui::TFPCheckBox box(nullptr);
    sgui::bind_param(&box, setting::wand_antialias);
    EXPECT_EQ(box.Tag, setting::wand_antialias);
    EXPECT_EQ(box.caption, antialias->name);
    // Compared with the setting's live value, not with a fixed true, so the test holds if the
    // default changes.
    EXPECT_EQ(box.is_checked(), *antialias->target);

    sgui::TFPCheckBox loose(nullptr);
    loose.caption = "before";
    // An id no setting has: the box still takes it as its Tag, but keeps its caption and stays
    // unchecked.
    sgui::bind_param(&loose, 987654);
    EXPECT_EQ(loose.Tag, 987654);
    EXPECT_EQ(loose.caption, "before");
    EXPECT_FALSE(loose.is_checked());

    // setting::wand_tolerance: an int setting; a menu list takes only its id.
    sgui::TMenuList list(nullptr);
    list.add_item("a", 1);
    list.add_item("b", 2);
    list.set_text("a");
    sgui::bind_param(&list, setting::wand_tolerance);
    EXPECT_EQ(list.Tag, setting::wand_tolerance);
    // The choice made before binding must survive: neither the text nor the value of item "a" is
    // replaced by the setting's.
    EXPECT_EQ(list.text, "a");
    EXPECT_EQ(list.value, 1);
}

}  // namespace
