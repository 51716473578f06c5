// The key presets at work: loading and saving key2.dat with the
// application, and applying a preset while its key is held. The key routing
// calls activate_key_preset on the press of any key but the modifiers and
// release_key_preset on its release.
#pragma once

#include <cstdint>

#include "app/key_preset_file.h"

namespace paint {

// What a temporary preset gives back on release, and the double-press
// timing.
struct key_preset_state {
    c_key_cmd2* active = nullptr;  // the preset of the key held now
    std::uint32_t last_press_time = 0;
    bool slow_press = false;  // more than 300 ms since the previous preset key
    unsigned char saved_color[3] = {};
    unsigned char saved_back_color[3] = {};
    AnsiString saved_brush_text;
    // The current layer when the preset was applied, by script handle
    // (never reused), so a layer or picture deleted meanwhile is not taken
    // for another one.
    std::int32_t saved_picture_handle = -1;
    std::int32_t saved_layer_handle = -1;
};

// The file under the program folder.
AnsiString key_presets_path();
// Makes the defaults, then reads key2.dat when it exists. A damaged file
// shows "confit\key2.dat 読み込みエラー" once and keeps what was read.
void load_key_presets();
// Writes key2.dat through a temporary file, then deletes the presets. A
// failed write leaves the previous file whole and writes a debug line;
// nothing is raised.
void save_key_presets();
// False for Shift, Ctrl, Alt and Space.
bool is_preset_key(int key);
// The enabled preset of the key in the table the held modifiers choose
// (Alt, else Shift, else Ctrl, else none), or null.
c_key_cmd2* get_key_preset(int key);
// Applies the key's preset; true when there was one.
bool activate_key_preset(int key);
// Ends the active preset, undoing a temporary one unless its key came
// within 300 ms of the previous preset key; true when one was active.
bool release_key_preset();
// The preset held now, or null.
c_key_cmd2* active_key_preset();

// The current brush as brush text, and a brush text applied to it.
AnsiString current_brush_as_text();
void apply_brush_text(const AnsiString& text);

}  // namespace paint
