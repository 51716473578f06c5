// The option, help and brush-preset executors: opacity steps, the division
// crop, the option values the menus set, and the sample pens.
#include <gtest/gtest.h>

#include "app/command_dispatch.h"
#include "app/option_executors.h"
#include "app_fixture.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "foundation/command_ids.h"
#include "foundation/settings/setting_values.h"
#include "platform/user/clipboard.h"
#include "app/file_dialogs.h"
#include "app/platform_hooks.h"
#include "app/sounds.h"
#include "brush/color_mgr.h"
#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "foundation/tasks/task_mgr.h"
#include "platform/core/file_functions.h"
#include "support/setting_guard.h"
#include "support/temp_dir.h"

namespace app_test {
namespace {

// Runs menu commands through exec_cmd on the fixture's application and reads the outcome from the
// current brush, the colour manager, the picture, the main configuration or the headless screen.
// Whether a command may be chosen is asked separately of is_cmd_enabled, because that depends on
// state such as the clipboard, a brush parameter or the active view. Settings, clipboard and hooks
// are process-wide, so a test first brings what it depends on to a known value. Where a dialog
// opens, its answer is queued before the command that needs it.
class OptionExecutors : public picture_app_fixture {
protected:
    // Looks the current brush up at each call, so a check reads the brush that the last command
    // left current and not a pointer kept from before it.
    paint::c_brush* brush() { return paint::get_current_brush(); }
};

TEST_F(OptionExecutors, OpacitySteps)
{
    ASSERT_NE(brush(), nullptr);
    // The steps do not share one scale: 102 and 229 are 40 and 90 percent of 255 with the fraction
    // dropped (102.0 and 229.5), while full opacity is 256.
    const struct {
        int id;
        int opacity;
    } cases[] = {{cmd::brush_opacity_40, 102}, {cmd::brush_opacity_90, 229}, {cmd::brush_opacity_100, 256}};
    for (const auto& c : cases) {
        paint::exec_cmd(c.id);
        EXPECT_EQ(brush()->iparam(2), c.opacity) << std::hex << c.id;
    }
}

TEST_F(OptionExecutors, DivisionCrop)
{
    // The odd sizes of the second row pin the rounding: 1001 wide must give 251, a quarter rounded
    // up, and 803 high must give 403, where plain halving would give 401 or 402.
    const struct {
        int mode;
        int width, height;
        int width_after, height_after;
    } cases[] = {{1, 1000, 800, 500, 400}, {2, 1001, 803, 251, 403}};
    // The mode is a global that may still hold a value from elsewhere, and the disabled crop is
    // expected for mode 0.
    paint::canvas_division_mode = 0;
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::crop_to_division));
    for (const auto& c : cases) {
        auto* page = new paint::Pic(paint::get_tile_mgr(), c.width, c.height);
        page->set_current_layer(page->new_layer(0, "a"));
        // The page is not deleted here; it is entered in the application's list of open pictures,
        // and the next case adds its own beside it.
        app()->open_pictures.push_back(page);
        view->picture_ = page;
        // The division commands have consecutive ids, so mode 2 is run as division_none + 2. The
        // division must be chosen before the crop, which is disabled without one.
        paint::exec_cmd(cmd::division_none + c.mode);
        paint::exec_cmd(cmd::crop_to_division);
        EXPECT_EQ(page->width, c.width_after) << c.mode;
        EXPECT_EQ(page->height, c.height_after) << c.mode;
    }
    // The mode outlives the test, and the view must show the fixture's own picture again before
    // tear-down.
    paint::canvas_division_mode = 0;
    view->picture_ = picture;
}

TEST_F(OptionExecutors, OptionValues)
{
    // The guards are taken before the first change, so what they hold are the values from before
    // the test.
    test::setting_guard keep_time{paint::temp_tool_switch_ms};
    test::setting_guard keep_strength{paint::stroke_correction_strength};
    test::setting_guard keep_sounds{paint::sound_folder};
    // 12 is a marker: the switch-time command must write its own setting and leave this one alone.
    paint::stroke_correction_strength = 12;
    paint::exec_cmd(cmd::tool_switch_time_300);
    EXPECT_EQ(paint::temp_tool_switch_ms, 300);
    EXPECT_EQ(paint::stroke_correction_strength, 12);
    paint::exec_cmd(cmd::sounds_on);
    // The sound switch has no flag of its own here: on stores a folder name, off stores an empty
    // one.
    EXPECT_EQ(paint::sound_folder, "wav");
    paint::exec_cmd(cmd::sounds_off);
    EXPECT_EQ(paint::sound_folder, "");
    // Parameter 34 decides whether the correction quality can be chosen: 0 disables the command
    // and 1 enables it.
    paint::get_brush_mgr()->set_param(brush(), 34, 0);
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::correction_quality_low));
    paint::get_brush_mgr()->set_param(brush(), 34, 1);
    EXPECT_TRUE(paint::is_cmd_enabled(cmd::correction_quality_low));
}

