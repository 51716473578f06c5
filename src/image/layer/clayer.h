// The layer as scripts and panels see it: its properties (name, kind,
// visibility, opacity, blend key, clipping, protection), its thumbnail and
// its vector strokes. paint::Layer is the one implementation.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ptrvector.h"
#include "image/tiles/tile.h"
#include "platform/core/ansi_string.h"

class c_dib24;

namespace paint {

class Pic;
class c_blend_func_data;
class c_pen_points;
class c_vec_object;
class ImageObject;

// Layer kinds: the values of the PSD section divider, stored unchanged.
enum layer_kind : std::int32_t {
    layer_kind_layer = 0,
    layer_kind_open_folder = 1,
    layer_kind_closed_folder = 2,
    layer_kind_folder_end = 3,
};

// A pixel as the layer queries give it.
struct layer_pixel {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
    bool operator==(const layer_pixel&) const = default;
};

class CLayer {
public:
    // Registers the layer in the application's script handle table (when
    // there is an application).
    CLayer();
    // Marks the script handle entry dead.
    virtual ~CLayer();
    CLayer(const CLayer&) = delete;
    CLayer& operator=(const CLayer&) = delete;

    // Removes an image object from the layer; returns the document.
    virtual Pic* detach_object(ImageObject* object) = 0;
    // A new vector object holding the layer's base pixels, attached.
    virtual c_vec_object* new_vec_object() = 0;
    virtual Pic* picture() = 0;
    // The pixel at picture position (x, y).
    virtual layer_pixel pixel_at(int x, int y) = 0;
    // The tile record of the base grid; null outside it.
    virtual t_tile<64, 4>* base_tile(int column, int row) = 0;
    // For reading: the display grid's record when it holds a buffer, else
    // the base grid's record; null where neither grid has records.
    virtual t_tile<64, 4>* display_tile(int column, int row) = 0;
    virtual bool is_open_folder() { return false; }
    virtual bool is_folder() { return false; }
    virtual bool is_folder_end() { return false; }

    // Whether the stroke is in this layer's stroke list; false for a null
    // layer.
    static bool has_stroke(const CLayer* layer, const c_pen_points* stroke);

    std::int32_t script_handle = -1;
    std::uint8_t vector_flag = 0;  // a vector layer: its content is its strokes
    std::uint8_t vector_mark = 0;
    AnsiString name;
    std::int32_t kind = layer_kind_layer;
    std::uint8_t clipping = 0;
    std::int32_t depth = 0;     // written by every tree build
    std::uint8_t visible = 1;
    std::uint8_t listed = 1;    // written by every tree build
    std::uint8_t protect = 0;   // transparency protection
    std::uint8_t opacity = 255;
    std::uint8_t pass_through = 0;  // 1 exactly when the blend key is "pass"
    std::int32_t blend_key;         // "norm" at construction
    c_blend_func_data* blend_func = nullptr;  // a plug-in's function, not owned
    // Layers that hold nothing share one white thumbnail of their size; a
    // layer draws only into a thumbnail of its own.
    std::shared_ptr<c_dib24> thumbnail;
    owned_ptrvector<c_pen_points> strokes;
};

}  // namespace paint
