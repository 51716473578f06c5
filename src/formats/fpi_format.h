// The single-image format (".fpi", magic "FPI0"): a tagged header of named
// integer and string items in nested blocks, followed by image data in the
// PSD layout (the composite's red, green and blue and the alpha channels).
//
// Encoding, big-endian: '{' and a short string open a block, '}' closes
// it; 'i', a short name and a signed 32-bit value is an integer item; 's',
// a short name and a short string is a string item. A short string is a
// length byte and that many bytes.
//
// The writer puts a block of layer properties ("fpi_layers") between the
// resources and the image data; the reader reads past it. A file whose
// header is followed by PSD structures instead has them read as PSD.
#pragma once

#include <string>

#include "formats/psd_loader.h"
#include "formats/psd_saver.h"
#include "image/document/pic.h"

namespace paint {

class FpiSaver : public PsdSaver {
public:
    using PsdSaver::PsdSaver;

    // A block's scope: opens it on construction, closes it when it goes.
    class Struct {
    public:
        Struct(FpiSaver* saver, const char* name) : saver_(saver) { saver_->write_block_open(name); }
        ~Struct() noexcept(false)
        {
            if (!std::uncaught_exceptions())
                saver_->write_block_close();
        }
        Struct(const Struct&) = delete;
        Struct& operator=(const Struct&) = delete;

    private:
        FpiSaver* saver_;
    };

    void write_block_open(const char* name);
    void write_block_close();
    void write_int_item(const char* name, std::int32_t value);
    void write_string_item(const char* name, const AnsiString& value);
    void write_fpi_header();
    void write_fpi_resources();
    void write_fpi_layers();
    void write_fpi_layer(Layer* layer);
};

class FpiLoader : public PsdLoader {
public:
    using PsdLoader::PsdLoader;

    // Items up to the block's '}': only integer items are allowed.
    void read_fpi_header_items();
    void read_fpi_resource_items();
    // Reads past a block whose name was read, nested blocks included.
    void skip_fpi_block();
    // The document of the header's size.
    void create_document() { doc_ = std::make_unique<Pic>(tile_mgr, width, height); }
    // Whether a block opens here, and its name; the byte is given back when
    // it does not.
    bool open_block(std::string& name);

private:
    // Reads the integer items of a block; calls take(name, value) for each.
    template <class F>
    void read_int_items(F take);
};

Pic* load_fpi(TileMgr* mgr, c_read_stream* stream);
// The same, reporting into a progress window the caller keeps.
Pic* load_fpi_with_progress(TileMgr* mgr, c_read_stream* stream, PsdForm& progress);
int save_fpi(Pic* doc, c_write_stream* stream);
int save_fpi_cpicture(CPicture* picture, c_write_stream* stream);

}  // namespace paint
