// The document's composition tree: building it from the flat layer list,
// dropping it, and marking the tiles where a layer shows.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "image/layer/layer.h"
#include "image/layer/layer_node.h"
#include "image/object/image_object.h"
#include "image/paper/paper.h"
#include "image/document/pic.h"
#include "image/tiles/tile_grid.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// One marking pass of the document (see Pic::mark_pass) while it lives; a
// pass inside another is part of it.
class mark_pass_scope {
public:
    explicit mark_pass_scope(Pic* pic) : pic(pic), outer(pic->mark_pass == 0)
    {
        if (!outer)
            return;
        if (++pic->last_mark_pass == 0)
            ++pic->last_mark_pass;
        pic->mark_pass = pic->last_mark_pass;
    }
    ~mark_pass_scope()
    {
        if (outer)
            pic->mark_pass = 0;
    }
    mark_pass_scope(const mark_pass_scope&) = delete;
    mark_pass_scope& operator=(const mark_pass_scope&) = delete;

private:
    Pic* pic;
    bool outer;
};

}  // namespace

std::unique_ptr<LayerNode> Pic::build_tree()
{
    // An end marker without a folder above it closes nothing: it is skipped
    // here and by the level walk, so a damaged list still builds. A folder
    // never closed simply runs to the bottom of the list.
    const std::vector<bool> unmatched = layers->unmatched_end_markers();
    const int count = layers->count();

    std::vector<Layer*> folders{nullptr};
    deepest_nesting = 0;
    for (Layer* layer : layers->layers) {
        layer->parent_folder = nullptr;
        layer->tree_node = nullptr;
    }
    int depth = 0;
    for (int i = count - 1; i >= 0; --i) {
        Layer* layer = layers->at(i);
        layer->depth = depth;
        layer->parent_folder = folders.back();
        if (layer->is_folder()) {
            ++depth;
            deepest_nesting = std::max(deepest_nesting, depth);
            folders.push_back(layer);
        } else if (layer->is_folder_end() && !unmatched[std::size_t(i)]) {
            --depth;
            folders.pop_back();
        }
    }

    auto root = std::make_unique<LayerNode>(nullptr);
    try {
        int cursor = count - 1;
        build_tree_level(root.get(), cursor, 255, true, false, unmatched);
        root->link_clip_groups();
    } catch (...) {
        // No layer may point into the half-built tree, which goes now.
        for (Layer* layer : layers->layers)
            layer->tree_node = nullptr;
        throw;
    }

    update_listed_flags();
    for (int i = count - 1; i >= 0; --i) {
        Layer* layer = layers->at(i);
        if (!layer->tree_node || layer->tree_node->clipped.empty()) {
            layer->clip_cache.reset();
        }
    }

    // A layer whose folder or clipping base changed since the last build is
    // shown anew where it has pixels, and so is its new owner.
    ptrvector<Layer> owners;
    const mark_pass_scope pass(this);
    for (int i = 0; i < count; ++i) {
        Layer* layer = layers->at(i);
        Layer* owner = parent_node_layer(layer);
        if (i >= folder_owners.size() || folder_owners[i] != owner) {
            if (owner)
                invalidate_layer(owner);
            invalidate_layer(layer);
        }
        owners.push_back(owner);
    }
    folder_owners = owners;
    return root;
}

void Pic::build_tree_level(LayerNode* node, int& cursor, int opacity, bool visible, bool clip,
    const std::vector<bool>& unmatched)
{
    // The levels open at the cursor, innermost last: a folder's members are
    // read into a level of their own (a pass-through folder's into its
    // owner's, carrying the folder's opacity, visibility and clipping) until
    // its end marker closes it. Kept here rather than on the call stack, so
    // that folders nested however deep build.
    struct level {
        LayerNode* node;
        int opacity;
        bool visible, clip;
    };
    std::vector<level> levels{{node, opacity, visible, clip}};
    while (cursor >= 0) {
        const level at = levels.back();
        Layer* layer = layers->at(cursor);
        layer->effective_opacity = static_cast<std::uint8_t>(at.opacity * layer->opacity / 255);
        layer->effective_visible = at.visible && layer->visible;
        layer->update_opacity_table();
        layer->clipped = layer->clipping || at.clip;

        if (!layer->is_folder()) {
            if (layer->is_folder_end()) {
                const bool closes = !unmatched[std::size_t(cursor)];
                --cursor;
                if (closes) {
                    // The end marker closes this level.
                    levels.pop_back();
                    if (levels.empty())
                        return;
                }
                continue;
            }
            auto* child = new LayerNode(layer);
            at.node->children.push_back(child);
            layer->tree_node = child;
            --cursor;
            continue;
        }
        --cursor;
        if (layer->pass_through) {
            levels.push_back({at.node, at.opacity * layer->opacity / 255, at.visible && layer->visible,
                at.clip || layer->clipping});
            continue;
        }
        // An ordinary folder: its own opacity, visibility and clipping act
        // where it is composited.
        auto* child = new LayerNode(layer);
        at.node->children.push_back(child);
        layer->tree_node = child;
        levels.push_back({child, 255, true, false});
    }
}

