#include "tools/rubber_band.h"

#include "platform/vcl/canvas.h"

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
    c_set_pen_mode inverting(canvas, pmNot);
    canvas->MoveTo(x0, y0);
    canvas->LineTo(x1, y0);
    canvas->LineTo(x1, y1);
    canvas->LineTo(x0, y1);
    canvas->LineTo(x0, y0);
}

}  // namespace paint
