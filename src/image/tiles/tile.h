// The tile record: where one 64 x 64 tile's buffer is and in which form it is
// held. Records live in grids (plain entries) or stand alone (the
// compositor's scratch tiles, the document's background tile).
#pragma once

#include <cstdint>

namespace paint {

// Edge of a tile in pixels and the number of pixels in a tile.
constexpr int tile_edge = 64;
constexpr int tile_pixel_count = tile_edge * tile_edge;

// Storage kinds of a full (type 0) tile.
enum tile_storage : std::uint8_t {
    tile_kind_raw = 0,         // full pixels
    tile_kind_raw_fixed = 1,   // full pixels; packing would not pay, never tried again
    tile_kind_color_alpha = 3, // blue, green, red, then one alpha byte per pixel
    tile_kind_plane_runs = 4,  // four run-length coded planes (tile_pack.h)
};

// Tile types: how many bits a pixel takes in the buffer.
enum tile_form : std::uint8_t {
    tile_type_full = 0,  // every pixel stored whole
    tile_type_bits = 1,  // one bit per pixel, colour in the record
    tile_type_alpha = 2, // one alpha byte per pixel, colour in the record
};

// One tile record. The same record serves four-channel and one-channel grids;
// only the manager and the access objects know how many channels it has.
struct tile_record {
    std::int32_t data_size = 0;     // bytes in the buffer; 0 when there is none
    unsigned char* data = nullptr;  // owned buffer; null is the empty tile (all pixels 0)
    std::uint8_t kind = 0;          // tile_storage of a type-0 tile
    std::uint8_t type = 0;          // tile_form
    std::uint8_t color[3] = {0, 0, 0}; // red, green, blue of types 1 and 2
};

// A record of a grid of N-channel S x S tiles. The kinds add nothing to the
// record; they are distinct types so a one-channel mask tile cannot be passed
// where a four-channel colour tile is wanted, or the other way round. Code
// that only moves buffers between records of either kind takes tile_record.
template <int S, int N>
struct t_tile : tile_record {};

// A record that stands alone: it frees whatever buffer is still attached when
// it goes. Buffers of every manager come from the general heap, so this is
// always the right way to let one go.
class standalone_tile : public t_tile<tile_edge, 4> {
public:
    standalone_tile() = default;
    standalone_tile(const standalone_tile&) = delete;
    standalone_tile& operator=(const standalone_tile&) = delete;
    virtual ~standalone_tile();
};

// Buffer sizes of a tile of N channels, by tile type.
template <int S, int N>
struct tile_sizes {
    static constexpr int full = S * S * N;
    static constexpr int bits = S * S / 8;
    static constexpr int alpha = S * S;
    static constexpr int of_type(int type) { return type == tile_type_bits ? bits : type == tile_type_alpha ? alpha : full; }
};

}  // namespace paint
