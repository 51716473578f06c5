// The layer and channel option dialogs as the panels open them: the dialogs
// library, which sits above the panels, installs them at start-up. Null
// until then, and a double click then opens nothing.
#pragma once

namespace paint {

class AlphaChannel;
class Layer;
class Pic;

extern int (*layer_option_dialog)(Layer* layer);
extern int (*channel_option_dialog)(Pic* pic, AlphaChannel* channel);

}  // namespace paint
