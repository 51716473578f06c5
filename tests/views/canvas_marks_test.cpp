// The marks around the painting: the brush cursor outline, the size circle
// with its flash, the key-held size slider; the layer view that follows its
// main view, and the gesture list.
#include <cmath>

#include "image/path/path.h"
#include "platform/vcl/canvas.h"
#include "ui/slider.h"
#include "views/canvas_fixture.h"
#include "views/sub_views.h"

namespace {

using canvas_fixture::canvas_test;
using view_fixture::rgb;
using view_fixture::window_at;

class CanvasMarks : public canvas_test {
protected:
    // Of 16 points on a circle of radius r around (cx, cy), those where the
    // window shows a mark: one of the pixels within one of the point differs
    // from the rendered picture.
    int marked_on_circle(double cx, double cy, double r)
    {
        int marked = 0;
        for (int k = 0; k < 16; ++k) {
            const double a = k * 3.14159265358979 / 8;
            const int x = int(std::lround(cx + r * std::cos(a))), y = int(std::lround(cy + r * std::sin(a)));
            bool mark = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    mark = mark || window_at(control()->Handle(), x + dx, y + dy) !=
                                       view_fixture::buffer_at(view()->render_buffer, x + dx, y + dy);
            marked += mark;
        }
        return marked;
    }
    bool window_matches_render_buffer()
    {
        for (int y = 0; y < view()->height; y += 3)
            for (int x = 0; x < view()->width; x += 3)
                if (window_at(control()->Handle(), x, y) != view_fixture::buffer_at(view()->render_buffer, x, y))
                    return false;
        return true;
    }
};

TEST_F(CanvasMarks, TheBrushOutlineFollowsThePointerOnlyWithTheCircleOption)
{
    open(200, 200);
    tool(paint::tool_brush);
    brush()->set_size(30, false);
    struct Case {
        const char* name;
        int circle_option;
        bool hand_scrolling;
        int marked;
    };
    for (const Case& c : {Case{"off", 0, false, 0}, Case{"on", 1, false, 16}, Case{"scrolling", 1, true, 0}}) {
        SCOPED_TRACE(c.name);
        brush()->slots[paint::bp_brush_circle].i = c.circle_option;
        view()->hand_scrolling = c.hand_scrolling;
        view()->clear_brush_cursor_overlay();
        view()->redraw_all();
        drag(60, 70);
        EXPECT_EQ(marked_on_circle(60.5, 70.5, 15), c.marked);
        EXPECT_EQ(marked_on_circle(60.5, 70.5, 8), 0);
    }
    // the picture's outline is a circle of the brush size in any case
    ASSERT_NE(pic->cursor_outline, nullptr);
    ASSERT_EQ(pic->cursor_outline->items.size(), 5u);
    const paint::c_path_item* top = pic->cursor_outline->items[0];
    EXPECT_NEAR(top->anchor.y, view()->view_to_pic(60.5, 70.5).y - 15, 1e-9);

    // moving on wipes the old outline
    view()->hand_scrolling = 0;
    drag(60, 70);
    drag(140, 130);
    EXPECT_EQ(marked_on_circle(60.5, 70.5, 15), 0);
    EXPECT_EQ(marked_on_circle(140.5, 130.5, 15), 16);
}

TEST_F(CanvasMarks, TheSizeCircleShowsAtTheCentreAndHidesExactly)
{
    open(300, 300);
    const int cx = view()->width / 2, cy = view()->height / 2;
    paint::CanvasView::show_brush_size_indicator(view(), 60, true);
    EXPECT_EQ(view()->size_indicator.shown, 1);
    EXPECT_GT(marked_on_circle(cx, cy, 30), 10);

    // a radius within 0.1 draws nothing new
    HDC dc = control()->Canvas()->Handle();
    SetPixel(dc, 5, 5, RGB(0, 0, 255));
    paint::CanvasView::show_brush_size_indicator(view(), 60.15, true);
    EXPECT_EQ(window_at(control()->Handle(), 5, 5), (rgb{0, 0, 255}));
    SetPixel(dc, 5, 5, RGB(255, 255, 255));

    paint::CanvasView::show_brush_size_indicator(view(), 60, false);
    EXPECT_EQ(view()->size_indicator.shown, 0);
    EXPECT_TRUE(window_matches_render_buffer());

    // a circle reaching past the client area is wiped without harm
    paint::CanvasView::show_brush_size_indicator(view(), 2000, true);
    paint::CanvasView::show_brush_size_indicator(view(), 0, false);
    EXPECT_TRUE(window_matches_render_buffer());

    // a flash hides itself after 300 ms
    paint::CanvasView::flash_brush_size_indicator(view(), 40);
    int budget = 0;
    bool done = true;
    ui.screen().advance(300);
    view()->render_idle(&budget, &done);
    EXPECT_EQ(view()->size_indicator.shown, 1);
    ui.screen().advance(1);
    view()->render_idle(&budget, &done);
    EXPECT_EQ(view()->size_indicator.shown, 0);
    EXPECT_TRUE(window_matches_render_buffer());
}

TEST_F(CanvasMarks, TheSizeCircleOutlastsTheIdleRenderDuringTheSizeDrag)
{
    open(300, 300);
    tool(paint::tool_brush_size_drag);
    press(150, 150);
    drag(170, 150);
    ASSERT_EQ(view()->size_indicator.shown, 1);
    EXPECT_GT(marked_on_circle(150, 150, 20), 10);
    // Something under the circle changes, and the idle pass renders it.
    view()->mark_all_tiles_dirty();
    int budget = 1000;
    bool done = true;
    view()->render_idle(&budget, &done);
    EXPECT_GT(marked_on_circle(150, 150, 20), 10);
    release(170, 150);
    EXPECT_EQ(view()->size_indicator.shown, 0);
    EXPECT_TRUE(window_matches_render_buffer());
}

TEST_F(CanvasMarks, HoldingTheBrushKeyShowsTheSizeSlider)
{
    open(300, 300);
    sgui::TFPSlider2* slider = view()->key_ctrls.slider.get();
    view()->key_down(canvas_fixture::brush_key);
    EXPECT_EQ(view()->key_ctrl, &view()->key_ctrls);
    EXPECT_EQ(view()->key_ctrl_shown, 1);
    EXPECT_EQ(slider->Parent(), control());
    EXPECT_EQ(slider->Left(), 0);
    EXPECT_EQ(slider->Top(), 0);
    EXPECT_EQ(slider->Width(), 100);
    EXPECT_EQ(slider->Height(), 20);
    EXPECT_EQ(slider->caption, "サイズ");

    // dragging the knob sizes the brush and shows the circle while held
    ui.down(control(), 5, 15);
    ui.run_pending();
    ui.move(control(), 60, 15);
    ui.run_pending();
    EXPECT_DOUBLE_EQ(brush()->size, slider->value);
    EXPECT_GT(brush()->size, 1);
    EXPECT_EQ(view()->size_indicator.shown, 1);
    ui.up(control(), 60, 15);
    ui.run_pending();
    EXPECT_EQ(view()->size_indicator.shown, 0);

    view()->key_up(canvas_fixture::brush_key);
    EXPECT_EQ(view()->key_ctrl, nullptr);
    EXPECT_EQ(view()->key_ctrl_shown, 0);
    EXPECT_EQ(slider->Parent(), nullptr);

    // another key shows nothing
    view()->key_down('C');
    EXPECT_EQ(view()->key_ctrl_shown, 0);
}

TEST_F(CanvasMarks, ALayerViewFollowsItsMainViewScaledToItsArea)
{
    open(400, 400);
    view()->set_view(120, 80, 2, 0.5);
    TForm form(&ui.app());
    form.SetBounds(0, 0, 400, 400);
    view_fixture::view_host host(&form);
    // half the main view's area
    host.SetBounds(0, 0, view()->width, view()->height / 2);
    host.SetParent(&form);
    form.Show();
    ui.run_pending();
    paint::c_layer_view layer_view(&host, host.Canvas(), pic.get());
    EXPECT_EQ(layer_view.show_paper, 1);
    layer_view.main_view = view();
    const double half = double(host.ClientWidth()) * host.ClientHeight() /
                        (double(view()->width) * view()->height);
    int budget = 0;
    bool done = true;
    paint::layer_view_mirrored = true;
    layer_view.render_idle(&budget, &done);
    EXPECT_NEAR(layer_view.zoom, 2 * std::sqrt(half), 1e-9);
    EXPECT_NEAR(layer_view.angle, 0.5, 1e-9);
    EXPECT_EQ(layer_view.center_x, 120);
    EXPECT_EQ(layer_view.center_y, 80);
    EXPECT_EQ(layer_view.mirror_h, 1);
    EXPECT_EQ(layer_view.shown_layer, pic->current_layer());

    // nothing changed: nothing applied again
    layer_view.set_zoom(3);
    layer_view.render_idle(&budget, &done);
    EXPECT_EQ(layer_view.zoom, 3);
    paint::layer_view_mirrored = false;
}

TEST_F(CanvasMarks, TheGestureListReusesItsOldestSample)
{
    open();
    for (int i = 0; i < 1005; ++i)
        view()->add_gesture_sample(i, 2 * i);
    ASSERT_EQ(view()->gestures.size(), 1001);
    EXPECT_EQ(view()->gestures[0]->x, 4);
    EXPECT_EQ(view()->gestures[1000]->x, 1004);
    EXPECT_EQ(view()->gestures[1000]->y, 2008);
    EXPECT_EQ(view()->gestures[1000]->pen_down, 0);
}

}  // namespace
