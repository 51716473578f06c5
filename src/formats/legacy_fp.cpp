/*
 * Reads the legacy layered format on top of the PSD reader. load_with runs the sections in file
 * order; within the layer section the records come first, then one native block per layer with
 * packed tiles or strokes, then the mask channels. Tiles are filled while their block is read,
 * whereas strokes are only collected and drawn once the whole file is in. Counts and lengths are
 * checked against the bytes that remain before they are used to loop or to size a buffer.
 */
#include "formats/legacy_fp.h"

#include <cmath>
#include <cstring>

#include "formats/vector_layer_file.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_mgr.h"
#include "image/vector/pen_points.h"
#include "platform/core/debug_output.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

constexpr int tile_plane = 64 * 64;
constexpr int tile_bytes = 4 * tile_plane;
// A stroke is at least its ignored byte and its point count; a point is
// four doubles.
constexpr std::int64_t legacy_stroke_bytes = 1 + 4;
// 64-bit, like the stroke size above, so that a count from the file times this size cannot
// overflow before it is compared.
constexpr std::int64_t legacy_point_bytes = 4 * 8;
// The same bound on coordinates as vector-layer files.
constexpr double legacy_coordinate_limit = 1e7;

// Decodes PackBits packets in[0 .. n) into out, which they must fill
// exactly.
void decode_tile_packbits(const unsigned char* in, std::size_t n, unsigned char* out)
{
    std::size_t i = 0;
    int written = 0;
    while (i < n) {
        const int header = static_cast<signed char>(in[i++]);
        if (header == -128)
            continue;
        // Header -3 repeats the next byte 1 + 3 = 4 times; header 2 copies the next 2 + 1 = 3
        // bytes as they are. -128 was skipped above as a packet without output.
        const int length = header < 0 ? 1 - header : header + 1;
        // Checked before anything is written, so out never takes more than tile_bytes.
        if (length > tile_bytes - written)
            throw Exception("error", "fp.tile_overrun");
        if (header < 0) {
            if (i >= n)
                throw Exception("error", "fp.tile_packet_cut");
            std::memset(out + written, in[i++], std::size_t(length));
        } else {
            if (std::size_t(length) > n - i)
                throw Exception("error", "fp.tile_packet_cut");
            std::memcpy(out + written, in + i, std::size_t(length));
            i += std::size_t(length);
        }
        written += length;
    }
    if (written != tile_bytes)
        throw Exception("error", "fp.tile_short");
}

}  // namespace

void c_fp_loader::read_layer_info()
{
    // The section length is read only to get past it.
    read_u32();
    // The sign is a flag and the magnitude the number of layers: -3 means three layers and a
    // composite with transparency.
    const int count = read_s16();
    merged_has_transparency = count < 0;
    layer_count = std::abs(count);
    // A layer record takes at least 34 bytes.
    require(std::int64_t(layer_count) * 34 <= remaining(), "fp.layer_count");
    std::vector<psd_layer_record> records(static_cast<std::size_t>(layer_count));
    for (int i = 0; i < layer_count; ++i) {
        // The layer must exist before its record is read, because the record's fields go straight
        // into it.
        records[std::size_t(i)].layer = doc_->layers->new_layer_at(i);
        read_layer_record(records[std::size_t(i)]);
    }
    doc_->rebuild_tree();
    form.set_position(0);
    form.set_min(0);
    form.set_max(layer_count);
    // A loop of its own, because the native blocks of all layers lie together ahead of the first
    // channel data.
    for (psd_layer_record& record : records)
        read_native_layer_block(record.layer);
    for (psd_layer_record& record : records) {
        form.set_label(record.layer->name);
        // With 3000 layers the 300-pixel bar moves once in ten layers, so most names are set
        // without being painted.
        if (form.bar_moved())
            form.repaint_window();
        for (psd_channel& channel : record.channels) {
            const int compression = read_u16();
            if (compression != 0 && compression != 1)
                throw Exception("nop", "fp.channel_compression");
            OutputDebugStringA(("channelid " + std::to_string(channel.id)).c_str());
            // Other channels have just their compression word here; their pixels came with the
            // native block.
            if (channel.id != -2)
                continue;
            require(record.mask != nullptr, "fp.mask_channel_without_mask");
            const psd_mask_record& m = *record.mask;
            if (compression == 1)
                read_channel_rle(channel, m.left, m.top, m.right, m.bottom,
                    read_row_counts(m.right > m.left ? std::int64_t(m.bottom) - m.top : 0));
            else
                read_channel_raw(channel, m.left, m.top, m.right, m.bottom);
        }
        build_layer(record);
        form.set_position(form.position() + 1);
        if (form.bar_moved())
            form.repaint_bar();
    }
}

