// The tool option objects that the tool option window shows: what the tool
// data hands out, their mode buttons, bindings and lists, and how they and
// the side panel's option controls follow each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tool_form.h"
#include "app/tool_windows.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/tool_option_objects.h"
#include "foundation/command_ids.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tool_kinds.h"
#include "panels/tool_option_ctrls.h"
#include "platform/vcl/label.h"
#include "platform/vcl/panel.h"
#include "tools/tool_data.h"

namespace {

using dialogs_test::nth;

// Checks the option objects that the tool data hands out, either by kind through option_object or
// by tool number through get_option_panel. The objects, the side panel's controls and the commands
// share the paint globals, such as lasso_mode and wand_tolerance: a control writes its variable,
// and an idle pass then brings the other controls in line with it. The tests therefore change one
// side, call idle_pass, and read the other side. The last tests select tools in the running
// application, to check how the tool option window takes in a panel, grows for it and is torn down
// with it.
class ToolOptionObjects : public dialogs_test::dialog_fixture {
protected:
    void TearDown() override
    {
        dialog_fixture::TearDown();
        // The factory is global and would still be set for later tests. It is cleared only after
        // the base fixture has finished with the application.
        paint::set_tool_option_factory(nullptr);
    }
    bool idle_pass()
    {
        // idle() takes the flag by reference and may change it. The tests here use the pass for
        // its effect and ignore the result.
        bool done = true;
        app()->idle(done);
        return done;
    }
    // The cast gives null when the object of that kind is of another class, so T and kind have to
    // belong together.
    template <class T>
    T* object(paint::tool_option_kind kind)
    {
        return dynamic_cast<T*>(paint::tool_data->option_object(kind));
    }
    // The captions must match exactly, half-width kana included; the result is null when none
    // does.
    TMenuItem* item_named(sgui::TMenuList* list, const char* caption)
    {
        for (TMenuItem* item : list->items)
            if (item->Caption == caption)
                return item;
        return nullptr;
    }
};

// What one mode button should look like: tag is the mode that a click sets, and left and top are
// its place in the panel.
struct button_row {
    int tag;
    const char* hint;
    int left, top;
};

// Compares the buttons in list order, which is not the order of their modes. The ASSERT on the
// size ends only this helper, not the test that called it, but it keeps the loop from reading past
// the end.
void expect_buttons(const paint::c_mode_buttons& modes, const std::vector<button_row>& rows)
{
    ASSERT_EQ(modes.buttons.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].hint);
        TSpeedButton* b = modes.buttons.at(i);
        EXPECT_EQ(b->Tag, rows[i].tag);
        EXPECT_EQ(std::string(b->Hint.c_str()), rows[i].hint);
        EXPECT_TRUE(b->ShowHint);
        // Buttons with the same group index exclude each other, so pressing one mode releases the
        // one before.
        EXPECT_EQ(b->GroupIndex, 2);
        EXPECT_EQ(b->Left(), rows[i].left);
        EXPECT_EQ(b->Top(), rows[i].top);
        EXPECT_TRUE(bool(b->OnClick));
    }
}

TEST_F(ToolOptionObjects, BrushFamilySharesOnePanelWithTheSubModePressed)
{
    // The mode is set through the tool data and not by a click, yet the object's button for mode 4
    // must be the one that is down.
    paint::tool_data->set_brush_mode(4);
    // Tools 2 and 3 both get the brush object's panel: one panel serves the family.
    TPanel* eraser = paint::tool_data->get_option_panel(3);
    EXPECT_EQ(eraser, paint::tool_data->get_option_panel(2));
    auto* brush = object<TCBrushTool1Object>(paint::tool_option_kind::brush);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(eraser, brush->Panel);
    EXPECT_TRUE(brush->SpeedButton6->Down());  // 4, the curve
    EXPECT_FALSE(brush->SpeedButton1->Down());

    // Tools without options get the empty panel.
    EXPECT_EQ(paint::tool_data->get_option_panel(1), paint::tool_data->empty_option_panel.get());
    // Each row reaches a panel by two routes, the tool number and the object's kind, and both must
    // end at the same control.
    const struct {
        short tool;
        TPanel* panel;
    } panels[] = {
        {7, object<TCMagicWandToolObject>(paint::tool_option_kind::magic_wand)->Panel},
        {8, object<TBucketToolObject>(paint::tool_option_kind::bucket)->Panel},
        {11, object<TSpuitToolObject>(paint::tool_option_kind::spuit)->Panel},
        {13, object<TLassoToolObject>(paint::tool_option_kind::lasso)->Panel},
        {15, object<TShapeToolObject>(paint::tool_option_kind::shape)->Panel},
        {16, object<TVectorToolObject>(paint::tool_option_kind::vector)->Panel},
        {17, object<TGradationToolObject>(paint::tool_option_kind::gradation)->Panel},
    };
    for (const auto& p : panels)
        EXPECT_EQ(paint::tool_data->get_option_panel(p.tool), p.panel) << p.tool;
}

