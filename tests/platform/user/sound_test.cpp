// Event sounds: what PlaySound asks of the backend (the headless log), and
// the wave reader with one damaged file per fault.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/core/program_folder.h"
#include "platform/user/sound.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// Appends the bare characters with no length or closing zero, as the four-letter chunk tags need.
void put(bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }
// Low byte first, as RIFF files store numbers: 22050 is 0x5622 and becomes 22 56 00 00.
void put32(bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}
void put16(bytes& b, unsigned v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

// A wave of the given format with n frames of silence.
bytes make_wave(unsigned format, unsigned channels, unsigned rate, unsigned bits, unsigned frames)
{
    // The body is built first because the RIFF size in front counts everything after itself, the
    // "WAVE" tag included.
    bytes body;
    put(body, "WAVE");
    put(body, "fmt ");
    // The size of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    put32(body, 16);
    put16(body, format);
    put16(body, channels);
    put32(body, rate);
    // Bytes per second, then bytes per frame: mono at 22050 with 16 bits gives 44100 and 2.
    put32(body, rate * channels * bits / 8);
    put16(body, channels * bits / 8);
    put16(body, bits);
    put(body, "LIST");
    // The size stays 3 although the chunk takes 4 bytes with its padding. A reader that skips only
    // 3 would miss the "data" tag behind it.
    put32(body, 3);
    put(body, "abc");
    body.push_back(0);  // padding of the odd chunk
    put(body, "data");
    put32(body, frames * channels * bits / 8);
    body.resize(body.size() + frames * channels * bits / 8, 0);
    bytes b;
    put(b, "RIFF");
    put32(b, std::uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

TEST(Sound, PlaySoundTellsTheBackendWhatToPlay)
{
    test::ui_harness ui;
    test::temp_dir dir;
    platform::set_program_folder(dir.path().c_str());
    const std::string present = dir.path() + "/ring.wav", missing = dir.path() + "/none.wav";
    // Four bytes are no playable wave, but PlaySound only has to find the file; the headless
    // backend just logs the path.
    std::ofstream(present, std::ios::binary) << "RIFF";
    // This test never writes the default sound, so the cases below expect its path in the log
    // whether or not the file exists.
    const std::string fallback = dir.path() + "/sound/default.wav";
    // The paths are bare pointers into the strings above, which must outlive the table.
    struct play_case {
        const char* name;
        const char* path;
        DWORD flags;
        BOOL result;
        std::string played;  // empty: nothing asked
        bool synchronous;
    };
    // SND_SYNC is 0, so a case that names neither SND_ASYNC nor SND_SYNC is synchronous.
    const play_case cases[] = {
        {"file, async", present.c_str(), SND_FILENAME | SND_ASYNC, TRUE, present, false},
        {"file, sync", present.c_str(), SND_FILENAME | SND_SYNC, TRUE, present, true},
        {"missing file plays the default", missing.c_str(), SND_FILENAME | SND_ASYNC, TRUE, fallback, false},
        {"missing file, sync", missing.c_str(), SND_FILENAME, TRUE, fallback, true},
        {"missing file, no default", missing.c_str(), SND_FILENAME | SND_NODEFAULT, FALSE, "", false},
        {"no file flag: the default", "SystemStart", SND_ASYNC, TRUE, fallback, false},
    };
    for (const play_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log grows across the cases, so each one is measured against its own starting size.
        const std::size_t before = ui.screen().sounds().size();
        EXPECT_EQ(PlaySound(c.path, nullptr, c.flags), c.result);
        if (c.played.empty()) {
            EXPECT_EQ(ui.screen().sounds().size(), before);
            continue;
        }
        ASSERT_EQ(ui.screen().sounds().size(), before + 1);
        EXPECT_EQ(ui.screen().sounds().back().path, c.played);
        EXPECT_EQ(ui.screen().sounds().back().synchronous, c.synchronous);
    }
    // No sound stops the one playing.
    EXPECT_EQ(ui.screen().sound_stops(), 0);
    EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
    EXPECT_EQ(ui.screen().sound_stops(), 1);
    // The program folder is shared by the whole test program and must not keep pointing at this
    // test's temporary directory.
    platform::set_program_folder("");
}

TEST(Sound, ReadsUncompressedWavesAndRefusesDamagedOnes)
{
    struct format_case {
        unsigned channels, rate, bits;
    };
    for (const format_case& f : {format_case{1, 22050, 16}, format_case{2, 44100, 16}, format_case{1, 8000, 8}}) {
        platform::wave_clip clip;
        std::string error;
        ASSERT_TRUE(platform::read_wave(make_wave(1, f.channels, f.rate, f.bits, 10), clip, &error)) << error;
        EXPECT_EQ(clip.channels, int(f.channels));
        EXPECT_EQ(clip.rate, int(f.rate));
        EXPECT_EQ(clip.bits, int(f.bits));
        // The samples are counted in bytes: 10 frames make 20, 40 and 10 for the three formats.
        EXPECT_EQ(clip.samples.size(), 10u * f.channels * f.bits / 8);
    }
    struct fault {
        const char* name;
        bytes data;
    };
    bytes truncated = make_wave(1, 1, 22050, 16, 10);
    // The chunk still announces 20 bytes of samples, but only 17 are left.
    truncated.resize(truncated.size() - 3);
    bytes no_data = make_wave(1, 1, 22050, 16, 0);
    // With no frames the file ends in the bare header of the data chunk, 4 bytes of tag and 4 of
    // size. Cutting 8 bytes removes exactly that chunk.
    no_data.resize(no_data.size() - 8);
    const fault faults[] = {
        {"not RIFF", bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"compressed", make_wave(2, 1, 22050, 16, 10)},
        {"three channels", make_wave(1, 3, 22050, 16, 10)},
        {"24 bits", make_wave(1, 1, 22050, 24, 10)},
        {"rate 0", make_wave(1, 1, 0, 16, 10)},
        {"data chunk past the end", truncated},
        {"no data chunk", no_data},
        {"empty", bytes{}},
    };
    for (const fault& f : faults) {
        SCOPED_TRACE(f.name);
        platform::wave_clip clip;
        // A fresh string for each fault, so that the message of an earlier one cannot satisfy the
        // check below.
        std::string error;
        EXPECT_FALSE(platform::read_wave(f.data, clip, &error));
        EXPECT_FALSE(error.empty());
    }
    platform::wave_clip shipped;
    std::string error;
    ASSERT_TRUE(platform::load_wave_file(std::string(FP_RESOURCES) + "/sound/default.wav", shipped, &error)) << error;
    // Far more than an empty or cut-off file would give; the exact length is left open so that the
    // sound can be replaced.
    EXPECT_GT(shipped.samples.size(), 1000u);
}

}  // namespace
