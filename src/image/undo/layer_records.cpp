/*
 * Applies the undo records of layer edits and returns a record that reverses the step just taken.
 * register_layer_undo_kinds pairs a check with an apply for a kind number; the check compares the
 * record with the document's present layer list and raises before the apply changes anything.
 * Records holding detached layers are applied here directly, and ownership passes from the record
 * back to the document's list. The others hand their saved values to the layer operations and
 * return what those produce. Handlers cast without testing the type, so a record's kind must match
 * its class.
 */
#include "image/undo/layer_records.h"

#include "image/layer/layer.h"
#include "image/layer/layer_ops.h"
#include "image/document/pic.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_dispatch.h"
#include "platform/core/exception.h"

namespace paint {

UndoDelLayer::UndoDelLayer(std::unique_ptr<Layer> layer, int index) : layer(std::move(layer)), index(index)
{
    // kind belongs to the base class, so it is assigned in the body; it replaces the base default
    // and selects the handlers that will cast this record.
    kind = undo_kind_del_layer;
}

// Defaulted here because the header only forward-declares Layer, and unique_ptr needs the complete
// type to delete it.
UndoDelLayer::~UndoDelLayer() = default;

// The record starts with no layers; its maker has to fill the list, since check_del_layer2 refuses
// an empty one.
UndoDelLayer2::UndoDelLayer2(Layer* current, int index) : current(current), index(index)
{
    kind = undo_kind_del_layer2;
}

UndoDelLayer2::~UndoDelLayer2() = default;

// Both grids get the same dimensions, so a flag and its saved tile share coordinates. lower and
// upper start null and must be filled in before check_merge_down will accept the record.
UndoMergeDown::UndoMergeDown(TileMgr* mgr, int columns, int rows)
    : saved(std::make_unique<Tiles>(mgr, columns, rows))
    , flags(std::make_unique<TileProp>(columns, rows))
{
    kind = undo_kind_merge_down;
}

UndoMergeDown::~UndoMergeDown() = default;

namespace {

// The place is a default argument, so it is evaluated anew for each call that omits it.
void refuse_unless(bool ok, const char* reason, source_place where = source_place::current())
{
    if (!ok)
        throw Exception("error", reason, where);
}

// Null counts as not listed, so a passing result also allows the pointer to be dereferenced.
bool listed(const Pic& doc, const Layer* layer) { return layer && doc.layer_index(layer) >= 0; }

c_layer_ops& ops(Pic& doc) { return *doc.layer_ops; }

template <class R>
R& as(UndoData& record)
{
    // Unchecked cast: R is right only if the handler was registered under the kind that R's
    // constructor sets.
    return static_cast<R&>(record);
}

// Checks that only need the record's layer in the list.
template <class R>
void check_layer_listed(Pic& doc, UndoData& record)
{
    refuse_unless(listed(doc, as<R>(record).layer), "history.record_layer_gone");
}

// ---- kinds 9 and 10: a new layer or a copy goes again ----

// apply_delete_layer refuses the only layer and an end marker.
void check_deletable(const Pic& doc, Layer* layer)
{
    // Must come first: it also rejects null, which the end-marker test below would dereference.
    refuse_unless(listed(doc, layer), "history.record_layer_gone");
    refuse_unless(doc.layer_count() > 1, "layer_ops.delete_only_layer");
    refuse_unless(!layer->is_folder_end(), "layer_ops.delete_end_marker_alone");
}

void check_new_layer(Pic& doc, UndoData& record) { check_deletable(doc, as<UndoNewLayer>(record).layer); }

UndoData* apply_new_layer(Pic& doc, UndoData& record)
{
    auto& r = as<UndoNewLayer>(record);
    // The earlier current layer may have left the list since the record was made; in that case the
    // document's current layer is left alone before the deletion.
    if (listed(doc, r.previous))
        doc.current = r.previous;
    return ops(doc).apply_delete_layer(r.layer);
}

void check_duplicate_layer(Pic& doc, UndoData& record) { check_deletable(doc, as<UndoDuplicateLayer>(record).copy); }

UndoData* apply_duplicate_layer(Pic& doc, UndoData& record)
{
    auto& r = as<UndoDuplicateLayer>(record);
    // Same guard as in apply_new_layer: the source becomes current only if it is still listed.
    if (listed(doc, r.source))
        doc.current = r.source;
    return ops(doc).apply_delete_layer(r.copy);
}

// ---- kinds 14 and 37: deleted layers come back ----

void check_del_layer(Pic& doc, UndoData& record)
{
    auto& r = as<UndoDelLayer>(record);
    // An index equal to the layer count is valid and appends on top: with 3 layers, 0 to 3 pass
    // and 4 is refused. A layer already listed is refused because inserting it again would give it
    // two entries.
    refuse_unless(r.layer && !listed(doc, r.layer.get()) && r.index >= 0 && r.index <= doc.layer_count(), "history.deleted_layer_misplaced");
}

UndoData* apply_del_layer(Pic& doc, UndoData& record)
{
    auto& r = as<UndoDelLayer>(record);
    Layer* layer = r.layer.get();
    // Built before the list changes, so it remembers the layer that was current until now, and a
    // failed allocation leaves record and document as they were.
    auto inverse = std::make_unique<UndoNewLayer>(layer, doc.current);
    doc.layers->insert(r.index, layer);
    r.layer.release();  // the list owns it again
    // The tree has to include the layer before listeners hear of it and before it becomes current.
    doc.rebuild_tree();
    doc.invalidate_layer(layer);
    doc.listeners.notify([&](PicListener* l) { l->on_layer_added(layer); });
    doc.commit_paper();
    doc.set_current_layer(layer);
    return inverse.release();
}

void check_del_layer2(Pic& doc, UndoData& record)
{
    auto& r = as<UndoDelLayer2>(record);
    // The index is where the bottom layer goes, so the range is that of a single insertion,
    // however many layers return.
    refuse_unless(!r.layers.empty() && r.index >= 0 && r.index <= doc.layer_count(), "history.deleted_layers_misplaced");
    for (Layer* layer : r.layers)
        refuse_unless(layer && !listed(doc, layer), "history.deleted_layer_listed");
}

UndoData* apply_del_layer2(Pic& doc, UndoData& record)
{
    auto& r = as<UndoDelLayer2>(record);
    auto inverse = std::make_unique<UndoNewLayer2>(doc.current);
    // Top to bottom, each at the bottom's index: the first ends on top.
    for (Layer* layer : r.layers) {
        // With list A, B, index 1 and layers T, M, E, the steps give A, T, B, then A, M, T, B,
        // then A, E, M, T, B: the order is kept, with E lowest.
        doc.layers->insert(r.index, layer);
        // The inverse collects the same pointers without owning them; the loops below use it
        // because the record's own list is emptied.
        inverse->layers.push_back(layer);
    }
    r.layers.resize(0);
    doc.rebuild_tree();
    for (Layer* layer : inverse->layers)
        doc.invalidate_layer(layer);
    // The topmost of the returned layers; listeners get one notification for the whole group.
    Layer* first = inverse->layers.front();
    doc.listeners.notify([&](PicListener* l) { l->on_layer_added(first); });
    doc.commit_paper();
    doc.set_current_layer(r.current);
    return inverse.release();
}

// ---- kind 36: layers made by one operation go again ----

void check_new_layer2(Pic& doc, UndoData& record)
{
    auto& r = as<UndoNewLayer2>(record);
    // At least one layer must remain: removing 3 layers needs a list of 4 or more.
    refuse_unless(!r.layers.empty() && r.layers.size() < doc.layer_count(), "history.new_layers_would_empty_list");
    for (Layer* layer : r.layers)
        refuse_unless(listed(doc, layer), "history.new_layers_gone");
}

UndoData* apply_new_layer2(Pic& doc, UndoData& record)
{
    auto& r = as<UndoNewLayer2>(record);
    return ops(doc).apply_delete_layers(r.layers, r.current);
}

// ---- kinds 15 and 16: merge down taken back and done again ----

void check_merge_down(Pic& doc, UndoData& record)
{
    auto& r = as<UndoMergeDown>(record);
    // The merged layer must still be detached and the layer it went into still present; otherwise
    // the tiles would have nowhere to return to.
    refuse_unless(r.upper && !listed(doc, r.upper.get()) && listed(doc, r.lower) && r.upper_index >= 0
        && r.upper_index <= doc.layer_count(), "history.merge_down_layers_misplaced");
    // The apply loops over the saved grid and uses the same coordinates on the live layer, so both
    // grids must have equal dimensions.
    refuse_unless(r.saved->columns == doc.tile_columns && r.saved->rows == doc.tile_rows, "history.merge_down_grid_size");
}

// Unmerging puts the lower layer's tiles, mask and opacity back and the
// merged layer in its place.
UndoData* apply_merge_down(Pic& doc, UndoData& record)
{
    auto& r = as<UndoMergeDown>(record);
    Layer* upper = r.upper.get();
    Layer* lower = r.lower;
    // A pointer is enough for redo, because redoing runs the merge again instead of restoring its
    // result.
    auto inverse = std::make_unique<RedoMergeDown>(upper);
    doc.layers->insert(r.upper_index, upper);
    r.upper.release();  // the list owns it again
    for (int row = 0; row < r.saved->rows; ++row)
        for (int c = 0; c < r.saved->columns; ++c) {
            // Unflagged tiles were not saved, so swapping them would put empty tiles into the
            // lower layer.
            if (!r.flags->get(c, row))
                continue;
            auto* live = lower->base_tile(c, row);
            auto* saved = r.saved->tile_at(c, row);
            // Only the tile_record part changes hands. The merged contents end up in the record
            // and go away with it.
            std::swap(static_cast<tile_record&>(*live), static_cast<tile_record&>(*saved));
            doc.mark_tile_dirty(lower, c, row);
        }
    // Without a saved mask, the lower layer's present mask stays as it is.
    if (r.lower_mask)
        std::swap(lower->mask, r.lower_mask);
    // The tree takes the merged layer back before anything composites.
    doc.rebuild_tree();
    doc.invalidate_layer(upper);
    doc.invalidate_layer(lower);
    // The opacity record the merge pushed just below this one absorbs the
    // change, so this pushes nothing in practice.
    ops(doc).set_layer_opacity(lower, r.lower_opacity);
    doc.listeners.notify([&](PicListener* l) { l->on_layer_added(upper); });
    doc.commit_paper();
    doc.set_current_layer(r.current);
    return inverse.release();
}

void check_redo_merge_down(Pic& doc, UndoData& record)
{
    Layer* layer = as<RedoMergeDown>(record).layer;
    // The listed test keeps a null layer away from layer_index; null and unlisted layers both
    // become -1.
    const int index = listed(doc, layer) ? doc.layer_index(layer) : -1;
    // Index 0 is the bottom layer and has nothing beneath it; a layer at index 3 would merge into
    // the one at 2.
    refuse_unless(index >= 1, "history.redo_merge_down_no_lower");
    Layer* lower = doc.layer_at(index - 1);
    // Neither side may be a folder or an end marker.
    refuse_unless(!layer->is_folder() && !layer->is_folder_end() && !lower->is_folder() && !lower->is_folder_end(), "history.redo_merge_down_folder");
}

UndoData* apply_redo_merge_down(Pic& doc, UndoData& record)
{
    // Merging anew yields a fresh record for the next undo.
    return ops(doc).apply_merge_down(as<RedoMergeDown>(record).layer);
}

// ---- property records ----

UndoData* apply_opacity(Pic& doc, UndoData& record)
{
    auto& r = as<UndoLayerOpacity>(record);
    // The saved value goes through the layer operation, whose returned record serves as the
    // inverse; the other property handlers follow the same pattern.
    return ops(doc).apply_layer_opacity(r.layer, r.opacity);
}

UndoData* apply_blend(Pic& doc, UndoData& record)
{
    auto& r = as<UndoLayerBlendMode>(record);
    return ops(doc).apply_layer_blend_mode(r.layer, r.key, r.func);
}

UndoData* apply_visible(Pic& doc, UndoData& record)
{
    auto& r = as<UndoLayerVisible>(record);
    return ops(doc).apply_layer_visible(r.layer, r.visible);
}

UndoData* apply_clipping(Pic& doc, UndoData& record)
{
    auto& r = as<UndoLayerGroupPrev>(record);
    return ops(doc).apply_layer_clipping(r.layer, r.clipping);
}

UndoData* apply_name(Pic& doc, UndoData& record)
{
    auto& r = as<UndoLayerName>(record);
    return ops(doc).apply_layer_name(r.layer, r.name);
}

UndoData* apply_move(Pic& doc, UndoData& record)
{
    auto& r = as<UndoMoveLayer>(record);
    return ops(doc).apply_move_layer(r.layer, r.index);
}

void check_move_folder(Pic& doc, UndoData& record)
{
    Layer* folder = as<UndoMoveFolder>(record).folder;
    // The tests run left to right, so the folder calls are reached only for a listed layer. A
    // folder without an end marker is refused.
    refuse_unless(listed(doc, folder) && folder->is_folder() && doc.folder_end(folder), "history.move_folder_not_a_folder");
}

UndoData* apply_move_folder(Pic& doc, UndoData& record)
{
    auto& r = as<UndoMoveFolder>(record);
    return ops(doc).apply_move_folder(r.folder, r.index);
}

UndoData* apply_flip_h(Pic& doc, UndoData& record)
{
    // Flipping twice restores the layer, so the record needs no pixels.
    return apply_flip_layer_horizontal(&doc, as<UndoHReverseLayer>(record).layer);
}

UndoData* apply_flip_v(Pic& doc, UndoData& record)
{
    return apply_flip_layer_vertical(&doc, as<UndoVReverseLayer>(record).layer);
}

}  // namespace

void register_layer_undo_kinds()
{
    // The class named in a check template and the one cast to in the apply must both match the
    // kind on that line. check_layer_listed suits only records whose target member is called
    // layer; the rest have checks of their own.
    register_undo_kind(undo_kind_new_layer, {check_new_layer, apply_new_layer});
    register_undo_kind(undo_kind_duplicate_layer, {check_duplicate_layer, apply_duplicate_layer});
    register_undo_kind(undo_kind_del_layer, {check_del_layer, apply_del_layer});
    register_undo_kind(undo_kind_merge_down, {check_merge_down, apply_merge_down});
    register_undo_kind(undo_kind_redo_merge_down, {check_redo_merge_down, apply_redo_merge_down});
    register_undo_kind(undo_kind_layer_opacity, {check_layer_listed<UndoLayerOpacity>, apply_opacity});
    register_undo_kind(undo_kind_layer_blend, {check_layer_listed<UndoLayerBlendMode>, apply_blend});
    register_undo_kind(undo_kind_layer_visible, {check_layer_listed<UndoLayerVisible>, apply_visible});
    register_undo_kind(undo_kind_layer_clipping, {check_layer_listed<UndoLayerGroupPrev>, apply_clipping});
    register_undo_kind(undo_kind_layer_name, {check_layer_listed<UndoLayerName>, apply_name});
    register_undo_kind(undo_kind_move_layer, {check_layer_listed<UndoMoveLayer>, apply_move});
    register_undo_kind(undo_kind_new_layer2, {check_new_layer2, apply_new_layer2});
    register_undo_kind(undo_kind_del_layer2, {check_del_layer2, apply_del_layer2});
    register_undo_kind(undo_kind_move_folder, {check_move_folder, apply_move_folder});
    register_undo_kind(undo_kind_flip_h, {check_layer_listed<UndoHReverseLayer>, apply_flip_h});
    register_undo_kind(undo_kind_flip_v, {check_layer_listed<UndoVReverseLayer>, apply_flip_v});
}

}  // namespace paint
