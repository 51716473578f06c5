// The one global tool state: the tool the user chose, the tool a held
// modifier lends, and the drawing mode of each tool family. The views read
// it to decide how a view tints the selection and which outlines it shows.
#pragma once

#include <cstdint>

namespace paint {

// Where the last freehand stroke ended, with the brush size at that moment.
struct c_last_stroke_end {
    double x = 0.0;
    double y = 0.0;
    double size = 0.0;
    std::uint8_t valid = 0;
};

class c_tool_data {
public:
    // Current tool brush, no temporary tool, freehand; then the stored
    // sub-modes when the main settings file exists.
    c_tool_data();
    // Stores the sub-modes when the main settings file exists.
    virtual ~c_tool_data();
    c_tool_data(const c_tool_data&) = delete;
    c_tool_data& operator=(const c_tool_data&) = delete;

    // The chosen tool; forgets where the last stroke ended.
    void set_tool(short tool);

    std::int16_t current_tool = 2;
    std::int16_t temporary_tool = 0;  // lent by held modifiers; 0 none
    std::uint8_t brush_sub_mode = 1;  // 1 freehand .. 9 quadrilateral
    c_last_stroke_end last_stroke_end;
};

// The application's tool data; null before start-up and after teardown.
extern c_tool_data* tool_data;

// The drawing modes of the other tool families (stored in fp.cfg).
extern int lasso_mode;      // 1 paint, 2 select
extern int shape_mode;      // 1..10
extern int vector_mode;     // 2, 4, 6, 7, 20
extern int gradation_mode;  // 1 linear, 2 circular
extern int spuit_target;    // 1 all layers, 2 active layer, 4 screen
// The erase flag of the binding that last lent a tool.
extern std::uint8_t alt_erase_mode;

// The tool in effect: 0 without tool data; the temporary tool when one is
// lent, temporary tool 39 standing for the eraser of the current family.
short get_current_tool();
// The brush family's sub-mode; 1 without tool data.
std::uint8_t get_brush_sub_mode();
// The sub-mode of a tool's family; 0 for tools without one.
int get_tool_sub_mode(short tool);
// The multi-click curve modes that Enter finishes.
bool is_curve_mode(short tool);
bool is_polyline_mode(short tool);

}  // namespace paint
