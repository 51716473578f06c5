// The navigation drags and the move tool on a 256 x 256 view at zoom 1,
// with message times on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "image/object/image_object.h"
#include "tools/tools_fixture.h"

namespace paint {
namespace {

using namespace tools_fixture;
constexpr double pi = std::numbers::pi;

class Navigation : public tools_test {
protected:
    Navigation() { open(); }
    // Angle modulo a full turn, in [0, 2 pi).
    static double turn(double a)
    {
        a = std::fmod(a, 2 * pi);
        return a < 0 ? a + 2 * pi : a;
    }
};

TEST_F(Navigation, ZoomDragFromTheCentreNeverZooms)
{
    message_now();
    tools->zoom_down(128, 128, 0);
    for (int x : {160, 200, 240}) {
        message_now();
        tools->zoom_move(x, 128, 0);
    }
    EXPECT_EQ(view->get_zoom(), 1);
    // From elsewhere it zooms by the distance ratio; a lagging event is skipped.
    message_now();
    tools->zoom_down(160, 128, 0);
    message_now();
    tools->zoom_move(192, 128, 0);
    EXPECT_DOUBLE_EQ(view->get_zoom(), 2);
    message_now(100);
    tools->zoom_move(224, 128, 0);
    EXPECT_DOUBLE_EQ(view->get_zoom(), 2);
}

TEST_F(Navigation, ZoomRectangle)
{
    const Pos2d c{view->center_x, view->center_y};
    tools->zoom_rect_down(40, 100, 0);
    tools->zoom_rect_move(200, 100, 0);
    ui.screen().advance(500);
    tools->zoom_rect_up(200, 100, 0);
    EXPECT_EQ(view->get_zoom(), 1);
    EXPECT_EQ(view->center_x, c.x);
    EXPECT_EQ(view->popup_shown, 0);
    // A click zooms in one step of the list at the pointer.
    const Pos2d under = view->view_to_pic(60, 70);
    tools->zoom_rect_down(60, 70, 0);
    tools->zoom_rect_up(60, 70, 0);
    EXPECT_EQ(view->get_zoom(), 2);
    const Pos2d after = view->pic_to_view(under.x, under.y);
    EXPECT_NEAR(after.x, 60, 1);
    EXPECT_NEAR(after.y, 70, 1);
    // A real rectangle fills the view.
    tools->zoom_rect_down(100, 100, 0);
    tools->zoom_rect_move(164, 132, 0);
    ui.screen().advance(500);
    tools->zoom_rect_up(164, 132, 0);
    EXPECT_NEAR(view->get_zoom(), 8, 1e-9);
}

TEST_F(Navigation, ShiftRotatesInQuarterTurns)
{
    key_state[key_state_shift] = 1;
    for (int direction : {1, -1}) {
        view->set_angle(0, false);
        message_now();
        tools->rotate_down(228, 128, 0);
        std::vector<double> seen;
        // Steps of 20 degrees around the centre, 180 degrees in all.
        for (int i = 1; i <= 9; ++i) {
            const double a = direction * i * pi / 9;
            message_now();
            tools->rotate_move(int(std::lround(128 + 100 * std::cos(a))), int(std::lround(128 + 100 * std::sin(a))), 0);
            const double q = turn(view->angle) / (pi / 2);
            EXPECT_NEAR(q, std::round(q), 1e-6) << direction << " " << i;
            seen.push_back(turn(view->angle));
        }
        // Each change is one quarter; the sweep carries over between events,
        // so half a turn of the pointer (snapping half a quarter early)
        // turns three quarters, the other way round for the other direction.
        double previous = 0;
        for (double a : seen) {
            const double step = std::min(turn(a - previous), 2 * pi - turn(a - previous));
            EXPECT_TRUE(std::fabs(step) < 1e-6 || std::fabs(step - pi / 2) < 1e-6) << step;
            previous = a;
        }
        EXPECT_NEAR(turn(view->angle), direction == 1 ? pi / 2 : 3 * pi / 2, 1e-6) << direction;
        tools->rotate_up(int(128 + 100 * std::cos(direction * pi)), 128, 0);
    }
    key_state[key_state_shift] = 0;
    // A click without travel resets the angle.
    view->set_angle(1, false);
    message_now();
    tools->rotate_down(200, 40, 0);
    tools->rotate_up(200, 40, 0);
    EXPECT_EQ(view->angle, 0);
    EXPECT_EQ(view->fast_draw, 0);
}

TEST_F(Navigation, RotateToLine)
{
    // A slanted drag stands upright with the press point kept in place.
    const Pos2d press{60, 50}, release{120, 200};
    const Pos2d p = view->view_to_pic(press.x, press.y);
    const Pos2d r = view->view_to_pic(release.x, release.y);
    tools->rotate_to_line_down(int(press.x), int(press.y), 0);
    tools->rotate_to_line_up(int(release.x), int(release.y), 0);
    const Pos2d a = view->pic_to_view(p.x, p.y), b = view->pic_to_view(r.x, r.y);
    EXPECT_NEAR(a.x, press.x, 1e-6);
    EXPECT_NEAR(a.y, press.y, 1e-6);
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_LT(a.y, b.y);
    // A short drag resets the rotation, the clicked point still.
    const Pos2d q = view->view_to_pic(90, 90);
    tools->rotate_to_line_down(90, 90, 0);
    tools->rotate_to_line_up(92, 93, 0);
    EXPECT_EQ(view->angle, 0);
    const Pos2d still = view->pic_to_view(q.x, q.y);
    EXPECT_NEAR(still.x, 90, 1e-6);
    EXPECT_NEAR(still.y, 90, 1e-6);
}

TEST_F(Navigation, HandPansRotatesOrZooms)
{
    enum result { pans, rotates, zooms };
    struct row {
        bool space_at_press, alt_at_press, space, alt, muhenkan;
        result want;
    } rows[] = {
        {false, false, false, false, false, pans},   {true, false, true, false, false, pans},
        {false, false, false, true, false, rotates}, {false, false, false, false, true, zooms},
        {false, false, false, true, true, rotates},  {true, false, true, true, true, zooms},
        {false, true, false, true, false, rotates},  {false, true, false, true, true, zooms},
        {false, false, true, true, false, pans},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(int(&r - rows));
        view->set_view(128, 128, 1, 0);
        platform::set_key_state(32, r.space_at_press);
        platform::set_key_state(18, r.alt_at_press);
        message_now();
        tools->hand_down(100, 100, 0);
        platform::set_key_state(32, r.space);
        platform::set_key_state(18, r.alt);
        platform::set_key_state(29, r.muhenkan);
        for (int i = 1; i <= 3; ++i) {
            message_now();
            tools->hand_move(100 + 10 * i, 100 + 10 * i, 0);
        }
        tools->hand_up(130, 130, 0);
        const bool moved = view->center_x != 128 || view->center_y != 128;
        EXPECT_EQ(r.want == rotates, view->angle != 0);
        EXPECT_EQ(r.want == zooms, view->get_zoom() != 1);
        EXPECT_EQ(r.want == pans, moved && view->angle == 0 && view->get_zoom() == 1);
        EXPECT_EQ(view->hand_scrolling, 0);
        platform::clear_key_states();
    }
}

TEST_F(Navigation, MoveFloatsTheSelection)
{
    layer()->visible = 0;
    view->stroke_tool = tool_move;
    tools->move_down(10, 10, 0);
    EXPECT_EQ(view->stroke_tool, 0);
    EXPECT_EQ(pic->float_object, nullptr);
    EXPECT_TRUE(pic->commands.empty());

    layer()->visible = 1;
    view->set_view(128, 128, 2, 0);
    view->stroke_tool = tool_move;
    tools->move_down(10, 10, 0);
    ASSERT_NE(pic->float_object, nullptr);
    EXPECT_EQ(pic->commands.back(), command_move);
    EXPECT_EQ(view->popup_shown, 1);
    tools->move_move(17, 13, 0);  // picture delta (3.5, 1.5)
    EXPECT_EQ(pic->float_object->x, 3);
    EXPECT_EQ(pic->float_object->y, 1);
    EXPECT_EQ(pic->commands.back(), 0);
}

}  // namespace
}  // namespace paint
