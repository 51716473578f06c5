// The tool options, the tool panel and the navigator row in the whole
// program on the X server. The program starts in its own folder on a white
// 400 x 300 PNG with a black ring whose top has a 3-pixel gap, the lasso
// selected in select mode, the tool option window shown and the tool and
// navigator pages in a side panel of image window 0. The program tells
// where its controls are through its test hook (FP_TEST_POSITIONS).
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/command_ids.h"
#include "support/image_files.h"

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

constexpr int pic_w = 400, pic_h = 300;
constexpr double ring_cx = 200, ring_cy = 150, ring_outer = 100, ring_inner = 97;

// White, with a black ring 3 pixels wide, open for 3 pixels at its top.
void write_ring_png(const fs::path& path)
{
    std::vector<unsigned char> rgb(std::size_t(pic_w) * pic_h * 3, 255);
    for (int y = 0; y < pic_h; ++y)
        for (int x = 0; x < pic_w; ++x) {
            const double d = std::hypot(x + 0.5 - ring_cx, y + 0.5 - ring_cy);
            const bool gap = std::abs(x - int(ring_cx)) <= 1 && y < ring_cy;
            if (d >= ring_inner && d <= ring_outer && !gap)
                std::fill_n(rgb.begin() + (std::size_t(y) * pic_w + x) * 3, 3, 0);
        }
    std::ofstream(path, std::ios::binary) << test::png_bytes(pic_w, pic_h, PNG_FORMAT_RGB, rgb.data());
}

struct placed {
    std::string state;
    int x = 0, y = 0, w = 0, h = 0;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};

std::map<std::string, placed> read_positions(const fs::path& file)
{
    std::map<std::string, placed> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string name;
        placed p;
        if (row >> name >> p.state >> p.x >> p.y >> p.w >> p.h)
            out[name] = p;
    }
    return out;
}

