// What the format tests share: fake services with both tile managers, files
// in a temporary folder, and reading a PSD from bytes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/psd_loader.h"
#include "formats/psd_saver.h"
#include "foundation/streams/binary_stream.h"
#include "image/document/doc_fixture.h"
#include "platform/core/file_functions.h"
#include "support/temp_dir.h"

namespace formats_fixture {

class formats_test : public doc_fixture::doc_test {
protected:
    // Reads a PSD from its bytes; raises what the reader raises.
    std::unique_ptr<paint::Pic> load_bytes(const std::string& bytes)
    {
        const std::string path = dir.file("in.psd");
        platform::write_whole_file(path.c_str(), bytes);
        c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
        return std::unique_ptr<paint::Pic>(paint::load_psd(&app.mgr, &stream));
    }
    // Writes the document as PSD and returns the file's bytes.
    std::string save_bytes(paint::Pic* pic)
    {
        const std::string path = dir.file("out.psd");
        {
            c_write_stream stream(new TFileStream(path.c_str(), fmCreate));
            EXPECT_EQ(paint::save_psd(pic, &stream), 1);
            stream.flush();
        }
        std::string bytes;
        platform::read_whole_file(path.c_str(), bytes);
        return bytes;
    }
public:
    // The layer's pixel (blue, green, red, alpha packed as 0xAARRGGBB).
    static std::uint32_t argb(paint::Layer* layer, int x, int y)
    {
        unsigned char p[4];
        doc_fixture::tile_pixel(layer->base_tile(x / 64, y / 64), x % 64, y % 64, p);
        return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
    // The mask byte at (x, y): 255 where the tile has no data, which hides
    // nothing as 255 does.
    static int mask_at(paint::Layer* layer, int x, int y)
    {
        const paint::t_tile<64, 1>* tile = layer->mask->tiles->tile_at(x / 64, y / 64);
        paint::t_tile_r<64, 1> r(tile);
        return r.pixels ? r.pixels[(y % 64) * 64 + x % 64] : 255;
    }
    // Whether the mask tile under (x, y) holds data.
    static bool mask_tile_held(paint::Layer* layer, int x, int y)
    {
        return layer->mask->tiles->tile_at(x / 64, y / 64)->data != nullptr;
    }

protected:
    test::temp_dir dir;
};

}  // namespace formats_fixture
