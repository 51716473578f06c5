// The main road on the X server under a window manager, as a user walks it:
// the program starts, a click on the start page's tile opens a new picture,
// a mouse drag paints a stroke that shows on the canvas, Ctrl+S asks for a
// name in the file dialog and writes a PSD that another reader opens, the
// program quits without a question, and started again with that file it
// shows the stroke where it was.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

constexpr int picture_width = 200, picture_height = 150;

// At least 8 below 255 in some channel.
bool marked(std::uint32_t c) { return ((c >> 16) & 0xff) <= 247 || ((c >> 8) & 0xff) <= 247 || (c & 0xff) <= 247; }
bool white(std::uint32_t c) { return ((c >> 16) & 0xff) >= 250 && ((c >> 8) & 0xff) >= 250 && (c & 0xff) >= 250; }

// What psd-tools reads in a PSD: "W H LAYERS" then the failures of the
// stroke checks, one per line.
std::string read_with_psd_tools(const fs::path& file)
{
    const std::string script =
        "import sys\n"
        "from psd_tools import PSDImage\n"
        "p = PSDImage.open(sys.argv[1])\n"
        "layers = [l for l in p.descendants() if l.kind == 'pixel']\n"
        "print(p.width, p.height, len(layers))\n"
        "l = layers[0]\n"
        "a = l.topil().getchannel('A')\n"
        "x0, y0 = l.offset\n"
        "def alpha(x, y):\n"
        "    if x < x0 or y < y0 or x >= x0 + a.width or y >= y0 + a.height: return 0\n"
        "    return a.getpixel((x - x0, y - y0))\n"
        "for x in range(70, 131):\n"
        "    if alpha(x, 75) == 0: print('row 75 empty at', x)\n"
        "for y in list(range(0, 35)) + list(range(116, 150)):\n"
        "    for x in range(200):\n"
        "        if alpha(x, y) != 0: print('painted at', x, y)\n";
    const fs::path py = file.parent_path() / "read_psd.py";
    std::ofstream(py) << script;
    return output_of("/usr/bin/python3 '" + py.string() + "' '" + file.string() + "' 2>&1");
}

TEST(MainRoadDesktop, NewPictureStrokeSaveAndReopen)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    const fs::path folder = fs::temp_directory_path() / ("fp_main_road_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    std::ofstream(folder / "config/fp.cfg") << "n20001=200\nn20002=150\n";
    const fs::path saved = folder / "stroke.psd";
    const std::vector<std::pair<int, int>> stroke_points = {{70, 75}, {100, 75}, {130, 75}};
    std::vector<std::uint32_t> s1;
    {
        program_run program(folder.string());
        ASSERT_NE(program.window, 0ul) << "no window of the program";
        ASSERT_TRUE(program.wait_for_title("FuboPaint"));
        xdo("windowsize --sync " + std::to_string(program.window) + " 1200 900");
        const client_area area = settled_area_of(program.window);
        screen_shot shot;
        int page_x = 0, page_y = 0;
        ASSERT_TRUE(shot_until(shot, [&] { return find_start_page(shot, area, page_x, page_y); })) << "no start page";
        xdo("mousemove --sync " + std::to_string(page_x + 50) + " " + std::to_string(page_y + 50) + " click 1");
        ASSERT_TRUE(program.wait_for_title("w=200 h=150")) << program.title();

        picture_place place;
        ASSERT_TRUE(find_settled_picture(shot, area, picture_width, place)) << "no picture on the canvas";
        // Press, 20 moves, release along picture row 75.
        std::string drag = "mousemove --sync " + std::to_string(place.screen_x(50)) + " " +
                           std::to_string(place.screen_y(75)) + " mousedown 1";
        for (int i = 1; i <= 20; ++i)
            drag += " mousemove --sync " + std::to_string(place.screen_x(50 + i * 5)) + " " +
                    std::to_string(place.screen_y(75));
        drag += " mouseup 1 mousemove 5 5";
        xdo_each_move(drag);
        ASSERT_TRUE(shot_until(shot, [&] {
            for (const auto& [x, y] : stroke_points)
                if (!marked(shot.at(place.screen_x(x), place.screen_y(y))))
                    return false;
            return true;
        })) << "the stroke does not show";
        for (const auto& [x, y] : stroke_points)
            s1.push_back(shot.at(place.screen_x(x), place.screen_y(y)));
        EXPECT_TRUE(white(shot.at(place.screen_x(100), place.screen_y(20))));

        // Ctrl+S on a picture without a name asks for one, in the program
        // folder.
        xdo("mousemove --sync " + std::to_string(place.screen_x(100)) + " " + std::to_string(place.screen_y(140)) +
            " key ctrl+s");
        const unsigned long dialog = wait_for_window("名前を付けて保存");
        ASSERT_NE(dialog, 0ul) << "no save dialog";
        type_name_and_save(dialog, "stroke");
        ASSERT_TRUE(wait_for("the saved picture", [&] { return fs::exists(saved); }));
        EXPECT_TRUE(program.wait_for_title("stroke.psd")) << program.title();

        const std::string read = read_with_psd_tools(saved);
        EXPECT_EQ(read, "200 150 1\n");

        EXPECT_EQ(program.quit(), 0);
        EXPECT_NE(read_text((folder / "config/recent_files.txt").string()).find(saved.string()), std::string::npos);
    }
    {
        program_run program(folder.string(), {saved.string()});
        ASSERT_NE(program.window, 0ul);
        ASSERT_TRUE(program.wait_for_title("stroke.psd")) << program.title();
        xdo("windowsize --sync " + std::to_string(program.window) + " 1200 900 mousemove 5 5");
        const client_area area = area_of(program.window);
        screen_shot shot;
        picture_place place;
        ASSERT_TRUE(shot_until(shot, [&] {
            if (!find_picture(shot, area, picture_width, place))
                return false;
            for (const auto& [x, y] : stroke_points)
                if (!marked(shot.at(place.screen_x(x), place.screen_y(y))))
                    return false;
            return true;
        })) << "the reopened picture lacks the stroke";
        EXPECT_TRUE(white(shot.at(place.screen_x(100), place.screen_y(20))));
        EXPECT_EQ(program.quit(), 0);
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace desktop_test