TEST_F(ToolOptionObjects, ModeButtonsByObject)
{
    auto* brush = object<TCBrushTool1Object>(paint::tool_option_kind::brush);
    // The columns are 24 pixels apart from x 4, in rows at y 8 and 32. Mode 4 is the sixth entry,
    // which is why SpeedButton6 stands for it.
    expect_buttons(brush->modes, {{1, "フリーハンド", 4, 8},
                                  {2, "直線", 28, 8},
                                  {5, "楕円", 52, 8},
                                  {6, "矩形", 76, 8},
                                  {3, "連続直線", 4, 32},
                                  {4, "曲線", 28, 32},
                                  {7, "ベジェ曲線", 52, 32},
                                  {8, "トレースベジェ曲線", 76, 32}});
    EXPECT_FALSE(brush->SpeedButton7->Visible());
    EXPECT_EQ(std::string(brush->Slider1->value_text(50).c_str()), "50%");

    auto* shape = object<TShapeToolObject>(paint::tool_option_kind::shape);
    expect_buttons(shape->modes, {{5, "曲線選択", 4, 8},
                                  {1, "楕円形選択", 28, 8},
                                  {3, "矩形選択", 52, 8},
                                  {7, "多角形選択", 76, 8},
                                  {9, "ベクター選択", 100, 8},
                                  {6, "曲線塗りつぶし", 4, 32},
                                  {2, "楕円形塗りつぶし", 28, 32},
                                  {4, "矩形塗りつぶし", 52, 32},
                                  {8, "多角形塗りつぶし", 76, 32},
                                  {10, "ベクター塗りつぶし", 100, 32}});
    // Odd modes select and stand in the row at 8, even modes fill and stand in the row at 32. Each
    // fill mode is one more than the selection above it: 5 over 6 at x 4, 1 over 2 at x 28.
    for (TSpeedButton* b : shape->modes.buttons)
        EXPECT_EQ(b->Top() == 8, b->Tag % 2 == 1) << b->Tag;

    auto* lasso = object<TLassoToolObject>(paint::tool_option_kind::lasso);
    expect_buttons(lasso->modes, {{1, "塗りつぶし", 4, 4}, {2, "選択", 28, 4}});
    auto* grad = object<TGradationToolObject>(paint::tool_option_kind::gradation);
    expect_buttons(grad->modes, {{1, "線形グラデーション", 4, 4}, {2, "円形グラデーション", 28, 4}});
    EXPECT_FALSE(grad->Slider2->Visible());
    // The slider's 256 is shown as 100, without the percent sign that the brush slider adds.
    EXPECT_EQ(std::string(grad->Slider1->value_text(256).c_str()), "100");

    auto* vector = object<TVectorToolObject>(paint::tool_option_kind::vector);
    expect_buttons(vector->modes, {{20, "ポイント 編集", 4, 4},
                                   {7, "ベクタ フリーハンド", 4, 28},
                                   {6, "ベクタ 曲線塗りつぶし", 4, 76},
                                   {2, "ベクタ 楕円形塗りつぶし", 28, 76},
                                   {4, "ベクタ 矩形塗りつぶし", 52, 76}});
    EXPECT_EQ(std::string(vector->SpeedButton2->Caption().c_str()), "f");
    // These four are not mode buttons: they have no handler and no hint, and group 0 keeps them
    // from releasing the mode that is pressed.
    for (TSpeedButton* inert : {vector->SpeedButton6, vector->SpeedButton7, vector->SpeedButton8, vector->SpeedButton9}) {
        EXPECT_FALSE(bool(inert->OnClick));
        EXPECT_TRUE(inert->Hint.IsEmpty());
        EXPECT_EQ(inert->GroupIndex, 0);
    }
    // A click stores the button's tag as the mode: the third button has 6 and the first has 20.
    vector->SpeedButton3->Click();
    EXPECT_EQ(paint::vector_mode, 6);
    vector->SpeedButton1->Click();
    EXPECT_EQ(paint::vector_mode, 20);

    auto* wand = object<TCMagicWandToolObject>(paint::tool_option_kind::magic_wand);
    EXPECT_FALSE(wand->Slider1->Visible());
    EXPECT_TRUE(wand->CheckBox3->Visible());
    EXPECT_TRUE(wand->ExpSlider1->Visible());
    // The tag names the setting a control is bound to, so a wrong tag would make the box change
    // some other option.
    EXPECT_EQ(wand->CheckBox3->Tag, setting::wand_use_size);
    EXPECT_EQ(wand->ExpSlider1->Tag, setting::wand_size);
    EXPECT_EQ(std::string(wand->CheckBox5->caption.c_str()), "隙間を閉じる");
}

