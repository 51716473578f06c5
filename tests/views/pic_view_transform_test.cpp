// The view's transform: angle normalisation and tenths, zoom limits, values
// that are not finite, rotation with mirroring, fitting, clamped scrolling,
// coordinate round trips and keeping a point in place; the step operations
// and the interpolation weight table; and the tools' questions a plain view
// refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

#include "platform/core/exception.h"
#include "views/view_fixture.h"
#include "views/view_steps.h"

namespace paint {
namespace {

using namespace view_fixture;

using std::numbers::pi;

class PicViewTransform : public view_test {
protected:
    // The white picture is 300 x 200 and the client 160 x 120. Several expectations below are
    // derived from these sizes: the edge limits 300 and 200, the fit zoom, and the client centre
    // (80, 60).
    void SetUp() override
    {
        picture(300, 200, [](int, int) { return rgb{255, 255, 255}; });
        show(160, 120);
    }
};

TEST_F(PicViewTransform, AngleNormalisesAndKeepsRequestedTenths)
{
    struct angle_case {
        double requested;
        double stored;
        int tenths;
    };
    // The tenths come from the angle as requested, not from the stored one: -0.1 is stored as 2 pi
    // - 0.1, yet reads back as -0.1 * 1800 / pi = -57.3, truncated to -57. Angles within 0.004 of
    // a full turn are stored as exactly 0 but still report 2 or 3597 tenths. The very large angle
    // is stored as 0 too, not as its remainder 1.0.
    const angle_case cases[] = {
        {-0.1, 2 * pi - 0.1, -57},
        {0.004, 0.0, 2},
        {10000 * pi + 1.0, 0.0, int(std::trunc((10000 * pi + 1.0) * 1800 / pi))},
        {2 * pi - 0.004, 0.0, 3597},
        {pi / 2, pi / 2, 900},
    };
    for (const angle_case& c : cases) {
        view->set_angle(c.requested, true);
        EXPECT_NEAR(view->angle, c.stored, 1e-12) << c.requested;
        EXPECT_EQ(view->get_angle_tenths(), c.tenths) << c.requested;
    }
}

TEST_F(PicViewTransform, SetViewClampsZoom)
{
    // Zoom is held between 1/16 and 16, while the centre passed in the same call is taken
    // unchanged.
    view->set_view(10, 20, 100, 0);
    EXPECT_EQ(view->zoom, 16.0);
    view->set_view(10, 20, 0.01, 0);
    EXPECT_EQ(view->zoom, 0.0625);
    EXPECT_EQ(view->center_x, 10);
    EXPECT_EQ(view->center_y, 20);
}

TEST_F(PicViewTransform, SetZoomIgnoresZeroAndNonFiniteButNotifiesOnSameZoom)
{
    view->set_zoom(2.0);
    const int changes = app.view_changes;
    // Moves the clock on, so that a refused zoom which still stamped the view would show up as a
    // changed time.
    wait_ms(40);
    const std::uint32_t before = view->last_change_time;
    for (double bad : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
        view->set_zoom(bad);
        EXPECT_EQ(view->zoom, 2.0) << bad;
    }
    EXPECT_EQ(app.view_changes, changes);
    EXPECT_EQ(view->last_change_time, before);

    // Setting the zoom it already has still counts as a change: one more notification, and a stamp
    // 40 ms after the old one.
    view->set_zoom(2.0);
    EXPECT_EQ(app.view_changes, changes + 1);
    EXPECT_EQ(view->last_change_time, before + 40);

    view->set_angle(std::nan(""), true);
    // One bad argument refuses the whole call: the valid zoom of 1 beside the NaN must not be
    // applied, so the zoom is still 2.0 below.
    view->set_view(std::nan(""), 1, 1, 0);
    view->zoom_at(std::nan(""), 3, 3);
    view->rotate_by(INFINITY);
    EXPECT_EQ(view->angle, 0.0);
    EXPECT_EQ(view->zoom, 2.0);
    EXPECT_TRUE(std::isfinite(view->center_x));
}

TEST_F(PicViewTransform, RotateByFollowsTheMirrorFlags)
{
    struct mirror_case {
        bool h, v;
        double sign;
    };
    // A single mirror reverses the sense of a turn, and two mirrors cancel out. Turning by 0.25
    // from 1.0 therefore gives 0.75 with no mirror or both, and 1.25 with one.
    for (mirror_case c : {mirror_case{false, false, -1}, mirror_case{true, false, 1}, mirror_case{false, true, 1},
             mirror_case{true, true, -1}}) {
        view->set_angle(1.0, true);
        view->set_mirror_h(c.h);
        view->set_mirror_v(c.v);
        view->rotate_by(0.25);
        EXPECT_NEAR(view->angle, 1.0 + c.sign * 0.25, 1e-12) << c.h << c.v;
    }
}

TEST_F(PicViewTransform, FitPictureResetsTheAngleAndFitRotatedKeepsIt)
{
    view->set_angle(0.5, true);
    view->fit_picture_rotated();
    EXPECT_NEAR(view->angle, 0.5, 1e-12);
    EXPECT_TRUE(view->is_fit_rotated());
    EXPECT_FALSE(view->is_fit());
    view->fit_picture();
    EXPECT_EQ(view->angle, 0.0);
    // The width is the tighter side: 160 / 300 = 0.533 against 120 / 200 = 0.6.
    EXPECT_EQ(view->zoom, std::min(160.0 / 300, 120.0 / 200));
    EXPECT_TRUE(view->is_fit());
}

TEST_F(PicViewTransform, ScrollByClampedStopsWithTheCentreOnTheEdge)
{
    // The centre starts at (150, 100); with no vertical distance its y must stay at 100 while x
    // stops at 0.
    view->scroll_by_clamped(1000, 0);  // content right: the centre moves left past 0
    EXPECT_EQ(view->center_x, 0.0);
    EXPECT_EQ(view->center_y, 100.0);
    view->scroll_by_clamped(-5000, -5000);
    EXPECT_EQ(view->center_x, 300.0);
    EXPECT_EQ(view->center_y, 200.0);
}

TEST_F(PicViewTransform, EmptyViewWithoutBuffersIgnoresResizeToNothing)
{
    // With no host, canvas or picture, a resize to nothing must return without creating a buffer
    // or tiles.
    PicView empty(nullptr, nullptr, nullptr);
    empty.resize(0, 0);
    EXPECT_EQ(empty.render_buffer, nullptr);
    EXPECT_EQ(empty.tiles_x, 0);
}

// Only the canvas view hosts tools; a plain picture view refuses every
// question about a tool's state instead of answering with made-up values.
TEST_F(PicViewTransform, APlainViewRefusesTheToolsQuestions)
{
    // The questions are asked through the tools' interface, the way a tool sees the view.
    CCanvasUI& ui = *view;
    const std::function<void()> questions[] = {
        [&] { ui.get_picture(); },
        [&] { ui.edit_owner(); },
        [&] { ui.view_angle(); },
        [&] { ui.view_center(); },
        [&] { ui.client_width(); },
        [&] { ui.client_height(); },
        [&] { ui.client_origin(); },
        [&] { ui.get_canvas(); },
        [&] { ui.fast_draw_flag(); },
        [&] { ui.hand_scrolling_flag(); },
        [&] { ui.popup_shown_flag(); },
        [&] { ui.freehand_active_flag(); },
        [&] { ui.pen_in_proximity_flag(); },
        [&] { ui.stroke_tool_ref(); },
        [&] { ui.get_tablet(); },
        [&] { ui.feed_pen_points(); },
    };
    for (std::size_t i = 0; i < std::size(questions); ++i) {
        // The lambdas have no names, so the index tells which question failed.
        SCOPED_TRACE(i);
        EXPECT_THROW(questions[i](), ENotBuilt);
    }
}

TEST_F(PicViewTransform, ViewToPicInvertsPicToView)
{
    // The fixed seed repeats the same draws on the next run, so a failure can be reproduced.
    std::mt19937 rng(7);
    // Zooms drawn below 0.0625 are clamped by the view; the round trip still holds because both
    // directions use the stored zoom. The coordinates reach well outside the picture, where the
    // mapping must not clamp.
    std::uniform_real_distribution<double> zoom(0.05, 16), angle(0, 2 * pi), coord(-500, 800);
    for (int i = 0; i < 200; ++i) {
        view->set_view(coord(rng), coord(rng), zoom(rng), angle(rng));
        view->set_mirror_h(rng() & 1);
        view->set_mirror_v(rng() & 1);
        Pos2d p{coord(rng), coord(rng)};
        Pos2d v = view->pic_to_view(p.x, p.y);
        Pos2d q = view->view_to_pic(v.x, v.y);
        ASSERT_NEAR(q.x, p.x, 1e-9);
        ASSERT_NEAR(q.y, p.y, 1e-9);
    }
}

TEST_F(PicViewTransform, ChangesAtAPointKeepThatPointInPlace)
{
    struct at_case {
        const char* name;
        std::function<void(PicView&, double, double)> change;
    };
    const at_case cases[] = {
        {"zoom", [](PicView& v, double x, double y) { v.zoom_at(2.5, x, y); }},
        {"rotate", [](PicView& v, double x, double y) { v.rotate_at(0.7, x, y); }},
        {"mirror", [](PicView& v, double x, double y) { v.set_mirror_h_at(true, x, y); }},
    };
    for (const at_case& c : cases)
        for (Pos2d at : {Pos2d{30, 40}, Pos2d{80, 60}}) {
            view->set_view(150, 100, 1.0, 0.0);
            // The mirror case leaves the flag on; without this reset its second point would ask
            // for a mirror that is already set.
            view->set_mirror_h(false);
            // Draws the whole client before the render count is read, so that this drawing is not
            // mistaken for the redraw the change must cause.
            view->draw_rect(0, 0, 160, 120, 0);
            Pos2d before = view->view_to_pic(at.x, at.y);
            const int changes = app.view_changes;
            const std::uint64_t renders = view->render_rect_calls.load();
            c.change(*view, at.x, at.y);
            Pos2d after = view->view_to_pic(at.x, at.y);
            EXPECT_NEAR(after.x, before.x, 1e-9) << c.name << " " << at.x;
            EXPECT_NEAR(after.y, before.y, 1e-9) << c.name << " " << at.x;
            // A change about the client centre still redraws and tells the
            // application.
            EXPECT_GT(app.view_changes, changes) << c.name << " " << at.x;
            EXPECT_GT(view->render_rect_calls.load(), renders) << c.name << " " << at.x;
        }
}

TEST_F(PicViewTransform, StepOperations)
{
    // Steps go to the next multiple of 150 tenths (15 degrees) and wrap by 7200, two full turns.
    // From 3500 the next multiple is 3600, which becomes -3600; from 3600 it is 3750, which
    // becomes -3450. Stepping back mirrors this.
    EXPECT_EQ(next_angle_step(0), 150);
    EXPECT_EQ(prev_angle_step(0), -150);
    EXPECT_EQ(next_angle_step(3500), -3600);
    EXPECT_EQ(next_angle_step(3600), -3450);
    EXPECT_EQ(prev_angle_step(-3600), 3450);
    EXPECT_EQ(prev_angle_step(-3500), 3600);

    view->set_angle_tenths(300);
    view->set_mirror_h(true);
    // Forward raises the angle in a mirrored view, 300 to 450, and lowers it in an unmirrored one,
    // so the direction seen on screen stays the same.
    rotate_view_step_forward(view.get());
    EXPECT_EQ(view->get_angle_tenths(), 450);
    view->set_mirror_h(false);
    rotate_view_step_forward(view.get());
    EXPECT_EQ(view->get_angle_tenths(), 300);
    rotate_view_step_back(view.get());
    EXPECT_EQ(view->get_angle_tenths(), 450);

    view->set_zoom(1.0);
    view->zoom_in();
    EXPECT_EQ(view->get_zoom(), 2.0);
    pic_view_zoom_out(view.get());
    pic_view_zoom_out(view.get());
    EXPECT_EQ(view->get_zoom(), 0.5);
}

TEST_F(PicViewTransform, WeightTableFollowsTheZoom)
{
    // At zoom 2 the table is a ramp of slope 2 about its middle, (i - 64) * 2 limited to 0..255:
    // 128 gives 128, 191 gives 254, and 192 would give 256 and is held at 255.
    view->set_view(150, 100, 2.0, 0);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(view->weight_table[i], 0) << i;
    EXPECT_EQ(view->weight_table[128], 128);
    EXPECT_EQ(view->weight_table[191], 254);
    for (int i = 192; i < 256; ++i)
        EXPECT_EQ(view->weight_table[i], 255) << i;
    view->set_view(150, 100, 1.0, 0);
    // At zoom 1 the table is a curve, not the identity. The checked values match 256 * (3t^2 -
    // 2t^3) with t = i / 256, truncated: for 64, t = 0.25 gives 0.15625 * 256 = 40.
    EXPECT_EQ(view->weight_table[64], 40);
    EXPECT_EQ(view->weight_table[128], 128);
    EXPECT_EQ(view->weight_table[255], 255);
}

}  // namespace
}  // namespace paint
