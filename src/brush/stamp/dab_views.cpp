#include "brush/stamp/dab_views.h"

#include "brush/brush.h"
#include "brush/sources/tip_sources.h"

namespace paint {

namespace {
constexpr int param_texture_plain = 30;
}  // namespace

texture_plane_view brush_texture_plane(const c_brush& brush)
{
    if (!brush.texture)
        return {};
    return brush.iparam(param_texture_plain) == 0 ? brush.texture->inverted_plane : brush.texture->plane;
}

}  // namespace paint
