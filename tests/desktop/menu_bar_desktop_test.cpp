// The menu bar of image window 0 on the X server, driven by real clicks:
// the file menu's size item opens a new picture, and Escape closes an open
// menu without running anything.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

// The bar's strip and its popups' rows, as the menu bar and the popup
// lay them out: 22-pixel rows from 2 pixels below the popup's top, 8 for
// a separator.
constexpr int menu_bar_height = 22, popup_row = 22, popup_separator = 8, popup_top = 2;

TEST(MenuBarDesktop, SizeItemOpensAPictureAndEscapeClosesAMenu)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    const fs::path folder = fs::temp_directory_path() / ("fp_menu_bar_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    std::ofstream(folder / "config/fp.cfg") << "n20001=200\nn20002=150\n";
    {
        program_run program(folder.string());
        ASSERT_NE(program.window, 0ul) << "no window of the program";
        ASSERT_TRUE(program.wait_for_title("FuboPaint"));
        xdo("windowsize --sync " + std::to_string(program.window) + " 1200 900");
        const client_area area = area_of(program.window);
        const int bar_y = area.y + menu_bar_height / 2;
        // Escape on the open edit menu runs nothing: the title stays.
        xdo("mousemove --sync " + std::to_string(area.x + 80) + " " + std::to_string(bar_y) +
            " click 1 sleep 0.5 key Escape sleep 0.3");
        EXPECT_EQ(program.title().find("w=200"), std::string::npos);
        // ﾌｧｲﾙ, then its size item "200 x 150": below new, open, a
        // separator, close, save, save as, save for web and a separator.
        const int size_row = popup_top + 6 * popup_row + 2 * popup_separator + popup_row / 2;
        xdo("mousemove --sync " + std::to_string(area.x + 10) + " " + std::to_string(bar_y) + " click 1 sleep 0.5");
        xdo("mousemove --sync " + std::to_string(area.x + 40) + " " +
            std::to_string(area.y + menu_bar_height + size_row) + " sleep 0.2 click 1");
        EXPECT_TRUE(program.wait_for_title("w=200 h=150")) << program.title();
        EXPECT_EQ(program.quit(), 0);
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace desktop_test
