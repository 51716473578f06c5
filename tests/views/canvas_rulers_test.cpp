// The canvas view's rulers and symmetry modes on a 256 x 256 picture shown
// in a 256 x 256 view at zoom 1, so view points are picture points: turning
// the ruler on and off, placing each ruler type, the hover previews, the
// quarter turn, the right-button drags, the presets, the ui modes and the
// routes a held press keeps.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "foundation/command_ids.h"
#include "foundation/settings/config_file.h"
#include "image/path/path.h"
#include "image/vector/pen_points.h"
#include "image/path/sub_path.h"
#include "tools/perspective_grid.h"
#include "views/canvas_fixture.h"

namespace ruler_tests {

using canvas_fixture::canvas_test;
using paint::Pos2d;

// Far above the rounding error of doubles at coordinates of a few hundred, which is around 1e-13,
// and far below a pixel.
constexpr double tolerance = 1e-9;
constexpr int right = 3;  // the harness numbers buttons 1 left, 2 middle, 3 right

// Keeps the messages in the order they arrive. The picture is given a plain pointer to it, so a
// log on the stack must be removed from the picture before it goes out of scope.
struct message_log : paint::PicListener {
    message_log() : paint::PicListener("log") {}
    std::vector<std::string> messages;
    void on_message(AnsiString text) override { messages.push_back(text.c_str()); }
};

class Rulers : public canvas_test {
protected:
    // The windows get their size first and the pending messages are run, so that the view is
    // centred on (128, 128) against its final 256 x 256 area. Zoom 1 and angle 0 then make the two
    // coordinate systems coincide.
    void SetUp() override
    {
        open(256, 256);
        control()->Parent()->SetBounds(0, 0, 256, 256);
        control()->SetBounds(0, 0, 256, 256);
        ui.run_pending();
        view()->set_view(128, 128, 1, 0);
        ui.run_pending();
        tool(paint::tool_brush);
    }
    // The type is a global that outlives the fixture, so it is put back here even when a test
    // stops at a failed assertion.
    void TearDown() override { paint::ruler_type = 1; }

    // The ruler of this type, shown.
    void ruler(int type)
    {
        // Set before the toggle, because the toggle hands the current type to the engine. With a
        // ruler already shown there is no toggle, so going from ruler(4) to ruler(6) changes only
        // the global, and the drag that follows is what brings the engine to 6.
        paint::ruler_type = type;
        if (!pic->ruler_shown)
            paint::toggle_ruler(pic.get());
    }
    // Exactly these modifiers are held ("", "shift", "ctrl", "alt", "space").
    static void hold(const std::string& keys)
    {
        // All four entries are written on each call, so no modifier survives from an earlier one.
        // This changes only the key table and sends no key message to the view.
        key_state[key_state_shift] = keys == "shift";
        key_state[key_state_ctrl] = keys == "ctrl";
        key_state[key_state_alt] = keys == "alt";
        key_state[key_state_space] = keys == "space";
    }
    // Shift stays down until after the release. The coordinates are cut to whole pixels, and the
    // drag passes through the midpoint: {40, 40} to {200, 120} goes by way of (120, 80).
    void shift_drag(Pos2d a, Pos2d b)
    {
        hold("shift");
        press(int(a.x), int(a.y));
        drag(int((a.x + b.x) / 2), int((a.y + b.y) / 2));
        drag(int(b.x), int(b.y));
        release(int(b.x), int(b.y));
        hold("");
    }
    void click(int x, int y, const std::string& keys = "")
    {
        hold(keys);
        press(x, y);
        release(x, y);
        hold("");
    }
    // With no button pressed, the harness's drag is a plain pointer move.
    void hover(int x, int y) { drag(x, y); }

    // Fetched anew on each call, as placing or previewing a ruler may replace the path. A pointer
    // kept across such a step could be stale.
    paint::SubPath* ruler_path() { return pic->guide_subpath; }
    // The index isn't checked here, so tests assert the number of items first.
    static Pos2d node(const paint::SubPath* s, int i) { return s->items[i]->anchor; }
    Pos2d engine_p1() const { return {engine.ruler_x1, engine.ruler_y1}; }
    Pos2d engine_p2() const { return {engine.ruler_x2, engine.ruler_y2}; }
    // Counts the pixels of the bottom layer whose red has left 255. That suits dark paint on a
    // white layer; paint with full red would go uncounted.
    int painted_pixels()
    {
        int n = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                n += paint::get_layer_pixel(pic->layers->at(0), x, y).red != 255;
        return n;
    }

    // Packed as a COLORREF so that it compares directly with RGB().
    static COLORREF select_colour()
    {
        const Rgb c = paint::get_select_color_bytes();
        return RGB(c.r, c.g, c.b);
    }
    static COLORREF back_colour()
    {
        const Rgb c = paint::get_back_color_bytes();
        return RGB(c.r, c.g, c.b);
    }

