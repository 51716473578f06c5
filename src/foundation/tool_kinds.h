// Tool-number predicates and the cursor each tool shows.
//
// Tool numbers: hand 1, brush 2, eraser 3, move 4, selection brush 5,
// selection eraser 6, magic wand 7, bucket 8, zoom 9, rotate 10,
// eyedropper 11, path 12, lasso 13, shape 15, vector 16, gradation 17,
// panel-layout guide 29.
#pragma once

namespace paint {

bool is_brush_tool(short tool);           // 2, 3, 5, 6
bool is_selection_edit_tool(short tool);  // 5, 6, 7, 34
bool is_layer_paint_tool(short tool);     // 2, 3, 8, 33
bool is_layer_edit_tool(short tool);      // 2, 3, 4, 8, 33
bool is_any_tool(short tool);
bool is_tool_allowed(short tool);

// The number of the application cursor the tool shows (0: the default
// cursor). Brush and eraser change while the layer mask is edited, lasso
// and shape with the lasso mode and the temporary-tool binding.
int tool_cursor_index(short tool);

}  // namespace paint
