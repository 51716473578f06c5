// Grids of tile records covering a canvas: ceil(width / 64) columns by
// ceil(height / 64) rows, row by row. Layers, the composite, floating
// objects, filters and paint undo records hold four-channel grids (Tiles);
// selection backups, layer masks and alpha channels one-channel grids
// (ScTiles). Used on the user-interface thread.
#pragma once

#include <cstdint>

#include "image/tiles/tile.h"
#include "image/tiles/tile_mgr.h"
#include "platform/core/win_types.h"

namespace paint {

// Tile columns or rows of a canvas side of n pixels.
constexpr int tiles_for(int n) { return (n + tile_edge - 1) / tile_edge; }

template <int S, int N>
class t_tiles {
public:
    // Every record starts empty. Negative sizes raise "error".
    t_tiles(t_tile_mgr<S, N>* mgr, int columns, int rows);
    t_tiles(const t_tiles&) = delete;
    t_tiles& operator=(const t_tiles&) = delete;
    virtual ~t_tiles();

    // The record at (column, row); null outside the grid.
    t_tile<S, N>* tile_at(int column, int row) const
    {
        if (!tiles || static_cast<unsigned>(column) >= static_cast<unsigned>(columns)
            || static_cast<unsigned>(row) >= static_cast<unsigned>(rows))
            return nullptr;
        return &tiles[row * columns + column];
    }

    // Releases every buffer to the manager and frees the record array.
    void free_tiles();

    // Copies a whole source tile into the grid with its top-left pixel at
    // (x, y); any position, negative ones included. Tiles it lands on are
    // made present; parts outside the grid are dropped.
    void put_tile(const t_tile<S, N>* source, int x, int y);

    // Bounds of the pixels whose alpha is not 0 (four-channel grids):
    // leftmost, rightmost, topmost and bottommost pixel, inclusive; -1 when
    // the grid has none.
    int opaque_left() const requires(N == 4);
    int opaque_right() const requires(N == 4);
    int opaque_top() const requires(N == 4);
    int opaque_bottom() const requires(N == 4);

    t_tile_mgr<S, N>* mgr; // not owned
    t_tile<S, N>* tiles = nullptr;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
};

class Tiles : public t_tiles<64, 4> {
public:
    using t_tiles::t_tiles;

    // Applies a layer's colour type and drawing colour, packed in one word:
    // tile type in the low byte (records without a buffer only), then red,
    // green and blue in bits 8-15, 16-23 and 24-31 (every record).
    void set_tile_kind_and_color(std::uint32_t word);
    // Sets the colour of every record from a Windows colour reference.
    void set_tile_color(COLORREF color);
};

class ScTiles : public t_tiles<64, 1> {
public:
    using t_tiles::t_tiles;
};

// Gives the record at (column, row) a zeroed buffer when it has none.
void ensure_tile(t_tiles<64, 4>& grid, int column, int row);
void ensure_tile(t_tiles<64, 1>& grid, int column, int row);

extern template class t_tiles<64, 4>;
extern template class t_tiles<64, 1>;

}  // namespace paint