TEST_F(OptionExecutors, SamplePenSetsItsParameters)
{
    paint::exec_cmd(cmd::sample_brush);
    EXPECT_EQ(brush()->iparam(16), 8);
    EXPECT_EQ(brush()->iparam(45), 7);
    // Runs on top of the first sample pen, so both parameters must be overwritten and not just
    // filled in.
    paint::exec_cmd(cmd::sample_brush_weak_correction);
    EXPECT_EQ(brush()->iparam(16), 3);
    EXPECT_EQ(brush()->iparam(45), 2);
}

TEST_F(OptionExecutors, BrushTextGoesThroughTheClipboard)
{
    // 5 and 4 differ from the 9 and 1 set after the copy, so a paste that does nothing cannot
    // pass.
    paint::get_brush_mgr()->set_param(brush(), 16, 5);
    paint::get_brush_mgr()->set_param(brush(), 45, 4);
    platform::reset_clipboard();
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::paste_brush));
    paint::c_brush_mgr* mgr = paint::get_brush_mgr();
    // Every registered parameter as the panels and scripts read it.
    auto values = [&] {
        // Ids are read in ascending order and unregistered ones are skipped, so two calls give
        // lists that compare entry by entry.
        std::vector<double> read;
        for (int id = 0; id < 256; ++id)
            if (mgr->find_param_info(id))
                read.push_back(mgr->get_param(brush(), std::int16_t(id)));
        return read;
    };
    paint::exec_cmd(cmd::copy_brush);
    const std::vector<double> before = values();
    mgr->set_param(brush(), 16, 9);
    mgr->set_param(brush(), 45, 1);
    ASSERT_TRUE(paint::is_cmd_enabled(cmd::paste_brush));
    paint::exec_cmd(cmd::paste_brush);
    // Compares the whole list, so the paste must bring back the two changed parameters without
    // disturbing another.
    EXPECT_EQ(values(), before);
    EXPECT_EQ(brush()->name, "");
    platform::reset_clipboard();
}

TEST_F(OptionExecutors, VersionBox)
{
    harness.screen().expect_message_box("フボペイント 1.36 script33", IDOK);
    paint::exec_cmd(cmd::version_info);
    ASSERT_FALSE(harness.screen().modal_log().empty());
    const std::string shown = harness.screen().modal_log().back();
    EXPECT_NE(shown.find("フボペイント 1.36 script33\n\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Unknown Error"), std::string::npos);
    // The length is tested first because size() - 3 would wrap round for a shorter text. The " mt"
    // ending must appear exactly when a task manager named "blend" exists.
    const bool marked = shown.size() >= 3 && shown.compare(shown.size() - 3, 3, " mt") == 0;
    EXPECT_EQ(marked, paint::get_task_mgr("blend") != nullptr);
}

TEST_F(OptionExecutors, ABrushTextWithoutBrushKeysGivesTheTemporaryBrushDefaults)
{
    paint::c_brush_mgr* mgr = paint::get_brush_mgr();
    mgr->set_param(brush(), 16, 9);
    mgr->set_param(brush(), 2, 40);
    brush()->name = "kept";
    // An untouched brush supplies the expected defaults, so the test does not repeat their values.
    paint::c_custom_brush fresh;
    // Neither key counts as a brush key, although the second ends in a parameter number: parameter
    // 16 must become the fresh brush's value, whatever the 3 says.
    mgr->read_brush_text("x=1|c.n16=3");
    for (int id = 0; id < 256; ++id) {
        if (mgr->find_param_info(id)) {
            EXPECT_EQ(mgr->get_param(brush(), std::int16_t(id)), mgr->get_param(&fresh, std::int16_t(id))) << id;
        }
    }
    EXPECT_EQ(brush()->name, fresh.name);
}

