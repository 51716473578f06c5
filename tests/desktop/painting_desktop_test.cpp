// Painting in the program as a user meets it on the X server: after a
// dialog opened by its Ctrl shortcut has taken the Ctrl release, the pen is
// still the pen; a wide inking pen's strokes end round; a costly inking
// preset's stroke shows while the drag goes on.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "panels/brush_presets.h"

// X11's headers last: their macros (None, Status, Bool) would break the
// headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

bool dark(std::uint32_t c) { return ((c >> 16) & 0xff) < 160 && ((c >> 8) & 0xff) < 160 && (c & 0xff) < 160; }

// A program with a new picture (200 x 150 unless told) on its canvas.
struct painting_program {
    // brush: lines of the brush tool's settings file ("brush[0].n1=30").
    explicit painting_program(const std::string& name, const std::string& brush = "", int width = 200,
                              int height = 150)
        : folder(fs::temp_directory_path() / (name + std::to_string(getpid()))), width(width), height(height)
    {
        fs::remove_all(folder);
        fs::create_directories(folder / "config");
        std::ofstream(folder / "config/fp.cfg")
            << "n20001=" << width << "\nn20002=" << height << "\n";
        if (!brush.empty())
            std::ofstream(folder / "config/brush.cfg") << brush;
        program = std::make_unique<program_run>(folder.string());
    }
    ~painting_program()
    {
        program.reset();
        fs::remove_all(folder);
    }
    // Opens the picture from the start page; false when it does not show.
    bool open_picture(int window_width = 1200, int window_height = 900)
    {
        if (!program->window || !program->wait_for_title("FuboPaint"))
            return false;
        xdo("windowsize --sync " + std::to_string(program->window) + " " + std::to_string(window_width) + " " +
            std::to_string(window_height));
        area = area_of(program->window);
        int page_x = 0, page_y = 0;
        if (!shot_until(shot, [&] { return find_start_page(shot, area, page_x, page_y); }))
            return false;
        xdo("mousemove --sync " + std::to_string(page_x + 50) + " " + std::to_string(page_y + 50) + " click 1");
        if (!program->wait_for_title("w=" + std::to_string(width) + " h=" + std::to_string(height)))
            return false;
        return find_settled_picture(shot, area, width, place);
    }
    std::string at(double x, double y) const
    {
        return std::to_string(place.screen_x(x)) + " " + std::to_string(place.screen_y(y));
    }
    // A mouse drag through picture points, 20 moves per leg.
    void drag(double x0, double y0, double x1, double y1)
    {
        std::string args = "mousemove --sync " + at(x0, y0) + " mousedown 1";
        for (int i = 1; i <= 20; ++i)
            args += " mousemove --sync " + at(x0 + (x1 - x0) * i / 20, y0 + (y1 - y0) * i / 20);
        xdo_each_move(args + " mouseup 1 mousemove 5 5");
    }
    bool shows_dark(double x, double y) const { return dark(shot.at(place.screen_x(x), place.screen_y(y))); }
    bool shows_white(double x, double y) const
    {
        const std::uint32_t c = shot.at(place.screen_x(x), place.screen_y(y));
        return ((c >> 16) & 0xff) >= 240 && ((c >> 8) & 0xff) >= 240 && (c & 0xff) >= 240;
    }

    fs::path folder;
    int width, height;
    std::unique_ptr<program_run> program;
    client_area area;
    screen_shot shot;
    picture_place place;
};

// Ctrl+N opens the new-image dialog, and Ctrl comes up while the dialog has
// the keyboard; after Cancel a drag across the first stroke paints with the
// pen instead of erasing with the eraser Ctrl lends.
TEST(PaintingDesktop, APenDragAfterACtrlShortcutDialogPaints)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    painting_program p("fp_ctrl_dialog_");
    ASSERT_TRUE(p.open_picture()) << "no picture on the canvas";
    p.drag(50, 75, 150, 75);
    ASSERT_TRUE(shot_until(p.shot, [&] { return p.shows_dark(100, 75) && p.shows_dark(130, 75); }))
        << "the first stroke does not show";

    xdo("keydown ctrl key n");
    unsigned long dialog = 0;
    ASSERT_TRUE(shot_until(p.shot, [&] { return (dialog = shown_window_by_title("NewForm")) != 0; }))
        << "no new-image dialog";
    xdo("keyup ctrl");
    xdo("windowactivate --sync " + std::to_string(dialog) + " key Escape");
    ASSERT_TRUE(shot_until(p.shot, [&] { return shown_window_by_title("NewForm") == 0; })) << "the dialog stays";
    ASSERT_TRUE(p.program->wait_for_title("w=200 h=150"));

    p.drag(100, 30, 100, 120);
    EXPECT_TRUE(shot_until(p.shot, [&] { return p.shows_dark(100, 45) && p.shows_dark(100, 105); }))
        << "the second drag painted nothing";
    EXPECT_TRUE(p.shows_dark(100, 75)) << "the second drag erased the crossing";
    EXPECT_TRUE(p.shows_dark(130, 75));
}

