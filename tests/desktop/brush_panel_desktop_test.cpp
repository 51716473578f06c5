// The brush window on the X server, opened from the window menu: its size
// slider dragged with the mouse shows the size circle at the canvas's centre
// while the button is held and hides it at the release, and the strokes
// painted afterwards are as wide as the size the slider shows.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

constexpr int picture_width = 200, picture_height = 150;

bool marked(std::uint32_t c) { return ((c >> 16) & 0xff) <= 200 || ((c >> 8) & 0xff) <= 200 || (c & 0xff) <= 200; }

// The size slider as the program's hook reports it: its place in the brush
// window's client area, the knob's x in the slider and the size shown.
struct slider_hook {
    int left = 0, top = 0, width = 0, height = 0, knob = 0;
    double size = 0;
};

bool read_hook(const fs::path& file, slider_hook& hook)
{
    std::ifstream in(file);
    return bool(in >> hook.left >> hook.top >> hook.width >> hook.height >> hook.knob >> hook.size);
}

// Reads the hook until it reports a size more than 1 away from before, in
// the direction given, that has stayed for a second (a loaded machine
// works through the pointer moves late).
bool wait_for_size_change(const fs::path& file, double before, int direction, slider_hook& hook)
{
    double last = before;
    auto steady_since = std::chrono::steady_clock::now();
    return static_cast<bool>(wait_for("a brush size that stays", [&] {
        if (!read_hook(file, hook))
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (hook.size != last) {
            last = hook.size;
            steady_since = now;
        }
        return (hook.size - before) * direction > 1 && now - steady_since >= std::chrono::seconds(1);
    }));
}

// Whether the circle of that radius around (cx, cy) shows: a marked pixel
// within 3 pixels of its rightmost point.
bool circle_shows(const screen_shot& shot, int cx, int cy, double radius)
{
    const int edge = cx + int(radius + 0.5);
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = edge - 3; x <= edge + 3; ++x)
            if (marked(shot.at(x, y)))
                return true;
    return false;
}

// psd-tools reads the spans of the strokes: at column 100 the number of
// rows with alpha above 0 above row 80, and below it.
std::string stroke_spans(const fs::path& file)
{
    const std::string script =
        "import sys\n"
        "from psd_tools import PSDImage\n"
        "p = PSDImage.open(sys.argv[1])\n"
        "l = [l for l in p.descendants() if l.kind == 'pixel'][0]\n"
        "a = l.topil().getchannel('A')\n"
        "x0, y0 = l.offset\n"
        "def alpha(x, y):\n"
        "    if x < x0 or y < y0 or x >= x0 + a.width or y >= y0 + a.height: return 0\n"
        "    return a.getpixel((x - x0, y - y0))\n"
        "up = sum(1 for y in range(0, 80) if alpha(100, y) > 0)\n"
        "down = sum(1 for y in range(80, 150) if alpha(100, y) > 0)\n"
        "print(up, down)\n";
    const fs::path py = file.parent_path() / "spans.py";
    std::ofstream(py) << script;
    return output_of("/usr/bin/python3 '" + py.string() + "' '" + file.string() + "' 2>&1");
}

bool wait_for_newer(const fs::path& path, fs::file_time_type than, int timeout_ms = patient_ms)
{
    return static_cast<bool>(wait_for(path.string() + " written", [&] {
        std::error_code error;
        return fs::exists(path, error) && fs::last_write_time(path, error) > than;
    }, timeout_ms));
}

