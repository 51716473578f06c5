// Undo and redo of brush strokes on vector layers. A stroke painted on a
// vector layer ends in a paint record that names the stroke; undoing that
// record takes the stroke (and the object holding its pixels) out of the
// layer, and redoing draws the stroke in again through the brush engine, as
// a new paint whose result the stroke takes over. The records name the
// layer and the stroke and delete neither.
#pragma once

#include "image/undo/undo_data.h"

namespace paint {

class BrushEngine;
class Layer;
class Pic;
class c_pen_points;

enum vector_stroke_undo_kind : std::uint8_t {
    undo_kind_vec_brush = 32,  // c_undo_vec_brush: removes the stroke
    undo_kind_redo_vec_brush = 33,  // c_redo_vec_brush: draws it again
};

class c_undo_vec_brush : public UndoData {
public:
    c_undo_vec_brush(Layer* layer, c_pen_points* stroke) : layer(layer), stroke(stroke)
    {
        kind = undo_kind_vec_brush;
    }
    Layer* layer;
    c_pen_points* stroke;
};

// Holds a stroke that no layer holds while the record waits on a list.
class c_redo_vec_brush : public UndoData {
public:
    c_redo_vec_brush(Layer* layer, c_pen_points* stroke) : layer(layer), stroke(stroke)
    {
        kind = undo_kind_redo_vec_brush;
    }
    Layer* layer;
    c_pen_points* stroke;
};

// Takes every occurrence of the stroke out of the layer's strokes, detaches
// and deletes the object holding its pixels; returns the record that draws
// it in again.
UndoData* remove_vec_stroke(Layer* layer, c_pen_points* stroke);

// Draws the stroke into the layer (the document's current layer) through
// the engine: the replay's new stroke hands the stroke its pixels, bounds
// and points and goes; a stroke with a path is rendered from the path.
// Returns the record that removes it again. Raises "error" when the replay
// leaves no paint record with a stroke (the layer is not a vector layer).
UndoData* add_vec_brush_stroke(Pic& doc, BrushEngine* engine, Layer* layer, c_pen_points* stroke);

// Installs the history's handlers of kinds 32 and 33 and of paint records
// that hold a stroke. The brush engine does so when it is built.
void register_vector_stroke_undo_kinds();

}  // namespace paint
