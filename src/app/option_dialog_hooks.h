// The option dialogs the panels open: the dialogs library, which sits above
// the panels, installs them at start-up. Each is null until then, and the
// panel opens nothing.
#pragma once

#include "platform/core/ansi_string.h"

namespace paint {

class AlphaChannel;
class Layer;
class Pic;

// Renames the layer on OK; the dialog's result.
extern int (*layer_option_dialog)(Layer* layer);
// Renames the channel of pic on OK; the dialog's result.
extern int (*channel_option_dialog)(Pic* pic, AlphaChannel* channel);
// The layer panel's thumbnail size for the owner window; the result.
extern int (*layer_palette_option_dialog)(const AnsiString& owner_name);

}  // namespace paint
