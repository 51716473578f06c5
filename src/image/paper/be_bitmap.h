// The paint work buffer's cell bitmap: 12-byte cells with a one-cell border
// all round, so brush code may touch column -1 and width, row -1 and height
// without a test. The rows lie one after the other in one reserved block of
// address space whose pages take memory only when first written, so a large
// canvas costs memory only where it is painted; rows no longer needed can be
// handed back. A paper's block outlives it: the next paper takes it over
// with the pages it held, cleared.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/paper/paper_cell.h"

namespace paint {

// The memory a paper that goes leaves to the next one, as bytes of held
// pages: the whole paper of a 4000 x 4000 picture (about 190 MB).
constexpr std::size_t kept_paper_bytes = std::size_t(256) << 20;

class be_bitmap {
public:
    // Cells (x, y) for x in -1..width and y in -1..height, all zero until
    // written. Negative sizes raise "error"; a failed reservation
    // std::bad_alloc.
    be_bitmap(int width, int height);
    virtual ~be_bitmap();
    be_bitmap(const be_bitmap&) = delete;
    be_bitmap& operator=(const be_bitmap&) = delete;

    paper_cell* row(int y) const { return rows[y]; }
    paper_cell& at(int x, int y) const { return rows[y][x]; }

    // Hands the memory of rows first .. first + count - 1 (border rows -1 and
    // height included) back to the system, apart from the pages they share
    // with rows outside the range. The cells given back read as zero
    // afterwards; the others keep their values. Returns the bytes given back.
    std::size_t release_rows(int first, int count);

    paper_cell** allocations = nullptr;  // height + 2 rows, each with its border cells
    paper_cell** row_starts = nullptr;   // each row + one cell
    paper_cell** rows = nullptr;         // row_starts + 1: rows[-1] is the top border
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t row_count = 0;      // height + 2
    std::int32_t cells_per_row = 0;  // width + 2

private:
    paper_cell* block_ = nullptr;  // every row, reserved
    std::size_t block_bytes_ = 0;
};

}  // namespace paint
