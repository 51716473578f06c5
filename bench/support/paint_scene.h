// The scene the painting benchmarks share: a program folder of their own for
// the brush and colour managers' settings, the two managers, and a document
// of layers whose tiles hold pixels in a band of rows around a stroke.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_mgr.h"
#include "platform/core/program_folder.h"

namespace paint::bench {

// A program folder under the temporary folder (NAME_PROCESS, so that runs
// side by side, of one benchmark or of several, never share one), with its
// config folder unless told otherwise, made for one benchmark and removed
// with everything in it at the end.
class program_folder {
public:
    explicit program_folder(const std::string& name, bool with_config = true)
        : path_((std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))).string())
    {
        std::filesystem::create_directories(with_config ? path_ + "/config" : path_);
        platform::set_program_folder(path_.c_str());
    }
    const std::string& path() const { return path_; }
    ~program_folder()
    {
        platform::set_program_folder("");
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    program_folder(const program_folder&) = delete;
    program_folder& operator=(const program_folder&) = delete;

private:
    std::string path_;
};

// The brush manager with its brushes read, and the colour manager drawing in
// the benchmarks' blue. Both are the program's current ones while they live.
struct paint_managers {
    paint_managers()
    {
        brushes.init();
        colours.set_select_rgb(RGB(30, 60, 200));
    }

    c_brush_mgr brushes;
    ColorMgr colours;
};

// Fills every tile of the tile rows within 320 pixels of centre_y with a
// half-transparent colour of its own per layer index.
inline void fill_band(TileMgr& mgr, Layer* layer, int index, int centre_y)
{
    const int first_row = (centre_y - 320) / tile_edge;
    const int last_row = (centre_y + 320) / tile_edge;
    for (int row = first_row; row <= last_row; ++row)
        for (int column = 0; column < layer->image->base->columns; ++column) {
            auto* tile = layer->image->base->tile_at(column, row);
            mgr.alloc(tile);
            t_tile_w<64, 4> w(tile);
            for (int i = 0; i < tile_pixel_count; ++i) {
                unsigned char* p = w.pixels + i * 4;
                p[0] = static_cast<unsigned char>(40 * index);
                p[1] = static_cast<unsigned char>(200 - 30 * index);
                p[2] = static_cast<unsigned char>(i & 0xFF);
                p[3] = 160;
            }
        }
}

// A width x height document of layer_count layers, each with its band of
// pixels around centre_y, painting on the third layer from the bottom.
inline std::unique_ptr<Pic> banded_document(TileMgr& mgr, int width, int height, int layer_count, int centre_y)
{
    auto doc = std::make_unique<Pic>(&mgr, width, height);
    for (int i = 0; i < layer_count; ++i) {
        auto* layer = new Layer(doc.get());
        doc->layers->insert(i, layer);
        fill_band(mgr, layer, i, centre_y);
    }
    doc->set_current_layer(doc->layer_at(2));
    return doc;
}

}  // namespace paint::bench
