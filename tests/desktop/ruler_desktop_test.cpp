// The line ruler in the whole program on the X server: a start-page tile
// opens a 256 x 256 picture, Ctrl+R shows the ruler, a Shift drag places a
// line, a plain drag beside it paints on the line and not where the pointer
// went, and H mirrors the view so that the line shows mirrored about the
// canvas's centre column.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t ruler_start_grey = 0x969696;  // the start page's area
constexpr std::uint32_t ruler_canvas_grey = 0x757575;
constexpr int side = 256;

// Well below white in some channel.
bool ink(std::uint32_t c) { return ((c >> 16) & 0xff) < 200 || ((c >> 8) & 0xff) < 200 || (c & 0xff) < 200; }

struct ruler_picture {
    int left = 0, top = 0;
    double zoom = 0;
    int sx(double x) const { return left + int(x * zoom); }
    int sy(double y) const { return top + int(y * zoom); }
};

// The white picture inside the canvas's grey, and its zoom.
bool locate_picture(const screen_shot& shot, const client_area& a, ruler_picture& p)
{
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x) {
            if (shot.at(x - 1, y) != ruler_canvas_grey || shot.at(x, y - 1) != ruler_canvas_grey ||
                shot.at(x, y) != 0xffffff)
                continue;
            int right = x;
            while (shot.at(right + 1, y) != ruler_canvas_grey && right < a.x + a.width)
                ++right;
            p.left = x, p.top = y;
            p.zoom = double(right - x + 1) / side;
            return p.zoom > 0.1;
        }
    return false;
}

template <typename F>
bool shoot_until(screen_shot& shot, F&& done)
{
    for (int i = 0; i < 60; ++i) {
        if (take_screen_shot(shot) && done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string pos(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

TEST(RulerDesktop, LineRulerGuidesAStrokeAndMirrors)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    const fs::path folder = fs::temp_directory_path() / ("fp_ruler_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    // a new picture of 256 x 256; the line ruler
    std::ofstream(folder / "config/fp.cfg") << "n20001=256\nn20002=256\nn30501=1\n";
    program_run program(folder.string());
    ASSERT_NE(program.window, 0ul) << "no window of the program";
    ASSERT_TRUE(program.wait_for_title("FuboPaint"));
    xdo("windowsize --sync " + std::to_string(program.window) + " 1200 900");
    const client_area area = area_of(program.window);
    screen_shot shot;
    int page_x = -1, page_y = -1;
    ASSERT_TRUE(shoot_until(shot, [&] {
        for (int y = area.y; y < area.y + area.height / 2 && page_x < 0; ++y)
            for (int x = area.x; x < area.x + area.width / 2; ++x)
                if (shot.at(x, y) == ruler_start_grey && shot.at(x + 1, y + 1) == ruler_start_grey) {
                    page_x = x, page_y = y;
                    break;
                }
        return page_x >= 0;
    })) << "no start page";
    xdo("mousemove --sync " + pos(page_x + 50, page_y + 50) + " click 1");
    ASSERT_TRUE(program.wait_for_title("w=256 h=256")) << program.title();
    ruler_picture p;
    ASSERT_TRUE(shoot_until(shot, [&] { return locate_picture(shot, area, p); })) << "no picture on the canvas";

    // The ruler from (60, 40) to (120, 220), placed with Shift held.
    xdo("mousemove --sync " + pos(p.sx(128), p.sy(250)) + " key ctrl+r");
    std::string place = "mousemove --sync " + pos(p.sx(60), p.sy(40)) + " keydown shift mousedown 1";
    for (int i = 1; i <= 10; ++i)
        place += " mousemove " + pos(p.sx(60 + i * 6), p.sy(40 + i * 18)) + " sleep 0.02";
    place += " mouseup 1 keyup shift";
    xdo(place);
    // A plain drag 50 pixels right of the line.
    std::string stroke = "mousemove --sync " + pos(p.sx(110), p.sy(60)) + " mousedown 1";
    for (int i = 1; i <= 20; ++i)
        stroke += " mousemove " + pos(p.sx(110 + i * 3), p.sy(60 + i * 7)) + " sleep 0.02";
    stroke += " mouseup 1 mousemove 5 5";
    xdo(stroke);

    // The paint lies on the ruler's line, not along the pointer's path.
    std::vector<std::pair<double, double>> on_line;
    for (double t = 0.35; t <= 0.65; t += 0.05)
        on_line.push_back({60 + 60 * t, 40 + 180 * t});
    ASSERT_TRUE(shoot_until(shot, [&] {
        for (const auto& [x, y] : on_line)
            if (!ink(shot.at(p.sx(x), p.sy(y))))
                return false;
        return true;
    })) << "no paint on the ruler's line";
    for (int i = 2; i <= 18; ++i)
        EXPECT_FALSE(ink(shot.at(p.sx(110 + i * 3), p.sy(60 + i * 7)))) << "paint on the pointer's path at " << i;

    // H mirrors the view about the canvas's centre column: the line shows at
    // the mirrored columns, within one pixel.
    xdo("mousemove --sync " + pos(p.sx(128), p.sy(250)) + " key h mousemove 5 5");
    const double centre = p.left + side * p.zoom / 2;
    auto mirrored_ink = [&](double x, double y) {
        const int mx = int(std::lround(2 * centre - (p.left + (x + 0.5) * p.zoom)));
        for (int d = -1; d <= 1; ++d)
            if (ink(shot.at(mx + d, p.sy(y))))
                return true;
        return false;
    };
    ASSERT_TRUE(shoot_until(shot, [&] {
        for (const auto& [x, y] : on_line)
            if (!mirrored_ink(x, y))
                return false;
        return true;
    })) << "the mirrored line does not show";
    // Where the line was, nothing shows now (it crosses the centre nowhere
    // near these points).
    for (const auto& [x, y] : on_line)
        EXPECT_FALSE(ink(shot.at(p.sx(x), p.sy(y)))) << x << "," << y;
    program.quit();  // the picture is unsaved: the program may be ended
    fs::remove_all(folder);
}

}  // namespace
}  // namespace desktop_test
