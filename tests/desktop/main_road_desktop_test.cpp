// The main road on the X server, as a user walks it: the program starts,
// a click on the start page's first tile opens a new picture, a mouse drag
// paints a stroke that shows on the canvas, Ctrl+S asks for a name in the
// file dialog and writes a PSD, and the program started again with that
// file shows the stroke where it was.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t start_page_grey = 0x969696;

// The first new-image tile of the start page: its top left corner.
bool find_first_tile(const screen_shot& shot, const client_area& a, int& tile_x, int& tile_y)
{
    for (int y = a.y; y < a.y + a.height / 2; ++y)
        for (int x = a.x; x < a.x + a.width * 2 / 3; ++x)
            if (shot.at(x - 1, y) == start_page_grey && shot.at(x, y) == 0xffffff && shot.at(x + 5, y) == 0xffffff &&
                shot.at(x, y + 5) == 0xffffff) {
                tile_x = x;
                tile_y = y;
                return true;
            }
    return false;
}

// Pixels of row y between x0 and x1 that are dark (the default brush is
// black).
int dark_pixels(const screen_shot& shot, int x0, int x1, int y)
{
    int n = 0;
    for (int x = x0; x < x1; ++x) {
        const std::uint32_t c = shot.at(x, y);
        n += ((c >> 16) & 0xff) < 110 && ((c >> 8) & 0xff) < 110 && (c & 0xff) < 110;
    }
    return n;
}

// The top-level window whose title holds text, within timeout_ms (from the
// root's children: xdotool's name search misses titles outside ASCII).
unsigned long wait_for_window(const std::string& text, int timeout_ms = 5000)
{
    for (int waited = 0; waited < timeout_ms; waited += 100) {
        std::istringstream tree(output_of("xwininfo -root -children 2>/dev/null"));
        for (std::string line; std::getline(tree, line);)
            if (line.find("\"" + text) != std::string::npos)
                return std::strtoul(line.c_str(), nullptr, 16);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

bool wait_for_file(const fs::path& path, int timeout_ms = 5000)
{
    for (int waited = 0; waited < timeout_ms; waited += 100) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST(MainRoadDesktop, NewPictureStrokeSaveAndReopen)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    const fs::path folder = fs::temp_directory_path() / ("fp_main_road_" + std::to_string(getpid()));
    fs::remove_all(folder);
    const fs::path saved = folder / "stroke.psd";
    int x0 = 0, x1 = 0, y = 0;
    {
        program_run program(folder.string());
        ASSERT_NE(program.window, 0ul) << "no window of the program";
        ASSERT_TRUE(program.wait_for_title("FuboPaint"));
        const client_area area = area_of(program.window);
        screen_shot shot;
        int tile_x = 0, tile_y = 0;
        bool found = false;
        for (int i = 0; i < 40 && !found; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            found = take_screen_shot(shot) && find_first_tile(shot, area, tile_x, tile_y);
        }
        ASSERT_TRUE(found) << "no start page tile";
        xdo("mousemove " + std::to_string(tile_x + 6) + " " + std::to_string(tile_y + 6) + " click 1");
        ASSERT_TRUE(program.wait_for_title("w=800 h=800")) << program.title();

        // A drag across the middle of the canvas, between the side panels.
        x0 = area.x + area.width * 30 / 100;
        x1 = area.x + area.width * 50 / 100;
        y = area.y + area.height / 2;
        std::string drag = "mousemove " + std::to_string(x0) + " " + std::to_string(y) + " mousedown 1";
        for (int x = x0 + 4; x <= x1; x += 4)
            drag += " mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.01";
        drag += " mouseup 1";
        xdo(drag);
        int dark = 0;
        for (int i = 0; i < 40 && dark < (x1 - x0) * 8 / 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (take_screen_shot(shot))
                dark = dark_pixels(shot, x0, x1, y);
        }
        EXPECT_GT(dark, (x1 - x0) * 8 / 10) << "the stroke does not show";
        EXPECT_LT(dark_pixels(shot, x0, x1, y - 40), 3);

        // Ctrl+S on a picture without a name asks for one.
        xdo("windowfocus --sync " + std::to_string(program.window) + " key ctrl+s");
        const unsigned long dialog = wait_for_window("名前を付けて保存");
        ASSERT_NE(dialog, 0ul) << "no save dialog";
        // xdotool's type takes every word after it as text: the key goes alone.
        xdo("windowfocus --sync " + std::to_string(dialog) + " sleep 0.8 type --delay 20 '" + (folder / "stroke").string() +
            "'");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xdo("key Return");
        ASSERT_TRUE(wait_for_file(saved));
        EXPECT_TRUE(program.wait_for_title("stroke.psd")) << program.title();
        EXPECT_EQ(program.quit(), 0);
    }
    {
        program_run program(folder.string(), {saved.string()});
        ASSERT_NE(program.window, 0ul);
        ASSERT_TRUE(program.wait_for_title("stroke.psd")) << program.title();
        screen_shot shot;
        int dark = 0;
        for (int i = 0; i < 40 && dark < (x1 - x0) * 8 / 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (take_screen_shot(shot))
                dark = dark_pixels(shot, x0, x1, y);
        }
        EXPECT_GT(dark, (x1 - x0) * 8 / 10) << "the reopened picture lacks the stroke";
        EXPECT_EQ(program.quit(), 0);
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace desktop_test
