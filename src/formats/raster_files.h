// BMP, JPEG and PNG documents through the imaging kit: opening a file as a
// one-layer document, saving the composite (as it is or resized), saving
// one layer with its transparency, resizing a layer into a document of
// another size, and the copies between kit images and tiles.
#pragma once

#include <memory>

#include "platform/core/ansi_string.h"
#include "platform/core/win_types.h"
#include "platform/imaging/cx_image.h"

namespace paint {

class CPicture;
class Layer;
class Pic;
class TileMgr;
class Tiles;

// One kit image, rows counted from the top.
class cx_image {
public:
    cx_image();
    // bits_per_pixel 32 gives a 24-bit image with an alpha plane.
    cx_image(int width, int height, int bits_per_pixel);
    virtual ~cx_image();
    cx_image(const cx_image&) = delete;
    cx_image& operator=(const cx_image&) = delete;

    // Blue, green, red of pixel (x, y).
    BYTE* pixel_ptr(int x, int y);
    // The alpha byte of (x, y); null without an alpha plane.
    BYTE* alpha_ptr(int x, int y);
    bool has_alpha() const { return alpha_step != 0; }
    // By the lower-cased extension: ".jpg"/".jpeg", ".png", ".bmp"; any
    // other loads and saves nothing (false).
    bool load(const AnsiString& path);
    bool save(const AnsiString& path) const;
    bool resample(int new_width, int new_height, cx_image& target) const;
    bool resample2(int new_width, int new_height, cx_image& target) const;
    int force_24bit();

    std::unique_ptr<CxImage> image;
    int width = 0, height = 0, stride = 0;
    int bytes_per_pixel = 3;
    int alpha_step = 0;
    int pixel_step = 3;

private:
    void take_fields();
};

// A new one-layer document ("layer1") from the file; null when the file
// does not exist. A file that cannot be decoded raises "error".
Pic* open_raster_image(const AnsiString& path);
// The composite by extension; the kit's success, 0 for a null picture or
// another extension.
int save_raster_image(const AnsiString& path, CPicture* picture);
int save_raster_image_scaled(const AnsiString& path, CPicture* picture, int width, int height);
// One layer's own pixels with their transparency (PNG keeps it).
int save_layer_image_rgba(const AnsiString& path, Pic* picture, Layer* layer);
// The source layer resized (averaging when shrinking) into the target
// layer of a document of another size.
void resample_layer_into(Pic* target, Layer* target_layer, Pic* source, Layer* source_layer);

// Copies between kit images and tile grids; every tile the area touches is
// visited, area clipped to both.
void copy_image_to_tiles(TileMgr* mgr, Tiles* tiles, int x, int y, int width, int height, cx_image& image,
    int source_x, int source_y);
void copy_tiles_to_image(cx_image& image, int x, int y, int width, int height, Tiles* tiles, int source_x,
    int source_y);
void copy_rgba_image_to_tiles(TileMgr* mgr, cx_image& image, int x, int y, int width, int height, Tiles* tiles,
    int source_x, int source_y);

}  // namespace paint
