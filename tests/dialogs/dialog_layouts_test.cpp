// The generated dialog layouts: what each builds, in which order, and that
// deleting one frees every control it made.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "dialog_fixture.h"
#include "dialogs/dialog_layouts.h"
#include "panels/panel_layouts.h"
#include "support/layout_shape.h"
#include "support/ui_harness.h"

namespace {

// Compares each dialog layout with a table of expected size, caption and control order, and checks
// by the count of live controls that deleting the layout frees what it built. The rows hide the
// concrete layout types behind two functions, so one loop can handle them all. Further tests cover
// the tool lists, a form taken away from its layout, the empty base hooks, and panel layouts that
// take their sizes from ui.cfg.
struct layout_case {
    const char* name;
    std::function<TFPUIObject*()> make;
    std::function<TForm*(TFPUIObject*)> form;
    int width, height;
    const char* caption;
    const char* shape;
};

// T is forgotten once the row is made: make returns the base pointer and form casts it back to
// reach T's own Form. The cast is unchecked, so form must be given an object that came from the
// same row's make.
template <class T>
layout_case layout_row(const char* name, int w, int h, const char* caption, const char* shape)
{
    return {name, [] { return new T(); }, [](TFPUIObject* o) { return static_cast<T*>(o)->Form; }, w, h, caption,
            shape};
}

TEST(DialogLayouts, EachBuildsItsFormAndControlsInOrderAndFreesThem)
{
    test::ui_harness ui;
    // In a shape the controls stand in creation order, brackets hold the children of a group, and
    // the digit after B is the button's modal result.
    const layout_case cases[] = {
        layout_row<TOptionFormObjectBase>("preferences", 623, 455, "環境設定",
                                          "S S S S B1 B2 C C C C C G[C C C C C C C C C C] C C C"),
        layout_row<TCreateCustomFormObjectBase>("custom window", 274, 344, "CreateCustomForm",
                                                "M B1 B2 C C C C C C C C C C C C C"),
        layout_row<TColorConfigObjectBase>("colour", 353, 232, "ColorConfig", "S B1 B2 G[S S S S]"),
        layout_row<TNewFormObjectBase>("new", 436, 356, "NewForm", "L E B1 B2 G[L L L L CB CB CB CB]"),
        layout_row<TSaveWebFormObjectBase>("web", 356, 158, "SaveWebForm", "S2 S S L L L B1 B2 CB CB CB"),
        layout_row<TToneCurveFormObjectBase>("tone", 383, 305, "ToneCurveForm", "SP L B1 B2 CB"),
        layout_row<TCanvasSizeFormObjectBase>("canvas", 467, 173, "キャンバスサイズ", "L L L L E E E E B1 B2"),
        // The selection-amount OK has no modal result of its own.
        layout_row<TSelectExpandFormObjectBase>("expand", 292, 113, "選択範囲を拡張", "L E B0 B2"),
        layout_row<TLayerOptionFormObjectBase>("layer", 428, 127, "レイヤーオプション", "L E B1 B2"),
        layout_row<TChannelOptionFormObjectBase>("channel", 430, 129, "ChannelOptionForm", "L B1 B2 E"),
        layout_row<TBrushSetFormObjectBase>("brush set", 329, 113, "ブラシセット", "L B1 B2 E L CB"),
        layout_row<TCustomBrushFormObjectBase>("custom brush", 328, 181, "カスタムブラシ",
                                               "L B1 B2 E L CB L CB L CB"),
        layout_row<TLayerPalOptionFormObjectBase>("palette", 299, 133, "ﾚｲﾔｰﾊﾟﾚｯﾄｵﾌﾟｼｮﾝ", "S B1 B2"),
        layout_row<TCustomGridFormObjectBase>("grid", 526, 272, "CustomGridForm", "L L MM MM B1 B2"),
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each row, so a leak is reported under the layout that caused it.
        const int live = TControl::live_count();
        TFPUIObject* object = c.make();
        TForm* form = c.form(object);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Width(), c.width);
        EXPECT_EQ(form->Height(), c.height);
        EXPECT_EQ(form->Caption(), c.caption);
        EXPECT_EQ(test::layout_shape(form), c.shape);
        // Without this check the comparison after the delete would also pass if the controls were
        // never counted.
        EXPECT_GT(TControl::live_count(), live);
        delete object;
        EXPECT_EQ(TControl::live_count(), live);
    }
}

