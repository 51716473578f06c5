// The transient marks the canvas view draws straight onto its window around
// the painting: the name and thumbnail of a picked layer, and the circle
// that shows the brush size while it changes. Both are wiped by copying
// their rectangles back from the view's render buffer.
#pragma once

#include <cstdint>

#include "foundation/geometry/geometry.h"

namespace paint {

class CanvasView;
class Layer;
class PicView;

// The layer-name popup of the layer-pick tools.
struct c_layer_popup {
    std::int32_t image_x = 0, image_y = 0, image_w = 0, image_h = 0;  // the thumbnail
    std::int32_t text_x = 0, text_y = 0, text_w = 0, text_h = 0;      // the name
    std::uint8_t shown = 0;
    std::uint8_t picking = 0;  // a layer-pick press is held
    std::uint32_t release_time = 0;  // when that press ended (timeGetTime)
    CanvasView* view = nullptr;
    Layer* layer = nullptr;
    std::int32_t x = 0, y = 0;  // the pointer it was placed for
};

// The top-left point of the popup for a layer at pointer (x, y): below
// right of the pointer, flipped left or up where the client area ends.
Pos2d place_popup(c_layer_popup& popup, Layer* layer, int x, int y);
// Draws the popup on the window; nothing for a null layer or without a
// picture or canvas, and nothing drawn for a layer without a thumbnail.
void show_popup(c_layer_popup& popup, Layer* layer, int x, int y);
void hide_popup(c_layer_popup& popup);

// The brush-size circle.
struct c_size_indicator {
    Pos2d anchor;  // picture point where the size drag began
    Pos2d center;  // view point
    Pos2d edge;    // a view point on the circle
    double left = 0, right = 0, top = 0, bottom = 0;  // the drawn box
    double last_radius = 0;  // 0 when nothing is drawn
    std::uint8_t shown = 0;
    CanvasView* view = nullptr;
    std::uint32_t shown_at = 0;  // set by a flash, 0 when not timed
};

// Draws the circle through edge around center; a radius within 0.1 of the
// drawn one changes nothing.
void draw_size_circle(c_size_indicator& indicator);
void hide_size_circle(c_size_indicator& indicator);
// Draws a shown circle again, after a render has painted over it.
void redraw_size_circle(c_size_indicator& indicator);

// Copies a rectangle of the view's render buffer to its window, clipped to
// both (marks may reach past the client area).
void restore_from_render_buffer(PicView& view, int x, int y, int w, int h);

}  // namespace paint
