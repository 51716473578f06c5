// How the history applies the vector-stroke records: undoing a stroke's
// paint record or a kind-32 record takes the stroke out of its layer;
// kind 33 draws it in again and kind 34 gives it its former geometry back,
// both replayed through the program's brush engine.
#pragma once

#include "image/undo/vector_records.h"

namespace paint {

// Installs the history's handlers of kinds 32 to 35 and of paint
// records that hold a stroke. The brush engine does so when it is built.
void register_vector_stroke_undo_kinds();

}  // namespace paint
