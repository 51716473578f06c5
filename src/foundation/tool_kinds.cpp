#include "foundation/tool_kinds.h"

#include "foundation/services.h"

namespace paint {

bool is_brush_tool(short tool) { return tool == 2 || tool == 3 || tool == 5 || tool == 6; }
bool is_selection_edit_tool(short tool) { return tool == 5 || tool == 6 || tool == 7 || tool == 34; }
bool is_layer_paint_tool(short tool) { return tool == 2 || tool == 3 || tool == 8 || tool == 33; }
bool is_layer_edit_tool(short tool) { return tool == 2 || tool == 3 || tool == 4 || tool == 8 || tool == 33; }
bool is_any_tool(short) { return true; }
bool is_tool_allowed(short) { return true; }

int tool_cursor_index(short tool)
{
    app_services& app = services();
    switch (tool) {
    case 1: return 3;
    case 2: return app.layer_mask_edit_flag() ? 6 : 4;
    case 3: return app.layer_mask_edit_flag() ? 7 : 5;
    case 4: return 10;
    case 5: return 8;
    case 6: return 9;
    case 7: return 13;
    case 8: return 12;
    case 9:
    case 37: return 1;
    case 10: return 2;
    case 11: return 11;
    case 13:
        if (app.lasso_mode() == 2)
            return app.temp_tool_binding_flag() ? 15 : 14;
        return app.temp_tool_binding_flag() ? 17 : 16;
    case 15: return app.temp_tool_binding_flag() ? 19 : 18;
    default: return 0;
    }
}

}  // namespace paint
