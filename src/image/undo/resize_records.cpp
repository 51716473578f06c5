/*
 * Connects canvas-resize records and saved-selection records to the history. Both canvas handlers
 * delegate to the document: undo passes it the whole record, while redo passes just the four
 * margins. Saving a selection into a channel is reversed here by exchanging tile grids, so the
 * same record class serves for undo and redo.
 */
#include "image/undo/resize_records.h"

#include "image/mask/alpha_channel.h"
#include "image/bitmap/bitmap.h"
#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/tiles/tile_grid.h"
#include "image/undo/undo_dispatch.h"
#include "platform/core/exception.h"

namespace paint {

// The grids start null and are filled in by the resize.
UndoCanvasSize::c_layer_data::c_layer_data(Layer* layer) : layer(layer) {}

// Defaulted here, where the grid classes are complete, because the header only forward-declares
// them.
UndoCanvasSize::c_layer_data::~c_layer_data() = default;

UndoCanvasSize::UndoCanvasSize(int left, int top, int right, int bottom)
    : left(left), top(top), right(right), bottom(bottom)
{
    kind = undo_kind_canvas_size;
}

UndoCanvasSize::~UndoCanvasSize() = default;

// The arguments come as left, top, right, bottom, but the members are declared left, right, top,
// bottom, which is the order they are initialised in.
RedoCanvasSize::RedoCanvasSize(int left, int top, int right, int bottom)
    : left(left), right(right), top(top), bottom(bottom)
{
    kind = undo_kind_redo_canvas_size;
}

// Takes ownership of the grid. Null is accepted here, but check_alpha_save_select refuses a record
// still holding null.
UndoAlphaSaveSelect::UndoAlphaSaveSelect(AlphaChannel* channel, std::unique_ptr<ScTiles> former)
    : channel(channel), former(std::move(former))
{
    kind = undo_kind_alpha_save_select;
}

UndoAlphaSaveSelect::~UndoAlphaSaveSelect() = default;

namespace {

void check_canvas_size(Pic& doc, UndoData& record)
{
    doc.check_canvas_resize_undo(static_cast<UndoCanvasSize*>(&record));
}

UndoData* apply_canvas_size(Pic& doc, UndoData& record)
{
    return doc.undo_canvas_resize(static_cast<UndoCanvasSize*>(&record));
}

void check_redo_canvas_size(Pic& doc, UndoData& record)
{
    const auto& r = static_cast<RedoCanvasSize&>(record);
    // Margins that were once allowed are tested again against the document as it is now.
    if (!doc.canvas_resize_allowed(r.left, r.top, r.right, r.bottom))
        throw Exception("error", "history.redo_canvas_size_refused");
}

UndoData* apply_redo_canvas_size(Pic& doc, UndoData& record)
{
    const auto& r = static_cast<RedoCanvasSize&>(record);
    return doc.apply_canvas_resize(r.left, r.top, r.right, r.bottom);
}

// The channel must still belong to the document, and the saved grid fit
// its tile size.
void check_alpha_save_select(Pic& doc, UndoData& record)
{
    const auto& r = static_cast<UndoAlphaSaveSelect&>(record);
    if (!r.channel || doc.alpha_channels.index_of(r.channel) < 0)
        throw Exception("error", "history.save_select_channel_gone");
    // The null test must precede the size comparison, which reads through the grid.
    if (!r.former || r.former->columns != doc.tile_columns || r.former->rows != doc.tile_rows)
        throw Exception("error", "history.save_select_grid_size");
}

UndoData* apply_alpha_save_select(Pic&, UndoData& record)
{
    auto& r = static_cast<UndoAlphaSaveSelect&>(record);
    auto inverse = std::make_unique<UndoAlphaSaveSelect>(r.channel, nullptr);
    // Grids change owner without copying tiles. If the channel holds B and the record A, the
    // channel ends with A and the inverse with B, so applying the inverse brings B back. The
    // inverse must take B first, or the next assignment would free it.
    inverse->former = std::move(r.channel->tiles);
    r.channel->tiles = std::move(r.former);
    return inverse.release();
}

}  // namespace

void register_resize_undo_kinds()
{
    register_undo_kind(undo_kind_canvas_size, {check_canvas_size, apply_canvas_size});
    register_undo_kind(undo_kind_redo_canvas_size, {check_redo_canvas_size, apply_redo_canvas_size});
    register_undo_kind(undo_kind_alpha_save_select, {check_alpha_save_select, apply_alpha_save_select});
}

}  // namespace paint