void Pic::rebuild_tree()
{
    std::unique_ptr<LayerNode> root = build_tree();
    tree = std::move(root);
}

void Pic::delete_tree()
{
    tree.reset();
    if (!layers)
        return;
    for (Layer* layer : layers->layers) {
        layer->clip_cache.reset();
        layer->tree_node = nullptr;
    }
}

void Pic::update_listed_flags()
{
    // A folder comes before its members from the top, so whether a closed
    // folder holds them is settled once per folder rather than walked up
    // again for every member.
    std::unordered_map<const Layer*, bool> hides_members;
    for (int i = layers->count() - 1; i >= 0; --i) {
        Layer* layer = layers->at(i);
        const auto parent = layer->parent_folder ? hides_members.find(layer->parent_folder) : hides_members.end();
        if (parent == hides_members.end() && layer->parent_folder) {
            layer->update_listed_flag();  // a folder not in the list
            continue;
        }
        const bool hidden = parent != hides_members.end() && parent->second;
        layer->listed = !hidden && !layer->is_folder_end() ? 1 : 0;
        if (layer->is_folder())
            hides_members[layer] = hidden || layer->kind == layer_kind_closed_folder;
    }
}

Layer* Pic::parent_node_layer(const Layer* layer) const
{
    if (!layer || !layer->tree_node || !layer->tree_node->owner)
        return nullptr;
    return layer->tree_node->owner->layer;
}

// ---- invalidation ----

void Pic::mark_layer_tile(Layer* layer, int column, int row)
{
    c_pic_tile_info* info = tile_info(column, row);
    if (!info)
        return;
    info->change_bits = 1;
    ++info->change_count;
    if (c_paper_tile_info* state = paper_object->state_at(column, row))
        state->state = paper_state_clean;
    // The flag goes up through every owner, raising the change counts of
    // the cached folder composites above the layer, which are rebuilt.
    layer->set_tile_render_flag(column, row, 1);
}

void Pic::invalidate_layer_tiles(Layer* layer, bool second_float)
{
    const FloatObject* first = float_object && float_object->layer == layer ? float_object.get() : nullptr;
    const FloatObject* second = second_float && float_object2 && float_object2->layer == layer ? float_object2 : nullptr;
    for (int r = 0; r < tile_rows; ++r)
        for (int c = 0; c < tile_columns; ++c) {
            if (layer->image->has_content_at(c, r)) {
                mark_layer_tile(layer, c, r);
                continue;
            }
            if (first && first->covers_tile(c, r))
                mark_layer_tile(layer, c, r);
            if (second && second->covers_tile(c, r))
                mark_layer_tile(layer, c, r);
        }
}

void Pic::invalidate_layer(CLayer* clayer)
{
    auto* layer = dynamic_cast<Layer*>(clayer);
    if (!layer)
        throw Exception("nop", "pic.invalidate_not_a_layer");
    const mark_pass_scope pass(this);
    invalidate_layer_tiles(layer, true);
    if (!layer->pass_through)
        return;
    // A pass-through folder has no node of its own: its members' marks are
    // what reaches the composite.
    const int f = layer_index(layer);
    if (f < 0)
        return;
    int e = f - 1;
    for (int open = 1; e >= 0; --e) {
        Layer* below = layers->at(e);
        if (below->is_folder())
            ++open;
        else if (below->is_folder_end() && --open == 0)
            break;
    }
    for (int i = e + 1; i < f; ++i) {
        Layer* member = layers->at(i);
        if (!member->tree_node)
            continue;
        invalidate_layer_tiles(member, false);
        if (member->tree_node->owner && member->tree_node->owner->layer)
            invalidate_layer_tiles(member->tree_node->owner->layer, false);
    }
}

}  // namespace paint
