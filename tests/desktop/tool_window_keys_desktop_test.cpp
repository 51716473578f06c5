// The window menu's keys on the X server: F5 shows the brush window and F6
// the colour window, each mapped and viewable, and a second press hides the
// window again; the keys keep reaching the program whichever window opened
// last, and right after a save through the file dialog.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace tool_window_keys_desktop {
namespace {

namespace fs = std::filesystem;
using namespace desktop_test;

bool titled_window_shown(const std::string& title) { return shown_window_by_title(title) != 0; }

bool wait_for_shown(const std::string& title, bool shown, int timeout_ms = patient_ms)
{
    return static_cast<bool>(wait_for("", [&] { return titled_window_shown(title) == shown; }, timeout_ms));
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

// A new picture saved with Ctrl+S through the desktop's file dialog: the key
// pressed right after the save, with no click in between, still reaches the
// program (the save's progress window hands the keys back when it goes).
TEST(ToolWindowKeysDesktop, AKeyRightAfterASaveThroughTheFileDialogReachesTheProgram)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    const fs::path folder = fs::temp_directory_path() / ("fp_key_after_save_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    std::ofstream(folder / "config/fp.cfg") << "n20001=200\nn20002=150\n";
    const fs::path saved = folder / "keys.psd";
    {
        program_run program(folder.string());
        ASSERT_NE(program.window, 0ul) << "no window of the program";
        ASSERT_TRUE(program.wait_for_title("FuboPaint")) << program.title();
        const client_area area = area_of(program.window);
        screen_shot shot;
        int page_x = 0, page_y = 0;
        ASSERT_TRUE(shot_until(shot, [&] { return find_start_page(shot, area, page_x, page_y); }))
            << "no start page";
        xdo("mousemove --sync " + std::to_string(page_x + 50) + " " + std::to_string(page_y + 50) + " click 1");
        ASSERT_TRUE(program.wait_for_title("w=200 h=150")) << program.title();

        xdo("windowactivate --sync " + std::to_string(program.window) + " key ctrl+s");
        unsigned long dialog = 0;
        wait_for("", [&] { return (dialog = shown_window_by_title("名前を付けて保存")) != 0; });
        ASSERT_NE(dialog, 0ul) << "no save dialog";
        type_name_and_save(dialog, "keys");
        ASSERT_TRUE(program.wait_for_title("keys.psd")) << program.title();
        EXPECT_TRUE(fs::exists(saved));

        ASSERT_FALSE(titled_window_shown("色"));
        xdo("key F6");
        EXPECT_TRUE(wait_for_shown("色", true)) << "the key after the save did not reach the program";
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tool_window_keys_desktop
