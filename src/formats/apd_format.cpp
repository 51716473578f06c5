/*
 * Loads and saves layered documents whose layer images are zlib streams, working on one band of up
 * to 64 rows at a time. Loading checks the header and walks the declared sizes of all layers
 * before it creates the document, then goes back, skips the thumbnail and inflates each layer into
 * its tiles. Saving writes header, thumbnail and layers in the same order, because the loader
 * takes fields by position. Both directions share the blend table and visit tile rows from last to
 * first. A layer's compressed length precedes its data, so the saver fills it in afterwards.
 */
#include "formats/apd_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "formats/psd_names.h"
#include "foundation/dib.h"
#include "foundation/dib_files.h"
#include "foundation/services.h"
#include "image/blend/blend_func_data.h"
#include "image/blend/blend_key.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_ops.h"
#include "platform/core/exception.h"

namespace paint {

// The position in this table is the number stored in the file, so reordering entries would change
// the blending of existing documents. Entry 0 is also the fallback on both sides.
const char* const apd_blend_keys[apd_blend_count] = {"norm", "mul ", "lddg", "sub ", "scrn", "over", "sLit", "hLit",
    "idiv", "div ", "lbrn", "vLit", "lLit", "pLit", "diff"};

namespace {

constexpr char apd_magic[7] = {'A', 'Z', 'P', 'D', 'A', 'T', 'A'};
// Five 16-bit fields: width, height, layer count, one extra word and the current layer's index.
// The magic, the byte after it and the size field itself are not counted.
constexpr int apd_header_size = 10;
// 32 name bytes plus one byte each for blend index, opacity and flags. The 4-byte stream length
// that follows is not part of it.
constexpr int apd_layer_header_size = 35;
constexpr int apd_name_bytes = 32;
constexpr int deflate_piece = 10000;
// deflate never shrinks data by more than about 1032 to 1: a layer stream
// shorter than its image / 1032 cannot be whole.
constexpr std::int64_t deflate_best_ratio = 1032;

// Packs four characters with the first in the lowest byte, so "norm" gives 0x6D726F6E. Going
// through uint8_t keeps a character above 127 from being sign-extended over the other bytes.
blend_key key_of_text(const char* text)
{
    return blend_key(std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
        std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24);
}

// A deflate stream whose output goes to the file in 10000-byte pieces.
class apd_deflater {
public:
    explicit apd_deflater(c_write_stream* stream) : stream_(stream), out_(deflate_piece)
    {
        // Zeroed allocator fields make zlib use its own malloc and free.
        std::memset(&z_, 0, sizeof z_);
        if (deflateInit(&z_, Z_DEFAULT_COMPRESSION) != Z_OK)
            throw Exception("error", "apd.deflate_init");
        z_.next_out = out_.data();
        z_.avail_out = deflate_piece;
    }
    // Frees zlib's state when an exception cuts the stream short. After a finished feed z_ is all
    // zero, and deflateEnd then only returns an error code that is ignored here.
    ~apd_deflater() { deflateEnd(&z_); }
    apd_deflater(const apd_deflater&) = delete;
    apd_deflater& operator=(const apd_deflater&) = delete;

    // Compresses one block and may leave output waiting in out_ for the next call. The last block
    // must come with finish set, since only that flushes the rest and ends the stream; no feed may
    // follow it.
    void feed(const unsigned char* data, std::size_t size, bool finish)
    {
        z_.next_in = const_cast<unsigned char*>(data);
        z_.avail_in = uInt(size);
        for (;;) {
            const int result = deflate(&z_, finish ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR)
                throw Exception("error", "apd.deflate");
            // A full buffer is written before any test for the end, because zlib may still hold
            // output. For 23456 compressed bytes this runs twice, and the remaining 3456 go out
            // after the loop.
            if (z_.avail_out == 0) {
                stream_->write(out_.data(), deflate_piece);
                z_.next_out = out_.data();
                z_.avail_out = deflate_piece;
                continue;
            }
            // This test has to come before the Z_BUF_ERROR one: when the last input byte also
            // filled the buffer, the next call has nothing to do and reports Z_BUF_ERROR, which is
            // a normal end here.
            if (finish ? result == Z_STREAM_END : z_.avail_in == 0)
                break;
            if (result == Z_BUF_ERROR)
                throw Exception("error", "apd.deflate");
        }
        if (finish) {
            stream_->write(out_.data(), int(deflate_piece - z_.avail_out));
            if (deflateEnd(&z_) != Z_OK)
                throw Exception("error", "apd.deflate_end");
            // Drops the freed state's pointer so that the destructor does not free it a second
            // time.
            std::memset(&z_, 0, sizeof z_);
        }
    }

private:
    c_write_stream* stream_;
    std::vector<unsigned char> out_;
    z_stream z_;
};

// An inflate stream that takes its input from at most length bytes of the
// file and fills the buffers it is given.
class apd_inflater {
public:
    // The stream must already stand on the first compressed byte. left_ counts the bytes that may
    // still be fetched from the file, not those waiting in in_.
    apd_inflater(c_read_stream* stream, std::int64_t length) : stream_(stream), left_(length), in_(65536)
    {
        std::memset(&z_, 0, sizeof z_);
        if (inflateInit(&z_) != Z_OK)
            throw Exception("error", "apd.inflate_init");
    }
    ~apd_inflater() { inflateEnd(&z_); }
    apd_inflater(const apd_inflater&) = delete;
    apd_inflater& operator=(const apd_inflater&) = delete;