TEST_F(OptionExecutors, BrushFileRoundTripAndTempFolderThroughFileDialogs)
{
    test::temp_dir dir;
    // The class library's file dialogs, which the headless screen answers.
    paint::install_platform_hooks();
    // The hooks are globals. A destructor clears them even when a failed ASSERT returns from the
    // test early.
    struct hooks_guard {
        ~hooks_guard()
        {
            paint::file_chooser = nullptr;
            paint::popup_menu_runner = nullptr;
            paint::sound_output = nullptr;
        }
    } uninstall;
    paint::c_brush_mgr* mgr = paint::get_brush_mgr();
    mgr->set_param(brush(), 16, 6);
    harness.screen().expect_file_dialog(dir.file("pen.fpb"));
    paint::exec_cmd(cmd::save_brush);
    ASSERT_TRUE(FileExists(dir.file("pen.fpb").c_str()));
    // Moves the parameter away from the saved 6, so the load has to bring it back from the file.
    mgr->set_param(brush(), 16, 1);
    harness.screen().expect_file_dialog(dir.file("pen.fpb"));
    paint::exec_cmd(cmd::load_brush);
    EXPECT_EQ(brush()->iparam(16), 6);
    // A cancelled dialog changes nothing.
    harness.screen().expect_file_dialog_cancel();
    paint::exec_cmd(cmd::load_brush);
    EXPECT_EQ(brush()->iparam(16), 6);

    // The dialog answers with a file path, but the setting must hold just its folder; any.txt
    // itself is not created by the test.
    harness.screen().expect_file_dialog(dir.file("any.txt"));
    paint::exec_cmd(cmd::choose_temp_dir);
    EXPECT_EQ(get_main_config()->get_string("temp_dir", ""), AnsiString(dir.path().c_str()));
    // A leftover expectation would mean that a command did not open its dialog.
    EXPECT_EQ(harness.screen().expectations_left(), 0u);
}

TEST_F(OptionExecutors, BrushSizeStepsAndColourPair)
{
    paint::c_brush_mgr* mgr = paint::get_brush_mgr();
    mgr->set_param(brush(), 1, 10.0);
    // The expected sizes come from the step functions themselves, which ties the commands to them;
    // the strict comparisons rule out a step that stays at 10.
    const double up = paint::get_next_brush_size(10.0), down = paint::get_prev_brush_size(10.0);
    ASSERT_GT(up, 10.0);
    ASSERT_LT(down, 10.0);
    paint::exec_cmd(cmd::brush_size_up);
    EXPECT_DOUBLE_EQ(brush()->dparam(1), up);
    // Starts again from 10, since the step up has moved the size.
    mgr->set_param(brush(), 1, 10.0);
    paint::exec_cmd(cmd::brush_size_down);
    EXPECT_DOUBLE_EQ(brush()->dparam(1), down);

    paint::ColorMgr* colors = paint::get_color_mgr();
    colors->set_select_rgb(RGB(1, 2, 3));
    paint::exec_cmd(cmd::swap_colors);
    EXPECT_EQ(colors->select_index, 1);
    paint::exec_cmd(cmd::swap_colors);
    EXPECT_EQ(colors->select_index, 0);
    // The selected red was 1 and must become 0, with the background's red at 255.
    paint::exec_cmd(cmd::default_colors);
    EXPECT_EQ(colors->get_select_rgb().r, 0);
    EXPECT_EQ(colors->get_back_rgb().r, 255);
}

TEST_F(OptionExecutors, PictureOptionsNeedAPicture)
{
    // cmd::replay_recorder also needs the picture's stroke recorder, which every picture
    // has.
    const struct {
        int id;
        bool with_picture;
    } cases[] = {{cmd::eyedropper_back_layer, true}, {cmd::eyedropper_layer, true}, {cmd::dress_up_export, true}, {cmd::delete_panel_guides, true}, {cmd::replay_recorder, true}};
    for (const auto& c : cases)
        EXPECT_EQ(paint::is_cmd_enabled(c.id), c.with_picture) << std::hex << c.id;
    // Takes away both the view's picture and the application's active view, so neither can keep a
    // command enabled.
    view->picture_ = nullptr;
    app()->set_active_view(nullptr);
    for (const auto& c : cases)
        EXPECT_FALSE(paint::is_cmd_enabled(c.id)) << std::hex << c.id;
    // These act on the brush, the colours or the screen, so they stay available without a picture.
    for (int id : {cmd::brush_size_up, cmd::brush_size_down, cmd::hsv_picker_style, cmd::eyedropper_back_screen, cmd::swap_colors, cmd::eyedropper_screen, cmd::default_colors, cmd::save_brush, cmd::load_brush})
        EXPECT_TRUE(paint::is_cmd_enabled(id)) << std::hex << id;
}

}  // namespace
}  // namespace app_test
