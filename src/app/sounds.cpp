/*
 * Turns a sound's name into the path of a ".wav" file and hands it to the installed player, with a
 * flag that tells whether to wait for the end.
 */
#include "app/sounds.h"

#include "foundation/app_globals.h"
#include "foundation/settings/setting_values.h"

namespace paint {

std::function<void(const AnsiString& path, bool synchronous)> sound_output;

AnsiString sound_path(const AnsiString& name)
{
    if (sound_folder.IsEmpty())
        return AnsiString();
    return get_app_dir() + "/" + sound_folder + "/" + name + ".wav";
}

namespace {

void play(const AnsiString& name, bool synchronous)
{
    const AnsiString path = sound_path(name);
    // An empty std::function throws when called, so a missing player is tested for here.
    if (!path.IsEmpty() && sound_output)
        sound_output(path, synchronous);
}

}  // namespace

void play_event_sound(const AnsiString& name) { play(name, false); }

void play_sound_sync(const AnsiString& name) { play(name, true); }

}  // namespace paint
