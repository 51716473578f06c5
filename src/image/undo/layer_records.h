// Undo records of the layer operations: new layers and folders, property
// changes, moves, deletions, duplications, merge down and flips. Records are
// data only. Pointers to live layers are not owned; a layer taken out of the
// list lives on in the record that took it (marked "owned" below) and is
// deleted with the record unless it has been put back.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ptrvector.h"
#include "image/undo/undo_data.h"
#include "platform/core/ansi_string.h"

namespace paint {

class Layer;
class LayerMask;
class TileMgr;
class TileProp;
class Tiles;
class c_blend_func_data;

enum layer_undo_kind : std::uint8_t {
    undo_kind_new_layer = 9,         // UndoNewLayer
    undo_kind_duplicate_layer = 10,  // UndoDuplicateLayer
    undo_kind_del_layer = 14,        // UndoDelLayer
    undo_kind_merge_down = 15,       // UndoMergeDown
    undo_kind_redo_merge_down = 16,  // RedoMergeDown
    undo_kind_layer_opacity = 17,    // UndoLayerOpacity
    undo_kind_layer_blend = 18,      // UndoLayerBlendMode
    undo_kind_layer_visible = 19,    // UndoLayerVisible
    undo_kind_layer_clipping = 20,   // UndoLayerGroupPrev
    undo_kind_layer_name = 21,       // UndoLayerName
    undo_kind_move_layer = 27,       // UndoMoveLayer
    undo_kind_new_layer2 = 36,       // UndoNewLayer2
    undo_kind_del_layer2 = 37,       // UndoDelLayer2
    undo_kind_move_folder = 38,      // UndoMoveFolder
    undo_kind_flip_h = 39,           // UndoHReverseLayer
    undo_kind_flip_v = 40,           // UndoVReverseLayer
};

// A layer was added (new layer, paste): undoing deletes it again.
class UndoNewLayer : public UndoData {
public:
    UndoNewLayer(Layer* layer, Layer* previous) : layer(layer), previous(previous) { kind = undo_kind_new_layer; }
    Layer* layer;     // the new layer
    Layer* previous;  // the layer that was current when it was made
};

// A layer was duplicated: undoing deletes the copy and makes the source
// current.
class UndoDuplicateLayer : public UndoData {
public:
    UndoDuplicateLayer(Layer* copy, Layer* source) : copy(copy), source(source) { kind = undo_kind_duplicate_layer; }
    Layer* copy;
    Layer* source;
};

// A single layer taken out of the list: undoing puts it back at its index.
class UndoDelLayer : public UndoData {
public:
    UndoDelLayer(std::unique_ptr<Layer> layer, int index);
    ~UndoDelLayer() override;
    std::unique_ptr<Layer> layer;  // while detached
    std::int32_t index;
};

// Several layers taken out of the list (a folder with its members and end
// marker, or the layers of a duplicated folder), top to bottom.
class UndoDelLayer2 : public UndoData {
public:
    UndoDelLayer2(Layer* current, int index);
    ~UndoDelLayer2() override;
    Layer* current;            // made current again when they come back
    owned_ptrvector<Layer> layers;  // while detached, top to bottom
    std::int32_t index;        // list index of the last (bottom) layer
};

// Several layers made by one operation (a new folder and its end marker, a
// duplicated folder), in creation order.
class UndoNewLayer2 : public UndoData {
public:
    explicit UndoNewLayer2(Layer* current) : current(current) { kind = undo_kind_new_layer2; }
    ptrvector<Layer> layers;  // not owned
    Layer* current;           // made current when they are removed
};

// One property of one layer as it was before a change. Repeated changes of
// the same property of the same layer coalesce into the first record.
class UndoLayerVisible : public UndoData {
public:
    UndoLayerVisible(Layer* layer, std::uint8_t visible) : layer(layer), visible(visible)
    {
        kind = undo_kind_layer_visible;
    }
    Layer* layer;
    std::uint8_t visible;
};

class UndoLayerOpacity : public UndoData {
public:
    UndoLayerOpacity(Layer* layer, int opacity) : layer(layer), opacity(opacity) { kind = undo_kind_layer_opacity; }
    Layer* layer;
    std::int32_t opacity;
};

class UndoLayerBlendMode : public UndoData {
public:
    UndoLayerBlendMode(Layer* layer, std::int32_t key, c_blend_func_data* func) : layer(layer), key(key), func(func)
    {
        kind = undo_kind_layer_blend;
    }
    Layer* layer;
    std::int32_t key;
    c_blend_func_data* func;  // the plug-in's entry, not owned
};

// The clipping flag before a change.
class UndoLayerGroupPrev : public UndoData {
public:
    UndoLayerGroupPrev(Layer* layer, std::uint8_t clipping) : layer(layer), clipping(clipping)
    {
        kind = undo_kind_layer_clipping;
    }
    Layer* layer;
    std::uint8_t clipping;
};

// The name before a rename; never coalesced.
class UndoLayerName : public UndoData {
public:
    UndoLayerName(const AnsiString& name, Layer* layer) : name(name), layer(layer) { kind = undo_kind_layer_name; }
    AnsiString name;
    Layer* layer;
};

class UndoMoveLayer : public UndoData {
public:
    UndoMoveLayer(Layer* layer, int index) : layer(layer), index(index) { kind = undo_kind_move_layer; }
    Layer* layer;
    std::int32_t index;  // list index before the move
};

// A folder block moved: the index that moving it back takes as the target
// (the old end-marker index after an upward move, the old folder index
// after a downward one).
class UndoMoveFolder : public UndoData {
public:
    explicit UndoMoveFolder(Layer* folder) : folder(folder) { kind = undo_kind_move_folder; }
    Layer* folder;
    std::int32_t index = 0;
};

// A layer merged into the one below: the lower layer's replaced tiles, its
// mask and opacity, and the merged layer itself.
class UndoMergeDown : public UndoData {
public:
    // Empty saved tiles and flags of columns x rows from mgr.
    UndoMergeDown(TileMgr* mgr, int columns, int rows);
    ~UndoMergeDown() override;

    std::unique_ptr<Tiles> saved;
    std::unique_ptr<TileProp> flags;  // 1 = saved
    Layer* current = nullptr;         // current layer at the merge
    Layer* lower = nullptr;
    std::unique_ptr<LayerMask> lower_mask;  // detached from the lower layer
    std::int32_t lower_opacity = 255;
    std::unique_ptr<Layer> upper;     // while detached

    std::int32_t upper_index = 0;
};

class RedoMergeDown : public UndoData {
public:
    explicit RedoMergeDown(Layer* layer) : layer(layer) { kind = undo_kind_redo_merge_down; }
    Layer* layer;  // the layer to merge down again
};

// Flipping is its own inverse: applying the record flips again.
class UndoHReverseLayer : public UndoData {
public:
    explicit UndoHReverseLayer(Layer* layer) : layer(layer) { kind = undo_kind_flip_h; }
    Layer* layer;
};

class UndoVReverseLayer : public UndoData {
public:
    explicit UndoVReverseLayer(Layer* layer) : layer(layer) { kind = undo_kind_flip_v; }
    Layer* layer;
};

// Installs the handlers of every kind above with the undo dispatcher.
void register_layer_undo_kinds();

}  // namespace paint
