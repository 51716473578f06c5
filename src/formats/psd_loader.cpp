// The PSD reader's framing: header, colour-mode data, image resources, the
// frame of the layer and mask section and the merged image with its extra
// channels, and the channel decoders the layer reader shares.
#include "formats/psd_loader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "formats/psd_names.h"
#include "formats/psd_tasks.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/mask/alpha_channel.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "platform/core/clock.h"
#include "platform/core/debug_output.h"
#include "platform/core/exception.h"
#include "platform/core/reserved_memory.h"
#include "platform/core/system_info.h"
#include "platform/vcl/application.h"

namespace paint {

// Splits requests at the large threshold: smaller ones come from operator new, the rest from
// map_large_zeroed. A null block becomes std::bad_alloc, because containers expect allocate to
// throw and don't test its result.
template <class T>
T* packed_rows_allocator<T>::allocate(std::size_t n)
{
    const std::size_t bytes = n * sizeof(T);
    if (bytes < large)
        return static_cast<T*>(::operator new(bytes));
    void* block = platform::map_large_zeroed(bytes);
    if (!block)
        throw std::bad_alloc();
    return static_cast<T*>(block);
}

// Works out the block's origin from n alone, by the same threshold test as allocate. So n must be
// the count that was allocated, and the two tests must change together, or a mapped block would
// reach operator delete.
template <class T>
void packed_rows_allocator<T>::deallocate(T* p, std::size_t n) noexcept
{
    const std::size_t bytes = n * sizeof(T);
    if (bytes < large)
        ::operator delete(p);
    else
        platform::free_reserved(p, bytes);
}

// The member bodies live in this source file, so other translation units can link only to what is
// instantiated here. Another element type needs its own line.
template struct packed_rows_allocator<unsigned char>;

namespace {

// Decodes one PackBits row of width bytes from packed[0 .. n), keeping only
// the bytes of columns [keep_left, keep_right) at out. -128 is a no-op; the
// row must use exactly its n bytes and give exactly width bytes.
void decode_packbits_row(const unsigned char* packed, int n, std::int64_t width, std::int64_t keep_left,
    std::int64_t keep_right, unsigned char* out)
{
    int i = 0;
    std::int64_t x = 0;
    while (i < n) {
        // The header byte is signed: 0xFE reads as -2 and means a run, while 0x02 means literal
        // bytes.
        const int header = static_cast<signed char>(packed[i++]);
        if (header == -128)
            continue;
        // A header of -2 repeats the next byte 3 times; a header of 2 is followed by 3 literal
        // bytes.
        const std::int64_t length = header < 0 ? 1 - header : header + 1;
        if (length > width - x)
            throw Exception("error", "psd.packbits_past_row");
        // Overlap of the packet with the kept columns. With x = 10, length 20 and columns 16 to 24
        // kept, lo is 16 and hi is 24: 8 bytes go to the start of out, and a literal packet is
        // read from its 6th byte on.
        const std::int64_t lo = std::max(x, keep_left), hi = std::min(x + length, keep_right);
        if (header < 0) {
            if (i >= n)
                throw Exception("error", "psd.packbits_past_count");
            if (lo < hi)
                std::memset(out + (lo - keep_left), packed[i], std::size_t(hi - lo));
            // The repeated byte is consumed even when the run lies wholly outside the kept
            // columns; otherwise it would be taken for the next header.
            ++i;
        } else {
            if (length > n - i)
                throw Exception("error", "psd.packbits_past_count");
            if (lo < hi)
                std::memcpy(out + (lo - keep_left), packed + i + (lo - x), std::size_t(hi - lo));
            i += int(length);
        }
        // x counts file columns, clipped ones included, so the final test against width covers the
        // whole row.
        x += length;
    }
    if (x != width)
        throw Exception("error", "psd.packbits_short_row");
}

// The part of a file rectangle that lies on a canvas of width x height.
void clip_to_canvas(psd_channel& channel, std::int64_t left, std::int64_t top, std::int64_t right,
    std::int64_t bottom, int width, int height)
{
    // Clamped while still 64-bit, because a file rectangle may lie far outside the canvas; after
    // clamping, each side fits an int.
    channel.left = int(std::clamp<std::int64_t>(left, 0, width));
    channel.right = int(std::clamp<std::int64_t>(right, 0, width));
    channel.top = int(std::clamp<std::int64_t>(top, 0, height));
    channel.bottom = int(std::clamp<std::int64_t>(bottom, 0, height));
    // An empty overlap is normalised to all zeros, so loops from top to bottom run no rows
    // wherever the rectangle was.
    if (channel.left >= channel.right || channel.top >= channel.bottom)
        channel.left = channel.right = channel.top = channel.bottom = 0;
}

}  // namespace

// form refers to the object own_form_ holds. Members are initialised in declaration order, so
// own_form_ has to be declared before form in the class.
PsdLoader::PsdLoader(TileMgr* mgr, c_read_stream* stream)
    : own_form_(std::make_unique<PsdForm>()), tile_mgr(mgr), stream(stream), form(*own_form_)
{
}

// Reports to the caller's form and leaves own_form_ null; progress must outlive the loader, which
// keeps only a reference.
PsdLoader::PsdLoader(TileMgr* mgr, c_read_stream* stream, PsdForm& progress)
    : tile_mgr(mgr), stream(stream), form(progress)
{
}

PsdLoader::~PsdLoader() = default;

void PsdLoader::require(bool condition, const char* reason)
{
    if (!condition)
        throw Exception("error", reason);
}

std::int64_t PsdLoader::remaining() { return stream->remaining(); }

// Hands ownership to the caller. Until then doc_ owns the document, so an exception during parsing
// destroys the half-built one along with the loader.
Pic* PsdLoader::release_document() { return doc_.release(); }

// ---- primitive readers ----

int PsdLoader::read_u16()
{
    // The high byte is read in a statement of its own, since the operands of | have no fixed
    // evaluation order and two reads in one expression could swap the bytes.
    const int hi = stream->read_uint8();
    return hi << 8 | stream->read_uint8();
}

// Narrowing to 16 bits restores the sign: 0xFFFE becomes -2.
int PsdLoader::read_s16() { return static_cast<std::int16_t>(read_u16()); }

// Big-endian, returned as signed. Callers reading a length cast it back to unsigned; read_header
// relies on the sign instead, since a side of 0x80000000 or more turns negative and fails its
// lower bound.
std::int32_t PsdLoader::read_u32()
{
    unsigned char b[4];
    stream->read(b, 4);
    return static_cast<std::int32_t>(std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 |
        b[3]);
}

bool PsdLoader::check_signature(const char* four)
{
    char b[4];
    stream->read(b, 4);
    return std::memcmp(b, four, 4) == 0;
}

// Consumes four bytes in every case but keeps only those before the first NUL, so a shorter key
// compares equal to its plain text.
AnsiString PsdLoader::read_key()
{
    char b[4];
    stream->read(b, 4);
    return AnsiString(std::string(b, std::find(b, b + 4, '\0')));
}

std::string PsdLoader::read_pstring()
{
    const int n = stream->read_uint8();
    std::string s(static_cast<std::size_t>(n), '\0');
    if (n)
        stream->read(s.data(), n);
    return s;
}

// The length byte and the text together take an even number of bytes. A 3-character name fills 4
// and has no pad, a 4-character name fills 5 and is followed by one, and an empty name takes 2.
std::string PsdLoader::read_pstring_even()
{
    std::string s = read_pstring();
    if (s.size() % 2 == 0)
        stream->read_uint8();
    return s;
}

std::vector<int> PsdLoader::read_row_counts(std::int64_t n)
{
    // Checked before the buffers are made, so a table larger than the rest of the file costs no
    // allocation.
    require(n >= 0 && n * 2 <= remaining(), "psd.row_counts_past_end");
    std::vector<unsigned char> raw(std::size_t(n) * 2);
    if (n)
        stream->read(raw.data(), int(n * 2));
    std::vector<int> counts(static_cast<std::size_t>(n));
    // Counts are sign-extended, so 0x8000 and above come out negative. They aren't refused here:
    // read_image_data and read_channel_rle each test for it before summing.
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = static_cast<std::int16_t>(raw[2 * i] << 8 | raw[2 * i + 1]);
    return counts;
}

// ---- the file's parts ----

void PsdLoader::read_header()
{
    require(check_signature("8BPS"), "psd.signature");
    require(read_u16() == 1, "psd.version");
    // The six bytes after the version are passed over unread.
    seek_to(stream->get_position() + 6);
    channel_count = read_s16();
    height = read_u32();
    width = read_u32();
    // The estimates and offsets computed later rely on both sides being positive and bounded.
    require(height >= 1 && height <= max_pic_side && width >= 1 && width <= max_pic_side, "psd.size");
    // The format counts at most 56 channels, colour and extra together.
    require(channel_count >= 1 && channel_count <= max_psd_channels, "psd.channel_count");
    depth = read_u16();
    require(depth == 8, "psd.depth");
    color_mode = read_u16();
    if (color_mode != 3 && color_mode != 1) {
        MessageBoxA(nullptr, "対応していないモード", "ファイルオープンエラー", MB_OK);
        throw Exception("error", "psd.color_mode");
    }
    // The merged image must have its colour channels.
    require(color_mode == 1 || channel_count >= 3, "psd.too_few_channels");
    grey = color_mode == 1;
    // Every file ends with its merged image: at least a row count and a
    // two-byte packet for each 128 pixels of every row of every channel.
    // A file too short for that is refused before a canvas of its size is
    // made (a few bytes must not cost gigabytes).
    const std::int64_t least = std::int64_t(channel_count) * height * (2 + 2 * ((std::int64_t(width) + 127) / 128));
    // For 300 x 100 with 3 channels, a row needs 3 packets, so 2 + 6 = 8 bytes, and the file must
    // still hold 3 * 100 * 8 = 2400.
    require(remaining() >= least, "psd.too_short_for_canvas");
    // The composite the document keeps.
    count_memory(tile_count() * (tile_sizes<64, 4>::full + tile_record_bytes));
    doc_ = std::make_unique<Pic>(tile_mgr, width, height);
}

// Partly covered tiles count as whole ones: a width of 65 gives (65 + 63) / 64 = 2 columns.
std::int64_t PsdLoader::tile_count() const
{
    return ((std::int64_t(width) + 63) / 64) * ((std::int64_t(height) + 63) / 64);
}

// Counts the tiles a rectangle touches, after clamping it to the canvas. Both end tiles are
// included: columns 60 to 70 touch tiles 0 and 1, since (70 - 1) / 64 - 60 / 64 + 1 = 2.
std::int64_t PsdLoader::tiles_under(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) const
{
    const std::int64_t l = std::clamp<std::int64_t>(left, 0, width), r = std::clamp<std::int64_t>(right, 0, width);
    const std::int64_t t = std::clamp<std::int64_t>(top, 0, height), b = std::clamp<std::int64_t>(bottom, 0, height);
    if (l >= r || t >= b)
        return 0;
    return ((r - 1) / 64 - l / 64 + 1) * ((b - 1) / 64 - t / 64 + 1);
}

// Estimates a layer's memory from its record alone, so it can be passed to count_memory before
// anything is built.
std::int64_t PsdLoader::layer_memory(const psd_layer_record& record) const
{
    const std::int64_t tiles = tile_count();
    // Every layer holds records for the whole canvas, for its pixels, its
    // display and its tile states.
    std::int64_t bytes = layer_fixed_bytes + tiles * 3 * tile_record_bytes;
    bool pixels = false, mask = false;
    for (const psd_channel& channel : record.channels) {
        // Ids -1 to 2 count as pixel data and -2 as the mask. One pixel channel is enough to
        // charge whole tiles under the rectangle.
        pixels = pixels || (channel.id >= -1 && channel.id <= 2);
        mask = mask || channel.id == -2;
    }
    const std::int64_t under = tiles_under(record.left, record.top, record.right, record.bottom);
    // Tiles that a channel's data reaches are whole; the others are packed.
    bytes += under * (pixels ? tile_sizes<64, 4>::full : packed_tile_bytes);
    if (mask && record.mask) {
        // Mask tiles that hold only a default of 255 take nothing.
        const std::int64_t mask_tiles = record.mask->default_color == 255
            ? tiles_under(record.mask->left, record.mask->top, record.mask->right, record.mask->bottom)
            : tiles;
        bytes += mask_tiles * tile_sizes<64, 1>::full + tiles * tile_record_bytes;
    }
    return bytes;
}

std::int64_t PsdLoader::extra_channel_memory() const
{
    // The extras start after the colour channels and the merged transparency. A grey file with one
    // channel and merged transparency would give 1 - 2 = -1, hence the floor at zero below.
    const int first_extra = (grey ? 1 : 3) + (merged_has_transparency ? 1 : 0);
    return std::int64_t(std::max(0, channel_count - first_extra)) * tile_count() *
        (tile_sizes<64, 1>::full + tile_record_bytes);
}

// Adds to a running total, so each call is judged together with what was declared before it. Call
// it before the allocation it stands for and once per item, or the same bytes are counted twice.
void PsdLoader::count_memory(std::int64_t bytes)
{
    declared_bytes_ += bytes;
    const unsigned long long available = platform::available_memory();
    if (declared_bytes_ <= 0 || std::uint64_t(declared_bytes_) <= available)
        return;
    // The text is what the user is shown.
    const std::string text = "このファイルを開くにはメモリが足りません（必要 " +
        std::to_string(declared_bytes_ >> 20) + " MB、空き " + std::to_string(available >> 20) + " MB）";
    throw Exception(text.c_str(), "psd.memory");
}

// The section must be empty. Its length field is then all there is to read, and the stream stands
// at the image resources.
void PsdLoader::read_color_mode_data() { require(read_u32() == 0, "psd.color_mode_data"); }

void PsdLoader::read_image_resources()
{
    const std::uint32_t length = std::uint32_t(read_u32());
    require(length <= remaining(), "psd.resources_past_end");
    const int end = stream->get_position() + int(length);
    // Each pass reads one block: signature, id, padded name, size, data and an optional pad byte.
    // All positions are absolute stream offsets.
    while (stream->get_position() < end) {
        if (!check_signature("8BIM")) {
            OutputDebugStringA(("image resource without 8BIM at " + std::to_string(stream->get_position())).c_str());
            throw Exception("error", "psd.resource_signature");
        }
        const int id = read_u16();
        read_pstring_even();
        // A name running past the section leaves no room for the size: the
        // block would end before it starts and the loop would read it again.
        require(std::int64_t(stream->get_position()) + 4 <= end, "psd.resource_name_past_section");
        const std::uint32_t size = std::uint32_t(read_u32());
        require(std::int64_t(size) <= std::int64_t(end) - stream->get_position(), "psd.resource_past_section");
        const int start = stream->get_position();
        const int data_end = start + int(size);
        // The fields read below take 4 + 2 + 2 + 4 + 2 + 2 = 16 bytes, hence the minimum size.
        if (id == 1005 && size >= 16) {
            std::int32_t* r = doc_->resolution_record;
            r[0] = read_u32();
            r[1] = read_u16();
            r[2] = read_u16();
            r[3] = read_u32();
            r[4] = read_u16();
            r[5] = read_u16();
        } else if (id == 1024 && size == 2) {
            // Only stored here, because the layers don't exist yet; load_with checks it against
            // the layer count once they do.
            current_layer_index = read_u16();
        } else if (id == 1006) {
            // The names stop at the block's end, also inside a name.
            while (stream->get_position() < data_end) {
                // These names follow one another without padding, so read_pstring_even would lose
                // step here.
                const int n = stream->read_uint8();
                // A length of 10 with 4 bytes left in the block takes just those 4. The names keep
                // file order, which is how read_image_data matches them to the extra channels.
                const int take = std::min(n, data_end - stream->get_position());
                std::string s(static_cast<std::size_t>(take), '\0');
                if (take)
                    stream->read(s.data(), take);
                alpha_names.push_back(psd_name_text(s));
            }
        }
        // Moves to the block's end whatever the branches consumed, which also passes unhandled ids
        // and the tail of a longer 1005 block.
        seek_to(data_end);
        // Odd-sized data is followed by a pad byte, but the last block may end the section without
        // one.
        if (size % 2 && stream->get_position() < end)
            stream->read_uint8();
    }
    seek_to(end);
}

void PsdLoader::read_layer_and_mask_section()
{
    const std::uint32_t length = std::uint32_t(read_u32());
    require(length <= remaining(), "psd.layer_section_past_end");
    const int start = stream->get_position();
    if (length > 0)
        read_layer_info();
    // The position comes from the section's length, not from where read_layer_info stopped. With
    // length zero no layer is made, and read_image_data builds one from the merged image.
    seek_to(start + int(length));
}

void PsdLoader::read_image_data()
{
    // Taken before new_named_layer adds a layer to a flat file; asking again further down would
    // give the wrong answer.
    const bool had_layers = doc_->layer_count() > 0;
    // Colour channels, then the merged transparency when the layer count
    // said so, then the extra channels.
    const int colour_channels = grey ? 1 : 3;
    const int first_extra = colour_channels + (merged_has_transparency ? 1 : 0);
    const int extras = std::max(0, channel_count - first_extra);
    // Nothing in the merged image is needed then, so its compression isn't even checked.
    if (had_layers && extras == 0)
        return;
    const int compression = read_u16();
    if (compression != 1)
        throw Exception("nop", "psd.merged_compression");
    // One table covers all channels, channel after channel, and stands ahead of the pixel data.
    const std::vector<int> counts = read_row_counts(std::int64_t(channel_count) * height);
    std::int64_t total = 0;
    for (int c : counts) {
        require(c >= 0, "psd.negative_row_count");
        total += c;
    }
    // Holds for all channels at once, so the seeks past unneeded channels below stay inside the
    // file.
    require(total <= remaining(), "psd.merged_past_end");

    psd_layer_record record;
    if (!had_layers) {
        // A flat file: the one layer its colour makes, and its extra
        // channels.
        psd_layer_record flat;
        flat.right = width;
        flat.bottom = height;
        flat.channels.resize(1);
        count_memory(layer_memory(flat) + extra_channel_memory());
        record.layer = doc_->new_named_layer(0);
        record.top = record.left = 0;
        record.bottom = height;
        record.right = width;
    }
    for (int i = 0; i < channel_count; ++i) {
        // Channel i owns height consecutive counts: with a height of 100, channel 2 uses entries
        // 200 to 299.
        const std::vector<int> rows(counts.begin() + std::ptrdiff_t(i) * height,
            counts.begin() + std::ptrdiff_t(i + 1) * height);
        const bool extra = i >= first_extra;
        const bool colour = i < colour_channels;
        // In a layered colour file with merged transparency and 5 channels, 0 to 2 and 3 are
        // skipped and only 4 is decoded.
        if (!extra && !(colour && !had_layers)) {
            // Channels nobody needs: the merged colour of a layered file and
            // the merged transparency.
            std::int64_t bytes = 0;
            for (int c : rows)
                bytes += c;
            seek_to(int(stream->get_position() + bytes));
            continue;
        }
        psd_channel channel;
        channel.id = i;
        // Leaves the stream just past this channel's data, where the next pass expects to start.
        read_channel_rle(channel, 0, 0, width, height, rows);
        if (extra) {
            // Held by a unique_ptr while its tiles are filled, since copy_alpha_tile can throw;
            // the document's list gets the pointer only when it is complete.
            auto alpha = std::make_unique<AlphaChannel>(doc_->sc_tile_mgr, doc_->tile_columns, doc_->tile_rows,
                doc_.get());
            for (int r = 0; r < doc_->tile_rows; ++r)
                for (int c = 0; c < doc_->tile_columns; ++c)
                    copy_alpha_tile(channel, alpha.get(), c, r);
            doc_->alpha_channels.push_back(alpha.release());
        } else {
            record.channels.push_back(std::move(channel));
        }
    }
    if (!had_layers) {
        // Build from colour alone: there is no transparency channel.
        build_layer(record);
    }
    // The shorter list decides: surplus names are dropped, and channels beyond the names keep the
    // name they have.
    const int named = std::min<int>(doc_->alpha_channels.size(), int(alpha_names.size()));
    for (int i = 0; i < named; ++i)
        doc_->alpha_channels.at(unsigned(i))->name = alpha_names[std::size_t(i)];
}

// ---- channel decoders ----

void PsdLoader::read_channel_raw(psd_channel& channel, std::int64_t left, std::int64_t top, std::int64_t right,
    std::int64_t bottom)
{
    const std::int64_t w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0)
        return;
    // Sides of 32-bit rectangles: their product can pass 64 bits, so the
    // size is checked by division.
    require(h <= remaining() / w, "psd.raw_channel_past_end");
    clip_to_canvas(channel, left, top, right, bottom, width, height);
    const std::int64_t start = stream->get_position();
    take_bytes(channel, std::size_t(channel.row_width()) * std::size_t(channel.bottom - channel.top));
    for (int y = channel.top; y < channel.bottom; ++y) {
        // Offset of the row's first visible byte. For a rectangle at left -10 and top -5 with a
        // width of 100, canvas row 0 starts at 5 * 100 + 10 = 510 bytes past start.
        const std::int64_t at = start + (y - top) * w + (channel.left - left);
        seek_to(int(at));
        stream->read(channel.bytes.data() + std::size_t(y - channel.top) * channel.row_width(), channel.row_width());
    }
    // Passes the whole rectangle, including rows and columns that were clipped away.
    seek_to(int(start + w * h));
}

