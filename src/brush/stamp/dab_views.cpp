#include "brush/stamp/dab_views.h"

namespace paint {

texture_plane_view brush_texture_plane(const c_brush& brush)
{
    (void)brush;
    return {};
}

}  // namespace paint
