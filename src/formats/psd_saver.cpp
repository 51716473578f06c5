/*
 * Writes a document to a stream as a layered 8-bit RGB PSD, one section after another in the order
 * save_psd calls them. Sizes are known only once the data is out, so length fields go in as zeros
 * and are patched by seeking back, which needs a stream that can seek. The layer records come
 * first and queue an entry per channel in the saver's channels list; write_layer_info then walks
 * that queue and writes the pixels in the same order. Planes are PackBits coded into memory in
 * bands of 64 rows on worker tasks, while the calling thread alone writes to the stream.
 */
#include "formats/psd_saver.h"

#include <algorithm>
#include <cstring>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "formats/psd_loader.h"
#include "formats/psd_names.h"
#include "formats/psd_tasks.h"
#include "foundation/dib.h"
#include "foundation/streams/packbits.h"
#include "image/blend/blend_func_data.h"
#include "image/blend/blend_key.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/mask/alpha_channel.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_ops.h"
#include "platform/core/clock.h"
#include "platform/core/debug_output.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// Splits a tile row of 64 BGRA pixels into its four bytes.
void split_bgra_row(const unsigned char* src, unsigned char* blue, unsigned char* green, unsigned char* red,
    unsigned char* alpha)
{
#ifdef __SSE2__
    // Each round takes 16 pixels (64 bytes), so four rounds read the row's 256 bytes. The loads
    // and stores are unaligned ones, so no buffer needs a special alignment.
    const __m128i low = _mm_set1_epi32(0xFF);
    for (int x = 0; x < 64; x += 16, src += 64) {
        __m128i v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * i));
        // Shifts the wanted byte to the bottom of each 32-bit pixel and masks off the rest. What
        // remains is 0 to 255, so the two saturating packs (32 to 16 to 8 bits) narrow it without
        // changing a value; without the mask the neighbouring bytes would make them saturate.
        auto pack = [&](int shift, unsigned char* out) {
            __m128i p[4];
            for (int i = 0; i < 4; ++i)
                p[i] = _mm_and_si128(_mm_srli_epi32(v[i], shift), low);
            const __m128i words = _mm_packus_epi16(_mm_packs_epi32(p[0], p[1]), _mm_packs_epi32(p[2], p[3]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), words);
        };
        pack(0, blue);
        pack(8, green);
        pack(16, red);
        pack(24, alpha);
    }
#else
    for (int x = 0; x < 64; ++x, src += 4) {
        blue[x] = src[0];
        green[x] = src[1];
        red[x] = src[2];
        alpha[x] = src[3];
    }
#endif
}

}  // namespace

// position_ is taken before the placeholder is written, so it points at the length field itself
// and not at the data behind it.
c_save_len_b::c_save_len_b(c_write_stream* stream) : stream_(stream), position_(stream->get_position())
{
    stream_->write_int_be(0);
}

c_save_len_b::~c_save_len_b() noexcept(false)
{
    // Nothing is patched while an exception leaves the writer: the file is
    // abandoned anyway.
    if (std::uncaught_exceptions())
        return;
    // The four bytes of the field don't count: with the field at 100 and 10 bytes of data the end
    // is 114, and 114 - 100 - 4 = 10 is written. The last seek returns to the end so that the next
    // write appends.
    const int end = stream_->get_position();
    stream_->seek(position_);
    stream_->write_int_be(end - position_ - 4);
    stream_->seek(end);
}

PsdSaver::PsdSaver(Pic* doc, c_write_stream* stream) : stream(stream), doc(doc) {}

// ---- string writers ----

void PsdSaver::write_signature(const char* four) { stream->write(four, 4); }

// The length byte and the number of bytes written come from the same masked size, so a reader that
// trusts the length byte lands right behind the string.
void PsdSaver::write_pstring(const std::string& bytes)
{
    stream->write_uint8(std::uint8_t(bytes.size() & 0xFF));
    stream->write(bytes.data(), int(bytes.size() & 0xFF));
}

