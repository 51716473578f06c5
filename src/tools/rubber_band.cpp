/*
 * Draws lines and rectangles that vanish when drawn a second time, because each drawing inverts
 * the pixels it covers. c_set_pen_mode holds the inverting mode just for the scope that draws.
 * rubber_shown records whether the tool's line is on the canvas, which must be erased before its
 * ends change. The Shift constraint is separate arithmetic on points and draws nothing.
 */
#include "tools/rubber_band.h"

#include <cmath>
#include <numbers>

#include "foundation/key_state.h"
#include "platform/vcl/canvas.h"
#include "tools/canvas_ui.h"
#include "tools/ctools.h"

namespace paint {

c_set_pen_mode::c_set_pen_mode(TCanvas* canvas, TPenMode mode) : canvas_(canvas), old_(pmCopy)
{
    if (!canvas_)
        return;
    old_ = canvas_->Pen()->Mode();
    canvas_->Pen()->SetMode(mode);
}

c_set_pen_mode::~c_set_pen_mode()
{
    if (canvas_)
        canvas_->Pen()->SetMode(old_);
}

void draw_rubber_rect(TCanvas* canvas, int x0, int y0, int x1, int y1)
{
    if (!canvas)
        return;
    // pmNot inverts whatever the pen colour is. LineTo leaves out its last pixel, so with a
    // one-pixel pen each corner is inverted once, not twice.
    c_set_pen_mode inverting(canvas, pmNot);
    canvas->MoveTo(x0, y0);
    canvas->LineTo(x1, y0);
    canvas->LineTo(x1, y1);
    canvas->LineTo(x0, y1);
    canvas->LineTo(x0, y0);
}

void draw_rubber_line(TCanvas* canvas, int x0, int y0, int x1, int y1)
{
    if (!canvas)
        return;
    {
        // With the black pen, "pen or not destination" is the inverse of the
        // destination, so the same line drawn again restores the pixels.
        c_set_pen_mode inverting(canvas, pmMergePenNot);
        canvas->Pen()->SetColor(clBlack);
        canvas->Brush()->SetStyle(bsClear);
        canvas->MoveTo(x0, y0);
        canvas->LineTo(x1, y1);
    }
    canvas->Brush()->SetStyle(bsSolid);
    // The clear brush is still selected: let it go now rather than whenever
    // the canvas next draws.
    canvas->Refresh();
}

namespace {

// A later candidate wins only when strictly nearer, so ties keep the earlier
// direction.
void keep_nearer_candidate(double cx, double cy, double x, double y, double& best_x, double& best_y,
                           double& best_d)
{
    const double d = std::hypot(cx - x, cy - y);
    if (d < best_d) {
        best_d = d;
        best_x = cx;
        best_y = cy;
    }
}

}  // namespace

void snap_point_to_45_degrees(double a, double b, double& x, double& y)
{
    const double d = std::hypot(x - a, y - b);
    // For (10, 3) seen from (0, 0), d is 10.44 and s is 7.38; (10.44, 0) is the nearest of the
    // eight, and truncation makes it (10, 0).
    const double s = d * std::sin(std::numbers::pi / 4);
    const double candidates[8][2] = {{a - d, b},     {a - s, b - s}, {a, b - d},     {a + s, b - s},
                                     {a + d, b},     {a + s, b + s}, {a, b + d},     {a - s, b + s}};
    double best_x = candidates[0][0], best_y = candidates[0][1];
    double best_d = std::hypot(best_x - x, best_y - y);
    for (int i = 1; i < 8; ++i)
        keep_nearer_candidate(candidates[i][0], candidates[i][1], x, y, best_x, best_y, best_d);
    x = std::trunc(best_x);
    y = std::trunc(best_y);
}

void snap_to_45_degrees(double a, double b, double& x, double& y)
{
    if (key_state[key_state_shift])
        snap_point_to_45_degrees(a, b, x, y);
}

void snap_to_45_degrees(int a, int b, int& x, int& y)
{
    double dx = x, dy = y;
    snap_to_45_degrees(double(a), double(b), dx, dy);
    x = int(dx);
    y = int(dy);
}

void c_ctools::show_rubber_line()
{
    // The ends are converted afresh each time, so erasing hits the same pixels only while
    // rubber_start, rubber_end and the view's mapping are as they were when the line was shown.
    const Pos2d a = view->pic_to_view(rubber_start.x, rubber_start.y);
    const Pos2d b = view->pic_to_view(rubber_end.x, rubber_end.y);
    draw_rubber_line(canvas, int(a.x), int(a.y), int(b.x), int(b.y));
    rubber_shown = 1;
}

void c_ctools::erase_rubber_line()
{
    if (!rubber_shown)
        return;
    show_rubber_line();
    // show_rubber_line has just set this to 1, so it must be cleared after the call.
    rubber_shown = 0;
}

}  // namespace paint