    paint::ColorMgr colours;
    paint::BrushEngine engine;
};

// The argument is evaluated once, into p_, so it may be a call. The do and while (0) make the
// macro a single statement that takes its own semicolon.
#define EXPECT_POS(actual, ex, ey)              \
    do {                                        \
        const Pos2d p_ = (actual);              \
        EXPECT_NEAR(p_.x, (ex), tolerance);     \
        EXPECT_NEAR(p_.y, (ey), tolerance);     \
    } while (0)

// The type is changed between the two toggles to show that the engine takes the current type each
// time, also when the ruler goes off: it ends at 2, not at the 4 it was shown with.
TEST_F(Rulers, ToggleTellsTheEngineAndTheListeners)
{
    message_log log;
    pic->add_listener(&log);
    paint::ruler_type = 4;
    paint::toggle_ruler(pic.get());
    EXPECT_TRUE(pic->ruler_shown);
    EXPECT_EQ(engine.ruler_mode, 4);
    // Puts something into both overlays, so that finding them empty after the second toggle means
    // the toggle emptied them.
    view()->add_ruler_overlay(new paint::SubPath);
    view()->add_guide_overlay(new paint::SubPath);
    paint::ruler_type = 2;
    paint::toggle_ruler(pic.get());
    EXPECT_FALSE(pic->ruler_shown);
    EXPECT_EQ(engine.ruler_mode, 2);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"ruler_on", "ruler_off"}));
    EXPECT_TRUE(!view()->ruler_path || view()->ruler_path->sub_paths.empty());
    EXPECT_TRUE(!view()->guide_path || view()->guide_path->sub_paths.empty());
    // The checks above are EXPECTs, which carry on after a failure, so this removal is reached
    // before log is destroyed.
    pic->remove_listener(&log);
}

TEST_F(Rulers, TurnedOnAgainThePlacedRulerShows)
{
    ruler(1);
    shift_drag({40, 40}, {200, 120});
    // Ruler pixels (black by default) on the line's middle stretch.
    auto shown_on_line = [&] {
        // Painted first, so the buffer shows the ruler's present state. The line rises 80 over
        // 160, half a pixel of y per x, so x = 100 is looked up at y = 70. Of the 40 columns, more
        // than 30 must be black, which leaves room for rounding.
        view()->paint();
        int n = 0;
        for (int x = 100; x < 140; ++x)
            n += view_fixture::buffer_at(view()->blit_buffer, x, 40 + (x - 40) / 2) == view_fixture::rgb{0, 0, 0};
        return n;
    };
    EXPECT_GT(shown_on_line(), 30);
    paint::toggle_ruler(pic.get());
    // Zero here also proves that the black pixels counted before were the ruler's and nothing
    // else's.
    EXPECT_EQ(shown_on_line(), 0);
    paint::toggle_ruler(pic.get());
    EXPECT_GT(shown_on_line(), 30);
    // It still guides the brush as it shows.
    EXPECT_POS(engine_p1(), 40, 40);
    EXPECT_POS(engine_p2(), 200, 120);
}

TEST_F(Rulers, ShiftPressesPlaceTheRulerOthersReachTheTools)
{
    for (int type = 1; type <= 9; ++type)
        for (bool shift : {false, true}) {
            SCOPED_TRACE("type " + std::to_string(type) + (shift ? " with Shift" : " plain"));
            ruler(type);
            // A perspective grid that has its first point takes plain presses too. Without this,
            // the Shift press of type 7 would leave a click pending and the plain press of type 8
            // would not reach the brush.
            view()->grid_clicks = 0;
            hold(shift ? "shift" : "");
            press(60, 60);
            EXPECT_EQ(view()->route, shift ? paint::press_route::ruler : paint::press_route::tools);
            EXPECT_EQ(view()->stroke_tool, shift ? 0 : paint::tool_brush);
            release(60, 60);
            // Shift released: the curve ruler's edit ends.
            hold("");
            // Clearing the key table alone tells the view nothing; the key message has to be sent
            // separately.
            view()->key_up(VK_SHIFT);
            EXPECT_EQ(view()->route, paint::press_route::none);
        }
}

