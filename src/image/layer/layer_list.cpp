/*
 * Name lookup, automatic names, hit tests and nesting checks, each a walk over the flat list with
 * nothing cached between calls. Name searches run from index 0 up, so the lowest match wins. Hit
 * tests and nesting checks run from the last index down, meeting a folder before its members and
 * end marker. The public hit tests share hit_walk, which uses clip_base_index to tie a clipped
 * layer to its base.
 */
#include "image/layer/layer_list.h"

#include <cstring>
#include <memory>

#include "foundation/services.h"
#include "image/layer/layer.h"

namespace paint {

c_layer_list::c_layer_list(Pic* doc) : document(doc) {}

c_layer_list::~c_layer_list() = default;

Layer* c_layer_list::new_layer_at(int index)
{
    auto layer = std::make_unique<Layer>(document);
    // Taken before the move below empties the unique_ptr; the list then owns the layer and the
    // caller only borrows it.
    Layer* made = layer.get();
    layers.insert(index, std::move(layer));
    return made;
}

int c_layer_list::resize_all(int width, int height)
{
    for (Layer* layer : layers)
        layer->resize(width, height);
    return layers.size();
}

Layer* c_layer_list::find_by_name(const AnsiString& text) const
{
    for (Layer* layer : layers)
        if (layer->name == text)
            return layer;
    return nullptr;
}

Layer* c_layer_list::find_by_name_part(const AnsiString& text) const
{
    for (Layer* layer : layers)
        if (layer->name.Pos(text) > 0)
            return layer;
    return nullptr;
}

AnsiString c_layer_list::next_layer_name() const
{
    const AnsiString prefix = services().english_ui_flag() ? "layer" : "レイヤー";
    // A number is taken when any name contains the candidate, so "layer10"
    // also takes "layer1".
    for (int n = 1; n <= count() + 1; ++n) {
        const AnsiString candidate = prefix + AnsiString(n);
        if (!find_by_name_part(candidate))
            return candidate;
    }
    // One name can take several numbers: a single layer named "layer1 layer2" uses up both
    // candidates, so the result is empty.
    return AnsiString();
}

AnsiString c_layer_list::next_folder_name() const
{
    const AnsiString prefix = services().english_ui_flag() ? "group" : "グループ";
    // Names must match exactly here, so each layer takes at most one number and count() + 1
    // candidates leave one free.
    for (int n = 1; n <= count() + 1; ++n) {
        const AnsiString candidate = prefix + AnsiString(n);
        if (!find_by_name(candidate))
            return candidate;
    }
    return AnsiString();
}

int c_layer_list::clip_base_index(int index) const
{
    for (int i = index; i >= 0; --i)
        if (!at(i)->clipping)
            return i;
    return 0;
}

namespace {

bool reaches(Layer* layer, int x, int y, int threshold) { return layer->pixel_at(x, y).alpha >= threshold; }

}  // namespace

// One walk for the three hit tests: visible_only uses the folder chain's
// visibility and skips folders; out collects every hit instead of stopping.
static Layer* hit_walk(const c_layer_list& list, int x, int y, int threshold, bool visible_only,
    ptrvector<Layer>* out)
{
    auto shows = [&](Layer* layer) {
        const bool seen = visible_only ? layer->ancestors_visible() : layer->visible != 0;
        return seen && layer->effective_opacity != 0;
    };
    for (int i = list.count() - 1; i >= 0; --i) {
        Layer* layer = list.at(i);
        if (visible_only && layer->is_folder())
            continue;
        if (!shows(layer))
            continue;
        const int base_index = list.clip_base_index(i);
        // A clipped layer counts only where its base also shows and reaches the threshold. When
        // the two indexes are equal, the layer is unclipped, or is a clipped layer at index 0, and
        // is tested alone.
        if (base_index != i) {
            Layer* base = list.at(base_index);
            if (!shows(base) || !reaches(base, x, y, threshold))
                continue;
        }
        if (!reaches(layer, x, y, threshold))
            continue;
        if (!out)
            return layer;
        out->push_back(layer);
    }
    // Also the result when collecting, whatever was appended to out.
    return nullptr;
}

Layer* c_layer_list::layer_at_point(int x, int y, int threshold) const
{
    return hit_walk(*this, x, y, threshold, false, nullptr);
}

Layer* c_layer_list::layer_at_point_visible(int x, int y, int threshold) const
{
    return hit_walk(*this, x, y, threshold, true, nullptr);
}

void c_layer_list::layers_at_point(int x, int y, int threshold, ptrvector<Layer>& out) const
{
    hit_walk(*this, x, y, threshold, false, &out);
}

std::vector<bool> c_layer_list::unmatched_end_markers() const
{
    std::vector<bool> unmatched(std::size_t(count()), false);
    int open = 0;
    for (int i = count() - 1; i >= 0; --i) {
        Layer* layer = at(i);
        if (layer->is_folder())
            ++open;
        else if (layer->is_folder_end()) {
            // With marker, folder, marker from bottom to top, index 2 finds open at 0 and is
            // flagged, while index 0 closes the folder at index 1.
            if (open > 0)
                --open;
            else
                unmatched[std::size_t(i)] = true;
        }
    }
    return unmatched;
}

bool c_layer_list::is_well_formed() const
{
    int open = 0;
    for (int i = count() - 1; i >= 0; --i) {
        Layer* layer = at(i);
        // Failing as soon as the count drops below 0 rejects a marker lying above its folder,
        // though the totals would balance.
        if (layer->is_folder())
            ++open;
        else if (layer->is_folder_end() && --open < 0)
            return false;
    }
    return open == 0;
}

}  // namespace paint
