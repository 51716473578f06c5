#include "panels/register_panels.h"

namespace paint {

void register_panels()
{
    // The layouts of panel_layouts.h are built by the panel objects that
    // hold them; none of those objects registers with the application yet.
}

}  // namespace paint
