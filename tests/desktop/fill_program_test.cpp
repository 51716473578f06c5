// The fills in the whole program on the X server: a PSD written here is
// opened from the command line; the bucket (Shift-click, so the gap in the
// outline is closed) and then the lasso paint it; Ctrl+S saves it, and
// psd-tools reads the result.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "foundation/streams/binary_stream.h"
#include "formats/psd_saver.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "platform/core/file_stream.h"
#include "support/test_services.h"

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

std::string fill_program_path()
{
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/fubopaint";
}

struct psd_services : test::test_services {
    paint::TileMgr mgr;
    paint::ScTileMgr sc_mgr;
    paint::TileMgr* get_tile_mgr() override { return &mgr; }
    paint::ScTileMgr* get_sc_tile_mgr() override { return &sc_mgr; }
};

// 256 x 256, one white layer with a 1-pixel black square outline from 40
// to 215 whose top edge stops 3 pixels short of the right edge.
void write_outline_psd(const std::string& path)
{
    psd_services app;
    paint::app_services* previous = paint::install_services(&app);
    {
        auto pic = std::make_unique<paint::Pic>(&app.mgr, 256, 256);
        auto* layer = new paint::Layer(pic.get());
        layer->name = "line";
        pic->layers->insert(0, layer);
        pic->set_current_layer(layer);
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                auto* tile = layer->base_tile(c, r);
                app.mgr.alloc(tile);
                paint::t_tile_w<64, 4> w(tile);
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        const int px = c * 64 + x, py = r * 64 + y;
                        const bool side = (px == 40 || px == 215) && py >= 40 && py <= 215;
                        const bool bottom = py == 215 && px >= 40 && px <= 215;
                        const bool top = py == 40 && px >= 40 && px <= 211;
                        const unsigned char v = side || bottom || top ? 0 : 255;
                        unsigned char* p = w.pixels + (y * 64 + x) * 4;
                        p[0] = p[1] = p[2] = v;
                        p[3] = 255;
                    }
            }
        pic->invalidate_layer(layer);
        pic->rebuild_tree();
        pic->recomposite_all();
        c_write_stream stream(new TFileStream(path.c_str(), fmCreate));
        paint::save_psd(pic.get(), &stream);
        stream.flush();
    }
    paint::install_services(previous);
}

// The screen box of the black outline inside an area: its left, top,
// right, bottom (0s when there is none).
struct box {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    bool found() const { return right >= 0; }
};

box black_box(const screen_shot& shot)
{
    // The outline's edges are the only long straight runs of black beside
    // white inside the canvas: text and icons have none of 60 pixels, the
    // bare screen no white. The side panels' framed boxes (the layer page's
    // blend list) have long black tops over white too, but no such sides:
    // the sides fix the columns, and only tops and bottoms between them
    // count.
    constexpr int run = 60;
    constexpr std::uint32_t white = 0xffffff;
    box b;
    for (int x = 0; x < shot.width; ++x)
        for (int y = 0, n = 0; y < shot.height; ++y) {
            n = shot.at(x, y) == 0x000000 ? n + 1 : 0;
            if (n == run && (shot.at(x - 1, y) == white || shot.at(x + 1, y) == white)) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
            }
        }
    if (b.right < 0)
        return b;
    for (int y = 0; y < shot.height; ++y)
        for (int x = b.left, n = 0; x <= b.right; ++x) {
            n = shot.at(x, y) == 0x000000 ? n + 1 : 0;
            if (n == run && (shot.at(x, y - 1) == white || shot.at(x, y + 1) == white)) {
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
        }
    if (b.top > b.bottom)
        b.right = -1;
    return b;
}

// The program in its own folder with the settings lines, opening the file;
// its pid, and its window once it shows one.
struct running_program {
    pid_t pid = -1;
    unsigned long window = 0;