// Reads the packed rows that lie on the canvas. Without defer they are decoded at once into
// channel.bytes; with defer the channel keeps its packed data and row_start, ready for decode_rows
// to be called later.
void PsdLoader::read_channel_rle(psd_channel& channel, std::int64_t left, std::int64_t top, std::int64_t right,
    std::int64_t bottom, const std::vector<int>& counts, bool defer)
{
    const std::int64_t w = right - left, h = bottom - top;
    require(std::int64_t(counts.size()) == h, "psd.row_count_table");
    if (w <= 0 || h <= 0)
        return;
    std::int64_t total = 0;
    for (int c : counts) {
        require(c >= 0, "psd.negative_row_count");
        // A packet of two bytes gives at most 128: a row that could never
        // fill its width is refused before anything is allocated for it.
        require(w <= std::int64_t(c) * 64, "psd.row_too_short");
        total += c;
    }
    require(total <= remaining(), "psd.rle_channel_past_end");
    clip_to_canvas(channel, left, top, right, bottom, width, height);
    const std::int64_t start = stream->get_position();
    // Rows above the canvas are passed; rows on it are read in one block.
    std::int64_t skip_bytes = 0;
    // For a top of -20 this adds the counts of the 20 rows above the canvas. The limit at bottom
    // keeps the index inside counts when the rectangle misses the canvas entirely.
    for (std::int64_t y = top; y < std::max<std::int64_t>(top, channel.top) && y < bottom; ++y)
        skip_bytes += counts[std::size_t(y - top)];
    if (channel.bottom > channel.top) {
        std::int64_t block = 0;
        for (int y = channel.top; y < channel.bottom; ++y)
            block += counts[std::size_t(y - top)];
        // A deferred channel without a buffer takes over a spare one, which saves a fresh
        // allocation.
        if (defer && channel.packed.capacity() == 0 && !spare_packed_.empty()) {
            channel.packed.swap(spare_packed_.back());
            spare_packed_.pop_back();
        }
        packed_bytes& packed = defer ? channel.packed : packed_;
        // The buffer grows but isn't shrunk, so it can be longer than the block; row_start, not
        // its size, tells where the data ends.
        if (packed.size() < std::size_t(block) + 1)
            packed.resize(std::size_t(block) + 1);
        seek_to(int(start + skip_bytes));
        if (block)
            stream->read(packed.data(), int(block));
        // Where each row's packets start, so rows decode independently.
        channel.row_start.assign(std::size_t(channel.bottom - channel.top) + 1, 0);
        // Running sum with one entry more than there are rows: counts 5, 3 and 7 give 0, 5, 8, 15,
        // so row i spans entries i to i + 1.
        for (int y = channel.top; y < channel.bottom; ++y)
            channel.row_start[std::size_t(y - channel.top) + 1] = channel.row_start[std::size_t(y - channel.top)] +
                std::size_t(counts[std::size_t(y - top)]);
        // Decoding walks the file's full row width to check it, but keeps only the columns from
        // skip_left on.
        channel.file_width = w;
        channel.skip_left = channel.left - left;
        if (!defer) {
            // decode_rows reads channel.packed, so the shared buffer is lent to the channel for
            // the decoding and swapped back afterwards, which keeps its capacity for the next
            // channel.
            channel.packed.swap(packed_);
            take_bytes(channel, std::size_t(channel.row_width()) * std::size_t(channel.bottom - channel.top));
            // 64 rows a task: one tile row of a layer.
            run_in_chunks(channel.bottom - channel.top, 64, [&](int begin, int end) {
                // begin and end count from the channel's first canvas row. Each chunk writes its
                // own range of bytes, so the chunks don't overlap.
                decode_rows(channel, channel.top + begin, channel.top + end,
                    channel.bytes.data() + std::size_t(begin) * channel.row_width());
            });
            channel.packed.swap(packed_);
            // The offsets point into the buffer that was just taken back, so they go too.
            channel.row_start.clear();
        }
    }
    // Ends after all rows of the channel, including those below the canvas that weren't read.
    seek_to(int(start + total));
}

