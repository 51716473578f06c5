/*
 * Points the program's hook variables at class library and system functions, so that file dialogs,
 * popup menus, form placement and sound are reached through them. The file chooser copies a
 * request into a dialog and, on success, copies the chosen name back.
 */
#include "app/platform_hooks.h"

#include "app/file_dialogs.h"
#include "app/root_form.h"
#include "app/sounds.h"
#include "app/tool_windows.h"
#include "platform/user/sound.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/popup_menu.h"

namespace paint {

namespace {

bool run_class_library_dialog(file_dialog_request& request)
{
    TSaveDialog save;
    TOpenDialog open;
    // One reference serves both kinds, since TSaveDialog derives from TOpenDialog.
    TOpenDialog& dialog = request.save ? save : open;
    dialog.Filter = request.filter;
    dialog.DefaultExt = request.default_ext;
    dialog.FileName = request.file_name;
    dialog.InitialDir = request.initial_dir;
    if (request.hide_read_only)
        dialog.Options << ofHideReadOnly;
    if (request.overwrite_prompt)
        dialog.Options << ofOverwritePrompt;
    // On cancel, request.file_name keeps its old value.
    if (!dialog.Execute())
        return false;
    request.file_name = dialog.FileName;
    return true;
}

}  // namespace

void install_platform_hooks()
{
    file_chooser = run_class_library_dialog;
    popup_menu_runner = [](TMenuItem* menu, int x, int y) { return platform::track_popup_menu(menu, x, y); };
    platform::default_form_place = place_in_canvas_area;
    sound_output = [](const AnsiString& path, bool synchronous) {
        // SND_SYNC returns after the sound has ended, SND_ASYNC at once.
        PlaySound(path.c_str(), nullptr, SND_FILENAME | (synchronous ? SND_SYNC : SND_ASYNC));
    };
}

}  // namespace paint
