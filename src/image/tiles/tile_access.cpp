/*
 * Turns each stored tile form into plain full pixels for the time an access object is open.
 * Constructors either point at the tile's own buffer or expand it into the object's scratch space,
 * after checking that raw, one-bit and alpha buffers are long enough. Writers that used scratch
 * fold it back in their destructors, so such changes reach the tile only when the writer closes.
 * The record must therefore keep its type and buffer size while a writer is open.
 */
#include "image/tiles/tile_access.h"

#include <cstring>

#include "image/tiles/tile_pack.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

constexpr int full4 = tile_sizes<64, 4>::full;
constexpr int full1 = tile_sizes<64, 1>::full;
constexpr int bits_size = tile_sizes<64, 4>::bits;

[[noreturn]] void damaged(const char* reason, source_place where = source_place::current()) { throw Exception("error", reason, where); }

bool is_coloured(const tile_record* t) { return t->type == tile_type_bits || t->type == tile_type_alpha; }

// One bit per pixel, most significant bit first, to four-channel pixels of
// the record's colour: alpha 255 where the bit is set, else 0.
void expand_bits4(const tile_record* t, unsigned char* out)
{
    if (t->data_size < bits_size)
        damaged("tile_access.bits_short");
    for (int i = 0; i < tile_pixel_count; ++i) {
        // The record keeps red, green, blue while pixels are stored blue first, so the indexes run
        // backwards.
        out[4 * i] = t->color[2];
        out[4 * i + 1] = t->color[1];
        out[4 * i + 2] = t->color[0];
        // Pixel 10, for example, is read from byte 1 with mask 0x80 >> 2, which is 0x20.
        out[4 * i + 3] = (t->data[i >> 3] & (0x80 >> (i & 7))) ? 255 : 0;
    }
}

void expand_alpha4(const tile_record* t, unsigned char* out)
{
    if (t->data_size < tile_pixel_count)
        damaged("tile_access.alpha_short");
    for (int i = 0; i < tile_pixel_count; ++i) {
        out[4 * i] = t->color[2];
        out[4 * i + 1] = t->color[1];
        out[4 * i + 2] = t->color[0];
        out[4 * i + 3] = t->data[i];
    }
}

void expand_bits1(const tile_record* t, unsigned char* out)
{
    if (t->data_size < bits_size)
        damaged("tile_access.bits_short");
    for (int i = 0; i < tile_pixel_count; ++i)
        out[i] = (t->data[i >> 3] & (0x80 >> (i & 7))) ? 255 : 0;
}

// A mask tile's bytes and their count: a one-bit tile expanded into scratch,
// else the tile's own bytes, which must hold a whole tile.
unsigned char* mask_bytes(const tile_record* t, unsigned char* scratch, int& size)
{
    // Returns the tile's own buffer unless it is one-bit, so a writer using this result changes
    // such a tile directly and has nothing to fold back.
    if (t->type == tile_type_bits) {
        expand_bits1(t, scratch);
        size = full1;
        return scratch;
    }
    if (t->data_size < full1)
        damaged("tile_access.mask_short");
    size = t->data_size;
    return t->data;
}

// Folds values back into bits: set where the value at stride is not 0.
void fold_bits(const unsigned char* values, int stride, unsigned char* bits)
{
    for (int k = 0; k < tile_pixel_count / 8; ++k) {
        unsigned char byte = 0;
        // Reverses the expansion: with k = 1 and j = 2 it tests value 10 and sets 0x20 in byte 1.
        // Any non-zero value sets the bit, so a 3 written to a one-bit tile reads back as 255.
        for (int j = 0; j < 8; ++j)
            if (values[(8 * k + j) * stride])
                byte |= 0x80 >> j;
        bits[k] = byte;
    }
}

}  // namespace

t_tile_r<64, 4>::t_tile_r(const t_tile<64, 4>* t)
    : tile(t)
{
    // An empty tile leaves pixels null and size 0, which callers must test before reading.
    if (!t || !t->data)
        return;
    // The type is tested before the kind, because the kind describes only full tiles.
    if (t->type == tile_type_bits) {
        expand_bits4(t, scratch);
    } else if (t->type == tile_type_alpha) {
        expand_alpha4(t, scratch);
    } else if (t->kind == tile_kind_plane_runs || t->kind == tile_kind_color_alpha) {
        unpack_tile(t, scratch);
    } else if (t->kind == tile_kind_raw || t->kind == tile_kind_raw_fixed) {
        // Every reader takes a whole tile from here.
        if (t->data_size < full4)
            damaged("tile_access.raw_short");
        pixels = t->data;
        size = t->data_size;
        return;
    } else {
        damaged("tile_access.unknown_kind");
    }
    pixels = scratch;
    size = full4;
}

t_tile_r<64, 1>::t_tile_r(const t_tile<64, 1>* t)
    : tile(t)
{
    if (t && t->data)
        pixels = mask_bytes(t, scratch, size);
}

t_tile_w<64, 4>::t_tile_w(t_tile<64, 4>* t)
    : tile(t)
{
    if (!t || !t->data)
        return;
    if (is_coloured(t)) {
        if (t->type == tile_type_bits)
            expand_bits4(t, scratch);
        else
            expand_alpha4(t, scratch);
        pixels = scratch;
        size = full4;
        return;
    }
    // Unpacking changes the form the record holds, so kind, size and data are read only after it.
    unpack_tile_in_place(t);
    if (t->kind != tile_kind_raw && t->kind != tile_kind_raw_fixed)
        damaged("tile_access.unpacked_not_raw");
    if (t->data_size < full4)
        damaged("tile_access.raw_short");
    pixels = t->data;
    size = t->data_size;
}

t_tile_w<64, 4>::~t_tile_w()
{
    // Pixels that are not in scratch were written straight into the tile's buffer, and an empty
    // tile never got any; neither needs folding.
    if (!tile || !tile->data || pixels != scratch)
        return;
    if (tile->type == tile_type_bits) {
        // Starting at byte 3 with a stride of 4 picks out the alpha bytes. The colour stays as the
        // record has it, whatever was written to the other three channels.
        fold_bits(scratch + 3, 4, tile->data);
    } else if (tile->type == tile_type_alpha) {
        for (int i = 0; i < tile_pixel_count; ++i)
            tile->data[i] = scratch[4 * i + 3];
    }
}

t_tile_w<64, 1>::t_tile_w(t_tile<64, 1>* t)
    : tile(t)
{
    if (t && t->data)
        pixels = mask_bytes(t, scratch, size);
}

t_tile_w<64, 1>::~t_tile_w()
{
    // Only one-bit masks were expanded; other masks already hold what was written.
    if (tile && tile->data && pixels == scratch && tile->type == tile_type_bits)
        fold_bits(scratch, 1, tile->data);
}

}  // namespace paint
