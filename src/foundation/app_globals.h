// Program-wide globals and accessors of the application that the engine
// reads. The application sets them at start-up; tests set them directly.
#pragma once

#include "platform/core/ansi_string.h"

namespace paint {
class c_config;
class c_config_file;
}  // namespace paint

// 1 when the user interface is in English, 0 for Japanese (the default).
extern unsigned char english_ui_flag;
// The alternate mode: new images default to the spare resolution (setting
// setting::spare_resolution) instead of the new-image resolution (setting::new_image_resolution).
extern bool alternate_mode_flag;
// The notebook mode: the image windows show the notebook's pages.
extern bool notebook_mode_flag;
// Set by the settings registry's load from the key "dev_mode" of fp.cfg.
extern bool developer_mode_flag;
// The one settings registry, null before start-up and after teardown. The
// application creates, loads and deletes it.
extern paint::c_config* settings_registry;
// Whether the registry saves layout.cfg and fp.cfg at exit; both on.
extern bool save_layout_config_flag;
extern bool save_main_config_flag;

// The program folder without a trailing separator (the services' answer;
// by default the executable's folder). Every configuration path is this
// folder followed by a fixed text such as "/config/fp.cfg".
AnsiString get_app_dir();
// The registry's fp.cfg and layout.cfg files; null while no registry exists.
paint::c_config_file* get_main_config();
paint::c_config_file* get_layout_config();
