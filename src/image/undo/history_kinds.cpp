#include "image/undo/history_kinds.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "foundation/services.h"
#include "image/bitmap/bitmap.h"
#include "image/layer/layer.h"
#include "image/paper/paper.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"
#include "platform/core/caught_exception.h"
#include "platform/core/debug_output.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

undo_kind_handler& stroke_handler()
{
    static undo_kind_handler handler{};
    return handler;
}

void require(bool ok, const char* reason, source_place where = source_place::current())
{
    if (!ok)
        throw Exception("error", reason, where);
}

template <int N>
bool grid_fits(const t_tiles<64, N>* grid, const Pic& doc)
{
    return grid && grid->columns == doc.tile_columns && grid->rows == doc.tile_rows;
}

bool flags_fit(const TileProp* flags, const Pic& doc)
{
    return flags && flags->columns == doc.tile_columns && flags->rows == doc.tile_rows;
}

// ---- kind 2: record sets ----

void check_set(Pic& doc, UndoData& record)
{
    auto& set = static_cast<UndoSet&>(record);
    for (UndoData* member : set.members)
        require(member && undo_handler_for(member->kind), "history.set_member_unknown");
    // The members after the first to be applied may depend on what it
    // changes, so only that one is asked here; the rest are asked in turn
    // and a refusal brings the set back (see apply_set).
    if (!set.members.empty()) {
        UndoData* first = set.members.back();
        if (const undo_kind_handler* handler = undo_handler_for(first->kind); handler->check)
            handler->check(doc, *first);
    }
}

// Taking back member j of the inverse failed, so it and the ones applied
// before it (inverse members 0..j, the newest members of the set) stay
// applied. Their records were consumed by applying them, so the set keeps
// only its older members, which are as they were; the inverses of the
// applied ones become a set of their own that the history puts on the other
// list. Undoing the set again then finishes the step, and redoing both
// brings every member back in order.
void keep_partly_applied(UndoSet& set, UndoSet& inverse, int j)
{
    const int count = set.members.size();
    const int kept = count - 1 - j;
    auto applied = std::make_unique<UndoSet>();
    for (int k = 0; k <= j; ++k) {
        if (inverse.members[k])
            applied->members.push_back(inverse.members[k]);
        inverse.members[k] = nullptr;
    }
    ptrvector<UndoData> older;
    for (int k = 0; k < count; ++k) {
        if (k < kept)
            older.push_back(set.members[k]);
        else
            delete set.members[k];
    }
    set.members.swap(older);
    OutputDebugStringA(("undo set: taking a member back failed; " + std::to_string(j + 1) + " of "
        + std::to_string(count) + " members stay applied\n")
            .c_str());
    if (!applied->members.empty())
        set.partly_applied = std::move(applied);
}

UndoData* apply_set(Pic& doc, UndoData& record)
{
    auto& set = static_cast<UndoSet&>(record);
    auto inverse = std::make_unique<UndoSet>();
    const int count = set.members.size();
    for (int i = count - 1; i >= 0; --i) {
        try {
            std::unique_ptr<UndoData> result(doc.apply_undo_record(set.members[i]));
            if (result) {
                inverse->members.push_back(result.get());
                result.release();
            } else {
                inverse->members.push_back(nullptr);
            }
        } catch (...) {
            // Take back the members applied so far, newest first. Applying
            // consumed them, so each is replaced by the record that taking
            // it back returns, which does the same again.
            for (int j = inverse->members.size() - 1; j >= 0; --j) {
                UndoData* done = inverse->members[j];
                if (!done)
                    continue;
                try {
                    UndoData* again = doc.apply_undo_record(done);
                    const int original = count - 1 - j;
                    delete set.members[original];
                    set.members[original] = again;
                } catch (...) {
                    // The first failure is the one passed on.
                    debug_print_caught();
                    keep_partly_applied(set, *inverse, j);
                    break;
                }
            }
            throw;
        }
    }
    // Members whose apply returned nothing leave no place in the inverse.
    inverse->members.remove(nullptr);
    return inverse.release();
}

// ---- kind 5: saved layer and mask tiles ----

void check_paint(Pic& doc, UndoData& record)
{
    auto& saved = static_cast<UndoPaintData&>(record);
    if (saved.stroke) {
        const undo_kind_handler& hook = stroke_handler();
        if (!hook.apply)
            throw Exception("nop", "history.no_stroke_handler");
        if (hook.check)
            hook.check(doc, record);
        return;
    }
    Layer* layer = saved.layer;
    require(layer && doc.layer_index(layer) >= 0, "history.paint_layer_gone");
    require(grid_fits(saved.saved.get(), doc) && flags_fit(saved.saved_flags.get(), doc), "history.paint_saved_grid_size");
    require(grid_fits(layer->image->base.get(), doc), "history.paint_layer_grid_size");
    if (saved.saved_mask) {
        require(grid_fits(saved.saved_mask.get(), doc) && flags_fit(saved.saved_mask_flags.get(), doc), "history.paint_saved_mask_size");
        // The inverse keeps the mask tiles it takes out in a store of its
        // own, and the layer needs a mask to take the saved ones.
        require(services().get_sc_tile_mgr() != nullptr, "history.paint_no_mask_store");
        require(layer->mask ? grid_fits(layer->mask->tiles.get(), doc) : doc.sc_tile_mgr != nullptr, "history.paint_layer_mask_size");
    }
}

