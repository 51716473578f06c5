// The PSD reader: 8-bit RGB and greyscale Photoshop documents become a new
// document with their layers, folders, masks, alpha channels, resolution and
// current layer.
//
// Every size, count and rectangle read from the file is checked against
// what remains of the file (or of its section) before anything is allocated
// or read, so a damaged or hostile file fails with "error" (or "nop" for a
// valid feature that is not read, or the stream's load error) and leaves
// nothing behind.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/streams/binary_stream.h"
#include "formats/psd_form.h"
#include "formats/psd_tasks.h"
#include "platform/core/ansi_string.h"

namespace paint {

// Memory for a file's packed rows, which a read fills at once: blocks of a
// megabyte or more come mapped for huge pages, so that tens of megabytes of
// a fresh process cost a fault per 2 MB instead of one per 4 KB page.
template <class T>
struct packed_rows_allocator {
    using value_type = T;
    static constexpr std::size_t large = std::size_t(1) << 20;

    packed_rows_allocator() = default;
    template <class U>
    packed_rows_allocator(const packed_rows_allocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n);
    void deallocate(T* p, std::size_t n) noexcept;
    template <class U>
    bool operator==(const packed_rows_allocator<U>&) const noexcept
    {
        return true;
    }
};

using packed_bytes = std::vector<unsigned char, packed_rows_allocator<unsigned char>>;

class AlphaChannel;
class Layer;
class Pic;
class TileMgr;

// One channel of a layer or of the merged image while a file is read: its
// id (-1 transparency, 0 red or grey, 1 green, 2 blue, -2 layer mask, 3 and
// up extra), the data length the layer record declares, and the decoded
// bytes of the part of its rectangle that lies on the canvas.
struct psd_channel {
    int id = 0;
    std::uint32_t declared_length = 0;
    // Decoded rectangle in canvas coordinates, bottom and right exclusive,
    // already clipped to the canvas.
    int top = 0, left = 0, bottom = 0, right = 0;
    std::vector<unsigned char> bytes;  // (bottom - top) rows of (right - left)
    // A layer's PackBits channel is decoded when its layer is built, band
    // by band: until then it holds the packed rows on the canvas, row i
    // (canvas row top + i) at packed[row_start[i] .. row_start[i + 1]),
    // each a row of file_width bytes of which those from skip_left on are
    // kept.
    packed_bytes packed;
    std::vector<std::size_t> row_start;
    std::int64_t file_width = 0, skip_left = 0;
    bool deferred() const { return !row_start.empty(); }

    int row_width() const { return right - left; }
    // The byte of canvas pixel (x, y), which must lie in the rectangle.
    unsigned char at(int x, int y) const { return bytes[std::size_t(y - top) * row_width() + std::size_t(x - left)]; }
};

// The layer mask record as read.
struct psd_mask_record {
    std::uint32_t size = 0;
    int top = 0, left = 0, bottom = 0, right = 0;
    std::uint8_t default_color = 0;
    std::uint8_t flags = 0;
};

// A layer record and its channels between reading the records and building
// the layers.
struct psd_layer_record {
    Layer* layer = nullptr;
    std::int64_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<psd_channel> channels;
    std::unique_ptr<psd_mask_record> mask;
};

// The most channels a file may have, colour and extra together.
constexpr int max_psd_channels = 56;

class PsdLoader {
    // The progress window the loader made for itself, if it did; first, so
    // that it exists before `form` refers to it.
    std::unique_ptr<PsdForm> own_form_;

public:
    // Shows its own progress window while it lives.
    PsdLoader(TileMgr* mgr, c_read_stream* stream);
    // Reports into a progress window the caller keeps, so that many loads
    // in a row share one window; every load restarts its bar.
    PsdLoader(TileMgr* mgr, c_read_stream* stream, PsdForm& progress);
    virtual ~PsdLoader();
    PsdLoader(const PsdLoader&) = delete;
    PsdLoader& operator=(const PsdLoader&) = delete;

    // The steps, in the order load_psd runs them.
    void read_header();
    void read_color_mode_data();
    void read_image_resources();
    void read_layer_and_mask_section();
    void read_image_data();

    // The layer information of the layer and mask section: the records,
    // then every layer's channel data, each layer built once read.
    virtual void read_layer_info();
    // The additional-information blocks of one record, up to end.
    virtual void read_additional_info(psd_layer_record& record, int end);
    // The decoded channels of a layer into its tiles and mask tiles.
    virtual void build_layer(psd_layer_record& record);

    // Decode one channel whose rectangle in the file is (left, top, right,
    // bottom); only the part on the canvas is kept, the rest is read past.
    void read_channel_raw(psd_channel& channel, std::int64_t left, std::int64_t top, std::int64_t right,
        std::int64_t bottom);
    // With defer, the packed rows are checked and kept, and decoded later
    // with decode_rows.
    void read_channel_rle(psd_channel& channel, std::int64_t left, std::int64_t top, std::int64_t right,
        std::int64_t bottom, const std::vector<int>& counts, bool defer = false);
    // Decodes canvas rows [first, end) of a deferred channel to out, a row
    // of row_width() bytes each. Raises "error" for a damaged row.
    static void decode_rows(const psd_channel& channel, int first, int end, unsigned char* out);
    // Row byte counts of n rows (16-bit, sign-extended); the table must fit
    // in what remains of the file.
    std::vector<int> read_row_counts(std::int64_t n);
    // One tile of a decoded full-canvas channel into an alpha channel.
    void copy_alpha_tile(const psd_channel& channel, AlphaChannel* alpha, int column, int row);