// Pads so that length byte and text together take an even number of bytes. An empty string becomes
// two zero bytes; "Layer State" has 11 characters, which makes 12 with the length byte and needs
// no padding.
void PsdSaver::write_pstring_even(const std::string& bytes)
{
    write_pstring(bytes);
    if ((bytes.size() & 0xFF) % 2 == 0)
        stream->write_uint8(0);
}

// Pads length byte and text to a multiple of four. Five bytes of text get 3 - 5 % 4 = 2 zeros, 8
// in all; three bytes get none, 4 in all.
void PsdSaver::write_pstring_4(const std::string& bytes)
{
    write_pstring(bytes);
    for (std::size_t i = 0; i < 3 - (bytes.size() & 0xFF) % 4; ++i)
        stream->write_uint8(0);
}

// ---- the file's parts ----

void PsdSaver::write_header()
{
    write_signature("8BPS");
    stream->write_ushort_be(1);
    for (int i = 0; i < 6; ++i)
        stream->write_uint8(0);
    // This count has to equal the number of planes write_image_data puts out, which works out the
    // same sum of three colours and the alpha channels.
    stream->write_ushort_be(std::uint16_t(3 + doc->alpha_channels.size()));
    // Height comes before width here, then 8 bits a channel and colour mode 3, RGB.
    stream->write_int_be(doc->height);
    stream->write_int_be(doc->width);
    stream->write_ushort_be(8);
    stream->write_ushort_be(3);
}

// An RGB file has no palette, so the section is just its zero length.
void PsdSaver::write_color_mode_data() { stream->write_int_be(0); }

void PsdSaver::write_image_resources()
{
    c_save_len_b section(stream);
    // One resource block. The size field holds the data's true length, and the zero that makes an
    // odd length even is left out of it; a reader skips that byte on its own.
    auto block = [&](int id, const std::string& name, const std::string& data) {
        write_signature("8BIM");
        stream->write_ushort_be(std::uint16_t(id));
        write_pstring_even(name);
        stream->write_int_be(int(data.size()));
        stream->write(data.data(), int(data.size()));
        if (data.size() % 2)
            stream->write_uint8(0);
    };
    auto be32 = [](std::string& s, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            s += char(v >> shift & 0xFF);
    };
    auto be16 = [](std::string& s, std::uint32_t v) {
        s += char(v >> 8 & 0xFF);
        s += char(v & 0xFF);
    };
    // The six values are stored as 32-bit integers but written with widths 4, 2, 2, 4, 2 and 2,
    // which makes the 16 bytes of the resolution resource.
    const std::int32_t* r = doc->resolution_record;
    std::string resolution;
    be32(resolution, std::uint32_t(r[0]));
    be16(resolution, std::uint32_t(r[1]));
    be16(resolution, std::uint32_t(r[2]));
    be32(resolution, std::uint32_t(r[3]));
    be16(resolution, std::uint32_t(r[4]));
    be16(resolution, std::uint32_t(r[5]));
    block(1005, "", resolution);
    if (doc->alpha_channels.size() > 0) {
        std::string names;
        // The names follow one another as a length byte and the text, without padding, in the
        // order in which write_image_data writes the alpha planes.
        for (AlphaChannel* channel : doc->alpha_channels) {
            const std::string bytes = psd_name_bytes(channel->name, "");
            names += char(bytes.size());
            names += bytes;
        }
        block(1006, "", names);
    }
    std::string current;
    const int index = doc->current_layer() ? doc->layer_index(doc->current_layer()) : -1;
    // 65535 stands for "no current layer", as the field is 16 bits and can't hold -1 as a distinct
    // sign.
    be16(current, index < 0 ? 65535u : std::uint32_t(index));
    block(1024, "Layer State", current);
}

