// The image object that holds one vector stroke's pixels on its layer, or a
// filled shape's pixels with the shape's outline.
#pragma once

#include <memory>

#include "image/object/image_object.h"

namespace paint {

class SubPath;

class c_vec_object : public ImageObject {
public:
    explicit c_vec_object(Pic* doc);
    // Frees the outline, then the object.
    ~c_vec_object() override;

    std::unique_ptr<SubPath> outline;  // null for a brush stroke's object
};

}  // namespace paint
