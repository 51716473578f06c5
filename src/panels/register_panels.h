// The one registration function of the panels library: src/main.cpp calls
// it before the application starts. The panel objects register here what
// the application creates through its registries (control ids, hosted
// panel kinds, the tool-option factory) as each panel object is added.
#pragma once

namespace paint {

void register_panels();
// The side panels' layer page: the layer list (ctrl::layer_list), the option
// row (ctrl::layer_controls1) and the button row (ctrl::layer_controls2).
void register_layer_page_controls();
// The brush pickers ("brush_bitmap", "texture_bitmap"), the brush-set panel
// (ctrl::brush_set) and the simple brush panels.
void register_brush_panels();
// The colour panels: the picker's style switch (command
// cmd::hsv_picker_style), the colour controls by control id and the "color"
// kind of the tool windows.
void register_color_panels();
// The brush parameters' controls (ctrl::brush_param, and their captions) and
// the brush-image and texture choosers (ctrl::brush_bitmap,
// ctrl::texture_bitmap).
void register_brush_param_controls();

}  // namespace paint
