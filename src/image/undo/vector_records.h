// Undo records of brush strokes on vector layers. Each names the layer and
// the stroke. A stroke taken out of its layer, and the former geometry of a
// transformed stroke, belong to the record that holds them until it is
// applied: a record deleted without being applied (trimmed, cleared, or
// dropped with the redo list) deletes them; applying hands them on.
#pragma once

#include <cstdint>
#include <memory>

#include "image/undo/undo_data.h"
#include "image/vector/stroke_brush.h"
#include "image/vector/vec_path.h"

namespace paint {

class Layer;
class c_pen_points;
class c_vec_object;

enum vector_record_kind : std::uint8_t {
    undo_kind_vec_brush = 32,            // c_undo_vec_brush: removes the stroke
    undo_kind_redo_vec_brush = 33,       // c_redo_vec_brush: draws it again
    undo_kind_vec_brush_transform = 34,  // c_undo_vec_brush_transform
    undo_kind_vec_transform3 = 35,       // c_undo_vec_transform3
};

// The stroke is in the layer; the record never deletes it.
class c_undo_vec_brush : public UndoData {
public:
    c_undo_vec_brush(Layer* layer, c_pen_points* stroke) : layer(layer), stroke(stroke)
    {
        kind = undo_kind_vec_brush;
    }
    Layer* layer;
    c_pen_points* stroke;
};

// Holds a stroke that no layer holds.
class c_redo_vec_brush : public UndoData {
public:
    c_redo_vec_brush(Layer* layer, std::unique_ptr<c_pen_points> stroke);
    // Frees the stroke unless an apply took it.
    ~c_redo_vec_brush() override;
    Layer* layer;
    std::unique_ptr<c_pen_points> stroke;  // until applied
};

// The geometry a stroke of the layer had before a transform.
class c_undo_vec_brush_transform : public UndoData {
public:
    c_undo_vec_brush_transform(Layer* layer, std::unique_ptr<c_pen_points> former, c_pen_points* stroke);
    // Frees the former geometry unless an apply took it.
    ~c_undo_vec_brush_transform() override;
    Layer* layer;
    std::unique_ptr<c_pen_points> former;  // until applied
    c_pen_points* stroke;  // in the layer; not owned
};

// The outline, brush and colour a stroke of the layer had before it was
// re-painted or reshaped; applying gives them back and keeps the ones it
// replaced in the reverse record. The stroke's look goes with them: the
// pixels it had (null when the edit left its pixels alone) and its bounds
// and point lists, so that undo and redo give back the drawing exactly
// instead of painting the stroke again from its outline.
class c_undo_vec_transform3 : public UndoData {
public:
    c_undo_vec_transform3();
    // Frees whatever it still holds.
    ~c_undo_vec_transform3() override;
    Layer* layer = nullptr;
    c_pen_points* stroke = nullptr;  // in the layer; not owned
    std::unique_ptr<vec::Path> path;  // until applied
    std::unique_ptr<i_stroke_brush> brush;  // until applied
    std::int16_t color[3] = {0, 0, 0};  // blue, green, red, 16-bit
    std::unique_ptr<c_vec_object> object;  // detached; until applied
    std::unique_ptr<c_pen_points> geometry;  // bounds and point lists only; until applied
};

// The stroke's bounds and both point lists, copied.
std::unique_ptr<c_pen_points> copy_stroke_geometry(const c_pen_points& stroke);
// Exchanges the bounds and both point lists of two strokes.
void exchange_stroke_points(c_pen_points& a, c_pen_points& b);

// Takes every occurrence of the stroke out of the layer's strokes, detaches
// and deletes the object holding its pixels; returns the record that draws
// it in again.
UndoData* remove_vec_stroke(Layer* layer, c_pen_points* stroke);

// Exchanges the rendered object, the bounds and both point lists of two
// strokes; brush, colour and path stay.
void exchange_stroke_geometry(c_pen_points& a, c_pen_points& b);

}  // namespace paint
