// The one registration function of the panels library: src/main.cpp calls
// it before the application starts. The panel objects register here what
// the application creates through its registries (control ids, hosted
// panel kinds, the tool-option factory) as each panel object is added.
#pragma once

namespace paint {

void register_panels();
// The side panels' layer page: the layer list (control 4097), the option
// row (4098) and the button row (4099).
void register_layer_page_controls();
// The colour panels: the picker's style switch (command 0x9013), the colour
// controls by control id and the "color" kind of the tool windows.
void register_color_panels();
// The brush parameters' controls (control ids 2048 to 2302 and their
// captions) and the brush-image and texture choosers (2575, 2576).
void register_brush_param_controls();

}  // namespace paint
