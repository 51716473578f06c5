// The script functions for canvas views, run as snippets against a real
// canvas: shapes and lines with the current brush, fills and selections,
// the view's state, split strokes and the guards against handles that name
// no canvas and coordinates the engine cannot follow.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/engine/brush_engine.h"
#include "canvas_fixture.h"
#include "foundation/command_ids.h"
#include "foundation/settings/setting_values.h"
#include "platform/backend/headless/headless_backend.h"
#include "script/canvas_api.h"
#include "support/setting_guard.h"
#include "tools/ctools.h"
#include "tools/koma_guide.h"

namespace canvas_script_test {
namespace {

using namespace AngelScript;

// Escape held down, as the user does while a script runs.
void press_escape()
{
    static_cast<platform::headless_backend*>(platform::current_backend())->set_async_key(VK_ESCAPE, true);
}

// Escape pressed and released again before the script looks at the key.
void tap_escape()
{
    static_cast<platform::headless_backend*>(platform::current_backend())->tap_async_key(VK_ESCAPE);
}

// A script handle of the test's choosing.
paint::fas::fp_canvas canvas_numbered(int number) { return paint::fas::fp_canvas{number}; }

// What the engine's brush type received: each segment's end pressures and
// the command the picture was running.
struct segment_record {
    double from;
    double to;
    int command;
};
std::vector<segment_record>& recorded_segments()
{
    static std::vector<segment_record> records;
    return records;
}

class recording_type : public paint::c_brush_type {
public:
    void subdivide_bezier(const paint::Pos2d& q0, const paint::Pos2d& q1, const paint::Pos2d& q2,
                          const paint::Pos2d& q3, double pa, double pb, double ta, double tb) override
    {
        // The split halves come back here: only the segment given counts.
        if (!inside) {
            paint::Pic* picture = engine ? engine->picture : nullptr;
            recorded_segments().push_back({pa, pb, picture ? picture->command_id : -1});
        }
        const bool outer = !inside;
        inside = true;
        c_brush_type::subdivide_bezier(q0, q1, q2, q3, pa, pb, ta, tb);
        if (outer)
            inside = false;
    }
    bool inside = false;
};

class CanvasApi : public canvas_fixture {
protected:
    void SetUp() override
    {
        canvas_fixture::SetUp();
        host()->register_function("fp_canvas canvas_numbered(int)", asFUNCTION(canvas_numbered));
        recorded_segments().clear();
    }
    // Every brush type of the engine answers through a recorder first.
    void record_segments()
    {
        paint::BrushEngine* engine = paint::get_brush_engine();
        std::vector<std::unique_ptr<paint::c_brush_type>> recorders;
        for (const auto& type : engine->brush_types) {
            auto recorder = std::make_unique<recording_type>();
            recorder->type_id = type->type_id;
            recorder->engine = engine;
            recorders.push_back(std::move(recorder));
        }
        for (auto& recorder : recorders)
            engine->brush_types.insert(engine->brush_types.begin(), std::move(recorder));
    }
    // Two strokes of the same segments give the same pixels up to a level or
    // two (the brush engine's dabs vary so from stroke to stroke), or up to
    // the tolerance that corners a rounding apart may add at the edges.
    static void expect_same_layer(const std::vector<unsigned char>& got, const std::vector<unsigned char>& want,
                                  int tolerance = 2)
    {
        ASSERT_EQ(got.size(), want.size());
        int worst = 0;
        for (std::size_t i = 0; i < got.size(); i += 4) {
            // The colour of a pixel that one of them leaves bare is no part
            // of the picture.
            const std::size_t first = got[i + 3] && want[i + 3] ? i : i + 3;
            for (std::size_t k = first; k < i + 4; ++k)
                worst = std::max(worst, std::abs(int(got[k]) - int(want[k])));
        }
        EXPECT_LE(worst, tolerance);
    }
    double brush_radius() { return paint::get_current_brush()->size / 2; }
};

double distance_to_segment(double px, double py, const paint::Pos2d& a, const paint::Pos2d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t = ((px - a.x) * dx + (py - a.y) * dy) / (dx * dx + dy * dy);
    t = std::fmax(0, std::fmin(1, t));
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

TEST_F(CanvasApi, DegenerateShapesChangeNothing)
{
    const std::size_t fresh = undo_depth();
    run("draw_rect(c, 10, 10, 10, 50); fill_ellipse(c, 0, 0, 100, 0); select_rect(c, 5, 5, 60, 5);"
        "draw_ellipse(c, 3, 3, 3, 90);");
    EXPECT_EQ(undo_depth(), fresh);
    EXPECT_EQ(painted_count(layer(), 256, 256), 0);
    EXPECT_EQ(pic->selection_exists, 0);
}

TEST_F(CanvasApi, AnEllipseIsTheSameFromEitherCorner)
{
    run("draw_ellipse(c, 100, 100, 0, 0);");
    const auto first = layer_bytes(layer(), 256, 256);
    EXPECT_GT(painted_count(layer(), 256, 256), 100);
    // The same on a fresh picture of its own.
    view = open_picture();
    ASSERT_NE(view, nullptr);
    pic = view->pic;
    run("draw_ellipse(c, 0, 0, 100, 100);");
    expect_same_layer(layer_bytes(layer(), 256, 256), first);
}

TEST_F(CanvasApi, ARectangleIsUprightOnTheTurnedScreen)
{
    const double pi = std::acos(-1.0);
    view->set_angle(pi / 6, true);
    const paint::Pos2d s0 = view->pic_to_view(40, 40), s1 = view->pic_to_view(200, 120);
    const paint::Pos2d corners[4] = {view->view_to_pic(s1.x, s1.y), view->view_to_pic(s1.x, s0.y),
                                     view->view_to_pic(s0.x, s0.y), view->view_to_pic(s0.x, s1.y)};
    run("draw_rect(c, 40, 40, 200, 120);");
    const double reach = brush_radius() + 1;
    int painted = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            if (!alpha_at(layer(), x, y))
                continue;
            ++painted;
            double nearest = 1e9;
            for (int i = 0; i < 4; ++i)
                nearest = std::fmin(nearest, distance_to_segment(x + 0.5, y + 0.5, corners[i], corners[(i + 1) % 4]));
            ASSERT_LE(nearest, reach) << x << ", " << y;
        }
    EXPECT_GT(painted, 100);
    for (int i = 0; i < 4; ++i) {
        const paint::Pos2d& a = corners[i];
        const paint::Pos2d& b = corners[(i + 1) % 4];
        EXPECT_GT(alpha_at(layer(), int((a.x + b.x) / 2), int((a.y + b.y) / 2)), 0) << "edge " << i;
    }

    // A quarter turn gives the rectangle of the unturned view.
    view = open_picture();
    pic = view->pic;
    run("draw_rect(c, 40, 40, 200, 120);");
    const auto upright = layer_bytes(layer(), 256, 256);
    view = open_picture();
    pic = view->pic;
    view->set_angle(pi / 2, true);
    run("draw_rect(c, 40, 40, 200, 120);");
    // The turned corners land within 1e-13 of the upright ones.
    expect_same_layer(layer_bytes(layer(), 256, 256), upright, 16);
}

TEST_F(CanvasApi, ShapeOutlinesUseTheShapePressureAndEllipsesFullPressure)
{
    test::setting_guard keep{paint::shape_pressure};
    paint::shape_pressure = 50;
    record_segments();
    run("draw_rect(c, 20, 20, 120, 80);");
    ASSERT_EQ(recorded_segments().size(), 4u);
    for (const segment_record& r : recorded_segments()) {
        EXPECT_EQ(r.from, 2048);
        EXPECT_EQ(r.to, 2048);
    }
    recorded_segments().clear();
    run("draw_ellipse(c, 20, 20, 120, 80);");
    ASSERT_EQ(recorded_segments().size(), 4u);
    for (const segment_record& r : recorded_segments()) {
        EXPECT_EQ(r.from, 4096);
        EXPECT_EQ(r.to, 4096);
    }
}

TEST_F(CanvasApi, ALineIsOneStepOfCommand90F0OnItsOwnCanvas)
{
    record_segments();
    const std::size_t fresh = undo_depth();
    run("fp_point a; a.x = 0; a.y = 0; draw_line_prs(c, a, 0.5, a, 1.0);");  // a point at the origin
    run("fp_point a; a.x = 10; a.y = 20; fp_point b; b.x = 200; b.y = 20; draw_line_prs(c, a, 0.5, b, 1.0);");
    EXPECT_EQ(undo_depth(), fresh + 2);
    ASSERT_EQ(recorded_segments().size(), 4u);
    // Two halves: the middle pressure is the mean of the ends.
    EXPECT_EQ(recorded_segments()[2].from, 2048);
    EXPECT_EQ(recorded_segments()[2].to, 3072);
    EXPECT_EQ(recorded_segments()[3].to, 4096);
    EXPECT_EQ(recorded_segments()[3].command, cmd::script_line);
    EXPECT_GT(alpha_at(layer(), 100, 20), 0);

    // Another picture is active now; the line goes to the named canvas.
    paint::Layer* first_layer = layer();
    const int first = view->script_handle;
    paint::CanvasView* second = open_picture();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->pic, pic);
    const int before = painted_count(first_layer, 256, 256);
    run("draw_line(canvas_numbered(" + std::to_string(first) + "), 10, 200, 200, 200);");
    EXPECT_GT(painted_count(first_layer, 256, 256), before);
    EXPECT_EQ(painted_count(second->pic->current_layer(), 256, 256), 0);
}

TEST_F(CanvasApi, ASplitStrokeIsOneStepAndAnOpenOneEndsWithTheRun)
{
    const std::size_t fresh = undo_depth();
    run("fp_point a; a.x = 10; a.y = 10; fp_point b; b.x = 100; b.y = 10; fp_point d; d.x = 100; d.y = 100;"
        "begin_draw_line_(c); draw_line_prs_(c, a, 1, b, 1); draw_line_prs_(c, b, 1, d, 1);"
        "draw_line_prs_(c, d, 1, a, 1); end_draw_line_(c);");
    EXPECT_EQ(undo_depth(), fresh + 1);
    EXPECT_GT(alpha_at(layer(), 100, 50), 0);

    // A segment without a begin, and an end without one, do nothing.
    paint::exec_cmd(cmd::undo);
    run("fp_point a; a.x = 10; a.y = 10; fp_point b; b.x = 100; b.y = 10;"
        "draw_line_prs_(c, a, 1, b, 1); end_draw_line_(c);");
    EXPECT_EQ(undo_depth(), fresh);
    EXPECT_EQ(painted_count(layer(), 256, 256), 0);

    // While a stroke is open the shapes wait; a second begin does nothing;
    // the run's end closes the stroke as one step.
    run("fp_point a; a.x = 10; a.y = 10; fp_point b; b.x = 100; b.y = 10;"
        "begin_draw_line_(c); begin_draw_line_(c); draw_line_prs_(c, a, 1, b, 1); fill_rect(c, 0, 100, 50, 150);"
        "draw_line(c, 0, 200, 200, 200);");
    EXPECT_EQ(paint::fas::open_stroke_canvas(), -1);
    EXPECT_EQ(undo_depth(), fresh + 1);
    EXPECT_GT(alpha_at(layer(), 50, 10), 0);
    EXPECT_EQ(alpha_at(layer(), 25, 125), 0);
    EXPECT_EQ(alpha_at(layer(), 100, 200), 0);

    // The picture takes the next brush stroke.
    app()->select_tool(2);
    const paint::Pos2d from = view->pic_to_view(30, 220), to = view->pic_to_view(200, 220);
    harness.down(canvas, int(from.x), int(from.y));
    for (int i = 1; i <= 10; ++i)
        harness.move(canvas, int(from.x + (to.x - from.x) * i / 10), int(from.y));
    harness.up(canvas, int(to.x), int(to.y));
    idle();
    EXPECT_EQ(undo_depth(), fresh + 2);
    EXPECT_GT(alpha_at(layer(), 100, 220), 0);
}

// Scripts run on the user-interface thread: one that never ends is stopped
// by a held Escape between two statements, says where it was, and leaves
// what it drew as steps that undo; a long script without Escape runs to its
// end with its state intact.
TEST_F(CanvasApi, EscapeStopsAnEndlessScriptAndItsStrokesUndo)
{
    const std::size_t fresh = undo_depth();
    run("int s = 0; for (int n = 0; n < 3000000; n++) { s = (s + n) % 1000003; } say('sum ' + s);");
    EXPECT_EQ(said(), std::vector<std::string>{"sum 45"});

    // The key goes down once the drawing is done.
    host()->register_function("void press_escape()", asFUNCTION(press_escape));
    host()->get_module("endless", true)->add_section("endless.fas",
        "void spin() { int i = 0; while (true) { i = i + 1; } }\n"
        "void forever() {\n"
        "  fp_canvas c = get_active_canvas();\n"
        "  draw_line(c, 10, 50, 200, 50);\n"
        "  fp_point a; a.x = 10; a.y = 150; fp_point b; b.x = 200; b.y = 150;\n"
        "  begin_draw_line_(c); draw_line_prs_(c, a, 1, b, 1);\n"
        "  press_escape();\n"
        "  spin();\n"
        "}");
    host()->run("endless", "void forever()");
    harness.screen().set_async_key(VK_ESCAPE, false);
    EXPECT_FALSE(host()->is_suspended());
    EXPECT_EQ(host()->context->GetState(), asEXECUTION_UNINITIALIZED);
    ASSERT_EQ(host()->printed.size(), 1u);
    EXPECT_EQ(host()->printed.front(), "[中断] endless.fas(1): Esc キーでスクリプトを止めました (void spin())");
    host()->printed.clear();

    // The line and the split stroke it left open are a step each.
    EXPECT_EQ(paint::fas::open_stroke_canvas(), -1);
    EXPECT_EQ(undo_depth(), fresh + 2);
    EXPECT_GT(alpha_at(layer(), 100, 50), 0);
    EXPECT_GT(alpha_at(layer(), 100, 150), 0);
    paint::exec_cmd(cmd::undo);
    paint::exec_cmd(cmd::undo);
    EXPECT_EQ(painted_count(layer(), 256, 256), 0);

    // The next script runs as usual.
    said().clear();
    run("say('after');");
    EXPECT_EQ(said(), std::vector<std::string>{"after"});
}

// A short tap of Escape between two looks at the key stops a script as a
// held key does; a tap from before a run does not stop the run.
TEST_F(CanvasApi, ATapOfEscapeStopsAScriptButAnEarlierTapDoesNot)
{
    host()->register_function("void tap_escape()", asFUNCTION(tap_escape));
    host()->get_module("tapped", true)->add_section("tapped.fas",
        "int counted = 0;\n"
        "void spin() { tap_escape(); while (true) { counted = counted + 1; } }\n"
        "void count() { for (int n = 0; n < 3000000; n++) { counted = (counted + n) % 1000003; } say('done'); }");
    host()->run("tapped", "void spin()");
    EXPECT_EQ(host()->context->GetState(), asEXECUTION_UNINITIALIZED);
    ASSERT_EQ(host()->printed.size(), 1u);
    EXPECT_EQ(host()->printed.front(), "[中断] tapped.fas(2): Esc キーでスクリプトを止めました (void spin())");
    host()->printed.clear();

    tap_escape();
    said().clear();
    host()->run("tapped", "void count()");
    EXPECT_EQ(said(), std::vector<std::string>{"done"});
    EXPECT_TRUE(host()->printed.empty());
}

TEST_F(CanvasApi, FillsUseTheShapeOpacityAndSelectionsAddUp)
{
    test::setting_guard keep{paint::shape_opacity};
    paint::shape_opacity = 128;
    run("fill_rect(c, 10, 10, 60, 60);");
    const int half = alpha_at(layer(), 30, 30);
    EXPECT_NEAR(half, 128, 2);
    EXPECT_EQ(alpha_at(layer(), 80, 30), 0);
    paint::shape_opacity = 256;
    run("fill_ellipse(c, 100, 100, 200, 200);");
    EXPECT_EQ(alpha_at(layer(), 150, 150), 255);
    EXPECT_EQ(alpha_at(layer(), 102, 102), 0);

    run("select_rect(c, 10, 10, 50, 50); select_rect(c, 100, 100, 150, 150);");
    EXPECT_EQ(pic->selection_bitmap()->at(30, 30), 255);
    EXPECT_EQ(pic->selection_bitmap()->at(120, 120), 255);
    EXPECT_EQ(pic->selection_bitmap()->at(75, 75), 0);
    run("select_ellipse(c, 160, 10, 240, 90);");
    EXPECT_EQ(pic->selection_bitmap()->at(200, 50), 255);
    EXPECT_EQ(pic->selection_bitmap()->at(30, 30), 255);
}

TEST_F(CanvasApi, ViewStateAndGuideLines)
{
    run("set_scale(c, 0); set_scale(c, -1); set_scale(c, 1e300 * 1e300 - 1e300 * 1e300); say('' + get_scale(c));"
        "set_scale(c, 2); say('' + get_scale(c));"
        "fp_point o; o.x = 40; o.y = 70; set_origin(c, o); fp_point p = get_origin(c); say(p.x + ' ' + p.y);"
        "set_rotate(c, 1.25); say('' + get_rotate(c));"
        "say(get_width(c) + ' ' + get_height(c));");
    EXPECT_EQ(said(), (std::vector<std::string>{"1", "2", "40 70", "1.25", "256 256"}));

    run("fp_point a; a.x = 0; a.y = 50; fp_point b; b.x = 200; b.y = 50; add_koma_guide_line(c, a, b);"
        "add_koma_guide_line(c, 80, 0, 80, 200);");
    const paint::c_koma_guide_data& guide = *view->tools->koma_guide;
    ASSERT_EQ(guide.segments.size(), 2u);
    EXPECT_EQ(guide.segments[1].start.x, 80);
    ASSERT_EQ(guide.snap_points.size(), 1u);
    EXPECT_EQ(guide.snap_points[0].x, 80);
    EXPECT_EQ(guide.snap_points[0].y, 50);
}

// Every function of the canvas API on a handle that names no canvas, and
// every drawing function with a coordinate the engine cannot follow.
TEST_F(CanvasApi, DeadHandlesAndUnusableCoordinatesChangeNothing)
{
    const int past_end = int(paint::get_app()->canvas_handles.size()) + 3;
    // A canvas whose view was deleted.
    paint::CanvasView* doomed = open_picture();
    ASSERT_NE(doomed, nullptr);
    const int deleted = doomed->script_handle;
    close_active_tab();
    ASSERT_EQ(paint::fas::canvas_view_of(paint::fas::fp_canvas{deleted}), nullptr);
    ASSERT_EQ(paint::active_canvas_view(), view);

    const std::string reads =
        "fp_point p = get_mouse_point(x); fp_point o = get_origin(x);"
        "say(get_scale(x) + ' ' + get_rotate(x) + ' ' + p.x + ' ' + p.y + ' ' + o.x + ' ' + o.y + ' ' +"
        " get_mouse_input_status(x) + ' ' + get_width(x) + ' ' + get_height(x));"
        "fp_point a; a.x = 10; a.y = 10; fp_point b; b.x = 90; b.y = 90;"
        "set_scale(x, 3); set_rotate(x, 1); set_origin(x, a); add_koma_guide_line(x, a, b);"
        "add_koma_guide_line(x, 0, 0, 9, 9); read_mouse_input(x); read_mouse_input(x, 'p');"
        "draw_line(x, a, b); draw_line(x, 1, 2, 3, 4); draw_line_prs(x, a, 1, b, 1); begin_draw_line_(x);"
        "draw_line_prs_(x, a, 1, b, 1); end_draw_line_(x); draw_rect(x, 1, 1, 50, 50); fill_rect(x, 1, 1, 50, 50);"
        "select_rect(x, 1, 1, 50, 50); draw_ellipse(x, 1, 1, 50, 50); fill_ellipse(x, 1, 1, 50, 50);"
        "select_ellipse(x, 1, 1, 50, 50); say('went on');";
    const std::pair<const char*, std::string> handles[] = {
        {"-1", "fp_canvas x = canvas_numbered(-1);"},
        {"past the end", "fp_canvas x = canvas_numbered(" + std::to_string(past_end) + ");"},
        {"deleted view", "fp_canvas x = canvas_numbered(" + std::to_string(deleted) + ");"},
        {"never set", "fp_canvas x;"},
    };
    const std::size_t fresh = undo_depth();
    for (const auto& [name, declaration] : handles) {
        SCOPED_TRACE(name);
        said().clear();
        run(declaration + reads);
        EXPECT_EQ(said(), (std::vector<std::string>{"1 0 0 0 0 0 0 0 0", "went on"}));
        EXPECT_FALSE(host()->is_suspended());
    }
    EXPECT_EQ(undo_depth(), fresh);
    EXPECT_EQ(view->zoom, 1);
    EXPECT_EQ(view->mouse_input_mode, 0);
    EXPECT_TRUE(view->tools->koma_guide->segments.empty());

    const char* bad_values[] = {"(1e300 * 1e300 - 1e300 * 1e300)", "1e300 * 1e300", "-1e300 * 1e300", "1e300"};
    const char* calls[] = {
        "draw_line(c, V, 1, 100, 100);",          "draw_line(c, 1, 1, 100, V);",
        "draw_line_prs(c, q(V, 1), 1, q(9, 9), 1);", "draw_line_prs(c, q(1, 1), V, q(90, 90), 1);",
        "draw_rect(c, V, 1, 100, 100);",          "fill_rect(c, 1, V, 100, 100);",
        "select_rect(c, 1, 1, V, 100);",          "draw_ellipse(c, 1, 1, 100, V);",
        "fill_ellipse(c, V, 1, 100, 100);",       "select_ellipse(c, 1, 1, 100, V);",
        "add_koma_guide_line(c, V, 1, 100, 100);", "add_koma_guide_line(c, q(1, 1), q(V, 1));",
        "begin_draw_line_(c); draw_line_prs_(c, q(1, 1), 1, q(V, 90), 1); end_draw_line_(c);",
    };
    for (const char* value : bad_values)
        for (std::string call : calls) {
            SCOPED_TRACE(call + " with " + value);
            // A finite pressure is held to the engine's range.
            if (std::string(value) == "1e300" && call.find(", V,") != std::string::npos)
                continue;
            for (std::size_t at = call.find('V'); at != std::string::npos; at = call.find('V'))
                call.replace(at, 1, value);
            const std::size_t depth = undo_depth();
            const std::string helper = "fp_point q(double x, double y) { fp_point p; p.x = x; p.y = y; return p; }\n";
            const AnsiString module = "bad" + AnsiString(++snippets);
            host()->get_module(module, true)->add_section(
                "bad.fas", (helper + "void main() { fp_canvas c = get_active_canvas(); " + call + " }").c_str());
            host()->run(module, "void main()");
            // The begun split stroke is the one step a bad segment leaves.
            EXPECT_LE(undo_depth(), depth + (call.rfind("begin", 0) == 0 ? 1 : 0));
            EXPECT_EQ(painted_count(layer(), 256, 256), 0);
            EXPECT_EQ(pic->selection_exists, 0);
        }
    EXPECT_TRUE(view->tools->koma_guide->segments.empty());
}

}  // namespace
}  // namespace canvas_script_test
