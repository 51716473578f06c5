// The tool box of the whole program on the X server: a click on its eraser
// button makes the eraser the current tool and draws that button down; an
// Alt-click on the box hides the colour pair and makes the window shorter.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

// The tool box at a fixed place beside image window 0 (nothing keeps a
// window above another without a window manager), normal icons, vertical:
// the eraser is the first button of the second row, the brush beside it.
constexpr int box_left = 900, box_top = 100;
constexpr int eraser_x = 0, brush_x = 25, pair_row_y = 27;

class DesktopToolBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr);
        folder = fs::temp_directory_path() / ("fp_tool_box_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "config");
        std::ofstream(folder / "config" / "layout.cfg")
            << "tool_box_form.form_left=" << box_left << "\ntool_box_form.form_top=" << box_top
            << "\ntool_box_form.size=3\ntool_box_form.vert=1\n";
        program = std::make_unique<program_run>(folder.string());
        ASSERT_NE(program->window, 0ul) << "no image window";
        for (unsigned long window : visible_windows_of(program->pid))
            if (window != program->window)
                box = window;
        ASSERT_NE(box, 0ul) << "no tool box";
    }
    void TearDown() override
    {
        xdo("keyup alt");
        if (program && program->pid > 0)
            program->quit();
        fs::remove_all(folder);
    }
    // The colour of a button's top edge (its second pixel), which the
    // button draws dark while down and light while up.
    std::uint32_t top_edge(int button_x)
    {
        screen_shot shot;
        if (!take_screen_shot(shot))
            return 0xffffffff;
        const client_area a = area_of(box);
        return shot.at(a.x + button_x + 3, a.y + pair_row_y);
    }
    void click(int x, int y, const std::string& modifier = "")
    {
        const client_area a = area_of(box);
        const std::string at = "mousemove --sync " + std::to_string(a.x + x) + " " + std::to_string(a.y + y);
        if (modifier.empty())
            xdo(at + " click 1");
        else
            xdo(at + " keydown " + modifier + " click 1 keyup " + modifier);
    }
    static void wait_for(const std::function<bool()>& done) { desktop_test::wait_for("", done); }

    fs::path folder;
    std::unique_ptr<program_run> program;
    unsigned long box = 0;
};

TEST_F(DesktopToolBox, EraserClickMakesTheEraserCurrentAndDrawsItsButtonDown)
{
    std::uint32_t down = 0, up = 0;
    // Until the box is drawn: both edges differ from the button face and
    // read the same twice running (the box paints its buttons one by one,
    // and a button not painted yet shows the window's black).
    constexpr std::uint32_t face = 0xf0f0f0;
    std::uint32_t last_down = 0xffffffff, last_up = 0xffffffff;
    wait_for([&] {
        down = top_edge(brush_x);
        up = top_edge(eraser_x);
        const bool settled = down == last_down && up == last_up;
        last_down = down;
        last_up = up;
        return settled && down != up && down != 0xffffffff && down != face && up != face;
    });
    ASSERT_NE(down, up) << "the brush button is not drawn down at start";
    click(eraser_x + 12, pair_row_y + 12);
    wait_for([&] { return top_edge(eraser_x) == down; });
    EXPECT_EQ(top_edge(eraser_x), down);
    EXPECT_EQ(top_edge(brush_x), up);
    const std::string shot = (folder / "tool_box.png").string();
    run("import -window root '" + shot + "' 2>/dev/null");
    if (const char* keep = std::getenv("FP_SCREENSHOT_DIR"))
        fs::copy_file(shot, fs::path(keep) / "tool_box_eraser.png", fs::copy_options::overwrite_existing);
    EXPECT_EQ(program->quit(), 0);
    const std::string fp = read_text((folder / "config/fp.cfg").string());
    EXPECT_NE(fp.find("n10001=3"), std::string::npos) << fp;
}

TEST_F(DesktopToolBox, AltClickHidesTheColourPairAndShortensTheWindow)
{
    const int height = area_of(box).height;
    ASSERT_GT(height, 183);
    // Between the first and the second row of buttons.
    click(10, 26, "alt");
    wait_for([&] { return area_of(box).height < height; });
    EXPECT_EQ(area_of(box).height, height - 46);
}

}  // namespace
}  // namespace desktop_test
