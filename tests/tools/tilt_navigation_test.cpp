// The pen-tilt navigation tools (20, 21, 22) with pen values held by the
// view's tablet and press times on the virtual clock, and the multi-touch
// style drags about a pivot (tool 26 and the hand with the multi-touch
// option), on a 256 x 256 view at zoom 1.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "foundation/settings/setting_values.h"
#include "image/path/path.h"
#include "support/setting_guard.h"
#include "tools/tools_fixture.h"

namespace paint {
namespace {

using namespace tools_fixture;
constexpr double tilt_pi = std::numbers::pi;

class TiltNavigation : public tools_test {
protected:
    TiltNavigation() : keep_(multitouch_hand_tool, view_pivot, view_pivot_at_centre, view_pivot_drag)
    {
        open();
        view_pivot = {1000000.0, 0};
        view_pivot_drag = 0;
    }
    // The pen as the tablet holds it for its current packet.
    void pen(int azimuth, int altitude, double pressure)
    {
        c_tablet* t = view->get_tablet();
        t->current.azimuth = azimuth;
        t->current.altitude = altitude;
        t->current.pressure = pressure;
    }
    static double turn(double a)
    {
        a = std::fmod(a, 2 * tilt_pi);
        return a < 0 ? a + 2 * tilt_pi : a;
    }
    static double angle_gap(double a, double b)
    {
        const double d = turn(a - b);
        return std::min(d, 2 * tilt_pi - d);
    }
    void expect_same_point(const Pos2d& a, const Pos2d& b, double tolerance = 1e-6)
    {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
    }

private:
    test::setting_guard keep_;
};

TEST_F(TiltNavigation, RotateByAzimuthAcrossNorth)
{
    pen(3590, 600, 300);
    tools->tablet_rotate_down(128, 128, 0);
    EXPECT_EQ(view->fast_draw, 1);
    const double a0 = view->angle;
    const Pos2d c0 = view->view_center();
    // The first move only takes the reference.
    pen(3500, 600, 300);
    tools->tablet_rotate_move(128, 128, 0);
    EXPECT_EQ(view->angle, a0);
    expect_same_point(view->view_center(), c0);
    // 3500 to 10 turns through north by 110 tenths, not by 3490 back.
    pen(10, 600, 300);
    tools->tablet_rotate_move(128, 128, 0);
    const double delta = 110 * 2 * tilt_pi / 750;
    EXPECT_NEAR(angle_gap(view->angle, a0 - delta), 0, 1e-9);
    // And from 3590 to 10 by 20 tenths, at half the factor at pressure 150.
    tools->tablet_rotate_down(128, 128, 0);
    pen(3590, 600, 150);
    tools->tablet_rotate_move(128, 128, 0);
    const double a1 = view->angle;
    pen(10, 600, 150);
    tools->tablet_rotate_move(128, 128, 0);
    EXPECT_NEAR(angle_gap(view->angle, a1 - 20 * 2 * tilt_pi * 0.5 / 750), 0, 1e-9);
}

TEST_F(TiltNavigation, RotateTapResetsTheAngleKeepingThePoint)
{
    view->set_angle(0.7, true);
    pen(100, 600, 300);
    tools->tablet_rotate_down(100, 90, 0);
    const Pos2d under = view->view_to_pic(150, 60);
    ui.screen().advance(150);
    tools->tablet_rotate_up(150, 60, 0);
    EXPECT_EQ(view->fast_draw, 0);
    EXPECT_NEAR(angle_gap(view->angle, 0), 0, 1e-9);
    expect_same_point(view->view_to_pic(150, 60), under);
    // A press of 220 ms or more only redraws.
    view->set_angle(0.7, true);
    tools->tablet_rotate_down(100, 90, 0);
    ui.screen().advance(220);
    tools->tablet_rotate_up(150, 60, 0);
    EXPECT_NEAR(view->angle, 0.7, 1e-12);
}

TEST_F(TiltNavigation, ZoomByAltitude)
{
    pen(0, 900, 300);
    tools->tablet_zoom_down(128, 128, 0);
    pen(0, 890, 300);
    tools->tablet_zoom_move(129, 128, 0);
    EXPECT_NEAR(view->get_zoom(), std::pow(1.01, 10), 1e-12);
    // A jump of more than 10 px keeps the zoom and renews the reference.
    const double z = view->get_zoom();
    pen(0, 880, 300);
    tools->tablet_zoom_move(150, 128, 0);
    EXPECT_NEAR(view->get_zoom(), z, 1e-12);
    pen(0, 875, 300);
    tools->tablet_zoom_move(151, 128, 0);
    EXPECT_NEAR(view->get_zoom(), z * std::pow(1.01, 5), 1e-9);
    // A tap fits the picture at 80 %.
    tools->tablet_zoom_down(128, 128, 0);
    ui.screen().advance(100);
    tools->tablet_zoom_up(128, 128, 0);
    EXPECT_DOUBLE_EQ(view->get_zoom(), 0.8);
    expect_same_point(view->view_center(), {128, 128});
}

TEST_F(TiltNavigation, RotateZoomTapFitsAndResetsTheAngle)
{
    view->set_angle(1.2, true);
    pen(0, 600, 300);
    tools->tablet_rotate_zoom_down(128, 128, 0);
    ui.screen().advance(240);
    tools->tablet_rotate_zoom_up(128, 128, 0);
    EXPECT_DOUBLE_EQ(view->get_zoom(), 0.8);
    EXPECT_NEAR(angle_gap(view->angle, 0), 0, 1e-12);
    // 250 ms or more only redraws.
    view->set_angle(1.2, true);
    tools->tablet_rotate_zoom_down(128, 128, 0);
    ui.screen().advance(250);
    tools->tablet_rotate_zoom_up(128, 128, 0);
    EXPECT_NEAR(view->angle, 1.2, 1e-12);
}

TEST_F(TiltNavigation, MouseInputOnlyPans)
{
    // Without new packets the pen values stay as they are.
    pen(900, 450, 300);
    struct Tool {
        void (c_ctools::*down)(int, int, int);
        void (c_ctools::*move)(int, int, int);
    } tilt_tools[] = {{&c_ctools::tablet_rotate_down, &c_ctools::tablet_rotate_move},
                      {&c_ctools::tablet_zoom_down, &c_ctools::tablet_zoom_move},
                      {&c_ctools::tablet_rotate_zoom_down, &c_ctools::tablet_rotate_zoom_move}};
    for (const Tool& t : tilt_tools) {
        (tools.get()->*t.down)(100, 100, 0);
        for (int x : {104, 108, 112})
            (tools.get()->*t.move)(x, 100, 0);
        EXPECT_DOUBLE_EQ(view->get_zoom(), 1);
        EXPECT_NEAR(angle_gap(view->angle, 0), 0, 1e-12);
    }
}

TEST_F(TiltNavigation, PivotDragPansCarryingThePivot)
{
    // The first drag pivots about the view centre and draws no pivot line.
    tools->pivot_rotate_down(150, 128, 0);
    EXPECT_EQ(view_pivot_at_centre, 1);
    EXPECT_EQ(view_pivot_drag, 1);
    const Pos2d grabbed = view->view_to_pic(150, 128);
    tools->pivot_rotate_move(160, 128, 0);
    EXPECT_EQ(view->overlay_path, nullptr);
    expect_same_point(view->view_to_pic(160, 128), grabbed);
    expect_same_point(view_pivot, {138, 128});
    tools->pivot_rotate_up(160, 128, 0);
    EXPECT_EQ(view_pivot_drag, 0);
    expect_same_point(view_pivot, {160, 128});
    // A key-up outside a drag unsets the pivot; inside a drag it stays.
    view_pivot_drag = 1;
    reset_view_pivot_outside_drag();
    EXPECT_EQ(view_pivot.x, 160);
    view_pivot_drag = 0;
    reset_view_pivot_outside_drag();
    EXPECT_GT(view_pivot.x, 10000);
}

TEST_F(TiltNavigation, PivotDragWithAltTurnsAndZoomsAboutThePivot)
{
    struct Case {
        bool mirrored;
        double turn_sign;
    } cases[] = {{false, -1}, {true, 1}};
    for (const Case& c : cases) {
        view->set_view(128, 128, 1, 0);
        view->mirror_h = c.mirrored ? 1 : 0;
        view_pivot = {100, 100};
        const Pos2d fixed = view->view_to_pic(100, 100);
        tools->pivot_rotate_down(160, 100, 0);
        EXPECT_EQ(view_pivot_at_centre, 0);
        hold(18, true);
        tools->pivot_rotate_move(100, 160, 0);  // a quarter turn, same distance
        ASSERT_NE(view->overlay_path, nullptr);
        EXPECT_EQ(view->overlay_path->sub_paths.size(), 1);
        EXPECT_NEAR(angle_gap(view->angle, c.turn_sign * tilt_pi / 2), 0, 1e-9);
        EXPECT_NEAR(view->get_zoom(), 1, 1e-12);
        expect_same_point(view->view_to_pic(100, 100), fixed);
        tools->pivot_rotate_move(100, 220, 0);  // twice the distance
        EXPECT_NEAR(view->get_zoom(), 2, 1e-12);
        expect_same_point(view->view_to_pic(100, 100), fixed);
        tools->pivot_rotate_up(100, 220, 0);
        hold(18, false);
        EXPECT_EQ(view->overlay_path, nullptr);
        expect_same_point(view->view_to_pic(100, 100), fixed);
    }
}

TEST_F(TiltNavigation, MultiTouchHand)
{
    multitouch_hand_tool = true;
    view_pivot = {100, 100};
    hold(32, true);
    tools->hand_down(160, 100, 0);
    tools->hand_move(100, 160, 0);
    EXPECT_NEAR(angle_gap(view->angle, -tilt_pi / 2), 0, 1e-9);
    tools->hand_up(100, 160, 0);
    expect_same_point(view_pivot, {100, 160});
    hold(32, false);
    // A release without Space unsets the pivot; without Space the hand pans.
    const double a = view->angle;
    tools->hand_down(120, 120, 0);
    tools->hand_move(130, 125, 0);
    EXPECT_NEAR(view->angle, a, 1e-12);
    tools->hand_up(130, 125, 0);
    EXPECT_GT(view_pivot.x, 10000);
    EXPECT_EQ(view->fast_draw, 0);
}

}  // namespace
}  // namespace paint