// What the tool option window shows of each object: no control lies on
// another (a row of mode buttons over a slider hides its caption), and every
// label has room for its whole caption.
TEST_F(ToolOptionObjects, NoShownControlCoversAnotherAndLabelsShowTheirWholeCaption)
{
    // The kinds are listed by hand, so a new one is checked only after it is added here.
    const paint::tool_option_kind kinds[] = {
        paint::tool_option_kind::brush, paint::tool_option_kind::magic_wand, paint::tool_option_kind::bucket,
        paint::tool_option_kind::lasso, paint::tool_option_kind::shape,      paint::tool_option_kind::vector,
        paint::tool_option_kind::spuit, paint::tool_option_kind::gradation,
    };
    for (paint::tool_option_kind kind : kinds) {
        TPanel* panel = paint::tool_data->option_object(kind)->root_panel();
        ASSERT_NE(panel, nullptr);
        // Hidden controls are left out: they may lie under others without being seen.
        std::vector<TControl*> shown;
        for (int i = 0; i < panel->ControlCount(); ++i)
            if (panel->Controls(i)->Visible())
                shown.push_back(panel->Controls(i));
        for (std::size_t a = 0; a < shown.size(); ++a) {
            const TRect r = shown[a]->BoundsRect();
            SCOPED_TRACE("option panel " + std::to_string(int(kind)) + ", control " + std::to_string(a) + " at " +
                         std::to_string(r.Left) + "," + std::to_string(r.Top));
            // Starting after a compares each pair once and never a control with itself.
            for (std::size_t b = a + 1; b < shown.size(); ++b) {
                // The shared width is the smaller right edge less the larger left edge, and is
                // negative when the two lie apart. Buttons at x 4 and 28 that share one pixel give
                // 29 - 28 = 1, which passes. Only more than one pixel in both directions counts as
                // covering.
                const TRect o = shown[b]->BoundsRect();
                // Neighbouring mode buttons share their one-pixel edge.
                const bool overlap = std::min(r.Right, o.Right) - std::max(r.Left, o.Left) > 1 &&
                                     std::min(r.Bottom, o.Bottom) - std::max(r.Top, o.Top) > 1;
                EXPECT_FALSE(overlap) << "covers control " << b << " at " << o.Left << "," << o.Top;
            }
            if (auto* label = dynamic_cast<TLabel*>(shown[a])) {
                TCanvas* canvas = label->Canvas();
                // The canvas measures with its own font, so it needs the label's font before the
                // width means anything.
                canvas->Font()->Assign(*label->Font());
                EXPECT_GE(label->Width(), canvas->TextWidth(label->Caption())) << label->Caption().c_str();
            }
        }
    }
}