    running_program(const fs::path& folder, const std::string& settings, const std::string& file)
    {
        fs::create_directories(folder / "config");
        std::ofstream(folder / "config/fp.cfg") << settings;
        // The tool box at the screen's right edge, below the top, as the
        // desktop tests keep it: on the bare (black) screen the white edge
        // of a window beside the screen's top rows would pass for an edge
        // of the outline.
        std::ofstream(folder / "config/layout.cfg") << "tool_box_form.form_left=" << screen_of_display().width - 60
                                                    << "\ntool_box_form.form_top=100\n";
        fs::copy_file(fill_program_path(), folder / "fubopaint", fs::copy_options::overwrite_existing);
        pid = fork();
        if (pid == 0) {
            execl((folder / "fubopaint").c_str(), "fubopaint", file.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // A search that meets a window while it is being destroyed (the
        // start's progress window) fails at once; this one asks again.
        window = image_window_of(pid);
    }
    ~running_program()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Waits until the outline shows on the screen; its box.
box wait_for_outline()
{
    screen_shot shot;
    box b;
    shot_until(shot, [&] {
        b = black_box(shot);
        return b.found() && b.right - b.left > 100;
    });
    return b;
}

// The screen point of a picture point, from the outline's box (40..215).
struct mapping {
    box b;
    int x(double px) const { return int(b.left + (px - 40) * (b.right - b.left) / 175.0); }
    int y(double py) const { return int(b.top + (py - 40) * (b.bottom - b.top) / 175.0); }
};

// Whether the file was saved again since before (a save renames a whole new
// file over it, so a changed file is complete).
::testing::AssertionResult wait_for_save(const fs::path& file, fs::file_time_type before)
{
    return wait_for("a save of " + file.string(), [&] {
        std::error_code ec;
        return fs::last_write_time(file, ec) != before && !ec;
    });
}

// Waits until the screen point shows black: the fill has reached the view.
::testing::AssertionResult wait_for_black(int x, int y)
{
    screen_shot shot;
    return wait_for("black at " + std::to_string(x) + ", " + std::to_string(y),
                    [&] { return take_screen_shot(shot) && shot.at(x, y) == 0x000000; });
}

// The composite's red at the points, read by psd-tools, one number a line.
std::string reds_at(const fs::path& file, const std::string& points)
{
    return output_of("/usr/bin/python3 -c \"from psd_tools import PSDImage\n"
                     "im = PSDImage.open('" + file.string() + "').composite().convert('RGB')\n"
                     "for p in " + points + ": print(im.getpixel(p)[0])\" 2>&1");
}

TEST(FillProgram, BucketShiftClickAndLassoSaveThroughPsd)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    const fs::path folder = fs::temp_directory_path() / ("fp_fills_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "outline.psd";
    write_outline_psd(file.string());

    {
        running_program program(folder / "bucket", "n10001=8\nn10202=0\nn10110=3\n", file.string());
        ASSERT_NE(program.window, 0ul);
        const mapping at{wait_for_outline()};
        ASSERT_TRUE(at.b.found()) << "the outline never showed";
        const auto before = fs::last_write_time(file);
        xdo("mousemove " + std::to_string(at.x(128)) + " " + std::to_string(at.y(128)));
        xdo("keydown shift click 1 keyup shift");
        ASSERT_TRUE(wait_for_black(at.x(128), at.y(128)));
        xdo("key ctrl+s");
        ASSERT_TRUE(wait_for_save(file, before));
    }
    // Inside black, outside and the line's gap white.
    EXPECT_EQ(reds_at(file, "[(128, 128), (45, 45), (210, 210), (20, 20), (250, 128), (213, 40)]"),
              "0\n0\n0\n255\n255\n255\n");

    // The lasso in paint mode fills a loop inside the (now black) square
    // with black too, so draw it over a fresh white copy.
    write_outline_psd(file.string());
    {
        running_program program(folder / "lasso", "n10001=13\nn30202=1\n", file.string());
        ASSERT_NE(program.window, 0ul);
        const mapping at{wait_for_outline()};
        ASSERT_TRUE(at.b.found()) << "the outline never showed";
        const auto before = fs::last_write_time(file);
        const double loop[][2] = {{80, 80}, {176, 80}, {176, 176}, {80, 176}, {80, 80}};
        xdo("mousemove " + std::to_string(at.x(80)) + " " + std::to_string(at.y(80)) + " mousedown 1");
        for (int k = 0; k < 4; ++k)
            for (int i = 1; i <= 8; ++i) {
                const double px = loop[k][0] + (loop[k + 1][0] - loop[k][0]) * i / 8;
                const double py = loop[k][1] + (loop[k + 1][1] - loop[k][1]) * i / 8;
                xdo("mousemove " + std::to_string(at.x(px)) + " " + std::to_string(at.y(py)));
            }
        xdo("mouseup 1");
        ASSERT_TRUE(wait_for_black(at.x(128), at.y(128)));
        xdo("key ctrl+s");
        ASSERT_TRUE(wait_for_save(file, before));
    }
    EXPECT_EQ(reds_at(file, "[(128, 128), (100, 150), (60, 60), (200, 128), (20, 20)]"), "0\n0\n255\n255\n255\n")
        << reds_at(file, "[(x, y) for y in range(0, 256, 16) for x in range(0, 256, 16)]");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace desktop_test
