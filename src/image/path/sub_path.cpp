#include "image/path/sub_path.h"

#include <algorithm>
#include <cmath>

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

void SubPath::set_ellipse(Pos2d a, Pos2d b)
{
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The cubic that best follows a quarter circle puts its controls at
    // 4 (sqrt 2 - 1) / 3 of the half axis.
    const double k = 2 * (std::sqrt(2.0) - 1) / 3;
    const double dx = (x1 - x0) * k, dy = (y1 - y0) * k;
    const Pos2d nodes[5][3] = {
        {{cx, y0}, {cx + dx, y0}, {cx - dx, y0}},
        {{x0, cy}, {x0, cy - dy}, {x0, cy + dy}},
        {{cx, y1}, {cx - dx, y1}, {cx + dx, y1}},
        {{x1, cy}, {x1, cy + dy}, {x1, cy - dy}},
        {{cx, y0}, {cx + dx, y0}, {cx - dx, y0}},
    };
    clear_items();
    for (const auto& n : nodes) {
        auto item = std::make_unique<c_path_item>();
        item->anchor = n[0];
        item->in = n[1];
        item->out = n[2];
        item->pressure = 4095;
        item->width = 2.0;
        items.push_back(std::move(item));
    }
}

void delete_sub_path(SubPath* sub_path) { delete sub_path; }

}  // namespace paint
