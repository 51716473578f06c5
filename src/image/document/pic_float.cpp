// Floating selections: lifting the selected pixels of a layer (or a folder's
// composite) into a floating object, moving it, and putting it back with the
// tiles it overwrote saved for undo; moving one layer's pixels in one step;
// the start of a free transform.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "image/layer/layer.h"
#include "image/object/image_object.h"
#include "image/object/trans_object.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_ops.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/float_records.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// Gives an empty record a copy of a tile in the same form (type and colour).
void copy_into_empty(TileMgr* mgr, t_tile<64, 4>* dest, const t_tile<64, 4>* source)
{
    dest->type = source->type;
    std::memcpy(dest->color, source->color, sizeof dest->color);
    dest->kind = tile_kind_raw;
    mgr->alloc(dest);
    copy_tile_data(dest, source);
}

void reset_record(tile_record* tile)
{
    tile->data_size = 0;
    tile->data = nullptr;
    tile->kind = 0;
    tile->type = 0;
    std::memset(tile->color, 0, sizeof tile->color);
}

// Splits a layer tile under the selection: the float tile (a buffer of its
// own) gets the colour with alpha s * alpha / 255, the layer keeps
// alpha * (255 - s) / 255.
void split_tile(const c_bitmap_shift<unsigned char>& selection, t_tile<64, 4>* layer_tile, t_tile<64, 4>* float_tile,
    int column, int row)
{
    t_tile_w<64, 4> from(layer_tile);
    t_tile_w<64, 4> to(float_tile);
    if (!from.pixels || !to.pixels)
        throw Exception("error", "float.tile_unreadable");
    // Colours go over unchanged; only the alphas are shared out.
    std::memcpy(to.pixels, from.pixels, tile_sizes<64, 4>::full);
    for (int y = 0; y < tile_edge; ++y) {
        const unsigned char* mask = selection.row(row * tile_edge + y) + column * tile_edge;
        unsigned char* p = from.pixels + y * tile_edge * 4 + 3;
        unsigned char* q = to.pixels + y * tile_edge * 4 + 3;
        for (int x = 0; x < tile_edge; ++x, p += 4, q += 4) {
            const unsigned s = mask[x];
            const unsigned a = *p;
            if (s == 0) {
                *q = 0;
            } else if (s == 255) {
                *q = static_cast<unsigned char>(a);
                *p = 0;
            } else {
                *q = static_cast<unsigned char>(s * a / 255);
                *p = static_cast<unsigned char>(a * (255 - s) / 255);
            }
        }
    }
}

// Lifts a layer's pixels into the float: with a selection, every tile with
// pixels under the selection is saved into the record (when there is one)
// and split; without, every tile with pixels is saved and moves whole.
void lift_pixels(Pic& doc, Layer* layer, UndoPaintData* record, FloatObject* object)
{
    TileMgr* mgr = doc.tile_mgr;
    Tiles* base = layer->image->base.get();
    const int columns = std::min(base->columns, object->tiles->columns);
    const int rows = std::min(base->rows, object->tiles->rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto* tile = base->find(c, r);
            if (!tile || !tile->data)
                continue;
            if (doc.selection_exists && !doc.tile_has_selection(c, r))
                continue;
            if (record) {
                copy_into_empty(mgr, record->saved->tile_at(c, r), tile);
                record->saved_flags->set(c, r, 1);
            }
            auto* lifted = object->tiles->tile_at(c, r);
            if (doc.selection_exists) {
                mgr->alloc(lifted);
                split_tile(*doc.selection, tile, lifted, c, r);
            } else {
                std::swap(*lifted, *tile);
            }
        }
}

// Draws the object over the layer's tiles. Each tile it covers becomes the
// composed tile; the tile it replaces is saved once into the record (when
// there is one), else released.
void put_back(Pic& doc, Layer* layer, const ImageObject* object, UndoPaintData* record)
{
    TileMgr* mgr = doc.tile_mgr;
    Tiles* base = layer->image->base.get();
    standalone_tile scratch;
    for (int r = 0; r < base->rows; ++r)
        for (int c = 0; c < base->columns; ++c) {
            auto* tile = base->tile_at(c, r);
            scratch.type = tile->type;
            std::memcpy(scratch.color, tile->color, sizeof scratch.color);
            if (draw_object_on_tile(mgr, &scratch, tile, c, r, object) != &scratch) {
                reset_record(&scratch);
                continue;
            }
            if (record && !record->saved_flags->get(c, r)) {
                auto* saved = record->saved->tile_at(c, r);
                if (saved->data)
                    mgr->release(saved);
                std::swap(*saved, *tile);
                record->saved_flags->set(c, r, 1);
            }
            t_tile<64, 4>& composed = scratch;
            std::swap(composed, *tile);
            if (scratch.data)
                mgr->release(&scratch);
            reset_record(&scratch);
        }
}

}  // namespace

