// The legacy layered format (".fp"), read only: a PSD file whose layer
// information carries each layer's pixels, or its vector strokes, in a
// native block instead of PSD channel data. Only layer masks still come as
// channel data, after the native blocks. Vector layers are drawn again
// from their strokes once the file is read; their strokes carry no colour
// and are drawn in black.
#pragma once

#include "formats/psd_loader.h"

namespace paint {

class c_pen_points;

class c_fp_loader : public PsdLoader {
public:
    using PsdLoader::PsdLoader;

    void read_layer_info() override;
    // Converts only the mask: the native block has filled the tiles.
    void build_layer(psd_layer_record& record) override;
    void read_native_layer_block(Layer* layer);
    void read_legacy_stroke(c_pen_points* stroke);

private:
    void read_native_tile(Layer* layer, int column, int row);
    std::vector<unsigned char> packed_tile_;
};

Pic* load_legacy_fp(TileMgr* mgr, c_read_stream* stream);
// The same, reporting into a progress window the caller keeps.
Pic* load_legacy_fp_with_progress(TileMgr* mgr, c_read_stream* stream, PsdForm& progress);

}  // namespace paint