void PsdSaver::write_layer_and_mask_section()
{
    c_save_len_b section(stream);
    write_layer_info();
    stream->write_int_be(0);  // no global layer mask information
}

void PsdSaver::write_layer_info()
{
    c_save_len_b info(stream);
    // The records of all layers must come before any pixel data. Each record leaves its channels'
    // length fields at zero and queues the channels; the loop below writes the data in queue order
    // and fills those fields in.
    stream->write_ushort_be(std::uint16_t(doc->layer_count()));
    for (int i = 0; i < doc->layer_count(); ++i)
        write_layer_record(doc->layer_at(i));
    form.set_position(0);
    form.set_min(0);
    form.set_max(doc->layer_count());
    const Layer* previous = nullptr;
    // The colour channels of a layer (-1, 0, 1, 2, as the record lists
    // them) are coded together, in one pass over its tiles; a mask alone.
    coded_planes coded;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const c_saver_channel& channel = channels[i];
        // A layer has four or five entries in the queue; the label is only repainted when the name
        // changes.
        if (form.label_text() != channel.layer->name) {
            form.set_label(channel.layer->name);
            form.repaint_label();
        }
        const int w = (channel.right - channel.left) * 64, h = (channel.bottom - channel.top) * 64;
        // An empty layer or mask was queued with all edges 0, so its width and height are 0 here.
        const bool has_data = w >= 64 && h >= 64;
        // The entry with id -1 starts a layer's colour channels and codes all four; ids 0, 1 and 2
        // then find their planes in coded. A mask replaces the contents of coded with its single
        // plane.
        if (has_data && (channel.id == -1 || channel.id == -2))
            code_channels(i, coded);
        // The length counts the two-byte compression code as well, so it is taken before that code
        // is written. A channel without pixels therefore has length 2.
        const int start = stream->get_position();
        stream->write_ushort_be(1);
        if (has_data) {
            // Ids -1, 0, 1 and 2 map to planes 0 to 3, the order code_channels fills them in; a
            // mask is plane 0 of its own result.
            const int plane = channel.id == -2 ? 0 : channel.id + 1;
            // Checks that coded still belongs to this channel's extent before its rows are written
            // under the wrong record.
            if (plane >= coded.planes || coded.width != w || coded.height != h)
                throw Exception("program error", "psd_save.channel_order");
            write_row_counts(coded, plane, plane + 1);
            write_rows(coded, plane);
        }
        const int end = stream->get_position();
        stream->seek(channel.length_position);
        stream->write_int_be(end - start);
        stream->seek(end);
        if (stream->get_position() != end)
            throw Exception("error", "psd_save.seek");
        // The bar moves one step for each layer, at the first of its channels; the others find
        // previous already set.
        if (channel.layer != previous) {
            form.set_position(form.position() + 1);
            form.repaint_window();
            previous = channel.layer;
        }
    }
}

