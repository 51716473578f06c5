// How the history applies its own records: record sets (kind 2), saved
// layer and mask tiles of a paint edit (kind 5) and saved selection tiles
// of a selection edit (kind 7). Applying moves tile buffers between the
// record and the document; only the selection, which is one bitmap, is
// copied.
#pragma once

#include "image/undo/undo_dispatch.h"

namespace paint {

// Registers kinds 2, 5 and 7 with the dispatcher.
void register_history_undo_kinds();

// A paint record that holds a vector stroke takes the stroke out of its
// layer; that belongs to the vector strokes, which install the handler
// here. Without one, such a record raises "nop" from its check.
void set_paint_stroke_handler(undo_kind_handler handler);

}  // namespace paint
