// The PSD reader's layer section: the layer records with their masks,
// blending ranges, names and additional information, then each layer's
// channel data, decoded only where it lies on the canvas and built into the
// layer's tiles.
#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "formats/psd_loader.h"
#include "formats/psd_names.h"
#include "formats/psd_tasks.h"
#include "foundation/services.h"
#include "image/blend/blend_key.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_memory.h"
#include "image/tiles/tile_ops.h"
#include "image/tiles/tile_pack.h"
#include "platform/core/debug_output.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// The smallest layer record: rectangle, channel count, blend signature and
// key, four bytes of opacity and flags, and the extra-data length.
constexpr int min_record_bytes = 16 + 2 + 4 + 4 + 4 + 4;

blend_key key_of(const unsigned char b[4])
{
    return blend_key(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
        std::uint32_t(b[3]) << 24);
}

// Puts n pixels of blue, green, red and alpha together as BGRA.
void merge_bgra_row(const unsigned char* blue, const unsigned char* green, const unsigned char* red,
    const unsigned char* alpha, unsigned char* out, int n)
{
    int x = 0;
#ifdef __SSE2__
    for (; x + 16 <= n; x += 16, out += 64) {
        auto load = [x](const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x)); };
        const __m128i b = load(blue), g = load(green), r = load(red), a = load(alpha);
        const __m128i bg_low = _mm_unpacklo_epi8(b, g), bg_high = _mm_unpackhi_epi8(b, g);
        const __m128i ra_low = _mm_unpacklo_epi8(r, a), ra_high = _mm_unpackhi_epi8(r, a);
        __m128i* o = reinterpret_cast<__m128i*>(out);
        _mm_storeu_si128(o, _mm_unpacklo_epi16(bg_low, ra_low));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bg_low, ra_low));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bg_high, ra_high));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bg_high, ra_high));
    }
#endif
    for (; x < n; ++x, out += 4) {
        out[0] = blue[x];
        out[1] = green[x];
        out[2] = red[x];
        out[3] = alpha[x];
    }
}

// The plane runs of a tile that is opaque black over columns [l, r) and
// rows [t, b) and clear elsewhere, as the tile packing holds it.
std::vector<unsigned char> packed_opaque_black(int l, int t, int r, int b)
{
    std::vector<unsigned char> raw(std::size_t(tile_pixel_count) * 4, 0);
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            raw[std::size_t(y * tile_edge + x) * 4 + 3] = 255;
    int total = 0;
    for (int c = 0; c < 4; ++c)
        total += rle_plane_size(raw.data() + c, tile_pixel_count, 4);
    std::vector<unsigned char> packed(std::size_t(total), 0);
    int at = 0;
    for (int c = 0; c < 4; ++c)
        at += rle_encode_plane(raw.data() + c, tile_pixel_count, 4, packed.data() + at);
    return packed;
}

}  // namespace

void PsdLoader::read_layer_info()
{
    const std::uint32_t info_length = std::uint32_t(read_u32());
    // Some writers give a section with no layer information at all.
    if (info_length == 0)
        return;
    const int count = read_s16();
    merged_has_transparency = count < 0;
    layer_count = std::abs(count);
    require(std::int64_t(layer_count) * min_record_bytes <= remaining(), "psd.layer_count");
    std::vector<psd_layer_record> records(static_cast<std::size_t>(layer_count));
    for (int i = 0; i < layer_count; ++i) {
        records[std::size_t(i)].layer = doc_->layers->new_layer_at(i);
        read_layer_record(records[std::size_t(i)]);
    }
    // What the layers will take, before any of them is built.
    std::int64_t bytes = extra_channel_memory();
    for (const psd_layer_record& record : records)
        bytes += layer_memory(record);
    count_memory(bytes);
    doc_->rebuild_tree();
    form.set_position(0);
    form.set_min(0);
    form.set_max(layer_count);
    for (psd_layer_record& record : records) {
        form.set_label(record.layer->name);
        if (form.bar_moved())
            form.repaint_window();
        for (psd_channel& channel : record.channels)
            read_channel_data(record, channel);
        build_layer(record);
        form.set_position(form.position() + 1);
        if (form.bar_moved())
            form.repaint_bar();
    }
}

