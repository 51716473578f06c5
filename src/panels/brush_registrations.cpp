/*
 * Registers, by control id, the functions that create the brush parameter and image controls, and
 * installs the lookup of parameter names.
 */
#include "panels/brush_image_choosers.h"
#include "panels/brush_param_controls.h"
#include "panels/register_panels.h"
#include "ui/panel_control_ids.h"
#include "ui/side_panels.h"

namespace paint {

void register_brush_param_controls()
{
    for (int ctrl_id = ctrl::first_brush_param; ctrl_id <= ctrl::last_brush_param; ++ctrl_id)
        register_control_creator(ctrl_id,
                                 [ctrl_id] { return create_brush_param_control(ctrl_id - ctrl::first_brush_param); });
    register_control_creator(ctrl::brush_bitmap, [] { return new TBrushBitmapSelect(nullptr); });
    register_control_creator(ctrl::texture_bitmap, [] { return new TTextureBitmapSelect(nullptr); });
    brush_param_name = get_brush_param_name;
}

}  // namespace paint
