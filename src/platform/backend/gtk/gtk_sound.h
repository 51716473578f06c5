// Event sounds on the desktop through SDL2's audio. The audio subsystem
// opens on the first sound; without an audio device every sound is
// silently dropped.
#pragma once

#include <string>

namespace platform::gtk {

class sound_player {
public:
    sound_player() = default;
    ~sound_player();
    sound_player(const sound_player&) = delete;
    sound_player& operator=(const sound_player&) = delete;

    void play(const std::string& path, bool synchronous);
    void stop();

private:
    bool open();
    bool tried_ = false;
    bool ready_ = false;
    unsigned device_ = 0;
};

}  // namespace platform::gtk
