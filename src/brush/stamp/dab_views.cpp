/*
 * Builds views that borrow a dab's inputs without copying pixels: paper row pointers and the
 * brush's texture plane.
 */
#include "brush/stamp/dab_views.h"

#include <algorithm>

#include "brush/brush.h"
#include "brush/sources/tip_sources.h"

namespace paint {

std::vector<paper_cell*> contiguous_paper_rows(paper_cell* origin, int stride, int row_count)
{
    // A negative count would wrap to a huge size, so it becomes zero rows.
    std::vector<paper_cell*> rows(static_cast<std::size_t>(std::max(0, row_count)));
    // Stride counts cells, not bytes: stride 100 puts row 2 at origin + 200.
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = origin + y * static_cast<std::size_t>(stride);
    return rows;
}

texture_plane_view brush_texture_plane(const c_brush& brush)
{
    if (!brush.texture)
        return {};
    return brush.iparam(bp_texture_plane) == 0 ? brush.texture->inverted_plane : brush.texture->plane;
}

}  // namespace paint
