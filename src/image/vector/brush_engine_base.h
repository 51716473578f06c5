// What the document and the views see of the brush engine: the ruler the
// canvas places and the replay of recorded vector strokes. The engine
// itself lives above the image model and implements this.
#pragma once

#include <cstdint>

namespace paint {

class ImageObject;
class Pic;
class c_pen_points;

class CBrushEngine {
public:
    CBrushEngine() = default;
    virtual ~CBrushEngine() = default;
    CBrushEngine(const CBrushEngine&) = delete;
    CBrushEngine& operator=(const CBrushEngine&) = delete;

    // Replays a recorded vector stroke on the picture's current layer as a
    // paint with undo: the paint record pushed at its end names a new stroke
    // that the replay added to the layer.
    virtual void draw_pen_points(Pic* picture, void* owner, c_pen_points* stroke) = 0;
    // Renders a vector stroke's path without undo; returns the new attached
    // object holding its pixels.
    virtual ImageObject* draw_pen_path(Pic* picture, void* owner, c_pen_points* stroke) = 0;
    // A painting pass and the points of one stroke (picture pixels,
    // pressure 0..4096, the fourth pen value), as the recorder replays them.
    virtual void begin_paint(Pic* picture, void* owner, std::int16_t tool) = 0;
    virtual void end_paint() = 0;
    virtual void pen_down(double x, double y, double pressure, double time) = 0;
    virtual void pen_move(double x, double y, double pressure, double time) = 0;
    virtual void pen_up(double x, double y, double pressure, double time) = 0;

    // 0 none; 1, 2, 3 the straight ruler line; 4, 5, 6 the document's curve
    // ruler.
    std::int32_t ruler_mode = 0;
    double ruler_x1 = 0;
    double ruler_y1 = 0;
    double ruler_x2 = 0;
    double ruler_y2 = 0;
};

}  // namespace paint
