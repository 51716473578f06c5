// The select commands of the document: select all, deselect, invert, the
// selection from a layer's alpha, replacing the mask by a bitmap, and extract
// line, the one layer command that works like them through an edit.
#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/services.h"
#include "foundation/tool_kinds.h"
#include "image/layer/layer.h"
#include "image/mask/selection_blocks.h"
#include "image/paper/paper.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/selection_records.h"
#include "image/undo/undo_records.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// Lets deselect fail before its record is made and before the mask is touched.
ScTileMgr* checked_sc_mgr(ScTileMgr* mgr)
{
    if (!mgr)
        throw Exception("error", "pic.no_selection_tile_store");
    return mgr;
}

// The mask's block (column, row) into an 8-bit tile that has a buffer.
void copy_mask_block_to_tile(const c_bitmap_shift<unsigned char>& mask, int column, int row, t_tile<64, 1>* tile)
{
    t_tile_w<64, 1> w(tile);
    const int x0 = column * tile_edge;
    const int y0 = row * tile_edge;
    // Clips the block at the mask's right edge: for width 100 and column 1, x0 is 64 and n is 36.
    // A block wholly outside gives 0, since a negative count would turn into a huge size in the
    // memcpy.
    const int n = std::max(0, std::min(tile_edge, mask.width - x0));
    const int rows = std::min(tile_edge, mask.height - y0);
    for (int y = 0; y < rows; ++y)
        std::memcpy(w.pixels + y * tile_edge, mask.row(y0 + y) + x0, std::size_t(n));
}

// Luminance of a pixel, 0..255.
inline int luminance(int red, int green, int blue) { return (77 * red + 150 * green + 29 * blue) / 256; }

}  // namespace

// Goes through set_selection, so blocks that are already all 255 are neither backed up nor
// rewritten.
void Pic::select_all()
{
    c_bitmap<unsigned char> all(selection->width, selection->height);
    // The whole window, the margin past the canvas edge included.
    all.fill_rect(0, 0, selection->width, selection->height, 255);
    set_selection(all);
}

void Pic::set_selection(const c_bitmap<unsigned char>& bitmap)
{
    // Whole tile blocks are compared and copied, so the bitmap must cover the full window and not
    // just the canvas. The check comes first, so a refused bitmap changes nothing.
    if (int(bitmap.width) < selection->width || bitmap.height < selection->height)
        throw Exception("error", "pic.selection_bitmap_too_small");
    commit_float();
    begin_layer_edit(services().active_view_owner(), tool_selection_command);
    for (int row = 0; row < tile_rows; ++row)
        for (int column = 0; column < tile_columns; ++column)
            if (block_differs(*selection, bitmap, column, row)) {
                // The backup has to read the old block before the copy overwrites it.
                backup_selection_tile(column, row);
                copy_block_from(*selection, bitmap, column, row);
            }
    // Set even when no block differed or the bitmap is all zero.
    selection_exists = 1;
    end_edit();
}

void Pic::select_from_layer_alpha(Layer* layer) { select_from_layer_alpha(layer, false); }

// Without merge the mask becomes the layer's alpha; with merge each pixel keeps the larger value.
// Mask 180 under alpha 100 becomes 100 without merge and stays 180 with it.
void Pic::select_from_layer_alpha(Layer* layer, bool merge)
{
    if (!layer)
        return;
    commit_float();
    begin_layer_edit(services().active_view_owner(), tool_selection_command);
    for (int row = 0; row < tile_rows; ++row)
        for (int column = 0; column < tile_columns; ++column) {
            const auto* tile = layer->find_base_tile(column, row);
            unsigned char* block = selection->row(row * tile_edge) + column * tile_edge;
            if (tile && tile->data) {
                backup_selection_tile(column, row);
                t_tile_r<64, 4> r(tile);
                for (int y = 0; y < tile_edge; ++y) {
                    unsigned char* out = block + std::ptrdiff_t(y) * selection->stride;
                    const unsigned char* in = r.pixels + y * tile_edge * 4;
                    for (int x = 0; x < tile_edge; ++x) {
                        const unsigned char alpha = in[4 * x + 3];
                        out[x] = merge ? std::max(out[x], alpha) : alpha;
                    }
                }
            } else if (!merge && !selection->tile_is_clear(column, row)) {
                // A tile without a buffer counts as alpha 0. Replacing therefore clears the block,
                // while merging leaves it alone; blocks already clear need no backup.
                backup_selection_tile(column, row);
                for (int y = 0; y < tile_edge; ++y)
                    std::memset(block + std::ptrdiff_t(y) * selection->stride, 0, tile_edge);
            }
        }
    selection_exists = 1;
    end_edit();
}

