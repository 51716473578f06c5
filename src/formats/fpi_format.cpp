/*
 * Saves and loads documents as named blocks of tagged items, followed by image data that the PSD
 * base classes handle. A block is '{', a name, its items and '}'; an item is a type byte, a name
 * and an integer or string. Loading needs the header block first, checks its values, creates the
 * document, and only then reads resources into it. An fpi_layers block is stepped over, and when
 * there is none the PSD layer section is read in its place. The blocks leave their results in the
 * loader's fields, which the later steps use.
 */
#include "formats/fpi_format.h"

#include <cstring>

#include "formats/psd_names.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/core/clock.h"
#include "platform/core/debug_output.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

constexpr char fpi_magic[4] = {'F', 'P', 'I', '0'};
// The PSD reader's limit on channels.
constexpr int fpi_max_channels = 56;

// The length is a single byte, so longer text is cut to 255 bytes; without the limit, the count
// would wrap and no longer match the bytes that follow.
void write_short_string(c_write_stream* stream, const std::string& bytes)
{
    const std::size_t n = std::min<std::size_t>(bytes.size(), 255);
    stream->write_uint8(std::uint8_t(n));
    stream->write(bytes.data(), int(n));
}

}  // namespace

// ---- writing ----

void FpiSaver::write_block_open(const char* name)
{
    stream->write_uint8('{');
    write_short_string(stream, name);
}

void FpiSaver::write_block_close() { stream->write_uint8('}'); }

// "depth" with value 8 takes 11 bytes: 'i', the length 5, five letters and four bytes with the
// highest first.
void FpiSaver::write_int_item(const char* name, std::int32_t value)
{
    stream->write_uint8('i');
    write_short_string(stream, name);
    stream->write_int_be(value);
}

void FpiSaver::write_string_item(const char* name, const AnsiString& value)
{
    stream->write_uint8('s');
    write_short_string(stream, name);
    // CP932 when every character has a form there, cut on a character.
    write_short_string(stream, psd_name_bytes(value, ""));
}

void FpiSaver::write_fpi_header()
{
    Struct block(this, "fpi_header");
    // Three colour channels plus the alpha channels. Depth 8 and mode 3 below are values load_with
    // accepts.
    write_int_item("num_channel", std::int32_t(3 + doc->alpha_channels.size()));
    write_int_item("height", doc->height);
    write_int_item("width", doc->width);
    write_int_item("depth", 8);
    write_int_item("mode", 3);
}

void FpiSaver::write_fpi_resources()
{
    Struct block(this, "fpi_resources");
    // -1 stands for no current layer; on loading it fails the range test and the first layer, if
    // there is one, is chosen.
    write_int_item("active_layer_index", doc->current_layer() ? doc->layer_index(doc->current_layer()) : -1);
    // The order ties each name to a slot of resolution_record and must match the table in
    // read_fpi_resource_items.
    static const char* const names[6] = {"xres_fix", "hres_unit", "width_unit", "yres_fix", "vres_unit",
        "height_unit"};
    for (int i = 0; i < 6; ++i)
        write_int_item(names[i], doc->resolution_record[i]);
}

void FpiSaver::write_fpi_layers()
{
    Struct block(this, "fpi_layers");
    write_int_item("layer_count", doc->layer_count());
    for (int i = 0; i < doc->layer_count(); ++i)
        write_fpi_layer(doc->layer_at(i));
}

void FpiSaver::write_fpi_layer(Layer* layer)
{
    Struct block(this, "fpi_layer");
    write_int_item("opacity", layer->opacity);
    write_int_item("group_prev", layer->clipping ? 1 : 0);
    write_int_item("visible", layer->visible ? 1 : 0);
    write_int_item("preserve_transparency", layer->protect ? 1 : 0);
    write_string_item("name", layer->name);
}

int save_fpi(Pic* doc, c_write_stream* stream)
{
    if (!doc)
        return 0;
    // Unsigned subtraction keeps the elapsed time right even if the millisecond counter wraps once
    // in between.
    const std::uint32_t start = timeGetTime();
    FpiSaver saver(doc, stream);
    saver.form.set_caption("保存中");
    // The image data is the composite: bring it up to date first.
    doc->recomposite_all();
    stream->write(fpi_magic, 4);
    saver.write_fpi_header();
    saver.write_fpi_resources();
    saver.write_fpi_layers();
    saver.write_image_data();
    OutputDebugStringA(("save time:" + std::to_string(timeGetTime() - start)).c_str());
    return 1;
}

// A picture of another class casts to null, for which save_fpi returns 0.
int save_fpi_cpicture(CPicture* picture, c_write_stream* stream)
{
    return save_fpi(dynamic_cast<Pic*>(picture), stream);
}

// ---- reading ----

bool FpiLoader::open_block(std::string& name)
{
    // A byte that opens no block is given back, because it already belongs to the layer section or
    // the image data that is read next. The name is left untouched in that case.
    if (stream->read_uint8() != '{') {
        stream->skip(-1);
        return false;
    }
    name = read_pstring();
    return true;
}

