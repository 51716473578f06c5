// The text form of a brush: its parameters as key=value entries of a
// configuration file under a prefix ("b" in brush files and brush texts,
// "brush[" + index + "]" in the brush configuration files).
#pragma once

#include <functional>

#include "platform/core/ansi_string.h"

namespace paint {

class c_brush;
class c_custom_brush;
class c_config_file;

// Every registered parameter, the curves, the free texts, the name, then
// size, blend mode, pressure target, antialias and mix mode.
void save_brush_params(c_config_file& file, const AnsiString& prefix, const c_brush& brush);
// Reads the same keys, each with the brush's value as default. Values are
// limited to their parameter's range, so a damaged or hand-made file cannot
// give a brush sizes or counts the painting code does not expect. The dab
// kernel is not re-picked; callers do that (set_blend_mode, assign).
// A number text that does not convert raises the conversion error, unless
// bad_number is given: then that key keeps the brush's value, bad_number
// hears the key and reading goes on.
using bad_number_handler = std::function<void(const AnsiString& key)>;
void load_brush_params(c_config_file& file, const AnsiString& prefix, c_brush& brush,
                       const bad_number_handler& bad_number = nullptr);

// The same plus the tip's and texture's file and folder names.
void save_custom_brush_config(c_config_file& file, const AnsiString& prefix, const c_custom_brush& brush);
void load_custom_brush_config(c_config_file& file, const AnsiString& prefix, c_custom_brush& brush,
                              const bad_number_handler& bad_number = nullptr);

}  // namespace paint