TEST_F(Rulers, LineRulerPlacesPaintsAlongAndTurns)
{
    ruler(1);
    shift_drag({40, 40}, {200, 120});
    ASSERT_EQ(pic->guide_path->sub_paths.size(), 1);
    ASSERT_EQ(ruler_path()->items.size(), 2);
    EXPECT_POS(node(ruler_path(), 0), 40, 40);
    EXPECT_POS(node(ruler_path(), 1), 200, 120);
    EXPECT_EQ(engine.ruler_mode, 1);
    EXPECT_POS(engine_p1(), 40, 40);
    EXPECT_POS(engine_p2(), 200, 120);

    // A plain stroke crossing the line paints only on it.
    press(60, 90);
    // Starts below the line and ends above it. The y steps use whole-number division, so i = 6
    // gives (120, 65), where the line is at y = 80, and the last move gives (180, 40).
    for (int i = 1; i <= 12; ++i)
        drag(60 + i * 10, 90 - i * 50 / 12);
    release(180, 40);
    // Without any paint the loop below would pass while checking nothing.
    ASSERT_GT(painted_pixels(), 0);
    const double reach = brush()->size / 2 + 1.5;
    // The distance is the cross product of AB = (160, 80) with the vector from A to the pixel's
    // centre, divided by AB's length. Pixel (40, 40) gives |40 - 80| / 178.9, about 0.22.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (paint::get_layer_pixel(pic->layers->at(0), x, y).red != 255) {
                // distance from the pixel centre to the line through A and B
                const double d = std::abs(80.0 * (x + 0.5 - 40) - 160.0 * (y + 0.5 - 40)) / std::hypot(160.0, 80.0);
                ASSERT_LE(d, reach) << x << "," << y;
            }

    // The command turns B a quarter about A, taking the offset (x, y) to (y, -x). (160, 80)
    // becomes (80, -160), so B lands on (120, -120). The second turn makes the offset (-160, -80)
    // and B (-120, -40). A stays at (40, 40), and B may lie outside the picture.
    view()->view_command(cmd::ruler_change_axis);
    EXPECT_POS(view()->ruler_points[1], 120, -120);
    EXPECT_POS(node(ruler_path(), 1), 120, -120);
    EXPECT_POS(engine_p1(), 40, 40);
    EXPECT_POS(engine_p2(), 120, -120);
    view()->view_command(cmd::ruler_change_axis);
    EXPECT_POS(view()->ruler_points[1], -120, -40);
    EXPECT_POS(engine_p2(), -120, -40);
}

TEST_F(Rulers, CirclesAndEllipsesAreDraggedFromTheCentre)
{
    ruler(4);
    // The drag's offset (30, 40) has length 50, which becomes the radius, with the press as the
    // centre.
    shift_drag({128, 128}, {158, 168});
    ASSERT_EQ(pic->guide_path->sub_paths.size(), 1);
    ASSERT_GT(ruler_path()->items.size(), 0);
    for (const paint::c_path_item* item : ruler_path()->items)
        EXPECT_NEAR(std::hypot(item->anchor.x - 128, item->anchor.y - 128), 50, tolerance);
    EXPECT_EQ(engine.ruler_mode, 4);

    // the ellipse spans the box mirrored about the centre
    ruler(6);
    // The offset (50, 30) gives the half axes, so the box runs from 78 to 178 across and from 98
    // to 158 down.
    shift_drag({128, 128}, {178, 158});
    ASSERT_EQ(pic->guide_path->sub_paths.size(), 1);
    // Start values beyond any coordinate here, so the first item replaces all four.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const paint::c_path_item* item : ruler_path()->items) {
        x0 = std::min(x0, item->anchor.x), x1 = std::max(x1, item->anchor.x);
        y0 = std::min(y0, item->anchor.y), y1 = std::max(y1, item->anchor.y);
    }
    EXPECT_NEAR(x0, 78, tolerance);
    EXPECT_NEAR(x1, 178, tolerance);
    EXPECT_NEAR(y0, 98, tolerance);
    EXPECT_NEAR(y1, 158, tolerance);
    EXPECT_EQ(engine.ruler_mode, 6);
    EXPECT_EQ(view()->ruler_dragging, 0);
}

TEST_F(Rulers, HoverPreviews)
{
    // parallel lines: the line through the pointer
    ruler(2);
    shift_drag({50, 50}, {150, 50});
    // The previewed line keeps the direction and the length of 100 but moves to y = 80. The engine
    // gets the previewed line and not the placed one, so a stroke begun here would run along it.
    hover(100, 80);
    ASSERT_EQ(pic->guide_path->sub_paths.size(), 1);
    EXPECT_POS(node(ruler_path(), 0), 50, 80);
    EXPECT_POS(node(ruler_path(), 1), 150, 80);
    EXPECT_POS(engine_p1(), 50, 80);
    EXPECT_POS(engine_p2(), 150, 80);

    // A and B a hair apart give no direction: the preview stays
    view()->ruler_points[1] = Pos2d(50 + 1e-170, 50);
    hover(120, 90);
    EXPECT_POS(node(ruler_path(), 0), 50, 80);

    // concentric circles: one circle through the pointer
    ruler(9);
    // A click without a drag is enough, since this ruler needs only a centre; the radius comes
    // from the pointer, here 178 - 128 = 50.
    click(128, 128, "shift");
    hover(178, 128);
    ASSERT_EQ(pic->guide_path->sub_paths.size(), 1);
    ASSERT_GT(ruler_path()->items.size(), 0);
    for (const paint::c_path_item* item : ruler_path()->items)
        EXPECT_NEAR(std::hypot(item->anchor.x - 128, item->anchor.y - 128), 50, tolerance);
    // The engine is given the single previewed circle as mode 4, the mode of the circle ruler,
    // though the ruler's own type is 9.
    EXPECT_EQ(engine.ruler_mode, 4);
}

