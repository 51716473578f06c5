// The free-transform preview: the selected part of the current layer, copied
// into a private bitmap and shown rotated and scaled as the layer's floating
// object, without touching the layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/bitmap/bitmap.h"
#include "image/vector/vec_object.h"

namespace paint {

class Layer;
class Pic;

template <class T, int N>
class c_bitmap2;

// A bitmap of 4-byte pixels with a one-pixel border of transparent black
// around it; every byte starts at 0.
template <>
class c_bitmap2<unsigned char, 4> {
public:
    // Negative sizes raise "error"; a failed allocation std::bad_alloc.
    c_bitmap2(int width, int height);
    virtual ~c_bitmap2();
    c_bitmap2(const c_bitmap2&) = delete;
    c_bitmap2& operator=(const c_bitmap2&) = delete;

    // Pixel (x, y); (-1, -1) is the top-left border cell.
    unsigned char* pixel(int x, int y) const { return origin + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * 4; }

    unsigned char* buffer = nullptr;  // owned, (width + 2) x (height + 2) pixels
    unsigned char* origin = nullptr;  // pixel (0, 0)
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t length = 0;           // bytes in the buffer
    std::int32_t pixel_bytes = 4;
    std::int32_t stride = 0;          // (width + 2) x 4
};

// The preview object; says "ctor" and "dtor" on the debug channel.
class c_vec_object2 : public c_vec_object {
public:
    explicit c_vec_object2(Pic* doc);
    ~c_vec_object2() override;
};

class c_trans_object {
public:
    // Copies the current layer's tiles around the selection (widened to
    // tile edges) into the source, renders the preview at 30 degrees and
    // scale 1 and makes it the layer's floating object. The document needs
    // a current layer, else "error".
    explicit c_trans_object(Pic* doc);
    // Frees the source only; the preview belongs to whoever ends the
    // transform (it stays the layer's floating object until then).
    virtual ~c_trans_object() = default;
    c_trans_object(const c_trans_object&) = delete;
    c_trans_object& operator=(const c_trans_object&) = delete;

    // Stores the angle (radians), renders the preview again and hangs it on
    // the layer once more, which marks the tiles it covers.
    void set_angle(double radians);

    std::unique_ptr<c_bitmap2<unsigned char, 4>> source;
    c_vec_object2* preview = nullptr;
    // The selection's bounds widened to tile edges; right and bottom are
    // exclusive.
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    double angle = 0.5235987755982988;  // 30 degrees
    double scale = 1.0;
    Pic* doc;
    Layer* layer;
    c_bitmap_shift<unsigned char>* selection;
    std::int32_t last_x = 0;  // the pointer while the canvas drags
    std::int32_t last_y = 0;
};

// Renders every tile of the preview's grid.
void render_transform(c_trans_object* transform, ImageObject* preview);
// Renders preview tile (column, row) by inverse mapping: each pixel takes
// the nearest source pixel, or (255, 255, 255, 0) where it falls outside
// the source.
void render_transform_tile(c_trans_object* transform, ImageObject* preview, int column, int row);

}  // namespace paint
