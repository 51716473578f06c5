// Event sounds: PlaySound with a file name, asynchronous (a new sound stops
// the one playing) or synchronous (returns when it has ended). A file that
// does not exist plays the default sound, sound/default.wav in the program
// folder, unless SND_NODEFAULT is given. PlaySound(nullptr, ...) stops the
// sound playing. The backend plays them (the desktop through its audio
// device; without one nothing is heard).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/dynamic_library.h"
#include "platform/core/win_types.h"

constexpr DWORD SND_SYNC = 0x0000, SND_ASYNC = 0x0001, SND_NODEFAULT = 0x0002, SND_PURGE = 0x0040,
                SND_FILENAME = 0x00020000;

BOOL PlaySoundA(const char* sound, HMODULE module, DWORD flags);
inline BOOL PlaySound(const char* sound, HMODULE module, DWORD flags) { return PlaySoundA(sound, module, flags); }

namespace platform {

// PCM samples of a wave file: 8-bit unsigned or 16-bit signed, interleaved.
struct wave_clip {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::uint8_t> samples;
};

// Reads an uncompressed RIFF wave; every chunk size is checked against the
// data. False with a reason for anything else.
bool read_wave(const std::vector<std::uint8_t>& data, wave_clip& out, std::string* error);
bool load_wave_file(const std::string& path, wave_clip& out, std::string* error);
// The program folder's default sound.
std::string default_sound_path();

}  // namespace platform
