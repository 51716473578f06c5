// The option dialogs the panels open: the dialogs library, which sits above
// the panels, installs them at start-up. Each is null until then, and the
// panel opens nothing.
#pragma once

#include "platform/core/ansi_string.h"

namespace paint {

class AlphaChannel;
class c_brush_set;
class c_custom_brush;
class Layer;
class Pic;

// Renames the layer on OK; the dialog's result.
extern int (*layer_option_dialog)(Layer* layer);
// Renames the channel of pic on OK; the dialog's result.
extern int (*channel_option_dialog)(Pic* pic, AlphaChannel* channel);
// The layer panel's thumbnail size for the owner window; the result.
extern int (*layer_palette_option_dialog)(const AnsiString& owner_name);
// The brush sets' dialogs: a set's name and tool, an entry's four texts
// (offering default_name for an unnamed entry). 1 on OK, else 2; 2 while
// no dialog is installed.
extern int (*brush_set_dialog)(c_brush_set* set);
extern int (*custom_brush_dialog)(c_custom_brush* entry, const AnsiString& default_name);
int show_brush_set_dialog(c_brush_set* set);
int show_custom_brush_dialog(c_custom_brush* entry, const AnsiString& default_name);

}  // namespace paint
