// The option, help and brush-preset executors: opacity steps, the division
// crop, the option values the menus set, and the sample pens.
#include <gtest/gtest.h>

#include "app/command_dispatch.h"
#include "app/option_executors.h"
#include "app_fixture.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "foundation/settings/setting_values.h"
#include "platform/user/clipboard.h"
#include "support/setting_guard.h"

namespace app_test {
namespace {

class OptionExecutors : public picture_app_fixture {
protected:
    paint::c_brush* brush() { return paint::get_current_brush(); }
};

TEST_F(OptionExecutors, OpacitySteps)
{
    ASSERT_NE(brush(), nullptr);
    const struct {
        int id;
        int opacity;
    } cases[] = {{0x9034, 102}, {0x9039, 229}, {0x9040, 256}};
    for (const auto& c : cases) {
        paint::exec_cmd(c.id);
        EXPECT_EQ(brush()->iparam(2), c.opacity) << std::hex << c.id;
    }
}

TEST_F(OptionExecutors, DivisionCrop)
{
    const struct {
        int mode;
        int width, height;
        int width_after, height_after;
    } cases[] = {{1, 1000, 800, 500, 400}, {2, 1001, 803, 251, 403}};
    paint::canvas_division_mode = 0;
    EXPECT_FALSE(paint::is_cmd_enabled(0x9060));
    for (const auto& c : cases) {
        auto* page = new paint::Pic(paint::get_tile_mgr(), c.width, c.height);
        page->set_current_layer(page->new_layer(0, "a"));
        app()->open_pictures.push_back(page);
        view->picture_ = page;
        paint::exec_cmd(0x9061 + c.mode);
        paint::exec_cmd(0x9060);
        EXPECT_EQ(page->width, c.width_after) << c.mode;
        EXPECT_EQ(page->height, c.height_after) << c.mode;
    }
    paint::canvas_division_mode = 0;
    view->picture_ = picture;
}

TEST_F(OptionExecutors, OptionValues)
{
    test::setting_guard keep_time{paint::temp_tool_switch_ms};
    test::setting_guard keep_strength{paint::stroke_correction_strength};
    test::setting_guard keep_sounds{paint::sound_folder};
    paint::stroke_correction_strength = 12;
    paint::exec_cmd(0x90CB);
    EXPECT_EQ(paint::temp_tool_switch_ms, 300);
    EXPECT_EQ(paint::stroke_correction_strength, 12);
    paint::exec_cmd(0x8E16);
    EXPECT_EQ(paint::sound_folder, "wav");
    paint::exec_cmd(0x8E15);
    EXPECT_EQ(paint::sound_folder, "");
    paint::get_brush_mgr()->set_param(brush(), 34, 0);
    EXPECT_FALSE(paint::is_cmd_enabled(0x9071));
    paint::get_brush_mgr()->set_param(brush(), 34, 1);
    EXPECT_TRUE(paint::is_cmd_enabled(0x9071));
}

TEST_F(OptionExecutors, SamplePenSetsItsParameters)
{
    paint::exec_cmd(0x8902);
    EXPECT_EQ(brush()->iparam(16), 8);
    EXPECT_EQ(brush()->iparam(45), 7);
    paint::exec_cmd(0x8901);
    EXPECT_EQ(brush()->iparam(16), 3);
    EXPECT_EQ(brush()->iparam(45), 2);
}

TEST_F(OptionExecutors, BrushTextGoesThroughTheClipboard)
{
    paint::get_brush_mgr()->set_param(brush(), 16, 5);
    paint::get_brush_mgr()->set_param(brush(), 45, 4);
    platform::reset_clipboard();
    EXPECT_FALSE(paint::is_cmd_enabled(0x9092));
    paint::c_brush_mgr* mgr = paint::get_brush_mgr();
    // Every registered parameter as the panels and scripts read it.
    auto values = [&] {
        std::vector<double> read;
        for (int id = 0; id < 256; ++id)
            if (mgr->find_param_info(id))
                read.push_back(mgr->get_param(brush(), std::int16_t(id)));
        return read;
    };
    paint::exec_cmd(0x9093);
    const std::vector<double> before = values();
    mgr->set_param(brush(), 16, 9);
    mgr->set_param(brush(), 45, 1);
    ASSERT_TRUE(paint::is_cmd_enabled(0x9092));
    paint::exec_cmd(0x9092);
    EXPECT_EQ(values(), before);
    EXPECT_EQ(brush()->name, "");
    platform::reset_clipboard();
}

TEST_F(OptionExecutors, VersionBox)
{
    harness.screen().expect_message_box("フボペイント 1.36 script33", IDOK);
    paint::exec_cmd(0x8E10);
    ASSERT_FALSE(harness.screen().modal_log().empty());
    const std::string shown = harness.screen().modal_log().back();
    EXPECT_NE(shown.find("フボペイント 1.36 script33\n\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Unknown Error"), std::string::npos);
}

}  // namespace
}  // namespace app_test
