/*
 * Checks and unpacks wave files, and turns PlaySoundA calls into play or stop calls on the current
 * backend. The two halves do not meet here: PlaySoundA gives the backend a path, not samples,
 * while load_wave_file reads a whole file and passes its bytes to read_wave. That function fills
 * the caller's clip only after every check has passed, so a failure leaves it as it was.
 */
#include "platform/user/sound.h"

#include <fstream>
#include <iterator>

#include "platform/backend/backend.h"
#include "platform/core/file_functions.h"
#include "platform/core/little_endian.h"
#include "platform/core/program_folder.h"

namespace platform {

namespace {

bool fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

}  // namespace

bool read_wave(const std::vector<std::uint8_t>& data, wave_clip& out, std::string* error)
{
    const std::size_t size = data.size();
    const std::uint8_t* d = data.data();
    if (size < 12 || std::string(reinterpret_cast<const char*>(d), 4) != "RIFF" ||
        std::string(reinterpret_cast<const char*>(d + 8), 4) != "WAVE")
        return fail(error, "not a wave file");
    wave_clip clip;
    bool have_format = false, have_data = false;
    std::size_t at = 12;
    // A chunk starts with 8 bytes, its id and length. The padding can carry at one past size,
    // which also ends the loop.
    while (at + 8 <= size && !have_data) {
        const std::string id(reinterpret_cast<const char*>(d + at), 4);
        const std::uint32_t length = le32(d + at + 4);
        at += 8;
        if (length > size - at)
            return fail(error, "truncated wave chunk");
        if (id == "fmt ") {
            // 16 bytes reach to the end of the bits field at offset 14; format 1 is plain PCM.
            if (length < 16 || le16(d + at) != 1)
                return fail(error, "only uncompressed wave files are played");
            clip.channels = le16(d + at + 2);
            clip.rate = int(le32(d + at + 4));
            clip.bits = le16(d + at + 14);
            if (clip.channels < 1 || clip.channels > 2 || clip.rate < 1000 || clip.rate > 192000 ||
                (clip.bits != 8 && clip.bits != 16))
                return fail(error, "unsupported wave format");
            have_format = true;
        } else if (id == "data") {
            // Without a format the frame size would be 0 and the division below would fail.
            if (!have_format)
                return fail(error, "wave data before its format");
            const std::size_t frame = std::size_t(clip.channels) * std::size_t(clip.bits / 8);
            // Drops an incomplete last frame: 16-bit stereo has 4-byte frames, so a length of 10
            // keeps 8 bytes.
            clip.samples.assign(d + at, d + at + (length / frame) * frame);
            have_data = true;
        }
        // Chunks are padded to an even length.
        at += length + (length & 1);
    }
    if (!have_data)
        return fail(error, "no wave data");
    out = std::move(clip);
    return true;
}

bool load_wave_file(const std::string& path, wave_clip& out, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return fail(error, "cannot open the sound file");
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return read_wave(data, out, error);
}

std::string default_sound_path() { return program_folder().str() + "/sound/default.wav"; }

}  // namespace platform

BOOL PlaySoundA(const char* sound, HMODULE, DWORD flags)
{
    platform::backend* b = platform::current_backend();
    if (!b)
        return FALSE;
    if (!sound || (flags & SND_PURGE)) {
        b->stop_sound();
        return TRUE;
    }
    // Only files are played; the system's named sounds do not exist here.
    std::string path = sound;
    if (!(flags & SND_FILENAME) || !FileExists(AnsiString(path))) {
        if (flags & SND_NODEFAULT)
            return FALSE;
        path = platform::default_sound_path();
    }
    // SND_SYNC is 0 and cannot be tested as a bit, so a missing SND_ASYNC means waiting for the
    // end.
    b->play_sound(path, !(flags & SND_ASYNC));
    return TRUE;
}