// ---- the float record ----

void Pic::set_float_record(UndoMoveSelect* record)
{
    if (auto* old = static_cast<UndoMoveSelect*>(float_record))
        old->owner = nullptr;
    float_record = record;
    if (record)
        record->owner = this;
    float_record_lost = 0;
}

UndoMoveSelect* Pic::live_float_record() const
{
    auto* record = static_cast<UndoMoveSelect*>(float_record);
    if (!record || !float_object || record->layer != float_object->layer)
        return nullptr;
    return record;
}

// ---- lifting ----

void Pic::float_selection()
{
    if (!current)
        return;
    commit_float();
    if (!current->is_folder()) {
        push_undo(float_layer());
        return;
    }
    // A folder floats its composite; its members move when it is committed,
    // each with a record of its own, so the float has none.
    set_float_record(nullptr);
    auto object = std::make_unique<FloatObject>(this);
    object->layer = current;
    lift_pixels(*this, current, nullptr, object.get());
    float_object = std::move(object);
    invalidate_layer(current);
}

UndoMoveSelect* Pic::float_layer()
{
    if (!current)
        throw Exception("error", "float.no_current_layer");
    commit_float();
    auto record = std::make_unique<UndoMoveSelect>(this);
    record->layer = current;
    auto object = std::make_unique<FloatObject>(this);
    object->layer = current;
    lift_pixels(*this, current, record.get(), object.get());
    float_object = std::move(object);
    set_float_record(record.get());
    invalidate_layer(current);
    return record.release();
}

// ---- moving and committing ----

void Pic::move_float(int x, int y)
{
    if (!float_object || (float_object->x == x && float_object->y == y))
        return;
    Layer* layer = float_object->layer;
    if (layer)
        invalidate_layer(layer);
    float_object->x = x;
    float_object->y = y;
    if (layer)
        invalidate_layer(layer);
    commit_paper();
    if (UndoMoveSelect* record = live_float_record()) {
        record->x = x;
        record->y = y;
    }
}

void Pic::commit_float()
{
    if (!float_object)
        return;
    Layer* layer = float_object->layer;
    if (!layer) {
        drop_float();
        return;
    }
    if (layer->is_folder()) {
        auto set = std::make_unique<UndoSet>();
        const int x = float_object->x;
        const int y = float_object->y;
        for (int i = 0; i < layers->count(); ++i) {
            Layer* member = layers->at(i);
            // End markers hold no pixels; they get no record.
            if (member->is_folder_end() || !layer_in_folder(layer, member))
                continue;
            set->members.push_back(move_layer_pixels(member, x, y));
        }
        drop_float();
        push_undo(set.release());
    } else {
        UndoPaintData* record = live_float_record();
        if (!record && !float_record_lost) {
            // A float that never had a record of its own saves what it
            // overwrites into the open edit.
            if (!paint_record)
                throw Exception("error", "float.drop_without_record");
            record = paint_record;
        }
        put_back(*this, layer, float_object.get(), record);
        drop_float();
    }
    commit_paper();
}

void Pic::commit_float2()
{
    if (!float_object2)
        return;
    if (!paint_record)
        throw Exception("error", "float.drop_without_record");
    if (float_object2->layer)
        put_back(*this, float_object2->layer, float_object2, paint_record);
    drop_float2();
    commit_paper();
}

void Pic::drop_float()
{
    if (!float_object)
        return;
    if (float_object->layer)
        invalidate_layer(float_object->layer);
    float_object.reset();
    set_float_record(nullptr);
    commit_paper();
}

void Pic::drop_float2()
{
    if (!float_object2)
        return;
    if (float_object2->layer)
        invalidate_layer(float_object2->layer);
    delete float_object2;
    float_object2 = nullptr;
    commit_paper();
}

c_undo_move_select2* Pic::move_layer_pixels(Layer* layer, int x, int y)
{
    if (!layer)
        throw Exception("error", "float.move_pixels_no_layer");
    invalidate_layer(layer);
    auto record = std::make_unique<c_undo_move_select2>(this);
    record->layer = layer;
    FloatObject object(this);
    object.layer = layer;
    lift_pixels(*this, layer, record.get(), &object);
    object.x = x;
    object.y = y;
    record->x = x;
    record->y = y;
    put_back(*this, layer, &object, record.get());
    commit_paper();
    invalidate_layer(layer);
    return record.release();
}

bool Pic::layer_in_folder(const Layer* folder, const Layer* layer) const
{
    if (!folder || !layer)
        return false;
    for (const Layer* f = layer->parent_folder; f; f = f->parent_folder)
        if (f == folder)
            return true;
    return false;
}

// ---- free transform ----

void Pic::begin_transform()
{
    if (!selection_exists)
        return;
    trans_object = new c_trans_object(this);
}

}  // namespace paint
