/*
 * Holds the program's process-wide switches and the pointer to its settings registry; the
 * accessors ask the services or that registry afresh on each call, so they follow a registry
 * created or removed meanwhile.
 */
#include "foundation/app_globals.h"

#include "foundation/services.h"
#include "foundation/settings/settings_registry.h"

unsigned char english_ui_flag = 0;
bool alternate_mode_flag = false;
bool notebook_mode_flag = false;
bool developer_mode_flag = false;
paint::c_config* settings_registry = nullptr;
bool save_layout_config_flag = true;
bool save_main_config_flag = true;

AnsiString get_app_dir() { return paint::services().app_dir(); }

paint::c_config_file* get_main_config() { return settings_registry ? settings_registry->main_config : nullptr; }

paint::c_config_file* get_layout_config() { return settings_registry ? settings_registry->layout_config : nullptr; }
