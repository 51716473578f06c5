/*
 * Sorts tool numbers into overlapping groups by plain comparison and maps a tool to its cursor
 * number. The groups depend on the number alone, while the cursor also depends on application
 * state read from the services at each call.
 */
#include "foundation/tool_kinds.h"

#include "foundation/services.h"

namespace paint {

bool is_brush_tool(short tool)
{
    return tool == tool_brush || tool == tool_eraser || tool == tool_selection_brush || tool == tool_selection_eraser;
}
bool is_selection_edit_tool(short tool)
{
    return tool == tool_selection_brush || tool == tool_selection_eraser || tool == tool_magic_wand ||
           tool == tool_selection_command;
}
bool is_layer_paint_tool(short tool)
{
    return tool == tool_brush || tool == tool_eraser || tool == tool_bucket || tool == tool_layer_fill;
}
bool is_layer_edit_tool(short tool) { return is_layer_paint_tool(tool) || tool == tool_move; }
bool is_any_tool(short) { return true; }
bool is_tool_allowed(short) { return true; }

int tool_cursor_index(short tool)
{
    app_services& app = services();
    switch (tool) {
    case tool_hand: return 3;
    // While the mask flag is set the number rises by 2: brush 4 becomes 6, eraser 5 becomes 7.
    case tool_brush: return app.layer_mask_edit_flag() ? 6 : 4;
    case tool_eraser: return app.layer_mask_edit_flag() ? 7 : 5;
    case tool_move: return 10;
    case tool_selection_brush: return 8;
    case tool_selection_eraser: return 9;
    case tool_magic_wand: return 13;
    case tool_bucket: return 12;
    case tool_zoom:
    case tool_zoom_rectangle: return 1;
    case tool_rotate: return 2;
    case tool_eyedropper: return 11;
    case tool_lasso:
        // Mode 2 has its own cursor pair, 14 and 15; every other mode shares 16 and 17.
        if (app.lasso_mode() == 2)
            return app.temp_tool_binding_flag() ? 15 : 14;
        return app.temp_tool_binding_flag() ? 17 : 16;
    case tool_shape: return app.temp_tool_binding_flag() ? 19 : 18;
    // Tools without a case, such as tool_path, get the default cursor.
    default: return 0;
    }
}

}  // namespace paint