void PsdLoader::read_channel_data(psd_layer_record& record, psd_channel& channel)
{
    // The record's declared length must fit in the file and cover what the
    // channel's data takes.
    require(channel.declared_length <= remaining(), "psd.channel_length_past_end");
    const std::int64_t start = stream->get_position();
    const int compression = read_u16();
    const bool mask = channel.id == -2;
    std::int64_t l = record.left, t = record.top, r = record.right, b = record.bottom;
    if (mask) {
        require(record.mask != nullptr, "psd.mask_channel_without_mask");
        l = record.mask->left;
        t = record.mask->top;
        r = record.mask->right;
        b = record.mask->bottom;
    }
    if (compression == 1) {
        const std::vector<int> counts = read_row_counts(r > l ? b - t : 0);
        std::int64_t total = 0;
        for (int c : counts)
            total += c;
        require(stream->get_position() - start + total <= std::int64_t(channel.declared_length),
            "psd.channel_length_short");
        // Colour and transparency are decoded as the layer is built.
        read_channel_rle(channel, l, t, r, b, counts, channel.id >= -1 && channel.id <= 2);
    } else if (compression == 0) {
        read_channel_raw(channel, l, t, r, b);
    } else {
        throw Exception("nop", "psd.channel_compression");
    }
    require(stream->get_position() - start <= std::int64_t(channel.declared_length), "psd.channel_length_short");
    // What the declared length holds past the rows (some writers pad) is
    // passed: the next channel starts at its end.
    seek_to(start + std::int64_t(channel.declared_length));
}

void PsdLoader::read_layer_record(psd_layer_record& record)
{
    Layer* layer = record.layer;
    record.top = read_u32();
    record.left = read_u32();
    record.bottom = read_u32();
    record.right = read_u32();
    require(record.bottom >= record.top && record.right >= record.left, "psd.layer_rectangle");
    layer->psd.top = int(record.top);
    layer->psd.left = int(record.left);
    layer->psd.bottom = int(record.bottom);
    layer->psd.right = int(record.right);
    const int channels = read_s16();
    require(channels >= 0 && std::int64_t(channels) * 6 <= remaining(), "psd.channel_count");
    record.channels.resize(std::size_t(channels));
    // A second channel of the same id takes its place; both are decoded.
    const char* const repeat_warnings[] = {"warning: multi mch", "warning: multi ach", "warning: multi rch",
        "warning: multi gch", "warning: multi bch"};
    bool seen[5] = {};
    for (psd_channel& channel : record.channels) {
        channel.id = read_s16();
        channel.declared_length = std::uint32_t(read_u32());
        if (channel.id >= -2 && channel.id <= 2) {
            if (seen[channel.id + 2])
                OutputDebugStringA(repeat_warnings[channel.id + 2]);
            seen[channel.id + 2] = true;
        }
    }
    require(check_signature("8BIM"), "psd.blend_signature");
    unsigned char key[4];
    stream->read(key, 4);
    if (key[3] == 0)
        key[3] = ' ';
    services().set_layer_blend_key(layer, key_of(key));
    layer->pass_through = layer->blend_key == blend_pass;
    layer->opacity = stream->read_uint8();
    layer->psd.opacity = layer->opacity;
    layer->clipping = stream->read_uint8() != 0;
    const int flags = stream->read_uint8();
    layer->psd.flags = std::uint8_t(flags);
    layer->visible = (flags & 2) == 0;
    layer->protect = flags & 1;
    stream->read_uint8();
    const std::uint32_t extra = std::uint32_t(read_u32());
    require(extra <= remaining(), "psd.extra_data_past_end");
    const int end = stream->get_position() + int(extra);
    read_mask_data(record, end);
    read_blending_ranges(record, end);
    std::string name = read_layer_name();
    require(stream->get_position() <= end, "psd.name_past_record");
    layer->name = psd_name_text(name);
    read_additional_info(record, end);
    seek_to(end);

    const psd_name_tags tags = parse_psd_name_tags(layer->name);
    layer->name = tags.name;
    if (tags.color_type) {
        layer->color_type = tags.color_type;
        std::memset(layer->draw_color, 0, 3);
        layer->image->base->set_tile_kind_and_color(tags.color_type);
    }
    if (tags.has_color) {
        std::memcpy(layer->draw_color, tags.color, 3);
        layer->image->base->set_tile_color(COLORREF(tags.color[0] | tags.color[1] << 8 | tags.color[2] << 16));
    }
    layer->update_opacity_table();
}

