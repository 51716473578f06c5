#include "platform/backend/gtk/gtk_sound.h"

#include <SDL.h>

#include "platform/user/sound.h"

namespace platform::gtk {

sound_player::~sound_player()
{
    stop();
    if (ready_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool sound_player::open()
{
    if (!tried_) {
        tried_ = true;
        ready_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    return ready_;
}

void sound_player::stop()
{
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
}

void sound_player::play(const std::string& path, bool synchronous)
{
    wave_clip clip;
    if (!load_wave_file(path, clip, nullptr) || clip.samples.empty() || !open())
        return;
    stop();
    SDL_AudioSpec want{};
    want.freq = clip.rate;
    want.format = clip.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = Uint8(clip.channels);
    want.samples = 1024;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device_)
        return;
    SDL_QueueAudio(device_, clip.samples.data(), Uint32(clip.samples.size()));
    SDL_PauseAudioDevice(device_, 0);
    if (!synchronous)
        return;
    // Waits for the queue to drain, no longer than the sound lasts plus a
    // margin (a device that stalls does not hang the program).
    const Uint64 frames = clip.samples.size() / std::size_t(clip.channels * (clip.bits / 8));
    const Uint32 limit = SDL_GetTicks() + Uint32(frames * 1000 / Uint64(clip.rate)) + 500;
    while (SDL_GetQueuedAudioSize(device_) > 0 && SDL_TICKS_PASSED(limit, SDL_GetTicks()) == 0)
        SDL_Delay(5);
    // The device's own buffer still holds the last samples.
    SDL_Delay(Uint32(want.samples * 1000 / want.freq));
    stop();
}

}  // namespace platform::gtk