// Writes one layer's record and queues its channels. The mask entry must be queued before
// write_mask_data runs, which looks its rectangle up in channels.
void PsdSaver::write_layer_record(Layer* layer)
{
    // Rendering comes before the used extent is read, so the extent describes the tiles the
    // channels will be written from.
    layer->render_all();
    LayerImage* image = layer->image.get();
    const int top = image->used_top(), left = image->used_left(), bottom = image->used_bottom(),
              right = image->used_right();
    // A negative top marks an image with no used tiles; its rectangle is written as 0, 0, 0, 0.
    // Otherwise the edges are whole tiles: rows 1 to 3, bottom exclusive, give 64 and 192.
    const bool empty = top < 0;
    for (int v : {empty ? 0 : top * 64, empty ? 0 : left * 64, empty ? 0 : bottom * 64, empty ? 0 : right * 64})
        stream->write_int_be(v);
    // Must match the number of channels listed below: four colour channels, and one more for a
    // mask.
    stream->write_ushort_be(layer->has_mask() ? 5 : 4);
    for (int id : {-1, 0, 1, 2}) {
        stream->write_short_be(std::int16_t(id));
        // Remembers where the length field is, since the data's size is only known when
        // write_layer_info reaches this channel.
        const int at = stream->get_position();
        stream->write_int_be(0);
        channels.push_back({layer, empty ? 0 : top, empty ? 0 : left, empty ? 0 : bottom, empty ? 0 : right, id, at});
    }
    if (layer->has_mask()) {
        // The mask's own extent: the tiles that hold data.
        ScTiles* tiles = layer->mask->tiles.get();
        // Rows are scanned downwards, so the first hit fixes the top and the last one the bottom,
        // while columns need min and max. Data in tiles (column 4, row 1) and (column 2, row 3)
        // gives top 1, left 2, bottom 4, right 5.
        int mt = -1, ml = -1, mb = -1, mr = -1;
        for (int r = 0; r < tiles->rows; ++r)
            for (int c = 0; c < tiles->columns; ++c)
                if (tile_has_data(tiles->find(c, r))) {
                    if (mt < 0)
                        mt = r;
                    mb = r + 1;
                    ml = ml < 0 ? c : std::min(ml, c);
                    mr = std::max(mr, c + 1);
                }
        // A mask without any data tile gets an empty rectangle, and write_layer_info then writes
        // no pixels for it.
        if (mt < 0)
            mt = ml = mb = mr = 0;
        stream->write_short_be(-2);
        const int at = stream->get_position();
        stream->write_int_be(0);
        // The mask is queued after the four colour channels, because code_channels requires those
        // to stand next to each other.
        channels.push_back({layer, mt, ml, mb, mr, -2, at});
    }
    write_signature("8BIM");
    blend_key key = layer->blend_key;
    char text[4];
    // A blend function with a four-character key supplies the text as it is. Otherwise the layer's
    // numeric key is used, where the plugin key is replaced by normal and a pass-through layer
    // gets the pass key.
    if (layer->blend_func && layer->blend_func->key.str().size() == 4) {
        std::memcpy(text, layer->blend_func->key.c_str(), 4);
    } else {
        if (key == blend_plugin)
            key = blend_normal;
        else if (layer->pass_through)
            key = blend_pass;
        // The key holds its characters lowest byte first: 0x44434241 would be written as "ABCD".
        for (int i = 0; i < 4; ++i)
            text[i] = char(std::uint32_t(key) >> (8 * i) & 0xFF);
    }
    stream->write(text, 4);
    stream->write_uint8(layer->opacity);
    stream->write_uint8(layer->clipping ? 1 : 0);
    // Bit 1 is set for a hidden layer and bit 0 for a protected one, so a layer that is both gets
    // 3.
    stream->write_uint8(std::uint8_t((layer->visible ? 0 : 2) | (layer->protect ? 1 : 0)));
    stream->write_uint8(0);
    // Covers everything from here to the end of the record, the section divider included; the
    // length is patched when the function returns.
    c_save_len_b extra(stream);
    write_mask_data(layer);
    write_blending_ranges(layer);
    // The same tags go behind both forms of the name, so a reader gets them whichever one it uses.
    const std::string tags = psd_name_tag_text(layer->name, layer->color_type, layer->draw_color);
    write_pstring_4(psd_name_bytes(layer->name, tags));
    write_unicode_name(layer->name.str() + tags);
    write_section_divider(layer);
}

void PsdSaver::write_unicode_name(const std::string& text)
{
    // Other programs take the name from here: the Pascal name above is in
    // this program's byte form (CP932 or UTF-8) and may be cut at 255 bytes.
    // The block is the character count and the UTF-16 units, no
    // terminator; its length (4 + 2 per unit) is always even, as blocks of
    // additional layer information must be, so it needs no padding.
    const std::string units = utf8_to_utf16be(text);
    write_signature("8BIM");
    write_signature("luni");
    // For "ab" the length is 4 + 4 = 8 and the count 2. A character that takes a surrogate pair
    // counts as two.
    stream->write_int_be(int(4 + units.size()));
    stream->write_int_be(int(units.size() / 2));
    stream->write(units.data(), int(units.size()));
}

