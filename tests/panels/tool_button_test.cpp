// The tool button: it runs its command on the press, and in the idle pass
// latches down exactly while its tool is the current one.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "foundation/command_ids.h"
#include "panels/tool_button.h"
#include "tools/tool_data.h"

namespace {

class ToolButton : public app_test::picture_app_fixture {};

TEST_F(ToolButton, PressRunsCommandAtOnceAndIdleLatchesDown)
{
    TFPToolButton button(nullptr);
    button.command_id = cmd::hand_tool;  // hand tool
    button.tool = 1;
    app()->select_tool(2);
    button.on_idle();
    EXPECT_FALSE(button.down);

    button.on_left_down(3, 3, 0);
    EXPECT_EQ(paint::get_current_tool(), 1) << "the command runs on the press";
    button.on_left_up(30, 3, 0);  // released outside: nothing more
    EXPECT_EQ(paint::get_current_tool(), 1);
    button.on_idle();
    EXPECT_TRUE(button.down);

    app()->select_tool(2);
    button.on_idle();
    EXPECT_FALSE(button.down);
}

TEST_F(ToolButton, IdleLeavesEnabledStateAlone)
{
    TFPToolButton button(nullptr);
    button.command_id = cmd::hand_tool;
    button.tool = 1;
    button.SetEnabled(false);
    button.on_idle();
    EXPECT_FALSE(button.Enabled());
    button.SetEnabled(true);
    app()->select_tool(1);
    button.on_idle();
    EXPECT_TRUE(button.Enabled());
    EXPECT_TRUE(button.down);
}

TEST_F(ToolButton, RegistersForIdleForItsLifetime)
{
    auto* button = new TFPToolButton(nullptr);
    EXPECT_GE(app()->idle_graphic_controls.index_of(button), 0);
    delete button;
    EXPECT_EQ(app()->idle_graphic_controls.index_of(button), -1);
}

}  // namespace
