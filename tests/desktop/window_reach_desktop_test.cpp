// Windows and controls within the user's reach on the running program: tabs
// past the strip's end, windows opened where they hide nothing, a modal
// dialog that keeps the keyboard and Tab between a dialog's fields.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

// A program folder of the test's own, removed afterwards.
struct test_folder {
    explicit test_folder(const std::string& name)
        : path(fs::temp_directory_path() / (name + "_" + std::to_string(getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path / "config");
    }
    ~test_folder() { fs::remove_all(path); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    fs::path path;
};

// The latest "tab strip:" and "tab arrows:" report of the debug log: the
// tabs shown, each with its left and right edge in the window's pixels.
struct strip_report {
    struct shown_tab {
        int left = 0, right = 0;
        std::string caption;
    };
    std::vector<shown_tab> tabs;
    int arrows_left = -1, arrows_right = -1;
    const shown_tab* find(const std::string& text) const
    {
        for (const shown_tab& t : tabs)
            if (t.caption.find(text) != std::string::npos)
                return &t;
        return nullptr;
    }
};

strip_report latest_strip(const std::string& log)
{
    const std::string text = read_text(log);
    // A report is a run of such lines; the last run counts.
    strip_report report;
    bool in_run = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const bool tab = line.rfind("tab strip: ", 0) == 0, arrows = line.rfind("tab arrows: ", 0) == 0;
        if (!tab && !arrows) {
            in_run = false;
            continue;
        }
        std::istringstream fields(line.substr(line.find(':') + 1));
        if (tab) {
            strip_report::shown_tab t;
            fields >> t.left >> t.right;
            std::getline(fields, t.caption);
            // Reports can follow each other with nothing between: each lists
            // its tabs from the left and ends with the arrows, if any.
            if (!in_run || report.arrows_left >= 0 || (!report.tabs.empty() && t.left <= report.tabs.back().left))
                report = strip_report{};
            in_run = true;
            report.tabs.push_back(t);
        } else {
            if (!in_run)
                report = strip_report{};
            in_run = true;
            fields >> report.arrows_left >> report.arrows_right;
        }
    }
    return report;
}

// Six pictures in a narrow window: the strip shows its arrows, the active
// sixth tab whole before them; the left arrow brings the first tab back to
// be clicked, and the right arrow the sixth again.
TEST(WindowReach, TabsPastTheRightEdgeScrollIntoView)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    test_folder folder("fp_tab_scroll");
    std::vector<std::string> pictures;
    for (const char* name : {"one", "two", "three", "four", "five", "six"}) {
        pictures.push_back(folder / (std::string(name) + ".psd"));
        ASSERT_EQ(run("convert -size 200x150 xc:white -depth 8 '" + pictures.back() + "'"), 0);
    }
    const std::string log = folder / "debug.log";
    program_run program(folder.path.string(), pictures, "", log);
    ASSERT_NE(program.window, 0ul) << "no window of the program";
    ASSERT_TRUE(program.wait_for_title("six.psd")) << program.title();
    xdo("windowsize --sync " + std::to_string(program.window) + " 700 500");
    const client_area area = settled_area_of(program.window);
    // The strip reported before the window took its new size may show its
    // arrows further right: wait for the layout of the narrow window.
    strip_report strip;
    ASSERT_TRUE(wait_for("the arrows and the whole sixth tab", [&] {
        strip = latest_strip(log);
        const auto* six = strip.find("six.psd");
        return strip.arrows_left > 0 && strip.arrows_right <= area.width && six && six->right <= strip.arrows_left &&
               !strip.find("one.psd");
    })) << read_text(log);
    EXPECT_LE(strip.arrows_right, area.width);