// write_mask_data and code_channels both take the colour from here, so the colour in the record
// and the bytes filled in for tiles without data agree. A single tile without data, or a grid
// without records, is enough for 255.
std::uint8_t PsdSaver::written_mask_color(Layer* layer)
{
    ScTiles* tiles = layer->mask->tiles.get();
    const t_tile<64, 1>* records = tiles->made_records();
    for (int i = 0; i < tiles->columns * tiles->rows; ++i)
        if (!records || !records[i].data)
            return 255;
    return layer->mask->default_color;
}

void PsdSaver::write_mask_data(Layer* layer)
{
    if (!layer->has_mask()) {
        stream->write_int_be(0);
        return;
    }
    // The rectangle is read from the queued entry rather than worked out again, so it can't differ
    // from the extent the mask's pixels are coded with.
    const c_saver_channel* entry = nullptr;
    for (const c_saver_channel& c : channels)
        if (c.layer == layer && c.id == -2)
            entry = &c;
    if (!entry)
        throw Exception("program error", "psd_save.mask_entry");
    // 16 bytes of rectangle, the colour, the flags and two bytes of padding make 20.
    stream->write_int_be(20);
    for (int v : {entry->top, entry->left, entry->bottom, entry->right})
        stream->write_int_be(v * 64);
    stream->write_uint8(written_mask_color(layer));
    stream->write_uint8(std::uint8_t((layer->mask->disabled ? 2 : 0) | (layer->mask->inverted ? 4 : 0)));
    stream->write_uint8(0);
    stream->write_uint8(0);
}

void PsdSaver::write_blending_ranges(Layer*) { stream->write_int_be(0); }

// Ordinary layers get no block. For the other kinds the number in layer->kind goes into the file
// as it is, so those enum values are part of the file format.
void PsdSaver::write_section_divider(Layer* layer)
{
    if (layer->kind == layer_kind_layer)
        return;
    write_signature("8BIM");
    write_signature("lsct");
    if (layer->pass_through) {
        // 12 bytes: the kind, a signature and the blend key. Without pass-through the block ends
        // after the kind, with length 4.
        stream->write_int_be(12);
        stream->write_int_be(layer->kind);
        write_signature("8BIM");
        write_signature("pass");
    } else {
        stream->write_int_be(4);
        stream->write_int_be(layer->kind);
    }
}

void PsdSaver::code_planes(int width, int height, int planes, coded_planes& out,
    const std::function<void(int band, int rows, unsigned char* const* plane_rows)>& fill)
{
    // Rounds up, so the last band may be short: 130 rows make three bands of 64, 64 and 2.
    const int bands = (height + band_rows - 1) / band_rows;
    out.width = width;
    out.height = height;
    out.planes = planes;
    // Both vectors get their full size before any task starts. Each task then writes only the
    // elements of its own bands, so no lock is needed and nothing is reallocated under another
    // task.
    out.sizes.assign(std::size_t(planes) * std::size_t(height), 0);
    out.bands.resize(std::size_t(bands) * std::size_t(planes));
    // A row never codes to more than its bytes and one header for each 127.
    const std::size_t row_bound = std::size_t(width) + std::size_t(width + 126) / 127;
    run_in_chunks(bands, 1, [&](int begin, int end) {
        scratch_pool::borrow scratch(scratch_);
        std::vector<unsigned char>& band = scratch[0];
        std::vector<unsigned char>& coded_band = scratch[1];
        for (int b = begin; b < end; ++b) {
            const int y0 = b * band_rows, rows = std::min(band_rows, height - y0);
            const std::size_t plane_size = std::size_t(rows) * std::size_t(width);
            // Borrowed buffers keep bytes from earlier bands and resize doesn't clear them, so
            // fill has to write every byte of every plane, empty areas included.
            band.resize(plane_size * std::size_t(planes));
            std::vector<unsigned char*> plane_rows(static_cast<std::size_t>(planes));
            for (int k = 0; k < planes; ++k)
                plane_rows[std::size_t(k)] = band.data() + plane_size * std::size_t(k);
            fill(b, rows, plane_rows.data());
            coded_band.resize(row_bound * std::size_t(rows));
            for (int k = 0; k < planes; ++k) {
                std::size_t n = 0;
                for (int y = 0; y < rows; ++y) {
                    // Each row is coded on its own, as the file lists a byte count for each row.
                    // The coded rows are packed back to back, and n is where the next one starts.
                    const int size = write_packbits(coded_band.data() + n,
                        plane_rows[std::size_t(k)] + std::size_t(y) * std::size_t(width), width);
                    out.sizes[std::size_t(k) * std::size_t(height) + std::size_t(y0 + y)] = size;
                    n += std::size_t(size);
                }
                // Copies only the bytes in use, which leaves the scratch buffer free for the next
                // plane.
                out.bands[std::size_t(b) * std::size_t(planes) + std::size_t(k)].assign(coded_band.begin(),
                    coded_band.begin() + std::ptrdiff_t(n));
            }
        }
    });
}

