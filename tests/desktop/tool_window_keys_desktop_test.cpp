// The window menu's keys on the X server: F5 shows the brush window and F6
// the colour window, each mapped and viewable, and a second press hides the
// window again; the keys keep reaching the program whichever window opened
// last.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace tool_window_keys_desktop {
namespace {

namespace fs = std::filesystem;
using namespace desktop_test;

bool titled_window_shown(const std::string& title) { return shown_window_by_title(title) != 0; }

bool wait_for_shown(const std::string& title, bool shown, int timeout_ms = 8000)
{
    for (int waited = 0; waited < timeout_ms; waited += 100) {
        if (titled_window_shown(title) == shown)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return titled_window_shown(title) == shown;
}

TEST(ToolWindowKeysDesktop, F5AndF6ShowAndHideTheBrushAndColourWindows)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    const fs::path folder = fs::temp_directory_path() / ("fp_tool_window_keys_" + std::to_string(getpid()));
    fs::remove_all(folder);
    {
        program_run program((folder / "program").string());
        ASSERT_NE(program.window, 0ul) << "no window of the program";
        ASSERT_TRUE(program.wait_for_title("FuboPaint")) << program.title();
        ASSERT_FALSE(titled_window_shown("ブラシ"));
        ASSERT_FALSE(titled_window_shown("色"));
        xdo("windowactivate --sync " + std::to_string(program.window));

        // Brush, then colour: the second window comes though the first one
        // opened in between.
        xdo("key F5");
        EXPECT_TRUE(wait_for_shown("ブラシ", true)) << "F5 did not show the brush window";
        xdo("key F6");
        EXPECT_TRUE(wait_for_shown("色", true)) << "F6 did not show the colour window";

        // Pressed again, each key hides its window.
        xdo("key F6");
        EXPECT_TRUE(wait_for_shown("色", false)) << "F6 did not hide the colour window";
        xdo("key F5");
        EXPECT_TRUE(wait_for_shown("ブラシ", false)) << "F5 did not hide the brush window";

        // And the colour window alone comes back at once.
        xdo("key F6");
        EXPECT_TRUE(wait_for_shown("色", true)) << "F6 did not show the colour window again";
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tool_window_keys_desktop
