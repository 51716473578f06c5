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

constexpr int side = 256;

// Well below white in some channel.
bool ink(std::uint32_t c) { return ((c >> 16) & 0xff) < 200 || ((c >> 8) & 0xff) < 200 || (c & 0xff) < 200; }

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
    int page_x = 0, page_y = 0;
    ASSERT_TRUE(shot_until(shot, [&] { return find_start_page(shot, area, page_x, page_y); })) << "no start page";
    xdo("mousemove --sync " + pos(page_x + 50, page_y + 50) + " click 1");
    ASSERT_TRUE(program.wait_for_title("w=256 h=256")) << program.title();
    picture_place p;
    ASSERT_TRUE(shot_until(shot, [&] { return find_picture(shot, area, side, p); })) << "no picture on the canvas";

    // The ruler from (60, 40) to (120, 220), placed with Shift held.
    xdo("mousemove --sync " + pos(p.screen_x(128), p.screen_y(250)) + " key ctrl+r");
    std::string place = "mousemove --sync " + pos(p.screen_x(60), p.screen_y(40)) + " keydown shift mousedown 1";
    for (int i = 1; i <= 10; ++i)
        place += " mousemove --sync " + pos(p.screen_x(60 + i * 6), p.screen_y(40 + i * 18));
    place += " mouseup 1 keyup shift";
    xdo_each_move(place);
    // A plain drag 50 pixels right of the line.
    std::string stroke = "mousemove --sync " + pos(p.screen_x(110), p.screen_y(60)) + " mousedown 1";
    for (int i = 1; i <= 20; ++i)
        stroke += " mousemove --sync " + pos(p.screen_x(110 + i * 3), p.screen_y(60 + i * 7));
    stroke += " mouseup 1 mousemove 5 5";
    xdo_each_move(stroke);

    // The paint lies on the ruler's line, not along the pointer's path.
    std::vector<std::pair<double, double>> on_line;
    for (double t = 0.35; t <= 0.65; t += 0.05)
        on_line.push_back({60 + 60 * t, 40 + 180 * t});
    ASSERT_TRUE(shot_until(shot, [&] {
        for (const auto& [x, y] : on_line)
            if (!ink(shot.at(p.screen_x(x), p.screen_y(y))))
                return false;
        return true;
    })) << "no paint on the ruler's line";
    for (int i = 2; i <= 18; ++i)
        EXPECT_FALSE(ink(shot.at(p.screen_x(110 + i * 3), p.screen_y(60 + i * 7)))) << "paint on the pointer's path at " << i;

    // H mirrors the view about the canvas's centre column: the line shows at
    // the mirrored columns, within one pixel.
    xdo("mousemove --sync " + pos(p.screen_x(128), p.screen_y(250)) + " key h mousemove 5 5");
    const double centre = p.left + side * p.zoom / 2;
    auto mirrored_ink = [&](double x, double y) {
        const int mx = int(std::lround(2 * centre - (p.left + (x + 0.5) * p.zoom)));
        for (int d = -1; d <= 1; ++d)
            if (ink(shot.at(mx + d, p.screen_y(y))))
                return true;
        return false;
    };
    ASSERT_TRUE(shot_until(shot, [&] {
        for (const auto& [x, y] : on_line)
            if (!mirrored_ink(x, y))
                return false;
        return true;
    })) << "the mirrored line does not show";
    // Where the line was, nothing shows now (it crosses the centre nowhere
    // near these points).
    for (const auto& [x, y] : on_line)
        EXPECT_FALSE(ink(shot.at(p.screen_x(x), p.screen_y(y)))) << x << "," << y;
    program.end();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace desktop_test
