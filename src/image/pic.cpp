/*
 * Builds and tears down the parts a document owns and keeps its per-tile change marks. The
 * constructor makes the background, display images, tile records, layer list and selection, then
 * checks their sizes against each other; it shares one release routine with the destructor. A
 * changed tile passes through mark_tile_dirty, which updates the tile's record and the render
 * flags of one layer or of all of them.
 */
#include "image/pic.h"

#include <cstring>

#include "foundation/dib.h"
#include "image/bitmap/bitmap.h"
#include "image/display/dib_cache.h"
#include "image/layer/layer.h"
#include "image/object/image_object.h"
#include "image/tiles/tile_grid.h"
#include "image/transfer/dib_transfer.h"
#include "platform/core/exception.h"

namespace paint {

Pic::Pic(TileMgr* mgr, int w, int h) : CPicture(w, h, mgr)
{
    if (w <= 0 || h <= 0 || !mgr)
        throw Exception("error");
    try {
        mgr->alloc(&background);
        std::memset(background.data, 0xFF, background.data_size);
        make_display_images();
        tile_records = new PicTilesInfo(tile_columns, tile_rows);
        cached_composite = new Tiles(mgr, tile_columns, tile_rows);
        layers = new c_layer_list;
        // The selection mask covers the canvas rounded up to whole tiles,
        // with a margin of one pixel above and left and 14 below and right.
        auto* mask = new c_bitmap<unsigned char>(64 * tile_columns + 15, 64 * tile_rows + 15);
        mask->fill(0);
        selection = new c_bitmap_shift<unsigned char>(mask, 1, 1, 64 * tile_columns, 64 * tile_rows, true);
        // Must come last: it reads the tile records, the display images and the layer list made
        // above.
        check_sizes(w, h);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the parts made so
        // far are released here. Those not reached yet are still null, which delete ignores.
        release_parts();
        throw;
    }
}

Pic::~Pic() { release_parts(); }

void Pic::release_parts()
{
    // Every pointer is nulled after its delete, so nothing freed here stays reachable through the
    // document.
    delete layers;
    layers = nullptr;
    current = nullptr;
    delete float_object;
    float_object = nullptr;
    delete tile_records;
    tile_records = nullptr;
    delete cached_composite;
    cached_composite = nullptr;
    delete composite;
    composite = nullptr;
    for (c_dib_cache*& cache : reduced) {
        delete cache;
        cache = nullptr;
    }
    delete selection;
    selection = nullptr;
    if (tile_mgr)
        tile_mgr->release(&background);
}

Layer* Pic::secondary_layer() const
{
    // The stored pointer may outlive its layer, so it is looked up in the list before it is handed
    // out.
    return secondary && layers->index_of(secondary) >= 0 ? secondary : nullptr;
}

int Pic::tile_change_count(int column, int row) const
{
    const c_pic_tile_info* info = tile_info(column, row);
    return info ? info->change_count : 0;
}

void Pic::mark_tile_dirty(Layer* layer, int column, int row)
{
    c_pic_tile_info* info = tile_info(column, row);
    if (!info)
        return;
    info->change_bits = 1;
    ++info->change_count;
    if (layer) {
        layer->set_tile_render_flag(column, row, 1);
        return;
    }
    for (Layer* l : layers->layers)
        l->set_tile_render_flag(column, row, 1);
}

void Pic::composite_color_at(int x, int y, std::uint8_t rgb[3]) const
{
    // The composite has a one-pixel frame above and to the left, hence the + 1: picture pixel (0,
    // 0) is bytes 3 to 5 of row 1. Bytes are stored blue first, so they are swapped on the way
    // out.
    const unsigned char* p = dib_row(composite, y + 1) + 3 * (x + 1);
    rgb[0] = p[2];
    rgb[1] = p[1];
    rgb[2] = p[0];
}

void Pic::make_display_images()
{
    c_dib24* image = make_framed_dib(width + 3, height + 3);
    // Starts as all nulls so that the cleanup below can delete every entry even when the second or
    // third cache throws. The members are replaced only after all four images exist; a failure
    // leaves the old set in place.
    c_dib_cache* caches[3] = {};
    try {
        // 2 << i gives the reduction factors 2, 4 and 8.
        for (int i = 0; i < 3; ++i)
            caches[i] = new c_dib_cache(this, width, height, 2 << i);
    } catch (...) {
        for (c_dib_cache* c : caches)
            delete c;
        delete image;
        throw;
    }
    delete composite;
    composite = image;
    for (int i = 0; i < 3; ++i) {
        delete reduced[i];
        reduced[i] = caches[i];
    }
}

void Pic::check_sizes(int w, int h) const
{
    auto check = [](bool ok) {
        if (!ok)
            throw Exception("error");
    };
    check(width == w);
    check(height == h);
    check(tile_columns == tiles_for(w) && tile_rows == tiles_for(h));
    check(tile_records && tile_records->columns == tile_columns && tile_records->rows == tile_rows);
    check(composite && composite->width == w + 3 && dib_rows(composite) == h + 3);
    for (const c_dib_cache* cache : reduced) {
        check(cache != nullptr);
        cache->check_size(w, h);
    }
    // Reached only when every check has passed, so a mismatch raises before any layer is touched.
    for (Layer* layer : layers->layers)
        layer->resize(w, h);
}

bool Pic::tile_has_selection(int column, int row) const
{
    return selection && mask_tile_has_data(*selection, column, row);
}

void Pic::backup_selection_tile(int, int) {}

}  // namespace paint