TEST_F(Rulers, RadialPreviewEndsPastTheEdge)
{
    ruler(3);
    click(100, 100, "shift");
    EXPECT_EQ(engine.ruler_mode, 3);
    struct Case {
        int x, y;
        double end_x, end_y;
    };
    // The far end is the first whole multiple of the offset from centre to pointer that leaves the
    // picture. An offset of 10 gives 260, as 250 is still inside; one of -40 gives -20, as 20 is
    // still inside. With the pointer on the centre there is no direction and both ends stay there.
    for (const Case& c : {Case{110, 100, 260, 100}, Case{100, 100, 100, 100}, Case{100, 60, 100, -20}}) {
        hover(c.x, c.y);
        ASSERT_EQ(ruler_path()->items.size(), 2);
        EXPECT_POS(node(ruler_path(), 0), 100, 100);
        EXPECT_POS(node(ruler_path(), 1), c.end_x, c.end_y);
    }
    // The centre placed at another zoom: the pointer lies a hair from it.
    view()->ruler_points[0] = Pos2d(100 - 1e-6, 100);
    hover(100, 100);
    const Pos2d end = node(ruler_path(), 1);
    // An offset of 1e-6 needs some 156 million multiples to pass 256. The end overshoots by no
    // more than one offset, and the bound allows two to leave room for rounding.
    EXPECT_GT(end.x, 256);
    EXPECT_LT(end.x, 256 + 2e-6);
    EXPECT_NEAR(end.y, 100, tolerance);
}

TEST_F(Rulers, PerspectiveGridsTakeFourClicks)
{
    // Only the first click needs Shift. Once a grid is begun, plain and Shift clicks both add
    // points, and the fourth completes it and sets the count back to 0.
    for (int type : {7, 8}) {
        SCOPED_TRACE(type);
        ruler(type);
        click(128, 30, "shift");
        click(40, 200);
        click(216, 200, "shift");  // Shift does not restart the grid
        EXPECT_EQ(view()->grid_clicks, 3);
        click(type == 7 ? 100 : 200, type == 7 ? 120 : 100);
        EXPECT_EQ(view()->grid_clicks, 0);
        // Fetched after the fourth click, as the grid is looked up for each type anew.
        auto* grid = dynamic_cast<paint::Grid*>(pic->grid.get());
        ASSERT_NE(grid, nullptr);
        const int lines = grid->drawn_lines->sub_paths.size();
        ASSERT_GT(lines, 0);
        // The view's overlay holds exactly the drawn lines, while the picture's guide path may
        // hold more.
        EXPECT_EQ(view()->ruler_path->sub_paths.size(), lines);
        EXPECT_GE(pic->guide_path->sub_paths.size(), lines);

        hover(120, 150);
        // The engine knows a grid only as one straight line at a time, hence mode 1 for both
        // types.
        EXPECT_EQ(engine.ruler_mode, 1);
        // the engine's line is the selected family's nearest line
        double best = 1e300, chosen = -1;
        for (const auto& line : grid->families[grid->selected_family]->lines) {
            // The cast is unchecked, so the lines of the selected family must all be c_grid_sline.
            // The endpoints are compared exactly because the engine is expected to hold the line's
            // own values.
            const auto* s = static_cast<const paint::c_grid_sline*>(line.get());
            const double d = line->distance(Pos2d(120, 150));
            if (d < best)
                best = d;
            if (s->a.x == engine.ruler_x1 && s->a.y == engine.ruler_y1 && s->b.x == engine.ruler_x2 &&
                s->b.y == engine.ruler_y2)
                chosen = d;
        }
        // If no line matched, chosen is still -1, which no distance equals. Both values come from
        // the same calculation, so exact equality holds.
        EXPECT_EQ(chosen, best);

        const int family = grid->selected_family;
        view()->view_command(cmd::ruler_change_axis);
        // Steps to the next family and wraps from the last to the first.
        EXPECT_EQ(grid->selected_family, (family + 1) % int(grid->families.size()));
    }
}