void PsdLoader::read_mask_data(psd_layer_record& record, int end)
{
    const std::uint32_t size = std::uint32_t(read_u32());
    require(size <= std::uint32_t(std::max(0, end - stream->get_position())), "psd.mask_past_record");
    if (size == 0)
        return;
    const int start = stream->get_position();
    require(size == 20 || size == 36, "psd.mask_size");
    auto mask = std::make_unique<psd_mask_record>();
    mask->size = size;
    mask->top = read_u32();
    mask->left = read_u32();
    mask->bottom = read_u32();
    mask->right = read_u32();
    require(mask->bottom >= mask->top && mask->right >= mask->left, "psd.mask_rectangle");
    mask->default_color = stream->read_uint8();
    mask->flags = stream->read_uint8();
    if (size == 36)
        throw Exception("nop", "psd.mask_36");
    seek_to(start + int(size));
    record.mask = std::move(mask);
}

void PsdLoader::read_blending_ranges(psd_layer_record& record, int end)
{
    const std::uint32_t length = std::uint32_t(read_u32());
    require(length <= std::uint32_t(std::max(0, end - stream->get_position())), "psd.ranges_past_record");
    const std::int64_t channels = std::int64_t(record.channels.size());
    if (length > 0) {
        require(length % 8 == 0 || length > (channels + 1) * 8, "psd.ranges_length");
        if ((channels + 1) * 8 < length)
            OutputDebugStringA("LoadLayerBlendingRanges Error?");
    }
    // The ranges are read past: compositing does not use them.
    seek_to(stream->get_position() + int(length));
}

std::string PsdLoader::read_layer_name()
{
    const int n = stream->read_uint8();
    const int padded = (n + 1 + 3) / 4 * 4 - 1;
    std::string raw(static_cast<std::size_t>(padded), '\0');
    if (padded)
        stream->read(raw.data(), padded);
    // Read in groups of four bytes with the length byte first; a zero byte
    // ends its group's text.
    std::string name;
    int group_pos = 1;
    bool stopped = false;
    for (int i = 0; i < n; ++i) {
        if (group_pos == 4) {
            group_pos = 0;
            stopped = false;
        }
        if (raw[std::size_t(i)] == '\0')
            stopped = true;
        if (!stopped)
            name += raw[std::size_t(i)];
        ++group_pos;
    }
    return name;
}

void PsdLoader::read_additional_info(psd_layer_record& record, int end)
{
    Layer* layer = record.layer;
    while (end - stream->get_position() >= 12) {
        seek_to(stream->get_position() + 4);  // signature, not compared
        const AnsiString key = read_key();
        const std::uint32_t length = std::uint32_t(read_u32());
        if (length > std::uint32_t(end - stream->get_position()))
            break;  // a damaged block: the record's end is still known
        const int start = stream->get_position();
        if (key == "lsct" && length >= 4) {
            const std::int32_t kind = read_u32();
            if (kind >= layer_kind_layer && kind <= layer_kind_folder_end)
                layer->kind = kind;
            // Blocks of 12 bytes or more carry the folder's blend key.
            if (length >= 12) {
                seek_to(stream->get_position() + 4);
                unsigned char k[4];
                stream->read(k, 4);
                if (key_of(k) == blend_pass) {
                    layer->pass_through = 1;
                    services().set_layer_blend_key(layer, blend_pass);
                }
            }
        } else if (key == "luni" && length >= 4) {
            const std::uint32_t count = std::uint32_t(read_u32());
            if (count <= (length - 4) / 2) {
                std::vector<unsigned char> units(std::size_t(count) * 2);
                if (count)
                    stream->read(units.data(), int(count * 2));
                std::string utf8;
                if (utf16be_to_utf8(units.data(), count, utf8))
                    layer->name = AnsiString(utf8);
            }
        }
        seek_to(start + int(length));
    }
}

// ---- building layers ----

