// Undo records: plain data objects carrying a kind number and whatever is
// needed to reverse one change. The document keeps an undo list and a redo
// list of them; a dispatcher switching on the kind applies them.
#pragma once

#include <cstdint>

namespace paint {

class c_undo_temp_file;

// Record kinds that this file defines.
enum undo_kind : std::uint8_t {
    undo_kind_none = 0,  // the bottom of a history: undo stops at it
    undo_kind_base = 28, // a bare record; never pushed
};

class UndoData {
public:
    UndoData() = default;
    // A record's spill object, and its file, go with it.
    virtual ~UndoData();
    UndoData(const UndoData&) = delete;
    UndoData& operator=(const UndoData&) = delete;

    // Packs the record's tiles until the deadline (a timeGetTime tick);
    // nothing in the base.
    virtual void compress_idle(std::uint32_t deadline);
    // Always raises "nop".
    virtual void nop();

    std::uint8_t kind = undo_kind_base;
    c_undo_temp_file* spill = nullptr;
};

// The record at the bottom of a new or cleared history.
class c_undo_none : public UndoData {
public:
    c_undo_none() { kind = undo_kind_none; }
};

}  // namespace paint
