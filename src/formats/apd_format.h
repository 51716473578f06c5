// APD documents (".apd", magic "AZPDATA"): a little-endian header, a
// thumbnail, and per layer a fixed 35-byte header followed by the layer's
// whole-canvas image as one zlib stream (rows from the bottom up, blue,
// green, red, transparency). Folders, clipping, masks, alpha channels,
// strokes and the resolution are not stored.
//
// Layer images are inflated and deflated one tile row at a time, so neither
// side holds a whole-canvas buffer; the files are the same as if the image
// had been coded from one buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/psd_loader.h"
#include "formats/psd_saver.h"

namespace paint {

// The blend keys by APD index; indices 0 .. 14.
constexpr int apd_blend_count = 15;
extern const char* const apd_blend_keys[apd_blend_count];

// Writes a little-endian 32-bit length placeholder and, when it goes, the
// number of bytes written after it.
class c_save_len {
public:
    explicit c_save_len(c_write_stream* stream);
    ~c_save_len() noexcept(false);
    c_save_len(const c_save_len&) = delete;
    c_save_len& operator=(const c_save_len&) = delete;

private:
    c_write_stream* stream_;
    int position_;
};

class ApdLoader : public PsdLoader {
public:
    using PsdLoader::PsdLoader;

    void read_apd_header();
    void skip_apd_thumbnail();
    void read_apd_layers();
    void read_apd_layer(Layer* layer);

    int layer_header_size = 35;

private:
    // Walks the thumbnail and every layer's header from the current
    // position and back: each layer's stream must hold at least least bytes.
    void require_layer_streams(std::int64_t least);
    // Inflates the layer's stream of length bytes straight into its tiles,
    // one tile row at a time from the bottom; the stream must give exactly
    // width x height x 4 bytes.
    void inflate_layer_image(Layer* layer, std::int64_t length);
    // Puts one band of rows (top-down, width x 4 bytes each) into the layer's
    // tile row; tiles left fully transparent give their buffers back.
    void store_band(Layer* layer, int tile_row, const std::vector<unsigned char>& band);
};

class ApdSaver : public PsdSaver {
public:
    using PsdSaver::PsdSaver;

    void write_apd_header();
    void write_apd_thumbnail();
    void write_apd_layers();
    void write_apd_layer(Layer* layer);
    static int apd_blend_index(const Layer* layer);
    // Rows [top, bottom) of the layer's base tiles into a band of width x 4
    // bytes per row, in file order (the lowest row first); a tile without
    // data gives zeros.
    void copy_layer_to_image(Layer* layer, int top, int bottom, std::vector<unsigned char>& band);
};

// The thumbnail's size: both sides halved while both are above 180.
void apd_thumbnail_size(int width, int height, int& w, int& h);

// Inflates in[0 .. in_size) into out[0 .. out_size); true when the stream
// ended exactly there.
bool inflate_buffer(unsigned char* out, std::size_t out_size, const unsigned char* in, std::size_t in_size);
// Deflates data at the default level and writes it in 10000-byte pieces.
void deflate_to_stream(c_write_stream* stream, const unsigned char* data, std::size_t size);

Pic* load_apd(TileMgr* mgr, c_read_stream* stream);
// The same, reporting into a progress window the caller keeps.
Pic* load_apd_with_progress(TileMgr* mgr, c_read_stream* stream, PsdForm& progress);
int save_apd(Pic* doc, c_write_stream* stream);
int save_apd_cpicture(CPicture* picture, c_write_stream* stream);

}  // namespace paint