// Codes either a mask alone or all four colour channels of a layer, so first has to be the entry
// with id -1 or -2. The channel's extent is in whole tiles, which makes each band of 64 rows
// exactly one tile row.
void PsdSaver::code_channels(std::size_t first, coded_planes& out)
{
    const c_saver_channel& channel = channels[first];
    Layer* layer = channel.layer;
    const bool mask = channel.id == -2;
    if (mask && !layer->has_mask())
        throw Exception("error", "psd_save.mask_missing");
    if (!mask) {
        // The record lists the colour channels in this order.
        for (int k = 0; k < 4; ++k)
            if (first + std::size_t(k) >= channels.size() || channels[first + std::size_t(k)].id != k - 1 ||
                channels[first + std::size_t(k)].layer != layer)
                throw Exception("program error", "psd_save.channel_order");
    }
    const std::uint8_t mask_color = mask ? written_mask_color(layer) : 0;
    // Tiles are looked up (and display tiles brought up to date) here; the
    // bytes are copied on the workers.
    const int columns = channel.right - channel.left, rows = channel.bottom - channel.top;
    std::vector<const void*> tiles(std::size_t(columns) * std::size_t(rows));
    for (int r = channel.top; r < channel.bottom; ++r)
        for (int c = channel.left; c < channel.right; ++c) {
            const void*& slot = tiles[std::size_t(r - channel.top) * columns + std::size_t(c - channel.left)];
            // A grid without records gives null: an empty tile.
            if (mask) {
                const ScTiles& grid = *layer->mask->tiles;
                // The unsigned casts turn a negative index into a huge one, so one comparison
                // catches both ends.
                if (unsigned(c) >= unsigned(grid.columns) || unsigned(r) >= unsigned(grid.rows))
                    throw Exception("error", "psd_save.mask_tile_outside");
                slot = grid.find(c, r);
            } else {
                const Tiles& grid = *layer->image->base;
                if (unsigned(c) >= unsigned(grid.columns) || unsigned(r) >= unsigned(grid.rows))
                    throw Exception("error", "psd_save.display_tile");
                slot = layer->render_tile(c, r);
            }
        }
    const int w = columns * 64;
    if (mask) {
        code_planes(w, rows * 64, 1, out, [&](int band, int, unsigned char* const* plane) {
            for (int c = 0; c < columns; ++c) {
                t_tile_r<64, 1> read(static_cast<const t_tile<64, 1>*>(tiles[std::size_t(band) * columns + c]));
                unsigned char* dst = plane[0] + std::size_t(c) * 64;
                // dst moves down one row of the whole plane (w bytes) at a time, while the tile's
                // own rows are 64 bytes apart.
                for (int y = 0; y < 64; ++y, dst += w) {
                    if (read.pixels)
                        std::memcpy(dst, read.pixels + y * 64, 64);
                    else
                        std::memset(dst, mask_color, 64);
                }
            }
        });
        return;
    }
    // Planes of transparency, red, green and blue from the tiles' BGRA.
    code_planes(w, rows * 64, 4, out, [&](int band, int, unsigned char* const* plane) {
        for (int c = 0; c < columns; ++c) {
            const auto* record = static_cast<const t_tile<64, 4>*>(tiles[std::size_t(band) * columns + c]);
            const std::size_t at = std::size_t(c) * 64;
            // A tile without data becomes zeros in all four planes, which is fully transparent.
            // They have to be written out, as the band may still hold older bytes.
            if (!tile_has_data(record)) {
                for (int k = 0; k < 4; ++k)
                    for (int y = 0; y < 64; ++y)
                        std::memset(plane[k] + at + std::size_t(y) * w, 0, 64);
                continue;
            }
            t_tile_r<64, 4> read(record);
            for (int y = 0; y < 64; ++y) {
                const std::size_t row = at + std::size_t(y) * w;
                // The planes follow the ids -1, 0, 1 and 2: transparency, red, green, blue.
                // write_layer_info picks them by id + 1.
                unsigned char *a = plane[0] + row, *red = plane[1] + row, *green = plane[2] + row,
                              *blue = plane[3] + row;
                if (!read.pixels) {
                    for (int k = 0; k < 4; ++k)
                        std::memset(plane[k] + row, 0, 64);
                    continue;
                }
                // A tile row is 64 pixels of 4 bytes, hence the step of 256.
                split_bgra_row(read.pixels + y * 256, blue, green, red, a);
            }
        }
    });
}

