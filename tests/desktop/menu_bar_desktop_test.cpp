// The menu bar of image window 0 on the X server, driven by real clicks:
// the file menu's size item opens a new picture, Escape closes an open menu
// without running anything, a grey item runs nothing, moving along the bar
// switches menus, and a layer flip and its undo chosen from the menus show
// on the canvas.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

TEST(MenuBarDesktop, SizeItemOpensAPictureAndEscapeClosesAMenu)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    const fs::path folder = fs::temp_directory_path() / ("fp_menu_bar_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    std::ofstream(folder / "config/fp.cfg") << "n20001=200\nn20002=150\n";
    const std::string log_path = (folder / "debug.log").string();
    {
        program_run program(folder.string(), {}, "", log_path);
        ASSERT_NE(program.window, 0ul) << "no window of the program";
        ASSERT_TRUE(program.wait_for_title("FuboPaint"));
        xdo("windowsize --sync " + std::to_string(program.window) + " 1200 900");
        const client_area area = settled_area_of(program.window);
        const menu_log log(log_path);
        // Escape on the open edit menu runs nothing: the title stays.
        menu_place item;
        ASSERT_TRUE(log.open_menu(area, "編集", "取り消し", item));
        xdo("key Escape");
        EXPECT_TRUE(popup_closed(program.pid, item)) << "Escape does not close the menu";
        EXPECT_EQ(program.title().find("w=200"), std::string::npos);
        // ﾌｧｲﾙ, then its size item "200 x 150".
        ASSERT_TRUE(log.open_menu(area, "ﾌｧｲﾙ", "200 x 150", item));
        click_menu_item(item);
        EXPECT_TRUE(program.wait_for_title("w=200 h=150")) << program.title();
        EXPECT_EQ(program.quit(), 0);
    }
    fs::remove_all(folder);
}

// A submenu opens beside its item, here when the pointer rests on the item
// without a click, and its parent stays open.
TEST(MenuBarDesktop, ASubmenuOpensBesideItsItemWhenThePointerRests)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    const fs::path folder = fs::temp_directory_path() / ("fp_submenu_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    const std::string log_path = (folder / "debug.log").string();
    {
        program_run program(folder.string(), {}, "", log_path);
        ASSERT_NE(program.window, 0ul) << "no window of the program";
        ASSERT_TRUE(program.wait_for_title("FuboPaint"));
        const client_area area = area_of(program.window);
        const menu_log log(log_path);
        menu_place parent;
        ASSERT_TRUE(log.open_menu(area, "α", "ツール一時切り替え", parent));
        const std::size_t from = log.mark();
        xdo("mousemove --sync " + std::to_string(parent.x()) + " " + std::to_string(parent.y()));
        menu_place first;
        ASSERT_TRUE(log.find("popup item", "なし", from, first, true)) << "resting on the item opened nothing";
        EXPECT_LE(std::abs(first.left - parent.right), 4) << first.left << " beside " << parent.right;
        EXPECT_LE(std::abs(first.top - parent.top), 4) << first.top << " beside " << parent.top;

        // The menus cascade: the parent stays open beside its submenu, the
        // pointer back on another of its rows closes the submenu, and Escape
        // closes one level at a time.
        const auto popups = [&] {
            int count = 0;
            for (unsigned long w : visible_windows_of(program.pid))
                count += output_of("xdotool getwindowname " + std::to_string(w)) == "popup menu\n";
            return count;
        };
        EXPECT_TRUE(wait_for("the parent beside its submenu", [&] { return popups() == 2; })) << popups();
        xdo("mousemove --sync " + std::to_string(parent.x()) + " " + std::to_string(parent.bottom + 4));
        EXPECT_TRUE(wait_for("the submenu closed, its parent open", [&] { return popups() == 1; })) << popups();
        const std::size_t again = log.mark();
        xdo("mousemove --sync " + std::to_string(parent.x()) + " " + std::to_string(parent.y()));
        ASSERT_TRUE(log.find("popup item", "なし", again, first, true)) << "the submenu did not open again";
        EXPECT_TRUE(wait_for("the submenu open again", [&] { return popups() == 2; })) << popups();
        xdo("key Escape");
        EXPECT_TRUE(wait_for("one level closed by Escape", [&] { return popups() == 1; })) << popups();
        xdo("key Escape");
        EXPECT_TRUE(wait_for("every menu closed", [&] { return popups() == 0; })) << popups();
        EXPECT_EQ(program.quit(), 0);
    }
    fs::remove_all(folder);
}

// Black text or the stroke; grey text is lighter.
bool stroke_colour(std::uint32_t c) { return ((c >> 16) & 0xff) < 60 && ((c >> 8) & 0xff) < 60 && (c & 0xff) < 60; }
bool paper(std::uint32_t c) { return ((c >> 16) & 0xff) >= 250 && ((c >> 8) & 0xff) >= 250 && (c & 0xff) >= 250; }