    // The strip lies right below the menu bar.
    int strip_top = 0;
    {
        std::istringstream lines(read_text(log));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("menu bar: ", 0) == 0) {
                std::istringstream fields(line.substr(10));
                int left, top, right, bottom;
                fields >> left >> top >> right >> bottom;
                strip_top = bottom;
            }
    }
    // A click at the point of the last one does not move the pointer: a
    // --sync move to where the pointer already is has xdotool wait for a
    // motion that never comes (some 15 s a click).
    int pointer_x = -1;
    const auto click_at = [&](int x) {
        if (x != pointer_x)
            xdo("mousemove --sync " + std::to_string(area.x + x) + " " + std::to_string(area.y + strip_top + 9));
        pointer_x = x;
        xdo("click 1");
    };
    for (int i = 0; i < 6 && !latest_strip(log).find("one.psd"); ++i) {
        click_at(strip.arrows_left + 8);
        wait_for("", [&] { return latest_strip(log).tabs.front().caption != strip.tabs.front().caption; }, 3000);
        strip = latest_strip(log);
    }
    strip = latest_strip(log);
    const auto* one = strip.find("one.psd");
    ASSERT_NE(one, nullptr) << "the left arrow did not bring the first tab back";
    click_at((one->left + one->right) / 2 - 10);
    EXPECT_TRUE(program.wait_for_title("one.psd")) << program.title();
    for (int i = 0; i < 6 && !latest_strip(log).find("six.psd"); ++i) {
        strip = latest_strip(log);
        click_at(strip.arrows_right - 8);
        wait_for("", [&] { return latest_strip(log).tabs.front().caption != strip.tabs.front().caption; }, 3000);
    }
    strip = latest_strip(log);
    const auto* six = strip.find("six.psd");
    ASSERT_NE(six, nullptr) << "the right arrow did not bring the sixth tab";
    ASSERT_LE(six->right, strip.arrows_left);
    click_at((six->left + six->right) / 2 - 10);
    EXPECT_TRUE(program.wait_for_title("six.psd")) << program.title();
    EXPECT_EQ(program.quit(), 0);
}

// The canvas of the image window on a screen shot: the start page's grey,
// from its top-left corner to where the grey ends on that row and column.
bool find_canvas(const client_area& area, client_area& canvas)
{
    screen_shot shot;
    int x = 0, y = 0;
    if (!shot_until(shot, [&] { return find_start_page(shot, area, x, y); }))
        return false;
    const std::uint32_t grey = shot.at(x, y);
    int right = x, bottom = y;
    while (right + 1 < area.x + area.width && shot.at(right + 1, y + 40) == grey)
        ++right;
    while (bottom + 1 < area.y + area.height && shot.at(x + 40, bottom + 1) == grey)
        ++bottom;
    canvas = client_area{x, y, right - x + 1, bottom - y + 1};
    return true;
}

// A window the layout gives no place opens in the image window's canvas,
// clear of its menu bar and side panels; the key window keeps the place the
// user moves it to across a restart. The script console opens there too.
TEST(WindowReach, WindowsWithoutAPlaceOpenInTheCanvasAndTheKeyWindowKeepsItsPlace)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    test_folder folder("fp_window_places");
    const std::string log = folder / "debug.log";
    const std::string key_title = "キー設定2 設定するキーを押してください";
    // Clear of the menu bar, tab strip and left panels: at or right of and
    // below the canvas's top-left corner; clear of the right panels: its
    // right edge left of the image window's right panel.
    client_area canvas;
    const auto inside = [&](const client_area& w, const client_area& area) {
        return w.x >= canvas.x && w.y >= canvas.y && w.x + w.width <= area.x + area.width - 150;
    };
    {
        program_run program(folder.path.string(), {}, "", log);
        ASSERT_NE(program.window, 0ul) << "no window of the program";
        ASSERT_TRUE(program.wait_for_title("FuboPaint"));
        const client_area area = settled_area_of(program.window);
        ASSERT_TRUE(find_canvas(area, canvas));
        const menu_log menus(log);
        menu_place item;
        ASSERT_TRUE(menus.open_menu(area, "ｳｨﾝﾄﾞｳ", "キー設定2", item));
        click_menu_item(item);
        unsigned long keys = 0;
        ASSERT_TRUE(wait_for("the key window", [&] { return (keys = visible_window_titled(program.pid, key_title)); }));
        const client_area placed = settled_area_of(keys);
        EXPECT_TRUE(inside(placed, area)) << placed.x << "," << placed.y << " " << placed.width << "x"
                                            << placed.height << " in " << canvas.x << "," << canvas.y << " "
                                            << canvas.width << "x" << canvas.height;
        // The user moves it; the place stays over a restart.
        xdo("windowmove --sync " + std::to_string(keys) + " 300 420");
        const client_area moved = settled_area_of(keys);
        EXPECT_EQ(program.quit(), 0);
        program_run again(folder.path.string(), {}, "", log);
        ASSERT_NE(again.window, 0ul);
        unsigned long back = 0;
        ASSERT_TRUE(wait_for("the key window again", [&] { return (back = visible_window_titled(again.pid, key_title)); }));
        const client_area kept = settled_area_of(back);
        EXPECT_EQ(kept.x, moved.x);
        EXPECT_EQ(kept.y, moved.y);
        EXPECT_EQ(again.quit(), 0);
    }
    // A start-up script that opens the console: it shows in the canvas.
    fs::create_directories(folder.path / "script");
    std::ofstream(folder / "script/fp.fas", std::ios::binary) << "int shown = show();\n"
                                                                 "int show() { show_script_window(); return 1; }\n";
    fs::remove(folder.path / "config/layout.cfg");
    program_run program(folder.path.string(), {}, "", log);
    ASSERT_NE(program.window, 0ul);
    unsigned long console = 0;
    ASSERT_TRUE(wait_for("the console", [&] {
        for (unsigned long w : visible_windows_of(program.pid)) {
            const client_area a = area_of(w);
            if (a.width == 800 && a.height == 600)
                console = w;
        }
        return console != 0;
    }));
    const client_area placed = settled_area_of(console);
    EXPECT_GE(placed.y, canvas.y) << "the console covers the menu bar";
    EXPECT_GE(placed.x, canvas.x) << "the console covers the left panels";
    EXPECT_EQ(program.quit(), 0);
}