// Builds its own undo record instead of opening a layer edit: the blocks that are not clear are
// saved and flagged, the record is pushed, and only then is the mask wiped.
void Pic::deselect()
{
    commit_float();
    auto record = std::make_unique<UndoSelectData>(checked_sc_mgr(sc_tile_mgr), tile_columns, tile_rows);
    for (int row = 0; row < tile_rows; ++row)
        for (int column = 0; column < tile_columns; ++column) {
            if (selection->tile_is_clear(column, row))
                continue;
            record->saved_flags->set(column, row, 1);
            auto* saved = record->saved->tile_at(column, row);
            // The copy below writes into the tile's buffer, so it must be allocated first.
            sc_tile_mgr->alloc(saved);
            copy_mask_block_to_tile(*selection, column, row, saved);
            if (c_pic_tile_info* info = tile_info(column, row))
                ++info->change_count;
        }
    // Must be read before the flag is reset below, or the record would lose the earlier state.
    record->selection_existed = selection_exists;
    push_undo(record.release());
    // The whole bitmap, its margins included.
    c_bitmap<unsigned char>& mask = *selection->bitmap;
    mask.fill_rect(0, 0, int(mask.width), mask.height, 0);
    selection_exists = 0;
    commit_paper();
}

// Inverting twice gives the mask back (200 to 55 to 200), so the record is made without any saved
// pixels.
void Pic::select_inverse() { push_undo(apply_select_inverse()); }

UndoData* Pic::apply_select_inverse()
{
    auto record = std::make_unique<UndoSelectReverse>();
    // Runs over the canvas only; the window's margin past the canvas edge keeps its values.
    for (int y = 0; y < height; ++y) {
        unsigned char* p = selection->row(y);
        for (int x = 0; x < width; ++x)
            p[x] = static_cast<unsigned char>(255 - p[x]);
    }
    // No value equals its own inverse, as 255 is odd, so every tile with canvas pixels has
    // changed.
    for (int i = 0; i < tile_records->count; ++i)
        ++tile_records->records[i].change_count;
    commit_paper();
    return record.release();
}

// Turns the current layer into black pixels whose alpha grows with the darkness of the old colour.
// Tiles without a buffer are skipped.
void Pic::extract_line(Layer* layer)
{
    if (!layer)
        return;
    // begin_layer_edit is not told which layer to edit, so any layer but the current one is
    // refused before the edit opens.
    if (layer != current)
        throw Exception("error", "pic.extract_line_not_current");
    begin_layer_edit(services().active_view_owner(), tool_layer_fill);
    UndoPaintData* record = paint_record;
    if (!record)
        throw Exception("error", "pic.extract_line_no_record");
    for (int row = 0; row < tile_rows; ++row)
        for (int column = 0; column < tile_columns; ++column) {
            auto* tile = layer->find_base_tile(column, row);
            if (!tile || !tile->data)
                continue;
            auto* cell = record->saved->tile_at(column, row);
            // The swap below puts the old tile into this slot, so a slot already holding data
            // would lose it.
            if (cell->data)
                throw Exception("error", "pic.extract_line_slot_taken");
            // The new pixels are black: a one- or eight-bit tile keeps the
            // type and takes colour 0.
            cell->type = tile->type;
            tile_mgr->alloc(cell);
            {
                // The inner block ends the reader and the writer before the two tile records are
                // swapped.
                t_tile_r<64, 4> in(tile);
                t_tile_w<64, 4> out(cell);
                for (int i = 0; i < tile_pixel_count; ++i) {
                    const unsigned char* p = in.pixels + 4 * i;
                    unsigned char* q = out.pixels + 4 * i;
                    // The bytes lie in the order blue, green, red, alpha. White gives dark 0 and
                    // vanishes, black keeps its alpha, and grey 128 with alpha 200 gives dark 127
                    // and alpha 99.
                    const int dark = 255 - luminance(p[2], p[1], p[0]);
                    q[0] = q[1] = q[2] = 0;
                    q[3] = static_cast<unsigned char>(p[3] * dark / 255);
                }
            }
            // The layer takes the new buffer, the record keeps the old one.
            std::swap(*cell, *tile);
            mark_tile_dirty(layer, column, row);
            // Marks the slot as holding an old tile; skipped tiles stay unmarked.
            record->saved_flags->set(column, row, 1);
        }
    end_edit();
}

}  // namespace paint