    // Fills out completely; "error" when the stream ends early or is damaged.
    void fill(unsigned char* out, std::size_t size)
    {
        z_.next_out = out;
        z_.avail_out = uInt(size);
        while (z_.avail_out > 0) {
            // The stream ended in an earlier pass or call, yet more pixels are wanted.
            if (ended_)
                throw Exception("error", "apd.image_short");
            refill();
            // Z_STREAM_END may arrive together with the last wanted byte, in which case the loop
            // simply ends. Z_BUF_ERROR with no input left means the data was cut off; other codes,
            // including a request for a preset dictionary, count as damage.
            const int result = inflate(&z_, Z_NO_FLUSH);
            if (result == Z_STREAM_END)
                ended_ = true;
            else if (result == Z_BUF_ERROR && z_.avail_in == 0 && left_ == 0)
                throw Exception("error", "apd.image_short");
            else if (result != Z_OK)
                throw Exception("error", "apd.image_damaged");
        }
    }
    // After the last byte: the stream must end without giving more.
    void finish()
    {
        // The last pixel can be out while zlib still has the end marker and checksum to read, so
        // inflate is called on with room for one spare byte. If that byte gets filled, the image
        // is longer than the canvas. If the input runs out first, inflate returns Z_BUF_ERROR and
        // the image counts as damaged.
        unsigned char extra;
        while (!ended_) {
            z_.next_out = &extra;
            z_.avail_out = 1;
            refill();
            const int result = inflate(&z_, Z_NO_FLUSH);
            if (z_.avail_out == 0)
                throw Exception("error", "apd.image_long");
            if (result == Z_STREAM_END)
                ended_ = true;
            else if (result != Z_OK)
                throw Exception("error", "apd.image_damaged");
        }
    }

private:
    void refill()
    {
        // Unused input must stay where it is, because next_in points into in_ and a new read would
        // overwrite it.
        if (z_.avail_in > 0 || left_ == 0)
            return;
        // The minimum is taken in 64 bits before narrowing, so a large left_ cannot overflow the
        // int. With 70000 bytes left, the reads are 65536 and then 4464.
        const int n = int(std::min<std::int64_t>(left_, std::int64_t(in_.size())));
        stream_->read(in_.data(), n);
        left_ -= n;
        z_.next_in = in_.data();
        z_.avail_in = uInt(n);
    }