TEST(MenuBarDesktop, GreyItemsRunNothingMenusSwitchAndAFlipIsUndone)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    const fs::path folder = fs::temp_directory_path() / ("fp_menu_flip_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    std::ofstream(folder / "config/fp.cfg") << "n20001=400\nn20002=400\n";
    const std::string log_path = (folder / "debug.log").string();
    {
        program_run program(folder.string(), {}, "", log_path);
        ASSERT_NE(program.window, 0ul) << "no window of the program";
        ASSERT_TRUE(program.wait_for_title("FuboPaint"));
        xdo("windowsize --sync " + std::to_string(program.window) + " 1200 1000");
        const client_area area = settled_area_of(program.window);
        const menu_log log(log_path);
        auto bar_point = [&](const std::string& caption) {
            menu_place p;
            EXPECT_TRUE(log.find("menu bar", caption, 0, p)) << caption;
            return std::to_string(area.x + p.x()) + " " + std::to_string(area.y + p.y());
        };
        auto open_menu = [&](const std::string& caption, const std::string& item, menu_place& place) {
            return log.open_menu(area, caption, item, place);
        };
        auto click = [&](const menu_place& p) { click_menu_item(p); };

        // Before any picture the undo item is grey, and a click on it runs
        // nothing: the menu stays open until Escape.
        menu_place undo;
        ASSERT_TRUE(open_menu("編集", "取り消し", undo));
        EXPECT_FALSE(undo.enabled);
        screen_shot shot;
        int grey = 0, dark = 0;
        EXPECT_TRUE(shot_until(shot, [&] {
            grey = dark = 0;
            for (int y = undo.top; y < undo.bottom; ++y)
                for (int x = undo.left + 16; x < undo.right - 4; ++x) {
                    const std::uint32_t c = shot.at(x, y);
                    dark += stroke_colour(c) ? 1 : 0;
                    grey += !paper(c) && !stroke_colour(c) ? 1 : 0;
                }
            // The popup's white shows at both ends of the row.
            return grey > 0 && paper(shot.at(undo.left + 8, undo.y())) && paper(shot.at(undo.right - 8, undo.y()));
        })) << "the edit menu does not show";
        EXPECT_EQ(dark, 0);
        const std::size_t before_click = log.mark();
        click(undo);
        // The menu is still open after the click when the pointer resting
        // on the bar's ﾌｧｲﾙ switches to that menu: over a closed bar it opens
        // nothing.
        menu_place file_item;
        xdo("mousemove --sync " + bar_point("ﾌｧｲﾙ"));
        EXPECT_TRUE(log.find("popup item", "400 x 400", before_click, file_item)) << "the click closed the menu";
        xdo("key Escape");
        EXPECT_TRUE(popup_closed(program.pid, file_item)) << "Escape does not close the menu";
        EXPECT_EQ(program.title().find("w="), std::string::npos) << program.title();

        // ﾌｧｲﾙ open, the pointer along the bar to 編集 opens that menu, and
        // back to ﾌｧｲﾙ; there the size item opens a picture.
        menu_place size_item, switched;
        ASSERT_TRUE(open_menu("ﾌｧｲﾙ", "400 x 400", size_item));
        std::size_t from = log.mark();
        xdo("mousemove --sync " + bar_point("編集"));
        EXPECT_TRUE(log.find("popup item", "取り消し", from, switched)) << "moving along the bar switched nothing";
        from = log.mark();
        xdo("mousemove --sync " + bar_point("ﾌｧｲﾙ"));
        ASSERT_TRUE(log.find("popup item", "400 x 400", from, size_item));
        EXPECT_GT(from, before_click);
        click(size_item);
        ASSERT_TRUE(program.wait_for_title("w=400 h=400")) << program.title();

        // A stroke in the left part of the picture.
        picture_place place;
        ASSERT_TRUE(find_settled_picture(shot, area, 400, place)) << "no picture";
        std::string drag = "mousemove --sync " + std::to_string(place.screen_x(50)) + " " +
                           std::to_string(place.screen_y(200)) + " mousedown 1";
        for (int i = 1; i <= 20; ++i)
            drag += " mousemove --sync " + std::to_string(place.screen_x(50 + i * 5)) + " " +
                    std::to_string(place.screen_y(200));
        drag += " mouseup 1 mousemove 5 5";
        xdo_each_move(drag);
        auto stroke_on = [&](int x) {
            return shot_until(shot, [&] {
                return !paper(shot.at(place.screen_x(x), place.screen_y(200))) &&
                       paper(shot.at(place.screen_x(399 - x), place.screen_y(200)));
            });
        };
        ASSERT_TRUE(stroke_on(100)) << "the stroke does not show on the left";

        // ﾚｲﾔｰ → 左右反転 puts it on the right; 編集 → 取り消し brings it back.
        menu_place flip;
        ASSERT_TRUE(open_menu("ﾚｲﾔｰ", "左右反転", flip));
        click(flip);
        EXPECT_TRUE(stroke_on(299)) << "the flip does not show";
        ASSERT_TRUE(open_menu("編集", "取り消し", undo));
        EXPECT_TRUE(undo.enabled);
        click(undo);
        EXPECT_TRUE(stroke_on(100)) << "the undo does not show";
        // The picture has changes: the program is ended without the
        // question the close would ask.
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace desktop_test
