// The brush type base, as far as the engine reaches it: the type id the
// engine chooses a type by, the engine it belongs to, and the bezier segment
// the curve strokes hand to it.
//
// TODO: the stroke stepping, dab placement and stamping of the fourteen
// types build on this with the brush types themselves.
#pragma once

#include <cstdint>

#include "foundation/geometry.h"

namespace paint {

class BrushEngine;

class c_brush_type {
public:
    c_brush_type() = default;
    virtual ~c_brush_type() = default;
    c_brush_type(const c_brush_type&) = delete;
    c_brush_type& operator=(const c_brush_type&) = delete;

    // A stroke begins: the type takes the engine's stroke brush and kernel.
    virtual void begin_stroke() {}

    // Draws the cubic bezier q0 .. q3 with the pressure running from pa to
    // pb and the time from ta to tb.
    virtual void subdivide_bezier(const Pos2d& q0, const Pos2d& q1, const Pos2d& q2, const Pos2d& q3, double pa,
                                  double pb, double ta, double tb)
    {
        (void)q0, (void)q1, (void)q2, (void)q3, (void)pa, (void)pb, (void)ta, (void)tb;
    }

    std::int32_t type_id = 0;
    BrushEngine* engine = nullptr;  // not owned
};

}  // namespace paint