// A horizontal stroke along picture row y from x 40 to 160 in the image
// window (activated first: the brush window had the pointer); true once it
// shows on the screen.
bool paint_stroke(unsigned long window, const picture_place& place, int y)
{
    xdo("windowactivate --sync " + std::to_string(window));
    EXPECT_TRUE(wait_for("the image window to have the keyboard", [&] { return has_focus(window); }));
    // One xdotool run a move: the brush reads the pointer's speed, and a
    // stroke sent in one burst is drawn as a far faster one.
    xdo("mousemove --sync " + std::to_string(place.screen_x(40)) + " " + std::to_string(place.screen_y(y)) +
        " mousedown 1");
    for (int i = 1; i <= 24; ++i)
        xdo("mousemove --sync " + std::to_string(place.screen_x(40 + i * 5)) + " " + std::to_string(place.screen_y(y)));
    xdo("mouseup 1");
    screen_shot shot;
    const bool shown = shot_until(shot, [&] { return marked(shot.at(place.screen_x(100), place.screen_y(y))); });
    return shown;
}

// The program with a 200 x 150 picture opened from the start page and the
// brush window opened from the window menu beside it, the size slider
// reported through the program's test hook.
class brush_window_run {
public:
    explicit brush_window_run(const std::string& name)
        : folder(fs::temp_directory_path() / (name + std::to_string(getpid())))
    {
        fs::remove_all(folder);
        fs::create_directories(folder / "config");
        std::ofstream(folder / "config/fp.cfg") << "n20001=200\nn20002=150\nbrush_form.auto_fold=0\n";
        std::ofstream(folder / "config/layout.cfg")
            << "tool_box_form.form_left=1220\ntool_box_form.form_top=100\n"
            << "brush_form.form_left=900\nbrush_form.form_top=120\nbrush_form.form_width=300\n";
        setenv("FP_TEST_HOOKS", "1", 1);
        hook_file = folder / "test_hooks/brush_size_slider.txt";
    }
    ~brush_window_run()
    {
        unsetenv("FP_TEST_HOOKS");
        fs::remove_all(folder);
    }
    // Starts the program and opens the picture; false (with a failure) when
    // a step does not show.
    bool start()
    {
        program = std::make_unique<program_run>(folder.string(), std::vector<std::string>{}, "",
                                                (folder / "debug.log").string());
        EXPECT_NE(program->window, 0ul) << "no window of the program";
        if (!program->window || !program->wait_for_title("FuboPaint"))
            return false;
        xdo("windowsize --sync " + std::to_string(program->window) + " 880 900");
        area = area_of(program->window);
        int page_x = 0, page_y = 0;
        if (!shot_until(shot, [&] { return find_start_page(shot, area, page_x, page_y); })) {
            ADD_FAILURE() << "no start page";
            return false;
        }
        xdo("mousemove --sync " + std::to_string(page_x + 50) + " " + std::to_string(page_y + 50) + " click 1");
        if (!program->wait_for_title("w=200 h=150") ||
            !find_settled_picture(shot, area, picture_width, place)) {
            ADD_FAILURE() << "no picture: " << program->title();
            return false;
        }
        cx = place.left + int(picture_width * place.zoom / 2);
        cy = place.top + int(picture_height * place.zoom / 2);
        // ｳｨﾝﾄﾞｳ → ﾌﾞﾗｼ.
        const menu_log log((folder / "debug.log").string());
        menu_place brush_item;
        if (!log.open_menu(area, "ｳｨﾝﾄﾞｳ", "ﾌﾞﾗｼ", brush_item, true)) {
            ADD_FAILURE() << "the window menu did not open";
            return false;
        }
        click_menu_item(brush_item);
        brush_window = wait_for_window("ブラシ");
        if (!brush_window) {
            ADD_FAILURE() << "no brush window";
            return false;
        }
        xdo("windowmove --sync " + std::to_string(brush_window) + " 900 120");
        brush_area = settled_area_of(brush_window);
        if (!shot_until(shot, [&] { return read_hook(hook_file, hook) && hook.width > 0; })) {
            ADD_FAILURE() << "no hook";
            return false;
        }
        return true;
    }
    // Presses on the size slider's knob and moves it by dx in steps of 6
    // pixels; the button stays down. The size shown once it settles.
    double drag_knob(int dx)
    {
        read_hook(hook_file, hook);
        const double before = hook.size;
        const int x = brush_area.x + hook.left + hook.knob;
        knob_y = brush_area.y + hook.top + hook.height / 2;
        xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(knob_y) + " mousedown 1");
        const int steps = std::abs(dx) / 6;
        for (int i = 1; i <= steps; ++i)
            xdo("mousemove --sync " + std::to_string(x + (dx > 0 ? i : -i) * 6) + " " + std::to_string(knob_y));
        EXPECT_TRUE(wait_for_size_change(hook_file, before, dx > 0 ? 1 : -1, hook)) << "the size did not follow";
        return hook.size;
    }
    // Releases the knob; true once the size circle of that size has gone.
    bool release_knob(double size)
    {
        xdo("mouseup 1");
        const double radius = size * place.zoom / 2;
        return shot_until(shot, [&] { return !circle_shows(shot, cx, cy, radius); });
    }

    fs::path folder, hook_file;
    std::unique_ptr<program_run> program;
    client_area area, brush_area;
    screen_shot shot;
    picture_place place;
    int cx = 0, cy = 0, knob_y = 0;
    unsigned long brush_window = 0;
    slider_hook hook;
};

