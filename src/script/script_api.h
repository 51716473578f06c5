// The script functions for commands, the clipboard, pictures and layers.
// Every handle is looked up first; one that names no live object makes the
// function do nothing and answer its neutral value.
#pragma once

#include <string>

#include "script/script_types.h"

namespace paint::fas {

class c_angel_script;

// Registers every function below with its script declaration.
void register_image_api(c_angel_script& script);

bool fp_clipboard_image_exists();
fp_size fp_clipboard_image_size();
// Runs command value + 0x8000; a result outside 0x8000..0xFFFF runs nothing.
void fp_cmd(int value);
fp_image get_active_image();
fp_image open_image(std::string path);
// The window number waits for the next view placed, even when this call
// places none.
fp_image open_image_in(std::string path, int window);
fp_image new_image(int width, int height, int dpi);
fp_image new_image_sized(fp_size size, int dpi);
fp_layer paste(fp_image image, bool with_alpha);
fp_layer get_active_layer(fp_image image);
// Nothing unless the layer is in that picture.
void set_active_layer(fp_image image, fp_layer layer);
int get_layer_count(fp_image image);
// −1 for an index outside the list.
fp_layer get_layer(fp_image image, int index);
int get_width(fp_image image);
int get_height(fp_image image);
bool add_size(fp_image image, int left, int top, int right, int bottom);
// The picture as it is now: a tile waiting for its composite is
// recomposited first.
fp_rgb get_color(fp_image image, int x, int y);
std::string get_image_name(fp_image image);
void set_image_name(fp_image image, std::string name);
void set_confirm_save_changes(fp_image image, bool confirm);

// The setters change only a layer listed in its picture: a deleted layer
// lives on in its undo record, and a record for it would block undo.
void set_visible(fp_layer layer, bool visible);
bool get_visible(fp_layer layer);
void set_opacity(fp_layer layer, int opacity);
int get_opacity(fp_layer layer);
void set_layer_name(fp_layer layer, std::string name);
std::string get_layer_name(fp_layer layer);
void set_blend_mode(fp_layer layer, int key);
int get_blend_mode(fp_layer layer);
std::string get_blend_mode_name(int key);
int get_level(fp_layer layer);
bool is_folder(fp_layer layer);
bool is_open_folder(fp_layer layer);
bool is_close_folder(fp_layer layer);
bool is_group(fp_layer layer);
int get_id(fp_layer layer);

}  // namespace paint::fas
