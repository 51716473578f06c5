// Packing of full four-channel tiles into plane runs, and the way back.
//
// A packed tile (storage kind 4) is the run stream of the blue plane, then
// green, red and alpha, with nothing between them. A plane is the 4096 bytes
// of one channel in pixel order. A stream is a list of items: a count byte n
// (1..127) and one value repeated n times, or a count byte -m (1..127) and m
// literal bytes. Decoders also take a count of 0 (nothing produced, two bytes
// consumed) and -128 (128 literals); the encoder never writes them. The spill
// files copy these buffers as they are, so this layout is also theirs.
#pragma once

#include "image/tiles/tile.h"

namespace paint {

// Packed tiles larger than this stay raw (storage kind 1): packing must at
// least halve a tile to be worth the unpacking on every write.
constexpr int tile_pack_limit = 8191;

// Bytes the run stream of one plane takes: count values read at stride.
int rle_plane_size(const unsigned char* plane, int count, int stride);
// Writes the run stream of one plane to out; returns its length.
int rle_encode_plane(const unsigned char* plane, int count, int stride, unsigned char* out);
// Decodes one plane of count values (written at stride) from a stream of at
// most available bytes; returns the bytes consumed. Every run is bounded by
// what remains of the plane and of the stream: damaged data raises "error".
int rle_decode_plane(const unsigned char* in, int available, unsigned char* plane, int count, int stride);

// Packs a raw type-0 tile of kind 0 into plane runs (kind 4), or marks it
// kind 1 when the runs would take more than tile_pack_limit bytes.
void pack_tile(t_tile<64, 4>* tile);
// Decodes a tile of kind 3 or 4 into dest (16384 bytes); other forms leave
// dest untouched. Damaged packed data raises "error".
void unpack_tile(const t_tile<64, 4>* tile, unsigned char* dest);
// Replaces a packed buffer (kind 3 or 4) by a raw one of kind 0.
void unpack_tile_in_place(t_tile<64, 4>* tile);

}  // namespace paint
