// The navigator on the real desktop: a 200 x 130 navigator on a plain
// control beside a 400 x 300 main view of an 800 x 600 picture. The frame
// shows on the X screen, and an xdotool drag inside it moves the frame and
// the main view's content by the mapped distance.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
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

bool run_navi_messages_until(const std::function<bool()>& done, int timeout_ms = patient_ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message != WM_QUIT)
                DispatchMessageA(&msg);
        TControlCanvas::free_all();
        platform::present_windows();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        desktop()->pump(platform::input_sink(), 10);
    }
}

std::uint32_t packed_rgb(int r, int g, int b) { return std::uint32_t(r << 16 | g << 8 | b); }

TEST(NaviDesktop, ADragInsideTheFrameMovesFrameAndContent)
{
    ASSERT_TRUE(desktop());
    platform::reset_message_queue();
    navi_desktop_app services;
    paint::app_services* previous = paint::install_services(&services);
    {
        auto pic = make_picture(services.mgr, 800, 600,
            [](int x, int y) { return rgb{(x * 3 + y) & 255, (x ^ y) & 255, (y * 5) & 255}; });
        TApplication app;
        auto* form = new TForm(&app);
        form->BorderStyle = bsNone;
        form->SetBounds(navi_form_x, navi_form_y, 640, 320);
        form->SetCaption("fp navigator");
        auto* main_host = new view_host(form);
        main_host->SetParent(form);
        main_host->SetBounds(0, 0, 400, 300);
        auto* nhost = new navi_host(form);
        nhost->SetParent(form);
        nhost->SetBounds(420, 0, 200, 130);
        form->Show();
        run_navi_messages_until([] { return false; }, 300);

        paint::PicView main(main_host, main_host->Canvas(), pic.get());
        main_host->view = &main;
        paint::NaviView navi(nhost, nhost->Canvas(), pic.get());
        navi.fit_to_control();
        navi.main_view = &main;
        nhost->navi = &navi;
        services.navi = &navi;
        main.set_view(400, 300, 1, 0);
        navi.invalidate();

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
        const double mid_x0 = (navi.frame[0].x + navi.frame[1].x) / 2, top_y0 = navi.frame[0].y;
        EXPECT_TRUE(run_navi_messages_until([&] { return take_screen_shot(shot) && top_edge_at(mid_x0, top_y0); }))
            << "the frame's top edge does not show";

        // Drag 20 right and 10 down from the frame's centre.
        const int sx = origin.x + 100, sy = origin.y + 65;
        const double cx0 = main.center_x, cy0 = main.center_y;
        xdo("mousemove --sync " + std::to_string(sx) + " " + std::to_string(sy) + " mousedown 1");
        run_navi_messages_until([&] { return navi.drag_mode != 0; }, 3000);
        for (int step = 1; step <= 4; ++step) {
            xdo("mousemove --sync " + std::to_string(sx + 5 * step) + " " + std::to_string(sy + int(2.5 * step)));
            run_navi_messages_until([] { return false; }, 60);
        }
        xdo("mouseup 1");
        run_navi_messages_until([&] { return navi.drag_mode == 0; }, 3000);

        // The main view moved by the mapped distance, the frame with it.
        EXPECT_NEAR(main.center_x - cx0, 20 / navi.zoom, 1 / navi.zoom + 1);
        EXPECT_NEAR(main.center_y - cy0, 10 / navi.zoom, 1 / navi.zoom + 1);
        EXPECT_NEAR(navi.frame[0].x - (mid_x0 - (navi.frame[1].x - navi.frame[0].x) / 2), 20, 1.5);
        const double mid_x1 = (navi.frame[0].x + navi.frame[1].x) / 2, top_y1 = navi.frame[0].y;
        EXPECT_TRUE(run_navi_messages_until([&] { return take_screen_shot(shot) && top_edge_at(mid_x1, top_y1); }))
            << "the frame's top edge did not follow";
        // The main view's content is the picture around its new centre.
        const paint::Pos2d p = main.view_to_pic(200, 150);
        const rgb expected{(int(p.x) * 3 + int(p.y)) & 255, (int(p.x) ^ int(p.y)) & 255, (int(p.y) * 5) & 255};
        EXPECT_TRUE(run_navi_messages_until([&] {
            return take_screen_shot(shot) &&
                   shot.at(main_origin.x + 200, main_origin.y + 150) ==
                       packed_rgb(expected[0], expected[1], expected[2]);
        })) << std::hex << shot.at(main_origin.x + 200, main_origin.y + 150);

        services.navi = nullptr;
        nhost->navi = nullptr;
        main_host->view = nullptr;
        delete form;
    }
    paint::install_services(previous);
}

}  // namespace
}  // namespace desktop_test
