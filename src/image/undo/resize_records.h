// The records of a canvas resize and of saving the selection into an alpha
// channel. A canvas-size record keeps only what a shrink destroys (the cut-off
// tiles of every layer and mask, the whole old selection) plus every alpha
// channel's old grid, so that undo rebuilds the old picture exactly; the redo
// record keeps the four margins and simply resizes again.
#pragma once

#include <cstdint>

#include "foundation/ptrvector.h"
#include "image/undo/undo_data.h"

namespace paint {

class AlphaChannel;
class Layer;
class LayerTilesInfo;
class ScTiles;
class Tiles;
template <class T>
class c_bitmap_shift;

enum resize_record_kind : std::uint8_t {
    undo_kind_canvas_size = 3,       // UndoCanvasSize
    undo_kind_redo_canvas_size = 4,  // RedoCanvasSize
    undo_kind_alpha_save_select = 29,  // UndoAlphaSaveSelect
};

class UndoCanvasSize : public UndoData {
public:
    // One layer's part of a resize.
    class c_layer_data {
    public:
        explicit c_layer_data(Layer* layer) : layer(layer) {}
        // Deletes whatever grids it still owns.
        virtual ~c_layer_data();
        c_layer_data(const c_layer_data&) = delete;
        c_layer_data& operator=(const c_layer_data&) = delete;

        Layer* layer;                           // not owned
        Tiles* saved_tiles = nullptr;           // owned: copies of the cut-off tiles, old grid size
        ScTiles* saved_mask_tiles = nullptr;    // owned; only when the layer has a mask
        Tiles* new_tiles = nullptr;             // owned until installed
        ScTiles* new_mask_tiles = nullptr;      // owned until installed
        LayerTilesInfo* new_tile_info = nullptr;  // owned until installed
    };

    UndoCanvasSize(int left, int top, int right, int bottom);
    ~UndoCanvasSize() override;

    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
    ptrvector<c_layer_data> layer_data;  // owned, in list order
    // The whole old selection; only when a margin was negative.
    c_bitmap_shift<unsigned char>* saved_selection = nullptr;  // owned
    // Once the resize is done: the alpha channels' old grids, in channel
    // order.
    ptrvector<ScTiles> old_channel_grids;  // owned
};

// Resizes again with the same margins.
class RedoCanvasSize : public UndoData {
public:
    RedoCanvasSize(int left, int top, int right, int bottom);

    std::int32_t left;
    std::int32_t right;
    std::int32_t top;
    std::int32_t bottom;
};

// An alpha channel's grid as it was before the selection was saved into it.
class UndoAlphaSaveSelect : public UndoData {
public:
    // Takes the grid.
    UndoAlphaSaveSelect(AlphaChannel* channel, ScTiles* former);
    ~UndoAlphaSaveSelect() override;

    AlphaChannel* channel;  // not owned
    ScTiles* former;        // owned
};

// Registers kinds 3, 4 and 29 with the history.
void register_resize_undo_kinds();

}  // namespace paint
