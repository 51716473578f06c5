#include "image/undo/float_records.h"

#include <memory>
#include <utility>

#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_dispatch.h"
#include "platform/core/exception.h"

namespace paint {

UndoMoveSelect::UndoMoveSelect(Pic* doc) : UndoPaintData(doc->tile_mgr, doc->tile_columns, doc->tile_rows)
{
    kind = undo_kind_move_select;
}

UndoMoveSelect::~UndoMoveSelect()
{
    if (!owner || owner->float_record != this)
        return;
    owner->float_record = nullptr;
    // Pixels still floating lose their record: they go back unrecorded.
    if (owner->float_object)
        owner->float_record_lost = 1;
}

c_undo_move_select2::c_undo_move_select2(Pic* doc)
    : UndoPaintData(doc->tile_mgr, doc->tile_columns, doc->tile_rows)
{
    kind = undo_kind_move_select2;
}

namespace {

[[noreturn]] void refuse(const char* reason, source_place where = source_place::current()) { throw Exception("error", reason, where); }

void check_layer(Pic& doc, const Layer* layer)
{
    if (!layer || doc.layer_index(layer) < 0)
        refuse("history.float_layer_gone");
}

// Kinds 23 and 25: the layer is still in the list and the saved grid still
// has the document's size.
void check_saved_move(Pic& doc, UndoData& data)
{
    auto& record = static_cast<UndoPaintData&>(data);
    check_layer(doc, record.layer);
    if (!record.saved || !record.saved_flags || record.saved->columns != doc.tile_columns
        || record.saved->rows != doc.tile_rows || record.layer->image->base->columns != doc.tile_columns
        || record.layer->image->base->rows != doc.tile_rows)
        refuse("history.float_saved_grid_size");
}

// Exchanges every saved tile with the layer's tile there.
UndoData* apply_saved_move(Pic& doc, UndoData& data, UndoData* inverse)
{
    std::unique_ptr<UndoData> result(inverse);
    auto& record = static_cast<UndoPaintData&>(data);
    Layer* layer = record.layer;
    Tiles* base = layer->image->base.get();
    // Marking before and after covers every tile that had or has pixels,
    // folder caches above the layer included.
    doc.invalidate_layer(layer);
    for (int r = 0; r < record.saved->rows; ++r)
        for (int c = 0; c < record.saved->columns; ++c) {
            if (!record.saved_flags->get(c, r))
                continue;
            std::swap(*record.saved->tile_at(c, r), *base->tile_at(c, r));
            record.saved_flags->set(c, r, 0);
            doc.mark_tile_dirty(layer, c, r);
        }
    doc.invalidate_layer(layer);
    doc.drop_float();
    doc.commit_paper();
    return result.release();
}

UndoData* apply_move_select(Pic& doc, UndoData& data)
{
    auto& record = static_cast<UndoMoveSelect&>(data);
    return apply_saved_move(doc, data, new RedoMoveSelect(record.layer, record.x, record.y));
}

UndoData* apply_move_select2(Pic& doc, UndoData& data)
{
    auto& record = static_cast<c_undo_move_select2&>(data);
    return apply_saved_move(doc, data, new RedoMoveSelect2(record.layer, record.x, record.y));
}

// The layer must still be listed, and must be current or able to become
// current (no edit open).
void check_redo_move_select(Pic& doc, UndoData& data)
{
    Layer* layer = static_cast<RedoMoveSelect&>(data).layer;
    check_layer(doc, layer);
    if (doc.current_layer() != layer && doc.edit_tool_id != 0)
        refuse("history.move_select_other_layer_during_edit");
}

// Lifts, moves and drops again; the lift's record is the inverse.
UndoData* apply_redo_move_select(Pic& doc, UndoData& data)
{
    auto& record = static_cast<RedoMoveSelect&>(data);
    if (doc.current_layer() != record.layer)
        doc.set_current_layer(record.layer);
    if (doc.current_layer() != record.layer)
        refuse("history.float_layer_not_current");
    std::unique_ptr<UndoMoveSelect> lift(doc.float_layer());
    doc.move_float(record.x, record.y);
    doc.commit_float();
    if (doc.float_record == lift.get())
        doc.set_float_record(nullptr);
    return lift.release();
}

void check_redo_move_select2(Pic& doc, UndoData& data) { check_layer(doc, static_cast<RedoMoveSelect2&>(data).layer); }

UndoData* apply_redo_move_select2(Pic& doc, UndoData& data)
{
    auto& record = static_cast<RedoMoveSelect2&>(data);
    return doc.move_layer_pixels(record.layer, record.x, record.y);
}

}  // namespace

void register_float_undo_kinds()
{
    register_undo_kind(undo_kind_move_select, {check_saved_move, apply_move_select});
    register_undo_kind(redo_kind_move_select, {check_redo_move_select, apply_redo_move_select});
    register_undo_kind(undo_kind_move_select2, {check_saved_move, apply_move_select2});
    register_undo_kind(redo_kind_move_select2, {check_redo_move_select2, apply_redo_move_select2});
}

}  // namespace paint
