// One 32-bit value per tile of a grid. Its users give the value its meaning
// (saved-tile flags, change counters, non-empty flags).
#pragma once

#include <cstdint>

namespace paint {

class TileProp {
public:
    // Every value starts at 0. Negative sizes raise "error".
    TileProp(int columns, int rows);
    TileProp(const TileProp&) = delete;
    TileProp& operator=(const TileProp&) = delete;
    ~TileProp();

    // Unchecked: callers stay inside the grid.
    std::int32_t get(int column, int row) const { return values[row * columns + column]; }
    void set(int column, int row, std::int32_t value) { values[row * columns + column] = value; }
    void fill(std::int32_t value);

    std::int32_t columns;
    std::int32_t rows;
    std::int32_t* values;
};

}  // namespace paint
