// Mirroring a layer left to right or top to bottom. Each band of tiles (a
// tile row, or a tile column) is expanded into one bitmap, mirrored over the
// picture's width or height (pixels beyond it, in the last tiles, keep their
// place) and written back; a tile that ends up empty gives its buffer back.
// The layer mask is mirrored with the layer in the same pass, so the two
// stay in register.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "image/layer/layer.h"
#include "image/layer/layer_ops.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/undo/layer_records.h"

namespace paint {

namespace {

// How a grid's tiles read and write for the flip. A missing layer tile is
// white with alpha 0; a missing mask tile hides nothing, which is a mask
// value of 255. A block keeps a buffer only when it differs from that.
template <int N>
struct flip_traits;

template <>
struct flip_traits<4> {
    static constexpr unsigned char blank[4] = {255, 255, 255, 0};
    static bool block_needed(const unsigned char* px, int stride)
    {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (px[y * stride + x * 4 + 3] != 0)
                    return true;
        return false;
    }
};

template <>
struct flip_traits<1> {
    static constexpr unsigned char blank[1] = {255};
    static bool block_needed(const unsigned char* px, int stride)
    {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (px[y * stride + x] != 255)
                    return true;
        return false;
    }
};

// One band of band_columns x band_rows tiles held as a bitmap of whole
// pixels (N bytes each).
template <int N>
class flip_band {
public:
    flip_band(int band_columns, int band_rows)
        : columns(band_columns), rows(band_rows), stride(band_columns * 64 * N),
          pixels(static_cast<std::size_t>(stride) * band_rows * 64)
    {
    }

    unsigned char* block(int bc, int br) { return pixels.data() + br * 64 * stride + bc * 64 * N; }

    void load(t_tile<64, N>* tile, int bc, int br)
    {
        unsigned char* dst = block(bc, br);
        t_tile_r<64, N> read(tile);
        for (int y = 0; y < 64; ++y) {
            unsigned char* row = dst + y * stride;
            if (read.pixels) {
                std::memcpy(row, read.pixels + y * 64 * N, 64 * N);
                continue;
            }
            for (int x = 0; x < 64; ++x)
                std::memcpy(row + x * N, flip_traits<N>::blank, N);
        }
    }

    // Writes the block back; the record gets the given type and colour when
    // it needs a buffer it does not have.
    void store(t_tile<64, N>* tile, t_tile_mgr<64, N>* mgr, int bc, int br, const tile_record& form)
    {
        const unsigned char* src = block(bc, br);
        if (!flip_traits<N>::block_needed(src, stride)) {
            if (tile->data)
                mgr->release(tile);
            return;
        }
        if (!tile->data) {
            tile->type = form.type;
            std::memcpy(tile->color, form.color, 3);
            mgr->alloc(tile);
        }
        t_tile_w<64, N> write(tile);
        for (int y = 0; y < 64; ++y)
            std::memcpy(write.pixels + y * 64 * N, src + y * stride, 64 * N);
    }

    // Mirrors every row over its first `width` pixels.
    void mirror_rows(int width)
    {
        for (int y = 0; y < rows * 64; ++y) {
            unsigned char* row = pixels.data() + static_cast<std::size_t>(y) * stride;
            for (int a = 0, b = width - 1; a < b; ++a, --b)
                std::swap_ranges(row + a * N, row + a * N + N, row + b * N);
        }
    }

    // Mirrors the first `height` rows top to bottom.
    void mirror_columns(int height)
    {
        for (int a = 0, b = height - 1; a < b; ++a, --b)
            std::swap_ranges(pixels.data() + static_cast<std::size_t>(a) * stride,
                pixels.data() + static_cast<std::size_t>(a) * stride + stride,
                pixels.data() + static_cast<std::size_t>(b) * stride);
    }

    int columns;
    int rows;
    int stride;
    std::vector<unsigned char> pixels;
};

// Mirrors one grid. `mark` is called for every tile written back.
template <int N, class Mark>
void flip_grid(t_tiles<64, N>* grid, bool horizontal, int width, int height, const tile_record& form, Mark mark)
{
    if (!grid->made())
        return;  // empty tiles only: the mirror image is the same
    if (horizontal) {
        flip_band<N> band(grid->columns, 1);
        for (int r = 0; r < grid->rows; ++r) {
            for (int c = 0; c < grid->columns; ++c)
                band.load(grid->tile_at(c, r), c, 0);
            band.mirror_rows(width);
            for (int c = 0; c < grid->columns; ++c) {
                band.store(grid->tile_at(c, r), grid->mgr, c, 0, form);
                mark(c, r);
            }
        }
        return;
    }
    flip_band<N> band(1, grid->rows);
    for (int c = 0; c < grid->columns; ++c) {
        for (int r = 0; r < grid->rows; ++r)
            band.load(grid->tile_at(c, r), 0, r);
        band.mirror_columns(height);
        for (int r = 0; r < grid->rows; ++r) {
            band.store(grid->tile_at(c, r), grid->mgr, 0, r, form);
            mark(c, r);
        }
    }
}

void flip_layer(Pic* doc, Layer* layer, bool horizontal)
{
    doc->invalidate_layer(layer);
    tile_record form;
    form.type = layer->color_type;
    std::memcpy(form.color, layer->draw_color, 3);
    flip_grid<4>(layer->image->base.get(), horizontal, doc->width, doc->height, form,
        [&](int c, int r) { doc->mark_tile_dirty(layer, c, r); });
    if (layer->mask)
        flip_grid<1>(layer->mask->tiles.get(), horizontal, doc->width, doc->height, tile_record{}, [](int, int) {});
    doc->invalidate_layer(layer);
}

// Flips are refused during an open edit, for a layer out of the list, and
// for folders and end markers, whose base grid is only a cached composite.
bool can_flip(Pic* doc, Layer* layer)
{
    return doc && layer && doc->edit_tool_id == 0 && !doc->open_edit && doc->layer_index(layer) >= 0
        && !layer->is_folder() && !layer->is_folder_end();
}

}  // namespace

UndoHReverseLayer* apply_flip_layer_horizontal(Pic* doc, Layer* layer)
{
    auto record = std::make_unique<UndoHReverseLayer>(layer);
    flip_layer(doc, layer, true);
    return record.release();
}

UndoVReverseLayer* apply_flip_layer_vertical(Pic* doc, Layer* layer)
{
    auto record = std::make_unique<UndoVReverseLayer>(layer);
    flip_layer(doc, layer, false);
    return record.release();
}

void flip_layer_horizontal(Pic* doc, Layer* layer)
{
    if (!can_flip(doc, layer))
        return;
    doc->push_undo(apply_flip_layer_horizontal(doc, layer));
    doc->commit_paper();
}

void flip_layer_vertical(Pic* doc, Layer* layer)
{
    if (!can_flip(doc, layer))
        return;
    doc->push_undo(apply_flip_layer_vertical(doc, layer));
    doc->commit_paper();
}

}  // namespace paint
