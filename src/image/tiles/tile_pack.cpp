/*
 * Packs a raw four-channel tile into one run stream a channel, and restores it. The plane walk
 * alone decides where runs and literals fall, and both the size count and the encoder go through
 * it, so the size measured first is exactly the length written later. Packing measures, allocates
 * that size, encodes and then swaps the buffer; unpacking in place decodes into a new buffer
 * before it gives up the old one. A tile's data, data_size and kind describe one form together and
 * must change together.
 */
#include "image/tiles/tile_pack.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "image/tiles/tile_memory.h"
#include "image/tiles/tile_mgr.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// Longest item the encoder writes; longer runs and literals are split. Both 127 and -127 fit a
// signed count byte.
constexpr int max_item = 127;
constexpr int full_size = tile_sizes<64, 4>::full;

[[noreturn]] void corrupt(const char* reason, source_place where = source_place::current()) { throw Exception("error", reason, where); }

// Walks one plane the way the encoder cuts it: a run at the current
// position, then the literal stretch after it. A literal ends with the first
// value of an equal pair (the second starts the next run), and the plane's
// last value is never part of a literal.
template <class Run, class Literal>
void walk_plane(const unsigned char* plane, int count, int stride, Run&& run, Literal&& literal)
{
    auto at = [&](int i) { return plane[i * stride]; };
    // For 5 5 5 7 8 9 9 this gives a run of three 5s, the literal 7 8 9, then a run of one 9. Each
    // pass takes at least one value, so the walk ends.
    int p = 0;
    while (p < count) {
        const unsigned char value = at(p);
        int r = 1;
        while (p + r < count && at(p + r) == value)
            ++r;
        run(value, r);
        const int s = p + r;
        int m = 0;
        for (int t = s + 1; t < count; ++t) {
            ++m;
            if (at(t) == at(t - 1))
                break;
        }
        // Nothing lies between the runs when the run reached the end or only the last value is
        // left; that value becomes a run of one.
        if (m > 0)
            literal(s, m);
        p = s + m;
    }
}

}  // namespace

int rle_plane_size(const unsigned char* plane, int count, int stride)
{
    // A run of 300 splits into 127, 127 and 46 and takes 6 bytes; a literal of 200 takes two count
    // bytes and 200 values.
    int size = 0;
    walk_plane(
        plane, count, stride, [&](unsigned char, int r) { size += 2 * ((r + max_item - 1) / max_item); },
        [&](int, int m) { size += m + (m + max_item - 1) / max_item; });
    return size;
}

// Does not check the room in out, which must hold the number of bytes rle_plane_size gives for the
// same plane.
int rle_encode_plane(const unsigned char* plane, int count, int stride, unsigned char* out)
{
    unsigned char* o = out;
    walk_plane(
        plane, count, stride,
        [&](unsigned char value, int r) {
            while (r > 0) {
                const int n = std::min(max_item, r);
                *o++ = static_cast<unsigned char>(n);
                *o++ = value;
                r -= n;
            }
        },
        [&](int s, int m) {
            // The negative count is stored as its low byte: a literal of 3 begins with 253, which
            // the decoder reads back as -3.
            while (m > 0) {
                const int n = std::min(max_item, m);
                *o++ = static_cast<unsigned char>(-n);
                for (int k = 0; k < n; ++k)
                    *o++ = plane[(s + k) * stride];
                s += n;
                m -= n;
            }
        });
    return static_cast<int>(o - out);
}

