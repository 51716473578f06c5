// The pixels of a copy or cut: a tile grid of the picture's size at offset
// (0, 0) with the copied pixels, the picture and the layer they came from.
// Whoever receives one owns it (the application keeps the last one).
#pragma once

#include "image/object/image_object.h"

namespace paint {

class ClipObject : public FloatObject {
public:
    // An empty clip of doc's size, copied from layer.
    ClipObject(Pic* doc, Layer* source) : FloatObject(doc) { layer = source; }
};

}  // namespace paint