// Decodes canvas rows first to end - 1, which must lie within the channel's top and bottom. It
// changes nothing in the channel; out needs room for row_width() bytes a row.
void PsdLoader::decode_rows(const psd_channel& channel, int first, int end, unsigned char* out)
{
    for (int y = first; y < end; ++y, out += channel.row_width()) {
        const std::size_t i = std::size_t(y - channel.top);
        decode_packbits_row(channel.packed.data() + channel.row_start[i],
            int(channel.row_start[i + 1] - channel.row_start[i]), channel.file_width, channel.skip_left,
            channel.skip_left + channel.row_width(), out);
    }
}

// A reused buffer still holds old bytes, as resize clears only what it adds. Callers must
// therefore write every byte they asked for, as both channel readers do.
void PsdLoader::take_bytes(psd_channel& channel, std::size_t size)
{
    if (!spare_bytes_.empty()) {
        channel.bytes.swap(spare_bytes_.back());
        spare_bytes_.pop_back();
    }
    channel.bytes.resize(size);
}

// Keeps the buffer for a later take_bytes and leaves the channel without one. Channels with no
// storage are passed over, so the spare list gains no empty entries.
void PsdLoader::give_back_bytes(psd_channel& channel)
{
    if (channel.bytes.capacity() == 0)
        return;
    spare_bytes_.emplace_back();
    spare_bytes_.back().swap(channel.bytes);
}

