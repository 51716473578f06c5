// A picture's canvas in its tab of image window 0 on the real desktop, with
// fake application services, driven by xdotool and read back from the X
// screen: the white picture inside the grey of the canvas at zoom 1, the
// brush outline around the pointer, the size circle of the size drag, a
// dragged stroke under the drag path and, with Space held, a drag that pans;
// a Shift drag of the trace selection along a pen stroke.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "image/layer/clayer.h"
#include "image/path/sub_path.h"
#include "image/vector/pen_points.h"
#include "platform/core/keyboard_state.h"
#include "platform/user/message_queue.h"
#include "platform/vcl/application.h"
#include "platform/vcl/controls.h"
#include "views/canvas_fixture.h"

namespace desktop_test {
namespace {

constexpr int window_x = 100, window_y = 80, window_w = 760, window_h = 520;
constexpr std::uint32_t canvas_grey = 0x757575;  // grey 117 around the paper
constexpr std::uint32_t paper_white = 0xffffff;

std::string hex(std::uint32_t c)
{
    char s[16];
    std::snprintf(s, sizeof s, "%06x", c);
    return s;
}

// The fake application, with the shown picture as the active view's.
struct desktop_canvas_app : canvas_fixture::canvas_app {
    paint::CPicture* active = nullptr;
    paint::CPicture* active_view_picture() override { return active; }
};

bool dark(std::uint32_t c) { return (c >> 16 & 255) < 128 && (c >> 8 & 255) < 128 && (c & 255) < 128; }

class DesktopCanvas : public ::testing::Test {
protected:
    DesktopCanvas()
    {
        platform::clear_key_states();
        previous_ = paint::install_services(&app);
        settings_registry = new paint::c_config;
        settings_registry->load();
        paint::tool_data = new paint::c_tool_data;
        paint::tool_data->create_option_objects();  // and the default key bindings
        brushes = std::make_unique<paint::c_brush_mgr>();
        brushes->create_tool_brushes();
        colours = std::make_unique<paint::ColorMgr>();
        colours->set_select_rgb(RGB(0, 0, 0));
        engine = std::make_unique<paint::BrushEngine>();
        paint::image_window_factory = [this](int index) {
            auto* w = new paint::c_image_window(&application, index);
            w->BorderStyle = bsNone;
            w->SetBounds(window_x, window_y, window_w, window_h);
            w->SetCaption("fp canvas");
            return w;
        };
    }
    ~DesktopCanvas() override
    {
        xdo("keyup space mouseup 1");
        if (paint::ui_mgr)
            for (int i = paint::ui_mgr->windows.size() - 1; i >= 0; --i)
                paint::ui_mgr->close_window(paint::ui_mgr->windows[i]);
        delete holder;
        if (paint::ui_mgr) {
            for (paint::c_image_window* w : std::vector(paint::ui_mgr->windows.begin(), paint::ui_mgr->windows.end()))
                delete w;
            paint::delete_ui_mgr();
        }
        app.idle_pass();
        app.active = nullptr;
        pic.reset();
        engine.reset();
        colours.reset();
        brushes.reset();
        delete paint::tool_data;
        paint::tool_data = nullptr;
        delete settings_registry;
        settings_registry = nullptr;
        for (unsigned char& k : key_state)
            k = 0;
        platform::clear_key_states();
        paint::image_window_factory = [](int index) { return new paint::c_image_window(Application, index); };
        paint::install_services(previous_);
    }

    // A white picture in a view of its own, the active tab of window 0, on
    // the screen.
    void open(int w, int h)
    {
        pic = view_fixture::make_picture(app.mgr, w, h, [](int, int) { return view_fixture::rgb{255, 255, 255}; });
        paint::create_ui_mgr();
        holder = new paint::c_view(pic.get(), false);
        app.current = holder;
        app.active = pic.get();
        paint::ui_mgr->find_window_of_view(holder)->pages->refresh();
        run_until([] { return false; }, 200);
        view()->render_visible();
    }

    // The window system's messages and the fake idle pass (the modifier
    // keys polled as the application does) until done() holds.
    bool run_until(const std::function<bool()>& done, int timeout_ms = patient_ms)
    {
        return run_window_messages_until(done, timeout_ms, [this] {
            paint::tool_data->poll_keys();
            app.idle_pass();
            if (view()) {
                int budget = 20;
                bool finished = true;
                view()->render_idle(&budget, &finished);
            }
        });
    }
    // Until a fresh shot of the screen passes the check.
    bool screen_until(const std::function<bool()>& check, int timeout_ms = patient_ms)
    {
        return run_until([&] { return take_screen_shot(shot) && check(); }, timeout_ms);
    }

    paint::CanvasView* view() { return holder ? holder->canvas_view : nullptr; }
    paint::c_brush* brush() { return paint::get_current_brush(); }

