#include "panels/register_panels.h"

#include "panels/brush_pickers.h"
#include "panels/brush_set_panel.h"
#include "panels/layer_hosting.h"
#include "panels/layer_list.h"
#include "panels/layer_rows.h"
#include "panels/simple_panel.h"
#include "ui/side_panels.h"

namespace paint {

void register_layer_page_controls()
{
    register_control_creator(4097, [] { return new TLayerCtrls(nullptr); });
    register_control_creator(4098, [] { return new TLayerPanel1(nullptr); });
    register_control_creator(4099, [] { return new TLayerPanel2(nullptr); });
}

void register_brush_panels()
{
    register_brush_pickers();
    register_control_creator(7682, [] { return new TBrushSetPanel(nullptr); });
    register_simple_panels();
}

void register_panels()
{
    register_layer_page_controls();
    register_layer_panel_kinds();
    register_brush_panels();
    register_color_panels();
    register_brush_param_controls();
}

}  // namespace paint