// Writes a two-byte big-endian count for each row, plane after plane; a coded size of 300 becomes
// the bytes 1 and 44. All counts go out in one write.
void PsdSaver::write_row_counts(const coded_planes& coded, int first_plane, int end_plane)
{
    std::vector<unsigned char> counts(std::size_t(end_plane - first_plane) * std::size_t(coded.height) * 2);
    std::size_t at = 0;
    for (int k = first_plane; k < end_plane; ++k)
        for (int y = 0; y < coded.height; ++y, at += 2) {
            const int size = coded.sizes[std::size_t(k) * std::size_t(coded.height) + std::size_t(y)];
            counts[at] = std::uint8_t(size >> 8);
            counts[at + 1] = std::uint8_t(size);
        }
    stream->write(counts.data(), int(counts.size()));
}

void PsdSaver::write_rows(const coded_planes& coded, int plane)
{
    // Bands are stored with their planes side by side, so one plane's rows are every planes-th
    // element: with 4 planes and 3 bands, plane 2 is at 2, 6 and 10. coded.planes must not be
    // zero.
    const std::size_t bands = coded.bands.size() / std::size_t(coded.planes);
    for (std::size_t b = 0; b < bands; ++b) {
        const std::vector<unsigned char>& bytes = coded.bands[b * std::size_t(coded.planes) + std::size_t(plane)];
        if (!bytes.empty())
            stream->write(bytes.data(), int(bytes.size()));
    }
}

