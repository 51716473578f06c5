/*
 * Base behaviour of undo records: destruction unregisters the record's spill state, and idle
 * packing does nothing.
 */
#include "image/undo/undo_data.h"

#include "image/undo/undo_spill.h"
#include "platform/core/exception.h"

namespace paint {

UndoData::~UndoData() { spill_unregister(this); }

void UndoData::compress_idle(std::uint32_t) {}

void UndoData::nop() { throw Exception("nop", "undo_data.nop"); }

}  // namespace paint
