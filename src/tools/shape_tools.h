// What the rectangle, ellipse and polygon shapes share with other tools.
#pragma once

class TCanvas;

namespace paint {

// While Shift is held, the point moves so that the box from the start to
// it is square: the shorter side wins.
void constrain_square(int a, int b, int& x, int& y);

// The ellipse inscribed in the box between two view points, inverted with
// pmMergePenNot and a clear brush; nothing without a canvas.
void draw_rubber_ellipse(TCanvas* canvas, int x0, int y0, int x1, int y1);

}  // namespace paint
