// The view holder and the canvas control: the order in which a view is
// built and torn down, the control's raw messages, the wheel, the button
// rules while a freehand stroke runs, painting and resizing, swallowed
// exceptions and a mouse capture lost in the middle of a drag.
#include <cstdint>

#include "brush/tablet/stroke_stabiliser.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/vcl/canvas.h"
#include "support/debug_capture.h"
#include "views/canvas_fixture.h"

namespace {

using canvas_fixture::canvas_test;
using view_fixture::rgb;
using view_fixture::window_at;

class CanvasControl : public canvas_test {};

TEST_F(CanvasControl, HolderBuildsControlTabAndViewAndTearsDownControlFirst)
{
    open();
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(control()->holder, holder);
    EXPECT_EQ(control()->canvas_view, view());
    EXPECT_EQ(control()->picture, pic.get());
    EXPECT_EQ(view()->holder, holder);
    EXPECT_NE(paint::ui_mgr->find_window_of_view(holder), nullptr);  // placed as a tab
    // The width already matches the control, so the view has had its size set by the time open()
    // returns.
    EXPECT_EQ(view()->width, control()->ClientWidth());              // one resize
    EXPECT_GT(view()->width, 0);
    EXPECT_EQ(view()->script_handle, 0);
    EXPECT_EQ(paint::c_view::get_picture(holder), pic.get());
    view()->get_tablet();

    // when the view goes, its control is already out of the window and no
    // longer reaches it
    bool detached = false;
    // Runs while the holder is being deleted and records the state of the control at that moment;
    // afterwards there would be no view left to ask.
    app.on_release = [&] { detached = !control()->Parent() && !control()->canvas_view; };
    close_windows();
    delete holder;
    // Clears the fixture's member so that nothing later reaches or deletes the holder again.
    holder = nullptr;
    EXPECT_TRUE(detached);
    EXPECT_EQ(app.released, 1);

    // without a window: a serial and the picture only
    paint::c_view bare(pic.get(), true);
    EXPECT_EQ(bare.serial, 1);
    // With no control there is no canvas view either, and the static getters give neutral answers:
    // null, angle 0.0, mirror 0. get_picture also accepts a null view.
    EXPECT_EQ(bare.control, nullptr);
    EXPECT_EQ(paint::c_view::get_canvas_view(&bare), nullptr);
    EXPECT_EQ(paint::c_view::get_angle(&bare), 0.0);
    EXPECT_EQ(paint::c_view::get_mirror_h(&bare), 0);
    EXPECT_EQ(paint::c_view::get_picture(nullptr), nullptr);
}

TEST_F(CanvasControl, AnswersItsRawMessages)
{
    open();
    struct Case {
        const char* name;
        UINT msg;
        LPARAM lparam;
        std::uint8_t proximity_before;
        LRESULT result;
        std::uint8_t proximity_after;
    };
    // Proximity is read from the low word of lparam alone: 1 means the pen came in and 0 that it
    // left. 0x10000 is not zero, but its low word is, so it counts as leaving. The extension
    // packet is answered with 0 and leaves the flag as it was.
    for (const Case& c : {Case{"erase background", WM_ERASEBKGND, 0, 0, 1, 0},
                          Case{"packet", WT_PACKET, 0, 0, 1, 0},
                          Case{"proximity in", WT_PROXIMITY, 1, 0, 1, 1},
                          Case{"proximity out", WT_PROXIMITY, 0, 1, 1, 0},
                          Case{"high word only", WT_PROXIMITY, 0x10000, 1, 1, 0},
                          Case{"extension packet", WT_PACKETEXT, 0, 1, 0, 1}}) {
        SCOPED_TRACE(c.name);
        // Set to the opposite of the expected result in the proximity rows, so the check shows
        // that the message changed it.
        view()->pen_in_proximity = c.proximity_before;
        EXPECT_EQ(send(c.msg, 0, c.lparam), c.result);
        EXPECT_EQ(view()->pen_in_proximity, c.proximity_after);
    }
    // The two lowest bits are DLGC_WANTARROWS and DLGC_WANTTAB. With them the arrow keys and Tab
    // reach the canvas and are not used for dialog navigation.
    EXPECT_EQ(send(WM_GETDLGCODE, 0, 0) & 3, 3);
}

TEST_F(CanvasControl, WheelStepsThroughTheZoomListBySignedDelta)
{
    open();
    auto turn = [&](int notches) {
        // The delta is a signed 16-bit number in the high word, 120 per notch. One notch back is
        // -120, or 0xFF88, giving 0xFF880000; going through uint16_t keeps the sign from spreading
        // into higher bits. Read as unsigned, it would look like a large turn forward.
        const WPARAM w = WPARAM(std::uint16_t(std::int16_t(notches * 120))) << 16;
        send(WM_MOUSEWHEEL, w, 0);
    };
    turn(1);
    EXPECT_DOUBLE_EQ(view()->zoom, 2);
    turn(-1);
    EXPECT_DOUBLE_EQ(view()->zoom, 1);
    turn(-1);
    EXPECT_DOUBLE_EQ(view()->zoom, 0.5);
}

TEST_F(CanvasControl, WhileAFreehandStrokeRunsOnlyTheLeftReleaseIsTaken)
{
    open();
    tool(paint::tool_brush_size_drag);
    // Set by hand to stand for a running stroke. A refused press must leave no held flag, no
    // capture and no tool behind.
    view()->freehand_active = 1;
    press(30, 30, 3);
    EXPECT_EQ(view()->right_held, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    release(30, 30, 3);
    press(25, 25);
    EXPECT_EQ(view()->left_held, 0);
    EXPECT_EQ(view()->stroke_tool, 0);
    release(25, 25);

    // a stroke's own release still arrives
    view()->freehand_active = 0;
    press(20, 20);
    ASSERT_EQ(view()->stroke_tool, paint::tool_brush_size_drag);
    // The flag goes up after the press was taken. If the release were refused like a press,
    // left_held and stroke_tool would stay set with no button down.
    view()->freehand_active = 1;
    release(20, 20);
    EXPECT_EQ(view()->left_held, 0);
    EXPECT_EQ(view()->stroke_tool, 0);
}

TEST_F(CanvasControl, PaintingRedrawsTheWholeViewAndAResizeWithoutWindowDoesNothing)
{
    open();
    HWND hwnd = control()->Handle();
    HDC dc = control()->Canvas()->Handle();
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    RECT all{0, 0, view()->width, view()->height};
    FillRect(dc, &all, black);
    DeleteObject(black);
    const int cx = view()->width / 2, cy = view()->height / 2;  // on the picture
    // Makes sure the black fill arrived; without it the white seen later would not prove a
    // repaint.
    ASSERT_EQ(window_at(hwnd, cx, cy), (rgb{0, 0, 0}));
    const auto renders = view()->render_rect_calls.load();
    control()->Invalidate();
    ui.run_pending();
    EXPECT_GT(view()->render_rect_calls.load(), renders);
    EXPECT_EQ(window_at(hwnd, cx, cy), (rgb{255, 255, 255}));
    // Two opposite corners outside the picture are back to the grey surround, so the repaint
    // covered the whole view and not only the picture.
    EXPECT_EQ(window_at(hwnd, 0, 0), (rgb{117, 117, 117}));
    EXPECT_EQ(window_at(hwnd, view()->width - 1, view()->height - 1), (rgb{117, 117, 117}));

    // This control has no parent window. Its bounds are set to 80 x 60, yet the view's width must
    // stay 0 after on_resized.
    paint::TCUI loose;
    paint::CanvasView loose_view(&loose, loose.Canvas(), pic.get());
    loose.canvas_view = &loose_view;
    loose.SetBounds(0, 0, 80, 60);
    loose.on_resized();
    EXPECT_EQ(loose_view.width, 0);
    // loose_view is declared later and so destroyed first; the control must not keep a pointer to
    // it while it is destroyed itself.
    loose.canvas_view = nullptr;
}

TEST_F(CanvasControl, AFailedPressIsToldToTheDeveloperAndTheNextPressWorks)
{
    open();
    tool(paint::tool_brush_size_drag);
    // Makes the press throw part of the way through. The exception must not leave the control's
    // handler; its text and the source file go to the debug output instead.
    app.on_plugin_lookup = [] { throw std::runtime_error("plug-in host"); };
    test::debug_capture debug;
    press(10, 10);
    EXPECT_TRUE(debug.contains("\"plug-in host\""));
    EXPECT_TRUE(debug.contains("canvas_view.cpp"));
    // Ends the failed press, so the next one starts with the button up.
    release(10, 10);
    app.on_plugin_lookup = nullptr;
    press(12, 12);
    EXPECT_EQ(view()->left_held, 1);
    EXPECT_EQ(view()->stroke_tool, paint::tool_brush_size_drag);
    release(12, 12);
    EXPECT_EQ(view()->stroke_tool, 0);
}

TEST_F(CanvasControl, ACaptureStolenMidDragEndsThePressOnce)
{
    open();
    // a script waits: the release resumes it, so each release is counted
    view()->wait_for_click("");
    press(10, 10);
    drag(30, 40);
    ASSERT_EQ(GetCapture(), control()->Handle());

    TForm other(&ui.app());
    other.SetBounds(300, 300, 50, 50);
    other.Show();
    // Windows tells the old owner that it has lost the capture, and the canvas then ends the press
    // as if the button had been released: the flag drops and the script resumes with status 1.
    SetCapture(other.Handle());
    ui.run_pending();
    EXPECT_EQ(view()->left_held, 0);
    EXPECT_EQ(view()->mouse_input_status, 1);
    ASSERT_EQ(app.resumed.size(), 1u);
    // The canvas no longer owns the capture, so this must not end the press again; the count stays
    // at 1.
    ReleaseCapture();
    ui.run_pending();
    EXPECT_EQ(app.resumed.size(), 1u);

    // the next press is taken
    tool(paint::tool_brush_size_drag);
    press(50, 50);
    EXPECT_EQ(view()->left_held, 1);
    EXPECT_EQ(view()->stroke_tool, paint::tool_brush_size_drag);
    release(50, 50);
}

}  // namespace
