/*
 * Checks how a shortcut is built from a character or from modifier flags plus a key, and when it
 * matches a pressed combination.
 */
#include "foundation/settings/shortcut.h"

#include <gtest/gtest.h>

namespace {

TEST(Shortcut, KeyCharactersBecomeKeyCodes)
{
    struct {
        char c;
        int key;
    } cases[] = {{'-', 189}, {'[', 219}, {']', 221}, {'Z', 'Z'}, {'1', '1'}, {'\0', 0}};
    for (const auto& c : cases) {
        c_shortcut s(c.c);
        EXPECT_EQ(s.key, c.key) << c.c;
        EXPECT_EQ(s.packed_modifiers(), 0u);
    }
}

TEST(Shortcut, MatchesExactModifiersAndNeverKeyZero)
{
    c_shortcut ctrl_shift_s(0, 1, 1, 'S');
    EXPECT_EQ(ctrl_shift_s.packed_modifiers(), 0x010100u);
    EXPECT_TRUE(ctrl_shift_s.matches(0x010100, 'S'));
    EXPECT_FALSE(ctrl_shift_s.matches(0x010000, 'S'));
    EXPECT_FALSE(ctrl_shift_s.matches(0x010101, 'S'));
    c_shortcut none;
    EXPECT_FALSE(none.present());
    // Zero modifiers with key zero are refused although they look equal, so an unset shortcut
    // can't fire on key code 0.
    EXPECT_FALSE(none.matches(0, 0));
    EXPECT_TRUE(c_shortcut(1, 0, 0, 0).present());
}

}  // namespace
