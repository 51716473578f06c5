/*
 * Holds a picture-sized tile grid at a pixel offset and draws it over layer tiles. Drawing and the
 * coverage test find object tiles through tile_under, which subtracts the offset; as that need not
 * be a multiple of 64, a picture tile can meet up to four object tiles. Where object_tile_as_drawn
 * returns a tile, it can be read in place of draw_object_on_tile's result.
 */
#include "image/object/image_object.h"

#include <cstring>

#include "image/blend/over_rows.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_ops.h"

namespace paint {

ImageObject::ImageObject(Pic* doc)
    : tiles(std::make_unique<Tiles>(doc->tile_mgr, doc->tile_columns, doc->tile_rows)), doc(doc)
{
}

// Defaulted here, where Tiles is a complete type, as the unique_ptr needs that to delete the grid.
ImageObject::~ImageObject() = default;

void ImageObject::clear_tiles()
{
    tiles = std::make_unique<Tiles>(tiles->mgr, tiles->columns, tiles->rows);
}

const t_tile<64, 4>* ImageObject::tile_under(int px, int py) const
{
    const int ox = px - x;
    const int oy = py - y;
    // Tested before dividing: -1 / 64 is 0, so a pixel just left of the object would otherwise
    // land in column 0.
    if (ox < 0 || oy < 0)
        return nullptr;
    return tiles->tile_at(ox / 64, oy / 64);
}

bool ImageObject::covers_tile(int column, int row) const
{
    const int x0 = column * 64;
    const int y0 = row * 64;
    // Corners suffice because object tiles are 64 wide too: with x = 10, picture column 1 spans
    // object pixels 54 to 117, so object columns 0 and 1, each under a corner.
    const int corners[4][2] = {{x0, y0}, {x0 + 63, y0}, {x0, y0 + 63}, {x0 + 63, y0 + 63}};
    for (const auto& c : corners)
        if (tile_has_data(tile_under(c[0], c[1])))
            return true;
    return false;
}

const t_tile<64, 4>* object_tile_as_drawn(const t_tile<64, 4>* layer_tile, int column, int row,
    const ImageObject* object)
{
    if (object->x % 64 != 0 || object->y % 64 != 0)
        return nullptr;
    const t_tile<64, 4>* tile = object->tile_under(column * 64, row * 64);
    auto plain = [](const t_tile<64, 4>* t) {
        return tile_has_data(t) && t->type == tile_type_full && t->kind <= tile_kind_raw_fixed;
    };
    if (!plain(tile) || !plain(layer_tile))
        return nullptr;
    return over_gives_top(layer_tile->data, tile->data, tile_pixel_count) ? tile : nullptr;
}

t_tile<64, 4>* draw_object_on_tile(t_tile_mgr<64, 4>* mgr, t_tile<64, 4>* scratch, t_tile<64, 4>* layer_tile,
    int column, int row, const ImageObject* object)
{
    const int x0 = column * 64;
    const int y0 = row * 64;
    const t_tile<64, 4>* top_left = object->tile_under(x0, y0);
    const t_tile<64, 4>* top_right = object->tile_under(x0 + 63, y0);
    const t_tile<64, 4>* bottom_left = object->tile_under(x0, y0 + 63);
    const t_tile<64, 4>* bottom_right = object->tile_under(x0 + 63, y0 + 63);
    if (!tile_has_data(top_left) && !tile_has_data(top_right) && !tile_has_data(bottom_left)
        && !tile_has_data(bottom_right))
        return layer_tile;
    if (scratch != layer_tile) {
        if (!scratch->data)
            mgr->alloc(scratch);
        // Aligned with the tiles (as a free transform's object always is),
        // one object tile covers the whole tile: it goes over the layer tile
        // straight into the scratch in one pass, the bytes of a copy and a
        // draw over it. A preview of a 4000 x 4000 transform spent a tenth of
        // its compositing in the copy and the calls a row.
        if (object->x % 64 == 0 && object->y % 64 == 0 && tile_has_data(layer_tile)
            && scratch->type == tile_type_full) {
            // When aligned, all four corners fall on the same object tile, so bottom_right stands
            // for any of them.
            t_tile_r<64, 4> below(layer_tile), above(bottom_right);
            t_tile_w<64, 4> out(scratch);
            if (below.pixels && above.pixels && out.pixels) {
                over_rows(out.pixels, below.pixels, above.pixels, tile_pixel_count);
                return scratch;
            }
        }
        copy_tile(scratch, layer_tile);
    } else if (!scratch->data) {
        // Scratch and layer tile are one record without a buffer: zeroed first, so the object goes
        // over transparent pixels.
        mgr->alloc(scratch);
        std::memset(scratch->data, 0, scratch->data_size);
    }
    compose_shifted_tile(scratch, top_left, top_right, bottom_left, bottom_right, object->x, object->y);
    return scratch;
}

}  // namespace paint
