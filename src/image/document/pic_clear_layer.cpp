// Clearing a layer: every tile buffer moves into one paint record, so the
// clearing costs no pixel copy and one undo brings the pixels back.
#include <memory>
#include <utility>

#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"
#include "platform/core/exception.h"

namespace paint {

void Pic::clear_layer(Layer* layer)
{
    // A layer outside the list would leave the record pointing nowhere.
    if (open_edit || !layer || layer_index(layer) < 0)
        return;
    auto owned = std::make_unique<UndoPaintData>(tile_mgr, tile_columns, tile_rows);
    UndoPaintData* record = owned.get();
    record->layer = layer;
    open_edit = record;
    invalidate_layer(layer);
    try {
        for (int row = 0; row < tile_rows; ++row)
            for (int column = 0; column < tile_columns; ++column) {
                auto* tile = layer->base_tile(column, row);
                auto* cell = record->saved->tile_at(column, row);
                if (!tile)
                    continue;
                if (cell->data)
                    throw Exception("error", "pic.clear_layer_slot_taken");
                const bool had_pixels = tile->data != nullptr;
                std::swap(*cell, *tile);
                // The layer's cell is empty but keeps the layer's tile type
                // and colour.
                tile->type = cell->type;
                std::copy(cell->color, cell->color + 3, tile->color);
                if (had_pixels) {
                    mark_tile_dirty(layer, column, row);
                    record->saved_flags->set(column, row, 1);
                }
            }
    } catch (...) {
        // Whatever moved so far stays undoable.
        open_edit = nullptr;
        push_undo(owned.release());
        throw;
    }
    open_edit = nullptr;
    push_undo(owned.release());
    commit_paper();
}

}  // namespace paint