TEST_F(ToolOptionObjects, LassoFillButtonSetsTheModeAndTheSidePanelFollows)
{
    paint::tool_data->set_lasso_mode(2);
    auto* lasso = object<TLassoToolObject>(paint::tool_option_kind::lasso);
    TLassoOptionCtrl side;
    // The side panel takes over mode 2 in an idle pass, not when it is built.
    idle_pass();
    EXPECT_TRUE(side.select_button->down);
    EXPECT_TRUE(lasso->SpeedButton2->Down());

    // The lasso must be the current tool, or its mode would not show in the application's cursor.
    app()->select_tool(13);
    const short select_cursor = app()->cursor_index;
    lasso->SpeedButton1->Click();
    EXPECT_EQ(paint::lasso_mode, 1);
    EXPECT_TRUE(lasso->SpeedButton1->Down());
    EXPECT_NE(app()->cursor_index, select_cursor) << "the lasso's cursor follows its mode";
    // The click has already set the mode and the object's own button; the side panel follows only
    // with this pass.
    idle_pass();
    EXPECT_TRUE(side.fill_button->down);
    EXPECT_FALSE(side.select_button->down);

    // A mode set elsewhere (a command, the side panel) presses the object's
    // button.
    side.select_button->on_click();
    // No idle pass is needed in this direction: the object's button is down at once.
    EXPECT_TRUE(lasso->SpeedButton2->Down());
    // The rectangle is brush mode 6, the fourth mode button.
    paint::exec_cmd(cmd::brush_rectangle);
    EXPECT_TRUE(object<TCBrushTool1Object>(paint::tool_option_kind::brush)->SpeedButton4->Down());

    // Without tool data a click does nothing.
    paint::c_tool_data* data = paint::tool_data;
    // The pointer is only put aside for one click and restored right after it, because the rest of
    // the test and the teardown still need the tool data.
    paint::tool_data = nullptr;
    lasso->SpeedButton1->Click();
    paint::tool_data = data;
    // Still 2 from the side panel's select button; a click that took effect would have made it 1.
    EXPECT_EQ(paint::lasso_mode, 2);
}

TEST_F(ToolOptionObjects, ListsWriteTheirKeysAndVariables)
{
    auto* lasso = object<TLassoToolObject>(paint::tool_option_kind::lasso);
    EXPECT_EQ(std::string(lasso->MenuList1->text.c_str()), "なし");
    item_named(lasso->MenuList1, "ﾌﾞﾗｼﾃｸｽﾁｬ")->Click();
    // The pattern list stores the caption itself, so the text is what has to match.
    EXPECT_EQ(std::string(get_numbered_string(setting::lasso_pattern, "").c_str()), "ﾌﾞﾗｼﾃｸｽﾁｬ");

    auto* bucket = object<TBucketToolObject>(paint::tool_option_kind::bucket);
    EXPECT_EQ(bucket->MenuList2->Tag, setting::bucket_target);
    EXPECT_EQ(std::string(bucket->MenuList2->text.c_str()), "レイヤー");
    item_named(bucket->MenuList2, "チャンネル")->Click();
    // This list stores a number instead of its caption: the channel entry is 1.
    EXPECT_EQ(paint::bucket_target, 1);

    auto* grad = object<TGradationToolObject>(paint::tool_option_kind::gradation);
    item_named(grad->MenuList1, "スクリーン")->Click();
    EXPECT_EQ(paint::gradation_blend_index, 3);
    paint::gradation_color_index = 2;
    // The index was changed behind the list's back; fetching the panel makes the list show the new
    // choice.
    paint::tool_data->get_option_panel(17);
    EXPECT_EQ(std::string(grad->MenuList2->text.c_str()), "描画色から透明");

    auto* spuit = object<TSpuitToolObject>(paint::tool_option_kind::spuit);
    item_named(spuit->MenuList1, "アクティブレイヤー")->Click();
    EXPECT_EQ(paint::spuit_target, 2);
}

