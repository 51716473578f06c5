/*
 * Shows the open and save dialogs through the one file_chooser callback and keeps each dialog's
 * folder in the main configuration. execute() prepares the request and run() hands it to the
 * chooser, which writes the chosen path back into that same request. Filter and default extension
 * therefore have to be set before execute(), and get_file_name() read after it.
 */
#include "app/file_dialogs.h"

#include <cstring>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "platform/core/file_functions.h"

namespace paint {

std::function<bool(file_dialog_request&)> file_chooser;

bool is_valid_file_name(const AnsiString& text)
{
    return std::strpbrk(text.c_str(), "\\/:,;*?\"<>|") == nullptr;
}

AnsiString strip_extension_mbcs(const AnsiString& text)
{
    const std::string s = text.str();
    std::size_t dot = std::string::npos;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The length of the UTF-8 sequence this byte starts (a stray
        // continuation byte counts alone).
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (c == '.')
            dot = i;
        i += length;
    }
    // The last dot found wins: "a.v2.psd" gives "a.v2", and ".psd" gives an empty text.
    return dot == std::string::npos ? text : AnsiString(s.substr(0, dot));
}

c_fp_file_dialog::c_fp_file_dialog(const AnsiString& name, bool save) : name(name) { request.save = save; }

bool c_fp_file_dialog::run()
{
    c_modal_topmost scope;
    const AnsiString key = name + ".dir";
    request.initial_dir = config_get_string(get_main_config(), key, get_app_dir());
    request.hide_read_only = true;
    const AnsiString offered = request.file_name;
    if (!file_chooser || !file_chooser(request)) {
        // The chooser may have changed file_name before the user cancelled, so the offered name is
        // put back.
        request.file_name = offered;
        return false;
    }
    // A name typed without an extension gets the default one.
    const AnsiString& chosen = request.file_name;
    // With the default "psd", "sketch" becomes "sketch.psd" while "sketch.png" stays.
    if (!request.default_ext.IsEmpty() && ExtractFileExt(chosen).IsEmpty())
        request.file_name = chosen + "." + request.default_ext;
    config_set_string(get_main_config(), key, ExtractFileDir(request.file_name));
    return true;
}

bool c_fp_open_dialog::execute() { return run(); }

bool c_fp_save_dialog::execute(const AnsiString& suggested_name)
{
    request.file_name = is_valid_file_name(suggested_name) ? strip_extension_mbcs(suggested_name) : AnsiString();
    request.overwrite_prompt = true;
    return run();
}

}  // namespace paint
