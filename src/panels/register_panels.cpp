#include "panels/register_panels.h"

#include "panels/layer_hosting.h"
#include "panels/layer_list.h"
#include "panels/layer_rows.h"
#include "ui/side_panels.h"

namespace paint {

void register_layer_page_controls()
{
    register_control_creator(4097, [] { return new TLayerCtrls(nullptr); });
    register_control_creator(4098, [] { return new TLayerPanel1(nullptr); });
    register_control_creator(4099, [] { return new TLayerPanel2(nullptr); });
}

void register_panels()
{
    register_layer_page_controls();
    register_layer_panel_kinds();
    register_color_panels();
}

}  // namespace paint
