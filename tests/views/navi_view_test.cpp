// The navigator: the frame of the main view on the window, the hit classes of
// a press, and the drags that jump, move, zoom and rotate the main view.
// A 200 x 130 navigator and a 400 x 300 main view show an 800 x 600 picture.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/settings/setting_values.h"
#include "views/navi_view.h"
#include "views/view_fixture.h"

namespace paint {
namespace {

using namespace view_fixture;

constexpr double navi_pi = 3.141592653589793;

// The application redraws the navigator's frame when the main view changes.
struct navi_app : view_app {
    NaviView* navi = nullptr;
    void on_view_changed(PicView* view) override
    {
        view_app::on_view_changed(view);
        if (navi && view == navi->main_view)
            navi->redraw_view_frame();
    }
};

rgb navi_pattern(int x, int y) { return {x % 256, y % 256, (x * 7 + y * 3) % 256}; }

class Navigator : public ::testing::Test {
protected:
    Navigator()
    {
        previous_ = install_services(&app);
        saved_zoom_ = navigator_zoom;
        saved_rotate_ = navigator_rotate;
        pic = make_picture(app.mgr, 800, 600, navi_pattern);
        form = new TForm(&ui.app());
        form->SetBounds(0, 0, 700, 400);
        main_host = host_at(0, 0, 400, 300);
        navi_host = host_at(420, 0, 200, 130);
        form->Show();
        ui.run_pending();
        main = std::make_unique<PicView>(main_host, main_host->Canvas(), pic.get());
        main_host->view = main.get();
        main->invalidate();
        navi = std::make_unique<NaviView>(navi_host, navi_host->Canvas(), pic.get());
        navi_host->view = navi.get();
        navi->fit_to_control();
        navi->main_view = main.get();
        app.navi = navi.get();
        navi->invalidate();
    }
    ~Navigator() override
    {
        navigator_zoom = saved_zoom_;
        navigator_rotate = saved_rotate_;
        app.navi = nullptr;
        main_host->view = navi_host->view = nullptr;
        navi.reset();
        main.reset();
        delete form;
        pic.reset();
        install_services(previous_);
    }

    view_host* host_at(int x, int y, int w, int h)
    {
        auto* h_ = new view_host(form);
        h_->SetBounds(x, y, w, h);
        h_->SetParent(form);
        return h_;
    }

    // Renders a view until every tile is refined.
    void settle(PicView& v)
    {
        ui.screen().advance(1000);
        for (int i = 0; i < 50; ++i) {
            int budget = 100000;
            bool done = true;
            v.render_idle(&budget, &done);
            if (done && v.is_fully_drawn())
                break;
        }
    }

    // The navigator point of a picture point, truncated.
    POINT navi_point(double px, double py)
    {
        Pos2d v = navi->pic_to_view(px, py);
        return POINT{int(v.x), int(v.y)};
    }

