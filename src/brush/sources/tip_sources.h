// The tip and texture sources the brush manager finds in the program's
// "brush_bitmap" and "texture" folders. Brushes refer to them by file name
// (without extension) and folder ("/" for the top folder). A source reads its
// image only when first needed and keeps it until it goes; its thumbnail for
// the pickers is cached as an image file under "config", so later starts
// need not decode every image again.
//
// An image file that has gone, or that cannot be decoded, counts as missing:
// no tip, no planes, no thumbnail.
#pragma once

#include <memory>

#include "brush/stamp/dab_views.h"
#include "brush/tip/brush_bitmap.h"
#include "foundation/dib.h"
#include "image/bitmap/bitmap.h"
#include "platform/core/ansi_string.h"

namespace paint {

// Edge of a tip thumbnail and of a texture thumbnail (also the edge of an
// item of the texture picker).
constexpr int tip_thumbnail_size = 32;
constexpr int texture_thumbnail_size = 48;

class BrushBitmapSource {
public:
    BrushBitmapSource() = default;
    virtual ~BrushBitmapSource();
    BrushBitmapSource(const BrushBitmapSource&) = delete;
    BrushBitmapSource& operator=(const BrushBitmapSource&) = delete;

    // Reads the image, fitted to the maximum brush size (load_dib24_fit),
    // and builds the tip from it, replacing the previous one. Nothing when
    // the file is missing or cannot be decoded.
    void load_tip();
    // The 32 x 32 thumbnail, made on first use: from a cache file newer
    // than the image, else from the image (which also reloads the tip),
    // written to the cache. Null when neither can be read.
    c_dib24* get_thumbnail();
    // "config/bitmap_thumbnail/" + folder + "/" under the program folder,
    // and the cache file there (the image's file name with its extension).
    AnsiString thumbnail_folder() const;
    AnsiString thumbnail_path() const;

    AnsiString name;    // file name without extension
    AnsiString path;    // full path of the image file
    AnsiString folder;  // "/" or the sub-folder's name
    std::unique_ptr<BrushBitmap> tip;  // null until loaded
    std::unique_ptr<c_dib24> thumbnail;

private:
    // Makes fresh the tip; an engine drawing from the old tip draws from
    // the new one from now on.
    void replace_tip(std::unique_ptr<BrushBitmap> fresh);
};

class c_texture_bitmap {
public:
    c_texture_bitmap() = default;
    virtual ~c_texture_bitmap();
    c_texture_bitmap(const c_texture_bitmap&) = delete;
    c_texture_bitmap& operator=(const c_texture_bitmap&) = delete;

    // Reads the image at its own size into the two planes, sets the masks
    // and the power-of-two flag, and makes and caches the thumbnail when
    // there is none yet. Nothing when the file is missing or undecodable.
    void load_planes();
    bool loaded() const { return negative_plane != nullptr; }
    // The 48 x 48 thumbnail: from a cache file newer than the image, else
    // through load_planes. Null when the image cannot be read.
    c_dib24* get_thumbnail();
    AnsiString thumbnail_folder() const;  // under "config/texture_thumbnail/"
    AnsiString thumbnail_path() const;

    AnsiString name;
    AnsiString path;
    AnsiString folder;
    int width_mask = 0;
    int height_mask = 0;
    unsigned char power_of_two = 1;  // both sides are powers of two
    // 255 minus the image's first (blue) byte of each pixel, and that byte.
    std::unique_ptr<c_bitmap<unsigned char>> negative_plane;
    std::unique_ptr<c_bitmap<unsigned char>> positive_plane;
    std::unique_ptr<c_dib24> thumbnail;
    // The planes as painting reads them: plane the positive one,
    // inverted_plane the negative one; empty until loaded.
    texture_plane_view plane;
    texture_plane_view inverted_plane;
};

// The smallest power of two p >= n among 1, 2, 4 .. 16384, minus one; 0 when
// n > 16384.
int pow2_mask(int n);

// Loads the source's tip when it is not loaded and, when a brush engine
// exists, hands it to the engine as the source of all tips. Nothing for null.
void hand_tip_to_engine(BrushBitmapSource* source);

// A new 48 x 48 image showing the image's top-left corner, repeated across
// and down where the image is smaller.
std::unique_ptr<c_dib24> tile_thumbnail(const c_dib24& image);

}  // namespace paint
