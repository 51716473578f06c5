// Pixels between tile grids and device-independent bitmaps (clipboard, file
// import and export, thumbnails). Every copy clips its rectangle to the grid
// and to the DIB first: a negative destination coordinate moves the source
// start forward and shortens the rectangle, and the other way round.
#pragma once

#include <memory>

#include "image/tiles/tile_mgr.h"

class c_dib_base;
class c_dib8b_base;
class c_dib24_base;
class c_dib32b_base;

namespace paint {

template <int S, int N>
class t_tiles;

// Into a grid at (x, y), from the DIB at (src_x, src_y). Touched tiles
// without a buffer get a cleared one from mgr.
// 8-bit: every pixel becomes opaque grey (blue = green = red = the byte).
void draw_dib8_into_tiles(TileMgr* mgr, t_tiles<64, 4>* grid, int x, int y, int width, int height,
    const c_dib8b_base* dib, int src_x, int src_y);
// 24-bit: colour copied, alpha 255.
void draw_dib24_into_tiles(TileMgr* mgr, t_tiles<64, 4>* grid, int x, int y, int width, int height,
    const c_dib24_base* dib, int src_x, int src_y);
// 32-bit: colour copied; alpha copied when keep_alpha is set, else 255.
void draw_dib32_into_tiles(TileMgr* mgr, t_tiles<64, 4>* grid, int x, int y, int width, int height,
    const c_dib32b_base* dib, int src_x, int src_y, bool keep_alpha);

// Out of a grid at (src_x, src_y) into the DIB at (x, y).
// 32-bit: blue, green, red, alpha copied; empty tiles give 0, 0, 0, 0.
void blit_tiles(c_dib32b_base* dib, int x, int y, int width, int height, const t_tiles<64, 4>* grid, int src_x,
    int src_y);
// 24-bit: composited over white, (255 (255 - alpha) + colour alpha) / 255;
// empty tiles give white.
void blit_tiles(c_dib24_base* dib, int x, int y, int width, int height, const t_tiles<64, 4>* grid, int src_x,
    int src_y);

// Row y of a DIB counted from the top, for bottom-up and top-down DIBs.
unsigned char* dib_row(const c_dib_base* dib, int y);
// Height of a DIB in rows, whichever way up it is stored.
int dib_rows(const c_dib_base* dib);
// The same for a DIB its owner holds in a unique pointer.
template <class D>
unsigned char* dib_row(const std::unique_ptr<D>& dib, int y)
{
    return dib_row(dib.get(), y);
}
template <class D>
int dib_rows(const std::unique_ptr<D>& dib)
{
    return dib_rows(dib.get());
}

}  // namespace paint
