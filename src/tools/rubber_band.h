// Rubber bands: outlines drawn straight onto a view's canvas with an
// inverting pen, so that drawing the same outline again erases it.
#pragma once

#include "platform/vcl/graphics.h"

class TCanvas;

namespace paint {

// Sets a canvas's pen mode for a scope and puts the old one back.
class c_set_pen_mode {
public:
    c_set_pen_mode(TCanvas* canvas, TPenMode mode);
    ~c_set_pen_mode();
    c_set_pen_mode(const c_set_pen_mode&) = delete;
    c_set_pen_mode& operator=(const c_set_pen_mode&) = delete;

private:
    TCanvas* canvas_;
    TPenMode old_;
};

// The rectangle between two view points, inverted; nothing without a canvas.
void draw_rubber_rect(TCanvas* canvas, int x0, int y0, int x1, int y1);

// The line between two view points with the black pen in pmMergePenNot and a
// clear brush, which inverts what it covers; the canvas's pen mode comes back
// and its brush style is set back to solid. Nothing without a canvas.
void draw_rubber_line(TCanvas* canvas, int x0, int y0, int x1, int y1);

// The Shift constraint of the line-like drags: while Shift is held, (x, y)
// moves to the nearest point at the same distance from (a, b) in one of the
// eight directions of 45 degrees, both coordinates truncated toward zero.
// Without Shift the point is left as it is.
void snap_to_45_degrees(double a, double b, double& x, double& y);
// The same without asking the keyboard.
void snap_point_to_45_degrees(double a, double b, double& x, double& y);
void snap_to_45_degrees(int a, int b, int& x, int& y);

}  // namespace paint