void PsdLoader::copy_alpha_tile(const psd_channel& channel, AlphaChannel* alpha, int column, int row)
{
    t_tile<64, 1>* tile = alpha->tiles->tile_at(column, row);
    require(tile != nullptr && doc_->sc_tile_mgr != nullptr, "psd.alpha_tile");
    doc_->sc_tile_mgr->alloc(tile);
    t_tile_w<64, 1> w(tile);
    // Parts of the tile outside the channel stay 0. On a canvas 100 wide, tile column 1 gets 36
    // bytes a row, and its last 28 columns remain zero.
    std::memset(w.pixels, 0, 64 * 64);
    const int x0 = column * 64, y0 = row * 64;
    const int l = std::max(x0, channel.left), r = std::min(x0 + 64, channel.right);
    for (int y = std::max(y0, channel.top); y < std::min(y0 + 64, channel.bottom); ++y)
        if (l < r)
            std::memcpy(w.pixels + (y - y0) * 64 + (l - x0), &channel.bytes[std::size_t(y - channel.top) *
                channel.row_width() + std::size_t(l - channel.left)], std::size_t(r - l));
}

// ---- the entry point ----

namespace {

// Runs the readers in file order; each one starts where the one before left the stream, and the
// later ones use the size, the mode and the document that read_header sets up.
Pic* load_with(PsdLoader& loader)
{
    const std::uint32_t start = timeGetTime();
    loader.form.set_caption("読み込み中");
    loader.read_header();
    loader.read_color_mode_data();
    loader.read_image_resources();
    loader.read_layer_and_mask_section();
    loader.read_image_data();
    Pic* doc = loader.document();
    // An index outside the layers read falls back to layer 0; a document without layers gets no
    // current layer.
    if (loader.current_layer_index >= 0 && loader.current_layer_index < loader.layer_count)
        doc->set_current_layer(doc->layer_at(loader.current_layer_index));
    else if (doc->layer_count() > 0)
        doc->set_current_layer(doc->layer_at(0));
    OutputDebugStringA(("time:" + std::to_string(timeGetTime() - start)).c_str());
    return loader.release_document();
}

}  // namespace

// The loader lives only for this call. The returned document belongs to the caller; a failure
// arrives as an exception.
Pic* load_psd(TileMgr* mgr, c_read_stream* stream)
{
    PsdLoader loader(mgr, stream);
    return load_with(loader);
}

// As load_psd, but with the caller's form, which has to stay alive until the call returns.
Pic* load_psd_with_progress(TileMgr* mgr, c_read_stream* stream, PsdForm& progress)
{
    PsdLoader loader(mgr, stream, progress);
    return load_with(loader);
}

}  // namespace paint
