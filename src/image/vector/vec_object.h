// The image object that holds one vector stroke's pixels on its layer, or a
// filled shape's pixels with the shape's outline.
#pragma once

#include "image/object/image_object.h"

namespace paint {

class SubPath;

class c_vec_object : public ImageObject {
public:
    explicit c_vec_object(Pic* doc) : ImageObject(doc) {}
    // Deletes the outline, then the object.
    ~c_vec_object() override;

    SubPath* outline = nullptr;  // owned; null for a brush stroke's object
};

}  // namespace paint
