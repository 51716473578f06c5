// A menu script that waits for a click, on the running program with real
// input: the click goes to the script (a red dot, one undo step), not to
// the brush; Escape over the canvas ends the wait with nothing drawn and
// the brush paints again.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>


namespace desktop_test {
namespace {

namespace fs = std::filesystem;

bool red(std::uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) < 60 && (rgb & 0xFF) < 60; }

TEST(ScriptClickDesktop, AClickGoesToTheWaitingScriptAndEscapeEndsIt)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    const fs::path folder = fs::temp_directory_path() / ("fp_script_click_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "script/menu");
    fs::create_directories(folder / "config");
    const fs::path psd = folder / "white.psd";
    ASSERT_EQ(run("convert -size 200x150 xc:white -depth 8 '" + psd.string() + "'"), 0);
    // The brush tool is current.
    std::ofstream(folder / "config/fp.cfg") << "n10001=2\n";
    std::ofstream(folder / "script/menu/list.txt", std::ios::binary) << "click.fas dot #点を打つ\n";
    std::ofstream(folder / "script/menu/click.fas", std::ios::binary)
        << "void dot() {\n"
           "  fp_canvas c = get_active_canvas();\n"
           "  read_mouse_input(c, \"クリック\");\n"
           "  if (get_mouse_input_status(c) == 1) {\n"
           "    fp_point p = get_mouse_point(c);\n"
           "    set_select_color(255, 0, 0);\n"
           "    fill_ellipse(c, p.x - 15, p.y - 15, p.x + 15, p.y + 15);\n"
           "  }\n"
           "}\n";
    {
        const std::string log_path = (folder / "debug.log").string();
        program_run program(folder.string(), {psd.string()}, "", log_path);
        ASSERT_NE(program.window, 0ul) << "no window of the program";
        ASSERT_TRUE(program.wait_for_title("white.psd")) << program.title();
        const std::string window = std::to_string(program.window);
        const client_area area = area_of(program.window);
        screen_shot shot;
        picture_place place;
        ASSERT_TRUE(find_settled_picture(shot, area, 200, place)) << "no picture";
        const int x = place.screen_x(100.5), y = place.screen_y(75.5);
        const int away = place.screen_x(125.5);

        const menu_log log(log_path);
        const auto run_entry = [&] {
            menu_place entry;
            ASSERT_TRUE(log.open_menu(area, "ｽｸﾘﾌﾟﾄ", "点を打つ", entry)) << "the script menu did not open";
            click_menu_item(entry);
            // The entry runs once its menu has gone; the next click is then
            // the script's, not the menu's.
            ASSERT_TRUE(popup_closed(program.pid, entry)) << "the script menu stays open";
        };

        // The entry waits; the click on the picture is the script's.
        run_entry();
        xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        EXPECT_TRUE(shot_until(shot, [&] { return red(shot.at(x, y)); }))
            << std::hex << shot.at(x, y) << " at the click";
        EXPECT_EQ(shot.at(away, y), 0xffffffu);
        // One undo step takes the dot away: the brush painted nothing.
        xdo("windowactivate --sync " + window + " key ctrl+z");
        EXPECT_TRUE(shot_until(shot, [&] { return shot.at(x, y) == 0xffffff; }))
            << std::hex << shot.at(x, y) << " after the undo";

        // The entry again, then Escape over the canvas: nothing is drawn,
        // and the next drag is the brush's (the drag comes after the Escape,
        // so once it shows the Escape has been taken).
        run_entry();
        xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " key Escape");
        const int from = place.screen_x(40.5), to = place.screen_x(160.5), row = place.screen_y(110.5);
        xdo("mousemove --sync " + std::to_string(from) + " " + std::to_string(row) + " mousedown 1");
        for (int i = 1; i <= 10; ++i)
            xdo("mousemove " + std::to_string(from + (to - from) * i / 10) + " " + std::to_string(row));
        xdo("mouseup 1");
        EXPECT_TRUE(shot_until(shot, [&] { return shot.at(place.screen_x(100.5), row) != 0xffffff; }))
            << "the drag painted nothing";
        EXPECT_EQ(shot.at(x, y), 0xffffffu);
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace desktop_test
