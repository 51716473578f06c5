// Image objects: picture-sized tile grids shown over a layer at a pixel
// offset without being part of it: a floating selection, a vector stroke's
// pixels, a free-transform preview. Moving one only changes its offset; the
// layer's tiles stay untouched until the object is committed.
#pragma once

#include <cstdint>
#include <memory>

#include "image/tiles/tile.h"
#include "image/tiles/tile_mgr.h"

namespace paint {

class Layer;
class Pic;
class Tiles;

class ImageObject {
public:
    // An empty object at offset (0, 0) with a grid of the document's size.
    explicit ImageObject(Pic* doc);
    virtual ~ImageObject();
    ImageObject(const ImageObject&) = delete;
    ImageObject& operator=(const ImageObject&) = delete;

    // Replaces the grid by an empty one of the same size (the buffers go
    // back to the pools); the offsets stay.
    void clear_tiles();

    // The object's tile that holds picture pixel (px, py), or null: left of
    // or above the object, or outside its grid.
    const t_tile<64, 4>* tile_under(int px, int py) const;
    // Whether the object covers picture tile (column, row): one of the
    // tile's four corner pixels lies on an object tile that has a buffer.
    bool covers_tile(int column, int row) const;

    std::unique_ptr<Tiles> tiles;
    Pic* doc;       // not owned
    std::int32_t x = 0;  // the object's pixel (0, 0) shows at picture (x, y)
    std::int32_t y = 0;
};

// A lifted selection floating over a layer.
class FloatObject : public ImageObject {
public:
    explicit FloatObject(Pic* doc) : ImageObject(doc) {}

    Layer* layer = nullptr;  // the layer it floats on; not owned
};

// The picture tile (column, row) as it looks with the object drawn over the
// layer tile: the layer tile itself when the object covers nothing there,
// else the scratch record, which then holds a buffer from mgr that the caller
// releases. The scratch may be the layer tile itself. The object is drawn
// with straight-alpha over, never with the layer's blend mode.
// The object's own tile where draw_object_on_tile would make a copy of it:
// the object aligned with the tiles, and the layer tile (a plain one) wholly
// transparent under an object tile (a plain one) with no transparent pixel,
// as a free transform's opaque object over the hole its lift left; else
// null. A composition reads that tile where it lies instead of a copy.
const t_tile<64, 4>* object_tile_as_drawn(const t_tile<64, 4>* layer_tile, int column, int row,
    const ImageObject* object);

t_tile<64, 4>* draw_object_on_tile(t_tile_mgr<64, 4>* mgr, t_tile<64, 4>* scratch, t_tile<64, 4>* layer_tile,
    int column, int row, const ImageObject* object);

}  // namespace paint
