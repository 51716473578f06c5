// The object through which layer commands run on one document. It holds
// nothing but the document; the document creates it and deletes it with
// itself.
//
// Every change comes as a pair: a public operation that checks its
// arguments, commits a floating selection where needed and pushes the undo
// record, and an apply operation that performs the change, tells the
// document's listeners and returns the record that reverses it. Undo and
// redo apply a record by calling the same apply operation with the stored
// values, so a change and its reversal share one path.
#pragma once

#include <cstdint>

#include "foundation/ptrvector.h"
#include "platform/core/ansi_string.h"

namespace paint {

class Layer;
class Pic;
class PicListener;
class TileMgr;
class UndoData;
class UndoDelLayer2;
class UndoDuplicateLayer;
class UndoHReverseLayer;
class UndoLayerBlendMode;
class UndoLayerGroupPrev;
class UndoLayerName;
class UndoLayerOpacity;
class UndoLayerVisible;
class UndoMergeDown;
class UndoMoveFolder;
class UndoMoveLayer;
class UndoNewLayer2;
class UndoVReverseLayer;
class c_blend_func_data;

class c_layer_ops {
public:
    explicit c_layer_ops(Pic* doc) : doc(doc) {}

    // ---- public operations (with undo unless said) ----
    // Each does nothing for a null layer or an unchanged value.
    void set_layer_visible(Layer* layer, std::uint8_t visible);
    void set_layer_opacity(Layer* layer, int opacity);
    void set_layer_blend_mode(Layer* layer, std::int32_t key, c_blend_func_data* func);
    // Leaves a floating selection floating.
    void set_layer_clipping(Layer* layer, std::uint8_t clipping);
    // Pushes a record even when the name does not change.
    void set_layer_name(Layer* layer, const AnsiString& name);
    // No undo; the layer must not be null.
    void set_layer_protect(Layer* layer, std::uint8_t protect);
    // A folder moves with its members and end marker; a folder's target
    // inside its own range changes nothing.
    void move_layer(Layer* layer, int target);
    void delete_layer(Layer* layer);
    bool can_delete_layer(Layer* layer) const;
    // The copy, directly above the source and current; null for null.
    Layer* duplicate_layer(Layer* layer);
    // With visible_only, hidden layers and hidden sub-folders are skipped; a
    // hidden folder would give nothing to copy and is refused.
    void duplicate_folder(Layer* folder, bool visible_only);
    // Whether it ran.
    bool merge_down(Layer* layer);
    bool can_merge_down(Layer* layer) const;

    // ---- apply operations (the undo dispatcher calls them too) ----
    // The property changes return null when coalesced into the newest
    // record of the undo list.
    UndoLayerVisible* apply_layer_visible(Layer* layer, std::uint8_t visible);
    UndoLayerOpacity* apply_layer_opacity(Layer* layer, int opacity);
    UndoLayerBlendMode* apply_layer_blend_mode(Layer* layer, std::int32_t key, c_blend_func_data* func);
    UndoLayerGroupPrev* apply_layer_clipping(Layer* layer, std::uint8_t clipping);
    // "error" for a null layer.
    UndoLayerName* apply_layer_name(Layer* layer, const AnsiString& name);
    UndoMoveLayer* apply_move_layer(Layer* layer, int target);
    UndoMoveFolder* apply_move_folder(Layer* folder, int target);
    // An UndoDelLayer for a plain layer, an UndoDelLayer2 for a folder
    // (with its members and end marker); null when refused.
    UndoData* apply_delete_layer(Layer* layer);
    // Removes the layers of a new-layers record; null when they are not
    // fewer than the document's layers.
    UndoDelLayer2* apply_delete_layers(const ptrvector<Layer>& list, Layer* new_current);
    // "error" for a null layer.
    UndoDuplicateLayer* apply_duplicate_layer(Layer* layer);
    // "error" for a null layer or one that is not a folder; null when a
    // visible-only copy of a hidden folder would copy nothing.
    UndoNewLayer2* apply_duplicate_folder(Layer* folder, bool visible_only);
    UndoMergeDown* apply_merge_down(Layer* upper);

    // Name, kind (when whole), visibility, protect, clipping, blend key with
    // plug-in function and pass-through flag, opacity; file opacity := -1.
    void copy_layer_properties(Layer* to, const Layer* from, bool whole);
    // The base pixels over the common part of the two grids; every position
    // is marked for the target.
    void copy_tiles(Layer* to, const Layer* from);

    // ---- forwarding to the document ----
    void set_current_layer(Layer* layer);
    Layer* current_layer() const;
    int layer_index(const Layer* layer) const;
    int layer_count() const;
    Layer* layer_at(int index) const;
    // The end marker of a folder; null when the folder is not listed.
    Layer* folder_end(Layer* folder) const;
    void insert_layer(int index, Layer* layer);
    // Removes every occurrence; the caller owns the layer.
    void remove_layer(Layer* layer);
    void invalidate_layer(Layer* layer);
    void rebuild_tree();
    int listener_count() const;
    PicListener* listener_at(int index) const;
    // Null when the undo list is empty.
    UndoData* newest_undo() const;
    void commit_paper();
    void commit_float();
    void push_undo(UndoData* record);
    void drop_composites();
    void reset_paper();
    TileMgr* tile_manager() const;
    int tile_columns() const;
    int tile_rows() const;
    void end_pending_edit();
    void mark_tile_dirty(Layer* layer, int column, int row);

    Pic* doc;  // not owned

private:
    // Null when the newest undo record is a record of the kind for the same
    // layer (the change joins that step); else the made record.
    template <class R, class... A>
    R* coalesced(Layer* layer, A... before);
};

// The document's layer operations; null for a null document.
c_layer_ops* get_layer_ops(Pic* doc);

// Mirrors the layer (and its mask) left to right or top to bottom over the
// picture's width or height; the record applied flips back. Refused while
// the document has an open edit.
void flip_layer_horizontal(Pic* doc, Layer* layer);
void flip_layer_vertical(Pic* doc, Layer* layer);
UndoHReverseLayer* apply_flip_layer_horizontal(Pic* doc, Layer* layer);
UndoVReverseLayer* apply_flip_layer_vertical(Pic* doc, Layer* layer);

}  // namespace paint