// Starts after the block's name and consumes the closing '}'. Only integer items are allowed: the
// value's size depends on the type, so another type cannot be read as one. Each name goes to take,
// and the callers here ignore names they don't know.
template <class F>
void FpiLoader::read_int_items(F take)
{
    for (int type = stream->read_uint8(); type != '}'; type = stream->read_uint8()) {
        const std::string name = read_pstring();
        require(type == 'i', "fpi.item_not_integer");
        // The cast brings back negative values: 0xFFFFFFFF becomes -1.
        take(name, std::int32_t(read_u32()));
    }
}

// Items may come in any order, and a repeated one overwrites the earlier value. Nothing is checked
// here; load_with does that once the block is closed.
void FpiLoader::read_fpi_header_items()
{
    read_int_items([this](const std::string& name, std::int32_t value) {
        if (name == "width")
            width = value;
        else if (name == "height")
            height = value;
        else if (name == "num_channel")
            channel_count = value;
        else if (name == "depth")
            depth = value;
        else if (name == "mode")
            color_mode = value;
    });
}

void FpiLoader::read_fpi_resource_items()
{
    static const char* const names[6] = {"xres_fix", "hres_unit", "width_unit", "yres_fix", "vres_unit",
        "height_unit"};
    // Writes into doc_, so create_document must have run before this.
    read_int_items([this](const std::string& name, std::int32_t value) {
        if (name == "active_layer_index") {
            current_layer_index = value;
            return;
        }
        for (int i = 0; i < 6; ++i)
            if (name == names[i])
                doc_->resolution_record[i] = value;
    });
}

// Called after the block's opening and name have been read, hence the starting depth of 1. Each
// nested layer block raises it to 2 and its '}' brings it back; the outer '}' makes it 0. An
// unknown type has to stop the load, as its length can't be known.
void FpiLoader::skip_fpi_block()
{
    int depth_left = 1;
    while (depth_left > 0) {
        const int type = stream->read_uint8();
        if (type == '}') {
            --depth_left;
        } else if (type == '{') {
            read_pstring();
            ++depth_left;
        } else if (type == 'i') {
            read_pstring();
            read_u32();
        } else if (type == 's') {
            read_pstring();
            read_pstring();
        } else {
            throw Exception("error", "fpi.item_type");
        }
    }
}

namespace {

Pic* load_with(FpiLoader& loader, c_read_stream* stream)
{
    const std::uint32_t start = timeGetTime();
    loader.form.set_caption("読み込み中");
    char magic[4];
    stream->read(magic, 4);
    if (std::memcmp(magic, fpi_magic, 4) != 0)
        throw Exception("error", "fpi.magic");
    std::string name;
    if (!loader.open_block(name) || name != "fpi_header")
        throw Exception("load error", "fpi.no_header");
    loader.read_fpi_header_items();
    // The PSD reader's limits, before a canvas of that size is made.
    if (loader.width < 1 || loader.width > max_pic_side || loader.height < 1 || loader.height > max_pic_side ||
        loader.depth != 8 || (loader.color_mode != 1 && loader.color_mode != 3) || loader.channel_count < 1 ||
        loader.channel_count > fpi_max_channels || (loader.color_mode == 3 && loader.channel_count < 3))
        throw Exception("error", "fpi.header_values");
    // Set ahead of create_document and the image data. Mode 1 is grey and may have a single
    // channel, while mode 3 needs three.
    loader.grey = loader.color_mode == 1;
    // The image data at the end needs at least a row count and a packet for
    // every 128 pixels of every row of every channel.
    const std::int64_t least = std::int64_t(loader.channel_count) * loader.height *
        (2 + 2 * ((std::int64_t(loader.width) + 127) / 128));
    if (stream->remaining() < least)
        throw Exception("error", "fpi.too_short_for_canvas");
    loader.create_document();
    bool has_layer_block = false;
    // Both blocks are optional, but a layer block is looked for only after resources. A block with
    // another name is an error.
    if (loader.open_block(name)) {
        if (name == "fpi_resources") {
            loader.read_fpi_resource_items();
            if (loader.open_block(name)) {
                if (name != "fpi_layers")
                    throw Exception("load error", "fpi.unknown_block");
                loader.skip_fpi_block();
                has_layer_block = true;
            }
        } else {
            throw Exception("load error", "fpi.no_resources");
        }
    }
    // Exactly one of the two layer forms is consumed, which leaves the stream at the image data.
    if (!has_layer_block)
        loader.read_layer_and_mask_section();
    loader.read_image_data();
    Pic* doc = loader.document();
    // Unlike the header's values, the index is not rejected when out of range. A document without
    // layers keeps no selection from here.
    if (loader.current_layer_index >= 0 && loader.current_layer_index < loader.layer_count)
        doc->set_current_layer(doc->layer_at(loader.current_layer_index));
    else if (doc->layer_count() > 0)
        doc->set_current_layer(doc->layer_at(0));
    OutputDebugStringA(("time:" + std::to_string(timeGetTime() - start)).c_str());
    return loader.release_document();
}

}  // namespace

Pic* load_fpi(TileMgr* mgr, c_read_stream* stream)
{
    FpiLoader loader(mgr, stream);
    return load_with(loader, stream);
}

Pic* load_fpi_with_progress(TileMgr* mgr, c_read_stream* stream, PsdForm& progress)
{
    FpiLoader loader(mgr, stream, progress);
    return load_with(loader, stream);
}

}  // namespace paint
