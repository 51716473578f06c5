/*
 * Carries one integer between the config2 object and its settings file through a short-lived
 * c_config_file, whose write_direction selects whether exchange_int reads (0) or writes (1).
 */
#include "foundation/settings/config2.h"

#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "foundation/debug_print.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"

namespace paint {

c_config2* config2 = nullptr;

namespace {
const char* const key_layer_opacity_display = "layer_opacity_display";
AnsiString config2_path() { return get_app_dir() + "/config/config2.cfg"; }
}  // namespace

void c_config2::load()
{
    AnsiString path = config2_path();
    // A missing file, like a failed load below, leaves the field at its current value.
    if (!FileExists(path))
        return;
    c_config_file file;
    if (!file.load(path))
        return;
    file.write_direction = 0;
    try {
        file.exchange_int(key_layer_opacity_display, layer_opacity_display);
    } catch (const EConvertError&) {
        debug_print(AnsiString("config2.cfg: ") + key_layer_opacity_display + " is not a number; the current value is kept");
    }
}

void c_config2::save()
{
    // Unlike load, this does not read the existing file first; this one key is all it puts in.
    c_config_file file;
    file.write_direction = 1;
    file.exchange_int(key_layer_opacity_display, layer_opacity_display);
    file.save(config2_path());
}

}  // namespace paint
