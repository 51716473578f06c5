// The executors of the file, edit, image, layer, selection and path
// groups: one enabling test and one action per identifier that has no
// command object. The dispatcher asks them for those groups.
#pragma once

namespace paint {

// Whether brush and eraser edits go to the current layer's mask
// (cmd::paint_layer_mask toggles it).
extern bool layer_mask_painting;

// Whether the identifier is one of the executors' own.
bool group_command_known(int id);
// Its enabling test; false for an identifier the executors do not know.
bool group_command_enabled(int id);
// Its action (inside the dispatcher's command bracket); nothing for an
// unknown identifier or a missing picture, view or layer.
void execute_group_command(int id);

// The nearest layer the layer list shows (not an end marker, not inside a
// closed folder) above or below the current one, or null.
class Pic;
class Layer;
class AlphaChannel;
// The channel list hands the channel of its next cmd::listed_channel_to_selection over here; it
// counts only while it is one of that picture's channels and that picture
// is active.
void hand_over_channel(Pic* picture, AlphaChannel* channel);
Layer* find_listed_layer_above(Pic* picture);
// Dries the current layer: merges it down and puts a fresh layer with its
// clipping, colour, opacity, name and (multiply only) blend mode in its
// place; on a layer that cannot merge, a new multiply layer at opacity 80
// above it.
void dry_layer(Pic* picture);
Layer* find_listed_layer_below(Pic* picture);

}  // namespace paint
