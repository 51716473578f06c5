// The document's flat list of layers, index 0 at the bottom; folders are
// layers of kind 1 or 2 closed by an end-marker layer further up. The list
// owns its layers.
// TODO: grows the composition tree, insertion with folder bookkeeping and
// the tree build with the layer list work; this is the storage they use.
#pragma once

#include "foundation/ptrvector.h"

namespace paint {

class Layer;

class c_layer_list {
public:
    c_layer_list() = default;
    // Deletes every layer.
    virtual ~c_layer_list();
    c_layer_list(const c_layer_list&) = delete;
    c_layer_list& operator=(const c_layer_list&) = delete;

    int count() const { return layers.size(); }
    // Outside 0 .. count - 1 the pointer list's range error.
    Layer* at(int index) const { return layers.at(unsigned(index)); }
    int index_of(const Layer* layer) const { return layers.index_of(layer); }
    // Inserts a layer at index (0 .. count); the list owns it from now on.
    void insert(int index, Layer* layer) { layers.insert(index, layer); }
    // Takes a layer out of the list without deleting it; the caller owns it.
    void take(Layer* layer) { layers.remove(layer); }

    ptrvector<Layer> layers;  // owned
};

}  // namespace paint
