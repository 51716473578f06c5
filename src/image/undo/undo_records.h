// The records that the history itself and the edit bracket make: the saved
// marker, record sets, saved layer (and mask) tiles of a paint edit and saved
// selection tiles of a selection edit. Records are data only: each owns the
// tiles, grids and flag grids it holds and deletes them with itself; the
// layer pointers are not owned.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ptrvector.h"
#include "image/undo/undo_data.h"

namespace paint {

class Layer;
class ScTileMgr;
class ScTiles;
class TileMgr;
class TileProp;
class Tiles;

enum undo_record_kind : std::uint8_t {
    undo_kind_saved = 1,        // c_undo_saved
    undo_kind_set = 2,          // UndoSet
    undo_kind_paint = 5,        // UndoPaintData
    undo_kind_select = 7,       // UndoSelectData
};

// Put on the undo list when the document is saved; undo and redo move it
// between the lists without applying it.
class c_undo_saved : public UndoData {
public:
    c_undo_saved() { kind = undo_kind_saved; }
};

// Several records undone as one step: applied from the last to the first.
class UndoSet : public UndoData {
public:
    UndoSet() { kind = undo_kind_set; }
    ~UndoSet() override;
    void compress_idle(std::uint32_t deadline) override;

    owned_ptrvector<UndoData> members;
    // Set when taking back a partly applied set failed: the inverses of the
    // members that stay applied, for the history to move to the other list.
    std::unique_ptr<UndoSet> partly_applied;
};

// The layer tiles (and layer-mask tiles) as they were before a paint edit
// first touched them, or the vector stroke a stroke record removes.
class UndoPaintData : public UndoData {
public:
    // An empty saved grid of columns x rows tiles from mgr, every flag 0, no
    // mask store, no stroke, no layer.
    UndoPaintData(TileMgr* mgr, int columns, int rows);
    ~UndoPaintData() override;
    // Packs saved tiles row by row until the deadline passes (when the
    // "compress undo" setting is on).
    void compress_idle(std::uint32_t deadline) override;

    // Creates the saved-mask grid and its flags on first use, from the
    // application's one-channel tile manager.
    void ensure_mask_store();

    std::unique_ptr<Tiles> saved;
    std::unique_ptr<TileProp> saved_flags;       // 1 = saved
    std::unique_ptr<ScTiles> saved_mask;         // null until a mask tile is saved
    std::unique_ptr<TileProp> saved_mask_flags;  // null until then
    void* stroke = nullptr;               // vector stroke of a stroke record; not owned
    Layer* layer = nullptr;               // not owned
};

// The selection tiles as they were before a selection edit first changed
// them, and whether a selection existed.
class UndoSelectData : public UndoData {
public:
    UndoSelectData(ScTileMgr* mgr, int columns, int rows);
    ~UndoSelectData() override;

    std::unique_ptr<ScTiles> saved;
    std::unique_ptr<TileProp> saved_flags;  // 1 = saved
    std::uint8_t selection_existed = 0;
};

}  // namespace paint
