/*
 * Ties a layer's lifetime to its script handle: the constructor stores the handle the services
 * return, and the destructor gives the same one back.
 */
#include "image/layer/clayer.h"

#include "foundation/dib.h"
#include "foundation/services.h"
#include "image/vector/pen_points.h"
#include "image/blend/blend_key.h"

namespace paint {

CLayer::CLayer() : blend_key(blend_normal)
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