TEST(DialogLayouts, BrushSetToolBoxesHoldTheFiveTools)
{
    test::ui_harness ui;
    TBrushSetFormObjectBase set;
    TCustomBrushFormObjectBase custom;
    // Both dialogs must offer the same texts in the same order. Text() ends each line with a line
    // break, the last one included.
    for (TComboBox* box : {set.ToolBox, custom.ToolBox}) {
        ASSERT_EQ(box->Items()->Count(), 5);
        EXPECT_EQ(box->Items()->Text(), "なし\r\nブラシ\r\n消しゴム\r\n選択ブラシ\r\n選択消しゴム\r\n");
    }
}

TEST(DialogLayouts, ALayoutWhoseRootWasTakenDeletesNothing)
{
    test::ui_harness ui;
    auto object = std::make_unique<TCanvasSizeFormObjectBase>();
    // The form now belongs to taken, and the null in Form tells the layout's destructor that there
    // is no root to delete. The 10 children are the four labels, four edits and two buttons of the
    // table row above.
    std::unique_ptr<TForm> taken(object->Form);
    object->Form = nullptr;
    const int live = TControl::live_count();
    object.reset();
    EXPECT_EQ(TControl::live_count(), live);
    EXPECT_EQ(taken->ControlCount(), 10);
}

TEST(DialogLayouts, RootsHooksDoNothingUnlessOverridden)
{
    TFPUIObject object;
    // The values are neither zero nor false, so a hook that cleared them would be noticed.
    int budget = 7;
    bool done = true;
    object.idle_update(&budget, &done);
    object.select_mode(3);
    EXPECT_EQ(budget, 7);
    EXPECT_TRUE(done);
}

}  // namespace

// The panel layouts read their metrics from ui.cfg when they are built.
namespace dialogs_test {
namespace {

using PanelMetrics = dialog_fixture;

TEST_F(PanelMetrics, MagicWandAndLayerPanelFollowUiCfg)
{
    // The fixture has already started the application with the old metrics, so it is stopped,
    // given a new ui.cfg and started again. The unnamed stream closes at the end of its statement,
    // so the file is complete before start() reads it.
    stop();
    std::ofstream(folder.config("ui.cfg")) << "check_box_height=19\nmenu_list_height=24\nslider_height=22\nbutton_size=30\n";
    start();
    TCMagicWandToolObjectBase wand;
    // The tops go down in steps of 41 and once 43, which match sums of the metrics: 19 + 22 = 41
    // for a check box and a slider, 24 + 19 = 43 for the menu list and a check box.
    EXPECT_EQ(wand.CheckBox2->Top(), 47);
    EXPECT_EQ(wand.CheckBox3->Top(), 88);
    EXPECT_EQ(wand.ExpSlider1->Top(), 129);
    EXPECT_EQ(wand.MenuList1->Top(), 170);
    EXPECT_EQ(wand.CheckBox5->Top(), 213);
    EXPECT_EQ(wand.Slider1->Top(), 254);
    TLayerCtrl1ObjectBase layer;
    // The button size sets the height of the strip as well as both sides of the button.
    EXPECT_EQ(layer.SubPanel2->Height(), 30);
    EXPECT_EQ(layer.SpeedButton3->Width(), 30);
    EXPECT_EQ(layer.SpeedButton3->Height(), 30);
}

}  // namespace
}  // namespace dialogs_test
