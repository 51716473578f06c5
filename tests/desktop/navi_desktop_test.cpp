// The navigator on the real desktop: a 200 x 130 navigator on a plain
// control beside a 400 x 300 main view of an 800 x 600 picture. The frame
// shows on the X screen, and an xdotool drag inside it moves the frame and
// the main view's content by the mapped distance.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "platform/user/message_queue.h"
#include "platform/vcl/controls.h"
#include "views/navi_view.h"
#include "views/view_fixture.h"

namespace desktop_test {
namespace {

using namespace view_fixture;

constexpr int navi_form_x = 160, navi_form_y = 140;

// The navigator's owner: forwards the pointer, paints the view.
struct navi_host : sgui::TWinControl2 {
    explicit navi_host(TComponent* owner) : sgui::TWinControl2(owner) { erase_background = false; }
    void on_paint() override
    {
        if (navi)
            navi->paint();
    }
    void on_left_down(int x, int y, int) override { navi->on_press(x, y); }
    void on_left_drag(int x, int y, int) override { navi->on_drag(x, y); }
    void on_left_up(int, int, int) override { navi->on_release(); }
    void on_mouse_hover(int x, int y, int) override { navi->on_hover(x, y); }
    paint::NaviView* navi = nullptr;
};

struct navi_desktop_app : view_app {
    paint::NaviView* navi = nullptr;
    void on_view_changed(paint::PicView* view) override
    {
        view_app::on_view_changed(view);
        if (navi && view == navi->main_view)
            navi->redraw_view_frame();
    }
};

std::uint32_t packed_rgb(int r, int g, int b) { return std::uint32_t(r << 16 | g << 8 | b); }

// The form with the main view beside the navigator, as the tests share it.
class NaviDesktop : public ::testing::Test {
protected:
    NaviDesktop()
    {
        platform::reset_message_queue();
        previous = paint::install_services(&services);
    }
    ~NaviDesktop() override
    {
        services.navi = nullptr;
        if (nhost)
            nhost->navi = nullptr;
        if (main_host)
            main_host->view = nullptr;
        navi.reset();
        main.reset();
        delete form;
        app.reset();
        pic.reset();
        paint::install_services(previous);
    }
    void SetUp() override
    {
        ASSERT_TRUE(desktop());
        pic = make_picture(services.mgr, 800, 600,
            [](int x, int y) { return rgb{(x * 3 + y) & 255, (x ^ y) & 255, (y * 5) & 255}; });
        app = std::make_unique<TApplication>();
        form = new TForm(app.get());
        form->BorderStyle = bsNone;
        form->SetBounds(navi_form_x, navi_form_y, 640, 320);
        form->SetCaption("fp navigator");
        main_host = new view_host(form);
        main_host->SetParent(form);
        main_host->SetBounds(0, 0, 400, 300);
        nhost = new navi_host(form);
        nhost->SetParent(form);
        nhost->SetBounds(420, 0, 200, 130);
        form->Show();
        EXPECT_TRUE(run_window_messages_until([] { return shown_window_by_title("fp navigator") != 0; }))
            << "the navigator's form does not show";

        main = std::make_unique<paint::PicView>(main_host, main_host->Canvas(), pic.get());
        main_host->view = main.get();
        navi = std::make_unique<paint::NaviView>(nhost, nhost->Canvas(), pic.get());
        navi->fit_to_control();
        navi->main_view = main.get();
        nhost->navi = navi.get();
        main->set_view(400, 300, 1, 0);
        navi->invalidate();
    }

