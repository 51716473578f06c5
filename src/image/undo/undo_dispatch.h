// How the history applies a record: one handler per record kind, registered
// by the code that owns the change. Undo and redo first run the handler's
// check, which raises "error" when the record no longer fits the document
// (a target slot occupied, a layer gone); only then is anything moved, and
// the apply itself cannot fail half way.
#pragma once

#include <cstdint>

namespace paint {

class Pic;
class UndoData;

struct undo_kind_handler {
    // Raises "error" when the record cannot be applied; may be null.
    void (*check)(Pic& doc, UndoData& record) = nullptr;
    // Performs the change and returns the record that reverses it (null
    // when nothing reverses it). The record stays owned by the caller.
    UndoData* (*apply)(Pic& doc, UndoData& record) = nullptr;
};

// Installs the handler of a kind (replacing one that was there).
void register_undo_kind(std::uint8_t kind, undo_kind_handler handler);
// The handler of a kind; null when none is registered.
const undo_kind_handler* undo_handler_for(std::uint8_t kind);

// Registers every kind the image model knows; runs once, from the first
// document's construction. Each group of records adds its own call here.
void register_image_undo_kinds();

}  // namespace paint
