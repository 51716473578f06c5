/*
 * Deletes the path's nodes through their virtual destructor, then empties the list.
 */
#include "image/vector/vec_path.h"

namespace vec {

Path::~Path()
{
    for (c_path_item* item : items)
        delete item;
    items.resize(0);
}

}  // namespace vec
