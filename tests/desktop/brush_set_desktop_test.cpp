// The brush-set window of the whole program on the X server: a click on the
// entry "太赤" (size 40, tool "ブラシ", colour red) while the eraser is the
// current tool makes the brush current, and a drag paints a red stroke
// about 40 pixels wide that Ctrl+S writes to the PNG; "削除" empties the
// row, and the set file holds the empty name after exit.
//
// The rows' places follow from the brush-set window's client area: the
// panel object lays its grid at half + 2 (half = (width - 38) / 2) and 4
// down, with 17-pixel rows inside a one-pixel frame.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

constexpr int box_left = 900, box_top = 100;
constexpr int brush_button_x = 25, eraser_button_x = 0, button_row_y = 27;
constexpr int set_left = 900, set_top = 420;

void wait_until(const std::function<bool()>& done) { wait_for("", done); }

// The colour of a PNG's pixel as "r,g,b" (ImageMagick).
std::string png_pixel(const fs::path& file, int x, int y)
{
    const std::string text = output_of("convert '" + file.string() + "' -crop 1x1+" + std::to_string(x) + "+" +
                                       std::to_string(y) + " -depth 8 txt:- 2>/dev/null");
    const std::size_t open = text.find('(', text.find('\n'));
    const std::size_t close = text.find(')', open);
    return open == std::string::npos || close == std::string::npos ? text : text.substr(open + 1, close - open - 1);
}

bool near_red(const std::string& rgb)
{
    int r = -1, g = -1, b = -1;
    if (std::sscanf(rgb.c_str(), "%d,%d,%d", &r, &g, &b) != 3)
        return false;
    return r >= 253 && g <= 2 && b <= 2;
}

