// The records of a canvas resize and of saving the selection into an alpha
// channel. A canvas-size record keeps only what a shrink destroys (the cut-off
// tiles of every layer and mask, the whole old selection) plus every alpha
// channel's old grid, so that undo rebuilds the old picture exactly; the redo
// record keeps the four margins and simply resizes again.
#pragma once

#include <cstdint>
#include <memory>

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
        explicit c_layer_data(Layer* layer);
        // Frees whatever grids it still holds.
        virtual ~c_layer_data();
        c_layer_data(const c_layer_data&) = delete;
        c_layer_data& operator=(const c_layer_data&) = delete;

        Layer* layer;                           // not owned
        std::unique_ptr<Tiles> saved_tiles;        // copies of the cut-off tiles, old grid size
        std::unique_ptr<ScTiles> saved_mask_tiles; // only when the layer has a mask
        std::unique_ptr<Tiles> new_tiles;          // until installed
        std::unique_ptr<ScTiles> new_mask_tiles;   // until installed
        std::unique_ptr<LayerTilesInfo> new_tile_info;  // until installed
    };

    UndoCanvasSize(int left, int top, int right, int bottom);
    ~UndoCanvasSize() override;

    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
    owned_ptrvector<c_layer_data> layer_data;  // in list order
    // The whole old selection; only when a margin was negative.
    std::unique_ptr<c_bitmap_shift<unsigned char>> saved_selection;
    // Once the resize is done: the alpha channels' old grids, in channel
    // order.
    owned_ptrvector<ScTiles> old_channel_grids;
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
    UndoAlphaSaveSelect(AlphaChannel* channel, std::unique_ptr<ScTiles> former);
    ~UndoAlphaSaveSelect() override;

    AlphaChannel* channel;  // not owned
    std::unique_ptr<ScTiles> former;
};

// Registers kinds 3, 4 and 29 with the history.
void register_resize_undo_kinds();

}  // namespace paint
