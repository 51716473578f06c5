// The colour panels on the X server: clicks on panel 0's HSV ring and in
// its triangle pick the colour the picker's formulas give, the colour pair
// shows it, a stroke paints with it into the saved PSD, and a Ctrl+click on
// the colour window's first swatch stores it in config/cols00.act. The
// colour window is opened by the layout file (open at the start).
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "foundation/geometry/color.h"

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

constexpr int swatch_picture_width = 200;

struct ring_place {
    int left = 0, top = 0, side = 0;
};

bool read_ring_place(const fs::path& file, ring_place& place)
{
    std::ifstream in(file);
    return bool(in >> place.left >> place.top >> place.side) && place.side > 0;
}

// The triangle's saturation and value at a pixel, as the picker computes
// them for its map (rounded to bytes).
void triangle_sv(int side, int x, int y, int& s, int& v)
{
    const double c = side / 2.0, r = 0.75 * c;
    const double cos30 = std::sqrt(3.0) / 2, sin30 = 0.5;
    const double xr = c + (x - c) * cos30 + (y - c) * sin30;
    const double yr = c - (x - c) * sin30 + (y - c) * cos30;
    const double depth = c + r - yr;
    const double vv = std::clamp(depth / (1.5 * r), 0.0, 1.0);
    const double ss = depth == 0 ? 0.5 : std::clamp(0.5 + (xr - c) / (std::sqrt(3.0) * r) * (1.5 * r / depth), 0.0, 1.0);
    s = int(std::lround(ss * 255));
    v = int(std::lround(vv * 255));
}

bool near_colour(std::uint32_t shot, const Rgb& c, int tolerance)
{
    return std::abs(int((shot >> 16) & 0xff) - c.r) <= tolerance && std::abs(int((shot >> 8) & 0xff) - c.g) <= tolerance &&
           std::abs(int(shot & 0xff) - c.b) <= tolerance;
}

// A shown top-level window of exactly that title (the tool windows exist,
// hidden, from the start).
unsigned long wait_for_shown_window(const std::string& title, int timeout_ms = patient_ms)
{
    unsigned long found = 0;
    wait_for("a shown window " + title, [&] { return (found = shown_window_by_title(title)) != 0; }, timeout_ms);
    return found;
}

bool wait_until(const std::function<bool()>& done, int timeout_ms = patient_ms)
{
    return static_cast<bool>(wait_for("", done, timeout_ms));
}

// psd-tools on the saved file: the number of layer pixels of alpha 64 or
// more, then those whose colour is off by more than 2.
std::string check_psd_colour(const fs::path& file, const Rgb& c)
{
    const std::string script =
        "import sys\n"
        "from psd_tools import PSDImage\n"
        "p = PSDImage.open(sys.argv[1])\n"
        "want = [int(v) for v in sys.argv[2:5]]\n"
        "count = bad = 0\n"
        "for l in p.descendants():\n"
        "    if l.kind != 'pixel': continue\n"
        "    im = l.topil().convert('RGBA')\n"
        "    for px in im.getdata():\n"
        "        if px[3] < 64: continue\n"
        "        count += 1\n"
        "        if any(abs(px[i] - want[i]) > 2 for i in range(3)): bad += 1\n"
        "print('painted' if count > 50 else 'unpainted', bad)\n";
    const fs::path py = file.parent_path() / "check_colour.py";
    std::ofstream(py) << script;
    return output_of("/usr/bin/python3 '" + py.string() + "' '" + file.string() + "' " + std::to_string(c.r) + " " +
                     std::to_string(c.g) + " " + std::to_string(c.b) + " 2>&1");
}

