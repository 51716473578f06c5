// The tool option objects' button glyphs, built into the program and found
// by name ("circle_icon", "rect_icon", "curve_icon", "bezier_icon",
// "trace_bezier_icon", "lasso_fill_icon", "lasso_select_icon", the shape
// glyphs "<shape>_sel_icon" and "<shape>_fill_icon" for circle, rect,
// curve, poly and trace, "grad_linear_icon" and "grad_circle_icon"):
// 16 x 16, drawn from a few shapes; the top-left pixel is the key colour.
#pragma once

#include "platform/core/ansi_string.h"

class TBitmap;
class TSpeedButton;

// Draws the named glyph into the bitmap; false for an unknown name.
bool draw_tool_option_glyph(TBitmap* bitmap, const AnsiString& name);
// The named glyph on the button; an unknown name leaves it as it is.
void set_tool_option_glyph(TSpeedButton* button, const AnsiString& name);
