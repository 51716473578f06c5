// Where the program's floating windows stand on the X server, under a
// window manager. On the first start (no settings) the tool box covers none
// of the image window's side panels and takes a click at once; a tool
// window belongs to the image window, so the manager keeps it above that
// window whichever of the two the user clicks.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

struct placed {
    int x = 0, y = 0, w = 0, h = 0;
};

bool meet(const placed& a, const client_area& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.w && a.y < b.y + b.height && b.y < a.y + a.h;
}

// The image windows' side panels as the program's test hook wrote them.
std::vector<placed> side_panels(const fs::path& file)
{
    std::vector<placed> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string name, state;
        placed p;
        if (row >> name >> state >> p.x >> p.y >> p.w >> p.h && name.rfind("side_panel.", 0) == 0)
            out.push_back(p);
    }
    return out;
}

// The X window a window's WM_TRANSIENT_FOR names, 0 when none.
unsigned long transient_for(unsigned long window)
{
    const std::string text = output_of("xprop -id " + std::to_string(window) + " WM_TRANSIENT_FOR 2>/dev/null");
    const std::size_t at = text.find("# 0x");
    return at == std::string::npos ? 0 : std::stoul(text.substr(at + 2), nullptr, 16);
}

// The manager's stacking order, bottom first.
std::vector<unsigned long> stacking()
{
    const std::string text = output_of("xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null");
    std::vector<unsigned long> order;
    for (std::size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
        order.push_back(std::stoul(text.substr(at), nullptr, 16));
    return order;
}

bool above(unsigned long upper, unsigned long lower)
{
    const std::vector<unsigned long> order = stacking();
    const auto u = std::find(order.begin(), order.end(), upper), l = std::find(order.begin(), order.end(), lower);
    return u != order.end() && l != order.end() && u > l;
}

class FloatingWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr);
        folder = fs::temp_directory_path() / ("fp_floating_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "config");
    }
    void TearDown() override
    {
        program.reset();
        fs::remove_all(folder);
    }
    void start()
    {
        setenv("FP_TEST_POSITIONS", "1", 1);
        program = std::make_unique<program_run>(folder.string());
        unsetenv("FP_TEST_POSITIONS");
    }
    // The program's shown window other than the image window, once there
    // is one.
    unsigned long other_window()
    {
        unsigned long found = 0;
        wait_for("a second window of the program", [&] {
            for (unsigned long w : visible_windows_of(program->pid))
                if (w != program->window)
                    found = w;
            return found != 0;
        });
        return found;
    }

    fs::path folder;
    std::unique_ptr<program_run> program;
};

TEST_F(FloatingWindows, OnTheFirstStartTheToolBoxCoversNoSidePanelAndTakesAClick)
{
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    // No settings yet; the empty file only keeps the test program's own
    // tool box place away.
    std::ofstream(folder / "config/layout.cfg");
    start();
    ASSERT_NE(program->window, 0ul) << "no image window";
    const unsigned long box = other_window();
    ASSERT_NE(box, 0ul) << "no tool box";

    std::vector<placed> panels;
    client_area at;
    EXPECT_TRUE(wait_for("the tool box clear of the side panels", [&] {
        panels = side_panels(folder / "test_positions.txt");
        at = area_of(box);
        return !panels.empty() && at.width > 0 &&
               std::none_of(panels.begin(), panels.end(), [&](const placed& p) { return meet(p, at); });
    })) << "tool box at " << at.x << "," << at.y << " " << at.width << "x" << at.height << " among "
        << panels.size() << " side panels";
    at = settled_area_of(box);
    for (const placed& p : panels)
        EXPECT_FALSE(meet(p, at)) << "side panel at " << p.x << "," << p.y << " " << p.w << "x" << p.h;

    // The first click on the box's eraser makes the eraser the tool. The
    // buttons are normal size in two columns; the eraser is the first of
    // the second row, the brush (down at the start) beside it.
    constexpr int eraser_x = 0, brush_x = 25, pair_row_y = 27;
    constexpr std::uint32_t face = 0xf0f0f0;
    const auto top_edge = [&](int button_x) {
        screen_shot shot;
        if (!take_screen_shot(shot))
            return std::uint32_t(0xffffffff);
        const client_area a = area_of(box);
        return shot.at(a.x + button_x + 3, a.y + pair_row_y);
    };
    std::uint32_t down = 0, up = 0;
    ASSERT_TRUE(wait_for("the tool box drawn with the brush down", [&] {
        down = top_edge(brush_x);
        up = top_edge(eraser_x);
        return down != up && down != 0xffffffff && down != face && up != face;
    }));
    const client_area a = area_of(box);
    xdo("mousemove --sync " + std::to_string(a.x + eraser_x + 12) + " " + std::to_string(a.y + pair_row_y + 12) +
        " click 1");
    EXPECT_TRUE(wait_for("the eraser button down", [&] { return top_edge(eraser_x) == down; }));
    EXPECT_EQ(program->quit(), 0);
    const std::string fp = read_text((folder / "config/fp.cfg").string());
    EXPECT_NE(fp.find("n10001=3"), std::string::npos) << fp;
}

TEST_F(FloatingWindows, AToolWindowBelongsToTheImageWindowAndStaysAboveIt)
{
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    // The colour window open from the start, over the image window's right
    // half; the tool box at the screen's right edge.
    std::ofstream(folder / "config/layout.cfg")
        << "tool_box_form.form_left=" << screen_of_display().width - 60 << "\ntool_box_form.form_top=100\n"
        << "color_form.closed=0\ncolor_form.form_left=450\ncolor_form.form_top=150\n";
    start();
    // The colour window is large enough to pass for the image window: the
    // image window is the one titled FuboPaint.
    ASSERT_TRUE(wait_for("the image window", [&] {
        for (unsigned long w : visible_windows_of(program->pid))
            if (output_of("xdotool getwindowname " + std::to_string(w) + " 2>/dev/null").find("FuboPaint") !=
                std::string::npos)
                program->window = w;
        return program->title().find("FuboPaint") != std::string::npos;
    }));
    unsigned long colour = 0;
    ASSERT_TRUE(wait_for("the colour window", [&] { return (colour = visible_window_titled(program->pid, "色")) != 0; }));
    EXPECT_TRUE(wait_for("the colour window owned by the image window",
                         [&] { return transient_for(colour) == program->window; }))
        << "owner " << transient_for(colour) << ", image window " << program->window;

    // A click into the image window's canvas, left of the colour window,
    // raises the image window but not over its tool window.
    const client_area image = settled_area_of(program->window);
    const client_area tool = settled_area_of(colour);
    ASSERT_GT(tool.x - image.x, 260) << "the colour window leaves no canvas to click";
    xdo("mousemove --sync " + std::to_string(image.x + 250) + " " + std::to_string(image.y + image.height / 2) +
        " click 1");
    EXPECT_TRUE(wait_for("the image window active", [&] { return has_focus(program->window); }));
    EXPECT_TRUE(wait_for("the colour window above the image window", [&] { return above(colour, program->window); }));
}

}  // namespace
}  // namespace desktop_test
