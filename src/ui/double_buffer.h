// Flicker-free painting: paint on the buffer's bitmap, and the destructor
// copies it to the target canvas in one piece.
#pragma once

#include "platform/vcl/bitmap.h"

namespace sgui {

class c_canvas_double_buffer {
public:
    c_canvas_double_buffer(TCanvas* canvas, int x, int y, int width, int height);
    virtual ~c_canvas_double_buffer();
    c_canvas_double_buffer(const c_canvas_double_buffer&) = delete;
    c_canvas_double_buffer& operator=(const c_canvas_double_buffer&) = delete;

    TBitmap* bitmap;
    TCanvas* canvas;
    int x, y, width, height;
};

}  // namespace sgui
