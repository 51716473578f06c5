#include "image/layer/clayer.h"

#include "foundation/services.h"

namespace paint {

namespace {
// "norm": the four characters in memory order, first in the lowest byte.
constexpr std::int32_t normal_key = 'n' | 'o' << 8 | 'r' << 16 | 'm' << 24;
}  // namespace

CLayer::CLayer() : blend_key(normal_key)
{
    script_handle = services().register_layer_handle(this);
}

CLayer::~CLayer()
{
    services().release_layer_handle(this, script_handle);
}

bool CLayer::has_stroke(const CLayer* layer, const c_pen_points* stroke)
{
    return layer && layer->strokes.contains(stroke);
}

}  // namespace paint
