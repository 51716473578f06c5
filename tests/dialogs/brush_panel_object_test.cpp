// The brush-settings panel in the tool windows: sections that fold and
// resize the window, the row layout, the section keys, what reaches the
// brush and how the panel follows it; the side panels' brush pages made by
// control id; and the panel without a brush manager.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/app_fixture.h"
#include "app/tool_form.h"
#include "app/tool_windows.h"
#include "brush/brush_mgr.h"
#include "dialogs/brush_panel_object.h"
#include "foundation/settings/config_file.h"
#include "panels/brush_check_box.h"
#include "panels/brush_image_choosers.h"
#include "panels/brush_option_lists.h"
#include "panels/brush_param_controls.h"
#include "panels/brush_param_info.h"
#include "panels/brush_test_helpers.h"
#include "panels/register_panels.h"
#include "platform/user/messages.h"
#include "platform/vcl/menus.h"
#include "support/ui_harness.h"
#include "ui/side_panels.h"
#include "ui/tab_set.h"
#include "ui/window_manager.h"
#include "foundation/settings/setting_ids.h"
#include "ui/panel_control_ids.h"

namespace {

using brush_test::captions;
using brush_test::choose;

// Runs the brush-settings panel inside the started application. A test opens the brush window,
// takes the panel hosted there, and then either works its controls and reads the brush, or changes
// the brush through the manager and reads the controls. Panel, side panels and manager are tied by
// the manager's listener list, so the order in which they are made and destroyed matters. Panel
// pointers are good only until the application stops.
class BrushPanelObject : public app_test::picture_app_fixture {
protected:
    void SetUp() override
    {
        // Registered before the application starts, so that a window asking for the brush1 panel
        // can make it from the beginning.
        paint::register_brush_panel_object();
        picture_app_fixture::SetUp();
    }
    void TearDown() override
    {
        picture_app_fixture::TearDown();
        // The registration outlives the application, so it is replaced by an empty one after the
        // teardown, and later tests in the same process do not get this panel.
        paint::register_hosted_panel("brush1", {});
    }
    // The accessors ask the application at each call and keep nothing, so they cannot hand out a
    // pointer from before a stop.
    paint::c_tool_window_set* windows() { return paint::get_tool_window_set(); }
    paint::c_brush_mgr* manager() { return paint::get_brush_mgr(); }
    paint::c_brush* brush() { return paint::get_current_brush(); }
    double param(int id) { return manager()->get_param(brush(), static_cast<std::int16_t>(id)); }
    // The brush window's panel object, opening the window first.
    TBrushCtrl1Object* open_brush_window()
    {
        // Gives null when the window is missing, hosts nothing, or hosts something else first.
        // Callers assert on the result before using it.
        windows()->open_brush_form();
        paint::TToolForm* window = windows()->brush_window;
        if (!window || window->hosted().empty())
            return nullptr;
        return dynamic_cast<TBrushCtrl1Object*>(window->hosted()[0]);
    }
};

TEST_F(BrushPanelObject, SectionsFoldAndTheWindowFollows)
{
    TBrushCtrl1Object* panel = open_brush_window();
    ASSERT_NE(panel, nullptr);
    paint::TToolForm* window = windows()->brush_window;
    // The rows that show while the mix section is open. MixBlurSlider is left out because it stays
    // hidden both open and folded.
    const std::vector<TControl*> mix_rows = {panel->MixModeList,   panel->MixLabel,        panel->MixSlider,
                                             panel->SupplementSlider, panel->MixSSlider, panel->SupplementSSlider,
                                             panel->BlurSlider,    panel->MixA1Slider,     panel->MixA2Slider,
                                             panel->EraseSlider,   panel->MixLayerSlider,  panel->JitterHSlider,
                                             panel->JitterSSlider, panel->JitterVSlider};
    for (TControl* c : mix_rows)
        EXPECT_TRUE(c->Visible());
    EXPECT_FALSE(panel->MixBlurSlider->Visible());
    EXPECT_FALSE(panel->ImageLabel->Visible());

    struct fold_case {
        sgui::TFPSeparator* header;
        int shorter;
    };
    // The expected numbers are how much client height the window loses, so the window must shrink
    // with the section and not leave a gap. The header itself goes from 12 to 10 pixels when
    // folded, and a second click has to restore both heights exactly.
    for (const fold_case& c : {fold_case{panel->MixHeader, 257}, fold_case{panel->LatticeHeader, 78}}) {
        const int before = window->ClientHeight();
        c.header->on_left_down(3, 3, 0);
        EXPECT_EQ(before - window->ClientHeight(), c.shorter);
        EXPECT_EQ(c.header->Height(), 10);
        c.header->on_left_down(3, 3, 0);
        EXPECT_EQ(window->ClientHeight(), before);
        EXPECT_EQ(c.header->Height(), 12);
    }
    panel->MixHeader->on_left_down(3, 3, 0);
    for (TControl* c : mix_rows)
        EXPECT_FALSE(c->Visible());
    EXPECT_FALSE(panel->MixBlurSlider->Visible());
}

TEST_F(BrushPanelObject, RowsSpanTheClientWidth)
{
    TBrushCtrl1Object* panel = open_brush_window();
    ASSERT_NE(panel, nullptr);
    windows()->brush_window->SetClientWidth(300);
    for (TControl* slider : std::initializer_list<TControl*>{panel->SizeSlider, panel->OpacitySlider,
                                                             panel->StrokeOpacitySlider, panel->SpacingSlider}) {
        // Left 1 plus width 299 puts the right edge exactly at the client width of 300.
        EXPECT_EQ(slider->Left(), 1);
        EXPECT_EQ(slider->Width(), 299);
    }
    // The list starts 2 pixels after its label and ends 2 before the edge. With a label 40 wide it
    // would be at 42 with a width of 256, ending at 298.
    EXPECT_EQ(panel->TypeList->Left(), panel->TypeLabel->Width() + 2);
    EXPECT_EQ(panel->TypeList->Width(), 300 - panel->TypeLabel->Width() - 4);
    EXPECT_LT(panel->SizeSlider->Top(), panel->OpacitySlider->Top());
}

TEST_F(BrushPanelObject, SectionKeysByOwner)
{
    TBrushCtrl1Object* panel = open_brush_window();
    ASSERT_NE(panel, nullptr);
    // Folds one section only, so that the saved file must hold a 0 for it and a 1 for each of the
    // others.
    panel->MixHeader->on_left_down(3, 3, 0);
    paint::c_config_file file;
    panel->save_layout(&file);
    // The default of -1 is neither of the stored values, so a missing key cannot pass for folded
    // or open.
    EXPECT_EQ(file.get_int("n30103", -1), 0);
    for (int id : {setting::brush_texture_section, setting::brush_pressure_section, setting::brush_rotation_section,
                   setting::brush_lattice_section})
        EXPECT_EQ(file.get_int("n" + AnsiString(id), -1), 1) << id;

    // The opposite of the mix state just saved, and a lattice section that was open until now, so
    // loading has to change both of them.
    file.set_int("n30103", 1);
    file.set_int("n30106", 0);
    panel->load_layout(&file);
    EXPECT_TRUE(panel->MixSlider->Visible());
    EXPECT_FALSE(panel->LatticeSlider->Visible());

    // A custom window keeps its own keys, written when it goes.
    windows()->replace_custom_window(0, "brush1");
    paint::TToolForm* custom = windows()->custom_windows[0];
    ASSERT_NE(custom, nullptr);
    ASSERT_EQ(custom->tab_count(), 1);
    auto* tab_panel = dynamic_cast<TBrushCtrl1Object*>(custom->tab(0).hosted);
    ASSERT_NE(tab_panel, nullptr);
    // The owner name is the window's own name, and it becomes the prefix of the panel's keys. Two
    // windows showing the same panel therefore do not overwrite each other's folds.
    EXPECT_EQ(std::string(tab_panel->owner_name.c_str()), std::string(custom->name.c_str()));
    tab_panel->RotationHeader->on_left_down(3, 3, 0);
    paint::c_config_file custom_file;
    tab_panel->save_layout(&custom_file);
    EXPECT_EQ(custom_file.get_int(custom->name + ".n30105", -1), 0);
    // The key without a prefix belongs to the brush window, so a custom window must not write it.
    EXPECT_EQ(custom_file.get_int("n30105", -1), -1);

    // The brush window's keys reach fp.cfg at its destruction.
    stop();
    // Panel and window pointers are dead from here on; only the written file is read. The line
    // break in front of each key ties the match to the start of a line, so a key with a custom
    // window's prefix does not count. The values are the ones loaded above, mix open and lattice
    // folded.
    const std::string fp = config_text("fp.cfg");
    EXPECT_NE(fp.find("\nn30103=1"), std::string::npos) << fp;
    EXPECT_NE(fp.find("\nn30106=0"), std::string::npos) << fp;
}

TEST_F(BrushPanelObject, ReloadsOnlyTheChangedParameter)
{
    TBrushCtrl1Object* panel = open_brush_window();
    ASSERT_NE(panel, nullptr);
    panel->JitterSSlider->value = 7;  // stale on purpose
    // Changes the parameter behind JitterHSlider. The wrong 7 in the slider beside it survives
    // only if the panel reloads the one changed control and not the whole panel.
    manager()->set_param(brush(), 53, 100);
    EXPECT_DOUBLE_EQ(panel->JitterHSlider->value, 100);
    EXPECT_DOUBLE_EQ(panel->JitterSSlider->value, 7);

    // Tool 3 makes the eraser's brush current: every control reloads.
    paint::c_brush* eraser = manager()->tool_brushes[paint::tool_brush_eraser].get();
    // These values go to a brush that is not current yet. They reach the panel when the tool is
    // selected, not while they are set.
    manager()->set_param(eraser, 2, 200);
    manager()->set_param(eraser, 54, 33);
    manager()->set_param(eraser, 22, 4);
    eraser->set_blend_mode("乗算", false);
    eraser->set_size(42, false);
    app()->select_tool(3);
    // Stops here if the tool did not switch brushes, since the checks below would then compare the
    // wrong brush.
    ASSERT_EQ(brush(), eraser);
    EXPECT_DOUBLE_EQ(panel->OpacitySlider->value, 200);
    // The same slider that kept its stale 7 above now has to show 33, which proves the full
    // reload.
    EXPECT_DOUBLE_EQ(panel->JitterSSlider->value, 33);
    EXPECT_DOUBLE_EQ(panel->SizeSlider->value, 42);
    EXPECT_EQ(panel->TypeList->value, 4);
    EXPECT_EQ(std::string(panel->BlendList->text.c_str()), "乗算");
}

TEST_F(BrushPanelObject, UserChangesReachTheBrush)
{
    TBrushCtrl1Object* panel = open_brush_window();
    ASSERT_NE(panel, nullptr);
    // Digits are only typed text until Return commits them. The typed 50 arrives as 128, so the
    // slider converts the number before storing it.
    for (int key : {int('5'), int('0'), int(VK_RETURN)})
        panel->OpacitySlider->on_key(key);
    EXPECT_DOUBLE_EQ(param(2), 128);
    choose(panel->TypeList, "文字");
    EXPECT_DOUBLE_EQ(param(22), 4);
    choose(panel->BlendList, "スクリーン");
    EXPECT_EQ(std::string(brush()->blend_mode.c_str()), "スクリーン");
    choose(panel->PressureList, "ｻｲｽﾞ+濃度");
    // One list entry stands for two bits, so choosing it must set both and no other.
    EXPECT_EQ(brush()->pressure_target, paint::pressure_size_bit | paint::pressure_opacity_bit);
    // The start state depends on the brush, so the test checks that the click flips it instead of
    // expecting a fixed value.
    const bool spray = param(23) != 0;
    panel->SprayBox->on_left_down(2, 2, 0);
    EXPECT_EQ(param(23) != 0, !spray);

    choose(panel->TextureFolderList, "all");
    // The expected captions are the entry for no texture, followed by the manager's textures in
    // the manager's own order.
    std::vector<std::string> every{"なし"};
    for (const auto& texture : manager()->textures)
        every.push_back(texture->name.c_str());
    EXPECT_EQ(captions(panel->TextureList), every);
    EXPECT_EQ(std::string(app()->texture_folder.c_str()), "all");
}

TEST_F(BrushPanelObject, SidePanelBrushPagesFollowTheBrushLikeTheWindow)
{
    paint::register_brush_param_controls();
    TBrushCtrl1Object* window_panel = open_brush_window();
    ASSERT_NE(window_panel, nullptr);
    // The form owns the panel, so deleting the form at the end is enough for both.
    auto* form = new TForm(nullptr);
    auto* side = new paint::TFPPanel(form);
    side->SetParent(form);
    side->SetBounds(0, 0, 200, 2000);
    // An empty file gives the panel no stored layout, so the pages come up in their default
    // arrangement.
    paint::c_config_file empty;
    side->load_layout(&empty, 0);
    // Gives null when the page has no slot with that id, and also when the slot exists but no
    // control was made for it. The page itself must exist, since the result of find_page is used
    // unchecked.
    const auto control_of = [&](int page_id, int ctrl_id) -> TControl* {
        for (paint::c_ctrl_info* slot : side->find_page(page_id)->slots)
            if (slot->ctrl_id == ctrl_id)
                return slot->control;
        return nullptr;
    };
    EXPECT_TRUE(dynamic_cast<paint::TBrushBitmapSelect*>(control_of(0, ctrl::brush_bitmap)));
    // One slot holds two lists side by side, so they are reached through the left and right
    // control of the row.
    auto* row = dynamic_cast<paint::TH2Ctrl*>(control_of(0, ctrl::blend_mode_type));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(dynamic_cast<paint::s_brush_blend_mode_list*>(row->left_control));
    EXPECT_TRUE(dynamic_cast<paint::s_brush_type_list*>(row->right_control));
    EXPECT_TRUE(dynamic_cast<paint::TBrushSlider2*>(control_of(0, 2049)));
    for (int id : {2050, 2096, 2097, 2098, 2099})
        EXPECT_TRUE(dynamic_cast<paint::TBrushSlider*>(control_of(0, id))) << id;
    for (int page_id : {0, 7, 2, 3, 4, 5}) {
        paint::c_ctrl_list* page = side->find_page(page_id);
        EXPECT_TRUE(page->visible) << page_id;
        // Each slot on these pages must have a control, which fails as soon as one id has no
        // registered creator.
        for (paint::c_ctrl_info* slot : page->slots)
            EXPECT_NE(slot->control, nullptr) << "page " << page_id << " control " << slot->ctrl_id;
    }
    EXPECT_EQ(std::string(paint::get_ctrl_name(ctrl::brush_param(2)).c_str()),
              std::string(paint::get_brush_param_name(2).c_str()));
    EXPECT_EQ(std::string(paint::get_ctrl_name(ctrl::brush_param(48)).c_str()), "ps 不透明度");

    // One change in the manager has to reach two separate views, the side panel's page and the
    // brush window, once the eraser's brush becomes current.
    paint::c_brush* eraser = manager()->tool_brushes[paint::tool_brush_eraser].get();
    manager()->set_param(eraser, 2, 64);
    manager()->set_param(eraser, 22, 10);
    app()->select_tool(3);
    // The static casts rely on the dynamic casts checked earlier for the same controls.
    EXPECT_DOUBLE_EQ(static_cast<paint::TBrushSlider*>(control_of(0, 2050))->value, 64);
    EXPECT_EQ(static_cast<paint::s_brush_type_list*>(row->right_control)->value, 10);
    EXPECT_DOUBLE_EQ(window_panel->OpacitySlider->value, 64);
    EXPECT_EQ(window_panel->TypeList->value, 10);
    delete form;
    // Detached controls wait in a list of their own and do not go with the form. They are deleted
    // here, while the brush manager they may listen to still exists.
    paint::detached_controls().delete_pending();
    // Creators are registered for the whole process, so each one is taken out again for the tests
    // that follow.
    for (int id = ctrl::first_brush_param; id <= ctrl::last_brush_param; ++id)
        paint::unregister_control_creator(id);
    paint::unregister_control_creator(ctrl::brush_bitmap);
    paint::unregister_control_creator(ctrl::texture_bitmap);
}

// Every brush-bound control leaves the manager when it goes, and the
// application deletes the tool windows and the image windows' side panels
// before the brush manager: under AddressSanitizer a listener removed from
// a freed manager, or a freed listener still called, fails this test.
TEST_F(BrushPanelObject, ListenersLeaveBeforeTheManagerGoes)
{
    paint::register_brush_param_controls();
    // The application may already have listeners, so the checks compare with this count and not
    // with zero.
    const int before = manager()->listeners.size();
    std::unique_ptr<TControl> slider(paint::create_brush_param_control(2));
    std::unique_ptr<TControl> row_list(paint::create_brush_param_control(8));
    std::unique_ptr<TControl> box(paint::create_brush_param_control(11));
    std::unique_ptr<TControl> curve(paint::create_brush_param_control(201));
    std::unique_ptr<TControl> images(new paint::TBrushBitmapSelect(nullptr));
    // Five controls add six listeners, so the number is not simply one for each control. All six
    // must be gone after the resets.
    EXPECT_EQ(manager()->listeners.size(), before + 6);
    slider.reset(), row_list.reset(), box.reset(), curve.reset(), images.reset();
    EXPECT_EQ(manager()->listeners.size(), before);

    auto* panel = new TBrushCtrl1Object("");
    EXPECT_EQ(manager()->listeners.size(), before + 2);  // the panel and its parameter-48 slider
    delete panel;
    EXPECT_EQ(manager()->listeners.size(), before);

    // The brush window, a custom window's brush tab and brush pages on a
    // side panel of an image window stay open until the teardown.
    ASSERT_NE(open_brush_window(), nullptr);
    windows()->replace_custom_window(0, "brush1");
    const int windows_only = manager()->listeners.size();
    ASSERT_NE(paint::ui_mgr, nullptr);
    ASSERT_FALSE(paint::ui_mgr->windows.empty());
    // Opens the brush pages on the side panels of the first image window. The flags are set first
    // and sync_page_controls comes last, because it acts on what the flags say.
    for (paint::TFPPanel2* side : paint::ui_mgr->windows[0]->pages->panels) {
        side->SetVisible(true);
        side->visible = true;
        for (int page_id : {0, 7, 2, 3, 4, 5})
            side->find_page(page_id)->visible = true;
        side->sync_page_controls();
    }
    // Makes sure that the pages really added many listeners; without them the teardown below would
    // prove little.
    EXPECT_GT(manager()->listeners.size(), windows_only + 20);
    // Sends one notification through the full list before the teardown starts.
    manager()->notify_param_changed(brush(), 999);
    stop();
    // The manager is gone, so the controls had to leave its list earlier, while stop() was
    // running.
    EXPECT_EQ(paint::get_brush_mgr(), nullptr);
    for (int id = ctrl::first_brush_param; id <= ctrl::last_brush_param; ++id)
        paint::unregister_control_creator(id);
    paint::unregister_control_creator(ctrl::brush_bitmap);
    paint::unregister_control_creator(ctrl::texture_bitmap);
}

// Without the application there is no brush manager: the folder lists stay
// empty and no control reaches a brush.
TEST(BrushPanelAlone, WithoutBrushManager)
{
    test::ui_harness harness;
    ASSERT_EQ(paint::get_brush_mgr(), nullptr);
    // Declared after the harness, so it is destroyed before it.
    TBrushCtrl1Object panel("");
    EXPECT_TRUE(panel.TextureFolderList->items.empty());
    EXPECT_TRUE(panel.BitmapFolderList->items.empty());
    // Nothing is checked from here on. The test passes if each handler returns without a manager
    // or a current brush to work on, the reload with a null brush included.
    panel.OpacitySlider->on_key('5');
    panel.OpacitySlider->on_key(int(VK_RETURN));
    panel.SprayBox->on_left_down(2, 2, 0);
    panel.on_list_changed(panel.BlendList);
    panel.on_texture_list_changed(panel.TextureList);
    panel.on_bitmap_list_changed(panel.BitmapList);
    panel.reload_controls(nullptr, 999);
}

// Opening the panel shows the brush; it changes nothing of it.
TEST_F(BrushPanelObject, OpeningLeavesTheBrushAsItIs)
{
    // Read before the window opens. Filling lists and setting sliders while the panel is built
    // must not be taken for changes by the user and written back.
    std::vector<double> before;
    for (const auto& info : manager()->params)
        before.push_back(manager()->get_param(brush(), info.id));
    auto* tip = brush()->tip;
    auto* texture = brush()->texture;
    TBrushCtrl1Object* panel = open_brush_window();
    ASSERT_NE(panel, nullptr);
    // The values are compared exactly, without a tolerance, because an untouched parameter is not
    // recalculated. The index pairs old and new values, so it relies on the parameter list keeping
    // its order.
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i], manager()->get_param(brush(), manager()->params[i].id)) << "id " << manager()->params[i].id;
    EXPECT_EQ(tip, brush()->tip);
    EXPECT_EQ(texture, brush()->texture);
}

}  // namespace
