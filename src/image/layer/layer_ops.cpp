/*
 * Edits the document's flat layer list: layer properties, order, deletion, duplication and merging
 * down. Index 0 is the bottom, and a folder is a run of entries with its end marker lowest and the
 * folder itself on top. An edit usually comes in two halves: the outer method turns away calls
 * that would change nothing or are not allowed, then passes the record returned by its apply_
 * counterpart to push_undo. The apply_ half reads the old state, changes the list or layer,
 * rebuilds the composition tree where its shape may differ, invalidates what must be recomposited
 * and tells the listeners. A layer taken out of the list stays alive, because its undo record
 * takes it over.
 */
#include "image/layer/layer_ops.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/services.h"
#include "image/blend/blend_func_data.h"
#include "image/blend/blend_key.h"
#include "image/layer/layer.h"
#include "image/layer/layer_blend.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_ops.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/layer_records.h"
#include "platform/core/exception.h"

namespace paint {

c_layer_ops* get_layer_ops(Pic* doc) { return doc ? doc->layer_ops.get() : nullptr; }

namespace {

// A default argument is evaluated at the call, so where is taken at the place that calls misuse
// rather than inside it.
[[noreturn]] void misuse(const char* reason, source_place where = source_place::current()) { throw Exception("error", reason, where); }

// What a copy's name gets appended.
AnsiString copy_suffix() { return services().english_ui_flag() ? " copy" : " のコピー"; }

// Two tile records exchange their buffers and forms; no pixel moves.
void swap_tile_contents(tile_record* a, tile_record* b)
{
    // Size and pointer must travel together, and so must the form fields, since they describe the
    // buffer. Exchanging them lets apply_merge_down hand buffers between layer and record without
    // allocating, and so without a failure point halfway.
    std::swap(a->data_size, b->data_size);
    std::swap(a->data, b->data);
    std::swap(a->kind, b->kind);
    std::swap(a->type, b->type);
    for (int i = 0; i < 3; ++i)
        std::swap(a->color[i], b->color[i]);
}

}  // namespace

// ---- forwarding ----

void c_layer_ops::set_current_layer(Layer* layer) { doc->set_current_layer(layer); }
Layer* c_layer_ops::current_layer() const { return doc->current_layer(); }
int c_layer_ops::layer_index(const Layer* layer) const { return doc->layer_index(layer); }
int c_layer_ops::layer_count() const { return doc->layer_count(); }
Layer* c_layer_ops::layer_at(int index) const { return doc->layer_at(index); }
Layer* c_layer_ops::folder_end(Layer* folder) const { return doc->folder_end(folder); }
void c_layer_ops::insert_layer(int index, Layer* layer) { doc->layers->insert(index, layer); }

void c_layer_ops::remove_layer(Layer* layer)
{
    // Takes the layer out of the list without deleting it. The caller must put it back, as the
    // moves do, or give it to an undo record, as deletion and merging do.
    doc->layers->layers.remove(layer);
    // A layer out of the list has no place in the tree; its node goes with
    // the next build, so the link must not outlive it.
    layer->tree_node = nullptr;
    // Cleared for the same reason as the node: the folder it pointed to no longer contains this
    // layer.
    layer->parent_folder = nullptr;
}

void c_layer_ops::invalidate_layer(Layer* layer) { doc->invalidate_layer(layer); }
void c_layer_ops::rebuild_tree() { doc->rebuild_tree(); }
int c_layer_ops::listener_count() const { return doc->listener_count(); }
PicListener* c_layer_ops::listener_at(int index) const { return doc->listener_at(index); }
UndoData* c_layer_ops::newest_undo() const { return doc->undo_list.empty() ? nullptr : doc->undo_list.back(); }
void c_layer_ops::commit_paper() { doc->commit_paper(); }
void c_layer_ops::commit_float() { doc->commit_float(); }
void c_layer_ops::push_undo(UndoData* record) { doc->push_undo(record); }
void c_layer_ops::drop_composites() { doc->drop_all_composite_tiles(); }
void c_layer_ops::reset_paper() { doc->reset_paper_states(0); }
TileMgr* c_layer_ops::tile_manager() const { return doc->tile_mgr; }
int c_layer_ops::tile_columns() const { return doc->tile_columns; }
int c_layer_ops::tile_rows() const { return doc->tile_rows; }
void c_layer_ops::end_pending_edit() { doc->end_pending_edit(); }
void c_layer_ops::mark_tile_dirty(Layer* layer, int column, int row) { doc->mark_tile_dirty(layer, column, row); }

// Makes an undo record unless the newest one is of the same kind for the same layer. That older
// record already holds the value from before the whole run of changes, so null is returned and the
// new before values are dropped. Opacity going 255, 200, 150 in a row leaves one record holding
// 255, and one undo step covers the run.
template <class R, class... A>
R* c_layer_ops::coalesced(Layer* layer, A... before)
{
    // The newest record may be null; dynamic_cast then yields null too and a new record is made.
    UndoData* newest = newest_undo();
    if (auto* same = dynamic_cast<R*>(newest); same && same->layer == layer)
        return nullptr;
    return new R(layer, before...);
}

// ---- properties ----

void c_layer_ops::set_layer_visible(Layer* layer, std::uint8_t visible)
{
    // Leaving here on an equal value also spares the floating object from being committed for
    // nothing.
    if (!layer || layer->visible == visible)
        return;
    commit_float();
    push_undo(apply_layer_visible(layer, visible));
}

UndoLayerVisible* c_layer_ops::apply_layer_visible(Layer* layer, std::uint8_t visible)
{
    if (!layer)
        misuse("layer_ops.no_layer");
    // Read before the assignment because the undo record is made last, when the layer already
    // holds the new value.
    const std::uint8_t before = layer->visible;
    // Invalidated under the old state here and again under the new one once the tree has been
    // rebuilt, since visibility affects what takes part in the composite.
    invalidate_layer(layer);
    layer->visible = visible;
    rebuild_tree();
    invalidate_layer(layer);
    // The number tells listeners what changed: 0 visibility, 1 opacity, 2 blend mode, 3 clipping,
    // 4 name, 5 protection.
    doc->listeners.notify([&](PicListener* l) { l->on_layer_changed(layer, 0); });
    commit_paper();
    return coalesced<UndoLayerVisible>(layer, before);
}

void c_layer_ops::set_layer_opacity(Layer* layer, int opacity)
{
    // Clamped before the comparison, so that asking for 300 on a layer at 255 counts as no change
    // and makes no record.
    opacity = std::clamp(opacity, 0, 255);
    if (!layer || layer->opacity == opacity)
        return;
    commit_float();
    push_undo(apply_layer_opacity(layer, opacity));
}

UndoLayerOpacity* c_layer_ops::apply_layer_opacity(Layer* layer, int opacity)
{
    if (!layer)
        misuse("layer_ops.no_layer");
    const int before = layer->opacity;
    // The clamp has to come before the cast: 256 squeezed into eight bits would become 0 and make
    // the layer transparent.
    layer->opacity = static_cast<std::uint8_t>(std::clamp(opacity, 0, 255));
    // Reset together with the opacity, as in copy_layer_properties, so that no earlier value stays
    // beside the changed one.
    layer->file_opacity = -1;
    // Has to follow the assignment, because the table is brought up to date for the opacity the
    // layer holds now.
    layer->update_opacity_table();
    rebuild_tree();
    invalidate_layer(layer);
    doc->listeners.notify([&](PicListener* l) { l->on_layer_changed(layer, 1); });
    commit_paper();
    return coalesced<UndoLayerOpacity>(layer, before);
}

void c_layer_ops::set_layer_blend_mode(Layer* layer, std::int32_t key, c_blend_func_data* func)
{
    // The key and the function are compared as a pair: the same key with another function is still
    // a change.
    if (!layer || (layer->blend_key == key && layer->blend_func == func))
        return;
    commit_float();
    push_undo(apply_layer_blend_mode(layer, key, func));
}

UndoLayerBlendMode* c_layer_ops::apply_layer_blend_mode(Layer* layer, std::int32_t key, c_blend_func_data* func)
{
    if (!layer)
        misuse("layer_ops.no_layer");
    // Both halves of the pair are kept for the record. The pass_through flag needs no saving, as
    // it follows from the key.
    const std::int32_t key_before = layer->blend_key;
    c_blend_func_data* func_before = layer->blend_func;
    layer->blend_key = key;
    layer->blend_func = func;
    invalidate_layer(layer);
    doc->listeners.notify([&](PicListener* l) { l->on_layer_changed(layer, 2); });
    commit_paper();
    // Switching to or from pass-through changes the tree's shape.
    const std::uint8_t pass = key == blend_pass ? 1 : 0;
    // The tree is rebuilt only when the flag flips. Going from multiply to screen keeps it at 0
    // and needs no more than the invalidation above, while going to pass-through dissolves the
    // folder into its level, so the layer is invalidated again in its new place.
    if (layer->pass_through != pass) {
        layer->pass_through = pass;
        rebuild_tree();
        invalidate_layer(layer);
    }
    return coalesced<UndoLayerBlendMode>(layer, key_before, func_before);
}

void c_layer_ops::set_layer_clipping(Layer* layer, std::uint8_t clipping)
{
    if (!layer || layer->clipping == clipping)
        return;
    push_undo(apply_layer_clipping(layer, clipping));
}

UndoLayerGroupPrev* c_layer_ops::apply_layer_clipping(Layer* layer, std::uint8_t clipping)
{
    if (!layer)
        misuse("layer_ops.no_layer");
    const std::uint8_t before = layer->clipping;
    layer->clipping = clipping;
    // Clipping decides which layers share a base and its cached group composite. The composites
    // built for the old grouping are dropped before the tree is regrouped.
    drop_composites();
    rebuild_tree();
    invalidate_layer(layer);
    doc->listeners.notify([&](PicListener* l) { l->on_layer_changed(layer, 3); });
    commit_paper();
    return coalesced<UndoLayerGroupPrev>(layer, before);
}

void c_layer_ops::set_layer_name(Layer* layer, const AnsiString& name)
{
    if (!layer)
        return;
    push_undo(apply_layer_name(layer, name));
}

UndoLayerName* c_layer_ops::apply_layer_name(Layer* layer, const AnsiString& name)
{
    if (!layer)
        misuse("layer_ops.no_layer");
    // Built before the assignment because it takes the old name. Renames are not coalesced, so two
    // in a row give two records.
    auto* record = new UndoLayerName(layer->name, layer);
    layer->name = name;
    doc->listeners.notify([&](PicListener* l) { l->on_layer_changed(layer, 4); });
    return record;
}

void c_layer_ops::set_layer_protect(Layer* layer, std::uint8_t protect)
{
    if (layer->protect == protect)
        return;
    // Protection has no apply_ half and makes no undo record. It leaves the composite as it is, so
    // the tree is not rebuilt either; the paper states are reset instead.
    layer->protect = protect;
    reset_paper();
    doc->listeners.notify([&](PicListener* l) { l->on_layer_changed(layer, 5); });
}

// ---- order ----

// An end marker moves only with its folder: moved alone it would leave the
// list unbalanced.
void c_layer_ops::move_layer(Layer* layer, int target)
{
    if (!layer || layer->is_folder_end())
        return;
    const int index = layer_index(layer);
    if (index < 0 || target == index)
        return;
    if (layer->is_folder()) {
        Layer* end = folder_end(layer);
        if (!end)
            return;
        const int e = layer_index(end);
        // Targets from e to index lie inside the folder's own block and are ignored, since a
        // folder cannot move into itself. With the folder at 5 and its end marker at 2, targets 2
        // to 5 do nothing, while 1 and 6 move it.
        if (target < e || target > index)
            push_undo(apply_move_folder(layer, target));
        return;
    }
    push_undo(apply_move_layer(layer, target));
}

UndoMoveLayer* c_layer_ops::apply_move_layer(Layer* layer, int target)
{
    const int before = layer_index(layer);
    if (before < 0)
        misuse("layer_ops.move_layer_not_listed");
    invalidate_layer(layer);
    remove_layer(layer);
    // The target counts in the list without the layer, and layer_count() is already one lower
    // here. In a list of five, moving index 1 to target 4 removes it, leaves four layers and
    // inserts at 4, the new top.
    insert_layer(std::clamp(target, 0, layer_count()), layer);
    rebuild_tree();
    invalidate_layer(layer);
    doc->listeners.notify([&](PicListener* l) { l->on_layer_moved(layer); });
    commit_paper();
    // Repeated moves of one layer keep the index it had before the first of them.
    return coalesced<UndoMoveLayer>(layer, before);
}

UndoMoveFolder* c_layer_ops::apply_move_folder(Layer* folder, int target)
{
    const int f = layer_index(folder);
    Layer* end = folder_end(folder);
    if (f < 0 || !end)
        misuse("layer_ops.move_folder_not_listed");
    const int e = layer_index(end);
    // Both ends count: a folder at 5 with its end marker at 2 gives a block of 4.
    const int n = f - e + 1;
    auto* record = new UndoMoveFolder(folder);
    // The block, bottom first: end marker first, folder last.
    std::vector<Layer*> block;
    block.reserve(n);
    for (int k = 0; k < n; ++k) {
        // The index stays at e throughout, because removing a layer brings the next one up the
        // list down to e.
        Layer* layer = layer_at(e);
        invalidate_layer(layer);
        remove_layer(layer);
        block.push_back(layer);
    }
    // Inserting folder first at one index leaves the folder on top and the
    // end marker at that index.
    int at;
    // The target is the index the folder itself, not its end marker, gets when moving up, and the
    // end marker's index when moving down. With f 5, e 2 and n 4, target 7 gives at 4, so the
    // block fills 4 to 7. The recorded index is the target that would bring the block back through
    // this same function: here 2, which puts it at 2 to 5 again.
    if (f < target) {
        record->index = e;
        at = target - n + 1;
    } else {
        record->index = f;
        at = target;
    }
    // The block is already out of the list, so the upper limit is the count of the remaining
    // layers, which means on top of them.
    at = std::clamp(at, 0, layer_count());
    for (int k = n - 1; k >= 0; --k)
        insert_layer(at, block[k]);
    rebuild_tree();
    for (Layer* layer : block)
        invalidate_layer(layer);
    doc->listeners.notify([&](PicListener* l) { l->on_layer_moved(folder); });
    commit_paper();
    return record;
}

// ---- deletion ----

bool c_layer_ops::can_delete_layer(Layer* layer) const
{
    if (!layer)
        return false;
    const int index = layer_index(layer);
    if (index < 0 || layer->is_folder_end() || layer_count() <= 1)
        return false;
    if (layer->is_folder()) {
        Layer* end = folder_end(layer);
        if (!end)
            return false;
        // An end marker at 0 and the folder at the top index mean that the folder holds the whole
        // list.
        if (layer_index(end) == 0 && index == layer_count() - 1)
            return false;
    }
    return true;
}

// Deleting an end marker alone would unbalance the list, and deleting a
// folder that spans the whole list would leave it empty: both are refused
// here as well as by can_delete_layer.
void c_layer_ops::delete_layer(Layer* layer)
{
    if (!can_delete_layer(layer))
        return;
    commit_float();
    push_undo(apply_delete_layer(layer));
}

UndoData* c_layer_ops::apply_delete_layer(Layer* layer)
{
    const int i = layer_index(layer);
    if (!layer || i < 0 || layer_count() == 1 || layer->is_folder_end())
        return nullptr;
    if (!layer->is_folder()) {
        // The record starts with a null layer and gets the real one after the removal. Were it
        // filled now, an exception in between would free a layer that is still listed.
        auto record = std::make_unique<UndoDelLayer>(nullptr, i);
        invalidate_layer(layer);
        remove_layer(layer);
        record->layer.reset(layer);  // the record holds it from now on
        // Looks for the new current layer starting just below the gap.
        doc->set_current_layer(doc->first_listed_layer_from(i - 1));
        // set_current_layer refuses during an open edit; the current layer
        // must still never be a layer out of the list.
        if (doc->current == layer)
            doc->current = doc->first_listed_layer_from(i - 1);
        // The record already owns the layer, so the pointer given to listeners is still valid.
        doc->listeners.notify([&](PicListener* l) { l->on_layer_deleted(layer); });
        rebuild_tree();
        commit_paper();
        return record.release();
    }
    Layer* end = folder_end(layer);
    if (!end)
        return nullptr;
    const int e = layer_index(end);
    if (e == 0 && i == layer_count() - 1)
        return nullptr;
    Layer* c = doc->current;
    auto* record = new UndoDelLayer2(c, e);
    // Going from the folder down to its end marker keeps the lower indices unchanged while members
    // are removed, so layer_at(k) stays right. The record ends up with its layers top first and e
    // as the lowest index of the gap.
    for (int k = i; k >= e; --k) {
        Layer* member = layer_at(k);
        invalidate_layer(member);
        remove_layer(member);
        record->layers.push_back(member);
    }
    const int count = layer_count();
    // The current layer went with the folder, so a neighbour has to replace it. The search starts
    // at e, where the layer from just above the block now lies, or at the top if nothing was
    // above. Removing 2 to 4 from six layers leaves three, so n starts at 2, the former index 5.
    if (layer_index(c) < 0) {
        int n = std::min(e, count - 1);
        while (n > 0 && !layer_at(n)->listed)
            --n;
        // Nothing suitable was found above index 0, so the search turns round and climbs from the
        // bottom past end markers.
        if (n <= 0) {
            n = 0;
            while (n < count - 1 && layer_at(n)->is_folder_end())
                ++n;
        }
        doc->current = layer_at(std::max(0, std::min(count - 1, n)));
    }
    rebuild_tree();
    doc->listeners.notify([&](PicListener* l) { l->on_layer_deleted(layer); });
    doc->listeners.notify([&](PicListener* l) { l->on_current_layer_changed(c, c); });
    commit_paper();
    doc->set_current_layer(c);
    return record;
}

UndoDelLayer2* c_layer_ops::apply_delete_layers(const ptrvector<Layer>& list, Layer* new_current)
{
    // Refuses an empty list and one that would leave the document without layers. The next loop
    // checks membership before anything is changed, so a refusal leaves the document untouched.
    if (list.empty() || list.size() >= layer_count())
        return nullptr;
    for (Layer* layer : list)
        if (layer_index(layer) < 0)
            return nullptr;
    Layer* c = doc->current;
    // Taken before the removals shift the indices. It is the index of the last entry, which
    // matches the folder record's layout when the list is given top first.
    const int index = layer_index(list.back());
    auto* record = new UndoDelLayer2(c, index);
    for (Layer* layer : list)
        record->layers.push_back(layer);
    for (Layer* layer : list) {
        invalidate_layer(layer);
        remove_layer(layer);
    }
    rebuild_tree();
    // Tested after the removals on purpose: a new_current that was itself in the list is no longer
    // found, and the search from below the gap takes over.
    doc->current = layer_index(new_current) >= 0 ? new_current : doc->first_listed_layer_from(index - 1);
    doc->listeners.notify([&](PicListener* l) { l->on_layer_deleted(list.front()); });
    doc->listeners.notify([&](PicListener* l) { l->on_current_layer_changed(c, c); });
    commit_paper();
    doc->set_current_layer(c);
    return record;
}

// ---- duplication ----

void c_layer_ops::copy_layer_properties(Layer* to, const Layer* from, bool whole)
{
    // Members of a copied folder take name and kind from their source. duplicate_layer passes
    // false because it has already given the copy its name.
    if (whole) {
        to->name = from->name;
        to->kind = from->kind;
    }
    to->visible = from->visible;
    to->protect = from->protect;
    to->clipping = from->clipping;
    to->blend_key = from->blend_key;
    to->blend_func = from->blend_func;
    to->pass_through = from->pass_through;
    to->opacity = from->opacity;
    to->file_opacity = -1;
    to->update_opacity_table();
}

void c_layer_ops::copy_tiles(Layer* to, const Layer* from)
{
    // Copies pixels into buffers of the target's own, over the part both grids share.
    Tiles* target = to->image->base.get();
    const Tiles* source = from->image->base.get();
    const int columns = std::min(target->columns, source->columns);
    const int rows = std::min(target->rows, source->rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const auto* s = source->find(c, r);
            // Source tiles without data get no buffer in the target, so sparse layers stay sparse,
            // but the tile is marked dirty either way.
            if (tile_has_data(s)) {
                auto* t = target->tile_at(c, r);
                target->mgr->alloc(t);
                copy_tile_data(t, s);
            }
            mark_tile_dirty(to, c, r);
        }
}

Layer* c_layer_ops::duplicate_layer(Layer* layer)
{
    if (!layer || layer_index(layer) < 0)
        return nullptr;
    commit_float();
    UndoDuplicateLayer* record = apply_duplicate_layer(layer);
    push_undo(record);
    return record->copy;
}

// The tree is rebuilt here, not left to a panel's layout, so that a
// document changed without any panel composites the copy.
UndoDuplicateLayer* c_layer_ops::apply_duplicate_layer(Layer* layer)
{
    const int index = layer_index(layer);
    if (!layer || index < 0)
        misuse("layer_ops.layer_not_listed");
    // One above the source, so the copy lies directly on top of it.
    Layer* copy = doc->new_named_layer(index + 1);
    copy->name = layer->name + copy_suffix();
    copy_layer_properties(copy, layer, false);
    copy_tiles(copy, layer);
    rebuild_tree();
    doc->listeners.notify([&](PicListener* l) { l->on_layer_added(layer); });
    auto* record = new UndoDuplicateLayer(copy, layer);
    doc->set_current_layer(copy);
    return record;
}

void c_layer_ops::duplicate_folder(Layer* folder, bool visible_only)
{
    if (!folder || !folder->is_folder() || !folder_end(folder))
        return;
    if (visible_only && !folder->visible)
        return;
    commit_float();
    push_undo(apply_duplicate_folder(folder, visible_only));
}

UndoNewLayer2* c_layer_ops::apply_duplicate_folder(Layer* folder, bool visible_only)
{
    if (!folder || !folder->is_folder())
        misuse("layer_ops.duplicate_not_a_folder");
    Layer* end = folder_end(folder);
    if (!end)
        misuse("layer_ops.duplicate_folder_without_end");
    // A hidden folder copied visible-only would give nothing to copy.
    if (visible_only && !folder->visible)
        return nullptr;
    const int e = layer_index(end);
    const int f = layer_index(folder);
    auto* record = new UndoNewLayer2(doc->current);
    // Copies go in at f + 1 one after the other, so they end up above the
    // source folder in the order of their sources; the sources keep their
    // indices.
    for (int cursor = f; cursor >= e; --cursor) {
        Layer* layer = layer_at(cursor);
        // A hidden subfolder is left out whole. The cursor jumps to its end marker and the loop's
        // own decrement steps past that: hidden folder at 6, end marker at 4, next layer looked at
        // is 3.
        if (visible_only && layer->is_folder() && !layer->visible) {
            Layer* skip_to = folder_end(layer);
            if (skip_to)
                cursor = layer_index(skip_to);
            continue;
        }
        // Folders and end markers are exempt from this test, because dropping one of a pair would
        // leave the copied block unbalanced.
        if (visible_only && !layer->effective_visible && !layer->is_folder() && !layer->is_folder_end())
            continue;
        // Each insertion pushes the earlier copies up by one. For a folder at 3, a member at 2 and
        // an end marker at 1, the copies finish with the end marker at 4, the member at 5 and the
        // folder at 6.
        Layer* copy = doc->new_named_layer(f + 1);
        copy_layer_properties(copy, layer, true);
        copy_tiles(copy, layer);
        // The list is empty only for the first copy, which is the folder itself, so its members
        // keep their names unchanged.
        if (record->layers.empty())
            copy->name = copy->name + copy_suffix();
        record->layers.push_back(copy);
    }
    doc->delete_tree();
    rebuild_tree();
    // The last copy inserted lies here, the bottom of the new block.
    Layer* above = layer_at(f + 1);
    doc->listeners.notify([&](PicListener* l) { l->on_layer_added(above); });
    return record;
}

// ---- merge down ----

// A merge onto an end marker is refused as well: the bottom member of a
// folder would vanish into a layer that is never composited.
bool c_layer_ops::can_merge_down(Layer* layer) const
{
    if (!layer)
        return false;
    const int i = layer_index(layer);
    if (i <= 0 || layer_count() <= 1)
        return false;
    Layer* lower = layer_at(i - 1);
    if (!layer->visible || !lower->visible)
        return false;
    // The merge reads base tiles only, so attached objects would be missing from the result.
    if (!layer->image->objects.empty() || !lower->image->objects.empty())
        return false;
    if (layer->is_folder() || lower->is_folder() || layer->is_folder_end() || lower->is_folder_end())
        return false;
    // The merged tiles take one colour type and one drawing colour, those of the upper layer, so
    // the two layers must agree on both.
    return layer->color_type == lower->color_type
        && std::equal(layer->draw_color, layer->draw_color + 3, lower->draw_color);
}

bool c_layer_ops::merge_down(Layer* layer)
{
    if (!can_merge_down(layer))
        return false;
    push_undo(apply_merge_down(layer));
    return true;
}

UndoMergeDown* c_layer_ops::apply_merge_down(Layer* upper)
{
    const int i = layer_index(upper);
    if (!upper || i <= 0 || layer_count() <= 1)
        return nullptr;
    Layer* lower = layer_at(i - 1);
    // Repeats the structural checks only. Visibility, attached objects and matching colours must
    // already have been settled by can_merge_down.
    if (upper->is_folder() || upper->is_folder_end() || lower->is_folder() || lower->is_folder_end())
        return nullptr;
    // An open edit has to end before the tiles are read and their buffers exchanged below.
    end_pending_edit();
    TileMgr* mgr = tile_manager();
    auto record = std::make_unique<UndoMergeDown>(mgr, tile_columns(), tile_rows());
    record->current = doc->current;
    record->upper_index = i;
    record->lower = lower;
    record->lower_opacity = lower->opacity;
    // A clipped layer onto its own clipping base: the result keeps the
    // base's shape.
    const bool clipped = upper->clipping && (i == 1 || !lower->clipping);

    // Stands in for a layer without data in a tile, so that the blends have two inputs; its zero
    // alpha contributes nothing.
    static const unsigned char empty_pixels[tile_pixel_count * 4] = {};
    standalone_tile masked_upper;
    standalone_tile masked_lower;
    for (standalone_tile* t : {&masked_upper, &masked_lower}) {
        t->type = upper->color_type;
        std::memcpy(t->color, upper->draw_color, 3);
    }
    const c_blend_func_data* plugin = upper->blend_func;
    std::vector<unsigned char> weights(tile_pixel_count);
    std::vector<unsigned char> lower_weights(tile_pixel_count);
    // Every saved tile takes the upper layer's type; only those merged are
    // written, so two empty layers make no records.
    record->saved->set_tile_kind_and_color(upper->color_type);
    try {
        for (int r = 0; r < tile_rows(); ++r)
            for (int c = 0; c < tile_columns(); ++c) {
                auto* tl = lower->find_base_tile(c, r);
                auto* tu = upper->find_base_tile(c, r);
                const bool has_lower = tile_has_data(tl);
                const bool has_upper = tile_has_data(tu);
                // Where the base of a clipped layer is empty there is no shape to show it in, so
                // that tile stays empty even if the upper layer has pixels.
                if (!(has_lower || has_upper) || (!has_lower && clipped))
                    continue;
                auto* saved = record->saved->tile_at(c, r);
                // Fetched anew through base_tile because the result is stored into this tile, also
                // where the lower layer had no data. has_lower keeps the answer from before.
                tl = lower->base_tile(c, r);
                const auto* mu = has_upper ? apply_layer_mask(upper, tu, c, r, &masked_upper) : nullptr;
                const auto* ml = has_lower ? apply_layer_mask(lower, tl, c, r, &masked_lower) : nullptr;
                standalone_tile merged;
                merged.type = upper->color_type;
                std::memcpy(merged.color, upper->draw_color, 3);
                mgr->alloc(&merged);
                {
                    // The accessors live in a block of their own, so that they are gone before the
                    // buffers they point into change hands.
                    t_tile_r<64, 4> upper_read(mu);
                    t_tile_r<64, 4> lower_read(ml);
                    const unsigned char* s = upper_read.pixels ? upper_read.pixels : empty_pixels;
                    const unsigned char* d = lower_read.pixels ? lower_read.pixels : empty_pixels;
                    t_tile_w<64, 4> out(&merged);
                    if (clipped) {
                        t_tile_r<64, 4> base_read(tl);
                        std::memcpy(out.pixels, base_read.pixels, tile_pixel_count * 4);
                        // Reduced opacity needs weights of its own, one byte per pixel with stride
                        // 1. At 255 the source's alpha serves directly with stride 4: the weight
                        // of pixel 2 is then s[11] instead of weights[2].
                        if (upper->effective_opacity != 255) {
                            layer_alpha_weights(upper, weights.data(), s + 3, 4, tile_pixel_count);
                            blend_row(out.pixels, s, weights.data(), 1, tile_pixel_count, upper);
                        } else {
                            blend_row(out.pixels, s, s + 3, 4, tile_pixel_count, upper);
                        }
                    } else if (plugin && plugin->merge) {
                        // The plug-in is not given the layers, so the opacity of both is worked
                        // into the alpha arrays first.
                        layer_alpha_weights(upper, weights.data(), s + 3, 4, tile_pixel_count);
                        layer_alpha_weights(lower, lower_weights.data(), d + 3, 4, tile_pixel_count);
                        // Both alpha arrays are contiguous (stride 1); pixels
                        // are 4 bytes apart, in the plug-in interface's order.
                        plugin->merge(out.pixels, s, d, weights.data(), lower_weights.data(), 1, 1, 4, 3,
                            tile_pixel_count, plugin->index);
                    } else if (upper->blend_key == blend_multiply) {
                        // The built-in merges take the lower pixels before the upper ones, the
                        // reverse of the plug-in call, and receive the layers themselves instead
                        // of weight arrays.
                        merge_layers_multiply(out.pixels, d, s, tile_pixel_count, lower, upper);
                    } else if (upper->blend_key == blend_add) {
                        merge_layers_add(out.pixels, d, s, tile_pixel_count, lower, upper);
                    } else if (upper->blend_key == blend_screen) {
                        merge_layers_screen(out.pixels, d, s, tile_pixel_count, lower, upper);
                    } else {
                        merge_layers_normal(out.pixels, d, s, tile_pixel_count, lower, upper);
                    }
                }
                // The record takes the lower layer's old tile, the layer the
                // merged one.
                swap_tile_contents(saved, tl);
                swap_tile_contents(tl, &merged);
                // Set after both exchanges, so that the handler below touches just the tiles whose
                // old contents really are in the record.
                record->flags->set(c, r, 1);
                mark_tile_dirty(lower, c, r);
            }
    } catch (...) {
        // Put back what was merged so far; the layers are as before.
        for (int r = 0; r < tile_rows(); ++r)
            for (int c = 0; c < tile_columns(); ++c)
                if (record->flags->get(c, r)) {
                    auto* tl = lower->base_tile(c, r);
                    // The merged buffer has to be released before the swap; afterwards tl would
                    // hold the old pixels and those would be lost.
                    mgr->release(tl);
                    swap_tile_contents(tl, record->saved->tile_at(c, r));
                }
        mgr->release(&masked_upper);
        mgr->release(&masked_lower);
        // record->upper is not set yet, so the record is freed on the way out without taking the
        // upper layer, which is still listed.
        throw;
    }
    mgr->release(&masked_upper);
    mgr->release(&masked_lower);
    record->lower_mask = std::move(lower->mask);
    // In an unclipped merge the lower layer's opacity has gone into the pixels, so leaving it at
    // 128, say, would apply it twice. A clipped merge starts from the base's own pixels without
    // that opacity, so the base keeps it.
    if (!clipped)
        set_layer_opacity(lower, 255);
    doc->set_current_layer(lower);
    remove_layer(upper);
    record->upper.reset(upper);  // out of the list: the record keeps it
    // set_current_layer may have refused, and the upper layer is out of the list by now, so the
    // current layer is set directly.
    if (doc->current == upper)
        doc->current = lower;
    doc->listeners.notify([&](PicListener* l) { l->on_layer_deleted(upper); });
    rebuild_tree();
    commit_paper();
    // Comes after the rebuild, so that the lower layer is invalidated at its place in the new
    // tree.
    invalidate_layer(lower);
    return record.release();
}

}  // namespace paint