void c_fp_loader::read_native_layer_block(Layer* layer)
{
    // A nonzero byte marks a vector layer: strokes follow and no tile data, hence the return
    // below.
    if (stream->read_uint8() != 0) {
        layer->vector_flag = 1;
        const std::int32_t count = stream->read_int();
        require(count >= 0 && count * legacy_stroke_bytes <= remaining(), "fp.stroke_count");
        for (std::int32_t i = 0; i < count; ++i) {
            // Owned here until it is read completely, so a damaged stroke is freed when the read
            // raises; after release the layer's list holds it.
            auto stroke = std::make_unique<c_pen_points>();
            read_legacy_stroke(stroke.get());
            layer->strokes.push_back(stroke.release());
        }
        return;
    }
    for (int r = 0; r < doc_->tile_rows; ++r)
        for (int c = 0; c < doc_->tile_columns; ++c) {
            // One byte for each tile, row by row: 1 is followed by its data, 0 leaves the tile as
            // it is.
            const int presence = stream->read_uint8();
            if (presence == 1)
                read_native_tile(layer, c, r);
            else if (presence != 0)
                throw Exception("error", "fp.tile_presence");
        }
}

void c_fp_loader::read_native_tile(Layer* layer, int column, int row)
{
    const std::uint32_t length = std::uint32_t(read_u32());
    require(length <= remaining(), "fp.tile_length");
    packed_tile_.resize(length);
    if (length)
        stream->read(packed_tile_.data(), int(length));
    unsigned char planes[tile_bytes];
    // Unpacked before the tile is allocated, so damaged data raises without touching the layer. A
    // length of 0 fails here too, as nothing fills the planes.
    decode_tile_packbits(packed_tile_.data(), length, planes);
    auto* tile = layer->base_tile(column, row);
    require(tile != nullptr, "fp.layer_tile");
    tile_mgr->alloc(tile);
    t_tile_w<64, 4> w(tile);
    // The file holds four planes of 4096 bytes, the tile four bytes per pixel. Byte 2 of pixel 5
    // comes from 2 * 4096 + 5 = 8197 and goes to 5 * 4 + 2 = 22.
    for (int k = 0; k < tile_plane; ++k)
        for (int p = 0; p < 4; ++p)
            w.pixels[k * 4 + p] = planes[p * tile_plane + k];
}

void c_fp_loader::read_legacy_stroke(c_pen_points* stroke)
{
    stream->read_uint8();
    const std::int32_t count = stream->read_int();
    require(count >= 0 && count * legacy_point_bytes <= remaining(), "fp.point_count");
    for (std::int32_t i = 0; i < count; ++i) {
        const double x = stream->read_double();
        const double y = stream->read_double();
        const double pressure = stream->read_double();
        const double spare = stream->read_double();
        require(std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= legacy_coordinate_limit &&
                std::fabs(y) <= legacy_coordinate_limit && std::isfinite(pressure),
            "fp.point");
        // A spare value that is not finite becomes 0, while a bad coordinate or pressure has
        // already failed the file.
        stroke->add_point(x, y, pressure, std::isfinite(spare) ? spare : 0);
    }
    stroke->update_bounds();
}

void c_fp_loader::build_layer(psd_layer_record& record)
{
    require(record.layer && record.layer->doc, "fp.layer_without_document");
    // The layer's pixels came with its native block: the PSD build sees no
    // rectangle and converts only the mask.
    record.top = record.left = record.bottom = record.right = 0;
    // With all four edges 0, layer_tile_covered is false for every tile, so the base build writes
    // and releases none of them. The mask has a rectangle of its own in record.mask.
    PsdLoader::build_layer(record);
}

namespace {

Pic* load_with(c_fp_loader& loader)
{
    loader.read_header();
    loader.read_color_mode_data();
    loader.read_image_resources();
    loader.read_layer_and_mask_section();
    loader.read_image_data();
    Pic* doc = loader.document();
    // An index outside the layers falls back to layer 0; a document without layers gets no current
    // layer.
    if (loader.current_layer_index >= 0 && loader.current_layer_index < loader.layer_count)
        doc->set_current_layer(doc->layer_at(loader.current_layer_index));
    else if (doc->layer_count() > 0)
        doc->set_current_layer(doc->layer_at(0));
    for (int i = 0; i < doc->layer_count(); ++i)
        if (doc->layer_at(i)->vector_flag)
            replay_vector_layer(doc->layer_at(i));
    // Until here the loader owns the document, so an error in any step above does not hand out a
    // half-read one.
    return loader.release_document();
}

}  // namespace

Pic* load_legacy_fp(TileMgr* mgr, c_read_stream* stream)
{
    c_fp_loader loader(mgr, stream);
    return load_with(loader);
}

Pic* load_legacy_fp_with_progress(TileMgr* mgr, c_read_stream* stream, PsdForm& progress)
{
    c_fp_loader loader(mgr, stream, progress);
    return load_with(loader);
}

}  // namespace paint
