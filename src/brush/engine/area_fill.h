// The fills' entry into the engine's textured area fill: a whole 8-bit mask
// filled over a rectangle with the stroke kernel. The bucket and wand fills
// and the selection fill use it.
#pragma once

#include "brush/stamp/dab_views.h"
#include "image/bitmap/bitmap.h"
#include "platform/core/ansi_string.h"

namespace paint {

class BrushEngine;

// Nothing for a null engine.
void fill_mask_textured(BrushEngine* engine, c_bitmap<unsigned char>& mask, int left, int top, int right,
                        int bottom, int value, const texture_plane_view& texture);

// A step of a fill named to the status sink for as long as the scope lives.
class c_status_puts {
public:
    explicit c_status_puts(const AnsiString& text);
    c_status_puts(const c_status_puts&) = delete;
    c_status_puts& operator=(const c_status_puts&) = delete;
};

}  // namespace paint
