// The layer and channel panels as the tool windows host them: the kinds
// "layer" and "channel" of the hosted-panel registry.
#pragma once

#include "platform/core/ansi_string.h"

class TWinControl;
class TLayerCtrl1Object;
class TChannelCtrl1Object;

namespace paint {

class i_hosted_panel;

// The fixed layer window's name; its layer panel has no owner name, so its
// thumbnail size key is the bare "layer_thumbnail_size".
inline const char* const layer_window_name = "layer_form";

// A layer panel (kind "layer") parented to the control, named by its
// window (no name in the fixed layer window).
i_hosted_panel* create_hosted_layer_panel(TWinControl* parent, const AnsiString& owner);
// A channel panel (kind "channel"); it takes no name.
i_hosted_panel* create_hosted_channel_panel(TWinControl* parent);
// The panel objects behind hosted panels of those kinds; null for others.
TLayerCtrl1Object* hosted_layer_object(i_hosted_panel* hosted);
TChannelCtrl1Object* hosted_channel_object(i_hosted_panel* hosted);

// Registers both kinds.
void register_layer_panel_kinds();

}  // namespace paint