// The inking sample pen ("サンプル フボペン4": curves, the weighted
// stabiliser; here at size 30 and without pressure) draws a horizontal and
// a diagonal stroke that each end in a half disc: the stroke reaches past
// each end point, but the points 13 pixels across and 13 along past an end
// point (18.4 pixels from it) stay paper, where a square tip's dab would
// have painted its corner.
TEST(PaintingDesktop, AWideInkingStrokeEndsRound)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    std::string brush;
    for (const char* setting : {"n1=30", "n10=0", "n2=133", "n48=256", "n4=0", "n5=2", "n14=256", "n16=8", "n12=1",
                                "n3=19.2195434088947", "n22=1", "n26=100", "n34=1", "n36=1", "n37=4", "n38=140",
                                "n42=1", "n44=10", "n45=7"})
        brush += std::string("brush[0].") + setting + "\n";
    painting_program p("fp_round_ends_", brush);
    ASSERT_TRUE(p.open_picture()) << "no picture on the canvas";
    struct stroke {
        double x0, y0, x1, y1;
    };
    for (const stroke& s : {stroke{50, 40, 150, 40}, stroke{40, 80, 120, 120}}) {
        SCOPED_TRACE(s.y0);
        p.drag(s.x0, s.y0, s.x1, s.y1);
        const double len = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
        const double ux = (s.x1 - s.x0) / len, uy = (s.y1 - s.y0) / len;
        ASSERT_TRUE(shot_until(p.shot, [&] {
            return p.shows_dark(s.x1 + 4 * ux, s.y1 + 4 * uy) && p.shows_dark(s.x0 - 4 * ux, s.y0 - 4 * uy);
        })) << "the stroke does not reach past its ends";
        for (double sx : {-13.0, 13.0})
            for (double sy : {-13.0, 13.0}) {
                const double along = sx * ux + sy * uy;
                if (along > 1) {
                    EXPECT_TRUE(p.shows_white(s.x1 + sx, s.y1 + sy)) << "a corner past the end at " << sx << "," << sy;
                }
                if (along < -1) {
                    EXPECT_TRUE(p.shows_white(s.x0 + sx, s.y0 + sy)) << "a corner before the start at " << sx << "," << sy;
                }
            }
    }
}

// The G-pen of the brush sample list ("Gペン 12_150": 26 blurred border dabs
// a step behind the weighted stabiliser) may cost more per pointer move than
// the moves' spacing; the screen follows the drag all the same. On an
// 800 x 800 picture at 100 %, a 300-pixel wave of 150 moves 20 ms apart (a
// three-second drag) shows its first half before the button comes up after
// the last move, and the whole wave after it.
TEST(PaintingDesktop, AnInkingPresetsStrokeShowsWhileTheDragGoesOn)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    constexpr int g_pen_preset = 11;
    std::string brush;
    std::istringstream preset(paint::brush_preset_text(g_pen_preset).c_str());
    for (std::string pair; std::getline(preset, pair, '|');)
        if (pair.rfind("b.", 0) == 0)
            brush += "brush[0]." + pair.substr(2) + "\n";
    painting_program p("fp_inking_drag_", brush, 800, 800);
    ASSERT_TRUE(p.open_picture(1270, 1000)) << "no picture on the canvas";
    ASSERT_EQ(p.place.zoom, 1.0) << "the picture does not show at 100 %";
    // The wave: x from 250 to 550, two periods 80 pixels from crest to
    // trough about y 400.
    constexpr int moves = 150;
    constexpr double x0 = 250, length = 300, middle_y = 400, height = 40;
    const auto wave_y = [&](double x) { return middle_y + height * std::sin((x - x0) / length * 4 * M_PI); };
    auto inked_near = [&](double x) {
        const double y = wave_y(x);
        for (double dy = -12; dy <= 12; dy += 1)
            if (p.shows_dark(x, y + dy))
                return true;
        return false;
    };
    // How far from its start the wave shows unbroken on the last shot.
    auto inked_up_to = [&] {
        double x = x0;
        while (x + 5 <= x0 + length && inked_near(x + 5))
            x += 5;
        return x;
    };
    // The moves go through the X server's test extension from a thread of
    // our own, each at its own deadline on a steady clock, so that a late
    // one does not push the rest back: the program gets them 20 ms apart,
    // as a hand's drag sends them.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Display* reader = XOpenDisplay(nullptr);
    ASSERT_NE(reader, nullptr);
    const int screen = DefaultScreen(display);
    const auto move_to = [&](double x) {
        XTestFakeMotionEvent(display, screen, p.place.screen_x(x), p.place.screen_y(wave_y(x)), CurrentTime);
        XFlush(display);
    };
    move_to(x0);
    XSync(display, False);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    std::atomic<bool> moved{false};
    std::thread mover([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 1; i <= moves; ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(20 * i));
            move_to(x0 + length * i / moves);
        }
        moved = true;
    });
    // The screen is read while the moves go on, the wave's strip straight
    // from the X server every few milliseconds (a shot of the whole screen
    // through a program of its own would take the processor from the
    // program under a loaded machine); the button comes up once they are
    // done and the last read taken while they went on is looked at.
    const int strip_left = p.place.screen_x(x0) - 8, strip_top = p.place.screen_y(middle_y - height - 16);
    const int strip_width = p.place.screen_x(x0 + length) + 8 - strip_left;
    const int strip_height = p.place.screen_y(middle_y + height + 16) - strip_top;
    double shown_to = x0;
    while (!moved && shown_to < x0 + length / 2) {
        if (read_screen_area(reader, p.shot, strip_left, strip_top, strip_width, strip_height))
            shown_to = std::max(shown_to, inked_up_to());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XCloseDisplay(reader);
    mover.join();
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XTestFakeMotionEvent(display, screen, 5, 5, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    EXPECT_GE(shown_to, x0 + length / 2) << "while the pen moved, the stroke showed only up to x " << shown_to
                                         << " of " << x0 << " to " << x0 + length;
    EXPECT_TRUE(shot_until(p.shot, [&] { return inked_up_to() >= x0 + length - 10; }))
        << "the stroke does not show whole: up to x " << inked_up_to();
}

}  // namespace
}  // namespace desktop_test