// The colour of a picture pixel of a saved file as "r,g,b".
std::string pixel_of(const fs::path& file, int x, int y)
{
    std::string text = output_of("convert '" + file.string() + "' -format '%[fx:int(255*p{" + std::to_string(x) +
                                 "," + std::to_string(y) + "}.r)],%[fx:int(255*p{" + std::to_string(x) + "," +
                                 std::to_string(y) + "}.g)],%[fx:int(255*p{" + std::to_string(x) + "," +
                                 std::to_string(y) + "}.b)]' info: 2>&1");
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

class ToolOptionsProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr);
        folder = fs::temp_directory_path() / ("fp_tool_options_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "config");
        picture = folder / "ring.png";
        write_ring_png(picture);
        // The lasso in select mode.
        std::ofstream(folder / "config/fp.cfg") << "n10001=13\nn30202=2\n";
        // The tool option window at the right; in image window 0 one side
        // panel with the tool page (60) and the navigator page (30).
        std::ofstream(folder / "config/layout.cfg")
            << "tool_box_form.form_left=1220\ntool_box_form.form_top=600\n"
            << "tool_option_form.closed=0\ntool_option_form.form_left=1000\ntool_option_form.form_top=60\n"
            << "tool_option_form.form_width=195\ntool_option_form.form_height=190\n"
            << "panel[0,0].visible=0\npanel[0,2].visible=0\npanel[0,3].visible=0\n"
            << "panel[0,1].visible=1\npanel[0,1][60].visible=1\npanel[0,1][30].visible=1\n"
            << "panel[0,1][20].visible=0\n";
        setenv("FP_TEST_POSITIONS", "1", 1);
        program = std::make_unique<program_run>(folder.string(), std::vector<std::string>{picture.string()});
        unsetenv("FP_TEST_POSITIONS");
        ASSERT_NE(program->window, 0ul) << "no image window";
    }
    void TearDown() override
    {
        program.reset();
        fs::remove_all(folder);
    }
    // Waits until the hook names every control asked for at the same place
    // on two of its writes (it writes every 200 ms at most): a window still
    // being shown or laid out moves its controls between them, and a click
    // must go where the control stays. Their places.
    bool wait_for(const std::vector<std::string>& names, std::map<std::string, placed>& got)
    {
        std::map<std::string, placed> before;
        auto since = std::chrono::steady_clock::now();
        return static_cast<bool>(desktop_test::wait_for("the places of the controls", [&] {
            got = read_positions(folder / "test_positions.txt");
            bool all = true, same = true;
            for (const std::string& n : names) {
                all = all && got.count(n) && got[n].w > 0;
                const placed& a = got[n];
                const placed& b = before[n];
                same = same && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
            }
            if (!all || !same) {
                before = got;
                since = std::chrono::steady_clock::now();
                return false;
            }
            return std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(450);
        }));
    }
    bool wait_for_state(const std::string& name, const std::string& state)
    {
        return static_cast<bool>(desktop_test::wait_for(name + " in state " + state, [&] {
            std::map<std::string, placed> got = read_positions(folder / "test_positions.txt");
            return got.count(name) && got[name].state == state;
        }));
    }
    // The image window's client area left of its side panel (the panel's
    // navigator shows the picture too).
    client_area canvas_area()
    {
        client_area a = area_of(program->window);
        std::map<std::string, placed> at;
        if (wait_for({"tool_panel.13"}, at))
            a.width = std::min(a.width, at["tool_panel.13"].x - a.x - 8);
        return a;
    }
    bool find_ring(picture_place& place)
    {
        screen_shot shot;
        const client_area a = canvas_area();
        return find_settled_picture(shot, a, pic_w, place);
    }
    void click_at(int x, int y) { xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"); }
    void click(const placed& p) { click_at(p.cx(), p.cy()); }
    // A rectangle dragged on the picture with the button held. What comes
    // after it (a click, Ctrl+S) queues behind the release, so it needs no
    // pause.
    void loop(const picture_place& at, int left, int top, int right, int bottom)
    {
        xdo("mousemove " + std::to_string(at.screen_x(left)) + " " + std::to_string(at.screen_y(top)) + " mousedown 1");
        const int corners[][2] = {{right, top}, {right, bottom}, {left, bottom}, {left, top}};
        for (const auto& c : corners)
            for (int s = 1; s <= 6; ++s) {
                (void)s;
                xdo("mousemove " + std::to_string(at.screen_x(c[0])) + " " + std::to_string(at.screen_y(c[1])));
            }
        xdo("mouseup 1");
    }
    bool save_and_wait()
    {
        const auto before = fs::last_write_time(picture);
        xdo("key ctrl+s");
        // A save renames a whole new file over the picture.
        return static_cast<bool>(desktop_test::wait_for("a save of the picture", [&] {
            std::error_code ec;
            return fs::last_write_time(picture, ec) != before && !ec;
        }));
    }

    fs::path folder, picture;
    std::unique_ptr<program_run> program;
};

TEST_F(ToolOptionsProgram, LassoModesFromTheToolOptionWindowShowInTheSidePanel)
{
    std::map<std::string, placed> at;
    ASSERT_TRUE(wait_for({"option_object.lasso.1", "option_ctrl.lasso.1", "option_ctrl.lasso.2"}, at));
    // The hook may list a control before its first state is drawn.
    EXPECT_TRUE(wait_for_state("option_ctrl.lasso.2", "1"));
    picture_place place;
    ASSERT_TRUE(find_ring(place));
    xdo("mousemove " + std::to_string(place.screen_x(300)) + " " + std::to_string(place.screen_y(280)));

    // Select mode: the first loop only selects, and a click deselects.
    loop(place, 130, 110, 170, 150);
    click_at(place.screen_x(350), place.screen_y(40));

    // The option window's "塗りつぶし" button: the side panel follows.
    screen_shot before;
    ASSERT_TRUE(take_screen_shot(before));
    click(at["option_object.lasso.1"]);
    ASSERT_TRUE(wait_for_state("option_object.lasso.1", "1"));
    ASSERT_TRUE(wait_for_state("option_ctrl.lasso.1", "1"));
    const placed side = at["option_ctrl.lasso.1"];
    screen_shot after;
    bool changed = false;
    shot_until(after, [&] {
        for (int y = side.y; y < side.y + side.h && !changed; ++y)
            for (int x = side.x; x < side.x + side.w && !changed; ++x)
                changed = after.at(x, y) != before.at(x, y);
        return changed;
    });
    EXPECT_TRUE(changed) << "the side panel's fill button looks the same";

    // Fill mode: the second loop paints its inside.
    loop(place, 230, 130, 270, 170);
    ASSERT_TRUE(save_and_wait());
    EXPECT_EQ(pixel_of(picture, 250, 150), "0,0,0") << "inside the second loop";
    EXPECT_EQ(pixel_of(picture, 150, 130), "255,255,255") << "inside the first loop";
    EXPECT_EQ(pixel_of(picture, 20, 20), "255,255,255");
}