    c_read_stream* stream_;
    std::int64_t left_;
    std::vector<unsigned char> in_;
    z_stream z_;
    bool ended_ = false;
};

}  // namespace

// ---- lengths ----

c_save_len::c_save_len(c_write_stream* stream) : stream_(stream), position_(stream->get_position())
{
    stream_->write_int(0);
}

c_save_len::~c_save_len() noexcept(false)
{
    // During unwinding the placeholder stays zero: a write that threw here, with another exception
    // in flight, would terminate the program. In the normal case noexcept(false) lets a failed
    // write reach the caller.
    if (std::uncaught_exceptions())
        return;
    const int end = stream_->get_position();
    stream_->seek(position_);
    // The 4 is the placeholder itself. With the placeholder at 100 and the end at 1104, the stored
    // length is 1000.
    stream_->write_int(end - position_ - 4);
    stream_->seek(end);
}

// ---- zlib ----

bool inflate_buffer(unsigned char* out, std::size_t out_size, const unsigned char* in, std::size_t in_size)
{
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<unsigned char*>(in);
    z.avail_in = uInt(in_size);
    z.next_out = out;
    z.avail_out = uInt(out_size);
    int result = Z_OK;
    // Runs until zlib reports something other than Z_OK. A short input or an output buffer that is
    // too small ends in Z_BUF_ERROR, so the loop cannot spin, and the final test turns it into
    // false. Bytes in the input after the stream's end are ignored.
    while (result == Z_OK)
        result = inflate(&z, Z_NO_FLUSH);
    inflateEnd(&z);
    return result == Z_STREAM_END && z.avail_out == 0;
}

void deflate_to_stream(c_write_stream* stream, const unsigned char* data, std::size_t size)
{
    apd_deflater deflater(stream);
    deflater.feed(data, size, true);
}

// 1000 x 800 goes through 500 x 400 and 250 x 200 to 125 x 100. A 2000 x 150 canvas keeps its full
// size, because one side is already at or below the limit.
void apd_thumbnail_size(int width, int height, int& w, int& h)
{
    w = width;
    h = height;
    while (w > 180 && h > 180) {
        w /= 2;
        h /= 2;
    }
}

// ---- reading ----

void ApdLoader::read_apd_header()
{
    char magic[7];
    stream->read(magic, 7);
    require(std::memcmp(magic, apd_magic, 7) == 0, "apd.magic");
    stream->read_uint8();
    const std::uint32_t header_size = stream->read_dword();
    // The lower bound comes first because the subtraction is unsigned: a size of 9 would wrap to a
    // huge number.
    require(header_size >= apd_header_size && header_size - apd_header_size <= remaining(), "apd.header_size");
    // The cast to 16 bits unsigned keeps sides above 32767 from turning negative.
    width = std::uint16_t(stream->read_short());
    height = std::uint16_t(stream->read_short());
    require(width >= 1 && width <= max_pic_side && height >= 1 && height <= max_pic_side, "apd.size");
    layer_count = std::uint16_t(stream->read_short());
    const std::uint16_t word = std::uint16_t(stream->read_short());
    // The saver stores 65535 when there is no current layer. A 16-bit layer count cannot exceed
    // that index, so load_with falls back to the first layer.
    current_layer_index = std::uint16_t(stream->read_short());
    // A longer header is accepted and its extra bytes are passed over; a size of 16 skips 6.
    if (header_size != apd_header_size)
        seek_to(stream->get_position() + std::int64_t(header_size) - apd_header_size);
    // Every document has a layer, and every layer needs its header and a
    // stream that can inflate to its image: a few bytes must not make a
    // huge canvas.
    const std::int64_t image = std::int64_t(width) * height * 4;
    // For 1000 x 1000 the image is 4000000 bytes, so each layer needs at least 35 + 4 + 3875 =
    // 3914 bytes of file.
    require(layer_count >= 1 &&
            std::int64_t(layer_count) * (apd_layer_header_size + 4 + image / deflate_best_ratio) <= remaining(),
        "apd.too_short_for_layers");
    require_layer_streams(image / deflate_best_ratio);
    doc_ = std::make_unique<Pic>(tile_mgr, width, height);
    // Not interpreted, only kept so that write_apd_header can store it again.
    doc_->apd_header_word = word;
}

void ApdLoader::require_layer_streams(std::int64_t least)
{
    // Padding in the header or the thumbnail can make the file long enough
    // for the count alone: each layer's declared stream length is checked
    // before the document is made, and the reader comes back here.
    const int back = stream->get_position();
    stream->read_short();
    stream->read_short();
    const std::uint32_t thumbnail = stream->read_dword();
    require(thumbnail <= remaining(), "apd.thumbnail_size");
    seek_to(stream->get_position() + std::int64_t(thumbnail));
    // One size serves the headers of all layers and is stored once, ahead of the first.
    const std::uint32_t header = stream->read_dword();
    require(header >= apd_layer_header_size && header - apd_layer_header_size <= remaining(), "apd.layer_header_size");
    for (int i = 0; i < layer_count; ++i) {
        // The 4 covers the stream length that is read right after the header.
        require(std::int64_t(header) + 4 <= remaining(), "apd.too_short_for_layers");
        seek_to(stream->get_position() + std::int64_t(header));
        const std::uint32_t length = stream->read_dword();
        require(length <= remaining(), "apd.image_length");
        require(length >= least, "apd.image_short");
        seek_to(stream->get_position() + std::int64_t(length));
    }
    // Back to the start of the thumbnail, where skip_apd_thumbnail expects to be.
    seek_to(back);
}

// Expects the position read_apd_header leaves. The two sides are read and dropped; only the byte
// count decides how far to move.
void ApdLoader::skip_apd_thumbnail()
{
    stream->read_short();
    stream->read_short();
    const std::uint32_t size = stream->read_dword();
    require(size <= remaining(), "apd.thumbnail_size");
    seek_to(stream->get_position() + std::int64_t(size));
}

void ApdLoader::read_apd_layers()
{
    const std::uint32_t size = stream->read_dword();
    require(size >= apd_layer_header_size && size - apd_layer_header_size <= remaining(), "apd.layer_header_size");
    // Kept in the loader because read_apd_layer needs it to step over header bytes beyond the
    // known 35.
    layer_header_size = int(size);
    form.set_position(0);
    form.set_min(0);
    form.set_max(layer_count);
    for (int i = 0; i < layer_count; ++i) {
        // Layers go in at their file position, so the stored current layer index can be used on
        // the document as it is.
        Layer* layer = doc_->layers->new_layer_at(i);
        if (form.bar_moved())
            form.repaint_window();
        read_apd_layer(layer);
        form.set_position(form.position() + 1);
        if (form.bar_moved())
            form.repaint_bar();
    }
    doc_->rebuild_tree();
}

void ApdLoader::read_apd_layer(Layer* layer)
{
    char name[apd_name_bytes];
    stream->read(name, apd_name_bytes);
    // The name ends at the first zero byte, or fills all 32 bytes when there is none.
    layer->name = psd_name_text(std::string(name, std::find(name, name + apd_name_bytes, '\0')));
    form.set_label(layer->name);
    int index = stream->read_uint8();
    if (index >= apd_blend_count)
        index = 0;
    // 128 is full opacity; more would wrap the opacity byte.
    const int opacity = std::min<int>(stream->read_uint8(), 128);
    // The file's own value is kept because the 0..255 scale does not convert back exactly: 64
    // becomes 127, and 127 * 128 / 255 gives 63. The saver prefers this field.
    layer->file_opacity = opacity;
    layer->opacity = std::uint8_t(opacity * 255 / 128);
    const int flags = stream->read_uint8();
    layer->visible = flags & 1;
    layer->protect = (flags & 2) ? 1 : 0;
    if (layer_header_size != apd_layer_header_size)
        seek_to(stream->get_position() + std::int64_t(layer_header_size) - apd_layer_header_size);
    const std::uint32_t length = stream->read_dword();
    require(length <= remaining(), "apd.image_length");
    // The next layer is found from the declared length, not from where inflating stopped, since
    // the zlib data may end before the declared bytes do.
    const std::int64_t end = stream->get_position() + std::int64_t(length);
    inflate_layer_image(layer, length);
    seek_to(end);
    services().set_layer_blend_key(layer, key_of_text(apd_blend_keys[index]));
    doc_->invalidate_layer(layer);
}

void ApdLoader::inflate_layer_image(Layer* layer, std::int64_t length)
{
    apd_inflater inflater(stream, length);
    const std::size_t row_bytes = std::size_t(width) * 4;
    std::vector<unsigned char> band;
    // The file's rows run from the bottom up: the last tile row comes first,
    // its rows bottom first.
    for (int r = doc_->tile_rows - 1; r >= 0; --r) {
        // With a height of 100, tile row 1 covers rows 64 to 99 and its band has 36 rows; tile row
        // 0 follows with 64.
        const int top = r * 64, bottom = std::min(height, top + 64);
        band.resize(row_bytes * std::size_t(bottom - top));
        for (int y = bottom - 1; y >= top; --y)
            inflater.fill(band.data() + row_bytes * std::size_t(y - top), row_bytes);
        store_band(layer, r, band);
    }
    // Also makes zlib compare its checksum, which filling the last row alone does not guarantee.
    inflater.finish();
}

void ApdLoader::store_band(Layer* layer, int tile_row, const std::vector<unsigned char>& band)
{
    const std::size_t row_bytes = std::size_t(width) * 4;
    const int rows = int(band.size() / row_bytes);
    for (int c = 0; c < doc_->tile_columns; ++c) {
        auto* tile = layer->base_tile(c, tile_row);
        require(tile != nullptr, "apd.layer_tile");
        tile_mgr->alloc(tile);
        {
            t_tile_w<64, 4> w(tile);
            // Tiles on the right and bottom edges are only partly covered by the canvas, and the
            // rest must be zero for the transparency test below. With a width of 100, column 1
            // copies 36 pixels per row.
            std::memset(w.pixels, 0, 64 * 64 * 4);
            const int x0 = c * 64, cw = std::min(64, width - x0);
            for (int y = 0; y < rows; ++y)
                std::memcpy(w.pixels + y * 64 * 4, band.data() + std::size_t(y) * row_bytes + std::size_t(x0) * 4,
                    std::size_t(cw) * 4);
        }
        if (tile_is_transparent(tile)) {
            // The type is carried across release, so an emptied tile keeps the type it had.
            const std::uint8_t type = tile->type;
            tile_mgr->release(tile);
            tile->type = type;
        }
    }
}

namespace {

// Shared by both entry points. The calls depend on the stream position the previous one left, and
// the current layer can be chosen only once the layers exist. Index 0 is valid because the header
// check demands at least one layer.
Pic* load_with(ApdLoader& loader)
{
    loader.form.set_caption("読み込み中");
    loader.read_apd_header();
    loader.skip_apd_thumbnail();
    loader.read_apd_layers();
    Pic* doc = loader.document();
    if (loader.current_layer_index >= 0 && loader.current_layer_index < loader.layer_count)
        doc->set_current_layer(doc->layer_at(loader.current_layer_index));
    else
        doc->set_current_layer(doc->layer_at(0));
    return loader.release_document();
}

}  // namespace

Pic* load_apd(TileMgr* mgr, c_read_stream* stream)
{
    ApdLoader loader(mgr, stream);
    return load_with(loader);
}

Pic* load_apd_with_progress(TileMgr* mgr, c_read_stream* stream, PsdForm& progress)
{
    ApdLoader loader(mgr, stream, progress);
    return load_with(loader);
}

// ---- writing ----

void ApdSaver::write_apd_header()
{
    stream->write(apd_magic, 7);
    stream->write_uint8(0);
    stream->write_dword(apd_header_size);
    stream->write_short(std::int16_t(doc->width));
    stream->write_short(std::int16_t(doc->height));
    stream->write_short(std::int16_t(doc->layer_count()));
    stream->write_short(std::int16_t(doc->apd_header_word));
    // A missing current layer becomes -1 and is stored as 65535.
    const int current = doc->current_layer() ? doc->layer_index(doc->current_layer()) : -1;
    stream->write_short(std::int16_t(current < 0 ? 65535 : current));
}

void ApdSaver::write_apd_thumbnail()
{
    int w = 0, h = 0;
    apd_thumbnail_size(doc->width, doc->height, w, h);
    std::unique_ptr<c_dib24> small = resample_dib24(doc->composite.get(), w, h);
    if (!small)
        throw Exception("error", "apd.thumbnail");
    stream->write_short(std::int16_t(w));
    stream->write_short(std::int16_t(h));
    // Four bytes per pixel, so 125 x 100 announces 50000 bytes. The loader skips by this number,
    // so it must match what the loop writes.
    stream->write_dword(std::uint32_t(w) * std::uint32_t(h) * 4);
    std::vector<unsigned char> row(std::size_t(w) * 4);
    for (int y = h - 1; y >= 0; --y) {
        const BYTE* src = small->pixel_ptr(0, y);
        for (int x = 0; x < w; ++x) {
            // The source has three bytes per pixel; the fourth is set to 255 in the file.
            std::memcpy(&row[std::size_t(x) * 4], src + x * 3, 3);
            row[std::size_t(x) * 4 + 3] = 255;
        }
        stream->write(row.data(), int(row.size()));
    }
}

void ApdSaver::write_apd_layers()
{
    stream->write_dword(apd_layer_header_size);
    form.set_position(0);
    form.set_min(0);
    form.set_max(doc->layer_count());
    for (int i = 0; i < doc->layer_count(); ++i) {
        Layer* layer = doc->layer_at(i);
        form.set_label(layer->name);
        form.repaint_window();
        write_apd_layer(layer);
        form.set_position(form.position() + 1);
        form.repaint_bar();
    }
}

// Four built-in keys map to fixed positions in apd_blend_keys. A plugin blend is looked up by its
// four-character key, and a key the table lacks is stored as 0, "norm".
int ApdSaver::apd_blend_index(const Layer* layer)
{
    const blend_key key = layer->blend_key;
    if (key == blend_multiply)
        return 1;
    if (key == blend_add)
        return 2;
    if (key == blend_screen)
        return 4;
    if (key == blend_overlay)
        return 5;
    if (key == blend_plugin && layer->blend_func && layer->blend_func->key.str().size() == 4) {
        const std::string text = layer->blend_func->key.str();
        for (int i = 0; i < apd_blend_count; ++i)
            if (text == apd_blend_keys[i])
                return i;
    }
    return 0;
}

void ApdSaver::write_apd_layer(Layer* layer)
{
    // Zero-filled and given at most 31 bytes, so the stored name always ends in a zero byte.
    char name[apd_name_bytes] = {};
    const std::string bytes = psd_name_bytes(layer->name, "", apd_name_bytes - 1);
    std::memcpy(name, bytes.data(), std::min<std::size_t>(bytes.size(), apd_name_bytes - 1));
    stream->write(name, apd_name_bytes);
    stream->write_uint8(std::uint8_t(apd_blend_index(layer)));
    // -1 means there is no stored file value, and the opacity is scaled instead: 255 gives 128 and
    // 200 gives 100.
    const int opacity = layer->file_opacity != -1 ? layer->file_opacity : layer->opacity * 128 / 255;
    stream->write_uint8(std::uint8_t(opacity));
    stream->write_uint8(std::uint8_t((layer->visible ? 1 : 0) | (layer->protect ? 2 : 0)));
    // Whatever is written until this object goes out of scope counts towards the length, so only
    // the layer's stream may follow here. It is declared before the deflater and so destroyed
    // after it.
    c_save_len length(stream);
    apd_deflater deflater(stream);
    std::vector<unsigned char> band;
    for (int r = doc->tile_rows - 1; r >= 0; --r) {
        const int top = r * 64, bottom = std::min(doc->height, top + 64);
        copy_layer_to_image(layer, top, bottom, band);
        // Tile row 0 is the last band, and finishing there writes out the stream's end before the
        // length is filled in.
        deflater.feed(band.data(), band.size(), r == 0);
    }
}

// The range must start on a multiple of 64 and stay within one tile row, as a single tile_row is
// looked up. For rows 64 to 99, row 99 lands in band row 0 and row 64 in band row 35.
void ApdSaver::copy_layer_to_image(Layer* layer, int top, int bottom, std::vector<unsigned char>& band)
{
    const std::size_t row_bytes = std::size_t(doc->width) * 4;
    // The band is reused between calls, so assign has to clear it; resize would leave old pixels
    // where a tile has no data.
    band.assign(row_bytes * std::size_t(bottom - top), 0);
    const int tile_row = top / 64;
    for (int c = 0; c < doc->tile_columns; ++c) {
        t_tile_r<64, 4> read(layer->find_base_tile(c, tile_row));
        if (!read.pixels)
            continue;
        const int x0 = c * 64, cw = std::min(64, doc->width - x0);
        for (int y = top; y < bottom; ++y)
            std::memcpy(band.data() + std::size_t(bottom - 1 - y) * row_bytes + std::size_t(x0) * 4,
                read.pixels + (y - top) * 64 * 4, std::size_t(cw) * 4);
    }
}

// Returns 0 only for a null document and 1 once everything is written; errors raised on the way
// pass through as exceptions.
int save_apd(Pic* doc, c_write_stream* stream)
{
    if (!doc)
        return 0;
    ApdSaver saver(doc, stream);
    saver.form.set_caption("保存中");
    saver.write_apd_header();
    saver.write_apd_thumbnail();
    saver.write_apd_layers();
    return 1;
}

// A picture that is not a Pic casts to null and gives 0.
int save_apd_cpicture(CPicture* picture, c_write_stream* stream)
{
    return save_apd(dynamic_cast<Pic*>(picture), stream);
}

}  // namespace paint
