// Copying and cutting the selected pixels of the current layer into a clip
// object, clearing the selected area, and pasting a clip as a new layer.
#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/busy_window.h"
#include "image/bitmap/bitmap.h"
#include "image/layer/layer.h"
#include "image/object/clip_object.h"
#include "image/document/pic.h"
#include "image/paper/paper_tasks.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_memory.h"
#include "image/tiles/tile_ops.h"
#include "image/tiles/tile_prop.h"
#include "image/transfer/clip_rows.h"
#include "image/transfer/clip_tasks.h"
#include "image/undo/undo_records.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

Layer* required_current(const Pic& doc)
{
    Layer* layer = doc.current_layer();
    if (!layer)
        throw Exception("error", "pic.no_current_layer");
    return layer;
}

// The tile holds pixels and the selection touches its block.
bool selected_pixels_in(const Pic& doc, const t_tile<64, 4>* tile, int column, int row)
{
    return tile_has_data(tile) && mask_tile_has_data(*doc.selection_bitmap(), column, row);
}

// Copies the layer's tile into the clip's cell, which holds a buffer, with
// every alpha scaled by the selection. The scale divides by 256, so even a
// fully selected opaque pixel comes out at 254: copies are never quite
// opaque.
void copy_tile_selection(const Pic& doc, t_tile<64, 4>* cell, const t_tile<64, 4>* source, int column, int row,
                         selected_alpha_kernel kernel)
{
    const c_bitmap_shift<unsigned char>& mask = *doc.selection_bitmap();
    t_tile_r<64, 4> in(source);
    for (int y = 0; y < 64; ++y)
        kernel(cell->data + 256 * y, in.pixels + 256 * y, mask.row(64 * row + y) + 64 * column, 64);
}

}  // namespace

ClipObject* Pic::copy_selection()
{
    Layer* layer = required_current(*this);
    if (!selection_exists)
        return nullptr;
    auto clip = std::make_unique<ClipObject>(this, layer);
    // Every cell of the clip gets its buffer first; the system then provides
    // whatever memory of them is new, a large page at a time on the workers,
    // and the tiles are copied there. Copied one by one on this thread, the
    // first copy of a large layer waited on the system for each new page in
    // turn (most of a second for 8000 x 8000).
    struct copied_tile {
        t_tile<64, 4>* cell;
        const t_tile<64, 4>* source;
        int column, row;
    };
    std::vector<copied_tile> copied;
    for (int row = 0; row < tile_rows; ++row, answer_windows())
        for (int column = 0; column < tile_columns; ++column) {
            const auto* source = layer->base_tile(column, row);
            if (!selected_pixels_in(*this, source, column, row))
                continue;
            auto* cell = clip->tiles->tile_at(column, row);
            cell->type = tile_type_full;
            cell->kind = tile_kind_raw;
            tile_mgr->alloc(cell);
            copied.push_back({cell, source, column, row});
        }
    const tile_memory_run fresh = take_new_tile_memory();
    if (fresh.bytes)
        provide_clip_memory({fresh});
    const selected_alpha_kernel kernel = selected_alpha_row_path();
    // 256 tiles between two answers of the windows: 4 MiB, a millisecond
    // or two.
    run_clip_tasks(int(copied.size()), 256, [&](int i) {
        const copied_tile& t = copied[std::size_t(i)];
        copy_tile_selection(*this, t.cell, t.source, t.column, t.row, kernel);
    }, paper_task_minimum, paper_tile_take);
    return clip.release();
}

void Pic::clear_selection_area()
{
    Layer* layer = required_current(*this);
    auto record = std::make_unique<UndoPaintData>(tile_mgr, tile_columns, tile_rows);
    record->layer = layer;
    const c_bitmap_shift<unsigned char>& mask = *selection_bitmap();
    for (int row = 0; row < tile_rows; ++row, answer_windows())
        for (int column = 0; column < tile_columns; ++column) {
            auto* live = layer->base_tile(column, row);
            if (!selected_pixels_in(*this, live, column, row))
                continue;
            // The record keeps a copy of the tile as it was.
            auto* saved = record->saved->tile_at(column, row);
            saved->type = live->type;
            std::copy(live->color, live->color + 3, saved->color);
            tile_mgr->alloc(saved);
            copy_tile_data(saved, live);
            record->saved_flags->set(column, row, 1);
            mark_tile_dirty(layer, column, row);
            t_tile_w<64, 4> w(live);
            for (int y = 0; y < 64; ++y) {
                const unsigned char* selected = mask.row(64 * row + y) + 64 * column;
                for (int x = 0; x < 64; ++x) {
                    unsigned char& alpha = w.pixels[4 * (64 * y + x) + 3];
                    alpha = static_cast<unsigned char>(alpha * (255 - selected[x]) / 255);
                }
            }
        }
    push_undo(record.release());
}

ClipObject* Pic::cut_selection()
{
    required_current(*this);
    std::unique_ptr<ClipObject> copy(copy_selection());
    clear_selection_area();
    return copy.release();
}

Layer* Pic::paste_as_layer(ClipObject* clip)
{
    Layer* below = required_current(*this);
    if (!clip)
        throw Exception("error", "pic.paste_without_clip");
    // The new layer lies directly above the current one and is named
    // automatically; making it announces it and pushes its undo record.
    Layer* layer = new_layer(layer_index(below) + 1, AnsiString());
    const Tiles* source = clip->tiles.get();
    for (int row = 0; row < std::min(source->rows, tile_rows); ++row)
        for (int column = 0; column < std::min(source->columns, tile_columns); ++column) {
            const auto* from = source->find(column, row);
            if (!tile_has_data(from))
                continue;
            auto* to = layer->base_tile(column, row);
            tile_mgr->alloc(to);
            copy_tile_data(to, from);
            mark_tile_dirty(layer, column, row);
        }
    set_current_layer(layer);
    return layer;
}

}  // namespace paint