// Opens the New dialog with Ctrl+N on the image window; its X window.
unsigned long open_new_dialog(program_run& program)
{
    xdo("windowactivate --sync " + std::to_string(program.window) + " key ctrl+n");
    unsigned long dialog = 0;
    wait_for("the New dialog", [&] { return (dialog = visible_window_titled(program.pid, "NewForm")); });
    return dialog;
}

// A click on the image window while the New dialog runs brings the dialog
// forward with the keyboard: the name typed next names the picture.
TEST(WindowReach, AClickOnTheOwnerGivesTheModalDialogTheKeyboard)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    test_folder folder("fp_modal_click");
    program_run program(folder.path.string());
    ASSERT_NE(program.window, 0ul);
    ASSERT_TRUE(program.wait_for_title("FuboPaint"));
    const unsigned long dialog = open_new_dialog(program);
    ASSERT_NE(dialog, 0ul);
    ASSERT_TRUE(wait_for("the dialog's keyboard", [&] { return has_focus(dialog); }));
    const client_area area = settled_area_of(program.window);
    const client_area box = settled_area_of(dialog);
    // A point of the image window beside the dialog.
    const int x = box.x > area.x + 60 ? area.x + 30 : area.x + area.width - 30;
    xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(area.y + area.height - 30) + " click 1");
    EXPECT_TRUE(wait_for("the dialog's keyboard after the click", [&] { return has_focus(dialog); }));
    xdo("type clicked");
    xdo("key Return");
    EXPECT_TRUE(program.wait_for_title("clicked")) << program.title();
    EXPECT_EQ(program.quit(), 0);
}

// Tab and Shift+Tab walk the New dialog's controls in their order: name,
// OK, Cancel, width; and back.
TEST(WindowReach, TabMovesThroughTheNewDialogsFields)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    test_folder folder("fp_dialog_tab");
    program_run program(folder.path.string());
    ASSERT_NE(program.window, 0ul);
    ASSERT_TRUE(program.wait_for_title("FuboPaint"));
    const unsigned long dialog = open_new_dialog(program);
    ASSERT_NE(dialog, 0ul);
    ASSERT_TRUE(wait_for("the dialog's keyboard", [&] { return has_focus(dialog); }));
    // The width box's text is selected when Tab reaches it: the digits
    // replace it.
    xdo("key Tab Tab Tab");
    xdo("type 321");
    xdo("key shift+Tab shift+Tab shift+Tab");
    xdo("type tabbed");
    xdo("key Return");
    EXPECT_TRUE(program.wait_for_title("tabbed w=321")) << program.title();
    EXPECT_EQ(program.quit(), 0);
}

}  // namespace
}  // namespace desktop_test
