/*
 * Takes a filter from its first copy of the layer to an undo step. Each pass reads the saved
 * copies and writes the layer, so repeated table changes do not pile up on pixels already
 * filtered. preview_step and commit both go through filter_tile, which sets the per-tile state
 * that invalidate and restore work from. commit gives the copies away to the undo record, so it
 * comes last, while restore needs them still in place.
 */
#include "image/filter/filter.h"

#include <utility>

#include "foundation/services.h"
#include "image/document/pic.h"
#include "image/filter/filter_walk.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_ops.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"
#include "platform/core/clock.h"
#include "platform/core/exception.h"

namespace paint {

Filter::Filter(Layer* layer_arg) : doc(layer_arg ? layer_arg->doc : nullptr), layer(layer_arg)
{
    TileMgr* mgr = services().get_tile_mgr();
    // A null layer arrives here as a null doc, so the throw comes before layer is dereferenced.
    if (!doc || !mgr)
        throw Exception("error", "filter.no_layer");
    for (int i = 0; i < 256; ++i)
        master[i] = red[i] = green[i] = blue[i] = alpha[i] = sv[i] = sv[256 + i] = std::uint8_t(i);
    for (int i = 0; i < 360; ++i)
        hue[i] = i;
    const int columns = doc->tile_columns;
    const int rows = doc->tile_rows;
    states = std::make_unique<c_filter_tiles_info>(columns, rows);
    saved = std::make_unique<Tiles>(mgr, columns, rows);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const t_tile<64, 4>* source = layer->find_base_tile(column, row);
            // A tile without pixels gets no copy, and apply, commit and restore later pass over it
            // for that reason.
            if (!tile_has_data(source))
                continue;
            t_tile<64, 4>* copy = saved->tile_at(column, row);
            copy->type = source->type;
            std::copy(source->color, source->color + 3, copy->color);
            mgr->alloc(copy);
            copy_tile_data(copy, source);
        }
}

Filter::~Filter() = default;

const std::uint8_t* Filter::selection_row(int column, int row, int y) const
{
    if (!doc->selection_exists || !doc->selection)
        return nullptr;
    // Tile (2, 1) with y = 5 gives selection row 69, starting at column 128.
    return doc->selection->row(row * 64 + y) + column * 64;
}

void Filter::apply(t_tile<64, 4>* output, const t_tile<64, 4>* input, int column, int row)
{
    walk_tile(output, input, column, row, [this](const unsigned char* s, unsigned char* d, const std::uint8_t* mask) {
        // Each colour goes through its own curve first and then through master; alpha skips
        // master.
        const int f[4] = {master[blue[s[0]]], master[green[s[1]]], master[red[s[2]]], alpha[s[3]]};
        if (!mask) {
            for (int c = 0; c < 4; ++c)
                d[c] = std::uint8_t(f[c]);
            return;
        }
        // The weight of the saved pixel runs from 0 at mask 255 to 65535 at mask 0. The added 256
        // makes up for 65535 falling short of 65536, so mask 0 gives back s[c] exactly. With s =
        // 200, f = 100 and mask 128, e is 32639 and the result 149.
        const int e = 65535 - *mask * 257;
        for (int c = 0; c < 4; ++c)
            d[c] = std::uint8_t(f[c] + (((s[c] - f[c]) * e + 256) >> 16));
    });
}

void Filter::invalidate()
{
    // changed stays set, since the layer tile still holds filtered pixels that restore must
    // replace.
    for (int i = 0; i < states->count; ++i)
        states->records[i].filtered = 0;
}

void Filter::filter_tile(int column, int row)
{
    apply(layer->base_tile(column, row), saved->tile_at(column, row), column, row);
    doc->mark_tile_dirty(layer, column, row);
    c_filter_tile_info* state = states->at(column, row);
    state->filtered = 1;
    state->changed = 1;
}

void Filter::preview_step(std::int32_t& budget, bool& finished)
{
    // The unsigned difference below stays right when the millisecond counter wraps. With budget 50
    // the walk stops after a row once more than 40 ms have passed; finished is left untouched when
    // the last row is reached.
    const std::uint32_t start = timeGetTime();
    for (int row = 0; row < states->rows; ++row) {
        for (int column = 0; column < states->columns; ++column)
            if (!states->at(column, row)->filtered)
                filter_tile(column, row);
        // A preview stops only between rows.
        if (std::int32_t(timeGetTime() - start) > budget - 10 && row + 1 < states->rows) {
            finished = false;
            budget = 0;
            break;
        }
    }
    doc->commit_paper();
}

void Filter::commit()
{
    auto record = std::make_unique<UndoPaintData>(static_cast<TileMgr*>(saved->mgr), states->columns, states->rows);
    record->layer = layer;
    for (int row = 0; row < states->rows; ++row)
        for (int column = 0; column < states->columns; ++column) {
            // Filtering has to come before the swaps, which take away the saved pixels that
            // filter_tile reads.
            if (!states->at(column, row)->filtered)
                filter_tile(column, row);
            t_tile<64, 4>* kept = saved->tile_at(column, row);
            if (!kept->data)
                continue;
            t_tile<64, 4>* target = record->saved->tile_at(column, row);
            // Swapping hands the buffer to the record without copying pixels; both grids were
            // given the same tile manager.
            std::swap(kept->data_size, target->data_size);
            std::swap(kept->data, target->data);
            std::swap(kept->kind, target->kind);
            std::swap(kept->type, target->type);
            std::swap(kept->color, target->color);
            doc->mark_tile_dirty(layer, column, row);
            record->saved_flags->set(column, row, 1);
        }
    doc->push_undo(record.release());
    doc->commit_paper();
}

void Filter::restore()
{
    for (int row = 0; row < states->rows; ++row)
        for (int column = 0; column < states->columns; ++column) {
            const t_tile<64, 4>* kept = saved->tile_at(column, row);
            t_tile<64, 4>* target = layer->base_tile(column, row);
            if (!states->at(column, row)->changed || !tile_has_data(kept) || !tile_has_data(target))
                continue;
            copy_tile_data(target, kept);
            doc->mark_tile_dirty(layer, column, row);
        }
    doc->commit_paper();
}

}  // namespace paint