    navi_desktop_app services;
    paint::app_services* previous = nullptr;
    std::unique_ptr<paint::Pic> pic;
    std::unique_ptr<TApplication> app;
    TForm* form = nullptr;  // owns the hosts
    view_host* main_host = nullptr;
    navi_host* nhost = nullptr;
    std::unique_ptr<paint::PicView> main;
    std::unique_ptr<paint::NaviView> navi;
};

TEST_F(NaviDesktop, ADragInsideTheFrameMovesFrameAndContent)
{
    services.navi = navi.get();
    const TPoint origin = nhost->ClientToScreen(TPoint(0, 0));
    const TPoint main_origin = main_host->ClientToScreen(TPoint(0, 0));
    screen_shot shot;
    auto top_edge_at = [&](double fx, double fy) {
        // Some pixel of the top edge's colour near its middle.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (shot.at(origin.x + int(fx) + dx, origin.y + int(fy) + dy) == packed_rgb(120, 100, 100))
                    return true;
        return false;
    };
    const double mid_x0 = (navi->frame[0].x + navi->frame[1].x) / 2, top_y0 = navi->frame[0].y;
    EXPECT_TRUE(run_window_messages_until([&] { return take_screen_shot(shot) && top_edge_at(mid_x0, top_y0); }))
        << "the frame's top edge does not show";

    // Drag 20 right and 10 down from the frame's centre.
    const int sx = origin.x + 100, sy = origin.y + 65;
    const double cx0 = main->center_x, cy0 = main->center_y;
    xdo("mousemove --sync " + std::to_string(sx) + " " + std::to_string(sy) + " mousedown 1");
    run_window_messages_until([&] { return navi->drag_mode != 0; }, 3000);
    for (int step = 1; step <= 4; ++step) {
        xdo("mousemove --sync " + std::to_string(sx + 5 * step) + " " + std::to_string(sy + int(2.5 * step)));
        run_window_messages_until([] { return false; }, 60);
    }
    xdo("mouseup 1");
    run_window_messages_until([&] { return navi->drag_mode == 0; }, 3000);

    // The main view moved by the mapped distance, the frame with it.
    EXPECT_NEAR(main->center_x - cx0, 20 / navi->zoom, 1 / navi->zoom + 1);
    EXPECT_NEAR(main->center_y - cy0, 10 / navi->zoom, 1 / navi->zoom + 1);
    EXPECT_NEAR(navi->frame[0].x - (mid_x0 - (navi->frame[1].x - navi->frame[0].x) / 2), 20, 1.5);
    const double mid_x1 = (navi->frame[0].x + navi->frame[1].x) / 2, top_y1 = navi->frame[0].y;
    EXPECT_TRUE(run_window_messages_until([&] { return take_screen_shot(shot) && top_edge_at(mid_x1, top_y1); }))
        << "the frame's top edge did not follow";
    // The main view's content is the picture around its new centre.
    const paint::Pos2d p = main->view_to_pic(200, 150);
    const rgb expected{(int(p.x) * 3 + int(p.y)) & 255, (int(p.x) ^ int(p.y)) & 255, (int(p.y) * 5) & 255};
    EXPECT_TRUE(run_window_messages_until([&] {
        return take_screen_shot(shot) &&
               shot.at(main_origin.x + 200, main_origin.y + 150) == packed_rgb(expected[0], expected[1], expected[2]);
    })) << std::hex << shot.at(main_origin.x + 200, main_origin.y + 150);
}

// Distance from (x, y) to the segment a-b.
double to_segment(double x, double y, paint::Pos2d a, paint::Pos2d b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

TEST_F(NaviDesktop, OnlyTheCurrentFrameShowsAfterTheMainViewMoves)
{
    // As in the program: the main view's changes reach the navigator only
    // through its idle step, which renders and draws the frame where the
    // main view now is.
    auto idle_step = [&] {
        int budget = 200;
        bool done = true;
        navi->render_idle(&budget, &done);
        navi->draw_view_frame();
    };
    const std::function<void()> moves[] = {
        [&] { main->zoom_in(); },
        [&] { main->scroll_by(-90, -60); },
        [&] {
            // A drag inside the frame, as the navigator's pointer gives it.
            const int x = int((navi->frame[0].x + navi->frame[2].x) / 2);
            const int y = int((navi->frame[0].y + navi->frame[2].y) / 2);
            navi->on_press(x, y);
            navi->on_drag(x - 15, y + 12);
            navi->on_release();
        },
    };
    for (const auto& move : moves) {
        move();
        idle_step();
        run_window_messages_until([] { return false; }, 0);
    }
    // The plain navigator picture is its render buffer; on the screen it may
    // differ only on the current frame's edges.
    const TPoint origin = nhost->ClientToScreen(TPoint(0, 0));
    const c_dib24_base* plain = navi->render_buffer;
    ASSERT_NE(plain, nullptr);
    auto stray_pixels = [&](const screen_shot& shot, int& on_frame) {
        int stray = 0;
        on_frame = 0;
        for (int y = 0; y < std::min(130, plain->height); ++y)
            for (int x = 0; x < std::min(200, plain->width); ++x) {
                const rgb want = buffer_at(plain, x, y);
                if (shot.at(origin.x + x, origin.y + y) == packed_rgb(want[0], want[1], want[2]))
                    continue;
                double nearest = 1e9;
                for (int i = 0; i < 4; ++i)
                    nearest = std::min(nearest, to_segment(x, y, navi->frame[i], navi->frame[(i + 1) % 4]));
                if (nearest <= 1.5)
                    ++on_frame;
                else
                    ++stray;
            }
        return stray;
    };
    screen_shot shot;
    int stray = -1, on_frame = 0;
    EXPECT_TRUE(run_window_messages_until([&] {
        if (!take_screen_shot(shot))
            return false;
        stray = stray_pixels(shot, on_frame);
        return stray == 0 && on_frame > 100;
    })) << stray << " pixels off the current frame differ from the navigator's picture; " << on_frame
        << " on it";
}

}  // namespace
}  // namespace desktop_test
