// The setting-bound controls and the tool mode buttons: they follow their
// stored values within one idle pass without writing back, keep still while
// held, and write what the user chooses.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/app_fixture.h"
#include "app/command_dispatch.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/settings/settings_registry.h"
#include "foundation/app_globals.h"
#include "panels/setting_controls.h"
#include "panels/tool_option_ctrls.h"
#include "panels/tool_option_panel.h"
#include "tools/tool_data.h"
#include "ui/setting_binders.h"

namespace {

// The result holds plain pointers to the direct children, in control order, without descending
// further. It is a snapshot: the pointers own nothing and go stale once the parent is deleted.
std::vector<TControl*> children_of(TWinControl* parent)
{
    std::vector<TControl*> out;
    for (int i = 0; i < parent->ControlCount(); ++i)
        out.push_back(parent->Controls(i));
    return out;
}

class SettingControls : public app_test::picture_app_fixture {
protected:
    // Returns the first item whose caption matches exactly, or nullptr. The tests below click the
    // result straight away, so the captions they pass must be spelled as the list spells them,
    // half-width kana included.
    TMenuItem* item_named(sgui::TMenuList* list, const char* caption)
    {
        for (TMenuItem* item : list->items)
            if (item->Caption == caption)
                return item;
        return nullptr;
    }
    // A control sits in one of two idle lists depending on its base class. The cast to the other
    // class gives null, so both lists are asked and one hit is enough.
    bool listed(TControl* control)
    {
        return app()->idle_graphic_controls.contains(dynamic_cast<sgui::TGraphicControl2*>(control)) ||
               app()->idle_win_controls.contains(dynamic_cast<sgui::TWinControl2*>(control));
    }
};

// A numbered setting changed from outside, as a script or a key command
// does, and how the control then reads.
struct outside_change_case {
    const char* name;
    int id;
    std::function<void()> change;
    // Reads the value back through a static_cast to the concrete panel type. The cast is
    // unchecked, so each row's shown must name the same type that its make creates.
    std::function<double(TToolOptionCtrl*)> shown;
    std::function<TToolOptionCtrl*()> make;
};

TEST_F(SettingControls, OutsideChangeShowsWithinOnePassWithoutWritingBack)
{
    // Booleans and list values are widened to double so that one comparison serves every row. A
    // row's variable must not already hold the expected value on entry, or the inequality check
    // after the change fails.
    const outside_change_case cases[] = {
        {"int slider", setting::bucket_tolerance, [] { paint::bucket_tolerance = 77; },
         [](TToolOptionCtrl* c) { return static_cast<TBucketOptionCtrl*>(c)->tolerance->value; },
         [] { return new TBucketOptionCtrl(); }},
        {"size slider", setting::wand_size, [] { paint::wand_size = 500; },
         [](TToolOptionCtrl* c) { return static_cast<TMagicWandOptionCtrl*>(c)->size->value; },
         [] { return new TMagicWandOptionCtrl(); }},
        {"check box", setting::mirror_symmetry, [] { paint::mirror_symmetry = true; },
         [](TToolOptionCtrl* c) { return double(static_cast<TBrushOptionCtrl*>(c)->mirror_symmetry->ticked); },
         [] { return new TBrushOptionCtrl(); }},
        {"target list", setting::bucket_target, [] { paint::bucket_target = 1; },
         [](TToolOptionCtrl* c) { return double(static_cast<TBucketOptionCtrl*>(c)->target_list->value); },
         [] { return new TBucketOptionCtrl(); }},
    };
    // Matched to cases by index: a new row needs its number at the same position, or the loop
    // reads past the end of this array.
    const double expected[] = {77, 500, 1, 1};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::unique_ptr<TToolOptionCtrl> control(cases[i].make());
        int handler_calls = 0;
        // Counting on_change calls is how a write-back would be noticed. Each slider that is a
        // direct child is hooked, so a neighbour of the control under test that fires is caught
        // too.
        for (TControl* child : children_of(control.get()))
            if (auto* slider = dynamic_cast<sgui::TFPSlider*>(child))
                slider->on_change = [&](sgui::TFPSlider*) { ++handler_calls; };
        idle_pass();  // the mode buttons take their first state
        // Taken after the settling pass, so refreshes made by that pass do not count towards the
        // single one expected below.
        const auto before = paint::bound_control_refreshes;
        cases[i].change();
        // Assigning the variable must not touch the control by itself; the idle pass carries the
        // value over. This also proves that the later match is a real change.
        EXPECT_NE(cases[i].shown(control.get()), expected[i]);
        idle_pass();
        EXPECT_EQ(cases[i].shown(control.get()), expected[i]);
        EXPECT_EQ(handler_calls, 0);
        // Exactly one refresh: the control bound to the changed setting took the value, and its
        // siblings on the same panel were left alone.
        EXPECT_EQ(paint::bound_control_refreshes - before, 1u);
        // A second pass finds nothing to do.
        idle_pass();
        EXPECT_EQ(paint::bound_control_refreshes - before, 1u);
    }
}