    // The screen point of a picture point.
    POINT screen_of(double px, double py)
    {
        const paint::Pos2d v = view()->pic_to_view(px, py);
        const TPoint s = holder->control->ClientToScreen(TPoint(int(std::lround(v.x)), int(std::lround(v.y))));
        return POINT{s.x, s.y};
    }
    static std::string at(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

    // Of 16 points on a circle around a screen point, those the shot shows
    // marked (not paper white) within one pixel.
    int marked_on_circle(POINT c, double r)
    {
        int n = 0;
        for (int k = 0; k < 16; ++k) {
            const double a = k * 3.14159265358979 / 8;
            const int x = int(std::lround(c.x + r * std::cos(a))), y = int(std::lround(c.y + r * std::sin(a)));
            bool mark = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    mark = mark || shot.at(x + dx, y + dy) != paper_white;
            n += mark;
        }
        return n;
    }
    // The picture points of the run that the shot does not show dark.
    std::string missing_along(double x0, double x1, double y)
    {
        std::string out;
        for (double x = x0; x <= x1; x += 1)
            if (!dark(shot.at(screen_of(x, y).x, screen_of(x, y).y)))
                out += " " + std::to_string(int(x)) + ":" + hex(shot.at(screen_of(x, y).x, screen_of(x, y).y));
        return out;
    }
    // Screen points along a horizontal run of picture row y that show dark.
    int dark_along(double x0, double x1, double y)
    {
        int n = 0;
        for (double x = x0; x <= x1; x += 1)
            n += dark(shot.at(screen_of(x, y).x, screen_of(x, y).y));
        return n;
    }

    // The desktop first, then a fresh message queue for the application.
    struct desktop_first {
        bool ok;
        desktop_first() : ok(desktop() != nullptr) { platform::reset_message_queue(); }
    } desktop_ready;
    TApplication application;
    test::program_folder_scope folder;
    desktop_canvas_app app;
    std::unique_ptr<paint::c_brush_mgr> brushes;
    std::unique_ptr<paint::ColorMgr> colours;
    std::unique_ptr<paint::BrushEngine> engine;
    std::unique_ptr<paint::Pic> pic;
    paint::c_view* holder = nullptr;
    screen_shot shot;

private:
    paint::app_services* previous_;
};

TEST_F(DesktopCanvas, ThePictureTheOutlineAndTheSizeCircleShowOnTheScreen)
{
    ASSERT_TRUE(desktop_ready.ok);
    open(100, 100);
    ASSERT_NE(view(), nullptr);
    EXPECT_DOUBLE_EQ(view()->get_zoom(), 1.0);

    // The paper, white, in the canvas's grey.
    const POINT top_left = screen_of(0, 0), bottom_right = screen_of(100, 100);
    EXPECT_EQ(bottom_right.x - top_left.x, 100);
    const auto paper_in_grey = [&] {
        for (POINT p : {screen_of(2, 2), screen_of(97, 2), screen_of(2, 97), screen_of(97, 97), screen_of(50, 50)})
            if (shot.at(p.x, p.y) != paper_white)
                return false;
        for (POINT p : {screen_of(-4, 50), screen_of(104, 50), screen_of(50, -4), screen_of(50, 104)})
            if (shot.at(p.x, p.y) != canvas_grey)
                return false;
        return true;
    };
    EXPECT_TRUE(screen_until(paper_in_grey)) << "centre " << hex(shot.at(screen_of(50, 50).x, screen_of(50, 50).y))
                                             << " left of the paper " << hex(shot.at(screen_of(-4, 50).x, screen_of(-4, 50).y));

    // With the circle option on, the brush outline follows the pointer.
    paint::tool_data->current_tool = paint::tool_brush;
    brush()->set_size(30, false);
    brush()->slots[paint::bp_brush_circle].i = 1;
    const POINT centre = screen_of(50, 50);
    xdo("mousemove --sync " + at(centre));
    EXPECT_TRUE(screen_until([&] { return marked_on_circle(centre, 15) >= 14; }))
        << marked_on_circle(centre, 15) << " of 16 points on the outline";
    EXPECT_EQ(shot.at(centre.x, centre.y), paper_white);
    brush()->slots[paint::bp_brush_circle].i = 0;

    // The size drag: a circle through the pointer around the press point,
    // and a brush twice as large as the drag is long.
    paint::tool_data->current_tool = paint::tool_brush_size_drag;
    ASSERT_EQ(paint::get_current_tool(), paint::tool_brush_size_drag);
    // (the pointer is still at the centre: a synced move there would wait)
    xdo("mousedown 1 mousemove --sync " + at(POINT{centre.x + 10, centre.y}) +
        " mousemove --sync " + at(POINT{centre.x + 20, centre.y}));
    EXPECT_TRUE(screen_until([&] { return marked_on_circle(centre, 20) >= 14; }))
        << marked_on_circle(centre, 20) << " of 16 points on the size circle";
    xdo("mouseup 1");
    EXPECT_TRUE(run_until([&] { return !view()->size_indicator.shown; }));
    EXPECT_NEAR(brush()->size, 40, 1e-9);
}

TEST_F(DesktopCanvas, ADragPaintsUnderItsPathAndWithSpaceHeldPans)
{
    ASSERT_TRUE(desktop_ready.ok);
    open(200, 120);
    paint::tool_data->current_tool = paint::tool_brush;
    brush()->set_size(6, false);
    brush()->slots[paint::bp_brush_circle].i = 0;
    ASSERT_TRUE(screen_until([&] { return shot.at(screen_of(100, 60).x, screen_of(100, 60).y) == paper_white; }));

    // A drag across the paper leaves a stroke on the screen under its path.
    std::string drag = "mousemove --sync " + at(screen_of(30, 40)) + " mousedown 1";
    for (int x = 40; x <= 170; x += 10)
        drag += " mousemove --sync " + at(screen_of(x, 40));
    xdo(drag + " mouseup 1");
    EXPECT_TRUE(screen_until([&] { return dark_along(50, 165, 40) == 116; }))
        << dark_along(50, 165, 40) << " of 116 points under the path" << missing_along(50, 165, 40);
    EXPECT_FALSE(dark(shot.at(screen_of(100, 60).x, screen_of(100, 60).y)));
    EXPECT_FALSE(view()->freehand_active);

    // With Space held the next drag takes the hand: the paper moves with the
    // pointer and nothing is painted.
    const unsigned long window = window_by_title("fp canvas");
    ASSERT_NE(window, 0u);
    xdo("mousemove --sync " + at(screen_of(60, 80)) + " windowfocus --sync " + std::to_string(window) + " keydown space");
    ASSERT_TRUE(run_until([] { return paint::get_current_tool() == paint::tool_hand; }))
        << "space " << GetKeyState(VK_SPACE) << " tool " << paint::get_current_tool();
    const POINT before = screen_of(0, 0), start = screen_of(60, 80);
    std::string pan = "mousedown 1";
    for (int k = 1; k <= 5; ++k)
        pan += " mousemove --sync " + at(POINT{start.x + 8 * k, start.y + 4 * k});
    xdo(pan + " mouseup 1 keyup space");
    EXPECT_TRUE(run_until([&] {
        const POINT now = screen_of(0, 0);
        return now.x == before.x + 40 && now.y == before.y + 20;
    })) << "paper corner moved by " << screen_of(0, 0).x - before.x << ", " << screen_of(0, 0).y - before.y;
    EXPECT_TRUE(run_until([] { return paint::get_current_tool() == paint::tool_brush; }));
    // Nothing painted along the pan, on the layer and on the screen.
    int painted_away_from_the_stroke = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            painted_away_from_the_stroke += std::abs(y - 40) > 8 && pic->current_layer()->pixel_at(x, y).red < 250;
    EXPECT_EQ(painted_away_from_the_stroke, 0);
    EXPECT_TRUE(screen_until([&] {
        return dark_along(50, 165, 40) == 116 && dark_along(55, 105, 80) == 0 &&
               shot.at(screen_of(2, 2).x, screen_of(2, 2).y) == paper_white;
    })) << dark_along(50, 165, 40) << " under the stroke, " << dark_along(55, 105, 80) << " under the pan";
}

// The trace selection follows the pen stroke under the pointer while Shift
// is held: the outline's nodes are the stroke's points, not the pointer's
// path four pixels below it.
TEST_F(DesktopCanvas, AShiftDragInTheTraceModeFollowsThePenStroke)
{
    ASSERT_TRUE(desktop_ready.ok);
    open(200, 120);
    auto stroke = std::make_unique<paint::c_pen_points>();
    for (int x = 30; x <= 170; x += 10)
        stroke->add_point(x, 60, 3000, 0);
    paint::c_pen_points* traced = stroke.get();
    pic->current_layer()->strokes.push_back(std::move(stroke));
    const int mode = paint::shape_mode;
    paint::shape_mode = 9;
    paint::tool_data->current_tool = paint::tool_shape;

    const unsigned long window = window_by_title("fp canvas");
    ASSERT_NE(window, 0u);
    xdo("mousemove --sync " + at(screen_of(52, 64)) + " windowfocus --sync " + std::to_string(window));
    ASSERT_TRUE(run_until([&] { return view()->highlighted_object == traced; })) << "the stroke is not highlighted";
    xdo("keydown shift");
    ASSERT_TRUE(run_until([] { return key_state[key_state_shift] == 1; }));
    std::string drag = "mousedown 1";
    for (int x = 60; x <= 140; x += 10)
        drag += " mousemove --sync " + at(screen_of(x + 2, 64));
    xdo(drag + " mouseup 1 keyup shift");
    ASSERT_TRUE(run_until([] { return key_state[key_state_shift] == 0; }));
    paint::SubPath* outline = pic->work_subpath;
    ASSERT_NE(outline, nullptr);
    std::string nodes;
    bool on_stroke = true;
    for (const paint::c_path_item* node : outline->items) {
        nodes += " " + std::to_string(int(node->anchor.x)) + "," + std::to_string(int(node->anchor.y));
        on_stroke = on_stroke && node->anchor.y == 60;
    }
    EXPECT_GE(outline->items.size(), 9) << nodes;
    EXPECT_TRUE(on_stroke) << nodes;
    paint::shape_mode = mode;
}

}  // namespace
}  // namespace desktop_test