void PsdLoader::build_layer(psd_layer_record& record)
{
    Layer* layer = record.layer;
    require(layer && layer->doc, "psd.layer_without_document");
    // Buffers are taken here, their new memory faulted in and their pixels
    // filled on the workers, and tiles left fully transparent given back
    // here.
    const int columns = doc_->tile_columns, rows = doc_->tile_rows;
    // A tile that no channel's data reaches is black where the layer covers
    // it, opaque when there is no transparency channel and clear when there
    // is one, and clear beside it. Such a tile is held packed from the start
    // (or left empty when clear), so that a record of a few bytes costs a
    // few hundred bytes a tile, not a full tile, wherever its rectangle and
    // the canvas edge cut the tile.
    const psd_channel* slot[4] = {};  // transparency, red, green, blue
    for (const psd_channel& channel : record.channels)
        if (channel.id >= -1 && channel.id <= 2)
            slot[channel.id + 1] = &channel;
    auto without_data = [&](int c, int r) {
        const int x0 = c * 64, y0 = r * 64;
        for (const psd_channel* ch : slot)
            if (ch && ch->left < x0 + 64 && ch->right > x0 && ch->top < y0 + 64 && ch->bottom > y0)
                return false;
        return true;
    };
    std::vector<unsigned char> covered(std::size_t(columns) * rows, 0), empty(covered.size(), 0);
    // Only the memory of the buffers taken here is faulted in below: others
    // may hold buffers they have not written, which take no memory yet.
    take_new_tile_memory();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (layer_tile_covered(record, c, r)) {
                auto* tile = layer->base_tile(c, r);
                require(tile != nullptr, "psd.layer_tile");
                if (tile->type == tile_type_full && !tile->data && without_data(c, r)) {
                    if (!slot[0]) {
                        const int x0 = c * 64, y0 = r * 64;
                        const std::vector<unsigned char>& packed = packed_black_tile(
                            int(std::max<std::int64_t>(record.left, x0) - x0),
                            int(std::max<std::int64_t>(record.top, y0) - y0),
                            int(std::min<std::int64_t>({record.right, x0 + 64, width}) - x0),
                            int(std::min<std::int64_t>({record.bottom, y0 + 64, height}) - y0));
                        tile->data = new unsigned char[packed.size()];
                        std::memcpy(tile->data, packed.data(), packed.size());
                        tile->data_size = std::int32_t(packed.size());
                        tile->kind = tile_kind_plane_runs;
                    }
                    continue;
                }
                tile_mgr->alloc(tile);
                covered[std::size_t(r) * columns + c] = 1;
            }
    populate_new_tile_memory();
    // Each task decodes its row of tiles of every deferred channel, then
    // builds the tiles from it. A channel that a later one of its id
    // replaces is still decoded (a damaged row fails the file), into a
    // buffer the replaced ones share: a task holds at most five bands,
    // whatever the channel count.
    const std::size_t channels = record.channels.size();
    std::vector<std::size_t> buffer_of(channels, 4);
    for (std::size_t i = 0; i < channels; ++i)
        if (record.channels[i].id >= -1 && record.channels[i].id <= 2) {
            for (std::size_t j = 0; j < i; ++j)
                if (buffer_of[j] == std::size_t(record.channels[i].id + 1))
                    buffer_of[j] = 4;
            buffer_of[i] = std::size_t(record.channels[i].id + 1);
        }
    // A record with no tile to build and no channel rows to decode (an empty
    // layer) hands the workers nothing.
    bool work = std::find(covered.begin(), covered.end(), 1) != covered.end();
    for (const psd_channel& ch : record.channels)
        work = work || (ch.deferred() && ch.bottom > ch.top);
    if (work)
        run_in_chunks(rows, 1, [&](int begin, int end) {
            scratch_pool::borrow scratch(scratch_);
            std::vector<const unsigned char*> band(channels, nullptr);
            for (int r = begin; r < end; ++r) {
                for (std::size_t i = 0; i < channels; ++i) {
                    const psd_channel& ch = record.channels[i];
                    const int first = std::max(r * 64, ch.top), last = std::min(r * 64 + 64, ch.bottom);
                    if (!ch.deferred() || first >= last)
                        continue;
                    std::vector<unsigned char>& bytes = scratch[buffer_of[i]];
                    bytes.resize(std::size_t(last - first) * std::size_t(ch.row_width()));
                    decode_rows(ch, first, last, bytes.data());
                    band[i] = bytes.data();
                }
                for (int c = 0; c < columns; ++c)
                    if (covered[std::size_t(r) * columns + c])
                        empty[std::size_t(r) * columns + c] = std::uint8_t(convert_layer_tile(record, c, r, band.data()));
            }
        });
    for (std::size_t i = 0; i < empty.size(); ++i)
        if (empty[i]) {
            auto* tile = layer->base_tile(int(i % std::size_t(columns)), int(i / std::size_t(columns)));
            const std::uint8_t type = tile->type;
            tile_mgr->release(tile);
            tile->type = type;
        }
    const psd_channel* mask = nullptr;
    for (psd_channel& channel : record.channels) {
        if (channel.id == -2)
            mask = &channel;
        else if (channel.id >= -1 && channel.id <= 2) {
            give_back_bytes(channel);
            if (channel.packed.capacity() != 0) {
                spare_packed_.emplace_back();
                spare_packed_.back().swap(channel.packed);
            }
            channel.row_start = {};
        }
    }
    if (mask && record.mask) {
        layer->mask = std::make_unique<LayerMask>(layer);
        layer->mask->default_color = record.mask->default_color;
        layer->mask->disabled = (record.mask->flags & 2) ? 1 : 0;
        layer->mask->inverted = (record.mask->flags & 4) ? 1 : 0;
        require(doc_->sc_tile_mgr != nullptr, "psd.mask_without_manager");
        // A mask tile without data hides nothing, as 255 does: where the
        // mask's data does not reach and its default is 255 the tile stays
        // without, and costs nothing.
        std::vector<unsigned char> filled(std::size_t(columns) * rows, 0);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                t_tile<64, 1>* tile = layer->mask->tiles->tile_at(c, r);
                require(tile != nullptr, "psd.mask_tile");
                const bool reached =
                    mask->left < c * 64 + 64 && mask->right > c * 64 && mask->top < r * 64 + 64 && mask->bottom > r * 64;
                if (!reached && record.mask->default_color == 255)
                    continue;
                doc_->sc_tile_mgr->alloc(tile);
                filled[std::size_t(r) * columns + c] = 1;
            }
        run_in_chunks(rows, 1, [&](int begin, int end) {
            for (int r = begin; r < end; ++r)
                for (int c = 0; c < columns; ++c)
                    if (filled[std::size_t(r) * columns + c])
                        convert_mask_tile(record, c, r);
        });
    }
    for (psd_channel& channel : record.channels)
        if (channel.id == -2)
            give_back_bytes(channel);
    doc_->invalidate_layer(layer);
}

