// The canvas view's press state through whole presses: what the view holds
// after each press, drag, release, Escape and lost capture, per tool, and
// that every sequence leaves the press state and the tools' flags idle.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "platform/user/messages.h"
#include "views/canvas_fixture.h"

namespace {

using canvas_fixture::canvas_test;
using paint::press_route;

// With a brush engine, so that the brush's press starts a freehand stroke.
class CanvasPressState : public canvas_test {
protected:
    // The members are destroyed after this body and before the base class's destructor runs.
    // Closing the windows and deleting the holder here therefore happens while engine and colours
    // are still alive.
    ~CanvasPressState() override
    {
        close_windows();
        delete holder;
        holder = nullptr;
    }
    // Declared before engine, so it is built first and destroyed last.
    paint::ColorMgr colours;
    paint::BrushEngine engine;
};

// The tools' flags a step leaves raised.
enum raised : unsigned { none = 0, freehand = 1, quick = 2, panning = 4, popup = 8 };

// What the view holds after a step.
struct held {
    // Compared with left_held and right_held as numbers: 1 while the button is down, 0 otherwise.
    std::uint8_t left = 0, right = 0;
    press_route route = press_route::none;
    // 0 means that no tool owns the press, which can be so even while a button is held and a route
    // is set.
    std::uint16_t tool = 0;
    unsigned flags = none;
};

// A failing step is traced by its number in this order, press being 0 and lose_capture 4, so a new
// step belongs at the end if old traces are to stay readable.
enum class step { press, drag, release, escape, lose_capture, right_press, right_drag, right_release };

struct step_case {
    step what;
    held after;
};

// Streamed into the expectations, so a failure on one field shows the whole press state beside it.
// For press_mode it tells only whether one is set, not which.
std::string describe(const paint::CanvasView& v)
{
    return "left " + std::to_string(v.left_held) + " right " + std::to_string(v.right_held) + " route " +
           std::to_string(int(v.route)) + (v.press_mode ? " ui mode" : "") + " tool " + std::to_string(v.stroke_tool) + " freehand " +
           std::to_string(v.freehand_active) + " fast " + std::to_string(v.fast_draw) + " hand " +
           std::to_string(v.hand_scrolling) + " popup " + std::to_string(v.popup_shown);
}

// One view serves all the cases in turn. Whatever a case leaves behind meets the next one, which
// is how a press that doesn't end cleanly shows up even where its own steps passed.
TEST_F(CanvasPressState, EveryPressMovesThroughItsPhasesAndEndsIdle)
{
    open();
    paint::CanvasView& v = *view();
    constexpr press_route tools = press_route::tools;
    const held idle{};
    // The common expectation: left button down, right button up, route to the tools. For the hand,
    // on_tools(tool_hand, quick | panning) gives flags 2 + 4 = 6.
    const auto on_tools = [&](std::uint16_t t, unsigned flags = none) { return held{1, 0, tools, t, flags}; };
    struct Case {
        const char* name;
        short tool;
        std::function<void()> setup;
        std::vector<step_case> steps;
    };
    // The script and ui mode rows expect tool 0 and no flags although the brush is selected,
    // because those routes keep the press from the tools. The right-button rows expect no route at
    // all, only right at 1. The setups capture by reference and run inside the loop, so they act
    // on the picture and view as they are by then.
    const std::vector<Case> cases = {
        {"freehand brush", paint::tool_brush, nullptr,
         {{step::press, on_tools(paint::tool_brush, freehand)},
          {step::drag, on_tools(paint::tool_brush, freehand)},
          {step::release, idle}}},
        // Escape ends no stroke: the release does.
        {"freehand brush, Escape mid-stroke", paint::tool_brush, nullptr,
         {{step::press, on_tools(paint::tool_brush, freehand)},
          {step::drag, on_tools(paint::tool_brush, freehand)},
          {step::escape, on_tools(paint::tool_brush, freehand)},
          {step::release, idle}}},
        {"freehand brush, capture lost mid-stroke", paint::tool_brush, nullptr,
         {{step::press, on_tools(paint::tool_brush, freehand)},
          {step::drag, on_tools(paint::tool_brush, freehand)},
          {step::lose_capture, idle}}},
        {"freehand brush on a vector layer, capture lost", paint::tool_brush,
         [&] { pic->current_layer()->vector_flag = 1; },
         {{step::press, held{1, 0, press_route::vector_editor, paint::tool_brush, freehand}},
          {step::drag, held{1, 0, press_route::vector_editor, paint::tool_brush, freehand}},
          {step::lose_capture, idle}}},
        {"hand", paint::tool_hand, nullptr,
         {{step::press, on_tools(paint::tool_hand, quick | panning)},
          {step::drag, on_tools(paint::tool_hand, quick | panning)},
          {step::release, idle}}},
        {"hand, capture lost mid-pan", paint::tool_hand, nullptr,
         {{step::press, on_tools(paint::tool_hand, quick | panning)},
          {step::drag, on_tools(paint::tool_hand, quick | panning)},
          {step::lose_capture, idle}}},
        {"rotate", paint::tool_rotate, nullptr,
         {{step::press, on_tools(paint::tool_rotate, quick)},
          {step::drag, on_tools(paint::tool_rotate, quick)},
          {step::release, idle}}},
        {"zoom rectangle", paint::tool_zoom_rectangle, nullptr,
         {{step::press, on_tools(paint::tool_zoom_rectangle, popup)},
          {step::drag, on_tools(paint::tool_zoom_rectangle, popup)},
          {step::release, idle}}},
        {"gradation, Escape mid-drag", paint::tool_gradation, nullptr,
         {{step::press, on_tools(paint::tool_gradation, popup)},
          {step::drag, on_tools(paint::tool_gradation, popup)},
          {step::escape, on_tools(paint::tool_gradation, popup)},
          {step::release, idle}}},
        {"layer pick, capture lost", paint::tool_layer_pick, [&] { add_layer("top", 0, 0, 100, 100); },
         {{step::press, on_tools(paint::tool_layer_pick, popup)},
          {step::drag, on_tools(paint::tool_layer_pick, popup)},
          {step::lose_capture, idle}}},
        {"brush size", paint::tool_brush_size_drag, nullptr,
         {{step::press, on_tools(paint::tool_brush_size_drag)},
          {step::drag, on_tools(paint::tool_brush_size_drag)},
          {step::release, idle}}},
        // A refused press keeps its route to the end but owns no tool.
        {"eraser on a hidden layer", paint::tool_eraser, [&] { pic->current_layer()->visible = 0; },
         {{step::press, on_tools(0)}, {step::drag, on_tools(0)}, {step::release, idle}}},
        {"a waiting script, Escape before the release", paint::tool_brush, [&] { v.wait_for_click(""); },
         {{step::press, held{1, 0, press_route::script}},
          {step::escape, held{1, 0, press_route::script}},
          {step::release, idle}}},
        {"rotation centre mode", paint::tool_brush, [&] { v.ui_mode = &v.rot_center_mode; },
         {{step::press, held{1, 0, press_route::ui_mode}},
          {step::drag, held{1, 0, press_route::ui_mode}},
          {step::release, idle}}},
        {"mirror mode, capture lost", paint::tool_brush, [&] { v.ui_mode = &v.mirror_mode; },
         {{step::press, held{1, 0, press_route::ui_mode}},
          {step::drag, held{1, 0, press_route::ui_mode}},
          {step::lose_capture, idle}}},
        {"right button picks colours", paint::tool_brush, nullptr,
         {{step::right_press, held{0, 1}}, {step::right_drag, held{0, 1}}, {step::right_release, idle}}},
        {"right button, capture lost", paint::tool_brush, nullptr,
         {{step::right_press, held{0, 1}}, {step::lose_capture, idle}}},
    };
    // The order inside matters: layer flags back, tool chosen, setup run, idleness checked, and
    // only then the first step.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the hidden layer and the vector layer of earlier cases. Nothing else about the
        // layers is put back, so the layer added for the layer pick stays for the cases after it.
        pic->current_layer()->visible = 1;
        pic->current_layer()->vector_flag = 0;
        tool(c.tool);
        // A null setup makes an empty std::function, and calling one throws
        // std::bad_function_call.
        if (c.setup)
            c.setup();
        // Checked after the setup, so a waiting script or a ui mode that is merely set must not
        // count as a press. A failure ends the whole test, since the later cases share this view.
        ASSERT_TRUE(v.press_idle() && v.tools_idle()) << describe(v);
        // Apart from the last press by more than the double-click time.
        ui.screen().advance(1000);
        // Kept across the steps, so a release comes where the pointer was left: at (40, 30) after
        // a drag, at (20, 20) when the press is released without one.
        POINT p = at(20, 20);
        for (const step_case& s : c.steps) {
            SCOPED_TRACE(int(s.what));
            switch (s.what) {
            case step::press: press(p.x, p.y); break;
            case step::drag: p = at(40, 30), drag(p.x, p.y); break;
            case step::release: release(p.x, p.y); break;
            case step::escape: v.key_down(VK_ESCAPE); break;
            // Button 3 is the right one. The drag below passes no button and is the same call as
            // for the left.
            case step::right_press: press(p.x, p.y, 3); break;
            case step::right_drag: p = at(40, 30), drag(p.x, p.y); break;
            case step::right_release: release(p.x, p.y, 3); break;
            case step::lose_capture: {
                // Taking the capture away proves nothing unless the view's control holds it first.
                ASSERT_EQ(GetCapture(), control()->Handle());
                // A second window takes the capture, and Windows tells the old holder with
                // WM_CAPTURECHANGED. The capture is released before the form goes out of scope, so
                // the next case starts with none held.
                TForm other(&ui.app());
                other.SetBounds(300, 300, 50, 50);
                other.Show();
                SetCapture(other.Handle());
                ui.run_pending();
                ReleaseCapture();
                ui.run_pending();
                break;
            }
            }
            // Folds four separate fields into one mask, so the comparison below also catches a
            // flag that is raised when it should not be.
            const unsigned flags = (v.freehand_active ? freehand : none) | (v.fast_draw ? quick : none) |
                                   (v.hand_scrolling ? panning : none) | (v.popup_shown ? popup : none);
            EXPECT_EQ(v.left_held, s.after.left) << describe(v);
            EXPECT_EQ(v.right_held, s.after.right) << describe(v);
            EXPECT_EQ(v.route, s.after.route) << describe(v);
            EXPECT_EQ(v.stroke_tool, s.after.tool) << describe(v);
            EXPECT_EQ(flags, s.after.flags) << describe(v);
            // Asked after each step and not just at the end, so a contradiction in the middle of a
            // press is caught even if the release would clear it.
            EXPECT_TRUE(v.press_consistent()) << describe(v);
        }
        EXPECT_TRUE(v.press_idle()) << describe(v);
        EXPECT_TRUE(v.tools_idle()) << describe(v);
        // The rotation centre and mirror cases set this in their setup and the loop never clears
        // it, so the end of the press must have done so, by release or by lost capture.
        EXPECT_EQ(v.ui_mode, nullptr);
        EXPECT_EQ(v.mouse_input_mode, 0);
    }
}

}  // namespace
