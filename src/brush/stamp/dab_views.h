// What the stamp and colour buffers read of a document, as plain views: the
// selection mask with its margins, a brush texture's 8-bit plane and the
// paper's cells. The document fills them; tests and benchmarks make them
// from small arrays.
#pragma once

#include <cstdint>
#include <vector>

#include "image/paper/paper_cell.h"

namespace paint {

class c_brush;

// The document's selection mask seen from the canvas: pixel (0, 0) at
// origin, rows stride bytes apart. Only [left, right) x [top, bottom) lies in
// the mask (it has margins around the canvas); anything beyond reads 0.
struct selection_view {
    const std::uint8_t* origin = nullptr;
    int stride = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    std::uint8_t at(int x, int y) const
    {
        if (!origin || x < left || x >= right || y < top || y >= bottom)
            return 0;
        return origin[static_cast<std::intptr_t>(y) * stride + x];
    }
};

// An 8-bit texture plane; empty (null data) when the brush has no texture
// or its planes are not loaded.
struct texture_plane_view {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    bool empty() const { return !data || width <= 0 || height <= 0; }
    const std::uint8_t* row(int y) const { return data + static_cast<std::intptr_t>(y) * stride; }
};

// The picture a dab is stamped on, as far as the stamp needs it.
struct stamp_picture {
    int width = 0;
    int height = 0;
    selection_view selection;
    // Tool id of the picture's open edit (2 brush, 3 eraser, ...), 0 when
    // none is open.
    int edit_tool_id = 0;
};

// The paper's cells, row by row: rows[y] points at cell (0, y) (the
// document's paper keeps each row in its own block, with a border cell on
// either side and a border row above and below). stride is the number of
// cells of a row that may be touched (the canvas rounded up to whole tiles),
// width and height the picture's size (the cells the pickup may read).
struct paper_view {
    paper_cell* const* rows = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return rows == nullptr; }
    paper_cell& at(int x, int y) const { return rows[y][x]; }
};

// Row pointers over cells laid out in one block, rows stride cells apart
// (tests and benchmarks paint on such blocks).
std::vector<paper_cell*> contiguous_paper_rows(paper_cell* origin, int stride, int row_count);

// The plane of the brush's texture that painting uses (the inverted plane
// when parameter 30 is 0, the plain one otherwise).
// Empty without a texture or before its planes are loaded.
texture_plane_view brush_texture_plane(const c_brush& brush);

}  // namespace paint
