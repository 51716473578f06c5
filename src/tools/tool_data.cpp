#include "tools/tool_data.h"

#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "foundation/tool_kinds.h"

namespace paint {

c_tool_data* tool_data = nullptr;
int lasso_mode = 2;
int shape_mode = 3;
int vector_mode = 6;
int gradation_mode = 1;
int spuit_target = 1;
std::uint8_t alt_erase_mode = 0;

namespace {

AnsiString key(int id) { return "n" + AnsiString(id); }

}  // namespace

c_tool_data::c_tool_data()
{
    c_config_file* file = get_main_config();
    if (!file)
        return;
    brush_sub_mode = std::uint8_t(file->get_int(key(30201), brush_sub_mode));
    lasso_mode = file->get_int(key(30202), lasso_mode);
    shape_mode = file->get_int(key(30203), shape_mode);
    vector_mode = file->get_int(key(30204), vector_mode);
    gradation_mode = file->get_int(key(30205), gradation_mode);
    spuit_target = file->get_int(key(10401), spuit_target);
}

c_tool_data::~c_tool_data()
{
    c_config_file* file = get_main_config();
    if (!file)
        return;
    file->set_int(key(30201), brush_sub_mode);
    file->set_int(key(30202), lasso_mode);
    file->set_int(key(30203), shape_mode);
    file->set_int(key(30204), vector_mode);
    file->set_int(key(30205), gradation_mode);
    file->set_int(key(10401), spuit_target);
}

void c_tool_data::set_tool(short tool)
{
    current_tool = tool;
    last_stroke_end.valid = 0;
}

short get_current_tool()
{
    if (!tool_data)
        return 0;
    short temporary = tool_data->temporary_tool;
    if (temporary == 0)
        return tool_data->current_tool;
    if (temporary == tool_eraser_family)
        return tool_data->current_tool == tool_selection_brush ? tool_selection_eraser : tool_eraser;
    return temporary;
}

std::uint8_t get_brush_sub_mode() { return tool_data ? tool_data->brush_sub_mode : 1; }

int get_tool_sub_mode(short tool)
{
    if (is_brush_tool(tool))
        return get_brush_sub_mode();
    switch (tool) {
    case tool_lasso: return lasso_mode;
    case tool_shape: return shape_mode;
    case tool_vector: return vector_mode;
    case tool_gradation: return gradation_mode;
    default: return 0;
    }
}

bool is_curve_mode(short tool)
{
    if (is_brush_tool(tool))
        return get_brush_sub_mode() == 4;
    if (tool == tool_shape)
        return shape_mode == 5 || shape_mode == 6;
    return tool == tool_vector && vector_mode == 6;
}

bool is_polyline_mode(short tool) { return is_brush_tool(tool) && get_brush_sub_mode() == 3; }

}  // namespace paint
