// Event sounds: ".wav" files in the sound folder (setting "wav dir", below
// the program folder). An empty folder setting plays nothing and touches no
// file.
#pragma once

#include <functional>

#include "platform/core/ansi_string.h"

namespace paint {

// The window system's player: plays the file, waiting until it ends when
// synchronous is set; a newer asynchronous sound stops the one before.
// Without one nothing is heard.
extern std::function<void(const AnsiString& path, bool synchronous)> sound_output;

// The sounds of start-up and exit.
constexpr const char* start_sound_name = "zedadiderevaro";
constexpr const char* exit_sound_name = "veduzudaravavero";

// The path of a sound by name, empty while the sound folder setting is
// empty.
AnsiString sound_path(const AnsiString& name);
// Starts the sound and goes on (the start sound, command sounds).
void play_event_sound(const AnsiString& name);
// Plays the sound and waits until it ends (the exit sound).
void play_sound_sync(const AnsiString& name);

}  // namespace paint
