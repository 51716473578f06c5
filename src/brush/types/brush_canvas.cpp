#include "brush/types/brush_canvas.h"

#include <algorithm>
#include <cstring>

namespace paint {

paper_cell* c_brush_canvas::tile_copy(int column, int row) const
{
    if (column < 0 || row < 0 || column >= tile_columns() || row >= tile_rows())
        return nullptr;
    auto index = static_cast<std::size_t>(row * tile_columns() + column);
    return index < tile_copies.size() ? tile_copies[index].get() : nullptr;
}

void c_brush_canvas::save_tile_copy(int column, int row)
{
    if (column < 0 || row < 0 || column >= tile_columns() || row >= tile_rows() || !paper.origin)
        return;
    auto count = static_cast<std::size_t>(tile_columns() * tile_rows());
    if (tile_copies.size() != count)
        tile_copies.resize(count);
    auto& slot = tile_copies[static_cast<std::size_t>(row * tile_columns() + column)];
    if (slot)
        return;
    slot = std::make_unique<paper_cell[]>(tile_size * tile_size);
    for (int y = 0; y < tile_size; ++y)
        std::memcpy(slot.get() + y * tile_size, &paper.at(column * tile_size, row * tile_size + y),
                    sizeof(paper_cell) * tile_size);
}

void c_brush_canvas::restore_tile_copies()
{
    int columns = tile_columns();
    for (std::size_t i = 0; i < tile_copies.size(); ++i) {
        if (!tile_copies[i])
            continue;
        int column = static_cast<int>(i) % columns;
        int row = static_cast<int>(i) / columns;
        prepare_rect(column * tile_size, row * tile_size, tile_size, tile_size);
        for (int y = 0; y < tile_size; ++y)
            std::memcpy(&paper.at(column * tile_size, row * tile_size + y), tile_copies[i].get() + y * tile_size,
                        sizeof(paper_cell) * tile_size);
        tile_copies[i].reset();
    }
}

bool c_brush_canvas::has_tile_copies() const
{
    return std::any_of(tile_copies.begin(), tile_copies.end(), [](const auto& p) { return p != nullptr; });
}

}  // namespace paint