    // Hands the document over; the reader no longer deletes it.
    Pic* release_document();
    Pic* document() const { return doc_.get(); }

    // Primitive readers (big-endian).
    int read_u16();
    int read_s16();
    std::int32_t read_u32();
    bool check_signature(const char* four);
    AnsiString read_key();
    std::string read_pstring();
    std::string read_pstring_even();

    TileMgr* tile_mgr;
    c_read_stream* stream;
    int channel_count = 0;
    int width = 0, height = 0;
    int depth = 0, color_mode = 0;
    std::uint8_t grey = 0;
    int layer_count = 0;
    // A negative layer count says the first extra merged channel holds the
    // merged image's transparency.
    bool merged_has_transparency = false;
    std::vector<AnsiString> alpha_names;
    PsdForm& form;
    int current_layer_index = 0;

protected:
    // The bytes left in the file from the current position.
    std::int64_t remaining();
    // Moves to an absolute position of the file.
    void seek_to(std::int64_t position) { stream->skip(int(position - stream->get_position())); }
    // Raises "error" with the reason unless the condition holds.
    static void require(bool condition, const char* reason);
    void read_layer_record(psd_layer_record& record);
    void read_mask_data(psd_layer_record& record, int end);
    void read_blending_ranges(psd_layer_record& record, int end);
    std::string read_layer_name();
    void read_channel_data(psd_layer_record& record, psd_channel& channel);
    // The memory a document of the file will take, counted as its parts
    // are read: count_memory adds bytes and, once the count passes what
    // the system has free, raises "psd.memory" with a text for the user
    // that says how much it needs and how much is free.
    void count_memory(std::int64_t bytes);
    // What a layer of the record will take, built.
    std::int64_t layer_memory(const psd_layer_record& record) const;
    // What the merged image's extra channels will take.
    std::int64_t extra_channel_memory() const;
    std::int64_t tile_count() const;
    // The tiles a rectangle of the file touches on the canvas.
    std::int64_t tiles_under(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) const;
    // Sizes the count uses: a tile record with its share of the grid, a
    // layer's own objects, a packed tile of one colour.
    static constexpr std::int64_t tile_record_bytes = 32;
    static constexpr std::int64_t layer_fixed_bytes = 4096;
    static constexpr std::int64_t packed_tile_bytes = 512;
    std::int64_t declared_bytes_ = 0;
    // Whether the layer's pixels on the canvas reach into the tile.
    bool layer_tile_covered(const psd_layer_record& record, int column, int row) const;
    // Fills a tile that already has its buffer; run on the workers. True
    // when the tile came out fully transparent.
    // band[i] holds the rows of channel i that lie in the tile's row of
    // tiles, from the first of them, when the channel is deferred.
    bool convert_layer_tile(psd_layer_record& record, int column, int row, const unsigned char* const* band);
    void convert_mask_tile(psd_layer_record& record, int column, int row);
    // Gives a channel a byte buffer of the size, taken from those earlier
    // layers gave back when there is one. The bytes are not cleared: both
    // decoders write every byte or fail.
    void take_bytes(psd_channel& channel, std::size_t size);
    // Keeps a channel's bytes for the next layer.
    void give_back_bytes(psd_channel& channel);

    std::unique_ptr<Pic> doc_;
    // Channel buffers and the packed rows of the channel being read, kept
    // from layer to layer: a page holds one channel-sized buffer per
    // channel instead of mapping and unmapping tens of megabytes for every
    // channel of every layer, which the workers' decoding then faults in
    // page by page.
    std::vector<std::vector<unsigned char>> spare_bytes_;
    packed_bytes packed_;
    // The packed rows of deferred channels, kept from layer to layer for
    // the same reason: a fresh buffer per channel is faulted in page by
    // page as the file is read into it.
    std::vector<packed_bytes> spare_packed_;
    // The bands the tasks decode layers into.
    scratch_pool scratch_;
    // The packed tile of opaque black over a rectangle of a tile (left, top,
    // right, bottom in the tile), made once per rectangle for a layer's
    // tiles that no channel data reaches.
    const std::vector<unsigned char>& packed_black_tile(int left, int top, int right, int bottom);
    std::map<std::array<int, 4>, std::vector<unsigned char>> packed_black_;
};

// Reads a PSD document from the stream; the caller owns the result.
// Raises on failure; nothing of a partly read document remains.
Pic* load_psd(TileMgr* mgr, c_read_stream* stream);
// The same, reporting into a progress window the caller keeps.
Pic* load_psd_with_progress(TileMgr* mgr, c_read_stream* stream, PsdForm& progress);

}  // namespace paint