// Record slot (saved), live tile and the inverse's empty slot: the inverse
// takes the live tile, the live tile takes the saved one. Only the records
// change hands (buffer, size, storage kind, type and colour).
void exchange_into(tile_record* saved, tile_record* live, tile_record* inverse) noexcept
{
    inverse->type = live->type;
    std::copy(live->color, live->color + 3, inverse->color);
    std::swap(*inverse, *live);
    std::swap(*live, *saved);
}

// The tile shows something else now: the paper no longer holds it, the
// composite is out of date and the layer renders it again.
void mark_exchanged(Pic& doc, Layer* layer, int column, int row)
{
    if (c_paper_tile_info* state = doc.paper_object->state_at(column, row))
        state->state = paper_state_clean;
    if (c_pic_tile_info* info = doc.tile_info(column, row))
        info->change_bits = 1;
    layer->set_tile_render_flag(column, row, 1);
}

UndoData* apply_paint(Pic& doc, UndoData& record)
{
    auto& saved = static_cast<UndoPaintData&>(record);
    if (saved.stroke)
        return stroke_handler().apply(doc, record);

    Layer* layer = saved.layer;
    auto inverse = std::make_unique<UndoPaintData>(doc.tile_mgr, doc.tile_columns, doc.tile_rows);
    inverse->layer = layer;
    const bool masks = saved.saved_mask != nullptr;
    if (masks) {
        inverse->ensure_mask_store();
        if (!layer->mask)
            layer->mask = std::make_unique<LayerMask>(layer);
    }
    // Paint still waiting in the paper goes into the layer before the
    // exchange, so it travels with the tiles instead of being dropped, and
    // a commit that fails leaves the record whole.
    doc.commit_paper();

    // Everything is in place: from here on only records change hands.
    Tiles* live = layer->image->base.get();
    for (int row = 0; row < doc.tile_rows; ++row)
        for (int column = 0; column < doc.tile_columns; ++column) {
            bool moved = false;
            if (masks && saved.saved_mask_flags->get(column, row)) {
                exchange_into(saved.saved_mask->tile_at(column, row), layer->mask->tiles->tile_at(column, row),
                    inverse->saved_mask->tile_at(column, row));
                inverse->saved_mask_flags->set(column, row, 1);
                moved = true;
            }
            if (saved.saved_flags->get(column, row)) {
                exchange_into(saved.saved->tile_at(column, row), live->tile_at(column, row),
                    inverse->saved->tile_at(column, row));
                inverse->saved_flags->set(column, row, 1);
                moved = true;
            }
            if (moved)
                mark_exchanged(doc, layer, column, row);
        }
    return inverse.release();
}

// ---- kind 7: saved selection tiles ----

ScTileMgr* selection_tile_mgr(const Pic& doc)
{
    return doc.sc_tile_mgr ? doc.sc_tile_mgr : services().get_sc_tile_mgr();
}

void check_select(Pic& doc, UndoData& record)
{
    auto& saved = static_cast<UndoSelectData&>(record);
    require(grid_fits(saved.saved.get(), doc) && flags_fit(saved.saved_flags.get(), doc), "history.select_saved_grid_size");
    require(selection_tile_mgr(doc) != nullptr, "history.select_no_tile_store");
    const c_bitmap_shift<unsigned char>* mask = doc.selection_bitmap();
    require(mask && mask->width >= 64 * doc.tile_columns && mask->height >= 64 * doc.tile_rows, "history.select_mask_size");
}

UndoData* apply_select(Pic& doc, UndoData& record)
{
    auto& saved = static_cast<UndoSelectData&>(record);
    ScTileMgr* mgr = selection_tile_mgr(doc);
    auto inverse = std::make_unique<UndoSelectData>(mgr, doc.tile_columns, doc.tile_rows);
    doc.commit_paper();  // first, as for paint records
    // Buffers first, so that nothing can fail once the mask is written.
    for (int row = 0; row < doc.tile_rows; ++row)
        for (int column = 0; column < doc.tile_columns; ++column)
            if (saved.saved_flags->get(column, row)) {
                auto* slot = inverse->saved->tile_at(column, row);
                slot->type = tile_type_full;
                mgr->alloc(slot);
                inverse->saved_flags->set(column, row, 1);
            }

    c_bitmap_shift<unsigned char>* mask = doc.selection_bitmap();
    for (int row = 0; row < doc.tile_rows; ++row)
        for (int column = 0; column < doc.tile_columns; ++column) {
            if (!saved.saved_flags->get(column, row))
                continue;
            unsigned char* out = inverse->saved->tile_at(column, row)->data;
            t_tile_r<64, 1> in(saved.saved->tile_at(column, row));
            for (int y = 0; y < 64; ++y) {
                unsigned char* line = mask->row(64 * row + y) + 64 * column;
                std::copy(line, line + 64, out + 64 * y);
                if (in.pixels)
                    std::copy(in.pixels + 64 * y, in.pixels + 64 * y + 64, line);
                else
                    std::fill(line, line + 64, 0);
            }
            if (c_pic_tile_info* info = doc.tile_info(column, row))
                ++info->change_count;
        }
    inverse->selection_existed = doc.selection_exists;
    doc.selection_exists = saved.selection_existed;
    return inverse.release();
}

}  // namespace

void set_paint_stroke_handler(undo_kind_handler handler) { stroke_handler() = handler; }

void register_history_undo_kinds()
{
    register_undo_kind(undo_kind_set, {check_set, apply_set});
    register_undo_kind(undo_kind_paint, {check_paint, apply_paint});
    register_undo_kind(undo_kind_select, {check_select, apply_select});
}

}  // namespace paint