TEST(BrushSetDesktop, RowAppliesTheEntryAndDeleteEmptiesIt)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    const fs::path folder = fs::temp_directory_path() / ("fp_brush_set_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    std::ofstream(folder / "config" / "brushset00.cfg", std::ios::binary)
        << "name=テスト\r\nbrush[0].n100=太赤\r\nbrush[0].n1=40\r\nbrush[0].n2=256\r\n"
           "brush[0].tool=ブラシ\r\nbrush[0].color=255,0,0\r\n";
    std::ofstream(folder / "config" / "layout.cfg")
        << "tool_box_form.form_left=" << box_left << "\ntool_box_form.form_top=" << box_top
        << "\ntool_box_form.size=3\ntool_box_form.vert=1\n"
        << "brush_set_form.closed=0\nbrush_set_form.form_left=" << set_left << "\nbrush_set_form.form_top="
        << set_top << "\nbrush_set_form.form_width=220\nbrush_set_form.form_height=240\n"
        // An image window wide enough for the whole picture beside its side panels.
        << "fpform[0].left=0\nfpform[0].top=0\nfpform[0].width=890\nfpform[0].height=1000\n";
    std::ofstream(folder / "config" / "fp.cfg") << "n10001=3\n";
    const fs::path png = folder / "white.png";
    ASSERT_EQ(run("convert -size 400x300 xc:white '" + png.string() + "'"), 0);

    auto program = std::make_unique<program_run>(folder.string(), std::vector<std::string>{png.string()});
    ASSERT_NE(program->window, 0ul) << "no image window";
    // The brush-set window is large enough to pass for the image window:
    // the image window is the largest.
    unsigned long box = 0, sets = 0, image = 0;
    wait_until([&] {
        int largest = 0;
        for (unsigned long window : visible_windows_of(program->pid)) {
            const client_area a = area_of(window);
            if (a.x == box_left && a.y == box_top)
                box = window;
            if (a.x == set_left && a.y == set_top)
                sets = window;
            if (a.width * a.height > largest) {
                largest = a.width * a.height;
                image = window;
            }
        }
        return box && sets && image != sets;
    });
    ASSERT_NE(box, 0ul) << "no tool box";
    ASSERT_NE(sets, 0ul) << "no brush-set window";

    auto top_edge = [&](int button_x) {
        screen_shot shot;
        return take_screen_shot(shot) ? shot.at(box_left + button_x + 3, box_top + button_row_y) : 0xffffffffu;
    };
    std::uint32_t down = 0, up = 0;
    wait_until([&] {
        down = top_edge(eraser_button_x);
        up = top_edge(brush_button_x);
        // Black is the bare screen: a window mapped but not yet painted.
        return down != up && down != 0xffffffff && down != 0xf0f0f0 && up != 0xf0f0f0 && down != 0 && up != 0;
    });
    ASSERT_NE(down, up) << "the eraser button is not drawn down at start";

    const client_area s = area_of(sets);
    const int half = (s.width - 38) / 2;
    const int row_x = s.x + half + 2 + (half - 4) / 2, row_y = s.y + 4 + 1 + 8;
    xdo("mousemove --sync " + std::to_string(row_x) + " " + std::to_string(row_y) + " click 1");
    wait_until([&] { return top_edge(brush_button_x) == down; });
    EXPECT_EQ(top_edge(brush_button_x), down) << "the brush button is not down after the row";
    EXPECT_EQ(top_edge(eraser_button_x), up);

    screen_shot shot;
    picture_place place;
    ASSERT_TRUE(find_settled_picture(shot, area_of(image), 400, place))
        << "the picture never showed";
    const int y = 150;
    xdo("mousemove --sync " + std::to_string(place.screen_x(60)) + " " + std::to_string(place.screen_y(y)) +
        " mousedown 1");
    for (int x = 80; x <= 340; x += 20)
        xdo("mousemove --sync " + std::to_string(place.screen_x(x)) + " " + std::to_string(place.screen_y(y)));
    xdo("mouseup 1");
    int red_rows = 0;
    shot_until(shot, [&] {
        red_rows = 0;
        for (int py = 100; py < 200; ++py)
            red_rows += shot.at(place.screen_x(200), place.screen_y(py)) == 0xff0000;
        return red_rows > 20;
    });
    const int width = int(red_rows / (place.zoom > 0 ? place.zoom : 1.0) + 0.5);
    EXPECT_GE(width, 34) << "stroke width on the screen";
    EXPECT_LE(width, 46) << "stroke width on the screen";
    const std::string after_stroke = (folder / "after_stroke.png").string();
    run("import -window root '" + after_stroke + "' 2>/dev/null");
    if (const char* keep = std::getenv("FP_SCREENSHOT_DIR"))
        fs::copy_file(after_stroke, fs::path(keep) / "brush_set_stroke.png", fs::copy_options::overwrite_existing);

    const auto before = fs::last_write_time(png);
    xdo("key ctrl+s");
    // A save renames a whole new file over the picture.
    ASSERT_TRUE(wait_for("a save of the picture", [&] { return fs::last_write_time(png) != before; }));
    EXPECT_TRUE(near_red(png_pixel(png, 200, y))) << png_pixel(png, 200, y);
    EXPECT_EQ(png_pixel(png, 200, y + 30), "255,255,255");

    // "削除" beside the grid: 34 wide at width - 36, 48 down.
    xdo("mousemove --sync " + std::to_string(s.x + s.width - 36 + 17) + " " + std::to_string(s.y + 48 + 10) +
        " click 1");
    auto row_is_empty = [&] {
        if (!take_screen_shot(shot))
            return false;
        for (int x = s.x + half + 4; x < s.x + 2 * half - 4; ++x)
            if (shot.at(x, row_y) != 0xe6e6e6)
                return false;
        return true;
    };
    wait_until(row_is_empty);
    EXPECT_TRUE(row_is_empty()) << "the row still shows its name";
    // A picture saved as PNG still counts as changed: closing asks, and
    // Enter answers "save" again.
    // The image window is picked again as the largest: the one found while
    // the program started may have been a window it has closed since.
    const std::vector<unsigned long> shown = visible_windows_of(program->pid);
    int largest = 0;
    for (unsigned long window : shown) {
        const client_area a = area_of(window);
        if (window != sets && a.width * a.height > largest) {
            largest = a.width * a.height;
            image = window;
        }
    }
    ASSERT_TRUE(send_delete_request(image)) << "the image window has gone";
    unsigned long question = 0;
    ASSERT_TRUE(wait_for("the question whether to save", [&] {
        for (unsigned long w : visible_windows_of(program->pid))
            if (std::find(shown.begin(), shown.end(), w) == shown.end())
                question = w;
        return question != 0;
    }));
    // No window manager runs here: the box is given the keyboard directly.
    xdo("windowfocus --sync " + std::to_string(question) + " key Return");
    program->window = image;
    EXPECT_EQ(program->quit(), 0);
    const std::string written = read_text((folder / "config" / "brushset00.cfg").string());
    EXPECT_NE(written.find("brush[0].n100=\r\n"), std::string::npos) << written;
    fs::remove_all(folder);
}

}  // namespace
}  // namespace desktop_test
