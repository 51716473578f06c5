// The application's document operations (open, new, save, save as,
// duplicate, layer export) live on the application classes (app_chain.h);
// this header holds what they share with the rest of the program.
#pragma once

#include <cstdint>

#include "platform/core/ansi_string.h"

namespace paint {

// The size and resolution the start page's preset buttons choose before
// they run the preset new-image command; 0, 0 and 72 until one is chosen.
extern int preset_image_width;
extern int preset_image_height;
extern int preset_image_resolution;

// Dots per inch as 16.16 fixed point, rounded, held to the 32-bit range
// (presets and scripts may give any number).
std::int32_t resolution_to_fixed(double dpi);

// The lower-cased extension with its dot (".psd"); empty without one.
AnsiString lower_extension(const AnsiString& path);

// The save-failed message box.
void show_save_error();

}  // namespace paint
