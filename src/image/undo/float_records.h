// Undo records of moved pixels: the lift and drop of a floating selection
// on one layer, one layer's share of a folder move, and the records that
// redo either move.
#pragma once

#include <cstdint>

#include "image/undo/undo_records.h"

namespace paint {

class Layer;
class Pic;

enum float_record_kind : std::uint8_t {
    undo_kind_move_select = 23,   // UndoMoveSelect
    redo_kind_move_select = 24,   // RedoMoveSelect
    undo_kind_move_select2 = 25,  // c_undo_move_select2
    redo_kind_move_select2 = 26,  // RedoMoveSelect2
};

// An interactive move of the current layer's selected pixels. The saved
// tiles are the layer's tiles before the lift and every tile the drop
// overwrote; x, y is where the floating pixels were dropped.
class UndoMoveSelect : public UndoPaintData {
public:
    // An empty record for the document's grid size.
    explicit UndoMoveSelect(Pic* doc);
    // While the record is the document's float record, the document forgets
    // it here, so that no pointer to a deleted record stays behind.
    ~UndoMoveSelect() override;

    std::int32_t x = 0;
    std::int32_t y = 0;
    // The document that names this record its float record; null
    // otherwise. Kept by the document (see Pic::set_float_record).
    Pic* owner = nullptr;
};

// One layer's part of a folder move: as UndoMoveSelect, saving the tiles of
// the move that lifted and dropped in one step.
class c_undo_move_select2 : public UndoPaintData {
public:
    explicit c_undo_move_select2(Pic* doc);

    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Redoes an interactive move: lift the layer's selected pixels, move them
// to (x, y) and drop them.
class RedoMoveSelect : public UndoData {
public:
    RedoMoveSelect(Layer* layer, int x, int y) : layer(layer), x(x), y(y) { kind = redo_kind_move_select; }

    Layer* layer;  // not owned
    std::int32_t x;
    std::int32_t y;
};

// Redoes one layer's part of a folder move.
class RedoMoveSelect2 : public UndoData {
public:
    RedoMoveSelect2(Layer* layer, int x, int y) : layer(layer), x(x), y(y) { kind = redo_kind_move_select2; }

    Layer* layer;  // not owned
    std::int32_t x;
    std::int32_t y;
};

// Registers the handlers of kinds 23 to 26 with the history.
void register_float_undo_kinds();

}  // namespace paint