TEST_F(SettingControls, HeldSliderKeepsItsValueUntilReleased)
{
    TBucketOptionCtrl control;
    TParamSlider* slider = control.tolerance;
    // Setting the flag directly stands in for a mouse press, with no drag that could move the
    // value as well.
    slider->left_down = true;
    paint::bucket_tolerance = 100;
    idle_pass();
    // 32 is what the slider read before the variable became 100, so the pass ran and skipped the
    // held control.
    EXPECT_EQ(slider->value, 32);
    slider->left_down = false;
    // Nothing is assigned after the release. The difference between 32 and 100 is still there, and
    // the next pass must pick it up.
    idle_pass();
    EXPECT_EQ(slider->value, 100);
}

TEST_F(SettingControls, TagNamingNoSettingKeepsTheValue)
{
    // Both controls are given non-zero states, 12 and ticked, so a pass that reset them to zero
    // for want of a setting would show.
    TParamSlider slider;
    slider.set_int_range(0, 50);
    slider.set_value(12);
    slider.Tag = 424242;
    TParamCheckBox box;
    box.Tag = 424242;
    box.ticked = true;
    idle_pass();
    EXPECT_EQ(slider.value, 12);
    EXPECT_TRUE(box.ticked);
}

TEST_F(SettingControls, PatternListsStoreTheirCaptionAndFollowTheKey)
{
    {
        // The caption is checked without an idle pass, so it must be in place once the list is
        // constructed. The enclosing block destroys the list before stop() is called.
        TLassoPatternList list;
        EXPECT_EQ(std::string(list.text.c_str()), "なし");
        // Both items carry 0: the caption is what counts.
        item_named(&list, "ﾌﾞﾗｼﾃｸｽﾁｬ")->Click();
        EXPECT_EQ(std::string(get_numbered_string(setting::lasso_pattern, "").c_str()), "ﾌﾞﾗｼﾃｸｽﾁｬ");
    }
    // Stopping writes the numbered string to the configuration file, and the following start reads
    // it back. The list made after the restart must show the stored caption without a click or an
    // idle pass.
    stop();
    EXPECT_NE(config_text("fp.cfg").find("n10304=ﾌﾞﾗｼﾃｸｽﾁｬ"), std::string::npos);
    start();
    TLassoPatternList restarted;
    EXPECT_EQ(std::string(restarted.text.c_str()), "ﾌﾞﾗｼﾃｸｽﾁｬ");

    // A key made after the list is found on a later pass and followed.
    TBucketPatternList bucket;
    idle_pass();
    // With no key stored yet, the list has no item to follow, and the pass must cope with that
    // rather than create one.
    EXPECT_EQ(bucket.item, nullptr);
    set_numbered_string(setting::bucket_pattern, "ﾌﾞﾗｼﾃｸｽﾁｬ");
    idle_pass();
    EXPECT_NE(bucket.item, nullptr);
    EXPECT_EQ(std::string(bucket.text.c_str()), "ﾌﾞﾗｼﾃｸｽﾁｬ");
    // The second change goes to a key that already exists, so this checks continued following, not
    // just the first discovery.
    set_numbered_string(setting::bucket_pattern, "なし");
    idle_pass();
    EXPECT_EQ(std::string(bucket.text.c_str()), "なし");
}

TEST_F(SettingControls, ValueListsShowAndWriteTheirVariables)
{
    // Eyedropper target 3 is carried by no item: the value is taken and
    // the caption kept. The target starts at its default (all layers),
    // whatever an earlier test chose, and is given back at the end.
    struct target_guard {
        // The initialiser saves the value before the assignment below. Being declared ahead of the
        // lists, the guard is destroyed after them, so the value is restored when no list is left
        // to follow it.
        int saved = paint::spuit_target;
        ~target_guard() { paint::spuit_target = saved; }
    } guard;
    paint::spuit_target = 1;
    TSpuitTargetList spuit;
    idle_pass();
    EXPECT_EQ(std::string(spuit.text.c_str()), "すべてのレイヤー");
    paint::spuit_target = 3;
    idle_pass();
    EXPECT_EQ(spuit.value, 3);
    EXPECT_EQ(std::string(spuit.text.c_str()), "すべてのレイヤー");

    // The pointer to the variable is read after the click, so each row sees what the click wrote
    // rather than a value copied when the table was built.
    struct choice_case {
        const char* name;
        sgui::TMenuList* list;
        const char* caption;
        const int* variable;
        int expected;
    };
    TGradColorList colors;
    TBucketTargetList bucket;
    EXPECT_EQ(std::string(bucket.text.c_str()), "レイヤー");
    EXPECT_EQ(bucket.Tag, setting::bucket_target);
    const choice_case choices[] = {
        {"eyedropper screen", &spuit, "スクリーン", &paint::spuit_target, 4},
        {"gradation colour", &colors, "描画色から透明", &paint::gradation_color_index, 2},
        {"bucket target", &bucket, "チャンネル", &paint::bucket_target, 1},
    };
    // The variables are compared right after the click, with no idle pass between: a user's choice
    // is written at once. The eyedropper row starts from 3, the value no item carries, and must
    // still reach 4.
    for (const choice_case& c : choices) {
        SCOPED_TRACE(c.name);
        item_named(c.list, c.caption)->Click();
        EXPECT_EQ(*c.variable, c.expected);
    }
    // The registry entry has to point at the very variable the list writes; otherwise access by
    // number would see a different integer.
    EXPECT_EQ(settings_registry->find_int_setting(setting::gradation_color_index)->target,
              &paint::gradation_color_index);
}

