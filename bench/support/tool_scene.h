// The scene of the painting tools' benchmarks: a patterned picture with one
// empty layer (a raster or a vector one) in a 1920 x 1080 canvas window, the
// brush and colour managers with the tools' brushes, settings in a program
// folder of the benchmark's own, and the brush engine.
#pragma once

#include <memory>

#include "bench/support/canvas_host.h"
#include "bench/support/paint_scene.h"
#include "brush/brush_mgr.h"
#include "brush/engine/brush_engine.h"
#include "image/layer/layer.h"
#include "tools/ctools.h"
#include "tools/tool_data.h"

namespace paint::bench {

struct tool_scene {
    tile_services& services = installed_services();
    program_folder folder;
    paint_managers managers;
    BrushEngine engine;
    std::unique_ptr<Pic> pic;
    c_tool_data tool_state;
    Layer* layer = nullptr;
    std::unique_ptr<canvas_host> host;

    // A w x h picture shown at zoom around its centre; settings under the
    // temporary folder folder_name.
    tool_scene(const char* folder_name, int w, int h, double zoom, bool vector_layer = false)
        : folder(folder_name), pic(patterned_picture(w, h))
    {
        tool_data = &tool_state;
        managers.brushes.create_tool_brushes();
        layer = new Layer(pic.get());
        if (vector_layer)
            layer->vector_flag = layer->vector_mark = 1;
        pic->layers->insert(0, layer);
        pic->set_current_layer(layer);
        pic->rebuild_tree();
        host = std::make_unique<canvas_host>(pic.get(), 1920, 1080);
        host->view->set_view(w / 2.0, h / 2.0, zoom, 0);
    }
    tool_scene(const tool_scene&) = delete;
    tool_scene& operator=(const tool_scene&) = delete;

    CanvasView& view() { return *host->view; }
    c_ctools& tools() { return *host->view->tools; }
};

}  // namespace paint::bench