TEST_F(ToolOptionObjects, SidePanelAndObjectFollowEachOther)
{
    auto* wand = object<TCMagicWandToolObject>(paint::tool_option_kind::magic_wand);
    TMagicWandOptionCtrl side;
    // The side panel needs a size before the mouse is used, so that the press at x 150 falls
    // inside its 200 pixels.
    side.SetBounds(0, 0, 200, 220);
    sgui::TFPSlider* object_tolerance = wand->Slider2;
    // Makes sure that Slider2 is the tolerance slider before its value is compared with the side
    // panel's.
    ASSERT_EQ(object_tolerance->Tag, setting::wand_tolerance);

    // A drag on the side panel's slider.
    side.tolerance->on_left_down(150, 5, 0);
    side.tolerance->on_left_up(150, 5, 0);
    // The result is read from the variable and not worked out from x, so the test does not depend
    // on how a slider maps pixels to values.
    const int dragged = paint::wand_tolerance;
    EXPECT_NE(dragged, 32);
    idle_pass();
    EXPECT_EQ(object_tolerance->value, dragged);

    // And the reverse.
    object_tolerance->SetBounds(0, 0, 130, 20);
    // 20 of 130 pixels lies near the left end, far from the 150 of 200 used before, so the value
    // must change.
    object_tolerance->on_left_down(20, 5, 0);
    object_tolerance->on_left_up(20, 5, 0);
    EXPECT_NE(paint::wand_tolerance, dragged);
    idle_pass();
    EXPECT_EQ(side.tolerance->value, paint::wand_tolerance);

    // Check boxes and pattern lists the same way.
    wand->CheckBox5->on_left_down(2, 2, 0);
    // The variable changes with the click itself; the side panel's box follows after the idle
    // pass.
    EXPECT_TRUE(paint::close_gaps);
    idle_pass();
    EXPECT_TRUE(side.close_gaps->ticked);
    item_named(side.pattern_list, "ﾌﾞﾗｼﾃｸｽﾁｬ")->Click();
    idle_pass();
    EXPECT_EQ(std::string(wand->MenuList1->text.c_str()), "ﾌﾞﾗｼﾃｸｽﾁｬ");
}

TEST_F(ToolOptionObjects, TeardownWithAPanelInTheToolOptionWindow)
{
    app()->select_tool(13);
    auto* lasso = object<TLassoToolObject>(paint::tool_option_kind::lasso);
    // The panel now has a parent window besides the object it belongs to, and both are destroyed
    // in the teardown.
    EXPECT_NE(lasso->Panel->Parent(), nullptr);
    idle_pass();
    stop();  // the sanitised build checks the panel is not freed twice
}

// The bucket's panel is taller than the tool option window's first size:
// the window grows to show its lowest option; a smaller panel after it
// leaves the window as it is.
TEST_F(ToolOptionObjects, TheToolOptionWindowShowsTheBucketsPanelWhole)
{
    paint::exec_cmd(cmd::tool_option_window);
    paint::TToolForm* window = paint::get_tool_window_set()->tool_option_window;
    ASSERT_NE(window, nullptr);
    // The size before the bucket is selected is what the growth is measured against.
    const int width = window->Width(), height = window->Height();
    paint::get_app()->select_tool(paint::tool_bucket);
    TPanel* panel = paint::tool_data->get_option_panel(paint::tool_bucket);
    ASSERT_NE(panel, nullptr);
    // The sums below add the panel's position to its controls' and compare with the window's
    // client area, which holds only if the window is the direct parent.
    ASSERT_EQ(panel->Parent(), window);
    // Lets the pending work of the tool change finish before anything is measured.
    harness.run_pending();
    int right = 0, bottom = 0;
    // Finds the right and lower ends of the visible controls, in the panel's own coordinates.
    // Hidden controls must not count, or the window would seem to need more room than it shows.
    for (int i = 0; i < panel->ControlCount(); ++i)
        if (const TControl* c = panel->Controls(i); c->Visible()) {
            right = std::max(right, c->Left() + c->Width());
            bottom = std::max(bottom, c->Top() + c->Height());
        }
    // Taking the growth off the client height gives the first client height: a client area of 240
    // after growing by 40 was 200. The panel must have been too tall for it, or the test would
    // prove nothing.
    EXPECT_GT(bottom, window->ClientHeight() - (window->Height() - height));
    EXPECT_LE(panel->Top() + bottom, window->ClientHeight());
    EXPECT_LE(panel->Left() + right, window->ClientWidth());
    // The window grows downwards only and keeps its width.
    EXPECT_EQ(window->Width(), width);
    EXPECT_GT(window->Height(), height);
    const int grown = window->Height();
    // The lasso's panel needs less room, but the window must not shrink back.
    paint::get_app()->select_tool(paint::tool_lasso);
    harness.run_pending();
    EXPECT_EQ(window->Height(), grown);
}

}  // namespace
