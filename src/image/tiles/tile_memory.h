// The memory of four-channel tile buffers. A page of many layers holds tens
// of thousands of them; made one by one, each new 4 KiB page of them costs
// the system a first-touch fault, which on some machines is slower than
// filling the page. Here full buffers are carved back to back from one
// reserved range, taken into use 2 MiB at a time with huge pages asked for,
// and kept for the whole run: a buffer given back is handed out again.
//
// One-channel buffers of a whole tile (selection backups, masks, alpha
// channels; a wand click on a large picture backs up thousands) come from a
// second such range the same way.
//
// Any tile buffer, from here or from new[], is freed through
// free_tile_buffer, which knows the range and deletes what is not its own.
#pragma once

#include <cstddef>

namespace paint {

// Bytes of one buffer: a full four-channel tile and the managers' slack,
// rounded up to whole 64-byte lines.
constexpr std::size_t tile_block_buffer_bytes = (64 * 64 * 4 + 4 + 63) / 64 * 64;

// A full buffer of a four-channel tile, at least tile_block_buffer_bytes
// long. Its bytes are whatever the last user left (zero when new). Falls
// back to new[] when the range cannot be had or is used up.
unsigned char* take_tile_block_buffer();

// Bytes of one buffer of a whole one-channel tile with the managers' slack,
// in whole 64-byte lines.
constexpr std::size_t channel_block_buffer_bytes = (64 * 64 + 1 + 63) / 64 * 64;

// A buffer of a one-channel tile from the second range, at least
// channel_block_buffer_bytes long; as take_tile_block_buffer otherwise.
unsigned char* take_channel_block_buffer();

// Gives back a tile buffer of any origin; null is ignored.
void free_tile_buffer(unsigned char* buffer);

// A stretch of the reserved range.
struct tile_memory_run {
    unsigned char* start = nullptr;
    std::size_t bytes = 0;
};

// The stretch of the range holding every buffer first handed out since the
// last call (buffers handed out again are not in it: their memory is held
// already); empty when there is none. A reader about to fill many new
// buffers on several threads has the system provide this memory first
// (platform::populate_pages, a 2 MiB part per thread at a time), so that the
// fills take no page faults and no two threads wait on one. The stretch may
// begin and end inside a page another buffer shares.
tile_memory_run take_new_tile_memory();

// A stretch cut where its large pages begin: part i of count() is the piece
// of the stretch inside the i-th 2 MiB page it touches.
struct tile_memory_parts {
    static constexpr std::size_t part_bytes = std::size_t(2) << 20;
    tile_memory_run run;

    int count() const;
    tile_memory_run part(int i) const;
};

// Whether the buffer came from either reserved range (for tests).
bool is_tile_block_buffer(const unsigned char* buffer);

}  // namespace paint
