// The generated panel layouts: what each builds, that deleting one frees
// its controls, the ui.cfg metrics they read, and the magic-wand stacking.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "panels/panel_layouts.h"
#include "support/layout_shape.h"
#include "support/ui_harness.h"

namespace {

// One layout to check. The two functions hide its concrete type, so that layouts of unrelated
// classes fit in one table.
struct panel_case {
    const char* name;
    std::function<TFPUIObject*()> make;
    std::function<TPanel*(TFPUIObject*)> panel;
    int width, height;
    const char* shape;
};

// Builds a table row for layout T. The cast in the second function is valid only for an object the
// first one made, so the two must be used as a pair.
template <class T>
panel_case panel_row(const char* name, int w, int h, const char* shape)
{
    return {name, [] { return new T(); }, [](TFPUIObject* o) { return static_cast<T*>(o)->Panel; }, w, h, shape};
}

TEST(PanelLayouts, EachBuildsItsPanelAndControlsInOrderAndFreesThem)
{
    test::ui_harness ui;
    const panel_case cases[] = {
        panel_row<TNaviPanelObjectBase>("navigator", 427, 60, "S SB SB SB SB S2 SB SB"),
        panel_row<TChannelCtrl1ObjectBase>("channel", 183, 393, "P[SB SB SB SB SB SB]"),
        panel_row<TLayerCtrl1ObjectBase>("layer", 178, 457, "P[M S PB C C] P[SB SB SB]"),
        panel_row<TRulerCtrlObjectBase>("ruler", 219, 422, "M L SP S S SB C"),
        panel_row<TTextCtrlObjectBase>("text", 199, 324, "L CB MM C C C"),
        panel_row<TKeyCtrlObjectBase>("key", 199, 201, "L M L M L M M L M L"),
        panel_row<TPageCtrlObjectBase>("page", 172, 374, "S SB SB S S S M"),
        panel_row<TCBrushTool1ObjectBase>("brush tool", 269, 318, "SB SB SB SB S SB SB SB S SB C"),
        panel_row<TCMagicWandToolObjectBase>("magic wand", 0, 0, "S S S S2 L M S M C C C C C C"),
        panel_row<TBucketToolObjectBase>("bucket", 270, 266, "S S S S2 L M M C C C C"),
        panel_row<TLassoToolObjectBase>("lasso", 203, 168, "SB SB S S L M C C"),
        panel_row<TGradationToolObjectBase>("gradation", 155, 149, "SB SB S S M M"),
        panel_row<TShapeToolObjectBase>("shape", 189, 182, "SB SB SB SB SB SB S S M L SB SB SB SB C"),
        panel_row<TSpuitToolObjectBase>("spuit", 145, 324, "M"),
        panel_row<TVectorToolObjectBase>("vector", 143, 173, "SB SB SB SB SB SB SB SB SB"),
    };
    for (const panel_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the layout is built and compared after it is deleted, so controls that
        // already exist do not matter; a control left behind by the layout shows as a higher
        // count.
        const int live = TControl::live_count();
        TFPUIObject* object = c.make();
        TPanel* panel = c.panel(object);
        // The checks below follow this pointer, so a null one has to stop the test.
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Width(), c.width);
        EXPECT_EQ(panel->Height(), c.height);
        EXPECT_EQ(test::layout_shape(panel), c.shape);
        // Deleted through the base pointer, as the table knows no other type; this must still free
        // the panel and the controls on it.
        delete object;
        EXPECT_EQ(TControl::live_count(), live);
    }
}

TEST(PanelLayouts, ChannelButtonsAndVectorRows)
{
    test::ui_harness ui;
    TChannelCtrl1ObjectBase channel;
    EXPECT_EQ(channel.SubPanel1->Align(), alBottom);
    // In the order of the button numbers, not from left to right: across the panel they run 1, 5,
    // 2, 6, 3, 4. The buttons of a pair are 24 apart but 25 wide, so they overlap by one pixel (8
    // + 25 = 33 against 32).
    const int lefts[] = {8, 64, 124, 148, 32, 88};
    TSpeedButton* buttons[] = {channel.SpeedButton1, channel.SpeedButton2, channel.SpeedButton3,
                               channel.SpeedButton4, channel.SpeedButton5, channel.SpeedButton6};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(buttons[i]->Left(), lefts[i]) << i;
        EXPECT_EQ(buttons[i]->Width(), 25);
    }
    // Rows of one, two, three and three at left edges 4, 28, 52.
    TVectorToolObjectBase vector;
    // All positions go into one string as top:left, so a single comparison also catches a missing,
    // extra or reordered button. Rows are 28 apart and columns 24.
    std::string rows;
    for (int i = 0; i < vector.Panel->ControlCount(); ++i) {
        TControl* b = vector.Panel->Controls(i);
        rows += std::to_string(b->Top()) + ":" + std::to_string(b->Left()) + " ";
    }
    EXPECT_EQ(rows, "4:4 32:4 32:28 60:4 60:28 60:52 88:4 88:28 88:52 ");
}

TEST(PanelLayouts, MagicWandStacksByTheMetrics)
{
    test::ui_harness ui;
    TCMagicWandToolObjectBase wand;
    struct metrics_case {
        int c, m, s;
        int tops[6];  // "ｱﾝﾁｴｲﾘｱｽ", "サイズ指定", TFPSlider2, first menu list, "線を閉じる(仮置き)", first slider
    };
    // In the first case m and s are equal, so each step is 17 + 20 = 37 and a mix-up of the two
    // would not show. The second tells them apart: the steps are 19 + 22 = 41, but 19 + 24 = 43
    // after the menu list (170 to 213).
    const metrics_case cases[] = {
        {17, 20, 20, {41, 78, 115, 152, 189, 226}},
        {19, 24, 22, {47, 88, 129, 170, 213, 254}},
    };
    for (const metrics_case& c : cases) {
        SCOPED_TRACE(c.c);
        // Run again on the same object for the second case: the positions must come from the
        // metrics alone and not add up from the pass before.
        wand.second_pass(c.c, c.m, c.s);
        const int tops[6] = {wand.CheckBox2->Top(),  wand.CheckBox3->Top(),  wand.ExpSlider1->Top(),
                             wand.MenuList1->Top(), wand.CheckBox5->Top(), wand.Slider1->Top()};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(tops[i], c.tops[i]) << i;
        EXPECT_EQ(wand.CheckBox2->Height(), c.c);
        EXPECT_EQ(wand.MenuList1->Height(), c.m);
        // Left edges and widths are the same in both cases; the metrics change only tops and
        // heights here.
        EXPECT_EQ(wand.Slider1->Left(), 64);
        EXPECT_EQ(wand.Slider1->Width(), 133);
        EXPECT_EQ(wand.MenuList1->Left(), 56);
    }
}

}  // namespace
