/*
 * The buffer owns its bitmap but only borrows the canvas, which must outlive it. Painting uses the
 * bitmap's own coordinates: its pixel (0, 0) lands at (x, y) on the target.
 */
#include "ui/double_buffer.h"

#include "ui/gdi_utils.h"

namespace sgui {

c_canvas_double_buffer::c_canvas_double_buffer(TCanvas* target, int x_, int y_, int width_, int height_)
    : bitmap(new TBitmap), canvas(target), x(x_), y(y_), width(width_), height(height_)
{
    bitmap->SetSize(width, height);
}

c_canvas_double_buffer::~c_canvas_double_buffer()
{
    // Setting canvas to null beforehand drops the drawing.
    if (canvas)
        blit_bitmap_region(get_canvas_dc(canvas), x, y, width, height, bitmap, 0, 0);
    delete bitmap;
}

}  // namespace sgui