const std::vector<unsigned char>& PsdLoader::packed_black_tile(int left, int top, int right, int bottom)
{
    const std::array<int, 4> key{left, top, right, bottom};
    auto found = packed_black_.find(key);
    if (found == packed_black_.end())
        found = packed_black_.emplace(key, packed_opaque_black(left, top, right, bottom)).first;
    return found->second;
}

bool PsdLoader::layer_tile_covered(const psd_layer_record& record, int column, int row) const
{
    const std::int64_t x0 = column * 64, y0 = row * 64;
    return std::max<std::int64_t>({record.left, x0, 0}) < std::min<std::int64_t>({record.right, x0 + 64, width}) &&
        std::max<std::int64_t>({record.top, y0, 0}) < std::min<std::int64_t>({record.bottom, y0 + 64, height});
}

bool PsdLoader::convert_layer_tile(psd_layer_record& record, int column, int row, const unsigned char* const* band)
{
    // The last channel of each id wins, as in the file's order.
    const psd_channel* slot[4] = {};  // transparency, red, green, blue
    const unsigned char* slot_band[4] = {};
    for (std::size_t i = 0; i < record.channels.size(); ++i) {
        const psd_channel& channel = record.channels[i];
        if (channel.id >= -1 && channel.id <= 2) {
            slot[channel.id + 1] = &channel;
            slot_band[channel.id + 1] = band[i];
        }
    }
    if (grey) {
        slot[2] = slot[3] = slot[1];
        slot_band[2] = slot_band[3] = slot_band[1];
    }
    const int x0 = column * 64, y0 = row * 64;
    // Slot k's bytes from canvas (x, y) on, which its rectangle holds.
    auto row_of = [&](int k, std::int64_t x, std::int64_t y) {
        const psd_channel* ch = slot[k];
        const std::size_t columns = std::size_t(x - ch->left);
        if (ch->deferred())
            return slot_band[k] + std::size_t(y - std::max(y0, ch->top)) * ch->row_width() + columns;
        return ch->bytes.data() + std::size_t(y - ch->top) * ch->row_width() + columns;
    };
    // The part of the tile that the layer's (canvas-clipped) pixels cover.
    const std::int64_t l = std::max<std::int64_t>({record.left, x0, 0});
    const std::int64_t r = std::min<std::int64_t>({record.right, x0 + 64, width});
    const std::int64_t t = std::max<std::int64_t>({record.top, y0, 0});
    const std::int64_t b = std::min<std::int64_t>({record.bottom, y0 + 64, height});
    if (l >= r || t >= b)
        return tile_is_transparent(record.layer->base_tile(column, row)) != 0;
    auto* tile = record.layer->base_tile(column, row);
    {
        t_tile_w<64, 4> w(tile);
        // The common case: every channel's data covers the whole part.
        bool whole = true;
        for (const psd_channel* ch : slot)
            whole = whole && ch && ch->left <= l && ch->right >= r && ch->top <= t && ch->bottom >= b;
        if (!(whole && l == x0 && r == x0 + 64 && t == y0 && b == y0 + 64))
            std::memset(w.pixels, 0, 64 * 64 * 4);
        if (whole) {
            // Outside the part every byte is 0: the tile is transparent when
            // the transparency channel is 0 over the part.
            unsigned char seen = 0;
            for (std::int64_t y = t; y < b; ++y) {
                const unsigned char* alpha = row_of(0, l, y);
                merge_bgra_row(row_of(3, l, y), row_of(2, l, y), row_of(1, l, y), alpha,
                    w.pixels + ((y - y0) * 64 + (l - x0)) * 4, int(r - l));
                for (std::int64_t x = 0; x < r - l; ++x)
                    seen |= alpha[x];
            }
            return seen == 0;
        }
        // A channel gives its byte where its data covers the pixel and 0 beside
        // it; a missing colour channel gives 0, a missing transparency channel
        // 255.
        const unsigned char missing[4] = {255, 0, 0, 0};
        const int order[4] = {3, 2, 1, 0};  // tile byte of transparency, red, green, blue
        auto fill = [](unsigned char* p, std::int64_t from, std::int64_t to, unsigned char v) {
            for (std::int64_t x = from; x < to; ++x, p += 4)
                *p = v;
        };
        for (int k = 0; k < 4; ++k) {
            const psd_channel* ch = slot[k];
            const int byte = order[k];
            for (std::int64_t y = t; y < b; ++y) {
                unsigned char* p = w.pixels + ((y - y0) * 64 + (l - x0)) * 4 + byte;
                if (!ch || y < ch->top || y >= ch->bottom) {
                    fill(p, l, r, ch ? 0 : missing[k]);
                    continue;
                }
                // Columns [l, r) in three spans: left of the data, on it, right of it.
                const std::int64_t on_l = std::clamp<std::int64_t>(ch->left, l, r);
                const std::int64_t on_r = std::clamp<std::int64_t>(ch->right, on_l, r);
                fill(p, l, on_l, 0);
                if (on_l < on_r) {
                    const unsigned char* src = row_of(k, on_l, y);
                    unsigned char* q = p + (on_l - l) * 4;
                    for (std::int64_t x = on_l; x < on_r; ++x, q += 4)
                        *q = *src++;
                }
                fill(p + (on_r - l) * 4, on_r, r, 0);
            }
        }
    }
    // Read once the writer has folded one-bit and eight-bit tiles back.
    return tile_is_transparent(tile) != 0;
}

void PsdLoader::convert_mask_tile(psd_layer_record& record, int column, int row)
{
    const psd_channel* channel = nullptr;
    for (const psd_channel& c : record.channels)
        if (c.id == -2)
            channel = &c;
    t_tile_w<64, 1> w(record.layer->mask->tiles->tile_at(column, row));
    // Outside its rectangle a mask takes its default colour.
    std::memset(w.pixels, record.mask->default_color, 64 * 64);
    if (!channel)
        return;
    const int x0 = column * 64, y0 = row * 64;
    const int l = std::max(x0, channel->left), r = std::min(x0 + 64, channel->right);
    for (int y = std::max(y0, channel->top); y < std::min(y0 + 64, channel->bottom); ++y)
        if (l < r)
            std::memcpy(w.pixels + (y - y0) * 64 + (l - x0), &channel->bytes[std::size_t(y - channel->top) *
                channel->row_width() + std::size_t(l - channel->left)], std::size_t(r - l));
}

}  // namespace paint