TEST_F(ToolOptionsProgram, BucketClosesTheRingsGapWhenTheWandBoxIsTicked)
{
    std::map<std::string, placed> at;
    ASSERT_TRUE(wait_for({"tool_panel.7", "tool_panel.8"}, at));
    picture_place place;
    ASSERT_TRUE(find_ring(place));
    click(at["tool_panel.7"]);
    ASSERT_TRUE(wait_for({"option_ctrl.wand.10109"}, at));
    EXPECT_TRUE(wait_for_state("option_ctrl.wand.10109", "0"));
    click(at["option_ctrl.wand.10109"]);
    ASSERT_TRUE(wait_for_state("option_ctrl.wand.10109", "1"));
    click(at["tool_panel.8"]);
    ASSERT_TRUE(wait_for_state("tool_panel.8", "1"));
    click_at(place.screen_x(200), place.screen_y(150));
    ASSERT_TRUE(save_and_wait());
    EXPECT_EQ(pixel_of(picture, 200, 150), "0,0,0") << "inside the ring";
    EXPECT_EQ(pixel_of(picture, 160, 120), "0,0,0") << "inside the ring";
    EXPECT_EQ(pixel_of(picture, 20, 20), "255,255,255") << "outside the ring";
    EXPECT_EQ(pixel_of(picture, 200, 20), "255,255,255") << "above the gap";
}

TEST_F(ToolOptionsProgram, NavigatorZoomInButtonZoomsTheCanvasOneStep)
{
    const std::string zoom_in = "navi_scale." + std::to_string(cmd::zoom_in);
    std::map<std::string, placed> at;
    ASSERT_TRUE(wait_for({zoom_in, "navi_scale.slider"}, at));
    picture_place before;
    ASSERT_TRUE(find_ring(before));
    screen_shot ring_shot;
    ASSERT_TRUE(take_screen_shot(ring_shot));
    const double slider_before = std::stod(at["navi_scale.slider"].state);
    click(at[zoom_in]);
    // The slider shows the view's new zoom, and the canvas shows it too.
    std::map<std::string, placed> now;
    double slider_after = slider_before;
    desktop_test::wait_for("the slider at the new zoom", [&] {
        now = read_positions(folder / "test_positions.txt");
        if (now.count("navi_scale.slider"))
            slider_after = std::stod(now["navi_scale.slider"].state);
        return slider_after != slider_before;
    });
    EXPECT_GT(slider_after, slider_before);
    // The canvas shows the ring larger: twice the zoom draws it twice as
    // long and twice as thick.
    const client_area a = canvas_area();
    auto black_in_canvas = [&](const screen_shot& shot) {
        int black = 0;
        for (int y = a.y; y < a.y + a.height; ++y)
            for (int x = a.x; x < a.x + a.width; ++x)
                black += shot.at(x, y) == 0x000000;
        return black;
    };
    const int black_before = black_in_canvas(ring_shot);
    int black_after = 0;
    screen_shot shot;
    EXPECT_TRUE(shot_until(shot, [&] {
        black_after = black_in_canvas(shot);
        return black_after > black_before * (slider_after / slider_before) * 1.5;
    })) << "black pixels " << black_before << " -> " << black_after;
}

}  // namespace
}  // namespace desktop_test