TEST_F(Rulers, RightDragsTurnMoveAndScaleTheLine)
{
    // One factor of 1 / 0.99 per pixel of the 70 dragged, about 2.02 in all, so B ends near x =
    // 302. It is multiplied up in a loop rather than raised to a power, so that rounding stays
    // close to that of a step-by-step drag.
    const double grow = [] {
        double f = 1;
        for (int i = 0; i < 70; ++i)
            f *= 1 / 0.99;
        return f;
    }();
    // The opposite direction: 0.99 seventy times is about 0.495, which puts B near x = 149.5.
    const double shrink = [] {
        double f = 1;
        for (int i = 0; i < 70; ++i)
            f *= 0.99;
        return f;
    }();
    struct Case {
        const char* name;
        int type;
        const char* keys;
        int dx, dy;
        Pos2d node0, node1;
    };
    // Turning goes by half a degree a pixel: 180 down is 90 degrees and takes B from the right of
    // A to below it. Scaling changes B alone, and moving shifts both ends. The last three rows
    // expect the line untouched, because those drags act only on type 1.
    const Case cases[] = {
        {"Alt, 180 down", 1, "alt", 0, 180, {100, 100}, {100, 200}},
        {"Ctrl, 70 down", 1, "ctrl", 0, 70, {100, 100}, {100 + 100 * grow, 100}},
        {"Ctrl, 70 up", 1, "ctrl", 0, -70, {100, 100}, {100 + 100 * shrink, 100}},
        {"Space, by (30, 20)", 1, "space", 30, 20, {130, 120}, {230, 120}},
        {"parallel, Alt", 2, "alt", 0, 100, {100, 100}, {200, 100}},
        {"radial, Space", 3, "space", 30, 20, {100, 100}, {200, 100}},
        {"concentric, Ctrl", 9, "ctrl", 0, 70, {100, 100}, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes back to type 1 and places the line afresh, so no case starts from the result of the
        // one before.
        ruler(1);
        shift_drag({100, 100}, {200, 100});
        // Changed without a toggle or a new drag, so the two-node line stays in place and any
        // effect on it can be seen.
        paint::ruler_type = c.type;
        hold(c.keys);
        press(100, 100, right);
        // through the view, as positions past the control's edge count too
        for (int i = 1; i <= 10; ++i)
            view()->right_move(100 + c.dx * i / 10, 100 + c.dy * i / 10, 0);
        release(100 + c.dx, 100 + c.dy, right);
        hold("");
        EXPECT_EQ(view()->stroke_tool, 0);
        ASSERT_EQ(ruler_path()->items.size(), 2);
        EXPECT_POS(node(ruler_path(), 0), c.node0.x, c.node0.y);
        EXPECT_POS(node(ruler_path(), 1), c.node1.x, c.node1.y);
        if (c.type == 1) {
            EXPECT_POS(engine_p1(), c.node0.x, c.node0.y);
            EXPECT_POS(engine_p2(), c.node1.x, c.node1.y);
        }
    }
}

TEST_F(Rulers, ARulerRebuiltMidDragIsLeftAlone)
{
    ruler(1);
    shift_drag({100, 100}, {200, 100});
    for (const char* keys : {"alt", "ctrl"}) {
        hold(keys);
        press(100, 100, right);
        // A third node in the middle of the drag stands for a ruler rebuilt by something else. The
        // drag began with two nodes, and moving on as if they were unchanged would overwrite a
        // path it no longer knows.
        ruler_path()->add_item(Pos2d(0, 0), Pos2d(0, 0), Pos2d(0, 0), 4095, 2);
        view()->right_move(100, 150, 0);
        release(100, 150, right);
        hold("");
        EXPECT_POS(node(ruler_path(), 1), 200, 100);
        // Takes the added node out again, so the pass with Ctrl also starts from two.
        ruler_path()->items.take(2);
    }
}

TEST_F(Rulers, APlainRightDragAfterATurnPicksColours)
{
    ruler(1);
    shift_drag({100, 100}, {200, 100});
    hold("alt");
    press(100, 100, right);
    view()->right_move(100, 160, 0);
    release(100, 160, right);
    hold("");
    // Copied by value after the turn, so the second drag can be compared with it. That drag covers
    // 100 pixels and would swing B well away if the turn were still in force.
    const Pos2d turned = node(ruler_path(), 1);
    paint::spuit_target = 1;
    // A colour that occurs nowhere in the picture, so reading white at the end shows that a pick
    // took place.
    paint::set_select_color(RGB(1, 2, 3));
    ui.screen().advance(1000);  // not a double click
    press(100, 100, right);
    drag(100, 200);
    release(100, 200, right);
    EXPECT_POS(node(ruler_path(), 1), turned.x, turned.y);
    EXPECT_EQ(select_colour(), RGB(255, 255, 255));
}

TEST_F(Rulers, PresetsAreStoredUnderFourKeys)
{
    paint::c_config_file* file = get_main_config();
    ASSERT_NE(file, nullptr);
    // Fractions, a negative value and a point outside the picture must all come back exactly.
    view()->ruler_points[0] = Pos2d(12.5, -3);
    view()->ruler_points[1] = Pos2d(300, 4.25);
    view()->view_command(cmd::save_vanishing_point3);  // save 3
    EXPECT_EQ(file->get_double("vp3_p1.x", 0), 12.5);
    EXPECT_EQ(file->get_double("vp3_p1.y", 0), -3);
    EXPECT_EQ(file->get_double("vp3_p2.x", 0), 300);
    EXPECT_EQ(file->get_double("vp3_p2.y", 0), 4.25);

    view()->view_command(cmd::load_vanishing_point3);  // load 3
    // Writing ruler_points directly tells the engine nothing, so this value can only have come
    // through the load.
    EXPECT_POS(engine_p2(), 300, 4.25);
    view()->view_command(cmd::load_vanishing_point5);  // load 5: never saved
    // A preset that was never saved loads as zeros rather than leaving the points of the last one,
    // and the engine follows.
    EXPECT_POS(view()->ruler_points[0], 0, 0);
    EXPECT_POS(view()->ruler_points[1], 0, 0);
    EXPECT_POS(engine_p1(), 0, 0);
    EXPECT_POS(engine_p2(), 0, 0);

    for (const char* bad : {"nan", "inf", "abc", "-inf", "1e999"}) {
        SCOPED_TRACE(bad);
        for (const char* key : {"vp4_p1.x", "vp4_p1.y", "vp4_p2.x", "vp4_p2.y"})
            file->set_string(key, bad);
        // Set away from zero in each round, so that the zeros afterwards come from the load. Text
        // that is no number, isn't finite or overflows a double, like 1e999, must read as 0, since
        // a ruler point has to be finite.
        view()->ruler_points[0] = Pos2d(7, 7);
        view()->view_command(cmd::load_vanishing_point4);
        EXPECT_POS(view()->ruler_points[0], 0, 0);
        EXPECT_POS(engine_p2(), 0, 0);
    }
}

// ---- ui modes ----

TEST_F(Rulers, RotationCentreMode)
{
    view()->view_command(cmd::rotational_symmetry);
    EXPECT_EQ(view()->ui_mode, &view()->rot_center_mode);
    EXPECT_NE(holder->mode_hint(), "");
    press(30, 40);
    EXPECT_EQ(view()->stroke_tool, 0);  // no tool got the press
    drag(50, 60);
    release(50, 60);
    EXPECT_EQ(view()->ui_mode, nullptr);
    EXPECT_EQ(painted_pixels(), 0);
    // The centre is where the button was released, not where it was pressed.
    EXPECT_NEAR(view()->rot_center_x, 50, tolerance);
    EXPECT_NEAR(view()->rot_center_y, 60, tolerance);

    view()->view_command(cmd::rotational_symmetry);
    // A right press ends the mode too, but puts the centre back to the middle of the picture
    // whatever point it hits.
    press(10, 10, right);
    release(10, 10, right);
    EXPECT_EQ(view()->ui_mode, nullptr);
    EXPECT_EQ(view()->rot_center_x, 128);
    EXPECT_EQ(view()->rot_center_y, 128);
}

TEST_F(Rulers, MirrorAxisMode)
{
    const double pi = std::numbers::pi;
    struct Case {
        int x, y;
        double angle;
    };
    // The angle is measured from straight down and grows towards the right, as atan2(dx, dy) does:
    // a drag right gives atan2(50, 0) = pi / 2, and one straight up gives pi, not -pi. The last
    // row must stay last, because the click after the loop expects its pi / 4 to be kept.
    for (const Case& c : {Case{100, 150, 0}, Case{150, 100, pi / 2}, Case{50, 100, -pi / 2}, Case{100, 50, pi},
                          Case{150, 150, pi / 4}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        view()->view_command(cmd::mirror_symmetry);
        press(100, 100);
        drag(c.x, c.y);
        release(c.x, c.y);
        EXPECT_EQ(view()->ui_mode, nullptr);
        EXPECT_POS(view()->mirror_mode.axis_point, 100, 100);
        EXPECT_NEAR(view()->mirror_mode.axis_angle, c.angle, tolerance);
    }
    // a click moves the point and keeps the angle
    view()->view_command(cmd::mirror_symmetry);
    // Press and release at one point give no direction to take an angle from.
    click(20, 30);
    EXPECT_POS(view()->mirror_mode.axis_point, 20, 30);
    EXPECT_NEAR(view()->mirror_mode.axis_angle, pi / 4, tolerance);

    view()->view_command(cmd::mirror_symmetry);
    press(5, 5, right);
    release(5, 5, right);
    // The right press resets the axis to the upright line through the middle of the picture.
    EXPECT_POS(view()->mirror_mode.axis_point, 128, 0);
    EXPECT_EQ(view()->mirror_mode.axis_angle, 0);
    EXPECT_EQ(view()->ui_mode, nullptr);
}

TEST_F(Rulers, CursorCommandsTakeThePointerPoint)
{
    // The commands take no press of their own, so the pointer has to be placed beforehand.
    hover(70, 90);
    view()->view_command(cmd::rotational_symmetry_centre_at_cursor);
    EXPECT_NEAR(view()->rot_center_x, 70, tolerance);
    EXPECT_NEAR(view()->rot_center_y, 90, tolerance);
    view()->view_command(cmd::mirror_symmetry_axis_at_cursor);
    EXPECT_POS(view()->mirror_mode.axis_point, 70, 90);
    EXPECT_EQ(view()->mirror_mode.axis_angle, 0);
    view()->set_angle(0.3, false);
    view()->view_command(cmd::mirror_symmetry_axis_at_cursor);
    // In a view turned by 0.3 the axis gets the opposite angle in the picture, which keeps it
    // upright on the screen.
    EXPECT_NEAR(view()->mirror_mode.axis_angle, -0.3, tolerance);
}

// ---- a press keeps its route ----

TEST_F(Rulers, RulerToggledDuringItsDragLetsTheNextStrokeRun)
{
    ruler(1);
    hold("shift");
    press(40, 40);
    drag(100, 100);
    // The press began on the ruler route and keeps it, so its release still has to end the drag
    // although the ruler is gone by then.
    view()->view_command(cmd::ruler);  // Ctrl+R: the ruler goes off
    release(100, 100);
    hold("");
    EXPECT_EQ(view()->ruler_dragging, 0);
    const int undo = pic->undo_list.size();
    press(60, 200);
    for (int x = 70; x <= 200; x += 10)
        drag(x, 200);
    release(200, 200);
    // Exactly one undo entry: the stroke was neither lost nor split, and the ruler drag before it
    // added none after the count was taken.
    EXPECT_EQ(pic->undo_list.size(), undo + 1);
    EXPECT_EQ(view()->freehand_active, 0);
    EXPECT_NE(paint::get_layer_pixel(pic->layers->at(0), 130, 200).red, 255);
    press(60, 20);
    EXPECT_EQ(view()->stroke_tool, paint::tool_brush);
    release(60, 20);
}

TEST_F(Rulers, AModeSetDuringAStrokeTakesTheNextPress)
{
    const int undo = pic->undo_list.size();
    press(20, 200);
    drag(60, 200);
    // Sets the mode while the brush holds the press. The drag and release that follow still belong
    // to the stroke, and the mode waits unused until the next press.
    view()->view_command(cmd::rotational_symmetry);
    drag(100, 200);
    release(100, 200);
    EXPECT_EQ(view()->freehand_active, 0);
    EXPECT_EQ(pic->undo_list.size(), undo + 1);
    EXPECT_EQ(view()->ui_mode, &view()->rot_center_mode);
    click(30, 40);
    // The centre comes from the click at (30, 40), not from the stroke's release at (100, 200).
    EXPECT_NEAR(view()->rot_center_x, 30, tolerance);
    EXPECT_EQ(view()->ui_mode, nullptr);
}

TEST_F(Rulers, ARightPressDuringAToolDragStartsNoRulerDrag)
{
    ruler(1);
    shift_drag({100, 100}, {200, 100});
    tool(paint::tool_zoom_rectangle);
    const double zoom = view()->zoom;
    press(40, 40);
    drag(90, 90);
    hold("ctrl");
    // Ctrl with the right button would normally begin scaling the line. Here the zoom rectangle
    // already owns the press, so it must stay the owner through both right-button calls.
    view()->right_down(60, 60, 0);
    EXPECT_EQ(view()->stroke_tool, paint::tool_zoom_rectangle);
    view()->right_up(60, 60, 0);
    hold("");
    release(90, 90);
    // The rectangle still completes on its own release, which shows that the right button did not
    // cancel it.
    EXPECT_NE(view()->zoom, zoom);
    EXPECT_POS(node(ruler_path(), 1), 200, 100);
}

// ---- pen hover ----

class PenHover : public Rulers {
protected:
    // Lays eleven evenly spaced points, both ends included. The layer owns the stroke, and the
    // returned pointer stays good while the layer keeps it, since moving a unique_ptr does not
    // move what it points to.
    paint::c_pen_points* add_stroke(paint::Layer* layer, double x0, double y0, double x1, double y1)
    {
        auto stroke = std::make_unique<paint::c_pen_points>();
        for (int i = 0; i <= 10; ++i)
            stroke->add_point(x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10, 4096, 0);
        paint::c_pen_points* raw = stroke.get();
        layer->strokes.push_back(std::move(stroke));
        return raw;
    }
    // How many render tiles are marked after a hover.
    int dirty_after_hover(int x, int y)
    {
        // The marks are cleared first, so the sum counts only what this one pen packet makes the
        // view redraw.
        for (paint::screen_tile& t : view()->tiles)
            t.dirty = 0;
        view()->pen_packet(x, y, 0);
        int n = 0;
        for (const paint::screen_tile& t : view()->tiles)
            n += t.dirty;
        return n;
    }
};

TEST_F(PenHover, TraceShapesHighlightTheNearestStroke)
{
    paint::Layer* layer = pic->layers->at(0);
    paint::c_pen_points* top = add_stroke(layer, 20, 30, 230, 30);
    paint::c_pen_points* bottom = add_stroke(layer, 20, 200, 230, 200);
    tool(paint::tool_shape);
    paint::shape_mode = 9;
    // (100, 40) lies 10 from the upper stroke and 160 from the lower. The later point (100, 190)
    // turns this round, with 10 to the lower one.
    EXPECT_GT(dirty_after_hover(100, 40), 0);
    EXPECT_EQ(view()->highlighted_object, top);
    // the same stroke again: nothing to redraw
    EXPECT_EQ(dirty_after_hover(120, 50), 0);
    // Shift holds the highlight
    hold("shift");
    // The pointer is now nearest the lower stroke, so only Shift keeps the upper one highlighted.
    EXPECT_EQ(dirty_after_hover(100, 190), 0);
    EXPECT_EQ(view()->highlighted_object, top);
    hold("");
    EXPECT_GT(dirty_after_hover(100, 190), 0);
    EXPECT_EQ(view()->highlighted_object, bottom);
    // any other tool clears it
    tool(paint::tool_brush);
    // Losing the highlight has to mark tiles as well, or the old one would stay on the screen.
    EXPECT_GT(dirty_after_hover(100, 190), 0);
    EXPECT_EQ(view()->highlighted_object, nullptr);
    // shape_mode is a global the fixture does not restore, so the test puts it back itself.
    paint::shape_mode = 1;
}

TEST_F(PenHover, CurveModeHoverBendsThePendingSegment)
{
    paint::tool_data->brush_sub_mode = 4;
    // Two clicks leave a segment between two nodes that is still being worked on.
    click(50, 100);
    click(150, 100);
    ASSERT_NE(pic->work_subpath, nullptr);
    ASSERT_GE(pic->work_subpath->items.size(), 2);
    // A copy of the first node's outgoing handle, taken before the hover moves it. Either
    // coordinate changing is enough to show the bend.
    const Pos2d before = pic->work_subpath->items[0]->out;
    hover(100, 180);
    const Pos2d after = pic->work_subpath->items[0]->out;
    EXPECT_TRUE(before.x != after.x || before.y != after.y);
    // Sent while the curve mode is still set, so the pending path is dealt with before the sub
    // mode goes back to 1.
    view()->key_down(VK_RETURN);
    paint::tool_data->brush_sub_mode = 1;
}

TEST_F(PenHover, ThePenSwitchesTheTool)
{
    struct Case {
        const char* name;
        short selected;
        bool inverted;
        int brush_type, altitude;
        short effective;
    };
    // The last two rows sit on either side of the limit: altitude 651 erases and 650 paints. For
    // type 201 the altitude decides both ways, so the tilted pen paints even with the eraser
    // selected.
    const Case cases[] = {
        {"eraser end over the brush", paint::tool_brush, true, 0, 0, paint::tool_eraser},
        {"eraser end over the selection brush", paint::tool_selection_brush, true, 0, 0,
            paint::tool_selection_eraser},
        {"pen end again", paint::tool_brush, false, 0, 0, paint::tool_brush},
        {"type 201, pen upright", paint::tool_brush, false, 201, 651, paint::tool_eraser},
        {"type 201, pen tilted", paint::tool_eraser, false, 201, 650, paint::tool_brush},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool(c.selected);
        const int type = brush()->slots[paint::bp_brush_type].i;
        // A brush_type of 0 in a row means that the brush keeps its own type.
        brush()->slots[paint::bp_brush_type].i = c.brush_type ? c.brush_type : type;
        view()->pen_inverted = c.inverted;
        view()->pen_altitude = c.altitude;
        // Setting the fields above changes no tool; the switch happens when a packet arrives.
        view()->pen_packet(100, 100, 0);
        EXPECT_EQ(paint::get_current_tool(), c.effective);
        brush()->slots[paint::bp_brush_type].i = type;
        view()->pen_inverted = 0;
        // A last packet with the pen end down lets the view undo its switch before the next row
        // selects a tool.
        view()->pen_packet(100, 100, 0);
    }
}

}  // namespace ruler_tests
