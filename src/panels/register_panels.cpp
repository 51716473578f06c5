#include "panels/register_panels.h"

#include "panels/layer_list.h"
#include "ui/side_panels.h"

namespace paint {

void register_panels()
{
    // The layer list of the side panels' layer page.
    register_control_creator(4097, [] { return new TLayerCtrls(nullptr); });
}

}  // namespace paint