    navi_app app;
    test::ui_harness ui;
    std::unique_ptr<Pic> pic;
    TForm* form = nullptr;
    view_host* main_host = nullptr;
    view_host* navi_host = nullptr;
    std::unique_ptr<PicView> main;
    std::unique_ptr<NaviView> navi;

private:
    app_services* previous_;
    bool saved_zoom_, saved_rotate_;
};

TEST_F(Navigator, FitsTheWholePicture)
{
    EXPECT_TRUE(navi->is_navigator());
    EXPECT_DOUBLE_EQ(navi->zoom, 130.0 / 600.0);
    EXPECT_EQ(navi->center_x, 400);
    EXPECT_EQ(navi->center_y, 300);
    // A canvas resize refits directly.
    navi->on_canvas_resized(pic.get());
    EXPECT_DOUBLE_EQ(navi->zoom, 130.0 / 600.0);
}

// A picture of one pixel fills the navigator's middle, not its lower-right
// quarter: the navigator centres on the picture's true middle.
TEST_F(Navigator, AOnePixelPictureShowsInTheMiddle)
{
    std::unique_ptr<Pic> dot = make_picture(app.mgr, 1, 1, [](int, int) { return rgb{0, 0, 0}; });
    navi->set_picture(dot.get());
    navi->fit_to_control();
    const Pos2d middle = navi->pic_to_view(0.5, 0.5);
    EXPECT_NEAR(middle.x, navi_host->Width() / 2.0, 0.5);
    EXPECT_NEAR(middle.y, navi_host->Height() / 2.0, 0.5);
    navi->set_picture(pic.get());
}

TEST_F(Navigator, FrameEdgesHaveTheirColoursAndEraseRestoresTheRenderBuffer)
{
    HWND w = navi_host->Handle();
    // The main view shows picture (200, 150) to (600, 450).
    POINT tl = navi_point(200, 150), br = navi_point(600, 450);
    EXPECT_NEAR(navi->frame[0].x, 100 - 200 * navi->zoom, 1e-9);
    EXPECT_NEAR(navi->frame[2].y, 65 + 150 * navi->zoom, 1e-9);
    const int mid_x = (tl.x + br.x) / 2, mid_y = (tl.y + br.y) / 2;
    EXPECT_EQ(window_at(w, mid_x, tl.y), (rgb{120, 100, 100}));
    EXPECT_EQ(window_at(w, br.x, mid_y), (rgb{230, 150, 150}));
    EXPECT_EQ(window_at(w, mid_x, br.y), (rgb{230, 150, 150}));
    EXPECT_EQ(window_at(w, tl.x, mid_y), (rgb{230, 150, 150}));

    navi->erase_view_frame();
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(window_at(w, x, y), buffer_at(navi->render_buffer, x, y)) << x << "," << y;
    // A repaint of the window brings the frame back.
    navi->paint();
    EXPECT_EQ(window_at(w, mid_x, tl.y), (rgb{120, 100, 100}));
}

TEST_F(Navigator, HitClassesFollowTheZoneSettingsAndSetTheCursor)
{
    // Navigator points around the frame (56.7, 32.5) - (143.3, 97.5); six
    // navigator pixels are about 27.7 main-view pixels.
    struct hit_case {
        int x, y;
        bool zoom_on, rotate_on;
        int expected;
    };
    const hit_case cases[] = {
        {100, 65, false, false, 1}, {100, 65, true, true, 1},    // inside: move
        {20, 20, false, false, 2},  {20, 20, true, true, 2},     // far outside: jump
        {58, 34, false, false, 1},  {58, 34, true, false, 3},    // inner corner
        {58, 34, false, true, 4},   {58, 34, true, true, 3},     //
        {53, 29, false, false, 2},  {53, 29, true, false, 3},    // just outside the corner
        {53, 29, false, true, 4},                                //
        {100, 34, false, false, 1}, {100, 34, true, false, 1},   // inside the top band
        {100, 34, false, true, 4},                               //
        {100, 30, true, false, 2},  {100, 30, false, true, 4},   // just above the top edge
        {100, 20, false, true, 2},                               // beyond the band
    };
    const int cursors[] = {-2, 3, -2, 1, 2};
    for (const hit_case& c : cases) {
        navigator_zoom = c.zoom_on;
        navigator_rotate = c.rotate_on;
        EXPECT_EQ(navi->hit_test(c.x, c.y), c.expected) << c.x << "," << c.y << " " << c.zoom_on << c.rotate_on;
        navi->on_hover(c.x, c.y);
        EXPECT_EQ(navi_host->Cursor, cursors[c.expected]) << c.x << "," << c.y;
    }
}

TEST_F(Navigator, JumpBringsThePointedPointToTheCentreClampedAtTheEdge)
{
    Pos2d target = navi->view_to_pic(60, 110);
    navi->on_press(60, 110);
    EXPECT_EQ(navi->drag_mode, NaviView::hit_jump);
    EXPECT_EQ(main->fast_draw, 1);
    EXPECT_NEAR(main->center_x, target.x, 1.0);
    EXPECT_NEAR(main->center_y, target.y, 1.0);
    // Dragging on jumps again; off the picture the centre stops at its edge.
    navi->on_drag(0, 0);
    EXPECT_EQ(main->center_x, 0);
    EXPECT_NEAR(main->center_y, 0, 1.0);
    navi->on_release();
    EXPECT_EQ(main->fast_draw, 0);
    EXPECT_EQ(navi->drag_mode, 0);
}

TEST_F(Navigator, MoveDragScrollsByTheMappedDistanceAndTheFrameFollows)
{
    const Pos2d frame0 = navi->frame[0];
    navi->on_press(100, 65);
    ASSERT_EQ(navi->drag_mode, NaviView::hit_move);
    navi->on_drag(110, 70);
    EXPECT_EQ(main->fast_draw, 1);
    // Ten and five navigator pixels are 46.15 and 23.08 picture pixels; the
    // window scrolls whole pixels.
    EXPECT_NEAR(main->center_x, 400 + 10 / navi->zoom, 1.0);
    EXPECT_NEAR(main->center_y, 300 + 5 / navi->zoom, 1.0);
    EXPECT_NEAR(navi->frame[0].x, frame0.x + 10, 0.3);
    EXPECT_NEAR(navi->frame[0].y, frame0.y + 5, 0.3);
    EXPECT_EQ(window_at(navi_host->Handle(), int(navi->frame[0].x + navi->frame[1].x) / 2, int(navi->frame[0].y)),
              (rgb{120, 100, 100}));
    navi->on_drag(110, 70);  // no movement: nothing scrolls
    EXPECT_NEAR(main->center_x, 400 + 10 / navi->zoom, 1.0);
}

TEST_F(Navigator, ReleaseRendersTheMainViewAtFullQuality)
{
    main->set_zoom(0.7);
    settle(*main);
    navi->on_press(100, 65);
    navi->on_drag(104, 67);
    navi->on_drag(109, 71);
    navi->on_release();
    EXPECT_EQ(main->fast_draw, 0);
    settle(*main);

    PicView fresh(main_host, main_host->Canvas(), pic.get());
    fresh.set_view(main->center_x, main->center_y, main->zoom, main->angle);
    settle(fresh);
    EXPECT_TRUE(same_pixels(main->render_buffer, fresh.render_buffer, 0, 0, 400, 300));
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 400; x += 5)
            ASSERT_EQ(window_at(main_host->Handle(), x, y), buffer_at(fresh.blit_buffer, x, y)) << x << "," << y;
}

TEST_F(Navigator, ZoomDragScalesByTheRatioOfDistances)
{
    navigator_zoom = true;
    navi->on_press(58, 34);
    ASSERT_EQ(navi->drag_mode, NaviView::hit_zoom);
    // Along the centre row: about 100, then about 200 picture pixels right.
    const int x1 = 100 + int(std::lround(100 * navi->zoom)), x2 = 100 + int(std::lround(200 * navi->zoom));
    navi->on_drag(x1, 65);
    const double z1 = main->zoom;
    const double r1 = navi->view_to_pic(x1, 65).x - 400, r2 = navi->view_to_pic(x2, 65).x - 400;
    navi->on_drag(x2, 65);
    EXPECT_NEAR(main->zoom, z1 * r1 / r2, 1e-12);
    EXPECT_NEAR(main->zoom / z1, 0.5, 0.03);
    // Through the centre itself: the zoom stays.
    navi->on_drag(100, 65);
    EXPECT_NEAR(main->zoom, z1 * r1 / r2, 1e-12);
}

TEST_F(Navigator, RotateDragAddsTheTurnAndTheCentreLeavesIt)
{
    navigator_zoom = false;
    navigator_rotate = true;
    navi->on_press(142, 65);  // in the band right of the centre
    ASSERT_EQ(navi->drag_mode, NaviView::hit_rotate);
    EXPECT_DOUBLE_EQ(navi->press_angle, 0.0);
    navi->on_drag(100, 100);  // straight below the centre
    EXPECT_NEAR(main->angle, navi_pi / 2, 1e-12);
    Pos2d c = navi->pic_to_view(400, 300);
    navi->on_drag(int(c.x), int(c.y));  // the exact centre
    EXPECT_NEAR(main->angle, navi_pi / 2, 1e-12);
    EXPECT_NEAR(navi->press_angle, navi_pi / 2, 1e-12);
}

TEST_F(Navigator, WithoutAMainViewNothingHappens)
{
    navi->erase_view_frame();
    navi->main_view = nullptr;
    navi->invalidate();
    const double cx = main->center_x, z = main->zoom;
    EXPECT_EQ(navi->hit_test(100, 65), 0);
    navi->on_press(100, 65);
    navi->on_drag(120, 80);
    navi->on_release();
    navi->on_hover(100, 65);
    navi->draw_view_frame();
    EXPECT_EQ(navi->drag_mode, 0);
    EXPECT_EQ(navi_host->Cursor, -2);
    EXPECT_EQ(main->center_x, cx);
    EXPECT_EQ(main->zoom, z);
    HWND w = navi_host->Handle();
    for (int y = 0; y < 130; y += 3)
        for (int x = 0; x < 200; x += 3)
            ASSERT_EQ(window_at(w, x, y), buffer_at(navi->render_buffer, x, y));
}

}  // namespace
}  // namespace paint
