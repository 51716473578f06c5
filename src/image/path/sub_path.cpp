#include "image/path/sub_path.h"

namespace paint {

void SubPath::clear_items() { items.clear(); }

std::unique_ptr<SubPath> SubPath::clone() const
{
    auto copy = std::make_unique<SubPath>();
    copy->flag = flag;
    for (const c_path_item* item : items)
        copy->items.push_back(std::make_unique<c_path_item>(*item));
    return copy;
}

void delete_sub_path(SubPath* sub_path) { delete sub_path; }

}  // namespace paint
