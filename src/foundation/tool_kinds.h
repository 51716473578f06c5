// Tool numbers, the predicates over them and the cursor each tool shows.
#pragma once

namespace paint {

// The tool numbers: the tools a command selects, those lent only by a
// modifier-key binding, and the codes that fills and selection commands pass
// to the engine and the document in place of a tool.
enum tool_number : short {
    tool_none = 0,
    tool_hand = 1,
    tool_brush = 2,
    tool_eraser = 3,
    tool_move = 4,
    tool_selection_brush = 5,
    tool_selection_eraser = 6,
    tool_magic_wand = 7,
    tool_bucket = 8,
    tool_zoom = 9,
    tool_rotate = 10,
    tool_eyedropper = 11,
    tool_path = 12,
    tool_lasso = 13,
    tool_shape = 15,
    tool_vector = 16,
    tool_gradation = 17,
    tool_rotate_vertical = 18,      // lent: turns the dragged line upright
    tool_centre_view = 19,          // lent: centres the view on the point
    tool_rotate_by_tilt = 20,       // lent
    tool_zoom_by_tilt = 21,         // lent
    tool_rotate_zoom_by_tilt = 22,  // lent
    tool_multi_touch = 26,          // lent
    tool_panel_guide = 29,
    tool_layer_fill = 33,       // fills and extract line: they paint the layer
    tool_selection_command = 34,  // selection commands: they edit the selection
    tool_layer_pick = 35,         // lent
    tool_brush_size_drag = 36,    // lent
    tool_zoom_rectangle = 37,     // lent
    tool_zoom_out = 38,           // lent
    tool_eraser_family = 39,      // lent: the eraser of the current brush family
    tool_any_brush = 1000,        // binding rows: any tool of the brush family
    tool_stroke_brush = 1001,     // binding rows: the brush on a layer keeping pen strokes
    tool_delete_stroke = 1002,    // lent: deletes the pen stroke nearest to the point
    tool_layer_pick_in_folders = 1100,  // lent: picks the layer under the point inside folders
};

bool is_brush_tool(short tool);           // brush, eraser, the two selection brushes
bool is_selection_edit_tool(short tool);  // the tools whose edits change the selection
bool is_layer_paint_tool(short tool);     // the tools whose edits change layer pixels
bool is_layer_edit_tool(short tool);      // those and the move tool
bool is_any_tool(short tool);
bool is_tool_allowed(short tool);

// The number of the application cursor the tool shows (0: the default
// cursor). Brush and eraser change while the layer mask is edited, lasso
// and shape with the lasso mode and the temporary-tool binding.
int tool_cursor_index(short tool);

}  // namespace paint
