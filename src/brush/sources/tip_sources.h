// The tip and texture sources the brush manager finds in the program's
// "brush_bitmap" and "texture" folders, as far as brushes refer to them: by
// file name (without extension) and folder ("/" for the top folder).
//
// TODO: the images themselves (the source's tip and thumbnail, the texture's
// planes and thumbnail) and the folder scan come with the source loading.
#pragma once

#include <memory>

#include "brush/stamp/dab_views.h"
#include "brush/tip/brush_bitmap.h"
#include "platform/core/ansi_string.h"

namespace paint {

class BrushBitmapSource {
public:
    BrushBitmapSource() = default;
    virtual ~BrushBitmapSource();
    BrushBitmapSource(const BrushBitmapSource&) = delete;
    BrushBitmapSource& operator=(const BrushBitmapSource&) = delete;

    AnsiString name;    // file name without extension
    AnsiString path;    // full path of the image file
    AnsiString folder;  // "/" or the sub-folder's name
    std::unique_ptr<BrushBitmap> tip;  // null until loaded
};

class c_texture_bitmap {
public:
    c_texture_bitmap() = default;
    virtual ~c_texture_bitmap() = default;
    c_texture_bitmap(const c_texture_bitmap&) = delete;
    c_texture_bitmap& operator=(const c_texture_bitmap&) = delete;

    AnsiString name;
    AnsiString path;
    AnsiString folder;
    // The texture's 8-bit planes as painting reads them: the plain plane and
    // the inverted one; empty until the source is loaded (the loader owns
    // the pixels).
    texture_plane_view plane;
    texture_plane_view inverted_plane;
};

}  // namespace paint
