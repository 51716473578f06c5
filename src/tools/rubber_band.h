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

}  // namespace paint
