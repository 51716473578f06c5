#include "foundation/key_state.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

// A state as the letters of the held keys: A alt, S shift, C ctrl,
// P space, M muhenkan, H henkan, K katakana.
std::vector<unsigned char> state(const char* held)
{
    std::vector<unsigned char> table(key_state_count, 0);
    const char* letters = "ASCPMHK";
    for (const char* p = held; *p; ++p)
        table[static_cast<std::size_t>(std::strchr(letters, *p) - letters)] = 1;
    return table;
}

TEST(KeyState, MatchesExactlyTheNamedModifiers)
{
    struct {
        const char* held;
        const char* text;
        bool match;
    } cases[] = {
        {"", "", true},
        {"S", "", false},
        {"SC", "shift+ctrl", true},
        {"SC", "ctrl_shift", true},
        {"C", "shift+ctrl", false},
        {"SCA", "shift+ctrl", false},
        {"SCP", "shift+ctrl", false},
        {"SCM", "shift+ctrl", false},
        {"SCH", "shift+ctrl", false},
        {"C", "ctrl", true},
        {"CS", "ctrl", false},
        {"M", "muhenkan", true},
        {"MH", "muhenkan", false},
        {"H", "muhenkan", false},
        {"H", "henkan_", true},
        {"MH", "muhenkan+henkan_", true},
        {"P", "space", true},
        {"A", "alt", true},
        // The Katakana byte is never set, so a text naming it never matches.
        {"", "katakana", false},
        {"", "nothing named", true},
    };
    for (const auto& c : cases) {
        auto table = state(c.held);
        EXPECT_EQ(key_state_matches(table.data(), c.text), c.match) << "held " << c.held << ", text " << c.text;
    }
}

TEST(KeyState, GlobalTableStartsClear)
{
    for (unsigned char b : key_state)
        EXPECT_EQ(b, 0);
    EXPECT_TRUE(key_state_matches(""));
    key_state[key_state_ctrl] = 1;
    EXPECT_TRUE(key_state_matches("ctrl"));
    key_state[key_state_ctrl] = 0;
}

}  // namespace
