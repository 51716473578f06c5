// The small pieces of system state the platform keeps for the program and
// lets tests set: debug output, program folder, screen size, key state.
#include <gtest/gtest.h>

#include "platform/backend/backend.h"
#include "platform/core/debug_output.h"
#include "platform/core/keyboard_state.h"
#include "platform/core/program_folder.h"
#include "platform/core/screen_size.h"
#include "support/debug_capture.h"

namespace {

TEST(DebugOutput, SinkReceivesEveryText)
{
    test::debug_capture capture;
    OutputDebugStringA("one");
    // A null text reaches the sink as an empty line and is not dropped.
    OutputDebugStringA(nullptr);
    EXPECT_EQ(capture.lines, (std::vector<std::string>{"one", ""}));
}

TEST(ProgramFolder, IsTheExecutablesFolderUnlessSet)
{
    AnsiString real = platform::program_folder();
    EXPECT_FALSE(real.IsEmpty());
    EXPECT_NE(real.str().back(), '/');
    // The test programs are built into build/tests.
    EXPECT_EQ(real.SubString(real.Length() - 5, 6), "/tests");
    // The folder is reported without its closing slash, as the real one is; an empty text brings
    // the real one back.
    platform::set_program_folder("/tmp/somewhere/");
    EXPECT_EQ(platform::program_folder(), "/tmp/somewhere");
    platform::set_program_folder("");
    EXPECT_EQ(platform::program_folder(), real);
}

// A backend whose one useful answer is a screen of 2560 x 1440. The other overrides do nothing or
// return fixed values, which is enough to install it without a window.
class fixed_screen_backend : public platform::backend {
public:
    const char* name() const override { return "fixed"; }
    platform::surface_id create_surface(const platform::rect_i&, const platform::surface_style&, const std::string&) override
    {
        return 0;
    }
    void destroy_surface(platform::surface_id) override {}
    void show_surface(platform::surface_id, bool) override {}
    void move_surface(platform::surface_id, const platform::rect_i&) override {}
    void set_title(platform::surface_id, const std::string&) override {}
    void frame_offsets(platform::surface_id, int& left, int& top) override { left = top = 0; }
    void present(platform::surface_id, const std::uint32_t*, int, int, int, const std::vector<platform::rect_i>&) override {}
    void set_cursor(platform::surface_id, int) override {}
    void focus_surface(platform::surface_id) override {}
    void screen_size(int& width, int& height) override
    {
        width = 2560;
        height = 1440;
    }
    std::uint32_t now_ms() override { return 0; }
    bool pump(platform::event_sink&, int) override { return false; }
    void wake() override {}
};

TEST(ScreenSize, FixedValueThenBackendThenDefault)
{
    // The defaults show only while no size is set and no installed backend reports another, so
    // this part comes first.
    auto s = platform::screen_size();
    EXPECT_EQ(s.width, platform::default_screen_width);
    EXPECT_EQ(s.height, platform::default_screen_height);

    fixed_screen_backend backend;
    // The test's backend lives on the stack, so the previous one must be installed again before
    // the test returns, or the platform would be left with a dangling pointer.
    platform::backend* previous = platform::current_backend();
    platform::install_backend(&backend);
    EXPECT_EQ(platform::screen_size().width, 2560);
    platform::set_screen_size(1024, 768);
    EXPECT_EQ(platform::screen_size().height, 768);
    // 0 x 0 clears the fixed size, and the backend's 1440 shows through again.
    platform::set_screen_size(0, 0);
    EXPECT_EQ(platform::screen_size().height, 1440);
    platform::install_backend(previous);
}

TEST(KeyboardState, DownIsNegativeAndPressesFlipTheToggle)
{
    platform::clear_key_states();
    const int shift = 16, caps = 20;
    EXPECT_EQ(GetKeyState(shift), 0);
    platform::set_key_state(shift, true);
    EXPECT_LT(GetKeyState(shift), 0);
    platform::set_key_state(shift, true);  // auto-repeat: no second flip
    platform::set_key_state(shift, false);
    EXPECT_EQ(GetKeyState(shift), 1);  // up, toggled once

    platform::set_key_state(caps, true);
    platform::set_key_state(caps, false);
    platform::set_key_state(caps, true);
    // The negative SHORT widens to 0xFFFF8000; the mask leaves 0x8000, whose low bit is 0 after
    // two presses.
    EXPECT_EQ(GetKeyState(caps) & 0xFFFF, 0x8000);  // down, toggled twice
    // Codes that name no key answer 0 and do not fail.
    EXPECT_EQ(GetKeyState(-1), 0);
    EXPECT_EQ(GetKeyState(300), 0);
    platform::clear_key_states();
    EXPECT_EQ(GetKeyState(caps), 0);
}

}  // namespace
