// Read and write access to one tile. Whatever form the tile is held in, an
// open access object shows 64 rows of full pixels (or a null pointer for the
// empty tile). Each holds a whole tile of scratch space, so they live on the
// stack of the operation that opens a tile, and each is used by one thread.
#pragma once

#include "image/tiles/tile.h"

namespace paint {

template <int S, int N>
class t_tile_r;
template <int S, int N>
class t_tile_w;

// Reading a four-channel tile: raw tiles are shown in place; packed, one-bit
// and eight-bit tiles are expanded into the scratch buffer. Nothing is
// written back. Damaged packed data raises "error".
template <>
class t_tile_r<64, 4> {
public:
    explicit t_tile_r(const t_tile<64, 4>* tile);
    t_tile_r(const t_tile_r&) = delete;
    t_tile_r& operator=(const t_tile_r&) = delete;

    const t_tile<64, 4>* tile;
    const unsigned char* pixels = nullptr; // null for the empty tile
    unsigned char scratch[64 * 64 * 4];
    int size = 0;                           // bytes shown at pixels
};

// Reading a one-channel tile: one-bit tiles are expanded to 0 or 255.
template <>
class t_tile_r<64, 1> {
public:
    explicit t_tile_r(const t_tile<64, 1>* tile);
    t_tile_r(const t_tile_r&) = delete;
    t_tile_r& operator=(const t_tile_r&) = delete;

    const t_tile<64, 1>* tile;
    const unsigned char* pixels = nullptr;
    unsigned char scratch[64 * 64];
    int size = 0;
};

// Writing a four-channel tile. A packed tile is unpacked in place first and
// written directly; one-bit and eight-bit tiles are expanded into the
// scratch buffer and folded back when the writer closes (colour dropped; a
// bit is set where alpha is not 0). An empty tile stays empty: a caller that
// wants to write one gives the record a buffer first.
template <>
class t_tile_w<64, 4> {
public:
    explicit t_tile_w(t_tile<64, 4>* tile);
    ~t_tile_w();
    t_tile_w(const t_tile_w&) = delete;
    t_tile_w& operator=(const t_tile_w&) = delete;

    t_tile<64, 4>* tile;
    unsigned char* pixels = nullptr;
    int size = 0;
    unsigned char scratch[64 * 64 * 4];
};

// Writing a one-channel tile; one-bit tiles are expanded and folded back.
template <>
class t_tile_w<64, 1> {
public:
    explicit t_tile_w(t_tile<64, 1>* tile);
    ~t_tile_w();
    t_tile_w(const t_tile_w&) = delete;
    t_tile_w& operator=(const t_tile_w&) = delete;

    t_tile<64, 1>* tile;
    unsigned char* pixels = nullptr;
    int size = 0;
    unsigned char scratch[64 * 64];
};

}  // namespace paint
