// What the blit utilities need of a 24-bit DIB section: header, bits, the
// bitmap handle a memory context can select, width and height.
// TODO: the program's DIB wrapper (c_dib24) is being written in foundation;
// once it is here, overloads taking it fill one of these.
#pragma once

#include "platform/gdi/gdi_object.h"

namespace sgui {

struct dib_ref {
    const BITMAPINFO* info = nullptr;
    const void* bits = nullptr;
    HBITMAP handle = nullptr;
    int width = 0;
    int height = 0;
};

}  // namespace sgui
