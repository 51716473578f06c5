#include "image/vector/vec_object.h"

#include "image/path/sub_path.h"

namespace paint {

c_vec_object::~c_vec_object() { delete_sub_path(outline); }

}  // namespace paint
