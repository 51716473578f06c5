// The document's flat list of layers in PSD order: index 0 at the bottom,
// the last index on top. Folders are not containers: a folder is a layer of
// kind 1 (open) or 2 (closed) and its members lie directly below it, down to
// its end marker, a layer of kind 3. The list owns its layers.
#pragma once

#include <vector>

#include "foundation/ptrvector.h"
#include "platform/core/ansi_string.h"

namespace paint {

class Layer;
class Pic;

class c_layer_list {
public:
    explicit c_layer_list(Pic* doc = nullptr);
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

    // A new layer of the document inserted before index (count appends); not
    // named, announced or built into the tree.
    Layer* new_layer_at(int index);
    // Brings every layer to the new size; returns the number of layers.
    int resize_all(int width, int height);

    // The first layer from the bottom whose name equals the text, or null.
    Layer* find_by_name(const AnsiString& text) const;
    // The first layer from the bottom whose name contains the text, or null.
    Layer* find_by_name_part(const AnsiString& text) const;
    // The automatic names of a new layer and a new folder: the prefix and the
    // first free number (empty when every candidate is taken).
    AnsiString next_layer_name() const;
    AnsiString next_folder_name() const;

    // Hit tests at picture pixel (x, y): alpha at or above the threshold
    // counts. The topmost layer showing there (folders by their composite);
    // the same seen through hidden folders, skipping folders; and every
    // qualifying layer appended to out, top to bottom.
    Layer* layer_at_point(int x, int y, int threshold) const;
    Layer* layer_at_point_visible(int x, int y, int threshold) const;
    void layers_at_point(int x, int y, int threshold, ptrvector<Layer>& out) const;

    // The nearest index at or below index whose layer is not clipped itself;
    // 0 when every layer from index down is clipped.
    int clip_base_index(int index) const;

    // Whether every end marker closes exactly one folder above it and every
    // folder is closed. File readers and layer operations keep the list so;
    // the tree build copes when it is not.
    bool is_well_formed() const;
    // Per index: true for an end marker that closes no folder above it.
    std::vector<bool> unmatched_end_markers() const;

    owned_ptrvector<Layer> layers;
    Pic* document;            // not owned
};

}  // namespace paint
