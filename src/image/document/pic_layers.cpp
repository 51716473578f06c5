// The document's layer creation: new layers and folders with their undo
// records, opening and closing folders, and two list lookups the layer
// operations use.
#include <algorithm>

#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/undo/layer_records.h"

namespace paint {

namespace {

// The name every folder's end marker carries.
const char* const folder_end_name = "</Layer group>";

}  // namespace

Layer* Pic::new_named_layer(int index)
{
    const AnsiString name = layers->next_layer_name();
    Layer* layer = layers->new_layer_at(index);
    layer->name = name;
    return layer;
}

// An empty name gives the automatic one. The tree is rebuilt here so that a
// document changed without any panel composites the new layer.
Layer* Pic::new_layer(int index, const AnsiString& name)
{
    Layer* layer = new_named_layer(index);
    if (!name.IsEmpty())
        layer->name = name;
    rebuild_tree();
    listeners.notify([&](PicListener* l) { l->on_layer_added(layer); });
    push_undo(new UndoNewLayer(layer, current));
    return layer;
}

Layer* Pic::new_folder(int index)
{
    const AnsiString name = layers->next_folder_name();
    Layer* folder = layers->new_layer_at(index);
    folder->name = name;
    folder->kind = layer_kind_open_folder;
    Layer* end = nullptr;
    try {
        end = layers->new_layer_at(index);
    } catch (...) {
        // A folder never stays in the list without its end marker.
        layers->layers.take(layers->index_of(folder));
        throw;
    }
    end->name = folder_end_name;
    end->kind = layer_kind_folder_end;
    rebuild_tree();
    listeners.notify([&](PicListener* l) { l->on_layer_added(folder); });
    auto* record = new UndoNewLayer2(current);
    record->layers.push_back(folder);
    record->layers.push_back(end);
    push_undo(record);
    return folder;
}

void Pic::set_layer_kind(Layer* layer, int kind)
{
    layer->kind = kind;
    // Opening or closing a folder shows or hides its members in the list.
    update_listed_flags();
    listeners.notify([&](PicListener* l) { l->on_layer_kind_changed(layer); });
}

Layer* Pic::first_listed_layer_from(int index) const
{
    const int n = layer_count();
    if (n == 0)
        return nullptr;
    for (int i = std::max(0, index); i < n; ++i)
        if (layers->at(i)->listed)
            return layers->at(i);
    return layers->at(n - 1);
}

Layer* Pic::folder_end(Layer* folder) const
{
    const int f = layer_index(folder);
    if (f < 0)
        return nullptr;
    int depth = 1;
    for (int i = f - 1; i >= 0; --i) {
        Layer* below = layers->at(i);
        if (below->is_folder())
            ++depth;
        else if (below->is_folder_end() && --depth == 0)
            return below;
    }
    return nullptr;
}

}  // namespace paint
