// The layer buttons' glyphs ("new_layer", "del_layer", "new_folder"),
// built into the program: 16 x 16, the top-left pixel is the key colour.
#pragma once

#include "platform/core/ansi_string.h"

class TBitmap;
class TSpeedButton;

// Draws the named glyph into the bitmap; false for an unknown name.
bool draw_layer_glyph(TBitmap* bitmap, const AnsiString& name);
// The named glyph on the button.
void set_layer_glyph(TSpeedButton* button, const AnsiString& name);