TEST(ColorPanelDesktop, RingAndTrianglePickPaintAndStoreInASwatch)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    const fs::path folder = fs::temp_directory_path() / ("fp_color_panel_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    std::ofstream(folder / "config/fp.cfg") << "n20001=200\nn20002=150\n";
    // The tool box at the screen's right edge as program_run puts it, and
    // the colour window open from the start, below it.
    std::ofstream(folder / "config/layout.cfg") << "tool_box_form.form_left=1220\ntool_box_form.form_top=100\n"
                                                   "color_form.closed=0\ncolor_form.form_left=1000\n"
                                                   "color_form.form_top=400\n";
    const fs::path place_file = folder / "picker_place.txt";
    setenv("FP_TEST_PICKER_FILE", place_file.c_str(), 1);
    const fs::path saved = folder / "coloured.psd";
    Rgb expected;
    {
        program_run program(folder.string());
        ASSERT_NE(program.window, 0ul) << "no window of the program";
        // The colour window is large enough to pass for the image window:
        // the image window is the one titled FuboPaint.
        ASSERT_TRUE(wait_until([&] {
            for (unsigned long w : visible_windows_of(program.pid))
                if (output_of("xdotool getwindowname " + std::to_string(w) + " 2>/dev/null").find("FuboPaint") !=
                    std::string::npos)
                    program.window = w;
            return program.title().find("FuboPaint") != std::string::npos;
        }));
        ASSERT_TRUE(program.wait_for_title("FuboPaint"));
        xdo("windowsize --sync " + std::to_string(program.window) + " 1200 900");
        const client_area area = area_of(program.window);
        screen_shot shot;
        int page_x = 0, page_y = 0;
        ASSERT_TRUE(shot_until(shot, [&] { return find_start_page(shot, area, page_x, page_y); })) << "no start page";
        xdo("mousemove --sync " + std::to_string(page_x + 50) + " " + std::to_string(page_y + 50) + " click 1");
        ASSERT_TRUE(program.wait_for_title("w=200 h=150")) << program.title();

        ring_place ring;
        ASSERT_TRUE(wait_until([&] { return read_ring_place(place_file, ring); })) << "the picker told no place";
        const double c = ring.side / 2.0, r = 0.75 * c;
        // On the ring straight above the centre: hue 60. The picker takes
        // the clicks in the order they come, so the triangle's click
        // follows at once.
        const int ring_x = int(c), ring_y = int(c - (r + c) / 2);
        xdo("mousemove --sync " + std::to_string(ring.left + ring_x) + " " + std::to_string(ring.top + ring_y) +
            " click 1");
        // Inside the triangle, right of the centre.
        const int tx = int(c) + ring.side / 10, ty = int(c) - ring.side / 20;
        xdo("mousemove --sync " + std::to_string(ring.left + tx) + " " + std::to_string(ring.top + ty) +
            " click 1 mousemove 5 5");
        int s = 0, v = 0;
        triangle_sv(ring.side, tx, ty, s, v);
        hsv_to_rgb(expected, c_hsv(60, BYTE(s), BYTE(v)));
        SCOPED_TRACE("expected " + std::to_string(expected.r) + " " + std::to_string(expected.g) + " " +
                     std::to_string(expected.b));

        // The colour pair's front square shows it: a block of that colour
        // away from the picker.
        ASSERT_TRUE(shot_until(shot, [&] {
            for (int y = 0; y + 8 < shot.height; ++y)
                for (int x = 0; x + 8 < shot.width; ++x) {
                    if (x + 8 >= ring.left && x <= ring.left + ring.side && y + 8 >= ring.top && y <= ring.top + ring.side)
                        continue;
                    if (near_colour(shot.at(x, y), expected, 2) && near_colour(shot.at(x + 8, y + 8), expected, 2) &&
                        near_colour(shot.at(x + 8, y), expected, 2) && near_colour(shot.at(x, y + 8), expected, 2))
                        return true;
                }
            return false;
        })) << "no colour pair in the picked colour";

        picture_place place;
        ASSERT_TRUE(find_settled_picture(shot, area, swatch_picture_width, place));
        std::string drag = "mousemove --sync " + std::to_string(place.screen_x(50)) + " " +
                           std::to_string(place.screen_y(75)) + " mousedown 1";
        for (int i = 1; i <= 20; ++i)
            drag += " mousemove --sync " + std::to_string(place.screen_x(50 + i * 5)) + " " +
                    std::to_string(place.screen_y(75));
        drag += " mouseup 1";
        xdo_each_move(drag);
        // Ctrl+S asks for a name; pressed again when a loaded machine let
        // the key go by.
        unsigned long dialog = 0;
        for (int attempt = 0; attempt < 3 && !dialog; ++attempt) {
            xdo("mousemove --sync " + std::to_string(place.screen_x(100)) + " " +
                std::to_string(place.screen_y(140)) + " key ctrl+s");
            dialog = wait_for_window("名前を付けて保存", 10000);
        }
        ASSERT_NE(dialog, 0ul) << "no save dialog";
        type_name_and_save(dialog, "coloured");
        ASSERT_TRUE(wait_until([&] { return fs::exists(saved); })) << "nothing saved";
        ASSERT_TRUE(program.wait_for_title("coloured.psd")) << program.title();
        EXPECT_EQ(check_psd_colour(saved, expected), "painted 0\n");

        const unsigned long colour_window = wait_for_shown_window("色");
        ASSERT_NE(colour_window, 0ul) << "no colour window";
        const client_area colours = settled_area_of(colour_window);
        // The first swatch cell: the swatches at (4, 247), their body under
        // the 22-pixel tab row.
        const int cell_x = colours.x + 4 + 5, cell_y = colours.y + 247 + 22 + 5;
        xdo("mousemove --sync " + std::to_string(cell_x) + " " + std::to_string(cell_y) +
            " keydown ctrl click 1 keyup ctrl");
        // The program keeps the swatches when it ends: it ends once the cell
        // shows the colour.
        EXPECT_TRUE(shot_until(shot, [&] { return near_colour(shot.at(cell_x, cell_y), expected, 2); }))
            << "the swatch cell does not take the colour";
        EXPECT_EQ(program.quit(), 0);
    }
    unsetenv("FP_TEST_PICKER_FILE");
    const std::string swatches = read_text((folder / "config/cols00.act").string());
    ASSERT_EQ(swatches.size(), 768u);
    EXPECT_EQ((std::array<int, 3>{BYTE(swatches[0]), BYTE(swatches[1]), BYTE(swatches[2])}),
              (std::array<int, 3>{expected.r, expected.g, expected.b}));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace desktop_test