int rle_decode_plane(const unsigned char* in, int available, unsigned char* plane, int count, int stride)
{
    int ip = 0;
    int op = 0;
    // The full plane ends the loop, not the end of the stream, so the next plane can follow
    // directly.
    while (op < count) {
        if (ip >= available)
            corrupt("tile_pack.plane_cut_short");
        const int c = static_cast<signed char>(in[ip++]);
        if (c >= 0) {
            if (ip >= available)
                corrupt("tile_pack.run_value_missing");
            // Checked before the writes, so a damaged count cannot reach past the plane.
            if (c > count - op)
                corrupt("tile_pack.run_past_end");
            const unsigned char value = in[ip++];
            for (int k = 0; k < c; ++k)
                plane[(op + k) * stride] = value;
            // A count of 0 leaves op alone, but ip has moved two bytes, so such items still run
            // into the check on available.
            op += c;
        } else {
            const int m = -c;
            if (m > count - op)
                corrupt("tile_pack.literal_past_end");
            if (m > available - ip)
                corrupt("tile_pack.literal_cut_short");
            for (int k = 0; k < m; ++k)
                plane[(op + k) * stride] = in[ip + k];
            ip += m;
            op += m;
        }
    }
    return ip;
}

void pack_tile(t_tile<64, 4>* tile)
{
    // Only kind raw goes on, so a tile already packed or marked raw_fixed is not measured again.
    if (!tile || tile->type != tile_type_full || !tile->data || tile->kind != tile_kind_raw)
        return;
    if (tile->data_size != full_size)
        return;
    const unsigned char* raw = tile->data;
    // Once the planes seen so far pass the limit the rest cannot bring it
    // back: photographs and noise stop after a plane or two.
    int total = 0;
    for (int c = 0; c < 4 && total <= tile_pack_limit; ++c)
        total += rle_plane_size(raw + c, tile_pixel_count, 4);
    if (total > tile_pack_limit) {
        tile->kind = tile_kind_raw_fixed;
        return;
    }
    // Within the limit the loop above ran through all four planes, so total is the exact size of
    // the whole stream.
    unsigned char* packed = new unsigned char[total];
    int at = 0;
    for (int c = 0; c < 4; ++c)
        at += rle_encode_plane(raw + c, tile_pixel_count, 4, packed + at);
    // Released only now, because raw points into this buffer while the planes are encoded.
    free_tile_buffer(tile->data);
    tile->data = packed;
    tile->data_size = total;
    tile->kind = tile_kind_plane_runs;
}

void unpack_tile(const t_tile<64, 4>* tile, unsigned char* dest)
{
    if (!tile || !tile->data)
        return;
    if (tile->kind == tile_kind_plane_runs) {
        // Each plane starts where the one before stopped. An error can leave dest partly written.
        int at = 0;
        for (int c = 0; c < 4; ++c)
            at += rle_decode_plane(tile->data + at, tile->data_size - at, dest + c, tile_pixel_count, 4);
        // The four streams fill the buffer exactly; anything left over is damage.
        if (at != tile->data_size)
            corrupt("tile_pack.bytes_left_over");
    } else if (tile->kind == tile_kind_color_alpha) {
        // One colour of three bytes serves all pixels, followed by one alpha a pixel: at least 3 +
        // 4096 = 4099 bytes.
        if (tile->data_size < 3 + tile_pixel_count)
            corrupt("tile_pack.color_alpha_short");
        const unsigned char* d = tile->data;
        for (int i = 0; i < tile_pixel_count; ++i) {
            dest[4 * i] = d[0];
            dest[4 * i + 1] = d[1];
            dest[4 * i + 2] = d[2];
            dest[4 * i + 3] = d[3 + i];
        }
    }
}

void unpack_tile_in_place(t_tile<64, 4>* tile)
{
    if (!tile || !tile->data)
        return;
    if (tile->kind != tile_kind_plane_runs && tile->kind != tile_kind_color_alpha)
        return;
    // Decoding into a separate buffer leaves the tile as it was if the data proves damaged; the
    // new buffer is then released and the error passed on.
    unsigned char* raw = take_tile_block_buffer();
    try {
        unpack_tile(tile, raw);
    } catch (...) {
        free_tile_buffer(raw);
        throw;
    }
    // A packed buffer never has the full size, so the release rule frees it.
    free_tile_buffer(tile->data);
    tile->data = raw;
    tile->data_size = full_size;
    tile->kind = tile_kind_raw;
}

}  // namespace paint