TEST_F(SettingControls, ModeButtonsSetOnReleaseInsideAndFollowCommands)
{
    TLassoModeButton fill(1);
    fill.SetBounds(0, 0, 22, 22);
    // Starts from a mode other than the button's own 1, so that both an unwanted write and the
    // wanted one can be told apart.
    paint::lasso_mode = 2;
    fill.on_left_down(5, 5, 0);
    // The button is 22 wide, so x = 40 lies outside it, while the press at 5, 5 was inside.
    fill.on_left_drag(40, 5, 0);
    fill.on_left_up(40, 5, 0);
    EXPECT_EQ(paint::lasso_mode, 2) << "a release outside does nothing";
    fill.on_left_down(5, 5, 0);
    EXPECT_EQ(paint::lasso_mode, 2) << "the press alone does nothing";
    fill.on_left_up(5, 5, 0);
    EXPECT_EQ(paint::lasso_mode, 1);
    // The release changes the stored mode; the pressed look is checked after an idle pass, which
    // brings the button in line with it.
    idle_pass();
    EXPECT_TRUE(fill.down);

    TBrushOptionCtrl brush;
    for (int mode = 1; mode <= 6; ++mode) {
        SCOPED_TRACE(mode);
        // The commands are consecutive: 0x8CA1 selects mode 1 and 0x8CA6 mode 6. After each, the
        // button with that mode must be down and every other brush mode button up.
        paint::exec_cmd(0x8CA0 + mode);
        idle_pass();
        for (TControl* child : children_of(&brush)) {
            if (auto* button = dynamic_cast<TBrushModeButton*>(child)) {
                EXPECT_EQ(button->down, button->mode == mode);
            }
        }
    }

    // Without tool data a click does nothing.
    paint::c_tool_data* data = paint::tool_data;
    paint::tool_data = nullptr;
    TShapeModeButton shape(7);
    shape.on_click();
    // Put back before the check, because the pointer is shared state that code running after this
    // test body may need.
    paint::tool_data = data;
    EXPECT_NE(paint::shape_mode, 7);
}

TEST_F(SettingControls, DeletedPanelLeavesTheIdleLists)
{
    auto* panel = new TToolOptionPanel();
    panel->SetBounds(0, 0, 200, 200);
    std::vector<TControl*> made;
    // Each tool change followed by an idle pass makes the panel show that tool's option control.
    // The earlier controls must outlive the switch, since their children are read after the loop.
    for (short tool : {2, 13, 15, 17, 11, 8, 7}) {
        paint::tool_data->set_tool(tool);
        idle_pass();
        made.push_back(panel->current->control);
    }
    // The list entries as they are typed, taken while the controls live.
    std::vector<sgui::TGraphicControl2*> graphic;
    std::vector<sgui::TWinControl2*> windowed;
    for (TControl* control : made)
        for (TControl* child : children_of(static_cast<TWinControl*>(control)))
            if (listed(child)) {
                // The two vectors grow together, so one index means one child. The entry for the
                // class the child does not have is null, which the checks below skip.
                graphic.push_back(dynamic_cast<sgui::TGraphicControl2*>(child));
                windowed.push_back(dynamic_cast<sgui::TWinControl2*>(child));
            }
    // Keeps the test from passing on nothing: had few controls been collected, the checks after
    // the deletion would prove little.
    EXPECT_GT(graphic.size(), 50u);
    delete panel;
    // The pointers are stale here. They are compared by value against the lists and must not be
    // dereferenced.
    for (std::size_t i = 0; i < graphic.size(); ++i) {
        EXPECT_FALSE(graphic[i] && app()->idle_graphic_controls.contains(graphic[i]));
        EXPECT_FALSE(windowed[i] && app()->idle_win_controls.contains(windowed[i]));
    }
    idle_pass();  // the sanitised build checks that no freed control is reached
}

}  // namespace
