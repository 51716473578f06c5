#include "image/path/sub_path.h"

namespace paint {

SubPath::~SubPath() { clear_items(); }

void SubPath::clear_items()
{
    for (c_path_item* item : items)
        delete item;
    items.resize(0);
}

SubPath* SubPath::clone() const
{
    auto* copy = new SubPath;
    copy->flag = flag;
    for (const c_path_item* item : items)
        copy->items.push_back(new c_path_item(*item));
    return copy;
}

void delete_sub_path(SubPath* sub_path) { delete sub_path; }

}  // namespace paint
