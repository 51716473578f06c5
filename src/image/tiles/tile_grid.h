// Grids of tile records covering a canvas: ceil(width / 64) columns by
// ceil(height / 64) rows, row by row. Layers, the composite, floating
// objects, filters and paint undo records hold four-channel grids (Tiles);
// selection backups, layer masks and alpha channels one-channel grids
// (ScTiles). A grid makes its records when a tile is first asked for to be
// written: until then every tile of it is empty and the grid costs a few
// dozen bytes, so a layer that never holds pixels costs no records.
#pragma once

#include <atomic>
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
    // Every record starts empty; none is made yet. Negative sizes raise
    // "error".
    t_tiles(t_tile_mgr<S, N>* mgr, int columns, int rows);
    t_tiles(const t_tiles&) = delete;
    t_tiles& operator=(const t_tiles&) = delete;
    virtual ~t_tiles();

    // The record at (column, row), to be written: the grid's records are
    // made first when they are not yet (safely from any thread). Null
    // outside the grid.
    t_tile<S, N>* tile_at(int column, int row)
    {
        if (static_cast<unsigned>(column) >= static_cast<unsigned>(columns)
            || static_cast<unsigned>(row) >= static_cast<unsigned>(rows))
            return nullptr;
        return &records()[row * columns + column];
    }
    // The record at (column, row) when the grid's records are made; null
    // when they are not (the tile is empty) and outside the grid. Makes
    // nothing: for reading.
    t_tile<S, N>* find(int column, int row) const
    {
        t_tile<S, N>* made = made_records();
        if (!made || static_cast<unsigned>(column) >= static_cast<unsigned>(columns)
            || static_cast<unsigned>(row) >= static_cast<unsigned>(rows))
            return nullptr;
        return &made[row * columns + column];
    }
    // Whether the records are made.
    bool made() const { return made_records() != nullptr; }
    // The columns x rows records, row by row, made when they are not yet.
    t_tile<S, N>* records()
    {
        t_tile<S, N>* made = made_records();
        return made ? made : make_records();
    }
    // The records when made, else null.
    t_tile<S, N>* made_records() const { return records_.load(std::memory_order_acquire); }
    // What every record starts as when the records are made: no buffer, and
    // the type and colour the grid's tiles take (see Tiles).
    const t_tile<S, N>& blank() const { return blank_; }

    // Releases every buffer to the manager and frees the records; the grid
    // is then as new.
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
    std::int32_t columns = 0;
    std::int32_t rows = 0;

protected:
    t_tile<S, N> blank_;

private:
    t_tile<S, N>* make_records();

    std::atomic<t_tile<S, N>*> records_{nullptr};
};

class Tiles : public t_tiles<64, 4> {
public:
    using t_tiles::t_tiles;

    // Applies a layer's colour type and drawing colour, packed in one word:
    // tile type in the low byte (records without a buffer only), then red,
    // green and blue in bits 8-15, 16-23 and 24-31 (every record). Records
    // made later take them too.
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