// The size circle shows at the canvas's centre while the knob is held and
// goes at the release; the slider keeps the size it showed.
TEST(BrushPanelDesktop, SizeDragShowsTheCircleWhileHeld)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    brush_window_run run("fp_brush_circle_");
    ASSERT_TRUE(run.start());
    const double first = run.hook.size;
    const double size = run.drag_knob(60);
    EXPECT_GT(size, first + 1);
    const double radius = size * run.place.zoom / 2;
    EXPECT_TRUE(shot_until(run.shot, [&] { return circle_shows(run.shot, run.cx, run.cy, radius); }))
        << "no size circle while the knob is held (size " << size << ")";
    xdo("mouseup 1");
    EXPECT_TRUE(shot_until(run.shot, [&] { return !circle_shows(run.shot, run.cx, run.cy, radius); }))
        << "the size circle stays after the release";
    ASSERT_TRUE(read_hook(run.hook_file, run.hook));
    EXPECT_DOUBLE_EQ(run.hook.size, size);
    EXPECT_EQ(run.program->quit(), 0);
}

// Two strokes, each after a drag of the knob (right, then left), are as
// wide as the size the slider showed when they were painted.
TEST(BrushPanelDesktop, StrokesFollowTheSizeTheSliderShows)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    brush_window_run run("fp_brush_strokes_");
    ASSERT_TRUE(run.start());
    const fs::path saved = run.folder / "strokes.psd";
    const double size = run.drag_knob(60);
    ASSERT_TRUE(run.release_knob(size)) << "the size circle stays after the release";
    ASSERT_TRUE(paint_stroke(run.program->window, run.place, 40)) << "the first stroke does not show";
    const double smaller = run.drag_knob(-30);
    ASSERT_TRUE(run.release_knob(smaller)) << "the size circle stays after the release";
    EXPECT_LT(smaller, size);
    ASSERT_TRUE(paint_stroke(run.program->window, run.place, 110)) << "the second stroke does not show";

    // Saved as a PSD, the strokes' spans at their middle column.
    xdo("mousemove --sync " + std::to_string(run.cx) + " " + std::to_string(run.place.screen_y(140)) + " key ctrl+s");
    const unsigned long dialog = wait_for_window("名前を付けて保存");
    ASSERT_NE(dialog, 0ul) << "no save dialog";
    type_name_and_save(dialog, "strokes");
    ASSERT_TRUE(wait_for_newer(saved, fs::file_time_type::min()));
    ASSERT_TRUE(run.program->wait_for_title("strokes.psd")) << run.program->title();
    int up = 0, down = 0;
    std::istringstream(stroke_spans(saved)) >> up >> down;
    EXPECT_NEAR(up, size, 2) << "first stroke";
    EXPECT_NEAR(down, smaller, 2) << "second stroke";
    EXPECT_EQ(run.program->quit(), 0);
}

}  // namespace
}  // namespace desktop_test
