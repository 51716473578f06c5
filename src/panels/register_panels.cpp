#include "panels/register_panels.h"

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
    // TODO: call register_layer_page_controls here. With the layer page's
    // list and option row on the side panel, the desktop programs that find
    // the picture by its white area or its black outline on the screen
    // (tests/desktop/line_shape_desktop_test.cpp, fill_program_test.cpp)
    // place their strokes wrongly; they need a finder that ignores the side
    // panels first.
}

}  // namespace paint
