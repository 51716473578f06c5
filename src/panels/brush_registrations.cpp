#include "panels/brush_image_choosers.h"
#include "panels/brush_param_controls.h"
#include "panels/register_panels.h"
#include "ui/side_panels.h"

namespace paint {

void register_brush_param_controls()
{
    for (int ctrl_id = 2048; ctrl_id <= 2302; ++ctrl_id)
        register_control_creator(ctrl_id, [ctrl_id] { return create_brush_param_control(ctrl_id - 2048); });
    register_control_creator(2575, [] { return new TBrushBitmapSelect(nullptr); });
    register_control_creator(2576, [] { return new TTextureBitmapSelect(nullptr); });
    brush_param_name = get_brush_param_name;
}

}  // namespace paint
