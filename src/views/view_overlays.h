// Outlines a view shows over the picture without changing it: paths in
// picture coordinates rasterised one pixel wide into a 24-bit buffer, and the
// two line helpers of the navigator frame and the vector-layer marks.
#pragma once

#include "foundation/geometry/geometry.h"
#include "platform/core/win_types.h"

class c_dib24_base;

namespace paint {

class Path;
class PicView;
class SubPath;

// Colours are 0x00BBGGRR (red in the low byte).
void draw_path_into(const PicView& view, c_dib24_base* bitmap, const Path* path, COLORREF color);
// Each segment between consecutive nodes as a cubic curve; no closing
// segment, nothing for fewer than two nodes.
void draw_sub_path_into(const PicView& view, c_dib24_base* bitmap, const SubPath* sub_path, COLORREF color);
// Splits the curve in halves until its ends lie within one pixel, plotting
// one pixel per piece; curves wholly off the bitmap stop at once. A curve
// with a point that is not finite is skipped, and splitting stops at a
// depth of 24.
void draw_bezier_into(c_dib24_base* bitmap, Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, COLORREF color);
// A dotted line of one pixel every step pixels; the far end is not plotted.
void draw_dib_line(c_dib24_base* bitmap, double x0, double y0, double x1, double y1, COLORREF color, int step);
// One edge of a quadrilateral drawn with the window canvas's pen, or erased
// by blitting the render buffer back over it.
void draw_quad_edge(PicView& view, double x0, double y0, double x1, double y1);
void restore_quad_edge(PicView& view, double x0, double y0, double x1, double y1);

}  // namespace paint
