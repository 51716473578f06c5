// Undo records of brush strokes on vector layers. Each names the layer and
// the stroke. A stroke taken out of its layer, and the former geometry of a
// transformed stroke, belong to the record that holds them until it is
// applied: a record deleted without being applied (trimmed, cleared, or
// dropped with the redo list) deletes them; applying hands them on.
#pragma once

#include <memory>

#include "image/undo/undo_data.h"

namespace paint {

class Layer;
class c_pen_points;

enum vector_record_kind : std::uint8_t {
    undo_kind_vec_brush = 32,            // c_undo_vec_brush: removes the stroke
    undo_kind_redo_vec_brush = 33,       // c_redo_vec_brush: draws it again
    undo_kind_vec_brush_transform = 34,  // c_undo_vec_brush_transform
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

// Takes every occurrence of the stroke out of the layer's strokes, detaches
// and deletes the object holding its pixels; returns the record that draws
// it in again.
UndoData* remove_vec_stroke(Layer* layer, c_pen_points* stroke);

// Exchanges the rendered object, the bounds and both point lists of two
// strokes; brush, colour and path stay.
void exchange_stroke_geometry(c_pen_points& a, c_pen_points& b);

}  // namespace paint
