// The paint work buffer's cell bitmap: 12-byte cells with a one-cell border
// all round, so brush code may touch column -1 and width, row -1 and height
// without a test. Each row is its own heap block.
#pragma once

#include <cstdint>

#include "image/paper_cell.h"

namespace paint {

class be_bitmap {
public:
    // Cells (x, y) for x in -1..width and y in -1..height; not cleared.
    // Negative sizes raise "error"; a failed allocation std::bad_alloc.
    be_bitmap(int width, int height);
    virtual ~be_bitmap();
    be_bitmap(const be_bitmap&) = delete;
    be_bitmap& operator=(const be_bitmap&) = delete;

    paper_cell* row(int y) const { return rows[y]; }
    paper_cell& at(int x, int y) const { return rows[y][x]; }

    paper_cell** allocations = nullptr;  // height + 2 row blocks
    paper_cell** row_starts = nullptr;   // each block + one cell
    paper_cell** rows = nullptr;         // row_starts + 1: rows[-1] is the top border
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t row_count = 0;      // height + 2
    std::int32_t cells_per_row = 0;  // width + 2
};

}  // namespace paint
