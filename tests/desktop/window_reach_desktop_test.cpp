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
        if (!in_run)
            report = strip_report{};
        in_run = true;
        std::istringstream fields(line.substr(line.find(':') + 1));
        if (tab) {
            strip_report::shown_tab t;
            fields >> t.left >> t.right;
            std::getline(fields, t.caption);
            report.tabs.push_back(t);
        } else {
            fields >> report.arrows_left >> report.arrows_right;
        }
    }
    return report;
}

// Six pictures in a narrow window: the strip shows its arrows, the active
// sixth tab whole before them, the left arrow brings the first tab back and
// the sixth tab's close box closes it once the right arrow shows it again.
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
    strip_report strip;
    ASSERT_TRUE(wait_for("the arrows and the whole sixth tab", [&] {
        strip = latest_strip(log);
        const auto* six = strip.find("six.psd");
        return strip.arrows_left > 0 && six && six->right <= strip.arrows_left && !strip.find("one.psd");
    })) << read_text(log);
    const client_area area = settled_area_of(program.window);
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
    const auto click_at = [&](int x) {
        xdo("mousemove --sync " + std::to_string(area.x + x) + " " + std::to_string(area.y + strip_top + 9) +
            " click 1");
    };
    for (int i = 0; i < 6 && !latest_strip(log).find("one.psd"); ++i) {
        click_at(strip.arrows_left + 8);
        wait_for("", [&] { return latest_strip(log).tabs.front().caption != strip.tabs.front().caption; }, 3000);
        strip = latest_strip(log);
    }
    ASSERT_NE(latest_strip(log).find("one.psd"), nullptr) << "the left arrow did not bring the first tab back";
    for (int i = 0; i < 6 && !latest_strip(log).find("six.psd"); ++i) {
        strip = latest_strip(log);
        click_at(strip.arrows_right - 8);
        wait_for("", [&] { return latest_strip(log).tabs.front().caption != strip.tabs.front().caption; }, 3000);
    }
    strip = latest_strip(log);
    const auto* six = strip.find("six.psd");
    ASSERT_NE(six, nullptr) << "the right arrow did not bring the sixth tab";
    ASSERT_LE(six->right, strip.arrows_left);
    // Its close box: 10 pixels wide, 2 from the tab's right edge.
    click_at(six->right - 7);
    EXPECT_TRUE(wait_for("the sixth tab closed", [&] {
        return !latest_strip(log).find("six.psd") && read_text(log).find("six.psd") != std::string::npos;
    }));
    EXPECT_EQ(program.quit(), 0);
}

}  // namespace
}  // namespace desktop_test
