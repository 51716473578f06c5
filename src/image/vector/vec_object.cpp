/*
 * Defines the destructor where SubPath is complete, so that outline can be deleted.
 */
#include "image/vector/vec_object.h"

#include "image/path/sub_path.h"

namespace paint {

c_vec_object::c_vec_object(Pic* doc) : ImageObject(doc) {}

c_vec_object::~c_vec_object() = default;

}  // namespace paint