void PsdSaver::write_image_data()
{
    stream->write_ushort_be(1);
    const int w = doc->width, h = doc->height;
    const int planes = 3 + doc->alpha_channels.size();
    // Every plane's row counts come before the first plane's rows: room is
    // left for them, each plane is coded and written alone (one plane's
    // coded rows in memory at a time), and the counts go in at the end.
    const int counts_at = stream->get_position();
    // Only height and sizes are set, which is all write_row_counts reads. The zeros written first
    // take exactly the room of the final counts: 5 planes of 100 rows take 1000 bytes.
    coded_planes all;
    all.height = h;
    all.sizes.assign(std::size_t(planes) * std::size_t(h), 0);
    write_row_counts(all, 0, planes);
    coded_planes coded;
    for (int k = 0; k < planes; ++k) {
        const AlphaChannel* alpha = k >= 3 ? doc->alpha_channels.at(unsigned(k - 3)) : nullptr;
        code_planes(w, h, 1, coded, [&](int band, int rows, unsigned char* const* plane) {
            const int y0 = band * band_rows;
            if (!alpha) {
                // Picture pixel (x, y) is composite pixel (x + 1, y + 1),
                // inside the grey frame; red is the third byte.
                const int byte = 2 - k;
                // Composite pixels are three bytes in blue, green, red order, so plane 0 starts at
                // byte 2 and plane 2 at byte 0.
                for (int y = 0; y < rows; ++y) {
                    const BYTE* src = doc->composite->pixel_ptr(1, y0 + y + 1) + byte;
                    unsigned char* dst = plane[0] + std::size_t(y) * w;
                    for (int x = 0; x < w; ++x)
                        dst[x] = src[x * 3];
                }
                return;
            }
            // The alpha channel's tile rows are the bands.
            for (int c = 0; c < doc->tile_columns; ++c) {
                t_tile_r<64, 1> read(alpha->tiles->tile_at(c, band));
                // The last column may reach past the picture: at width 100, column 1 gives only 36
                // pixels. Rows below the picture are left out in the same way, as rows is smaller
                // in the last band.
                const int cw = std::min(64, w - c * 64);
                for (int y = 0; y < rows; ++y) {
                    unsigned char* dst = plane[0] + std::size_t(y) * w + std::size_t(c) * 64;
                    if (read.pixels)
                        std::memcpy(dst, read.pixels + y * 64, std::size_t(cw));
                    else
                        std::memset(dst, 0, std::size_t(cw));
                }
            }
        });
        // coded holds a single plane here, so its h sizes go to plane k's place, starting at k *
        // h.
        std::copy(coded.sizes.begin(), coded.sizes.end(), all.sizes.begin() + std::ptrdiff_t(k) * h);
        write_rows(coded, 0);
    }
    const int end = stream->get_position();
    stream->seek(counts_at);
    write_row_counts(all, 0, planes);
    stream->seek(end);
    if (stream->get_position() != end)
        throw Exception("error", "psd_save.seek");
}

int save_psd(Pic* doc, c_write_stream* stream)
{
    if (!doc)
        return 0;
    // The format counts at most 56 channels, the three colour channels and
    // the extra ones together; a file with more is one no reader opens, this
    // one included. Nothing is written, so the document and the file it
    // would replace stay whole, rather than saving a file without some
    // channels that the user would take for the whole picture.
    const int extra = doc->alpha_channels.size();
    if (3 + extra > max_psd_channels) {
        const std::string text = "PSD ファイルに保存できるアルファチャンネルは " +
            std::to_string(max_psd_channels - 3) + " 個までです（この画像は " + std::to_string(extra) + " 個）";
        throw Exception(text.c_str(), "psd_save.channel_count");
    }
    // Both times are unsigned, so the difference printed below stays right even if the millisecond
    // counter wraps around in between.
    const std::uint32_t start = timeGetTime();
    PsdSaver saver(doc, stream);
    saver.form.set_caption("保存中");
    saver.write_header();
    saver.write_color_mode_data();
    saver.write_image_resources();
    saver.write_layer_and_mask_section();
    saver.write_image_data();
    OutputDebugStringA(("save time:" + std::to_string(timeGetTime() - start)).c_str());
    return 1;
}

int save_psd_cpicture(CPicture* picture, c_write_stream* stream)
{
    // The cast gives null for a null picture as well as for another type, and save_psd answers
    // both with 0.
    return save_psd(dynamic_cast<Pic*>(picture), stream);
}

}  // namespace paint
