// Giving a vector stroke a new outline, brush and colour: the stroke's pixels
// are rendered again from its outline through the brush engine, and a
// kind-35 record keeps what it had before.
#pragma once

#include <cstdint>

#include "image/undo/vector_records.h"

namespace paint {

class Pic;

// Detaches and deletes the stroke's rendered object; the stroke takes the
// path, brush and colour (blue, green, red, 16-bit; ownership passes to the
// stroke) and the record returned keeps the former ones; the layer becomes
// current; the engine renders the stroke from its outline and the picture
// commits and recomposites. The caller pushes the record. Raises "error"
// without a brush engine or a stroke in the layer, before anything changes.
c_undo_vec_transform3* transform_vector_stroke(Pic* pic, Layer* layer, c_pen_points* stroke, vec::Path* path,
    i_stroke_brush* brush, const std::int16_t color[3]);
// The same, then the record is pushed inside command cmd::transform_stroke.
void transform_vector_stroke_with_undo(Pic* pic, Layer* layer, c_pen_points* stroke, vec::Path* path,
    i_stroke_brush* brush, const std::int16_t color[3]);

// Pushes a record of a stroke edit inside command cmd::transform_stroke.
void push_stroke_edit(Pic* pic, UndoData* record);

// The history's handler of kind 35.
void register_vector_transform_undo_kind();

}  // namespace paint
